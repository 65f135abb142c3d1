/*
 * Builds the labels and buttons that pages place at fixed positions, and fits a variable name into
 * such a label. MakeBoldLabel starts from MakeLabel, so both share its plain-text format and
 * alignment. SetTextWithName measures with the label's current font and width, so set both before
 * calling it; a later resize does not refit the text.
 */
#include "Form_parts.h"

#include "Alphabutton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

#include <algorithm>

QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* MakeBoldLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap)
{
    QLabel* label = MakeLabel(text, parent, geometry, wrap);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

TAlphaButton* MakeButton(const QString& caption, QWidget* parent, const QRect& geometry, TAlphaImageList* list,
                         int icon)
{
    auto* button = new TAlphaButton(parent);
    button->setText(caption);
    button->setGeometry(geometry);
    if (icon >= 0 && list != nullptr) {
        button->SetAlphaImageList(list);
        button->SetIconIndex(icon);
    }
    return button;
}

void SetTextWithName(QLabel* label, const QString& pattern, const QString& name)
{
    const QString whole = pattern.arg(name);
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    if (metrics.horizontalAdvance(whole) <= room) {
        label->setText(whole);
        // Clears the tooltip a longer name may have left.
        label->setToolTip(QString());
        return;
    }
    // With 200 pixels of room and 120 taken by the pattern alone, the name gets 80.
    const int forName = room - metrics.horizontalAdvance(pattern.arg(QString()));
    // The difference is negative when the pattern alone overflows the label, hence the floor of 0.
    label->setText(pattern.arg(metrics.elidedText(name, Qt::ElideRight, std::max(0, forName))));
    // Tooltips detect rich text by themselves, so the conversion escapes any markup in the name.
    label->setToolTip(Qt::convertFromPlainText(whole, Qt::WhiteSpaceNoWrap));
}

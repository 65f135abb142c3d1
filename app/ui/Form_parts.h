#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QTextDocument>

// A label placed at a fixed spot, its text at the top left, as every page of
// the window lays them out. Labels show plain text: some carry names that
// come from the network, and no label needs markup.
inline QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry, bool wrap = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Shows `pattern` with %1 replaced by `name` on one line of `label`; a name
// too long for the room left is cut short with an ellipsis, and the tooltip
// then holds the whole text.
inline void SetTextWithName(QLabel* label, const QString& pattern, const QString& name)
{
    const QString whole = pattern.arg(name);
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    if (metrics.horizontalAdvance(whole) <= room) {
        label->setText(whole);
        label->setToolTip(QString());
        return;
    }
    const int forName = room - metrics.horizontalAdvance(pattern.arg(QString()));
    label->setText(pattern.arg(metrics.elidedText(name, Qt::ElideRight, std::max(0, forName))));
    label->setToolTip(Qt::convertFromPlainText(whole, Qt::WhiteSpaceNoWrap));
}

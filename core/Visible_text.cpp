#include "Visible_text.h"

#include <QList>

namespace {

// "\x1B", "\u2028", "\U0001F5FF": the escape and the code in capital hex.
QString Escape(char32_t c)
{
    const int digits = c <= 0xFF ? 2 : c <= 0xFFFF ? 4 : 8;
    const QLatin1StringView mark = c <= 0xFF ? QLatin1StringView("\\x") : c <= 0xFFFF ? QLatin1StringView("\\u")
                                                                                      : QLatin1StringView("\\U");
    return mark + QString::number(c, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString VisibleText(const QString& text)
{
    QString visible;
    visible.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // QChar::isPrint takes C1 and format characters for what they are,
        // not the line and paragraph separators; ASCII is decided here.
        const QChar::Category category = QChar::category(c);
        const bool plain = c < 0x80 ? c >= 0x20 && c != 0x7F
                                    : QChar::isPrint(c) && category != QChar::Separator_Line
                                          && category != QChar::Separator_Paragraph;
        if (plain)
            visible += QString::fromUcs4(&c, 1);
        else
            visible += Escape(c);
    }
    return visible;
}

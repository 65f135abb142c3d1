/*
 * Turns a text into one CSV cell and back. CsvCell adds the apostrophe before the quotes, so =1,2
 * becomes "'=1,2"; CsvUncell removes only the apostrophe.
 */
#include "Csv_cell.h"

namespace {

// What a spreadsheet reads as the start of a formula.
bool FormulaSign(QChar c)
{
    return QStringLiteral("=+-@\t\r").contains(c);
}

} // namespace

QString CsvCell(QString text)
{
    if (!text.isEmpty() && FormulaSign(text.front()))
        text.prepend(QLatin1Char('\''));
    for (const QChar c : QStringLiteral(",\"\n\r;\t")) {
        if (text.contains(c)) {
            text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + text + QLatin1Char('"');
        }
    }
    return text;
}

QString CsvUncell(const QString& cell)
{
    // An apostrophe before anything else belongs to the text: 'abc stays whole.
    return cell.size() > 1 && cell.front() == QLatin1Char('\'') && FormulaSign(cell.at(1)) ? cell.mid(1) : cell;
}

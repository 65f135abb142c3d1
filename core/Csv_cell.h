#pragma once

#include <QString>

// One CSV cell as the service record and `discover --csv` write it.
//
// RFC 4180 quoting, and a little more for the spreadsheets technicians open
// these files with: a cell holding a comma, a quote, a line end, a
// semicolon or a tab is quoted (a Polish spreadsheet splits at ";"), and a
// cell a spreadsheet would take for a formula (names come from the network)
// is opened with an apostrophe so it stays text.
QString CsvCell(QString text);
// The cell's text back, without the apostrophe CsvCell put before a formula
// sign (the quotes are the reader's business).
QString CsvUncell(const QString& cell);

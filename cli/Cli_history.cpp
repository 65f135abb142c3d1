// norvane-cli history: the last entries of the service record.
#include "Cli_history.h"
#include "Service_record.h"
#include "Firmware_image.h"
#include "Tick_clock.h"

#include <QDir>

// Reads the entries only after the options are settled. An empty record is not a failure: it gives
// a message and 0.
int CommandHistory(const CliContext& context)
{
    CommandLine line(QStringLiteral("history"), Cli::tr("Shows the last update attempts of the service record."));
    const QCommandLineOption last(QStringLiteral("last"), Cli::tr("How many entries to show (default 20)."),
                                  QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption path(QStringLiteral("path"), Cli::tr("Print only where the record is kept."));
    line.AddOptions({last, path});
    line.Expect(0);
    if (const auto done = line.Parse(context.arguments))
        return *done;
    int count = 0;
    // Checked ahead of --path, so a bad --last fails even when just the path is wanted.
    if (!line.Number(last, 1, &count))
        return Fail(Cli::tr("--last needs a number of entries"), 2);

    const ServiceRecord record;
    if (line.IsSet(path)) {
        PrintLine(QDir::toNativeSeparators(record.Path()));
        return 0;
    }
    const QList<ServiceEntry> entries = record.Last(count);
    if (entries.isEmpty()) {
        PrintLine(Cli::tr("No update attempts recorded yet (%1).").arg(QDir::toNativeSeparators(record.Path())));
        return 0;
    }
    // Headings and entries share one pattern, which keeps the columns in line. A negative width
    // pads on the right and a positive one on the left: "ok" at -6 gets four spaces after it,
    // "12.3" at 8 four in front. 19 is the length of the time format. A longer value is not cut
    // but pushes the rest along.
    const QString row = QStringLiteral("%1  %2 %3 %4 %5 %6  %7");
    PrintLine(row.arg(Cli::tr("Time"), -19)
                  .arg(Cli::tr("Exchange"), -20)
                  .arg(Cli::tr("IP"), -15)
                  .arg(Cli::tr("Firmware"), -8)
                  .arg(Cli::tr("Result"), -6)
                  .arg(Cli::tr("Time (s)"), 8)
                  .arg(Cli::tr("Text")));
    for (const ServiceEntry& e : entries) {
        PrintLine(row.arg(e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), -19)
                      .arg(Printable(e.exchange), -20)
                      .arg(Printable(e.ip), -15)
                      .arg(Printable(e.firmwareVersion), -8)
                      .arg(e.ok ? Cli::tr("ok") : Cli::tr("FAILED"), -6)
                      .arg(DecimalText(e.durationMs / 1000.0, 1), 8)
                      .arg(Printable(e.text)));
    }
    return 0;
}

ServiceAttempt StartAttempt(const FirmwareImage& image, const QString& name, const QString& ip, const QString& mac)
{
    // Static, so that the clock outlives the attempt built on it, which is returned to the caller.
    static const SystemTickClock clock;
    ServiceAttempt attempt(clock);
    attempt.Begin(image, name, ip, mac);
    return attempt;
}

int FinishAttempt(ServiceAttempt& attempt, int code, const QString& text)
{
    if (!attempt.IsOpen())
        return code;  // the road wrote its line
    const bool ok = code == 0;
    QString error;
    // A failure without words still gets some: code 1 with an empty text is recorded as "failed
    // (exit code 1)". A success keeps its text even when that is empty.
    if (!attempt.End(ok, !ok && text.isEmpty() ? Cli::tr("failed (exit code %1)").arg(code) : text, &error))
        PrintNotice(Cli::tr("warning: the service record was not written: %1").arg(error));
    return code;
}

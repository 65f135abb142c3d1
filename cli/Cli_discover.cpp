/*
 * Implements the discover command: it opens the discovery, lets the event loop collect replies
 * into a device list, and prints that list. A normal run waits a fixed time, stops the service and
 * prints once as a table, CSV or JSON. With --watch the loop runs until an interrupt, and the
 * table is printed again when the list's revision changes. Text from the devices is decoded and
 * then escaped for the chosen format before it reaches the terminal.
 */
#include "Cli_discover.h"
#include "Console.h"
#include "Csv_cell.h"
#include "Cli_network.h"

#include "Discovery_reply.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>


namespace {

void PrintTable(const ListaUrzadzen& list)
{
    const int nameWidth = kDeviceNameMax + 1;
    PrintLine(QStringLiteral("%1  %2  %3  %4")
                  .arg(Cli::tr("No."), 4)
                  .arg(Cli::tr("Exchange name"), -nameWidth)
                  .arg(Cli::tr("Exchange IP"), -15)
                  .arg(Cli::tr("MAC address")));
    for (int i = 0; i < list.Count(); ++i) {
        PrintLine(QStringLiteral("%1  %2  %3  %4")
                      .arg(i + 1, 4)
                      .arg(Printable(DecodeDeviceText(list.Name(i))), -nameWidth)
                      .arg(list.Ip(i), -15)
                      .arg(Printable(DecodeDeviceText(list.Mac(i)))));
    }
}

// A name as the exchange sends it is padded with blanks to its full length.
QString ShownText(const QByteArray& bytes)
{
    QString text = DecodeDeviceText(bytes);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void PrintCsv(const ListaUrzadzen& list)
{
    // Printed for an empty list too, so a reader of the CSV always finds the header.
    PrintLine(QStringLiteral("name,ip,mac"));
    for (int i = 0; i < list.Count(); ++i) {
        // Control characters would reach the terminal as they are.
        PrintLine(QStringList{CsvCell(Printable(ShownText(list.Name(i)))), CsvCell(list.Ip(i)),
                              CsvCell(Printable(ShownText(list.Mac(i))))}
                      .join(QLatin1Char(',')));
    }
}

// QJsonDocument escapes C0 controls but writes DEL and the C1 controls as
// they are, and a terminal acts on those too. In its output they can stand
// only inside strings, where "\u0081" means the same character.
QByteArray WithControlsEscaped(const QByteArray& json)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray escaped;
    escaped.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto byte = static_cast<unsigned char>(json[i]);
        // 0x100 lies outside the range of a byte, so it can mark "copy unchanged".
        unsigned code = 0x100;  // none
        if (byte == 0x7F)
            code = byte;
        else if (byte == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) >= 0x80
                 && static_cast<unsigned char>(json[i + 1]) <= 0x9F)
            code = static_cast<unsigned char>(json[++i]);
        if (code == 0x100) {
            escaped += static_cast<char>(byte);
            continue;
        }
        escaped += "\\u00";
        escaped += hex[code >> 4];
        escaped += hex[code & 0xF];
    }
    return escaped;
}

// lastSeenMs: how long before the printing the row's latest reply came.
void PrintJson(const ListaUrzadzen& list)
{
    // The names skip Printable() here: its "\x1B" form would become part of the string's value,
    // while JSON escapes decode back to the original character.
    QJsonArray rows;
    for (int i = 0; i < list.Count(); ++i) {
        rows.append(QJsonObject{{QStringLiteral("name"), ShownText(list.Name(i))},
                                {QStringLiteral("ip"), list.Ip(i)},
                                {QStringLiteral("mac"), ShownText(list.Mac(i))},
                                {QStringLiteral("lastSeenMs"), static_cast<qint64>(list.AgeMs(i))}});
    }
    // Indented JSON already ends with a line break, so none is added.
    std::fputs(WithControlsEscaped(QJsonDocument(rows).toJson(QJsonDocument::Indented)).constData(), stdout);
}

} // namespace

int CommandDiscover(const CliContext& context)
{
    CommandLine line(QStringLiteral("discover"), Cli::tr("Finds the exchanges on the network and lists them."));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   Cli::tr("Keep listening and reprint the list whenever it changes, "
                                           "until Ctrl-C."));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  Cli::tr("How long to collect replies to the query (default 2000)."),
                                  QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 Cli::tr("Print the list as CSV (name,ip,mac) instead of a table."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  Cli::tr("Print the list as a JSON array of {name, ip, mac, lastSeenMs} "
                                          "(lastSeenMs: milliseconds since the exchange last answered)."));
    line.AddOptions({watch, wait, csv, json});
    line.Expect(0);
    if (const auto done = line.Parse(context.arguments))
        return *done;
    // Each option counts as 0 or 1, so "--csv --json" adds up to 2 and is refused.
    if (int(line.IsSet(watch)) + int(line.IsSet(csv)) + int(line.IsSet(json)) > 1)
        return Fail(Cli::tr("--watch, --csv and --json exclude each other"), 2);
    int waitMs = 0;
    // 0 is accepted and ends the wait as soon as the event loop handles the timer; a negative
    // number or "1.5" is refused.
    if (!line.Number(wait, 0, &waitMs))
        return Fail(Cli::tr("--wait needs a number of milliseconds"), 2);

    CliDiscovery discovery(context.settings);
    if (const QString error = discovery.Open(); !error.isEmpty())
        return Fail(error);
    const ListaUrzadzen& list = discovery.list;
    // Set up before either event loop starts, so that an interrupt leaves exec() and Stop() still
    // runs.
    QuitOnInterrupt();

    if (line.IsSet(watch)) {
        const bool terminal = Console::IsTerminal(stdout);
        // Replies that only confirm the rows change nothing on screen.
        std::uint64_t shown = list.Revision();
        auto show = [&] {
            // Recorded before printing, so the slot below redraws only for a later revision.
            shown = list.Revision();
            if (terminal)
                std::fputs("\x1b[H\x1b[2J", stdout);
            else
                PrintLine(QString());
            PrintTable(list);
        };
        // Both slots are connected before Start(), so a signal emitted while starting is not
        // missed. They capture locals by reference, which exec() keeps in scope while it runs.
        QObject::connect(&discovery.service, &DiscoveryService::devicesChanged, [&] {
            if (list.Revision() != shown)
                show();
        });
        QObject::connect(&discovery.service, &DiscoveryService::noNetworkChanged, [&](bool none) {
            if (none)
                PrintNotice(NoNetworkText(context.settings));
        });
        discovery.service.Start();
        // Shows the table at once, with just its heading if no device is known yet.
        show();
        QCoreApplication::exec();
        discovery.service.Stop();
        // An interrupt is the normal way to end watching, hence success here, unlike in the timed
        // run below.
        return 0;
    }

    discovery.service.Start();
    QTimer::singleShot(waitMs, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    discovery.service.Stop();
    // Checked first, so a wait cut short prints no partial list. 130 is the shell convention of
    // 128 plus SIGINT's number, 2.
    if (Interrupted())
        return Fail(Cli::tr("interrupted"), 130);
    if (discovery.socket.NoNetwork())
        return Fail(NoNetworkText(context.settings));
    if (line.IsSet(csv))
        PrintCsv(list);
    else if (line.IsSet(json))
        PrintJson(list);
    else
        PrintTable(list);
    // Goes to standard error, which leaves CSV and JSON output parseable; finding nothing still
    // counts as success.
    if (list.Count() == 0)
        PrintNotice(Cli::tr("no exchange answered; %1").arg(DiscoveryPortHint(discovery.socket)));
    return 0;
}

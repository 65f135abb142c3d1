#include "Cli_common.h"
#include "Cli_network.h"

#include "Config_upload.h"
#include "Discovery_reply.h"
#include "Discovery_service.h"
#include "Firmware_image.h"
#include "Lista_urzadzen.h"
#include "Tcp_conn.h"
#include "Tick_clock.h"
#include "Udp_broadcast.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

int FailFirmware(const FirmwareResult& result)
{
    return Fail(QStringLiteral("%1 (%2)").arg(result.text, result.caption));
}

// Parses the command's options; false with `*status` set when the command
// should end (help shown, or a usage error).
bool Parse(QCommandLineParser& parser, const CliContext& context, const QString& name, const QStringList& positional,
           int* status)
{
    parser.addHelpOption();
    for (const QString& p : positional)
        parser.addPositionalArgument(p, QString());
    if (!parser.parse(context.arguments)) {
        *status = Fail(parser.errorText(), 2);
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintLine(parser.helpText().replace(QCoreApplication::applicationName(), QStringLiteral("norvane-cli ") + name));
        *status = 0;
        return false;
    }
    if (parser.positionalArguments().size() != positional.size()) {
        *status = Fail(QStringLiteral("%1 needs %2 (see norvane-cli %1 --help)").arg(name, positional.join(QLatin1Char(' '))), 2);
        return false;
    }
    return true;
}

// One word for a POSIX shell: quoted when it holds anything else than
// letters, digits and a few safe marks.
QString ShellWord(const QString& word)
{
    static const QString safe = QStringLiteral("_-+=./:,@%");
    const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || safe.contains(c);
    });
    if (plain)
        return word;
    QString quoted = word;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The command that finishes an update whose run command went unanswered.
QString UploadCommand(const CliContext& context, const QString& file, const QString& ip)
{
    QStringList words{QStringLiteral("norvane-cli")};
    if (QFileInfo(context.settingsPath).isFile())
        words << QStringLiteral("--settings") << ShellWord(QFileInfo(context.settingsPath).absoluteFilePath());
    words << QStringLiteral("upload") << ShellWord(QFileInfo(file).absoluteFilePath()) << ip;
    return words.join(QLatin1Char(' '));
}

int Milliseconds(const QCommandLineParser& parser, const QCommandLineOption& option, bool* ok)
{
    bool parsed = false;
    const int value = parser.value(option).toInt(&parsed);
    *ok = *ok && parsed && value >= 0;
    return value;
}

// Runs the event loop until `done` holds (checked on `tickMs` ticks and
// whenever `wake` fires), `timeoutMs` passes or Ctrl-C; true if done.
template <typename Sender, typename Signal>
bool Await(const std::function<bool()>& done, int timeoutMs, Sender* wakeSender, Signal wake, int tickMs = 100)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (wakeSender != nullptr)
        QObject::connect(wakeSender, wake, &loop, [&] {
            if (done())
                loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    tick.start(tickMs);
    loop.exec();
    return done();
}

bool Await(const std::function<bool()>& done, int timeoutMs)
{
    return Await<QObject, void (QObject::*)()>(done, timeoutMs, nullptr, nullptr);
}

// Looks for an exchange by name (blanks around it do not count); the key
// found is returned so that the same row can be recognised later.
struct Found final
{
    QByteArray key;
    QString ip;
    QString why;  // when nothing was found: no network, or which port answers need
};

bool FindExchange(const Settings& settings, const std::function<bool(const QByteArray&)>& matches, int waitMs,
                  Found* found)
{
    SystemTickClock clock;
    UdpBroadcast socket;
    if (const QString error = OpenDiscoverySocket(settings, socket); !error.isEmpty()) {
        Fail(error);
        return false;
    }
    ListaUrzadzen list(clock);
    DiscoveryService discovery(socket, list, clock);
    QObject::connect(&discovery, &DiscoveryService::querySent,
                     [&] { PrintSendReport(QStringLiteral("discovery query"), socket.LastSendReport()); });
    discovery.queryInterval = 1000;  // ask again every second while looking
    discovery.lastQueryTick = clock.Now() - discovery.queryInterval - 1;
    discovery.Start();
    const bool ok = Await(
        [&] {
            for (int i = 0; i < list.Count(); ++i) {
                if (matches(list.Name(i))) {
                    *found = {list.Name(i), list.Ip(i), QString()};
                    return true;
                }
            }
            return Interrupted() || discovery.NoNetwork();
        },
        waitMs, &discovery, &DiscoveryService::devicesChanged);
    discovery.Stop();
    found->why = discovery.NoNetwork() ? NoNetworkText(settings) : DiscoveryPortHint(socket);
    if (discovery.NoNetwork())
        return false;
    return ok && !Interrupted();
}

int SendRestart(const Settings& settings, const QString& ip)
{
    TCP_Conn conn;
    conn.Open(ip, settings.restartPort);
    conn.Queue(kRestartCommand.constData(), static_cast<int>(kRestartCommand.size()));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { conn.Poll(); });
    poll.start(100);
    const bool sent =
        Await([&] { return Interrupted() || (conn.IsIdle() && conn.state == TCP_Conn::Receiving); }, 10000);
    if (Interrupted())
        return Fail(QStringLiteral("interrupted"), 130);
    if (!sent)
        return Fail(QStringLiteral("the exchange at %1:%2 did not take the restart command").arg(ip).arg(settings.restartPort));
    PrintLine(QStringLiteral("Restart command sent to %1.").arg(ip));
    return 0;
}

int Upload(const Settings& settings, FirmwareImage& image, const QString& ip)
{
    SystemTickClock clock;
    ConfigUpload upload(clock);
    if (!upload.PrepareImage(image))
        return Fail(QStringLiteral("cannot write the configuration image to a temporary file"));
    PrintLine(QStringLiteral("Uploading the configuration interface (%1) to %2 ...")
                  .arg(FirmwareImage::SizeText(image.configSize), ip));
    upload.Run(ip, {settings.ftpClient, settings.ftpUserName, settings.ftpPassword, settings.ftpPort, settings.ftpPassive});
    if (!upload.ImageComplete())
        return Fail(QStringLiteral("%1 (the firmware file changed on disk after it was read; nothing was uploaded)")
                        .arg(upload.labelKonf));
    Await([&] { return !upload.uploadRunning || Interrupted(); }, INT_MAX, &upload, &ConfigUpload::finished, 500);
    if (upload.uploadRunning)
        upload.RequestStop();
    if (Interrupted())
        return Fail(QStringLiteral("interrupted"), 130);
    if (!upload.uploadSucceeded)
        return Fail(upload.failureReason.isEmpty() ? upload.labelKonf
                                                   : QStringLiteral("%1: %2").arg(upload.labelKonf, upload.failureReason));
    PrintLine(upload.labelKonf);
    return 0;
}

} // namespace

int CommandRestart(const CliContext& context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tells the exchange at IP to restart into its boot loader."));
    int status = 0;
    if (!Parse(parser, context, QStringLiteral("restart"), {QStringLiteral("IP")}, &status))
        return status;
    const QString ip = parser.positionalArguments().first();
    if (!IsDottedIPv4(ip))
        return Fail(QStringLiteral("not a dotted IPv4 address: %1").arg(ip), 2);
    QuitOnInterrupt();
    return SendRestart(context.settings, ip);
}

int CommandUpload(const CliContext& context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Uploads the configuration interface of a firmware file to the exchange at IP over FTP."));
    int status = 0;
    if (!Parse(parser, context, QStringLiteral("upload"), {QStringLiteral("FILE.nvf"), QStringLiteral("IP")}, &status))
        return status;
    const QString ip = parser.positionalArguments().at(1);
    if (!IsDottedIPv4(ip))
        return Fail(QStringLiteral("not a dotted IPv4 address: %1").arg(ip), 2);
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(parser.positionalArguments().first()); !opened.ok)
        return FailFirmware(opened);
    QuitOnInterrupt();
    return Upload(context.settings, image, ip);
}

int CommandUpdate(const CliContext& context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The whole update: finds the exchange by name, restarts it into its boot loader, programs it, starts it, "
        "finds it again and uploads its configuration interface."));
    const QCommandLineOption exchange(QStringLiteral("exchange"), QStringLiteral("The exchange's name."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption chunkTimeout(QStringLiteral("chunk-timeout"),
                                          QStringLiteral("Time-out for one chunk's acknowledgement (default 5000)."),
                                          QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("How long to wait for the exchange or its loader (default 60000)."),
                                  QStringLiteral("ms"), QStringLiteral("60000"));
    const QCommandLineOption runTimeout = RunTimeoutOption();
    parser.addOptions({exchange, chunkTimeout, wait, runTimeout});
    int status = 0;
    if (!Parse(parser, context, QStringLiteral("update"), {QStringLiteral("FILE.nvf")}, &status))
        return status;
    bool ok = true;
    const int timeout = Milliseconds(parser, chunkTimeout, &ok);
    const int waitMs = Milliseconds(parser, wait, &ok);
    const int runMs = Milliseconds(parser, runTimeout, &ok);
    if (!ok || timeout == 0 || runMs == 0)
        return Fail(QStringLiteral("--chunk-timeout, --wait and --run-timeout need a number of milliseconds"), 2);
    const QString name = parser.value(exchange).trimmed();
    if (name.isEmpty())
        return Fail(QStringLiteral("--exchange NAME is required"), 2);

    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(parser.positionalArguments().first()); !opened.ok)
        return FailFirmware(opened);
    const Settings& settings = context.settings;
    QuitOnInterrupt();

    PrintLine(QStringLiteral("Looking for the exchange \"%1\" ...").arg(Printable(name)));
    Found found;
    auto byName = [&](const QByteArray& key) { return DecodeDeviceText(key).trimmed() == name; };
    if (!FindExchange(settings, byName, waitMs, &found))
        return Interrupted() ? Fail(QStringLiteral("interrupted"), 130)
                             : Fail(QStringLiteral("no exchange named \"%1\" answered; %2").arg(Printable(name), found.why));
    PrintLine(QStringLiteral("Found it at %1.").arg(found.ip));

    if (const int code = SendRestart(settings, found.ip); code != 0)
        return code;
    const QString file = parser.positionalArguments().first();
    const QString hint = QStringLiteral(". To finish, upload its configuration interface: %1")
                             .arg(UploadCommand(context, file, found.ip));
    if (const int code = ProgramLoader(settings, image, {timeout, waitMs, runMs, hint}, found.ip); code != 0)
        return code;

    PrintLine(QStringLiteral("Waiting for the exchange to answer again ..."));
    Found again;
    if (!FindExchange(settings, [&](const QByteArray& key) { return key == found.key; }, waitMs, &again))
        return Interrupted() ? Fail(QStringLiteral("interrupted"), 130)
                             : Fail(QStringLiteral("the exchange did not come back after the update; its program is "
                                                   "written, its configuration interface is not"));
    return Upload(settings, image, again.ip);
}

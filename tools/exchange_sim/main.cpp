// norvane-exchange-sim: simulated Norvane exchanges for tests, benchmarks and
// the demo. Listens on loopback by default.
//
// Control lines on standard input (one per line):
//   stop NAME / start NAME   one exchange stops or resumes answering discovery
//   silent / answer          the whole unit stops or resumes answering
//   again                    the latest discovery query answered once more
//   mac NAME MAC             an exchange answers with another MAC text
//   loader-on / loader-off   the boot loader answers or not; on starts afresh
//   save                     write the received program to the --record file
//   ack-run                  a run acknowledgement for the latest request, even
//                            when off: a late or repeated answer on the wire
//   stats                    one line of boot loader counters
//   uploads                  "upload NAME SIZE SHA256" per file the FTP server took
//   connections              "connection ADDRESS open|closed HEX" per restart connection
//   quit
//
// With --restart-port an update goes the whole way: the restart command over
// TCP takes an exchange from its program to its boot loader ("restart NAME
// HEX"), Run takes it back ("back NAME" once it answers discovery again).
#include "Sim_boot_loader.h"
#include "Sim_discovery.h"
#include "Sim_ftp.h"
#include "Sim_restart.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QByteArray DefaultMac(int index)
{
    return QStringLiteral("00:1A:2B:00:%1:%2")
        .arg((index >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(index & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

bool ParseExchange(const QString& spec, int index, SimExchange* exchange, QString* error)
{
    const QStringList parts = spec.split(QLatin1Char(','));
    exchange->name = parts.value(0).toLatin1();
    exchange->mac = parts.size() > 1 && !parts[1].isEmpty() ? parts[1].toLatin1() : DefaultMac(index);
    const QString ip = parts.size() > 2 ? parts[2] : QString();
    if (!ip.isEmpty() && ::inet_pton(AF_INET, ip.toLatin1().constData(), &exchange->address) != 1) {
        *error = QStringLiteral("not an IPv4 address: %1").arg(ip);
        return false;
    }
    if (exchange->name.isEmpty()) {
        *error = QStringLiteral("empty exchange name");
        return false;
    }
    return true;
}

// The boot loader, where its socket goes and where its program is kept.
struct LoaderSetup final
{
    SimBootLoader& loader;
    QString address;
    quint16 port = 0;
    QString group;
    QString record;
};

bool SaveProgram(const LoaderSetup& setup, QString* error, const QString& path = QString())
{
    const QString target = path.isEmpty() ? setup.record : path;
    QSaveFile file(target);
    const std::vector<char>& program = setup.loader.Program();
    if (!file.open(QIODevice::WriteOnly)
        || file.write(program.data(), static_cast<qint64>(program.size())) != static_cast<qint64>(program.size())
        || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
        return false;
    }
    return true;
}

// The socket opens at start when a loader option asks for it, otherwise
// here: a simulator started without the loader must not hold its fixed port.
bool OpenLoader(LoaderSetup& setup, QString* error)
{
    if (setup.loader.Listening())
        return true;
    if (!setup.loader.Listen(setup.address, setup.port, setup.group, error))
        return false;
    Out() << "loader " << setup.loader.Port() << Qt::endl;
    return true;
}

// What the control lines act on; restart and FTP only when asked for.
struct Simulation final
{
    std::vector<SimExchange>& exchanges;
    SimDiscovery& discovery;
    LoaderSetup& setup;
    const SimRestart* restart = nullptr;
    const SimFtp* ftp = nullptr;
    // With --ftp-each: one server per exchange, listed with its address.
    const std::vector<std::pair<QString, std::unique_ptr<SimFtp>>>* ftpEach = nullptr;
};

void Control(const QString& line, Simulation& simulation)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QByteArray argument = line.section(QLatin1Char(' '), 1).toLatin1();
    std::vector<SimExchange>& exchanges = simulation.exchanges;
    SimDiscovery& discovery = simulation.discovery;
    LoaderSetup& setup = simulation.setup;
    SimBootLoader& loader = setup.loader;
    QString error;
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (command == QLatin1String("loader-on")) {
        if (!OpenLoader(setup, &error)) {
            Out() << "error " << line << ": " << error << Qt::endl;
            return;
        }
        loader.SetOn(true);
    } else if (command == QLatin1String("loader-off")) {
        loader.SetOn(false);
    } else if (command == QLatin1String("save")) {
        if (setup.record.isEmpty())
            error = QStringLiteral("no --record file");
        else
            SaveProgram(setup, &error);
        if (!error.isEmpty()) {
            Out() << "error " << line << ": " << error << Qt::endl;
            return;
        }
    } else if (command == QLatin1String("ack-run")) {
        if (!loader.AckRun()) {
            Out() << "error " << line << ": no request to answer" << Qt::endl;
            return;
        }
    } else if (command == QLatin1String("stats")) {
        Out() << "stats chunks=" << loader.Chunks() << " resends=" << loader.Resends()
              << " bytes=" << loader.Program().size() << " complete=" << (loader.ProgramComplete() ? 1 : 0)
              << " queries=" << loader.Queries() << " runs=" << loader.Runs() << Qt::endl;
    } else if (command == QLatin1String("uploads")) {
        if (simulation.ftp) {
            for (const QString& upload : simulation.ftp->Uploads())
                Out() << upload << Qt::endl;
        }
        if (simulation.ftpEach) {
            for (const auto& [address, server] : *simulation.ftpEach) {
                for (const QString& upload : server->Uploads())
                    Out() << QString(upload).replace(QStringLiteral("upload "), QStringLiteral("upload ") + address + QLatin1Char('/'))
                          << Qt::endl;
            }
        }
    } else if (command == QLatin1String("connections")) {
        if (simulation.restart) {
            for (const SimRestart::Connection& connection : simulation.restart->Connections()) {
                Out() << "connection " << connection.address << (connection.open ? " open " : " closed ")
                      << (connection.received.isEmpty() ? QByteArray("-") : connection.received.toHex()) << Qt::endl;
            }
        }
    } else if (command == QLatin1String("silent") || command == QLatin1String("answer")) {
        discovery.answering = command == QLatin1String("answer");
    } else if (command == QLatin1String("again")) {
        if (!discovery.AnswerAgain()) {
            Out() << "error " << line << ": no query to answer" << Qt::endl;
            return;
        }
    } else if (command == QLatin1String("mac")) {
        const QByteArray name = line.section(QLatin1Char(' '), 1, 1).toLatin1();
        const QByteArray mac = line.section(QLatin1Char(' '), 2).toLatin1();
        for (SimExchange& exchange : exchanges) {
            if (exchange.name == name)
                exchange.mac = mac;
        }
    } else if (command == QLatin1String("stop") || command == QLatin1String("start")) {
        for (SimExchange& exchange : exchanges) {
            if (exchange.name == argument)
                exchange.answering = command == QLatin1String("start");
        }
    } else {
        Out() << "unknown command: " << line << Qt::endl;
        return;
    }
    Out() << "ok " << line << Qt::endl;
}

// Option values are checked before anything starts: a typo must not quietly
// run a different test.
bool ParseId(const QString& text, quint16* id)
{
    const auto hexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), hexDigit))
        return false;
    *id = text.toUShort(nullptr, 16);
    return *id != 0;  // 0000 means "not locked yet"
}

bool ParseProbability(const QString& text, double* probability)
{
    bool ok = false;
    *probability = text.toDouble(&ok);
    return ok && *probability >= 0 && *probability <= 1;
}

bool ParseCount(const QString& text, qint64 least, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= least;
}

bool ParsePort(const QString& text, quint16* port)
{
    bool ok = false;
    const uint number = text.toUInt(&ok);
    *port = static_cast<quint16>(number);
    return ok && number <= 65535;
}

QString AddressOf(const SimExchange& exchange, const QString& listen)
{
    return exchange.address.s_addr == 0 ? listen : QHostAddress(ntohl(exchange.address.s_addr)).toString();
}

int signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-exchange-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Norvane exchanges on loopback."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption discoveryPort(QStringLiteral("discovery-port"),
                                           QStringLiteral("Discovery port (0 picks a free one)."),
                                           QStringLiteral("port"), QStringLiteral("30303"));
    const QCommandLineOption exchangeOption(
        QStringLiteral("exchange"),
        QStringLiteral("An exchange: NAME[,MAC[,IP]]; IP is a loopback address its replies come from."),
        QStringLiteral("spec"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Add N exchanges named CENTRALA 0001.. on 127.1.x.y."),
                                   QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption loaderOption(QStringLiteral("loader"),
                                          QStringLiteral("Start with the boot loader answering."));
    const QCommandLineOption loaderAddress(QStringLiteral("loader-address"),
                                           QStringLiteral("Boot loader's own address."), QStringLiteral("address"),
                                           QStringLiteral("127.0.0.1"));
    const QCommandLineOption loaderPort(QStringLiteral("loader-port"),
                                        QStringLiteral("Boot loader port (0 picks a free one)."),
                                        QStringLiteral("port"), QStringLiteral("16388"));
    const QCommandLineOption group(QStringLiteral("group"),
                                   QStringLiteral("Multicast group the boot loader joins as well (private "
                                                  "network namespaces only)."),
                                   QStringLiteral("address"));
    const QCommandLineOption loaderId(QStringLiteral("loader-id"), QStringLiteral("Boot loader id, 4 hex digits."),
                                      QStringLiteral("hex"), QStringLiteral("4E56"));
    const QCommandLineOption secondLoaderId(
        QStringLiteral("second-loader-id"),
        QStringLiteral("A second boot loader on the same socket with this id; it keeps nothing."),
        QStringLiteral("hex"));
    const QCommandLineOption programSize(
        QStringLiteral("program-size"),
        QStringLiteral("Program length in bytes: the last chunk's padding is cut and the complete bit set."),
        QStringLiteral("n"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Write the received program here (on completion, save, exit)."),
                                    QStringLiteral("file"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed for the random faults."),
                                  QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption dropRequests(QStringLiteral("drop-requests"),
                                          QStringLiteral("Probability a boot loader request is lost."),
                                          QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption dropReplies(QStringLiteral("drop-replies"),
                                         QStringLiteral("Probability a boot loader reply is lost."),
                                         QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption duplicateReplies(QStringLiteral("duplicate-replies"),
                                              QStringLiteral("Probability a boot loader reply is sent twice."),
                                              QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption lateReplies(QStringLiteral("late-replies"),
                                         QStringLiteral("Probability a boot loader reply is held back."),
                                         QStringLiteral("p"), QStringLiteral("0"));
    const QCommandLineOption lateMs(QStringLiteral("late-ms"), QStringLiteral("How long a late reply is held."),
                                    QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption resendAfter(
        QStringLiteral("resend-after"),
        QStringLiteral("Equal data at least this long after the previous chunk is a re-send (the tool's time-out)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption errorOnChunk(QStringLiteral("error-on-chunk"),
                                          QStringLiteral("Answer the N-th new chunk with --error-status."),
                                          QStringLiteral("n"));
    const QCommandLineOption errorStatus(QStringLiteral("error-status"),
                                         QStringLiteral("Status word for --error-on-chunk, hex."),
                                         QStringLiteral("hex"), QStringLiteral("0040"));
    const QCommandLineOption notInLoaderMode(QStringLiteral("not-in-loader-mode"),
                                             QStringLiteral("Every data reply says 'not in loader mode'."));
    const QCommandLineOption neverComplete(QStringLiteral("never-complete"),
                                           QStringLiteral("Never set the complete bit."));
    const QCommandLineOption loseRunReply(QStringLiteral("lose-run-reply"),
                                          QStringLiteral("Take the run command, but lose its acknowledgement."));
    const QCommandLineOption stopAfterChunks(QStringLiteral("stop-after-chunks"),
                                             QStringLiteral("Stop answering after N new chunks."),
                                             QStringLiteral("n"));
    const QCommandLineOption restartPort(
        QStringLiteral("restart-port"),
        QStringLiteral("Take the restart command on this TCP port at every exchange's address (0 picks a free one)."),
        QStringLiteral("port"), QStringLiteral("80"));
    const QCommandLineOption noRestart(QStringLiteral("no-restart"),
                                       QStringLiteral("Take the restart command but stay in the program."));
    const QCommandLineOption backAfter(QStringLiteral("back-after"),
                                       QStringLiteral("How long after Run the exchange answers discovery again."),
                                       QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption ftpPort(QStringLiteral("ftp-port"),
                                     QStringLiteral("Serve FTP on this port at the first exchange's address (0 picks "
                                                    "a free one)."),
                                     QStringLiteral("port"), QStringLiteral("21"));
    const QCommandLineOption ftpUser(QStringLiteral("ftp-user"), QStringLiteral("FTP user name."),
                                     QStringLiteral("name"), QStringLiteral("ftp"));
    const QCommandLineOption ftpPassword(QStringLiteral("ftp-password"), QStringLiteral("FTP password."),
                                         QStringLiteral("password"), QStringLiteral("quillbext"));
    const QCommandLineOption ftpDir(QStringLiteral("ftp-dir"),
                                    QStringLiteral("Where uploads land (default: a temporary folder)."),
                                    QStringLiteral("dir"));
    const QCommandLineOption ftpRefuseLogin(QStringLiteral("ftp-refuse-login"),
                                            QStringLiteral("The FTP server refuses the login."));
    const QCommandLineOption ftpFailTransfer(QStringLiteral("ftp-fail-transfer"),
                                             QStringLiteral("The FTP server refuses to store (550)."));
    const QCommandLineOption ftpEach(QStringLiteral("ftp-each"),
                                     QStringLiteral("Serve FTP at every exchange's address, not only the first's "
                                                    "(one Python process each; \"uploads\" names the address)."));
    const QCommandLineOption ftpPython(QStringLiteral("ftp-python"),
                                       QStringLiteral("Python to run pyftpdlib with (default python3, then "
                                                      "/usr/bin/python3)."),
                                       QStringLiteral("program"));
    parser.addOptions({listen, discoveryPort, exchangeOption, count, loaderOption, loaderAddress, loaderPort, group,
                       loaderId, secondLoaderId, programSize, record, seed, dropRequests, dropReplies,
                       duplicateReplies, lateReplies, lateMs, resendAfter, errorOnChunk, errorStatus, notInLoaderMode,
                       neverComplete, loseRunReply, stopAfterChunks, restartPort, noRestart, backAfter, ftpPort, ftpUser,
                       ftpPassword, ftpDir, ftpRefuseLogin, ftpFailTransfer, ftpPython, ftpEach});
    parser.process(app);
    const auto bad = [&parser](const QCommandLineOption& option) {
        std::fprintf(stderr, "norvane-exchange-sim: bad --%s %s\n", qPrintable(option.names().constFirst()),
                     qPrintable(parser.value(option)));
        return 2;
    };

    quint16 firstId = 0;
    quint16 secondId = 0;
    if (!ParseId(parser.value(loaderId), &firstId))
        return bad(loaderId);
    if (parser.isSet(secondLoaderId) && (!ParseId(parser.value(secondLoaderId), &secondId) || secondId == firstId))
        return bad(secondLoaderId);
    bool numberOk = false;
    const uint loaderPortNumber = parser.value(loaderPort).toUInt(&numberOk);
    if (!numberOk || loaderPortNumber > 65535)
        return bad(loaderPort);
    qint64 size = 0;
    if (parser.isSet(programSize) && !ParseCount(parser.value(programSize), 1, &size))
        return bad(programSize);
    SimLoaderFaults faults;
    faults.seed = parser.value(seed).toUInt(&numberOk);
    if (!numberOk)
        return bad(seed);
    const std::pair<const QCommandLineOption*, double*> probabilities[] = {
        {&dropRequests, &faults.dropRequests},
        {&dropReplies, &faults.dropReplies},
        {&duplicateReplies, &faults.duplicateReplies},
        {&lateReplies, &faults.lateReplies},
    };
    for (const auto& [option, probability] : probabilities) {
        if (!ParseProbability(parser.value(*option), probability))
            return bad(*option);
    }
    qint64 number = 0;
    if (!ParseCount(parser.value(lateMs), 0, &number) || number > 24 * 3600 * 1000)
        return bad(lateMs);
    faults.lateMs = static_cast<int>(number);
    if (!ParseCount(parser.value(resendAfter), 0, &number) || number > 24 * 3600 * 1000)
        return bad(resendAfter);
    faults.resendAfterMs = static_cast<int>(number);
    if (parser.isSet(errorOnChunk) && !ParseCount(parser.value(errorOnChunk), 1, &faults.errorOnChunk))
        return bad(errorOnChunk);
    faults.errorStatus = parser.value(errorStatus).toUShort(&numberOk, 16);
    if (!numberOk)
        return bad(errorStatus);
    if (parser.isSet(stopAfterChunks) && !ParseCount(parser.value(stopAfterChunks), 1, &faults.stopAfterChunks))
        return bad(stopAfterChunks);
    faults.notInLoaderMode = parser.isSet(notInLoaderMode);
    faults.neverComplete = parser.isSet(neverComplete);
    faults.loseRunReply = parser.isSet(loseRunReply);

    // Like the loader, restart and FTP take their (fixed, privileged) ports
    // only when asked for.
    const bool restartWanted = parser.isSet(restartPort) || parser.isSet(noRestart);
    quint16 restartPortNumber = 0;
    if (!ParsePort(parser.value(restartPort), &restartPortNumber))
        return bad(restartPort);
    if (!ParseCount(parser.value(backAfter), 0, &number) || number > 24 * 3600 * 1000)
        return bad(backAfter);
    const int backAfterMs = static_cast<int>(number);
    const bool ftpWanted = parser.isSet(ftpPort) || parser.isSet(ftpUser) || parser.isSet(ftpPassword)
                           || parser.isSet(ftpDir) || parser.isSet(ftpRefuseLogin) || parser.isSet(ftpFailTransfer)
                           || parser.isSet(ftpPython) || parser.isSet(ftpEach);
    SimFtpSetup ftpSetup;
    if (!ParsePort(parser.value(ftpPort), &ftpSetup.port))
        return bad(ftpPort);
    ftpSetup.user = parser.value(ftpUser);
    if (ftpSetup.user.isEmpty())
        return bad(ftpUser);
    ftpSetup.password = parser.value(ftpPassword);
    if (ftpSetup.password.isEmpty())  // pyftpdlib takes no user without one
        return bad(ftpPassword);
    ftpSetup.dir = parser.value(ftpDir);
    ftpSetup.python = parser.value(ftpPython);
    ftpSetup.refuseLogin = parser.isSet(ftpRefuseLogin);
    ftpSetup.failTransfer = parser.isSet(ftpFailTransfer);

    std::vector<SimExchange> exchanges;
    QString error;
    for (const QString& spec : parser.values(exchangeOption)) {
        SimExchange exchange;
        if (!ParseExchange(spec, static_cast<int>(exchanges.size()) + 1, &exchange, &error)) {
            std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
            return 2;
        }
        exchanges.push_back(exchange);
    }
    const int generated = parser.value(count).toInt();
    for (int i = 0; i < generated; ++i) {
        SimExchange exchange;
        exchange.name = QStringLiteral("CENTRALA %1").arg(i + 1, 4, 10, QLatin1Char('0')).toLatin1();
        exchange.mac = DefaultMac(static_cast<int>(exchanges.size()) + 1);
        exchange.address.s_addr = htonl((127u << 24) | (1u << 16) | (static_cast<uint>(i / 250) << 8)
                                        | static_cast<uint>(i % 250 + 1));
        exchanges.push_back(exchange);
    }
    if (exchanges.empty()) {
        SimExchange exchange;
        ParseExchange(QStringLiteral("CENTRALA 1"), 1, &exchange, &error);
        exchanges.push_back(exchange);
    }

    bool portOk = false;
    const uint port = parser.value(discoveryPort).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "norvane-exchange-sim: bad port %s\n", qPrintable(parser.value(discoveryPort)));
        return 2;
    }
    SimDiscovery discovery(exchanges);
    if (!discovery.Listen(parser.value(listen), static_cast<quint16>(port), &error)) {
        std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
        return 1;
    }

    SimBootLoader loader(firstId);
    loader.SetSecondId(secondId);
    loader.SetProgramSize(size);
    loader.SetFaults(faults);
    LoaderSetup setup{loader, parser.value(loaderAddress), static_cast<quint16>(loaderPortNumber),
                      parser.value(group), parser.value(record)};
    // A restart turns the loader on at once, so its socket must be there.
    if ((parser.isSet(loaderOption) || parser.isSet(loaderPort) || parser.isSet(group) || restartWanted)
        && !loader.Listen(setup.address, setup.port, setup.group, &error)) {
        std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
        return 1;
    }
    loader.SetOn(parser.isSet(loaderOption));
    // With a restart port the exchange also leaves its loader here (SimRestart).
    QObject::connect(&loader, &SimBootLoader::runReceived, &app, [] { Out() << "run" << Qt::endl; });
    // With a restart port the program is also kept per exchange: the one
    // restarted last is the one in its loader, "<record>.<n>" from 1.
    int restartedIndex = 0;
    QObject::connect(&loader, &SimBootLoader::programReceived, &app, [&setup, &restartedIndex] {
        QString saveError;
        if (!setup.record.isEmpty() && !SaveProgram(setup, &saveError))
            std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(saveError));
        if (!setup.record.isEmpty() && restartedIndex > 0
            && !SaveProgram(setup, &saveError, setup.record + QLatin1Char('.') + QString::number(restartedIndex)))
            std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(saveError));
    });

    std::unique_ptr<SimRestart> restart;
    if (restartWanted) {
        restart = std::make_unique<SimRestart>(exchanges, loader);
        restart->SetRestarting(!parser.isSet(noRestart));
        restart->SetBackAfter(backAfterMs);
        if (!restart->Listen(parser.value(listen), restartPortNumber, &error)) {
            std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
            return 1;
        }
        QObject::connect(restart.get(), &SimRestart::commandTaken, &app,
                         [&exchanges, &restartedIndex](const QByteArray& name, const QByteArray& command) {
                             for (size_t i = 0; i < exchanges.size(); ++i) {
                                 if (exchanges[i].name == name)
                                     restartedIndex = static_cast<int>(i) + 1;
                             }
                             Out() << "restart " << name << ' ' << command.toHex() << Qt::endl;
                         });
        QObject::connect(restart.get(), &SimRestart::back, &app,
                         [](const QByteArray& name) { Out() << "back " << name << Qt::endl; });
    }

    // One server, on the first exchange's address: the one the tool updates
    // in a test, and a thousand Python processes would be no help.
    std::unique_ptr<SimFtp> ftp;
    bool ftpServing = false;
    std::vector<std::pair<QString, std::unique_ptr<SimFtp>>> ftpServers;
    if (ftpWanted && parser.isSet(ftpEach)) {
        for (const SimExchange& exchange : exchanges) {
            SimFtpSetup each = ftpSetup;
            each.address = AddressOf(exchange, parser.value(listen));
            if (!each.dir.isEmpty())
                each.dir = QDir(ftpSetup.dir).filePath(each.address);
            auto server = std::make_unique<SimFtp>();
            if (server->Start(each, &error) != SimFtp::Started::Serving) {
                std::fprintf(stderr, "norvane-exchange-sim: FTP at %s: %s\n", qPrintable(each.address), qPrintable(error));
                return 1;
            }
            // Every server takes the first one's port, like the exchanges' fixed port.
            if (ftpSetup.port == 0)
                ftpSetup.port = server->Port();
            ftpServers.emplace_back(each.address, std::move(server));
        }
        ftpServing = true;
    } else if (ftpWanted) {
        ftp = std::make_unique<SimFtp>();
        ftpSetup.address = AddressOf(exchanges.front(), parser.value(listen));
        switch (ftp->Start(ftpSetup, &error)) {
        case SimFtp::Started::Serving:
            ftpServing = true;
            break;
        case SimFtp::Started::Unavailable:
            std::fprintf(stderr, "norvane-exchange-sim: no FTP server: %s\n", qPrintable(error));
            break;
        case SimFtp::Started::Failed:
            std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
            return 1;
        }
    }

    // Killed politely, it still leaves the recorded program behind.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action{};
        action.sa_handler = OnSignal;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    std::unique_ptr<QSocketNotifier> signalled;
    if (signalPipe[0] >= 0) {
        signalled = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalled.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }

    Simulation simulation{exchanges, discovery, setup, restart.get(), ftp.get(), ftpServers.empty() ? nullptr : &ftpServers};
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        static QByteArray pending;
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false);  // stdin closed: keep running until killed
            return;
        }
        pending.append(chunk, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                Control(line, simulation);
        }
    });

    Out() << "discovery " << discovery.Port() << Qt::endl;
    Out() << "exchanges " << exchanges.size() << Qt::endl;
    if (loader.Listening())
        Out() << "loader " << loader.Port() << Qt::endl;
    if (restart)
        Out() << "restart " << restart->Port() << Qt::endl;
    if (!ftpServers.empty())
        Out() << "ftp " << ftpServers.front().second->Port() << Qt::endl;
    else if (ftp && ftpServing)
        Out() << "ftp " << ftp->Port() << Qt::endl;
    else if (ftp)
        Out() << "ftp unavailable" << Qt::endl;
    Out() << "ready" << Qt::endl;
    const int status = app.exec();
    if (!setup.record.isEmpty() && !SaveProgram(setup, &error)) {
        std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
        return status == 0 ? 1 : status;
    }
    return status;
}

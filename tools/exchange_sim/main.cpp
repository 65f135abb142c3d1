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
#include "Sim_options.h"
#include "Sim_restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <arpa/inet.h>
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
        // The MAC is the last word; the name, blanks and all, is what lies between.
        const QByteArray name = line.section(QLatin1Char(' '), 1, -2).toLatin1();
        const QByteArray mac = line.section(QLatin1Char(' '), -1).toLatin1();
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

// Killed politely, it still leaves the recorded program behind.
std::unique_ptr<QSocketNotifier> QuitOnSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action{};
        action.sa_handler = OnSignal;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    if (signalPipe[0] < 0)
        return nullptr;
    auto signalled = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalled.get(), &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    return signalled;
}

int Failed(const QString& error)
{
    std::fprintf(stderr, "norvane-exchange-sim: %s\n", qPrintable(error));
    return 1;
}

// The loader with its faults, its socket when asked for at start, and its
// events on standard output.
int StartLoader(const SimOptions& options, LoaderSetup& setup, const int& restartedIndex)
{
    SimBootLoader& loader = setup.loader;
    loader.SetSecondId(options.secondId);
    if (!loader.SetSecondAddress(options.secondAddress))
        return Failed(QStringLiteral("not an IPv4 address: %1").arg(options.secondAddress));
    loader.SetProgramSize(options.programSize);
    loader.SetFaults(options.faults);
    QString error;
    if (options.loaderAtStart && !loader.Listen(setup.address, setup.port, setup.group, &error))
        return Failed(error);
    loader.SetOn(options.loaderOn);
    // With a restart port the exchange also leaves its loader here (SimRestart).
    QObject::connect(&loader, &SimBootLoader::runReceived, QCoreApplication::instance(),
                     [] { Out() << "run" << Qt::endl; });
    // With a restart port the program is also kept per exchange: the one
    // restarted last is the one in its loader, "<record>.<n>" from 1.
    QObject::connect(&loader, &SimBootLoader::programReceived, QCoreApplication::instance(), [&setup, &restartedIndex] {
        QString saveError;
        if (!setup.record.isEmpty() && !SaveProgram(setup, &saveError))
            Failed(saveError);
        if (!setup.record.isEmpty() && restartedIndex > 0
            && !SaveProgram(setup, &saveError, setup.record + QLatin1Char('.') + QString::number(restartedIndex)))
            Failed(saveError);
    });
    return 0;
}

// The restart command's port at every exchange's address; null after
// printing why it could not listen.
std::unique_ptr<SimRestart> StartRestart(const SimOptions& options, std::vector<SimExchange>& exchanges,
                                         SimBootLoader& loader, int& restartedIndex)
{
    auto restart = std::make_unique<SimRestart>(exchanges, loader);
    restart->SetRestarting(options.restarting);
    restart->SetBackAfter(options.backAfterMs);
    restart->SetLoaderAfter(options.loaderAfterMs);
    QString error;
    if (!restart->Listen(options.listen, options.restartPort, &error)) {
        Failed(error);
        return nullptr;
    }
    QObject::connect(restart.get(), &SimRestart::commandTaken, QCoreApplication::instance(),
                     [&exchanges, &restartedIndex](const QByteArray& name, const QByteArray& command) {
                         for (size_t i = 0; i < exchanges.size(); ++i) {
                             if (exchanges[i].name == name)
                                 restartedIndex = static_cast<int>(i) + 1;
                         }
                         Out() << "restart " << name << ' ' << command.toHex() << Qt::endl;
                     });
    QObject::connect(restart.get(), &SimRestart::back, QCoreApplication::instance(),
                     [](const QByteArray& name) { Out() << "back " << name << Qt::endl; });
    return restart;
}

// The FTP side: one server on the first exchange's address (the one the tool
// updates in a test; a thousand Python processes would be no help), or with
// --ftp-each one at every exchange's address.
struct FtpServers final
{
    std::unique_ptr<SimFtp> first;
    bool serving = false;
    std::vector<std::pair<QString, std::unique_ptr<SimFtp>>> each;
};

// 0, or the exit code after printing why a server failed. A single server
// that cannot run here (no pyftpdlib) is said and the simulation goes on.
int StartFtp(const SimOptions& options, FtpServers& servers)
{
    SimFtpSetup setup = options.ftp;
    QString error;
    if (options.ftpEach) {
        for (const SimExchange& exchange : options.exchanges) {
            SimFtpSetup each = setup;
            each.address = AddressOf(exchange, options.listen);
            if (!each.dir.isEmpty())
                each.dir = QDir(setup.dir).filePath(each.address);
            auto server = std::make_unique<SimFtp>();
            if (server->Start(each, &error) != SimFtp::Started::Serving)
                return Failed(QStringLiteral("FTP at %1: %2").arg(each.address, error));
            // Every server takes the first one's port, like the exchanges' fixed port.
            if (setup.port == 0)
                setup.port = server->Port();
            servers.each.emplace_back(each.address, std::move(server));
        }
        servers.serving = true;
        return 0;
    }
    servers.first = std::make_unique<SimFtp>();
    setup.address = AddressOf(options.exchanges.front(), options.listen);
    switch (servers.first->Start(setup, &error)) {
    case SimFtp::Started::Serving:
        servers.serving = true;
        break;
    case SimFtp::Started::Unavailable:
        Failed(QStringLiteral("no FTP server: %1").arg(error));
        break;
    case SimFtp::Started::Failed:
        return Failed(error);
    }
    return 0;
}

// Control lines on standard input, as they come.
void ReadControlLines(QSocketNotifier& input, Simulation& simulation)
{
    QObject::connect(&input, &QSocketNotifier::activated, QCoreApplication::instance(), [&input, &simulation] {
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
}

// Where everything listens, then "ready": what a test waits for.
void PrintReady(const SimDiscovery& discovery, const Simulation& simulation, const FtpServers& ftp)
{
    Out() << "discovery " << discovery.Port() << Qt::endl;
    Out() << "exchanges " << simulation.exchanges.size() << Qt::endl;
    if (simulation.setup.loader.Listening())
        Out() << "loader " << simulation.setup.loader.Port() << Qt::endl;
    if (simulation.restart)
        Out() << "restart " << simulation.restart->Port() << Qt::endl;
    if (!ftp.each.empty())
        Out() << "ftp " << ftp.each.front().second->Port() << Qt::endl;
    else if (ftp.first && ftp.serving)
        Out() << "ftp " << ftp.first->Port() << Qt::endl;
    else if (ftp.first)
        Out() << "ftp unavailable" << Qt::endl;
    Out() << "ready" << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvane-exchange-sim"));
    SimOptions options;
    if (const auto code = ReadSimOptions(app, &options))
        return *code;

    QString error;
    SimDiscovery discovery(options.exchanges);
    discovery.answerDelayMs = options.answerDelayMs;
    if (!discovery.Listen(options.listen, options.discoveryPort, &error))
        return Failed(error);
    SimBootLoader loader(options.firstId);
    LoaderSetup setup{loader, options.loaderAddress, options.loaderPort, options.group, options.record};
    int restartedIndex = 0;
    if (const int code = StartLoader(options, setup, restartedIndex); code != 0)
        return code;
    std::unique_ptr<SimRestart> restart;
    if (options.restartWanted) {
        restart = StartRestart(options, options.exchanges, loader, restartedIndex);
        if (!restart)
            return 1;
    }
    FtpServers ftp;
    if (options.ftpWanted) {
        if (const int code = StartFtp(options, ftp); code != 0)
            return code;
    }
    const std::unique_ptr<QSocketNotifier> signalled = QuitOnSignals();

    Simulation simulation{options.exchanges, discovery, setup, restart.get(), ftp.first.get(),
                          ftp.each.empty() ? nullptr : &ftp.each};
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    ReadControlLines(input, simulation);
    PrintReady(discovery, simulation, ftp);
    const int status = app.exec();
    if (!setup.record.isEmpty() && !SaveProgram(setup, &error)) {
        Failed(error);
        return status == 0 ? 1 : status;
    }
    return status;
}

// norvane-exchange-sim: simulated Norvane exchanges for tests, benchmarks and
// the demo. Listens on loopback by default.
//
// Control lines on standard input (one per line):
//   stop NAME / start NAME   one exchange stops or resumes answering discovery
//   silent / answer          the whole unit stops or resumes answering
//   quit
#include "Sim_discovery.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <arpa/inet.h>
#include <cstdio>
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

void Control(const QString& line, std::vector<SimExchange>& exchanges, SimDiscovery& discovery)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QByteArray argument = line.section(QLatin1Char(' '), 1).toLatin1();
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (command == QLatin1String("silent") || command == QLatin1String("answer")) {
        discovery.answering = command == QLatin1String("answer");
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
    parser.addOptions({listen, discoveryPort, exchangeOption, count});
    parser.process(app);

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
                Control(line, exchanges, discovery);
        }
    });

    Out() << "discovery " << discovery.Port() << Qt::endl;
    Out() << "exchanges " << exchanges.size() << Qt::endl;
    Out() << "ready" << Qt::endl;
    return app.exec();
}

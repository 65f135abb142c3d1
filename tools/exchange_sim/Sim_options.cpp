/*
 * Turns the command line into a filled SimOptions, or into an exit code. The small parsers at the
 * top each check one kind of value and report failure by returning false; ReadSimOptions declares
 * the options, lets Qt parse them, then checks and copies the values one after another. The first
 * bad value prints a line to stderr and ends the run with code 2, leaving the options partly
 * filled. The exchange list is built near the end, from typed specs, then generated ones, then a
 * single default if there are none.
 */
#include "Sim_options.h"

#include <QHostAddress>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdio>

namespace {

// Puts the low 16 bits of the index into the last two bytes: 1 gives 00:1A:2B:00:00:01, and 300,
// which is 0x012C, gives 00:1A:2B:00:01:2C.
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
    // Without an IP the address stays 0, which SimDiscovery takes as having no address of its own.
    // inet_pton stores it in network byte order, as the socket calls expect.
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

bool ParseId(const QString& text, quint16* id)
{
    // isxdigit is only defined for values that fit an unsigned char, so other characters are ruled
    // out first.
    const auto hexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
    // The digits are checked one by one because toUShort alone is more lenient: it would take
    // "0x4E", which is also four characters long.
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), hexDigit))
        return false;
    *id = text.toUShort(nullptr, 16);
    return *id != 0;  // 0000 means "not locked yet"
}

// Both ends count, so 0 and 1 are valid. Text that is no number clears ok, and "nan" fails too
// because its comparisons are false.
bool ParseProbability(const QString& text, double* probability)
{
    bool ok = false;
    *probability = text.toDouble(&ok);
    return ok && *probability >= 0 && *probability <= 1;
}

// Accepts whole decimal numbers from least upwards; one too large for 64 bits clears ok. An upper
// limit is the caller's business. The value is written even on failure, so look at the result
// first.
bool ParseCount(const QString& text, qint64 least, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= least;
}

bool ParsePort(const QString& text, quint16* port)
{
    bool ok = false;
    // Parsed wider than a port so that 65536 is seen and refused; cast straight to 16 bits it
    // would pass as 0, which is a valid request for a free port.
    const uint number = text.toUInt(&ok);
    *port = static_cast<quint16>(number);
    return ok && number <= 65535;
}

} // namespace

// Returns nothing when the program should go on, otherwise the exit code to end with. Exchanges
// are appended to options, and the default one is added only if that list is still empty, so pass
// in a fresh object.
std::optional<int> ReadSimOptions(const QCoreApplication& app, SimOptions* options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Norvane exchanges on loopback."));
    parser.addHelpOption();
    // An option with a value name takes an argument; one without is a plain switch. The last
    // string is the default, which value() returns when the option was not given, so defaults go
    // through the same checks below as typed text.
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption discoveryPort(QStringLiteral("discovery-port"),
                                           QStringLiteral("Discovery port (0 picks a free one)."),
                                           QStringLiteral("port"), QStringLiteral("30303"));
    const QCommandLineOption answerDelay(
        QStringLiteral("answer-delay"),
        QStringLiteral("Answer discovery this long after each query: with another exchange's name and MAC, a "
                       "stranger that answers right after the real one."),
        QStringLiteral("ms"), QStringLiteral("0"));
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
    const QCommandLineOption secondLoaderAddress(
        QStringLiteral("second-loader-address"),
        QStringLiteral("The second boot loader answers from this address of the host (a stranger on the same "
                       "network; needs --group); its id may then equal the first's."),
        QStringLiteral("address"));
    // No default here: value() would be empty and fail to parse, so options like this one are read
    // only after isSet.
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
    const QCommandLineOption loseRuns(QStringLiteral("lose-runs"),
                                      QStringLiteral("The first N run commands never arrive."), QStringLiteral("n"));
    const QCommandLineOption stopAfterChunks(QStringLiteral("stop-after-chunks"),
                                             QStringLiteral("Stop answering after N new chunks."),
                                             QStringLiteral("n"));
    // The default port does not by itself switch the restart command on; that depends on isSet
    // further down.
    const QCommandLineOption restartPort(
        QStringLiteral("restart-port"),
        QStringLiteral("Take the restart command on this TCP port at every exchange's address (0 picks a free one)."),
        QStringLiteral("port"), QStringLiteral("80"));
    const QCommandLineOption noRestart(QStringLiteral("no-restart"),
                                       QStringLiteral("Take the restart command but stay in the program."));
    const QCommandLineOption backAfter(QStringLiteral("back-after"),
                                       QStringLiteral("How long after Run the exchange answers discovery again."),
                                       QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption loaderAfter(QStringLiteral("loader-after"),
                                         QStringLiteral("The boot loader answers this long after the restart command."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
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
    const QCommandLineOption ftpNoActive(QStringLiteral("ftp-no-active"),
                                         QStringLiteral("The FTP server cannot open active-mode data connections "
                                                        "(a firewall drops them): every PORT gets 425."));
    const QCommandLineOption ftpEach(QStringLiteral("ftp-each"),
                                     QStringLiteral("Serve FTP at every exchange's address, not only the first's "
                                                    "(one Python process each; \"uploads\" names the address)."));
    const QCommandLineOption ftpPython(QStringLiteral("ftp-python"),
                                       QStringLiteral("Python to run pyftpdlib with (default python3, then "
                                                      "/usr/bin/python3)."),
                                       QStringLiteral("program"));
    // Parsing knows only what is listed here, so a new option must be added to this list as well,
    // or it is refused as unknown.
    parser.addOptions({listen, discoveryPort, answerDelay, exchangeOption, count, loaderOption, loaderAddress, loaderPort, group,
                       loaderId, secondLoaderId, secondLoaderAddress, programSize, record, seed, dropRequests, dropReplies,
                       duplicateReplies, lateReplies, lateMs, resendAfter, errorOnChunk, errorStatus, notInLoaderMode,
                       neverComplete, loseRunReply, loseRuns, stopAfterChunks, restartPort, noRestart, backAfter, loaderAfter, ftpPort, ftpUser,
                       ftpPassword, ftpDir, ftpRefuseLogin, ftpFailTransfer, ftpNoActive, ftpPython, ftpEach});
    // Does not return for --help or for an unknown option: Qt prints its text and exits the
    // process itself.
    parser.process(app);
    // Prints the option's name and the text it was given, and returns the exit code, so that each
    // check can end with "return bad(option)". For an option given more than once, value() is the
    // last one.
    const auto bad = [&parser](const QCommandLineOption& option) {
        std::fprintf(stderr, "norvane-exchange-sim: bad --%s %s\n", qPrintable(option.names().constFirst()),
                     qPrintable(parser.value(option)));
        return 2;
    };

    // Must come before the second id, which is compared with this one.
    if (!ParseId(parser.value(loaderId), &options->firstId))
        return bad(loaderId);
    options->secondAddress = parser.value(secondLoaderAddress);
    // The second loader's address is accepted only as IPv4 and together with both --group and
    // --second-loader-id. Left out, it stays empty and the check is skipped.
    if (!options->secondAddress.isEmpty()
        && (QHostAddress(options->secondAddress).protocol() != QAbstractSocket::IPv4Protocol || !parser.isSet(group)
            || !parser.isSet(secondLoaderId)))
        return bad(secondLoaderAddress);
    // Equal ids are refused unless the second loader has its own address to tell the two apart.
    // They are compared as numbers, so 4e56 and 4E56 are the same id. ParseId runs first and fills
    // secondId for the comparison.
    if (parser.isSet(secondLoaderId)
        && (!ParseId(parser.value(secondLoaderId), &options->secondId)
            || (options->secondId == options->firstId && options->secondAddress.isEmpty())))
        return bad(secondLoaderId);
    if (!ParsePort(parser.value(loaderPort), &options->loaderPort))
        return bad(loaderPort);
    // When the option is absent the field keeps the value it came in with.
    if (parser.isSet(programSize) && !ParseCount(parser.value(programSize), 1, &options->programSize))
        return bad(programSize);
    SimLoaderFaults& faults = options->faults;
    bool numberOk = false;
    // Unsigned and decimal: 0 is a valid seed, while a negative number or one above 4294967295 is
    // refused.
    faults.seed = parser.value(seed).toUInt(&numberOk);
    if (!numberOk)
        return bad(seed);
    // Pairs each option with the field it fills, so one loop checks them all and can still name
    // the option that was wrong. A new probability needs only a line here, besides its
    // declaration.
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
    // Scratch for the times below. Each is checked in 64 bits before it is narrowed to int; the
    // limit of one day is 86400000 ms, which fits.
    qint64 number = 0;
    if (!ParseCount(parser.value(lateMs), 0, &number) || number > 24 * 3600 * 1000)
        return bad(lateMs);
    faults.lateMs = static_cast<int>(number);
    if (!ParseCount(parser.value(resendAfter), 0, &number) || number > 24 * 3600 * 1000)
        return bad(resendAfter);
    faults.resendAfterMs = static_cast<int>(number);
    // New chunks are counted from 1, so 0 is refused rather than taken as "never"; leave the
    // option out for that.
    if (parser.isSet(errorOnChunk) && !ParseCount(parser.value(errorOnChunk), 1, &faults.errorOnChunk))
        return bad(errorOnChunk);
    // Read as hex with or without leading zeros: both 0040 and 40 give 64. More than 16 bits, such
    // as 10000, is refused.
    faults.errorStatus = parser.value(errorStatus).toUShort(&numberOk, 16);
    if (!numberOk)
        return bad(errorStatus);
    if (parser.isSet(stopAfterChunks) && !ParseCount(parser.value(stopAfterChunks), 1, &faults.stopAfterChunks))
        return bad(stopAfterChunks);
    if (parser.isSet(loseRuns) && !ParseCount(parser.value(loseRuns), 1, &faults.loseRuns))
        return bad(loseRuns);
    faults.notInLoaderMode = parser.isSet(notInLoaderMode);
    faults.neverComplete = parser.isSet(neverComplete);
    faults.loseRunReply = parser.isSet(loseRunReply);

    // Either option asks for the restart command to be taken. --no-restart alone therefore does so
    // on the default port 80, with restarting false: the command is accepted, but the exchange
    // stays in its program.
    options->restartWanted = parser.isSet(restartPort) || parser.isSet(noRestart);
    options->restarting = !parser.isSet(noRestart);
    if (!ParsePort(parser.value(restartPort), &options->restartPort))
        return bad(restartPort);
    if (!ParseCount(parser.value(backAfter), 0, &number) || number > 24 * 3600 * 1000)
        return bad(backAfter);
    options->backAfterMs = static_cast<int>(number);
    // The limit is ten minutes here, and one minute for the answer delay below, against one day
    // for the times above.
    if (!ParseCount(parser.value(loaderAfter), 0, &number) || number > 600 * 1000)
        return bad(loaderAfter);
    options->loaderAfterMs = static_cast<int>(number);
    if (!ParseCount(parser.value(answerDelay), 0, &number) || number > 60 * 1000)
        return bad(answerDelay);
    options->answerDelayMs = static_cast<int>(number);
    options->ftpWanted = parser.isSet(ftpPort) || parser.isSet(ftpUser) || parser.isSet(ftpPassword)
                         || parser.isSet(ftpDir) || parser.isSet(ftpRefuseLogin) || parser.isSet(ftpFailTransfer)
                         || parser.isSet(ftpPython) || parser.isSet(ftpEach);
    options->ftpEach = parser.isSet(ftpEach);
    SimFtpSetup& ftp = options->ftp;
    // The FTP settings are filled in and checked even if no FTP was asked for; the defaults pass.
    if (!ParsePort(parser.value(ftpPort), &ftp.port))
        return bad(ftpPort);
    ftp.user = parser.value(ftpUser);
    // Only an explicitly empty name gets here, since the default applies when the option is
    // missing altogether.
    if (ftp.user.isEmpty())
        return bad(ftpUser);
    ftp.password = parser.value(ftpPassword);
    if (ftp.password.isEmpty())  // pyftpdlib takes no user without one
        return bad(ftpPassword);
    // Both may stay empty: SimFtp::Start then makes a temporary folder and looks for python3 by
    // itself.
    ftp.dir = parser.value(ftpDir);
    ftp.python = parser.value(ftpPython);
    // SimFtp acts these out through how it launches the server: another password for a refused
    // login, no write permission for a failed transfer, and a handler that answers PORT with 425
    // for no active mode.
    ftp.refuseLogin = parser.isSet(ftpRefuseLogin);
    ftp.failTransfer = parser.isSet(ftpFailTransfer);
    ftp.noActive = parser.isSet(ftpNoActive);

    std::vector<SimExchange>& exchanges = options->exchanges;
    QString error;
    // Takes each --exchange in the order typed. The position, counted from 1, picks the default
    // MAC, so a third exchange without one gets 00:1A:2B:00:00:03.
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
        // Numbered from 0001 whatever came before. With four digits the name has 13 characters, so
        // the discovery reply pads it to 15 and cuts nothing.
        exchange.name = QStringLiteral("CENTRALA %1").arg(i + 1, 4, 10, QLatin1Char('0')).toLatin1();
        // Unlike the name, the MAC goes on counting after the typed exchanges: with two of those,
        // CENTRALA 0001 gets the default MAC ending in 00:03, so it does not repeat theirs.
        exchange.mac = DefaultMac(static_cast<int>(exchanges.size()) + 1);
        exchange.address.s_addr = htonl((127u << 24) | (1u << 16) | (static_cast<uint>(i / 250) << 8)
                                        | static_cast<uint>(i % 250 + 1));
        exchanges.push_back(exchange);
    }
    if (exchanges.empty()) {
        SimExchange exchange;
        // The result can be ignored: the name is not empty and there is no IP to reject. With no
        // address of its own, this exchange's replies leave from whatever source address the
        // system picks.
        ParseExchange(QStringLiteral("CENTRALA 1"), 1, &exchange, &error);
        exchanges.push_back(exchange);
    }

    // 0 is valid here and lets the system choose; SimDiscovery::Port tells which port it became.
    if (!ParsePort(parser.value(discoveryPort), &options->discoveryPort)) {
        std::fprintf(stderr, "norvane-exchange-sim: bad port %s\n", qPrintable(parser.value(discoveryPort)));
        return 2;
    }
    // This address and the loader address, group and file name below are copied as typed; nothing
    // here checks them.
    options->listen = parser.value(listen);
    options->loaderAddress = parser.value(loaderAddress);
    options->group = parser.value(group);
    options->record = parser.value(record);
    // Says only whether the loader answers from the start, while loaderAtStart below is wider.
    // With just --restart-port 0, loaderOn is false and loaderAtStart true: the socket is there,
    // but the loader is not on yet.
    options->loaderOn = parser.isSet(loaderOption);
    // A restart turns the loader on at once, so its socket must be there.
    options->loaderAtStart =
        parser.isSet(loaderOption) || parser.isSet(loaderPort) || parser.isSet(group) || options->restartWanted;
    return std::nullopt;
}

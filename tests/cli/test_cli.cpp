/*
 * Runs the norvane-cli program as a separate process and checks what a user would see of it: exit
 * code, standard output, standard error, and the service record it leaves on disk. Tests that need
 * exchanges on the network first start a SimProcess, then write its port into a SettingsFile, and
 * hand that file to the tool with --settings. Plain runs go through RunCli. Runs that must answer
 * a question go through RunOnTerminal, which gives the tool a pseudo-terminal. Both return a Run,
 * and the tests compare its texts with the expected wording in English or Polish.
 */
#include "Sim_process.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

// What one run of the tool left behind. After RunOnTerminal, `out` holds what the terminal showed,
// while `err` still comes from a separate pipe.
struct Run final
{
    // Stays -1 when the tool did not end normally. A Unix exit status is 0 to 255, so -1 cannot be
    // mistaken for a code the tool chose.
    int exitCode = -1;
    QString out;
    QString err;
};

// Under the test's language (English), or `language` when given; with the
// service record under `stateHome` when given.
Run RunCli(const QStringList& arguments, const QString& language = QString(), const QString& stateHome = QString())
{
    // Starts from the test's own environment and replaces single variables, so an empty `language`
    // or `stateHome` leaves the inherited value in force. The environment has to be set before
    // start(), as a running process keeps the one it was started with.
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!language.isEmpty())
        environment.insert(QStringLiteral("LANGUAGE"), language);
    if (!stateHome.isEmpty())
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    cli.setProcessEnvironment(environment);
    cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")), arguments);
    Run run;
    // A tool that could not be started ends up here as well as one that runs past 20 seconds. The
    // caller then gets the default Run, with exit code -1 and no text, which fails a check for 0
    // as well as one for a positive code.
    if (!cli.waitForFinished(20000)) {
        cli.kill();
        // Wait for the killed process to be gone, as a QProcess must not be destroyed while its
        // program still runs.
        cli.waitForFinished();
        return run;
    }
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// A firmware file of version 2.05 with a 3-byte program part and a 2-byte
// configuration part.
QByteArray SmallFirmware()
{
    // The file is 20 bytes: 15 of header, then "abc" as the program part and "de" as the
    // configuration part. The sizes set at 7 and 11 have to add up to the bytes that follow (3 + 2
    // = 5), or the tool refuses the file, as the "one byte short" row of info_data shows.
    QByteArray header(15, '\0');
    header[3] = 2;
    header[5] = 5;
    header[7] = 3;
    header[11] = 2;
    return header + "abcde";
}

// Runs the tool with a terminal as its standard input and output (as a user
// would), typing `answer` once `prompt` shows (after `meanwhile`, when given);
// returns what the terminal showed.
Run RunOnTerminal(const QStringList& arguments, const QString& language, const QByteArray& prompt,
                  const QByteArray& answer, const std::function<void()>& meanwhile = {})
{
    // Returned as it is, with exit code -1, when no terminal could be opened.
    Run run;
    int master = -1;
    int slave = -1;
    // `master` is the end the test reads and types on; `slave` is the end the tool sees as its
    // terminal.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), language);
    cli.setProcessEnvironment(environment);
    // Runs in the child between fork and exec, after QProcess has set up its own channels, so
    // these calls replace the pipes for input and output. Standard error is left alone and can be
    // read on its own afterwards. Only async-signal-safe calls such as dup2 belong in here.
    cli.setChildProcessModifier([slave] {
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
    });
    // The child has its copy of `slave` once start() has forked, so the test's copy is closed
    // right after and not before. Were it kept open, the terminal would still have a user after
    // the tool ended, and the read loop would not see its end.
    cli.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")), arguments);
    ::close(slave);
    // Keeps everything shown so far, so that a prompt arriving in two reads is still found.
    QByteArray shown;
    bool answered = false;
    // One limit for the whole conversation, not for each read.
    QDeadlineTimer deadline(20000);
    // Read until the tool ends (the terminal then reports an error or end).
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        // Waits 200 ms at most, or less when less is left (with 150 ms to go it waits 150), so
        // that the conditions at the end of the loop are looked at even while the tool is silent.
        if (::poll(&fd, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200))) > 0) {
            char buffer[512];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            // On Linux, reading the master end fails once nobody holds the slave end any more, so
            // an error here is the normal way out.
            if (got <= 0)
                break;
            shown.append(buffer, got);
        }
        // `meanwhile` runs while the tool is blocked on its question. What it changes is therefore
        // in place before the tool can act on the answer.
        if (!answered && shown.contains(prompt)) {
            if (meanwhile)
                meanwhile();
            // Set only when the whole answer was written, so that the prompt, which stays in
            // `shown`, does not trigger a second one. The answer needs its newline, as the
            // terminal passes input on by the line.
            answered = ::write(master, answer.constData(), answer.size()) == answer.size();
        }
        // An ended tool is a reason to leave only when poll reported nothing, so text still
        // waiting in the terminal is read first.
        if (deadline.hasExpired() || (cli.state() == QProcess::NotRunning && fd.revents == 0))
            break;
    }
    // Lets QProcess collect the exit status; the loop above watches the terminal and not the
    // process.
    cli.waitForFinished(5000);
    ::close(master);
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    // The terminal turns each "\n" the tool writes into "\r\n". With "\r" removed, the tests can
    // match line ends the same way as in RunCli's output.
    run.out = QString::fromUtf8(shown).remove(QLatin1Char('\r'));
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

} // namespace

// Qt Test calls each private slot as a test, and a slot named like another with "_data" added
// supplies its rows. A test with rows runs once for each, so its simulator, settings and temporary
// folder are made anew every time.
class TestCli final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The exchanges are given as ZETA, ALFA and the hostile name, and expected back in the reverse
    // order, so the list cannot just follow the order they were given in. Name and address both
    // lead to the expected order here, so the test does not tell which of them decides.
    void discoverListsTheExchanges()
    {
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("ZETA,00:00:00:00:00:0Z,127.0.0.9"),
                           QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.8"),
                           // A hostile name must not reach the terminal as an escape sequence.
                           QStringLiteral("--exchange"), QStringLiteral("\x1b]0;pwn\x07,11:22,127.0.0.7")}));
        // The port is known only after the simulator has started, so the settings are written
        // after Start().
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()));
        const Run run = RunCli({QStringLiteral("--settings"), settings.Path(), QStringLiteral("discover"),
                                QStringLiteral("--wait"), QStringLiteral("500")});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The header and three exchanges. The hostile name must not add a line or lose its own.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].startsWith(QStringLiteral(" No.  Exchange name")) && lines[0].contains(QStringLiteral("Exchange IP"))
                     && lines[0].endsWith(QStringLiteral("MAC address")),
                 qPrintable(lines[0]));
        // ESC and BEL are shown as the visible texts \x1B and \x07, while the printable characters
        // between them stay as they are.
        QVERIFY2(lines[1].contains(QStringLiteral("\\x1B]0;pwn\\x07")), qPrintable(lines[1]));
        QVERIFY(lines[2].contains(QStringLiteral("ALFA")) && lines[2].contains(QStringLiteral("127.0.0.8"))
                && lines[2].contains(QStringLiteral("00:00:00:00:00:0A")));
        QVERIFY(lines[3].contains(QStringLiteral("ZETA")) && lines[3].contains(QStringLiteral("127.0.0.9")));
        QVERIFY(!run.out.contains(QLatin1Char('\x1b')));
    }

    // Each row is a command line that must fail, with a part of the message expected for it. The
    // rows need no simulator.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no command") << QStringList{} << QStringLiteral("no command");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("fly")} << QStringLiteral("unknown command");
        QTest::newRow("missing settings file")
            << QStringList{QStringLiteral("--settings"), QStringLiteral("/nonexistent.INI"), QStringLiteral("discover")}
            << QStringLiteral("settings file not found");
        QTest::newRow("bad wait") << QStringList{QStringLiteral("discover"), QStringLiteral("--wait"), QStringLiteral("x")}
                                  << QStringLiteral("--wait");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("discover"), QStringLiteral("extra")}
                                        << QStringLiteral("no arguments");
        // Every command reads its line the same way.
        QTest::newRow("interface without a name") << QStringList{QStringLiteral("discover"), QStringLiteral("--interface")}
                                                  << QStringLiteral("--interface needs an interface name");
        QTest::newRow("settings without a file") << QStringList{QStringLiteral("--settings")}
                                                 << QStringLiteral("--settings needs a file name");
        // After "--" a name that looks like an option is a name: here the
        // one file given, not -v and a missing file.
        QTest::newRow("-v after --") << QStringList{QStringLiteral("info"), QStringLiteral("--"), QStringLiteral("-v")}
                                     << QStringLiteral("Cannot open the exchange firmware file");
        QTest::newRow("unknown tool option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("discover")}
                                             << QStringLiteral("unknown option --bogus (see --help)");
        QTest::newRow("unknown command option") << QStringList{QStringLiteral("history"), QStringLiteral("--bogus")}
                                                << QStringLiteral("Unknown option 'bogus'.");
        QTest::newRow("option without its value") << QStringList{QStringLiteral("history"), QStringLiteral("--last")}
                                                  << QStringLiteral("Missing value after '--last'.");
        QTest::newRow("bad count") << QStringList{QStringLiteral("history"), QStringLiteral("--last"), QStringLiteral("0")}
                                   << QStringLiteral("--last needs a number of entries");
        QTest::newRow("no firmware file") << QStringList{QStringLiteral("info")}
                                          << QStringLiteral("info needs one firmware file (see norvane-cli info --help)");
        QTest::newRow("upload without an address")
            << QStringList{QStringLiteral("upload"), QStringLiteral("fw.nvf")}
            << QStringLiteral("upload needs FILE.nvf IP (see norvane-cli upload --help)");
        QTest::newRow("not an address") << QStringList{QStringLiteral("restart"), QStringLiteral("1.2.3")}
                                        << QStringLiteral("not a dotted IPv4 address: 1.2.3");
        // Zero is refused for the chunk time-out, although recordsTheAttempt passes --wait-loader
        // 0 as a valid value. This row does not create fw.nvf, so the message expected is about
        // the option and not about the file.
        QTest::newRow("zero chunk time-out")
            << QStringList{QStringLiteral("program"), QStringLiteral("fw.nvf"), QStringLiteral("--chunk-timeout"),
                           QStringLiteral("0")}
            << QStringLiteral("--chunk-timeout, --wait-loader and --run-timeout need a number of milliseconds");
        // For --wait the limit lies between -1 and 0: confirmInPolish passes 0 and the run goes
        // ahead.
        QTest::newRow("negative wait")
            << QStringList{QStringLiteral("update"), QStringLiteral("fw.nvf"), QStringLiteral("--exchange"),
                           QStringLiteral("A"), QStringLiteral("--wait"), QStringLiteral("-1")}
            << QStringLiteral("--chunk-timeout, --wait, --run-timeout and --discover-time need a number of milliseconds");
        QTest::newRow("firmware file missing")
            << QStringList{QStringLiteral("update"), QStringLiteral("/nonexistent.nvf"), QStringLiteral("--exchange"),
                           QStringLiteral("A")}
            << QStringLiteral("Cannot open the exchange firmware file (Read error)");
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Run run = RunCli(arguments);
        // Any positive code will do here; polish() is where the exact code 2 is checked. The -1 of
        // a crash or a time-out fails this check.
        QVERIFY(run.exitCode > 0);
        QVERIFY2(run.err.startsWith(QStringLiteral("norvane-cli: ")) && run.err.contains(reason), qPrintable(run.err));
        // Exactly one line: no usage text or second message follows the reason.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    }

    // A command's attempt is one line of the service record with the failure
    // the user saw; a record that cannot be written is a warning, and the
    // exit code stays the command's.
    void recordsTheAttempt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.nvf"));
        QFile firmware(path);
        QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write(SmallFirmware()) > 0);
        // Closing writes out what QFile still buffers; the tool, being another process, would
        // otherwise find an empty or short file.
        firmware.close();
        SettingsFile settings("[Net]\nAddress=127.0.0.1\nBootLoaderPort=9\n");  // no loader answers
        // With --wait-loader 0 the run fails without a long wait for a loader. The same arguments
        // serve both runs below, so only the state folder differs between them.
        const QStringList arguments{QStringLiteral("--settings"), settings.Path(), QStringLiteral("program"),
                                    QStringLiteral("--wait-loader"), QStringLiteral("0"), path};
        const QString reason = QStringLiteral("no boot loader answered at 127.0.0.1:9");

        // The folder "state" does not exist yet, so the tool has to create it and "norvane" inside
        // it.
        const Run recorded = RunCli(arguments, QString(), dir.filePath(QStringLiteral("state")));
        QCOMPARE(recorded.exitCode, 1);
        QVERIFY2(!recorded.err.contains(QStringLiteral("warning")), qPrintable(recorded.err));
        QFile record(dir.filePath(QStringLiteral("state/norvane/service-record.csv")));
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The record's lines end in "\r\n", unlike the tool's terminal output.
        const QStringList lines = QString::fromUtf8(record.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);  // the header and the attempt
        // The road's own words, the same as the window's line would hold.
        QVERIFY2(lines[1].contains(QStringLiteral(",2.05,"))
                     && lines[1].contains(QStringLiteral(",failed,No boot loader answered.")),
                 qPrintable(lines[1]));
        QVERIFY2(recorded.err.contains(reason), qPrintable(recorded.err));  // the terminal says where it asked

        // Nothing can be created beneath a regular file, whoever runs the test. A folder without
        // write permission would not stop root.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the state folder should be
        const Run unrecorded = RunCli(arguments, QString(), blocker.fileName());
        QCOMPARE(unrecorded.exitCode, 1);
        QVERIFY2(unrecorded.err.contains(QStringLiteral("norvane-cli: warning: the service record was not written: "))
                     && unrecorded.err.contains(QStringLiteral("norvane-cli: ") + reason),
                 qPrintable(unrecorded.err));
    }

    void info_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected");
        QByteArray header(15, '\0');
        header[3] = 2;   // version 2.05
        header[5] = 5;
        header[7] = 3;   // 3 program bytes
        header[11] = 2;  // 2 configuration bytes
        // The sum is taken over the whole file, header included, and not just over the two parts.
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(header + "abcde", QCryptographicHash::Sha256).toHex());
        QTest::newRow("well formed") << header + "abcde" << 0
                                     << QStringList{QStringLiteral("2.05"), QStringLiteral("3 bytes"),
                                                    QStringLiteral("2 bytes"), QStringLiteral("SHA-256:              ") + sha,
                                                    QStringLiteral("Well formed")};
        // The header promises 15 + 3 + 2 = 20 bytes and the file has 19. The header itself is
        // complete, so the version is still expected next to the error.
        QTest::newRow("one byte short") << header + "abcd" << 1
                                        << QStringList{QStringLiteral("2.05"),
                                                       QStringLiteral("an invalid size or format")};
        // No header, so no values: only the error.
        QTest::newRow("14 bytes") << header.left(14) << 1
                                  << QStringList{QStringLiteral("an invalid size or format")};
        // Empty content tells info() to create no file at all, so this row is about a missing file
        // and not an empty one.
        QTest::newRow("missing") << QByteArray() << 1 << QStringList{QStringLiteral("Cannot open")};
    }

    void info()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.nvf"));
        if (!file.isEmpty()) {
            // `out` lives only in this block, so the file is flushed and closed before the tool is
            // started.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        const Run run = RunCli({QStringLiteral("info"), path});
        QCOMPARE(run.exitCode, exitCode);
        // Values and errors go to different streams; the rows do not say which, so both are
        // searched together.
        for (const QString& text : expected)
            QVERIFY2((run.out + run.err).contains(text), qPrintable(run.out + run.err));
        // Values only from a header that was there; a failure is one line.
        QCOMPARE(run.out.contains(QStringLiteral("Version:")), file.size() >= 15);
        if (exitCode != 0)
            QVERIFY(run.err.startsWith(QStringLiteral("norvane-cli: ")) && run.err.count(QLatin1Char('\n')) == 1);
    }

    void help()
    {
        const Run run = RunCli({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("discover")));
        QCOMPARE(RunCli({QStringLiteral("discover"), QStringLiteral("--help")}).exitCode, 0);
    }

    // Under a Polish locale everything the tool says is Polish: its help, its
    // own help option, its table headers, its failures and Qt's parser's.
    void polish()
    {
        // Reaches the tool through the LANGUAGE variable, which RunCli sets.
        const QString pl = QStringLiteral("pl");
        Run run = RunCli({QStringLiteral("--help")}, pl);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Sposób użycia: norvane-cli [--settings PLIK] POLECENIE [opcje]\n"))
                     && run.out.contains(QStringLiteral("\nUstawienia: ")),
                 qPrintable(run.out));
        run = RunCli({QStringLiteral("discover"), QStringLiteral("--help")}, pl);
        QVERIFY2(run.out.contains(QStringLiteral("Wyszukuje centrale w sieci i wypisuje ich listę."))
                     && run.out.contains(QStringLiteral("-h, --help"))
                     && run.out.contains(QStringLiteral("Pokazuje tę pomoc."))
                     && !run.out.contains(QStringLiteral("Displays")),
                 qPrintable(run.out));

        // The first two messages are the tool's own and the third is from Qt's command line
        // parser. For that one the row holds just the beginning, which is enough for the
        // startsWith() check below.
        const QList<std::pair<QStringList, QString>> failures = {
            {{QStringLiteral("restart"), QStringLiteral("1.2.3")},
             QStringLiteral("to nie jest adres IPv4 w zapisie kropkowym: 1.2.3")},
            {{QStringLiteral("info")}, QStringLiteral("info wymaga jednego pliku firmware (zobacz norvane-cli info --help)")},
            {{QStringLiteral("history"), QStringLiteral("--bogus")}, QStringLiteral("Nieznana opcja")},
        };
        for (const auto& [arguments, reason] : failures) {
            run = RunCli(arguments, pl);
            // Code 2 stands for a command line that cannot be used. The attempts in this class
            // that get as far as the work and fail there end with 1.
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.startsWith(QStringLiteral("norvane-cli: ") + reason) && run.err.count(QLatin1Char('\n')) == 1,
                     qPrintable(run.err));
        }

        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.8")}));
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()));
        run = RunCli({QStringLiteral("--settings"), settings.Path(), QStringLiteral("discover"), QStringLiteral("--wait"),
                      QStringLiteral("500")},
                     pl);
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("L.p.  Nazwa centrali")) && lines[0].contains(QStringLiteral("IP centrali"))
                     && lines[0].endsWith(QStringLiteral("adres MAC")),
                 qPrintable(lines[0]));
        // The columns stay where the header puts them.
        QCOMPARE(lines[1].indexOf(QStringLiteral("127.0.0.8")), lines[0].indexOf(QStringLiteral("IP centrali")));

        // The FTP client's reason after the tool's own words is Polish too (it
        // takes the language from the same environment); libcurl's stays as it is.
        // Nothing listens on port 9 of the test's loopback.
        QTemporaryDir dir;
        const QString firmware = dir.filePath(QStringLiteral("fw.nvf"));
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(SmallFirmware()) > 0);
        file.close();
        SettingsFile ftpSettings("[Ftp]\nPort=9\n");
        run = RunCli({QStringLiteral("--settings"), ftpSettings.Path(), QStringLiteral("upload"), firmware,
                      QStringLiteral("127.0.0.1")},
                     pl);
        QCOMPARE(run.exitCode, 1);
        // The expected text stops at the opening parenthesis, because libcurl's own wording
        // follows it.
        QVERIFY2(run.err.startsWith(QStringLiteral("norvane-cli: Wystąpił błąd podczas aktualizacji interfejsu "
                                                   "konfiguracyjnego centrali: nie można połączyć się z 127.0.0.1:9 ("))
                     && run.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(run.err));
    }

    // Names that differ only by blanks or control characters look the same
    // in any list: the update names both devices and restarts nothing.
    void lookAlikesRefused_data()
    {
        QTest::addColumn<QString>("other");  // the look-alike of "NORVANE-1"
        QTest::addColumn<QString>("shown");  // how the failure names it
        QTest::addColumn<QStringList>("options");
        // --all asks for confirmation, as confirmInPolish shows, and RunCli offers no terminal to
        // answer on, so --yes goes with it.
        const QStringList all{QStringLiteral("--all"), QStringLiteral("--yes")};
        const QStringList named{QStringLiteral("--exchange"), QStringLiteral("NORVANE-1")};
        QTest::newRow("trailing tab, --all") << QStringLiteral("NORVANE-1\t") << QStringLiteral("NORVANE-1\\x09") << all;
        QTest::newRow("trailing tab, --exchange") << QStringLiteral("NORVANE-1\t") << QStringLiteral("NORVANE-1\\x09")
                                                  << named;
        // A blank is printable and is not escaped, so `shown` equals `other` here. In the message
        // the quotation marks make it visible.
        QTest::newRow("leading blank, --all") << QStringLiteral(" NORVANE-1") << QStringLiteral(" NORVANE-1") << all;
        QTest::newRow("C1 control inside, --exchange")
            << QStringLiteral("NORVANE\u0090-1") << QStringLiteral("NORVANE\\x90-1") << named;
    }

    void lookAlikesRefused()
    {
        QFETCH(QString, other);
        QFETCH(QString, shown);
        QFETCH(QStringList, options);
        SimProcess sim;
        // Two devices that look alike and ALFA, which resembles neither and must stay out of the
        // error message.
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("NORVANE-1,00:1A:2B:3C:4D:01,127.0.0.2"),
                           QStringLiteral("--exchange"), other + QStringLiteral(",00:1A:2B:3C:4D:66,127.0.0.9"),
                           QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.4"),
                           QStringLiteral("--restart-port"), QStringLiteral("0")}));
        // The extra line falls into whichever section the text from LoopbackSettings ends with, so
        // that text has to end in a newline and in the section that holds RestartPort.
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()) + "RestartPort="
                              + QByteArray::number(sim.RestartPort()) + "\n");
        QTemporaryDir dir;
        const QString firmware = dir.filePath(QStringLiteral("fw.nvf"));
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(SmallFirmware()) > 0);
        file.close();
        const Run run = RunCli(QStringList{QStringLiteral("--settings"), settings.Path(), QStringLiteral("update"),
                                           firmware, QStringLiteral("--discover-time"), QStringLiteral("700"),
                                           QStringLiteral("--wait"), QStringLiteral("3000")}
                               + options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("differ only by blanks or control characters: ")), qPrintable(run.err));
        // Each name comes with its address and MAC, since the names alone would not tell the user
        // which device is which.
        QVERIFY2(run.err.contains(QStringLiteral("\"%1\" (127.0.0.9, MAC 00:1A:2B:3C:4D:66)").arg(shown))
                     && run.err.contains(QStringLiteral("\"NORVANE-1\" (127.0.0.2, MAC 00:1A:2B:3C:4D:01)"))
                     && run.err.contains(QStringLiteral("nothing was restarted")),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("ALFA")), qPrintable(run.err));
        // --all lists every device with its address before anything.
        if (options.contains(QStringLiteral("--all"))) {
            // The column widths are left open by " +", but the names are exact. escape() matters
            // for "NORVANE-1\x09": unescaped, the pattern would match a real tab, the very
            // character that must not reach the terminal. For the name with a leading blank, that
            // blank is matched as a third one after the two of the indent.
            for (const QString& device : {QStringLiteral("ALFA +127\\.0\\.0\\.4 +00:00:00:00:00:0A\n"),
                                          QStringLiteral("NORVANE-1 +127\\.0\\.0\\.2 +00:1A:2B:3C:4D:01\n"),
                                          QRegularExpression::escape(shown)
                                              + QStringLiteral(" +127\\.0\\.0\\.9 +00:1A:2B:3C:4D:66\n")})
                QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("\n  ") + device)), qPrintable(run.out));
        }
        // Asks the simulator and not the tool: it must have no connection on record. The blank
        // after "connection" keeps the word "connections" from matching.
        QVERIFY(!sim.Query("connections").join().contains("connection "));
    }

    // update --all asks first: "[t/N]" under Polish, where "t" (tak) is yes,
    // and the fleet table's header is Polish too.
    void confirmInPolish()
    {
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.8")}));
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()));
        QTemporaryDir dir;
        const QString firmware = dir.filePath(QStringLiteral("fw.nvf"));
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(SmallFirmware()) > 0);
        file.close();
        // --wait 0: the exchange is looked for once and not found, which ends
        // the run right after the answer was taken.
        const QStringList arguments{QStringLiteral("--settings"), settings.Path(), QStringLiteral("update"), firmware,
                                    QStringLiteral("--all"), QStringLiteral("--discover-time"), QStringLiteral("500"),
                                    QStringLiteral("--wait"), QStringLiteral("0")};
        // The exit code of this run is not checked, as it fails either way; the texts prove that
        // "t" was taken as yes.
        const Run yes = RunOnTerminal(arguments, QStringLiteral("pl"), "[t/N] ", "t\n");
        // 2.05 comes from the header made by SmallFirmware, and (1) is the number of exchanges
        // that answered the discovery.
        QVERIFY2(yes.out.contains(QStringLiteral("Zaktualizować firmware 2.05 we wszystkich znalezionych centralach (1)? [t/N] ")),
                 qPrintable(yes.out));
        QVERIFY2(yes.out.contains(QStringLiteral("== 1 z 1: ALFA ==")), qPrintable(yes.out));
        QVERIFY2(yes.out.contains(QRegularExpression(QStringLiteral("\nNAZWA +IP +MAC +CZAS +WYNIK\n"))), qPrintable(yes.out));
        QVERIFY2(yes.out.contains(QStringLiteral("BŁĄD: żadna centrala o nazwie \"ALFA\" nie odpowiedziała")),
                 qPrintable(yes.out));

        // The same run with "n" must stop before the heading of the first exchange. The reason is
        // looked for in `err`, which does not pass through the terminal.
        const Run no = RunOnTerminal(arguments, QStringLiteral("pl"), "[t/N] ", "n\n");
        QCOMPARE(no.exitCode, 1);
        QVERIFY2(!no.out.contains(QStringLiteral("== 1 z 1")), qPrintable(no.out));
        QVERIFY2(no.err.contains(QStringLiteral("niczego nie zaktualizowano")), qPrintable(no.err));
    }

    // --all updates the devices its pass heard: an exchange whose name
    // another device (another MAC) answers under by its turn is not it, and
    // nothing is restarted.
    void allFindsTheDeviceHeard()
    {
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.8")}));
        SettingsFile settings(LoopbackSettings(sim.DiscoveryPort()));
        QTemporaryDir dir;
        const QString firmware = dir.filePath(QStringLiteral("fw.nvf"));
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(SmallFirmware()) > 0);
        file.close();
        // When the prompt shows, the tool has already heard ALFA with the MAC ending in 0A. The
        // callback then changes it to 0B, so the later search finds the old name and address with
        // another MAC. QVERIFY inside the lambda returns from the lambda only: if the command
        // fails, the test is marked as failed but the run goes on.
        const Run run = RunOnTerminal({QStringLiteral("--settings"), settings.Path(), QStringLiteral("update"), firmware,
                                       QStringLiteral("--all"), QStringLiteral("--discover-time"), QStringLiteral("500"),
                                       QStringLiteral("--wait"), QStringLiteral("1500")},
                                      QStringLiteral("en"), "[y/N] ", "y\n",
                                      [&] { QVERIFY(sim.Command("mac ALFA 00:00:00:00:00:0B")); });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(QStringLiteral("the exchange \"ALFA\" (MAC 00:00:00:00:00:0A) did not answer; another "
                                                 "device answers under its name: 127.0.0.8 (MAC 00:00:00:00:00:0B)")),
                 qPrintable(run.out));
        QVERIFY(!sim.Query("connections").join().contains("connection "));
    }

    // Each command's own page: its usage line and its own options.
    void commandHelp_data()
    {
        // `expected` is a piece of the page that belongs to that command, such as one of its
        // options or its arguments, so a general page shown for every command would not pass.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("discover") << QStringLiteral("discover") << QStringLiteral("--wait <ms>");
        QTest::newRow("info") << QStringLiteral("info") << QStringLiteral("FILE.nvf    The firmware file.");
        QTest::newRow("program") << QStringLiteral("program") << QStringLiteral("--wait-loader <ms>");
        QTest::newRow("restart") << QStringLiteral("restart") << QStringLiteral("[options] IP");
        QTest::newRow("upload") << QStringLiteral("upload") << QStringLiteral("[options] FILE.nvf IP");
        QTest::newRow("update") << QStringLiteral("update") << QStringLiteral("--exchange <NAME>");
        QTest::newRow("voice") << QStringLiteral("voice") << QStringLiteral("--out-dir <DIR>");
        QTest::newRow("history") << QStringLiteral("history") << QStringLiteral("--last <N>");
    }

    void commandHelp()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        // The long and the short form must both give the full page with exit code 0.
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Run run = RunCli({command, option});
            QCOMPARE(run.exitCode, 0);
            // Named as typed, whatever path the program was started from.
            QVERIFY2(run.out.startsWith(QStringLiteral("Usage: norvane-cli %1 [options]").arg(command)), qPrintable(run.out));
            QVERIFY2(run.out.contains(expected), qPrintable(run.out));
            // Help that was asked for is a result and not an error, so it belongs on standard
            // output alone.
            QVERIFY(run.err.isEmpty());
        }
    }
};

// Creates a QCoreApplication, so the tests run without a display. The moc file is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"

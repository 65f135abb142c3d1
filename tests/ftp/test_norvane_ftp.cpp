/*
 * Runs the norvane-ftp client as a child process and checks its exit status, both output streams
 * and the files that reach the other end. A test writes a script of user name, password and
 * commands into a temporary folder, starts a peer, then passes the script path, host and port to
 * RunFtp(). The peer is a pyftpdlib server, a QTcpServer with a canned greeting or a closed port.
 * Expected texts in the data tables carry placeholders, because paths and ports exist only at run
 * time. Tests that need pyftpdlib are skipped when no Python found has it.
 */
#include "Sim_process.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The server starters create this account and the test scripts log in with it, so both sides have
// to use the same constants. The password is also searched for in the client's output, so it must
// not be text that an ordinary reply could contain.
const QByteArray kUser = "service";
const QByteArray kPassword = "Pa55-w0rd-x7";

// Outcome of one client run. exitCode stays -1 when the client did not start, ran out of time or
// crashed; the tests expect 0, 1 or 2, so such a run cannot pass for a result.
struct Run final
{
    int exitCode = -1;
    QString out;
    QString err;
    // Standard error as raw bytes. Decoding to QString replaces invalid UTF-8, so a file name with
    // such bytes can only be compared here.
    QByteArray errBytes;
};

// Runs the tool while our event loop spins, so a QTcpServer here can answer it.
// Under the test's language (English), or `language` when given.
Run RunFtp(const QStringList& arguments, const QString& language = QString())
{
    QProcess ftp;
    if (!language.isEmpty()) {
        // setProcessEnvironment() replaces the child's whole environment, so it starts from a copy
        // of ours and changes one variable. This test process keeps its own language.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), language);
        ftp.setProcessEnvironment(environment);
    }
    // Created before start(), so the spy is connected before the process can finish.
    QSignalSpy finished(&ftp, &QProcess::finished);
    ftp.start(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-ftp")), arguments);
    Run run;
    // Returns the untouched Run: exitCode -1 and empty texts.
    if (!ftp.waitForStarted(5000))
        return run;
    // The spy's wait() dispatches events for this thread. QProcess::waitForFinished() would block
    // them, and the newConnection handler in unexpectedServer() would not run while the client
    // waits for its greeting.
    if (!finished.wait(30000)) {
        // After 30 seconds the client is killed and waited for, so that no running child is left
        // when the QProcess is destroyed. Its output is dropped and exitCode stays -1.
        ftp.kill();
        ftp.waitForFinished();
        return run;
    }
    // After a crash exitCode() carries no meaning, so a crash is mapped to -1 as well.
    run.exitCode = ftp.exitStatus() == QProcess::NormalExit ? ftp.exitCode() : -1;
    run.out = QString::fromUtf8(ftp.readAllStandardOutput());
    // Reading drains the stream, so the bytes are stored first and the text is decoded from that
    // copy.
    run.errBytes = ftp.readAllStandardError();
    run.err = QString::fromUtf8(run.errBytes);
    return run;
}

// pyftpdlib on loopback, serving a temporary folder to kUser.
class FtpServer final
{
public:
    // A failed QVERIFY returns from the test early, so the server is stopped here and not at the
    // end of each test. It gets five seconds to end by itself before it is killed, and either way
    // the destructor waits until the process is gone.
    ~FtpServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }

    // The first Python with pyftpdlib: the one on PATH may be a private one without it.
    static QString Python()
    {
        // The static is initialised on the first call only, so the candidates are probed once per
        // test run. The answer is kept even when it is the empty string, which callers take as the
        // sign to skip.
        static const QString python = [] {
            for (const QString& candidate : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
                QProcess probe;
                probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
                // waitForFinished() is also false when the candidate could not be started, so an
                // absent program just leads on to the next one. A failed import ends Python with a
                // nonzero status.
                if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit
                    && probe.exitCode() == 0)
                    return candidate;
            }
            return QString();
        }();
        return python;
    }

    // Port 0 lets the server pick; it logs the port once it is listening.
    bool Start(bool writable = true)
    {
        QStringList arguments{QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                              QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"),
                              QStringLiteral("-d"), dir_.path(), QStringLiteral("-u"), QString::fromLatin1(kUser),
                              QStringLiteral("-P"), QString::fromLatin1(kPassword)};
        // Without -w the account can log in but not store files, which refusedUpload() and the
        // "upload refused" row depend on.
        if (writable)
            arguments << QStringLiteral("-w");
        return Start(arguments);
    }

    bool Start(const QStringList& arguments)
    {
        // pyftpdlib's own command logs to standard error, while the scripts below print to
        // standard output. Merging the two lets one loop find the line in either.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(Python(), arguments);
        if (!process_.waitForStarted(5000))
            return false;
        const QRegularExpression started(QStringLiteral("starting FTP server on 127\\.0\\.0\\.1:(\\d+)"));
        // The ten seconds apply to each wait, not to the whole start. canReadLine() covers lines
        // that were already buffered when waitForReadyRead() reports nothing new.
        while (process_.waitForReadyRead(10000) || process_.canReadLine()) {
            // Only whole lines are taken, so a port number that arrives in two pieces is not
            // matched half read.
            while (process_.canReadLine()) {
                const QRegularExpressionMatch match = started.match(QString::fromUtf8(process_.readLine()));
                if (match.hasMatch()) {
                    // toUShort() gives 0 for a number that does not fit, such as 70000, and the
                    // next line then reports failure.
                    port_ = match.captured(1).toUShort();
                    return port_ != 0;
                }
            }
        }
        return false;
    }

    // The same server, and a third host at `stranger` (another loopback
    // address) that connects to the client's active data port the moment
    // the PORT command names it, before the server does; how many bytes it
    // was sent goes to `strangerGot` once its connection ends.
    bool StartWithStranger(const QString& stranger, const QString& strangerGot)
    {
        // pyftpdlib calls _make_eport() for the address a client names for active mode. The
        // override connects the stranger first and only then calls the base method, so the
        // stranger is ahead of the server in the client's queue. A receive that times out after 20
        // seconds raises an OSError, so the count is still written. The port line is flushed
        // because Python buffers output to a pipe, and Start() would otherwise wait in vain. The
        // Python text starts at column zero because its indentation counts.
        static const QString script = QStringLiteral(R"(
import socket, sys, threading
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
folder, user, password, stranger, got = sys.argv[1:6]

def listen(sock):
    total = 0
    try:
        while True:
            data = sock.recv(65536)
            if not data:
                break
            total += len(data)
    except OSError:
        pass
    with open(got, 'w') as out:
        out.write(str(total))

class Handler(FTPHandler):
    def _make_eport(self, ip, port):
        sock = socket.socket()
        sock.bind((stranger, 0))
        sock.settimeout(20)
        sock.connect((ip, port))
        threading.Thread(target=listen, args=(sock,), daemon=True).start()
        FTPHandler._make_eport(self, ip, port)

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm='elradfmwMT')
Handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), Handler)
print('starting FTP server on 127.0.0.1:%d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)");
        // The order must match the unpacking of sys.argv[1:6] in the script; with -c, argv[0] is
        // "-c" itself.
        return Start({QStringLiteral("-c"), script, dir_.path(), QString::fromLatin1(kUser),
                      QString::fromLatin1(kPassword), stranger, strangerGot});
    }

    // The same server behind a firewall that drops every connection it
    // opens back to a client: each PORT ends in 425, passive mode works.
    bool StartUnableToConnectBack()
    {
        // Only _make_eport() is replaced, so a request for active mode gets its 425 at once and no
        // connection is opened. Passive mode takes another path through the handler and is
        // unchanged.
        static const QString script = QStringLiteral(R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
folder, user, password = sys.argv[1:4]

class Handler(FTPHandler):
    def _make_eport(self, ip, port):
        self.respond("425 Cannot open data connection.")

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm='elradfmwMT')
Handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), Handler)
print('starting FTP server on 127.0.0.1:%d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)");
        // Three values after the script, in the order in which it unpacks sys.argv[1:4].
        return Start({QStringLiteral("-c"), script, dir_.path(), QString::fromLatin1(kUser),
                      QString::fromLatin1(kPassword)});
    }

    // Text, because it goes straight into the client's arguments. It is "0" until Start() has
    // succeeded.
    QString Port() const { return QString::number(port_); }

    // The bytes stored under NAME, or a null array when nothing arrived.
    QByteArray Received(const QString& name) const
    {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lists whatever was stored, under any name, so an empty list says more than a failed
    // Received() for the expected name.
    QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files); }

private:
    // Declared before process_ and therefore destroyed after it: the folder is removed when the
    // server is no longer there to use it.
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// Creates missing parent folders, so callers can name paths such as "firmware files/WEBCFG.BIN"
// directly. The file is closed when the function returns, so the client started afterwards sees
// all the bytes. False means that it could not be opened or that the write came up short.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every byte value, and the line ends an ASCII-mode transfer would rewrite;
// several read buffers long and ending in a lone CR.
QByteArray TrickyImage()
{
    // One unit is 256 byte values plus 9 line-end bytes, 265 in all. A thousand of them and the
    // last three bytes make 265003. The first byte is zero, so code that treats the contents as a
    // C string would lose everything.
    QByteArray unit;
    for (int i = 0; i < 256; ++i)
        unit.append(static_cast<char>(i));
    unit += "\r\n\n\r\r\r\n\n\r";
    return unit.repeated(1000) + "\r\n\r";
}

// A port on loopback where nothing listens.
QString ClosedPort()
{
    // The system picks a free port and the listener closes when the function returns, after the
    // number has been read. A null string means that nothing could be opened, which
    // CaseFolder::Ready() turns into a failure.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return QString();
    return QString::number(probe.serverPort());
}

// Each line a server reply ("220 ..." or "220-..."), so nothing the client sent.
void VerifyOnlyReplies(const QString& out)
{
    // A failed QVERIFY2 leaves only this helper: the test is marked as failed, but its caller goes
    // on. A "norvane-ftp: " line on standard output fails here too, so the fallback test, which
    // expects one, does not call this.
    const QRegularExpression reply(QStringLiteral("^\\d{3}[ -]"));
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(reply.match(line).hasMatch(), qPrintable(line));
    // The pattern looks only at the start of a line, so a password repeated inside a reply would
    // get past it.
    QVERIFY(!out.contains(QString::fromLatin1(kPassword)));
}

// True when a line has the code followed by a blank. "230-" does not count, since FTP uses the
// hyphen for the earlier lines of a longer reply. indexOf() wants the whole line to match, hence
// the ".*" at the end.
bool HasReply(const QString& out, const QString& code)
{
    return out.split(QLatin1Char('\n')).indexOf(QRegularExpression(QStringLiteral("^") + code + QStringLiteral(" .*")))
           >= 0;
}

// Expects exactly one line end, so a second line fails and so does a message that is not
// terminated. The reason may stand anywhere after the prefix, which lets callers give only the
// part they care about.
void VerifyOneLineReason(const Run& run, const QString& reason)
{
    QVERIFY2(run.err.startsWith(QStringLiteral("norvane-ftp: ")) && run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
}

// A folder for one failure case: the image to upload, where the script goes,
// and a port nothing listens on, put into a table's text for @FILE@,
// @SCRIPT@, @DIR@ and @PORT@.
struct CaseFolder final
{
    // Members are initialised in the order of declaration, so local has to stay ahead of the paths
    // derived from it.
    QTemporaryDir local;
    QString imagePath = local.filePath(QStringLiteral("WEBCFG.BIN"));
    QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
    QString port = ClosedPort();

    // Also creates the image, so it must run before the client does. A few bytes are enough,
    // because the cases that use this folder end before anything is transferred.
    bool Ready() const { return WriteFile(imagePath, "image") && !port.isEmpty(); }

    QByteArray Fill(QByteArray text) const
    {
        return text.replace("@SCRIPT@", scriptPath.toUtf8())
            .replace("@FILE@", imagePath.toUtf8())
            .replace("@DIR@", local.path().toUtf8())
            .replace("@PORT@", port.toUtf8());
    }
    QString Fill(const QString& text) const { return QString::fromUtf8(Fill(text.toUtf8())); }

    // Writes the script, when the case has one, and fills the arguments.
    bool Prepare(const QByteArray& script, QStringList& arguments) const
    {
        // The arguments are replaced in place, so the caller's list is ready for RunFtp()
        // afterwards.
        for (QString& argument : arguments)
            argument = Fill(argument);
        // Null and empty differ here: QByteArray() writes no file, for the missing script case,
        // while QByteArray("") writes an empty one, for the empty script case.
        return script.isNull() || WriteFile(scriptPath, Fill(script));
    }
};

} // namespace

// Qt Test calls a slot named with "_data" first and then runs its partner once per row, where
// QFETCH reads the columns by name. Each test builds its own server and folders, so no row sees
// files left by another.
class TestNorvaneFtp final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uploadsByteForByte_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("modeReply");
        // The reply that shows which mode was used: pyftpdlib's answer to a request for active
        // mode, or the 227 that FTP gives to PASV. A 229, the reply to EPSV, would not satisfy the
        // passive row.
        const QString active = QStringLiteral("200 Active data connection");
        const QString passive = QStringLiteral("227 ");
        QTest::newRow("active, -s:SCRIPT") << QStringList{QStringLiteral("-s:@SCRIPT@")} << QStringLiteral("127.0.0.1")
                                           << active;
        QTest::newRow("passive, -s SCRIPT")
            << QStringList{QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("@SCRIPT@")}
            << QStringLiteral("127.0.0.1") << passive;
        // QProcess starts the client without a shell, so the quotes reach it as part of the
        // argument and it has to remove them itself.
        QTest::newRow("active to a host name, -s:\"SCRIPT\"")
            << QStringList{QStringLiteral("-s:\"@SCRIPT@\"")} << QStringLiteral("localhost") << active;
    }

    void uploadsByteForByte()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, host);
        QFETCH(QString, modeReply);
        FtpServer server;
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        QVERIFY(server.Start());

        QTemporaryDir local;
        const QByteArray image = TrickyImage();
        // The blank in the folder name makes the quotes in the put command necessary. The server
        // should still see only the last part of the path as the name.
        const QString imagePath = local.filePath(QStringLiteral("firmware files/WEBCFG.BIN"));
        QVERIFY(WriteFile(imagePath, image));
        // As the service writes it, CR LF and all; nothing after bye runs.
        const QString scriptPath = local.filePath(QStringLiteral("ftp scripts/upload.txt"));
        // The file named after bye does not exist. A client that read on would have to report it,
        // so exit status 0 and an empty standard error show that it stopped at bye.
        QVERIFY(WriteFile(scriptPath, kUser + "\r\n" + kPassword + "\r\nbinary\r\nput \"" + imagePath.toUtf8()
                                          + "\"\r\nbye\r\nput \"/nonexistent/after-bye.bin\"\r\n"));

        for (QString& option : options)
            option.replace(QStringLiteral("@SCRIPT@"), scriptPath);
        const Run run = RunFtp(options + QStringList{host, server.Port()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(run.err.isEmpty());
        // Exactly one file, named without its local folders.
        QCOMPARE(server.Files(), QStringList{QStringLiteral("WEBCFG.BIN")});
        QVERIFY(server.Received(QStringLiteral("WEBCFG.BIN")) == image);
        VerifyOnlyReplies(run.out);
        // In FTP these are the greeting, the completed login and the finished transfer.
        for (const QString& code : {QStringLiteral("220"), QStringLiteral("230"), QStringLiteral("226")})
            QVERIFY2(HasReply(run.out, code), qPrintable(code + QStringLiteral(" missing in ") + run.out));
        QVERIFY2(run.out.contains(modeReply), qPrintable(run.out));
    }

    // A third host that reaches the active data port before the exchange
    // gets nothing: the client takes the data connection only from the
    // address it logged in to, and says who came instead.
    void activeDataFromAStranger()
    {
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        QTemporaryDir local;
        // Kept in the local folder and not in the served one, so that the count is not mistaken
        // for an upload.
        const QString strangerGot = local.filePath(QStringLiteral("stranger-got"));
        FtpServer server;
        QVERIFY(server.StartWithStranger(QStringLiteral("127.0.0.2"), strangerGot));
        const QString imagePath = local.filePath(QStringLiteral("WEBCFG.BIN"));
        QVERIFY(WriteFile(imagePath, TrickyImage()));
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        QVERIFY(WriteFile(scriptPath, kUser + "\r\n" + kPassword + "\r\nput \"" + imagePath.toUtf8() + "\"\r\nbye\r\n"));

        // No -p, so the client opens a port of its own and waits there, which is what gives the
        // stranger something to connect to.
        const Run run = RunFtp({QStringLiteral("-s:") + scriptPath, QStringLiteral("127.0.0.1"), server.Port()});
        QCOMPARE(run.exitCode, 1);
        VerifyOneLineReason(run, QStringLiteral("transfer failed: ") + imagePath
                                     + QStringLiteral(": the data connection came from 127.0.0.2, not from the "
                                                      "exchange at 127.0.0.1; nothing was sent to it"));
        // The stranger writes its count once its connection ends: the file
        // may appear a moment before its bytes do.
        const auto strangerCount = [&strangerGot] {
            QFile got(strangerGot);
            return got.open(QIODevice::ReadOnly) ? got.readAll() : QByteArray();
        };
        // The helper returns an empty array until the file has contents, so the comparison is
        // retried. "0" means that the connection ended without a byte; 265003 would mean that the
        // stranger got the whole image.
        QTRY_COMPARE_WITH_TIMEOUT(strangerCount(), QByteArray("0"), 20000);
        // Holds both when the server made no file and when it made an empty one.
        QVERIFY(server.Received(QStringLiteral("WEBCFG.BIN")).isEmpty());
    }

    // A firewall that drops the exchange's connection back in active mode:
    // the same files go once more in passive mode, whole, and the client
    // says so among the replies; asked for passive mode, it never tries PORT.
    void passiveWhenActiveDataNeverArrives_data()
    {
        QTest::addColumn<bool>("askPassive");
        QTest::newRow("active, falls back") << false;
        QTest::newRow("passive from the start") << true;
    }

    void passiveWhenActiveDataNeverArrives()
    {
        QFETCH(bool, askPassive);
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        FtpServer server;
        QVERIFY(server.StartUnableToConnectBack());
        QTemporaryDir local;
        const QByteArray image = TrickyImage();
        QStringList puts;
        for (const QString& name : {QStringLiteral("WEBCFG.BIN"), QStringLiteral("SECOND.BIN")}) {
            // Each file ends in its own name. Both names have 10 characters, so both files are
            // 265013 bytes long and only the contents show whether they were swapped.
            QVERIFY(WriteFile(local.filePath(name), image + name.toUtf8()));
            puts << QStringLiteral("put \"%1\"").arg(local.filePath(name));
        }
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        QVERIFY(WriteFile(scriptPath, kUser + "\r\n" + kPassword + "\r\n" + puts.join(QStringLiteral("\r\n")).toUtf8()
                                          + "\r\nbye\r\n"));
        QStringList arguments{QStringLiteral("-s:") + scriptPath, QStringLiteral("127.0.0.1"), server.Port()};
        if (askPassive)
            arguments.prepend(QStringLiteral("-p"));

        const Run run = RunFtp(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(run.err.isEmpty());
        for (const QString& name : {QStringLiteral("WEBCFG.BIN"), QStringLiteral("SECOND.BIN")})
            QVERIFY(server.Received(name) == image + name.toUtf8());
        // Picks the client's own lines out of standard output, where they stand among the server's
        // replies.
        const QStringList said = run.out.split(QLatin1Char('\n')).filter(QStringLiteral("norvane-ftp: "));
        if (askPassive) {
            // A 425 would show that active mode was tried despite -p, because this server sends it
            // only in answer to that.
            QVERIFY2(said.isEmpty() && !HasReply(run.out, QStringLiteral("425")), qPrintable(run.out));
        } else {
            // Once: the second file goes passive straight away.
            QCOMPARE(said, QStringList{QStringLiteral("norvane-ftp: no data connection came from the exchange in "
                                                      "active mode (425 Cannot open data connection.); "
                                                      "trying passive mode")});
            // One 425 for two files: the client asked for active mode once and did not go back to
            // it for the second file.
            QCOMPARE(run.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^425 "))).size(), 1);
        }
        QVERIFY2(run.out.contains(QStringLiteral("227 ")), qPrintable(run.out));
    }

    void severalFilesFromALooseScript()
    {
        FtpServer server;
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        QVERIFY(server.Start());

        QTemporaryDir local;
        // It has one CR LF and one bare LF, so a conversion in either direction would change the
        // bytes.
        const QByteArray text = "line one\r\nline two\n";
        const QByteArray image = TrickyImage().left(5000);
        QVERIFY(WriteFile(local.filePath(QStringLiteral("notes.txt")), text));
        const QString imagePath = local.filePath(QStringLiteral("my dir/web config.bin"));
        QVERIFY(WriteFile(imagePath, image));
        // LF line ends, blanks around lines (not the password's: they would
        // be part of it), blank lines, upper case, and ascii that must not
        // turn the text's line ends around.
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        // The script has no bye, so the end of the file must end the session with status 0. The
        // first put is unquoted, which works as long as the temporary folder's path has no blanks;
        // the second needs its quotes for "my dir/web config.bin".
        QVERIFY(WriteFile(scriptPath, "  " + kUser + " \n" + kPassword + "\n\n  ASCII\nput "
                                          + local.filePath(QStringLiteral("notes.txt")).toUtf8() + "  \n\nPut \""
                                          + imagePath.toUtf8() + "\"\n"));

        const Run run = RunFtp({QStringLiteral("-s:") + scriptPath, QStringLiteral("127.0.0.1"), server.Port()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(server.Received(QStringLiteral("notes.txt")) == text);
        QVERIFY(server.Received(QStringLiteral("web config.bin")) == image);
        VerifyOnlyReplies(run.out);
        // One control connection: logged in once, two transfers.
        QCOMPARE(run.out.count(QRegularExpression(QStringLiteral("(^|\\n)230 "))), 1);
        // The pattern spells out "start or line feed" because "^" alone matches only at the very
        // start of the text unless multiline mode is on.
        QCOMPARE(run.out.count(QRegularExpression(QStringLiteral("(^|\\n)226 "))), 2);
    }

    void login_data()
    {
        // withPut adds an upload after the login, so the refused rows also show that nothing is
        // sent after a 530. An empty reason means that standard error has to be empty.
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("withPut");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("log in only") << kPassword << false << 0 << QStringLiteral("230") << QString();
        QTest::newRow("wrong password") << QByteArray("wrong") << true << 1 << QStringLiteral("530")
                                        << QStringLiteral("login refused (530)");
        // The password line is there but empty, and it is sent to the server, which refuses it. A
        // script that ends before that line is a different case, found in failures_data().
        QTest::newRow("empty password") << QByteArray() << true << 1 << QStringLiteral("530")
                                        << QStringLiteral("login refused (530)");
        // Blanks belong to the password: sent as written, so this one is wrong.
        QTest::newRow("blanks kept") << " " + kPassword + " " << true << 1 << QStringLiteral("530")
                                     << QStringLiteral("login refused (530)");
    }

    void login()
    {
        QFETCH(QByteArray, password);
        QFETCH(bool, withPut);
        QFETCH(int, exitCode);
        QFETCH(QString, reply);
        QFETCH(QString, reason);
        FtpServer server;
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        QVERIFY(server.Start());

        QTemporaryDir local;
        const QString imagePath = local.filePath(QStringLiteral("WEBCFG.BIN"));
        QVERIFY(WriteFile(imagePath, "image"));
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        // Without the put the script is just user, password and bye, which must count as success.
        QVERIFY(WriteFile(scriptPath, kUser + "\r\n" + password + "\r\n"
                                          + (withPut ? "put " + imagePath.toUtf8() + "\r\n" : QByteArray())
                                          + "bye\r\n"));

        const Run run = RunFtp({QStringLiteral("-s:") + scriptPath, QStringLiteral("127.0.0.1"), server.Port()});
        QCOMPARE(run.exitCode, exitCode);
        VerifyOnlyReplies(run.out);
        QVERIFY2(HasReply(run.out, reply), qPrintable(run.out));
        if (reason.isEmpty())
            QVERIFY(run.err.isEmpty());
        else
            VerifyOneLineReason(run, reason);
        // Holds for all rows: either the login was refused or there was nothing to upload.
        QVERIFY(server.Files().isEmpty());
    }

    void refusedUpload()
    {
        FtpServer server;
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        // Starts the server read-only, so the login succeeds and the upload is what fails.
        QVERIFY(server.Start(false));

        QTemporaryDir local;
        const QString imagePath = local.filePath(QStringLiteral("WEBCFG.BIN"));
        QVERIFY(WriteFile(imagePath, "image"));
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        QVERIFY(WriteFile(scriptPath, kUser + "\n" + kPassword + "\nput " + imagePath.toUtf8() + "\nbye\n"));

        const Run run = RunFtp({QStringLiteral("-p"), QStringLiteral("-s:") + scriptPath, QStringLiteral("127.0.0.1"),
                                server.Port()});
        QCOMPARE(run.exitCode, 1);
        // The 230 shows that the login went through, so the 550 belongs to the upload.
        QVERIFY2(HasReply(run.out, QStringLiteral("230")) && HasReply(run.out, QStringLiteral("550")),
                 qPrintable(run.out));
        VerifyOneLineReason(run, QStringLiteral("transfer failed: ") + imagePath);
        QVERIFY(server.Files().isEmpty());
    }

    // Placeholders: @SCRIPT@ the script file (not written when the script is
    // null), @FILE@ an existing image, @DIR@ its folder, @PORT@ a closed port.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        const QByteArray login = kUser + "\n" + kPassword + "\n";
        // The port is closed on purpose. A client that connected before checking its script and
        // local files would report a failed connection instead of the reasons expected below.
        const QStringList usual{QStringLiteral("-s:@SCRIPT@"), QStringLiteral("127.0.0.1"), QStringLiteral("@PORT@")};

        QTest::newRow("missing script") << QByteArray() << usual << 1 << QStringLiteral("cannot read script");
        QTest::newRow("empty script") << QByteArray("") << usual << 1 << QStringLiteral("no user name");
        QTest::newRow("no password line") << QByteArray(kUser + "\n") << usual << 1 << QStringLiteral("no password");
        QTest::newRow("unknown command") << QByteArray(login + "binary\nmput @FILE@\n") << usual << 1
                                         << QStringLiteral("line 4: unknown command \"mput\"");
        QTest::newRow("put without a name") << QByteArray(login + "put\n") << usual << 1
                                            << QStringLiteral("put needs a file name");
        QTest::newRow("unquoted name with blanks") << QByteArray(login + "put @FILE@ other.bin\n") << usual << 1
                                                   << QStringLiteral("one file name");
        QTest::newRow("unclosed quote") << QByteArray(login + "put \"@FILE@\n") << usual << 1
                                        << QStringLiteral("closing quote");
        QTest::newRow("missing local file") << QByteArray(login + "put \"@DIR@/missing.bin\"\n") << usual << 1
                                            << QStringLiteral("cannot read @DIR@/missing.bin");
        // A folder exists and may even be opened on some systems, so checking that the path exists
        // would not be enough to refuse it.
        QTest::newRow("folder as local file") << QByteArray(login + "put \"@DIR@\"\n") << usual << 1
                                              << QStringLiteral("cannot read @DIR@");
        QTest::newRow("nothing listening") << QByteArray(login + "put \"@FILE@\"\nbye\n") << usual << 1
                                           << QStringLiteral("cannot connect to 127.0.0.1:@PORT@");

        // From here on the command line itself is wrong and the status is 2. The rows above fail
        // over the script, a local file or the connection and give 1.
        QTest::newRow("no script option") << login << QStringList{QStringLiteral("127.0.0.1")} << 2
                                          << QStringLiteral("no script");
        QTest::newRow("no host") << login << QStringList{QStringLiteral("-s:@SCRIPT@")} << 2
                                 << QStringLiteral("no host");
        QTest::newRow("unknown option") << login << QStringList{QStringLiteral("-x"), QStringLiteral("-s:@SCRIPT@"),
                                                                QStringLiteral("127.0.0.1")}
                                        << 2 << QStringLiteral("unknown option -x");
        // In turn: three parts instead of four, a part above 255, a part with leading zeros, a
        // user name, a path, and a label that ends in a hyphen. Each has to be refused as a usage
        // error, with status 2, and not tried as a connection.
        for (const char* host : {"1.2.3", "127.0.0.256", "127.000.0.1", "user@127.0.0.1", "host/path", "bad-.host"}) {
            QTest::newRow(host) << login << QStringList{QStringLiteral("-s:@SCRIPT@"), QString::fromLatin1(host)} << 2
                                << QStringLiteral("host");
        }
        // 0 and 65536 lie just outside the valid range of 1 to 65535. "21x" must not be read as 21
        // with the rest ignored.
        for (const char* port : {"0", "65536", "21x"}) {
            QTest::newRow(qPrintable(QStringLiteral("port ") + QLatin1String(port)))
                << login << QStringList{QStringLiteral("-s:@SCRIPT@"), QStringLiteral("127.0.0.1"),
                                        QString::fromLatin1(port)}
                << 2 << QStringLiteral("port");
        }
    }

    void failures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        const CaseFolder folder;
        // Ready() comes first because it creates the image that the filled script may name.
        QVERIFY(folder.Ready());
        QVERIFY(folder.Prepare(script, arguments));

        const Run run = RunFtp(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The reason can hold placeholders too, so it is filled from the same folder as the script
        // and the arguments.
        VerifyOneLineReason(run, folder.Fill(reason));
        // Standard output carries server replies, and no server answers in these cases.
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    }

    // What an exchange that is rebooting, busy, or not an FTP server says.
    void unexpectedServer_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        // An empty greeting: the connection is accepted and closed without a word.
        QTest::newRow("closes at once") << QByteArray();
        QTest::newRow("busy") << QByteArray("421 Too many users, try later.\r\n");
        QTest::newRow("not FTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n");
        // The code is a good one, but the connection closes before the line ends, so the reply is
        // never complete and the run has to fail.
        QTest::newRow("greeting without line end") << QByteArray("220 ready");
    }

    void unexpectedServer()
    {
        QFETCH(QByteArray, greeting);
        QTcpServer fake;
        QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
        // Runs inside RunFtp(), while the spy's wait() spins the event loop. Capturing by
        // reference works because greeting and fake both live until the end of the test. The
        // socket belongs to the server and is deleted with it.
        QObject::connect(&fake, &QTcpServer::newConnection, &fake, [&] {
            QTcpSocket* socket = fake.nextPendingConnection();
            socket->write(greeting);
            // Closes only after the pending bytes are written, so the greeting still goes out in
            // full.
            socket->disconnectFromHost();
        });
        QTemporaryDir local;
        const QString imagePath = local.filePath(QStringLiteral("WEBCFG.BIN"));
        QVERIFY(WriteFile(imagePath, "image"));
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        QVERIFY(WriteFile(scriptPath, kUser + "\n" + kPassword + "\nput " + imagePath.toUtf8() + "\n"));

        const Run run = RunFtp({QStringLiteral("-s:") + scriptPath, QStringLiteral("127.0.0.1"),
                                QString::number(fake.serverPort())});
        QCOMPARE(run.exitCode, 1);
        // An empty reason is contained in any text, so this checks only the prefix and that there
        // is a single line, and leaves the wording open.
        VerifyOneLineReason(run, QString());
        QVERIFY(!run.out.contains(QString::fromLatin1(kPassword)));
    }

    void help()
    {
        for (const QString& option : {QStringLiteral("-h"), QStringLiteral("--help")}) {
            const Run run = RunFtp({option});
            QCOMPARE(run.exitCode, 0);
            QVERIFY(run.out.startsWith(QStringLiteral("Usage: norvane-ftp [-p] -s:SCRIPT HOST [PORT]\n")));
            QVERIFY(run.out.contains(QStringLiteral("-p ")));
        }
        // The header and the options list are both checked, since a translation could cover one
        // and miss the other. SCRIPT becomes SKRYPT, while the option letters stay.
        const Run polish = RunFtp({QStringLiteral("--help")}, QStringLiteral("pl"));
        QCOMPARE(polish.exitCode, 0);
        QVERIFY2(polish.out.startsWith(QStringLiteral("Sposób użycia: norvane-ftp [-p] -s:SKRYPT HOST [PORT]\n"))
                     && polish.out.contains(QStringLiteral("  -h, --help  pokaż tę pomoc\n")),
                 qPrintable(polish.out));
    }

    // The client speaks the language the rest of the tool speaks: its own
    // reasons in Polish when Polish is the first language, else in English.
    // The prefix, the exit status, file names byte for byte and libcurl's
    // words stay as they are. Placeholders as in failures().
    void language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Bytes and not QString, because one row expects a name that is not valid UTF-8.
        QTest::addColumn<QByteArray>("reason");  // the whole line after "norvane-ftp: "
        const QByteArray login = kUser + "\n" + kPassword + "\n";
        const QStringList usual{QStringLiteral("-s:@SCRIPT@"), QStringLiteral("127.0.0.1"), QStringLiteral("@PORT@")};
        const QStringList unknownOption{QStringLiteral("-x"), QStringLiteral("-s:@SCRIPT@"), QStringLiteral("127.0.0.1")};

        QTest::newRow("pl usage") << QStringLiteral("pl") << login << unknownOption << 2
                                  << QByteArray("nieznana opcja -x (zobacz --help)");
        // The territory and the character set after "pl" must not keep Polish from being
        // recognised.
        QTest::newRow("pl_PL.UTF-8 usage") << QStringLiteral("pl_PL.UTF-8") << login << unknownOption << 2
                                           << QByteArray("nieznana opcja -x (zobacz --help)");
        // 70000 is above 65535, and the message has to repeat the number as it was given.
        QTest::newRow("pl port") << QStringLiteral("pl") << login
                                 << QStringList{QStringLiteral("-s:@SCRIPT@"), QStringLiteral("127.0.0.1"),
                                                QStringLiteral("70000")}
                                 << 2 << QByteArray("port 70000 nie mieści się w zakresie od 1 do 65535 (zobacz --help)");
        // A null script, so Prepare() writes no file, yet the message still names the path where
        // it was looked for.
        QTest::newRow("pl missing script") << QStringLiteral("pl") << QByteArray() << usual << 1
                                           << QByteArray("nie można odczytać skryptu @SCRIPT@");
        QTest::newRow("pl script line") << QStringLiteral("pl") << QByteArray(login + "binary\nmput @FILE@\n") << usual
                                        << 1 << QByteArray("wiersz 4 skryptu: nieznane polecenie \"mput\"");
        QTest::newRow("pl argument to binary") << QStringLiteral("pl") << QByteArray(login + "binary yes\n") << usual
                                               << 1 << QByteArray("wiersz 3 skryptu: binary nie przyjmuje argumentu");
        // A name that is not UTF-8 comes back as the bytes it has on disk.
        QTest::newRow("pl file name not UTF-8") << QStringLiteral("pl") << QByteArray(login + "put \"@DIR@/caf\xe9%2.bin\"\n")
                                                << usual << 1
                                                << QByteArray("nie można odczytać pliku @DIR@/caf\xe9%2.bin");
        QTest::newRow("pl nothing listening") << QStringLiteral("pl") << QByteArray(login + "put @FILE@\n") << usual << 1
                                              << QByteArray("nie można połączyć się z 127.0.0.1:@PORT@ "
                                                            "(Couldn't connect to server)");
        QTest::newRow("en usage") << QStringLiteral("en") << login << unknownOption << 2
                                  << QByteArray("unknown option -x (see --help)");
        // There is no German text to expect, so the client falls back to English.
        QTest::newRow("de usage") << QStringLiteral("de") << login << unknownOption << 2
                                  << QByteArray("unknown option -x (see --help)");
        // Only the first language counts.
        QTest::newRow("de then pl") << QStringLiteral("de:pl") << QByteArray(login + "binary\nmput @FILE@\n") << usual
                                    << 1 << QByteArray("script line 4: unknown command \"mput\"");
    }

    void language()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, script);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, reason);
        const CaseFolder folder;
        QVERIFY(folder.Ready());
        QVERIFY(folder.Prepare(script, arguments));

        const Run run = RunFtp(arguments, language);
        QCOMPARE(run.exitCode, exitCode);
        // Compares the whole of standard error, so extra words or a second line fail. It uses the
        // raw bytes because decoding would replace the lone 0xE9 in one name. That name also holds
        // "%2", which QString::arg() would take for a place marker if the name were part of the
        // pattern.
        QCOMPARE(run.errBytes, "norvane-ftp: " + folder.Fill(reason) + "\n");
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    }

    // Against a server: what it says reaches standard output the same in
    // both languages; only the client's own words change.
    void languageAgainstAServer_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("writable");
        // Only the start of the line: after the upload refusal's last colon comes text that the
        // client did not write.
        QTest::addColumn<QString>("english");  // the reason line, @FILE@ the image
        QTest::addColumn<QString>("polish");
        QTest::newRow("login refused") << QByteArray("wrong") << true << QStringLiteral("login refused (530)")
                                       << QStringLiteral("logowanie odrzucone (530)");
        QTest::newRow("upload refused") << kPassword << false << QStringLiteral("transfer failed: @FILE@: ")
                                        << QStringLiteral("przesyłanie nie powiodło się: @FILE@: ");
    }

    void languageAgainstAServer()
    {
        QFETCH(QByteArray, password);
        QFETCH(bool, writable);
        QFETCH(QString, english);
        QFETCH(QString, polish);
        FtpServer server;
        if (FtpServer::Python().isEmpty())
            QSKIP("pyftpdlib is not installed");
        // One server answers both runs. Neither run stores a file, so the second finds the same
        // state as the first and the replies can be compared.
        QVERIFY(server.Start(writable));

        QTemporaryDir local;
        const QString imagePath = local.filePath(QStringLiteral("WEBCFG.BIN"));
        QVERIFY(WriteFile(imagePath, "image"));
        const QString scriptPath = local.filePath(QStringLiteral("upload.txt"));
        QVERIFY(WriteFile(scriptPath, kUser + "\n" + password + "\nput " + imagePath.toUtf8() + "\nbye\n"));
        // With -p the replies include a 227 with an address and port, the one part expected to
        // differ between the runs.
        const QStringList arguments{QStringLiteral("-p"), QStringLiteral("-s:") + scriptPath,
                                    QStringLiteral("127.0.0.1"), server.Port()};

        const Run en = RunFtp(arguments, QStringLiteral("en"));
        const Run pl = RunFtp(arguments, QStringLiteral("pl"));
        QCOMPARE(en.exitCode, 1);
        QCOMPARE(pl.exitCode, 1);
        VerifyOnlyReplies(pl.out);
        // All but the data port a passive reply offers.
        const QRegularExpression dataPort(QStringLiteral("\\(\\d+,\\d+,\\d+,\\d+,\\d+,\\d+\\)"));
        // replace() changes its string in place, so it works on copies of the const results. The
        // last two numbers in the brackets are the port: "(127,0,0,1,195,80)" is 195 * 256 + 80 =
        // 50000, and each passive reply may offer another one.
        QCOMPARE(QString(pl.out).replace(dataPort, QStringLiteral("(port)")),
                 QString(en.out).replace(dataPort, QStringLiteral("(port)")));
        // The reason is filled by hand here, as this test has no CaseFolder. The full line is kept
        // because its length marks where the client's own words end.
        const QString englishLine = QStringLiteral("norvane-ftp: ") + english.replace(QStringLiteral("@FILE@"), imagePath);
        const QString polishLine = QStringLiteral("norvane-ftp: ") + polish.replace(QStringLiteral("@FILE@"), imagePath);
        QVERIFY2(en.err.startsWith(englishLine), qPrintable(en.err));
        QVERIFY2(pl.err.startsWith(polishLine), qPrintable(pl.err));
        // What follows the client's words is libcurl's and the server's, as they came.
        QCOMPARE(pl.err.mid(polishLine.size()), en.err.mid(englishLine.size()));
        // One check serves both runs: the texts after the client's words were just found equal,
        // and the words themselves hold no line end.
        QCOMPARE(pl.err.count(QLatin1Char('\n')), 1);
    }
};

// The guiless main creates a QCoreApplication, which gives QProcess and QTcpServer their event
// loop without needing a display. The .moc include has to follow the class, because a class with
// Q_OBJECT defined in a .cpp file gets its generated code from there.
QTEST_GUILESS_MAIN(TestNorvaneFtp)
#include "test_norvane_ftp.moc"

// The replacing move on Windows against what other programs do to the
// files meanwhile, run under wine by check_windows.py: each case prints one
// line, "ok" or "FAILED" with what it found; the exit code is the number of
// failures.
//
//   norvane-replace-check.exe <empty scratch folder>

#include "File_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <windows.h>

namespace {

// The two contents differ in text and length, so comparing whole byte arrays tells an untouched
// destination from a replaced one, and a half-written file matches neither.
const QByteArray kOld("old content\r\n");
const QByteArray kNew("new content, longer than the old\r\n");

// Without the Text flag the bytes go out unchanged. The QFile destructor closes the file on
// return, so no handle of our own is open when the replace runs.
void Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(data);
}

// "(missing)" stands for any file that cannot be opened; an empty file gives an empty array
// instead.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Another program's handle on a file: its sharing decides what we may do.
HANDLE Hold(const QString& path, DWORD sharing)
{
    // Leaving FILE_SHARE_DELETE out of `sharing` makes Windows refuse to rename, delete or replace
    // the file while this handle is open. OPEN_EXISTING means the file must have been written
    // first.
    return ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ, sharing, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closes the handle after `milliseconds` on a thread of its own.
std::thread ReleaseLater(HANDLE handle, int milliseconds)
{
    // The thread owns the handle from here on. The caller must join it, since destroying a
    // joinable std::thread ends the program.
    return std::thread([handle, milliseconds] {
        ::Sleep(static_cast<DWORD>(milliseconds));
        ::CloseHandle(handle);
    });
}

struct Case final
{
    const char* name;
    bool destinationExists;
    // Done to the files after they are written, before the replace; returns
    // what to undo afterwards.
    std::function<std::function<void()>(const QString& part, const QString& destination)> meanwhile;
    // Also the value that Replace itself must return.
    bool replaced;         // the new content must stand at the destination
    qint64 atLeastMs;      // the call must have waited this long
};

// Returns a callable that does nothing, not an empty std::function, because main calls the undo
// unconditionally and an empty one would throw.
std::function<void()> Nothing(const QString&, const QString&)
{
    return [] {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: norvane-replace-check <empty folder>\n");
        // Stands apart from a count of failures, which cannot exceed the seven cases.
        return 100;
    }
    const QDir scratch(QString::fromLocal8Bit(argv[1]));

    const Case cases[] = {
        {"missing destination: a plain move", false, Nothing, true, 0},
        {"existing destination: replaced", true, Nothing, true, 0},
        {"read-only destination: left as it was", true,
         [](const QString&, const QString& destination) {
             const std::wstring name = QDir::toNativeSeparators(destination).toStdWString();
             ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY);
             return std::function<void()>([name] { ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL); });
         },
         false, 0},
        {"destination held open without delete sharing throughout: given up after the retries", true,
         [](const QString&, const QString& destination) {
             const HANDLE held = Hold(destination, FILE_SHARE_READ | FILE_SHARE_WRITE);
             // The handle stays open until main calls the undo after Replace has returned, so
             // every attempt meets it. The 1500 ms below is the least time Replace must go on
             // trying.
             return std::function<void()>([held] { ::CloseHandle(held); });
         },
         false, 1500},
        {"destination held open without delete sharing for 300 ms: replaced after it", true,
         [](const QString&, const QString& destination) {
             // std::function needs a copyable callable and std::thread can only be moved, hence
             // the shared_ptr. The 300 ms start before main's timer does, so the case asks for a
             // wait of only 250 ms.
             auto releaser = std::make_shared<std::thread>(ReleaseLater(Hold(destination, FILE_SHARE_READ), 300));
             return std::function<void()>([releaser] { releaser->join(); });
         },
         true, 250},
        {"part held open by a scanner for 300 ms: replaced after it", true,
         [](const QString& part, const QString&) {
             // Here the source of the move is held: renaming a file needs delete access to it,
             // which this handle does not share.
             auto releaser = std::make_shared<std::thread>(ReleaseLater(Hold(part, FILE_SHARE_READ), 300));
             return std::function<void()>([releaser] { releaser->join(); });
         },
         true, 250},
        {"missing destination, part held for 300 ms: moved after it", false,
         [](const QString& part, const QString&) {
             auto releaser = std::make_shared<std::thread>(ReleaseLater(Hold(part, FILE_SHARE_READ), 300));
             return std::function<void()>([releaser] { releaser->join(); });
         },
         true, 250},
    };

    int failures = 0;
    int number = 0;
    for (const Case& c : cases) {
        // A folder for each case, case-1 to case-7, keeps the listing below free of other cases'
        // files.
        const QString folder = scratch.filePath(QStringLiteral("case-%1").arg(++number));
        QDir().mkpath(folder);
        const QString destination = QDir(folder).filePath(QStringLiteral("message.wav"));
        const QString part = QDir(folder).filePath(QStringLiteral(".message.wav.abc.norvane-part"));
        if (c.destinationExists)
            Write(destination, kOld);
        Write(part, kNew);

        // Must follow the writes: the holds open existing files, and a read-only destination could
        // not be written.
        const std::function<void()> undo = c.meanwhile(part, destination);
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool done = FileSystem::Replace(part, destination, &error);
        // Taken before the undo, which may join a sleeping thread: a Replace that gave up after 5
        // ms would otherwise seem to have waited the full 300.
        const qint64 took = timer.elapsed();
        undo();

        // Never both gone, and nothing left behind but the two files.
        const QStringList names =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        const QByteArray at = Read(destination);
        QStringList problems;
        // Checked both ways: a success where a refusal is expected fails the case too.
        if (done != c.replaced)
            problems << QStringLiteral("Replace returned %1 (%2)").arg(done ? QStringLiteral("true") : QStringLiteral("false"), error);
        if (!done && error.isEmpty())
            problems << QStringLiteral("no reason given");
        if (c.replaced) {
            if (at != kNew)
                problems << QStringLiteral("destination holds %1").arg(QString::fromLatin1(at.trimmed()));
            if (names != QStringList{QStringLiteral("message.wav")})
                problems << QStringLiteral("folder holds %1").arg(names.join(QLatin1Char(',')));
        } else {
            if (at != (c.destinationExists ? kOld : QByteArray("(missing)")))
                problems << QStringLiteral("destination holds %1").arg(QString::fromLatin1(at.trimmed()));
            if (Read(part) != kNew)
                problems << QStringLiteral("the part lost its content");
            // Sorted by name, the dot puts the part first. Both cases that expect a refusal have a
            // destination; one without it would need a different list.
            const QStringList expected{QStringLiteral(".message.wav.abc.norvane-part"), QStringLiteral("message.wav")};
            if (names != expected)
                problems << QStringLiteral("folder holds %1").arg(names.join(QLatin1Char(',')));
        }
        if (took < c.atLeastMs)
            problems << QStringLiteral("returned after %1 ms, before the other program let go").arg(took);
        // An upper limit for every case, so that retrying must end even when the file is never
        // released.
        if (took > 5000)
            problems << QStringLiteral("took %1 ms").arg(took);

        const bool ok = problems.isEmpty();
        failures += ok ? 0 : 1;
        // The temporary byte arrays live until the end of the full expression, so their
        // constData() pointers stay valid throughout the call. The error text is printed for
        // passing cases too, showing the reason for an expected refusal.
        std::printf("%s %s (%lld ms%s%s)%s%s\n", ok ? "ok     " : "FAILED ", c.name, static_cast<long long>(took),
                    error.isEmpty() ? "" : ", ", error.trimmed().toUtf8().constData(), ok ? "" : ": ",
                    problems.join(QStringLiteral("; ")).toUtf8().constData());
    }
    return failures;
}

#include "Part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kPartEnding(".norvane-part");

QString RandomTag()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

bool IsOurPartName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1Char('.')) && name.endsWith(kPartEnding);
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString PartFile::RecordFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("norvane/parts"));
}

PartFile::PartFile(const QString& destination) : destination_(destination)
{
    const QFileInfo info(destination);
    const QDir folder = info.dir();
    if (!folder.exists())
        return;
    // The record first: a kill between the two leaves a record of nothing.
    const QString records = RecordFolder();
    if (!QDir().mkpath(records))
        return;
    for (int attempt = 0; attempt < 16 && path_.isEmpty(); ++attempt) {
        const QString candidate =
            folder.filePath(QStringLiteral(".%1.%2%3").arg(info.fileName(), RandomTag(), kPartEnding));
        const QString record = QDir(records).filePath(QStringLiteral("%1.%2").arg(::getpid()).arg(RandomTag()));
        QFile note(record);
        if (!note.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        note.write(QFile::encodeName(candidate));
        note.close();
        // O_EXCL: never a file someone prepared; mode 0666 less the umask,
        // as any new file of ours gets.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            QFile::remove(record);
            if (errno != EEXIST)
                return;
            continue;
        }
        ::close(fd);
        path_ = candidate;
        record_ = record;
    }
}

PartFile::~PartFile()
{
    Discard();
}

bool PartFile::Commit()
{
    if (path_.isEmpty())
        return false;
    const QByteArray part = QFile::encodeName(path_);
    const QByteArray target = QFile::encodeName(destination_);
    struct stat existing{};
    if (::stat(target.constData(), &existing) == 0) {
        if (::access(target.constData(), W_OK) != 0)
            return false;
        ::chmod(part.constData(), existing.st_mode & 07777);
    }
    if (std::rename(part.constData(), target.constData()) != 0)
        return false;
    path_.clear();
    QFile::remove(record_);
    record_.clear();
    return true;
}

void PartFile::Discard()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
    if (!record_.isEmpty())
        QFile::remove(record_);
    path_.clear();
    record_.clear();
}

void PartFile::CleanStale()
{
    const QDir records(RecordFolder());
    const qint64 self = ::getpid();
    for (const QFileInfo& record : records.entryInfoList(QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = record.fileName().section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        if (!ok || pid == self || ProcessRuns(pid))
            continue;
        QFile note(record.filePath());
        if (note.open(QIODevice::ReadOnly)) {
            const QString part = QFile::decodeName(note.read(4096));
            if (IsOurPartName(part))
                QFile::remove(part);
        }
        QFile::remove(record.filePath());
    }
}

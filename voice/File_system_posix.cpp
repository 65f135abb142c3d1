/*
 * Does the voice side's file operations with POSIX calls, on names in the encoding Qt uses for
 * files. Failures come back as return values, with the system's message where a file is to be
 * created or moved; the questions about a path just answer no or missing.
 */
#include "File_system.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace FileSystem {

NewFile CreateNew(const QString& path)
{
    // O_EXCL: never a file someone prepared; mode 0666 less the umask, as
    // any new file of ours gets.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Kept at once, as later calls may change errno.
        const int error = errno;
        return {false, error == EEXIST, SystemWords(error)};
    }
    ::close(fd);
    return {true, false, QString()};
}

bool Replace(const QString& part, const QString& destination, QString* error)
{
    const QByteArray from = QFile::encodeName(part);
    const QByteArray target = QFile::encodeName(destination);
    struct stat existing{};
    if (::stat(target.constData(), &existing) == 0) {
        // rename needs write access to the folders, not to the file, so without this check a
        // read-only destination would be replaced.
        if (::access(target.constData(), W_OK) != 0) {
            *error = SystemWords(errno);
            return false;
        }
        ::chmod(from.constData(), existing.st_mode & 07777);
    }
    // Works within one file system only; across two it fails and the destination stays as it was.
    if (std::rename(from.constData(), target.constData()) != 0) {
        *error = SystemWords(errno);
        return false;
    }
    return true;
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat first{};
    struct stat second{};
    if (a.isEmpty() || b.isEmpty() || ::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    // Inode numbers repeat between devices, so both must match.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Kind KindOf(const QString& path)
{
    struct stat info{};
    // Any failure counts as missing, also a dangling link or a folder on the way that may not be
    // searched.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
}

bool OwnedByUs(const QString& path)
{
    return QFileInfo(path).ownerId() == ::geteuid();
}

} // namespace FileSystem

#include "File_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct FreeMemory final
{
    void operator()(char* memory) const { std::free(memory); }
};

// The folder part of a path as it was written ("." for a bare name), and
// the name after the last slash.
void Split(const QByteArray& path, QByteArray* folder, QByteArray* name)
{
    const qsizetype slash = path.lastIndexOf('/');
    *folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    *name = path.mid(slash + 1);
}

// The replaced file's owner, group and mode on the part, as install -p
// keeps them: what we may not set is left as it is, and bits that would
// give more than the old file gave are dropped.
void TakeOver(int part, const struct stat& old)
{
    struct stat now{};
    if (::fstat(part, &now) != 0)
        return;
    bool ownerKept = now.st_uid == old.st_uid;
    bool groupKept = now.st_gid == old.st_gid;
    if (!ownerKept || !groupKept) {
        // Only root may give a file away; a member of the old group may
        // still give it that group.
        if (::fchown(part, old.st_uid, old.st_gid) == 0)
            ownerKept = groupKept = true;
        else if (!groupKept && ::fchown(part, static_cast<uid_t>(-1), old.st_gid) == 0)
            groupKept = true;
    }
    mode_t mode = old.st_mode & 07777;
    if (!ownerKept)
        mode &= ~S_ISUID;
    if (!groupKept) {
        // Another group gets no more than others had.
        mode &= ~S_ISGID;
        mode = (mode & ~S_IRWXG) | ((mode & S_IRWXO) << 3 & (mode & S_IRWXG));
    }
    // After fchown, which clears the set-id bits.
    ::fchmod(part, mode);
}

// A new file in a folder with the set-group-ID bit belongs to the folder's
// group (the system does that when the part is made; this keeps it so on a
// file system mounted otherwise).
void TakeFolderGroup(int part, const QByteArray& folder)
{
    struct stat where{};
    struct stat now{};
    if (::stat(folder.constData(), &where) != 0 || (where.st_mode & S_ISGID) == 0 || ::fstat(part, &now) != 0
        || now.st_gid == where.st_gid)
        return;
    ::fchown(part, static_cast<uid_t>(-1), where.st_gid);
}

} // namespace

namespace FileSystem {

NewFile CreateNew(const QString& path)
{
    // O_EXCL: never a file someone prepared; mode 0666 less the umask, as
    // any new file of ours gets.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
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
    // Our own part, never a link someone put in its place.
    const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = SystemWords(errno);
        return false;
    }
    struct stat existing{};
    if (::stat(target.constData(), &existing) == 0) {
        if (::access(target.constData(), W_OK) != 0) {
            *error = SystemWords(errno);
            ::close(fd);
            return false;
        }
        TakeOver(fd, existing);
    } else {
        QByteArray folder;
        QByteArray name;
        Split(target, &folder, &name);
        TakeFolderGroup(fd, folder);
    }
    ::close(fd);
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
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString RealPath(const QString& path)
{
    QByteArray current = QFile::encodeName(path);
    // A bounded walk, as the system's own: a loop of links ends as a failed
    // write, not a hang.
    for (int hop = 0; hop < 40; ++hop) {
        QByteArray folder;
        QByteArray name;
        Split(current, &folder, &name);
        if (name.isEmpty() || name == "." || name == "..") {
            // A folder: wholly the system's.
            const std::unique_ptr<char, FreeMemory> real(::realpath(current.constData(), nullptr));
            return real ? QFile::decodeName(real.get()) : QFileInfo(QFile::decodeName(current)).absoluteFilePath();
        }
        const std::unique_ptr<char, FreeMemory> real(::realpath(folder.constData(), nullptr));
        if (!real)
            return QFileInfo(QFile::decodeName(current)).absoluteFilePath();
        QByteArray base(real.get());
        if (!base.endsWith('/'))
            base += '/';
        const QByteArray entry = base + name;
        struct stat info{};
        if (::lstat(entry.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return QFile::decodeName(entry);
        QByteArray target(static_cast<qsizetype>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
        const ssize_t length = ::readlink(entry.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length <= 0 || length >= target.size())
            return QFile::decodeName(entry);
        target.truncate(length);
        // A relative link counts from the folder it stands in, the real one.
        current = target.startsWith('/') ? target : base + target;
    }
    return QFile::decodeName(current);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Kind KindOf(const QString& path)
{
    struct stat info{};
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

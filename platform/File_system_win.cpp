#include "File_system.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstring>
#include <memory>
#include <string>

#include <windows.h>
#include <aclapi.h>

namespace {

std::wstring Native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString SystemWords(DWORD error)
{
    return qt_error_string(static_cast<int>(error));
}

struct HandleCloser final
{
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Opened only to be asked about, whatever else holds it open; a folder too.
Handle OpenToAsk(const QString& path)
{
    HANDLE handle = ::CreateFileW(Native(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// How long a held destination is waited for, and the pause between tries.
constexpr ULONGLONG kRetryMilliseconds = 2000;
constexpr DWORD kRetryPauseMilliseconds = 50;

// Failures that pass once another program lets go of a file: access
// denied (a file being deleted, or open without delete sharing), a sharing
// violation, the replaced file that could not be removed and the part that
// could not be renamed (a scanner reading the new file).
bool IsPassing(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED
           || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// A hidden name beside the destination that nothing else uses.
std::wstring BackupName(const QString& destination)
{
    const QFileInfo info(destination);
    return Native(info.dir().filePath(QStringLiteral(".%1.%2.norvane-old")
                                          .arg(info.fileName(),
                                               QString::number(QRandomGenerator::system()->generate64(), 36))));
}

// ReplaceFileW failed half-way: the replaced file lies under the backup
// name, the destination's name is free and the part still holds the new
// content. Finishes the move, else puts the old file back; if neither
// works, the part is moved aside so that whoever discards it after the
// failure does not delete the only copy of the new content, and the old
// file stays under the backup name. Never are both lost.
bool Recover(const std::wstring& from, const std::wstring& target, const std::wstring& backup, DWORD failure,
             QString* error)
{
    if (::MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(backup.c_str());
        return true;
    }
    if (::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        *error = SystemWords(failure);
        return false;
    }
    const std::wstring kept = from + L".kept";
    ::MoveFileExW(from.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH);
    *error = SystemWords(failure);
    return false;
}

struct LocalMemoryFree final
{
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// The path as Win32 makes it absolute before the system sees it: "." and
// ".." are taken by the text there, so this is the system's own reading.
QString FullPath(const QString& path)
{
    const std::wstring native = Native(path);
    DWORD size = ::GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return QDir::fromNativeSeparators(path);
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(native.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size())
        return QDir::fromNativeSeparators(path);
    full.resize(size);
    return QDir::fromNativeSeparators(QString::fromStdWString(full));
}

// Where a folder really is, through links and junctions on the way, as the
// file system names it; empty when it cannot be opened.
QString FinalFolder(const QString& folder)
{
    const Handle handle = OpenToAsk(folder);
    if (!handle)
        return QString();
    DWORD size = ::GetFinalPathNameByHandleW(handle.get(), nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0)
        return QString();
    std::wstring final(size, L'\0');
    size = ::GetFinalPathNameByHandleW(handle.get(), final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0 || size >= final.size())
        return QString();
    final.resize(size);
    QString path = QString::fromStdWString(final);
    // "\\?\C:\x" and "\\?\UNC\server\share\x" as everyone else writes them.
    if (path.startsWith(QLatin1String("\\\\?\\UNC\\")))
        path = QStringLiteral("\\\\") + path.mid(8);
    else if (path.startsWith(QLatin1String("\\\\?\\")))
        path = path.mid(4);
    return QDir::fromNativeSeparators(path);
}

// The file's identity on its volume: the 128-bit ID where the file system
// has one (ReFS), else the 64-bit index.
bool FileIdentity(HANDLE handle, unsigned long long* volume, unsigned char id[16])
{
    FILE_ID_INFO info{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
        *volume = info.VolumeSerialNumber;
        std::memcpy(id, info.FileId.Identifier, 16);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION old{};
    if (!::GetFileInformationByHandle(handle, &old))
        return false;
    *volume = old.dwVolumeSerialNumber;
    std::memset(id, 0, 16);
    std::memcpy(id, &old.nFileIndexLow, sizeof old.nFileIndexLow);
    std::memcpy(id + 4, &old.nFileIndexHigh, sizeof old.nFileIndexHigh);
    return true;
}

} // namespace

namespace FileSystem {

NewFile CreateNew(const QString& path)
{
    // CREATE_NEW: never a file someone prepared. It inherits the folder's
    // permissions, as any new file of ours does.
    HANDLE file = ::CreateFileW(Native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return {false, error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS, SystemWords(error)};
    }
    ::CloseHandle(file);
    return {true, false, QString()};
}

bool Replace(const QString& part, const QString& destination, QString* error)
{
    const std::wstring from = Native(part);
    const std::wstring target = Native(destination);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // A read-only file is not written over.
        *error = SystemWords(ERROR_ACCESS_DENIED);
        return false;
    }

    // A virus scanner, the indexer or a player holding the file briefly
    // makes the replace fail at once: it is tried again for about two
    // seconds before the plain move is tried.
    const ULONGLONG deadline = ::GetTickCount64() + kRetryMilliseconds;
    DWORD failure = ERROR_SUCCESS;
    while (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // With a backup name a failure half-way leaves the replaced file
        // under that name instead of deleting it; the name lies in the
        // destination's folder, so it is a rename on the same volume.
        const std::wstring backup = BackupName(destination);
        if (::ReplaceFileW(target.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr)) {
            ::DeleteFileW(backup.c_str());
            return true;
        }
        failure = ::GetLastError();
        // Half-way (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, or any failure that
        // leaves the destination's name free): the old file is the backup.
        if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
            || (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES
                && ::GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES))
            return Recover(from, target, backup, failure, error);
        // Otherwise both files kept their names; a backup made before the
        // failure is a copy too many.
        ::DeleteFileW(backup.c_str());
        if (failure == ERROR_FILE_NOT_FOUND)
            break;  // gone in the meantime: a plain move after all
        if (!IsPassing(failure) || ::GetTickCount64() >= deadline)
            break;
        ::Sleep(kRetryPauseMilliseconds);
    }

    // No destination, or the replace kept failing: the plain move, which
    // also waits out a short hold.
    for (;;) {
        if (::MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD moveFailure = ::GetLastError();
        if (!IsPassing(moveFailure) || ::GetTickCount64() >= deadline) {
            // The replace's own reason says more than the move's.
            *error = SystemWords(failure != ERROR_SUCCESS && failure != ERROR_FILE_NOT_FOUND ? failure : moveFailure);
            return false;
        }
        ::Sleep(kRetryPauseMilliseconds);
    }
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // By what the file system says, whatever the names: another case, a
    // short 8.3 name, a hard link, a link or a junction on the way.
    const Handle first = OpenToAsk(a);
    const Handle second = OpenToAsk(b);
    unsigned long long volumeOne = 0;
    unsigned long long volumeOther = 0;
    unsigned char one[16];
    unsigned char other[16];
    if (!first || !second || !FileIdentity(first.get(), &volumeOne, one)
        || !FileIdentity(second.get(), &volumeOther, other))
        return false;
    return volumeOne == volumeOther && std::memcmp(one, other, 16) == 0;
}

QString RealPath(const QString& path)
{
    QString current = FullPath(path);
    for (int hop = 0; hop < 40; ++hop) {
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        const QString name = current.mid(slash + 1);
        // A root or a folder by its slash: as it is.
        if (slash < 0 || name.isEmpty())
            return current;
        QString folder = current.left(slash);
        if (folder.endsWith(QLatin1Char(':')) || folder.isEmpty())
            folder += QLatin1Char('/');
        // A folder that cannot be opened (missing, or a device's "\\.\"):
        // the full path, which is where a write would go or fail.
        QString real = FinalFolder(folder);
        if (real.isEmpty())
            return current;
        if (!real.endsWith(QLatin1Char('/')))
            real += QLatin1Char('/');
        const QString entry = real + name;
        const QFileInfo info(entry);
        // A real link only: a shortcut (.lnk) is a file of its own.
        if (!info.isSymbolicLink())
            return entry;
        // Qt takes a relative target from the link's folder, the real one.
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return entry;
        current = FullPath(target);
    }
    return current;
}

bool SameName(const QString& a, const QString& b)
{
    // The system's own comparison of names without case, the one NTFS
    // and FAT use.
    return ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.utf16()), static_cast<int>(a.size()),
                                  reinterpret_cast<const wchar_t*>(b.utf16()), static_cast<int>(b.size()), TRUE)
           == CSTR_EQUAL;
}

Kind KindOf(const QString& path)
{
    const Handle handle = OpenToAsk(path);
    if (!handle) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            return Kind::Missing;
        // Held by someone else, or not ours to open: what its entry says.
        const DWORD attributes = ::GetFileAttributesW(Native(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return Kind::Missing;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::File;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(handle.get(), &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Kind::Folder;
    // A device (NUL, CON, COM1, a pipe) is never a file to replace.
    return ::GetFileType(handle.get()) == FILE_TYPE_DISK ? Kind::File : Kind::Other;
}

bool OwnedByUs(const QString& path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = Native(path);
    if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, LocalMemoryFree> keep(descriptor);

    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    const Handle tokenHandle(token);
    // Ours: made by our user, or under the owner our files get (an
    // administrator's files belong to the Administrators group).
    for (const TOKEN_INFORMATION_CLASS which : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token, which, nullptr, 0, &size);
        if (size == 0)
            continue;
        auto buffer = std::make_unique<unsigned char[]>(size);
        if (!::GetTokenInformation(token, which, buffer.get(), size, &size))
            continue;
        const PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid
                                            : reinterpret_cast<TOKEN_OWNER*>(buffer.get())->Owner;
        if (::EqualSid(owner, sid))
            return true;
    }
    return false;
}

} // namespace FileSystem

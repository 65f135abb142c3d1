#include "File_system.h"

#include <QDir>
#include <QFileInfo>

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
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A read-only file is not written over.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            *error = SystemWords(ERROR_ACCESS_DENIED);
            return false;
        }
        // Keeps the replaced file's attributes and permissions. Without a
        // backup name a failure leaves the destination as it was.
        if (::ReplaceFileW(target.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr))
            return true;
        const DWORD failure = ::GetLastError();
        // Gone in the meantime: then it is a plain move after all.
        if (failure != ERROR_FILE_NOT_FOUND) {
            *error = SystemWords(failure);
            return false;
        }
    }
    if (!::MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *error = SystemWords(::GetLastError());
        return false;
    }
    return true;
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

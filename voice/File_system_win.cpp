#include "File_system.h"

#include <QDir>

#include <memory>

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
    const Handle first = OpenToAsk(a);
    const Handle second = OpenToAsk(b);
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    if (!first || !second || !::GetFileInformationByHandle(first.get(), &one)
        || !::GetFileInformationByHandle(second.get(), &other))
        return false;
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh
           && one.nFileIndexLow == other.nFileIndexLow;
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

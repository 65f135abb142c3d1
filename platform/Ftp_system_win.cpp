/*
 * Does the client's system calls through the wide Windows API while the callers see only UTF-8.
 * Utf8 converts the arguments coming in and Wide the paths going out, and both give an empty
 * string when a conversion fails. File and socket queries work on handles the caller already holds
 * and leaves open.
 */
#include "Ftp_system.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

namespace FtpSystem {
namespace {

std::string Utf8(const wchar_t* text)
{
    // With length -1 the count includes the terminating zero: "ab" gives 3, an empty text 1, a
    // failure 0.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();  // the terminating zero
    return result;
}

std::wstring Wide(const std::string& text)
{
    // The explicit length leaves out the terminating zero. Malformed UTF-8 fails here instead of
    // turning into a different name.
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), result.data(),
                          size);
    return result;
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    // argv is in the ANSI code page, which cannot hold every name.
    int count = 0;
    // The array and its strings are one block, so the single LocalFree below releases them all,
    // once they are copied.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void IgnoreBrokenPipes()
{
    // Windows sockets report a broken connection as an error; there is no
    // signal to ignore.
}

std::FILE* OpenForReading(const std::string& path)
{
    const std::wstring name = Wide(path);
    // An empty name means an empty path or one that is not valid UTF-8.
    return name.empty() ? nullptr : ::_wfopen(name.c_str(), L"rb");
}

bool RegularFileSize(std::FILE* file, std::int64_t* size)
{
    // The 64-bit variant, so that sizes of 2 GB and more fit.
    struct _stat64 info {};
    if (::_fstat64(::_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    *size = static_cast<std::int64_t>(info.st_size);
    return true;
}

std::size_t NameStart(const std::string& path)
{
    // Either separator, and the colon of a drive ("C:name").
    const std::size_t separator = path.find_last_of("/\\:");
    // "C:\fw\a.bin" gives 6, "C:a.bin" gives 2.
    return separator == std::string::npos ? 0 : separator + 1;
}

// Winsock must be started by now; a failure of either call gives the empty string.
std::string PeerAddress(std::uintptr_t socket)
{
    sockaddr_storage peer {};
    int length = sizeof peer;
    char host[NI_MAXHOST] = {};
    if (::getpeername(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&peer), &length) != 0
        || ::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr, 0,
                         NI_NUMERICHOST)
               != 0)
        return std::string();
    return host;
}

} // namespace FtpSystem

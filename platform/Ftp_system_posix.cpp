/*
 * Answers the client's few questions to the system with POSIX calls, names passing through as raw
 * bytes; no state is shared, but ignoring SIGPIPE holds for the whole process.
 */
#include "Ftp_system.h"

#include <csignal>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace FtpSystem {

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void IgnoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

std::FILE* OpenForReading(const std::string& path)
{
    return std::fopen(path.c_str(), "rb");
}

bool RegularFileSize(std::FILE* file, std::int64_t* size)
{
    // Asks the open descriptor, not the path, so the answer is for the very file that was opened.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *size = static_cast<std::int64_t>(info.st_size);
    return true;
}

std::size_t NameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // "dir/a.bin" gives 4; a path ending in a slash gives its own length, an empty name.
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string PeerAddress(std::uintptr_t socket)
{
    sockaddr_storage peer {};
    // Goes in as the room in peer and comes back as the address's real size, which getnameinfo
    // needs.
    socklen_t length = sizeof peer;
    char host[NI_MAXHOST] = {};
    if (::getpeername(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&peer), &length) != 0
        || ::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr, 0,
                         NI_NUMERICHOST)
               != 0)
        return std::string();
    return host;
}

} // namespace FtpSystem

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The few places where the client meets the operating system. Names are
// UTF-8 throughout on Windows, as the scripts the service writes are; on
// other systems they are bytes, as the file system has them.

namespace FtpSystem {

// The command line after the program's name, byte for byte (on Windows the
// wide command line in UTF-8).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// A broken connection must give an error, not end the program.
void IgnoreBrokenPipes();
// Opens a local file for reading in binary; nullptr when it cannot.
std::FILE* OpenForReading(const std::string& path);
// The size of an open regular file; false for anything else (a folder, a
// device, a pipe).
bool RegularFileSize(std::FILE* file, std::int64_t* size);
// Where the file's own name starts in `path`.
std::size_t NameStart(const std::string& path);
// The numeric address of the peer of a connected socket ("192.168.0.5");
// empty when it cannot be told. `socket` is the system's handle (a file
// descriptor, or a SOCKET on Windows).
std::string PeerAddress(std::uintptr_t socket);

} // namespace FtpSystem

#pragma once

#include <QString>

#include <string>
#include <vector>

// The command line the Windows client took (ftp -s:SCRIPT HOST), plus an
// optional port and -p for passive mode.
struct FtpArguments final
{
    std::string script;
    std::string host;
    long port = 21;
    bool passive = false;
    bool help = false;
};

// False with a one-line reason when the command line is unusable.
bool ParseFtpArguments(const std::vector<std::string>& arguments, FtpArguments& parsed, std::string& reason);

// A dotted IPv4 address or a host name; anything else could change the URL
// we build around it.
bool IsValidHost(const std::string& host);

// The --help text, in the language the client speaks.
QString FtpUsage();

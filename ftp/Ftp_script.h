#pragma once

#include <string>
#include <vector>

// The script the service writes for the upload: user name, password, then
// commands. Read whole before connecting, so a bad script sends nothing.
struct FtpScript final
{
    std::string user;
    std::string password;
    std::vector<std::string> puts;  // local paths, in order
};

// Parses script text; on failure returns false and sets a one-line reason.
bool ParseFtpScript(const std::string& text, FtpScript& script, std::string& reason);

// Reads and parses a script file.
bool LoadFtpScript(const std::string& path, FtpScript& script, std::string& reason);

#pragma once

#include "Ftp_arguments.h"
#include "Ftp_script.h"

#include <string>

// Logs in and uploads every file of the script over one control connection,
// printing the server's reply lines to standard output as they arrive. False
// with a one-line reason as soon as anything fails.
bool RunFtpUpload(const FtpArguments& arguments, const FtpScript& script, std::string& reason);

// Control characters from a server or a file name must not reach the
// caller's terminal or its line reader.
std::string Printable(std::string text);

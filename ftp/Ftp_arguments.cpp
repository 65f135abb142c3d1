#include "Ftp_arguments.h"

#include <cctype>

const char* const kFtpUsage =
    "Usage: norvane-ftp [-p] -s:SCRIPT HOST [PORT]\n"
    "Uploads files to an FTP server as SCRIPT says, printing the server's replies.\n"
    "\n"
    "  -s:SCRIPT   the script (also -s:\"SCRIPT\" or -s SCRIPT): line 1 the user name,\n"
    "              line 2 the password, then put \"FILE\", binary, ascii and bye\n"
    "  -p          passive mode (default: active, like the Windows ftp client)\n"
    "  -h, --help  show this help\n"
    "\n"
    "HOST is a dotted IPv4 address or a host name; PORT defaults to 21.\n"
    "Exit status: 0 all files uploaded, 1 failed, 2 bad command line.\n";

namespace {

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string Unquote(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

bool IsValidHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    const std::vector<std::string> labels = Split(host, '.');
    bool numeric = true;
    for (const std::string& label : labels)
        numeric = numeric && AllDigits(label);
    if (numeric) {
        // Exactly four decimal parts; a leading zero would be read as octal.
        if (labels.size() != 4)
            return false;
        for (const std::string& label : labels) {
            if (label.size() > 3 || (label.size() > 1 && label[0] == '0') || std::stoi(label) > 255)
                return false;
        }
        return true;
    }
    for (const std::string& label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
                return false;
        }
    }
    return true;
}

bool ParseFtpArguments(const std::vector<std::string>& arguments, FtpArguments& parsed, std::string& reason)
{
    parsed = FtpArguments();
    std::vector<std::string> positional;
    bool haveScript = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            parsed.help = true;
            return true;
        }
        if (argument == "-p") {
            parsed.passive = true;
        } else if (argument == "-s" || argument.rfind("-s:", 0) == 0) {
            if (haveScript) {
                reason = "more than one script";
                return false;
            }
            if (argument == "-s") {
                if (i + 1 == arguments.size()) {
                    reason = "-s needs a script file";
                    return false;
                }
                parsed.script = Unquote(arguments[++i]);
            } else {
                parsed.script = Unquote(argument.substr(3));
            }
            if (parsed.script.empty()) {
                reason = "-s needs a script file";
                return false;
            }
            haveScript = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            reason = "unknown option " + argument;
            return false;
        } else {
            positional.push_back(argument);
        }
    }
    if (!haveScript) {
        reason = "no script (-s:SCRIPT)";
        return false;
    }
    if (positional.empty()) {
        reason = "no host";
        return false;
    }
    if (positional.size() > 2) {
        reason = "too many arguments";
        return false;
    }
    parsed.host = positional[0];
    if (!IsValidHost(parsed.host)) {
        reason = "host " + parsed.host + " is neither a dotted IPv4 address nor a host name";
        return false;
    }
    if (positional.size() == 2) {
        const std::string& port = positional[1];
        if (!AllDigits(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535) {
            reason = "port " + port + " is not between 1 and 65535";
            return false;
        }
        parsed.port = std::stol(port);
    }
    return true;
}

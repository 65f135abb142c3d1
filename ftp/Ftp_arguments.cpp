/*
 * Turns the command line of an FTP upload client into an FtpArguments, or into a one-line reason
 * why it cannot be used. ParseFtpArguments() goes through the words once, sets options aside from
 * positional words, and judges host and port only after that, so options may stand before, between
 * or after them. IsValidHost() first decides whether the host is meant as an address or a name and
 * then applies the rules of that kind. A caller has to look at help first: when it is set, the
 * script and host may be empty and unchecked.
 */
#include "Ftp_arguments.h"

#include "Ftp_text.h"

#include <cctype>

QString FtpUsage()
{
    return FtpText::tr("Usage: norvane-ftp [-p] -s:SCRIPT HOST [PORT]\n"
                       "Uploads files to an FTP server as SCRIPT says, printing the server's replies.\n"
                       "\n"
                       "  -s:SCRIPT   the script (also -s:\"SCRIPT\" or -s SCRIPT): line 1 the user name,\n"
                       "              line 2 the password, then put \"FILE\", binary, ascii and bye\n"
                       "  -p          passive mode (default: active, like the Windows ftp client)\n"
                       "  -h, --help  show this help\n"
                       "\n"
                       "HOST is a dotted IPv4 address or a host name; PORT defaults to 21.\n"
                       "Exit status: 0 all files uploaded, 1 failed, 2 bad command line.\n");
}

namespace {

// Empty text counts as not numeric, so a true result means there is at least one digit to convert.
bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        // The cast matters: isdigit() is undefined for negative values, which a plain char may
        // hold for non-ASCII bytes.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Keeps empty pieces: "a..b" gives "a", "" and "b", and a trailing dot gives an empty last piece.
// IsValidHost() relies on this to refuse such names.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For the last piece end is npos; the count is then huge and substr() cuts it at the end
        // of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string Unquote(const std::string& text)
{
    // The size test keeps a single quote character from serving as both the opening and the
    // closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

bool IsValidHost(const std::string& host)
{
    // 253 characters is the longest name DNS allows, and 63 below the longest label.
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
            // The length is tested first, so stoi() sees at most three digits and cannot overflow.
            // "0" and "255" pass; "010" and "256" do not.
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
    // Starts from the defaults, so nothing from an earlier call survives and the port is 21 unless
    // given.
    parsed = FtpArguments();
    std::vector<std::string> positional;
    bool haveScript = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            // Returns at once, leaving the remaining words unread. An error in a word before it
            // still wins.
            parsed.help = true;
            return true;
        }
        if (argument == "-p") {
            parsed.passive = true;
        } else if (argument == "-s" || argument.rfind("-s:", 0) == 0) {
            if (haveScript) {
                reason = FtpText::tr("more than one script").toStdString();
                return false;
            }
            if (argument == "-s") {
                if (i + 1 == arguments.size()) {
                    reason = FtpText::tr("-s needs a script file").toStdString();
                    return false;
                }
                // Steps over the following word, so it is taken as the file name even if it begins
                // with a dash.
                parsed.script = Unquote(arguments[++i]);
            } else {
                parsed.script = Unquote(argument.substr(3));
            }
            if (parsed.script.empty()) {
                reason = FtpText::tr("-s needs a script file").toStdString();
                return false;
            }
            haveScript = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            reason = Filled(FtpText::tr("unknown option %1"), {argument});
            return false;
        } else {
            // A lone "-" lands here too and is refused later, as a host or as a port.
            positional.push_back(argument);
        }
    }
    if (!haveScript) {
        reason = FtpText::tr("no script (-s:SCRIPT)").toStdString();
        return false;
    }
    if (positional.empty()) {
        reason = FtpText::tr("no host").toStdString();
        return false;
    }
    if (positional.size() > 2) {
        reason = FtpText::tr("too many arguments").toStdString();
        return false;
    }
    parsed.host = positional[0];
    if (!IsValidHost(parsed.host)) {
        reason = Filled(FtpText::tr("host %1 is neither a dotted IPv4 address nor a host name"), {parsed.host});
        return false;
    }
    if (positional.size() == 2) {
        const std::string& port = positional[1];
        // At most five digits reach stol(), which fits even a 32-bit long; 65536 is then refused
        // by value and 0 by the lower bound.
        if (!AllDigits(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535) {
            reason = Filled(FtpText::tr("port %1 is not between 1 and 65535"), {port});
            return false;
        }
        parsed.port = std::stol(port);
    }
    return true;
}

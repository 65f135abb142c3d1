/*
 * Reads an upload script into an FtpScript: the user name, the password and the files to send, in
 * order. LoadFtpScript() reads the file up to a size limit and hands the text to ParseFtpScript(),
 * which takes the first two lines by position and treats the rest as commands. ParsePut() checks
 * the argument of each put. The script is usable only after true: when a later line is refused, it
 * already holds what came before. In that case the reason names the line.
 */
#include "Ftp_script.h"

#include "Ftp_system.h"
#include "Ftp_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Far above any real script; stops us reading a device or a wrong file forever.
constexpr std::size_t kMaxScriptBytes = 64 * 1024;

// Text of blanks only gives an empty string: the first loop brings begin up to end and the second
// then has nothing to do.
std::string Trim(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// `put "LOCAL"` or `put LOCAL`. An unquoted name with blanks is refused: the
// Windows client would take the second word as the remote name.
bool ParsePut(const std::string& argument, std::string& path, std::string& reason)
{
    if (argument.empty()) {
        reason = FtpText::tr("put needs a file name").toStdString();
        return false;
    }
    if (argument.front() == '"') {
        // The search starts behind the opening quote. In "a.bin" with its quotes the closing one
        // is at 6, so the path is the 5 characters from 1.
        const std::size_t close = argument.find('"', 1);
        if (close == std::string::npos) {
            reason = FtpText::tr("put: missing closing quote").toStdString();
            return false;
        }
        // The closing quote has to be the last character, so a second word after a quoted name is
        // refused as well.
        if (close + 1 != argument.size()) {
            reason = FtpText::tr("put takes one file name").toStdString();
            return false;
        }
        path = argument.substr(1, close - 1);
    } else {
        if (argument.find_first_of(" \t\"") != std::string::npos) {
            reason = FtpText::tr("put takes one file name (quote a name with blanks)").toStdString();
            return false;
        }
        path = argument;
    }
    // Catches a pair of quotes with nothing between them, which passes the checks above.
    if (path.empty()) {
        reason = FtpText::tr("put needs a file name").toStdString();
        return false;
    }
    return true;
}

} // namespace

bool ParseFtpScript(const std::string& text, FtpScript& script, std::string& reason)
{
    script = FtpScript();
    std::vector<std::string> lines;
    std::string passwordLine;  // as written: blanks belong to a password
    std::size_t start = 0;
    // A BOM from a Windows editor would otherwise become part of the user name.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // One line stored means this is the second, the password. Only the carriage return of a CR
        // LF end is dropped from it, while the other lines are trimmed on both sides.
        if (lines.size() == 1) {
            passwordLine = line;
            if (!passwordLine.empty() && passwordLine.back() == '\r')
                passwordLine.pop_back();
        }
        lines.push_back(Trim(line));
        // A final line feed adds no empty line: "user\n" is one line and has no password line,
        // while "user\n\n" is two and gives an empty password, which is accepted.
        start = end + 1;
    }

    // The first two lines answer the client's user and password prompts.
    if (lines.empty() || lines[0].empty()) {
        reason = FtpText::tr("script has no user name on its first line").toStdString();
        return false;
    }
    if (lines.size() < 2) {
        reason = FtpText::tr("script has no password line").toStdString();
        return false;
    }
    script.user = lines[0];
    script.password = passwordLine;

    // Blank lines stay in the list and are only skipped here, so i + 1 is the line number an
    // editor shows.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        // A command without an argument has no blank; npos then makes substr() return the whole
        // line.
        const std::size_t blank = line.find_first_of(" \t");
        const std::string command = Lower(line.substr(0, blank));
        const std::string argument = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
        const std::string number = std::to_string(i + 1);
        if (command == "put") {
            std::string path;
            if (!ParsePut(argument, path, reason)) {
                // ParsePut() has left the bare reason here; it is wrapped with the line number.
                reason = Filled(FtpText::tr("script line %1: %2"), {number, reason});
                return false;
            }
            script.puts.push_back(path);
        } else if (command == "binary" || command == "ascii") {
            // Every transfer is binary: the image must arrive byte for byte.
            if (!argument.empty()) {
                reason = Filled(FtpText::tr("script line %1: %2"),
                                {number, Filled(FtpText::tr("%1 takes no argument"), {command})});
                return false;
            }
        } else if (command == "bye" || command == "quit") {
            // Lines after bye or quit are not looked at, not even for errors. A script without
            // either simply ends with its last line.
            break;
        } else {
            reason = Filled(FtpText::tr("script line %1: %2"),
                            {number, Filled(FtpText::tr("unknown command \"%1\""), {command})});
            return false;
        }
    }
    return true;
}

bool LoadFtpScript(const std::string& path, FtpScript& script, std::string& reason)
{
    std::FILE* file = FtpSystem::OpenForReading(path);
    if (file == nullptr) {
        reason = Filled(FtpText::tr("cannot read script %1"), {path});
        return false;
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    // The size is tested after each read, so one chunk may go past the limit: at most 65536 + 4096
    // bytes are held. That excess is what the size check below recognises; a file of exactly 65536
    // bytes passes.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kMaxScriptBytes)
        text.append(buffer, got);
    // fread() returns 0 both at the end of the file and on an error; ferror() tells them apart and
    // must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        reason = Filled(FtpText::tr("cannot read script %1"), {path});
        return false;
    }
    if (text.size() > kMaxScriptBytes) {
        reason = Filled(FtpText::tr("script %1 is too large"), {path});
        return false;
    }
    return ParseFtpScript(text, script, reason);
}

// Stands in for the FTP client in tests: `fake_ftp_client -s:SCRIPT HOST [PORT]`.
// FAKE_FTP_RECORD   file to write the arguments, the script's mode and text to
// FAKE_FTP_OUTPUT   what to print ("\n" in it are line ends)
// FAKE_FTP_PIECE    print it in pieces of this many bytes, 20 ms apart
// FAKE_FTP_EXIT     exit code (default 0)
// FAKE_FTP_HANG     if set, wait until killed after printing
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-s:", 0) == 0)
            script = a.substr(3);
    }
    if (const char* record = std::getenv("FAKE_FTP_RECORD")) {
        std::ofstream out(record, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            out << "arg " << argv[i] << "\n";
        struct stat info{};
        if (::stat(script.c_str(), &info) == 0)
            out << "mode " << std::oct << (info.st_mode & 0777) << std::dec << "\n";
        std::ifstream in(script, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        out << "script " << text.str();
    }
    const std::string raw = std::getenv("FAKE_FTP_OUTPUT") ? std::getenv("FAKE_FTP_OUTPUT") : "";
    std::string output;
    for (size_t i = 0; i < raw.size(); ++i) {
        const bool lineEnd = raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n';
        output += lineEnd ? '\n' : raw[i];
        i += lineEnd ? 1 : 0;
    }
    const long piece = std::getenv("FAKE_FTP_PIECE") ? std::strtol(std::getenv("FAKE_FTP_PIECE"), nullptr, 10) : 0;
    if (piece > 0) {
        for (size_t at = 0; at < output.size(); at += static_cast<size_t>(piece)) {
            std::fwrite(output.data() + at, 1, std::min(output.size() - at, static_cast<size_t>(piece)), stdout);
            std::fflush(stdout);
            ::usleep(20000);
        }
    } else {
        std::fwrite(output.data(), 1, output.size(), stdout);
        std::fflush(stdout);
    }
    if (std::getenv("FAKE_FTP_HANG"))
        for (;;)
            ::pause();
    return std::getenv("FAKE_FTP_EXIT") ? std::atoi(std::getenv("FAKE_FTP_EXIT")) : 0;
}

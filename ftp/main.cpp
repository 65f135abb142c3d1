#include "Ftp_arguments.h"
#include "Ftp_script.h"
#include "Ftp_session.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The caller merges both channels and reads them by line: replies first, then one reason.
int Fail(int status, const std::string& reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "norvane-ftp: %s\n", Printable(reason).c_str());
    std::fflush(stderr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A server that drops the connection must give an error, not kill us.
    std::signal(SIGPIPE, SIG_IGN);

    FtpArguments arguments;
    std::string reason;
    if (!ParseFtpArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, reason))
        return Fail(kExitUsage, reason + " (see --help)");
    if (arguments.help) {
        std::fputs(kFtpUsage, stdout);
        return 0;
    }

    FtpScript script;
    if (!LoadFtpScript(arguments.script, script, reason))
        return Fail(kExitFailed, reason);

    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return Fail(kExitFailed, "cannot start libcurl");
    const bool uploaded = RunFtpUpload(arguments, script, reason);
    curl_global_cleanup();
    return uploaded ? 0 : Fail(kExitFailed, reason);
}

#include "Console.h"
#include "Ftp_arguments.h"
#include "Ftp_script.h"
#include "Ftp_session.h"
#include "Ftp_system.h"
#include "Ftp_text.h"
#include "Translations.h"

#include <curl/curl.h>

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
    FtpSystem::IgnoreBrokenPipes();
    Console::WriteUtf8();
    // Taken before Qt sees them, byte for byte.
    const std::vector<std::string> commandLine = FtpSystem::CommandLineArguments(argc, argv);
    // Only for the translations: the client runs no event loop.
    QCoreApplication application(argc, argv);
    InstallTranslations(Program::Ftp);

    FtpArguments arguments;
    std::string reason;
    if (!ParseFtpArguments(commandLine, arguments, reason))
        return Fail(kExitUsage, Filled(FtpText::tr("%1 (see --help)"), {reason}));
    if (arguments.help) {
        std::fputs(FtpUsage().toUtf8().constData(), stdout);
        return 0;
    }

    FtpScript script;
    if (!LoadFtpScript(arguments.script, script, reason))
        return Fail(kExitFailed, reason);

    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return Fail(kExitFailed, FtpText::tr("cannot start libcurl").toStdString());
    const bool uploaded = RunFtpUpload(arguments, script, reason);
    curl_global_cleanup();
    return uploaded ? 0 : Fail(kExitFailed, reason);
}

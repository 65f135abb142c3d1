#include "Ftp_session.h"

#include "Ftp_system.h"
#include "Ftp_text.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// libcurl counts the greeting and the login as part of connecting, so a
// server that accepts but never answers also gives up here.
constexpr long kConnectSeconds = 15;
// No progress for this long aborts a transfer; a waiting reply the same.
constexpr long kStallSeconds = 60;

struct Dialogue final
{
    std::string partial;
    std::string lastReply;  // the last final reply line, "550 ..."
    bool sawReply = false;
    bool loggedIn = false;
};

bool IsFinalReply(const std::string& line)
{
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0]))
           && std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]))
           && line[3] == ' ';
}

void PrintReply(Dialogue& dialogue, const std::string& line)
{
    dialogue.sawReply = true;
    const std::string text = Printable(line) + '\n';
    if (IsFinalReply(line)) {
        dialogue.lastReply = text.substr(0, text.size() - 1);
        if (line.compare(0, 4, "230 ") == 0)
            dialogue.loggedIn = true;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Only what the server says is shown: the client's side would include PASS.
int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto& dialogue = *static_cast<Dialogue*>(user);
    dialogue.partial.append(data, size);
    std::size_t end = 0;
    while ((end = dialogue.partial.find('\n')) != std::string::npos) {
        std::string line = dialogue.partial.substr(0, end);
        dialogue.partial.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        PrintReply(dialogue, line);
    }
    return 0;
}

void FlushDialogue(Dialogue& dialogue)
{
    if (!dialogue.partial.empty()) {
        std::string line;
        line.swap(dialogue.partial);
        PrintReply(dialogue, line);
    }
}

// In active mode the exchange connects back to us for the data. Anyone who
// reaches that port first would be sent the file: only a connection from the
// address the control connection went to is taken.
struct DataPeer final
{
    CURL* curl = nullptr;
    std::string stranger;  // who connected instead, once refused
    std::string exchange;
};

int OnSocket(void* user, curl_socket_t socket, curlsocktype purpose)
{
    if (purpose != CURLSOCKTYPE_ACCEPT)
        return CURL_SOCKOPT_OK;
    auto& check = *static_cast<DataPeer*>(user);
    char* exchange = nullptr;
    curl_easy_getinfo(check.curl, CURLINFO_PRIMARY_IP, &exchange);
    const std::string peer = PeerAddress(static_cast<std::uintptr_t>(socket));
    if (exchange != nullptr && !peer.empty() && peer == exchange)
        return CURL_SOCKOPT_OK;
    check.stranger = peer.empty() ? std::string("?") : peer;
    check.exchange = exchange != nullptr ? exchange : "";
    return CURL_SOCKOPT_ERROR;  // libcurl closes it unread and ends the transfer
}

// What an active-mode transfer ends with when the exchange's connection back
// to us never came: libcurl waited in vain, or the server said it could not
// open it (425), at PORT or at STOR.
bool ActiveDataNeverArrived(CURLcode code, const Dialogue& dialogue)
{
    return code == CURLE_FTP_ACCEPT_TIMEOUT || code == CURLE_FTP_ACCEPT_FAILED || code == CURLE_FTP_PORT_FAILED
           || dialogue.lastReply.compare(0, 4, "425 ") == 0;
}

// Our own word among the replies, in order with them.
void PrintOwnLine(const std::string& line)
{
    const std::string text = Printable(line) + '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* file = static_cast<std::FILE*>(user);
    const std::size_t got = std::fread(buffer, 1, size * count, file);
    if (got == 0 && std::ferror(file))
        return CURL_READFUNC_ABORT;
    return got;
}

struct FileCloser final
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct CurlCleanup final
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct LocalFile final
{
    std::string path;
    std::string remote;
    std::unique_ptr<std::FILE, FileCloser> file;
    curl_off_t size = 0;
};

// Opens every file before connecting, so a missing one sends nothing.
bool OpenLocalFiles(const FtpScript& script, std::vector<LocalFile>& files, std::string& reason)
{
    for (const std::string& path : script.puts) {
        LocalFile local;
        local.path = path;
        local.file.reset(OpenForReading(path));
        std::int64_t size = 0;
        if (!local.file || !RegularFileSize(local.file.get(), &size)) {
            reason = Filled(FtpText::tr("cannot read %1"), {path});
            return false;
        }
        local.size = static_cast<curl_off_t>(size);
        local.remote = path.substr(NameStart(path));
        files.push_back(std::move(local));
    }
    return true;
}

std::string Escaped(CURL* curl, const std::string& text)
{
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr)
        return std::string();
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

} // namespace

std::string Printable(std::string text)
{
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return text;
}

bool RunFtpUpload(const FtpArguments& arguments, const FtpScript& script, std::string& reason)
{
    std::vector<LocalFile> files;
    if (!OpenLocalFiles(script, files, reason))
        return false;

    // Declared before the handle: closing the connection may still report replies.
    Dialogue dialogue;
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    CURL* curl = handle.get();
    if (curl == nullptr) {
        reason = FtpText::tr("cannot start libcurl").toStdString();
        return false;
    }
    const std::string endpoint = arguments.host + ':' + std::to_string(arguments.port);
    const std::string base = "ftp://" + endpoint + '/';

    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // Never in the URL: it could be logged or mis-parsed there.
    curl_easy_setopt(curl, CURLOPT_USERNAME, script.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, script.password.c_str());
    // PORT and PASV carry IPv4 only, as the exchange and the Windows client do.
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    // Behind NAT the exchange may announce its private address; use the one we reached.
    curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // Active by default, like the Windows client; "-" listens on the control connection's address.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, arguments.passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kConnectSeconds * 1000);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
    DataPeer dataPeer;
    dataPeer.curl = curl;
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, OnSocket);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &dataPeer);

    // A script without put still logs in, as the Windows client would.
    const bool loginOnly = files.empty();
    const std::size_t steps = loginOnly ? 1 : files.size();
    bool passive = arguments.passive;
    bool triedPassive = false;
    for (std::size_t i = 0; i < steps; ++i) {
        LocalFile* local = loginOnly ? nullptr : &files[i];
        if (loginOnly) {
            curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else {
            const std::string url = base + Escaped(curl, local->remote);
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READDATA, local->file.get());
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, local->size);
        }
        dialogue.lastReply.clear();
        const CURLcode code = curl_easy_perform(curl);
        FlushDialogue(dialogue);
        long reply = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        // Not CURLOPT_ERRORBUFFER: it keeps the first message, even a harmless
        // one from setting up an active-mode data connection.
        const std::string detail = curl_easy_strerror(code);
        // The server's own words say more than libcurl's reading of them (421 reads as a time-out).
        const bool refused = dialogue.lastReply[0] == '4' || dialogue.lastReply[0] == '5';
        const std::string why = refused ? dialogue.lastReply : detail;

        if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT
            || (code == CURLE_OPERATION_TIMEDOUT && !dialogue.sawReply)) {
            reason = Filled(FtpText::tr("cannot connect to %1 (%2)"), {endpoint, detail});
            return false;
        }
        if (code == CURLE_LOGIN_DENIED) {
            reason = Filled(FtpText::tr("login refused (%1)"), {std::to_string(reply)});
            return false;
        }
        if (code != CURLE_OK && !dialogue.loggedIn) {
            reason = Filled(FtpText::tr("login failed: %1"), {why});
            return false;
        }
        if (loginOnly) {
            if (code != CURLE_OK) {
                reason = Filled(FtpText::tr("failed after login: %1"), {detail});
                return false;
            }
            break;
        }
        const std::string& name = local->path;
        // A firewall on this PC drops the connection the exchange opens back
        // to us in active mode: the same file once more, over a data
        // connection we open (and every file after it so).
        if (!passive && !triedPassive && dataPeer.stranger.empty() && ActiveDataNeverArrived(code, dialogue)) {
            curl_off_t sent = 0;
            curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
            if (sent == 0 && std::fseek(local->file.get(), 0, SEEK_SET) == 0) {
                triedPassive = true;
                passive = true;
                curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
                PrintOwnLine("norvane-ftp: "
                             + Filled(FtpText::tr("no data connection came from the exchange in active mode (%1); "
                                                  "trying passive mode"),
                                      {dialogue.lastReply.empty() ? detail : dialogue.lastReply}));
                --i;
                continue;
            }
        }
        if (code == CURLE_ABORTED_BY_CALLBACK && !dataPeer.stranger.empty()) {
            reason = Filled(FtpText::tr("transfer failed: %1: the data connection came from %2, not from the "
                                        "exchange at %3; nothing was sent to it"),
                            {name, dataPeer.stranger, dataPeer.exchange});
            return false;
        }
        if (code != CURLE_OK) {
            reason = Filled(FtpText::tr("transfer failed: %1: %2"), {name, detail});
            if (refused)
                reason += " (" + dialogue.lastReply + ")";
            return false;
        }
        if (reply < 200 || reply > 299) {
            reason = Filled(FtpText::tr("transfer failed: %1: server replied %2"), {name, std::to_string(reply)});
            return false;
        }
        curl_off_t sent = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
        if (sent != local->size) {
            reason = Filled(FtpText::tr("transfer failed: %1: sent %2 of %3 bytes"),
                            {name, std::to_string(sent), std::to_string(local->size)});
            return false;
        }
    }
    return true;
}

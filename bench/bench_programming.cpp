// How fast the tool writes a program part to a boot loader that answers at
// once, or that takes a set time per request as a real one writing flash
// does. Two baselines share the responder process with the tool, so its part
// of each round trip is the same for all three:
// - the ping-pong: a stop-and-wait exchange of the same 31-byte requests and
//   18-byte replies, bytes made in memory, on a blocking socket; one chunk per
//   round trip, the most the boot-loader protocol allows on this machine;
// - the plain client: the same loop reading its chunks through FirmwareImage
//   as the tool does (send a request, block for its reply, next).
//
//   bench_programming [--kib N] [--runs N] [--delay MS[,MS...]] [--begin-on-lock]
//
// --delay sets the responder's time per request (default 0; e.g. 0,0.5,1,2
// measures each in turn). --begin-on-lock starts the run inside the lock
// signal, to show what norvane-cli avoids by starting it after the handler.

#include "Boot_loader_globals.h"
#include "Firmware_image.h"
#include "Programming_session.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"
#include "Bench_support.h"
#include "Update_texts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t kLoaderId[2] = {0x4E, 0x56};
constexpr int kRequestLength = kRequestHeaderSize + 1 + kChunkSize;  // a WriteData request: 31 bytes
constexpr int kReplyLength = kReplyMinimumLength;                     // 18 bytes
constexpr std::uint32_t kConfigSize = 100;
// At 0 ms the tool is held against the ping-pong, from 1 ms on against the
// plain client.
constexpr double kTargetAtOnce = 0.8;
constexpr double kTargetSlowLoader = 0.97;
constexpr double kSlowLoaderMs = 1.0;
constexpr int kLockGiveUpMs = 5000;
constexpr int kControlTimeoutMs = 2000;
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ULL;

std::int64_t NowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The program part's bytes follow from their position, so neither side needs
// the part in memory: a run's memory must not grow with the firmware.
std::uint8_t ProgramByte(std::uint32_t position)
{
    std::uint32_t x = position * 0x9E3779B1u;
    x ^= x >> 15;
    return static_cast<std::uint8_t>(x ^ (x >> 7));
}

std::uint64_t Fnv(std::uint64_t hash, const std::uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t ExpectedChecksum(std::uint32_t programSize)
{
    std::uint64_t hash = kFnvStart;
    for (std::uint32_t i = 0; i < programSize; ++i) {
        const std::uint8_t b = ProgramByte(i);
        hash = Fnv(hash, &b, 1);
    }
    return hash;
}

std::int64_t ChunksOf(std::uint32_t programSize)
{
    return (std::int64_t{programSize} + kChunkSize - 1) / kChunkSize;
}

// ---------------------------------------------------------------------------
// The responder: a child process with a blocking socket that answers every
// request, at once or after the set delay (a sleep to an absolute time, with
// the least timer slack, so the delay is the same for every client). It is
// forked before any Qt object or thread exists.

// What the responder took since the last reset; sent back as a control reply.
struct Report final
{
    std::int64_t bytes = 0;    // min(24, left) per WriteData
    std::int64_t chunks = 0;   // WriteData requests answered
    std::uint64_t checksum = kFnvStart;
    std::int64_t queries = 0;
    std::int64_t rejected = 0;  // malformed, or for another loader
    // Round-trip breakdown, summed over WriteData requests (ns).
    std::int64_t takenUpToRequestNs = 0;  // reply taken up by the sender -> its next request in here
    std::int64_t serviceNs = 0;           // request in -> reply out, the delay included
};

// Time stamps both processes see (CLOCK_MONOTONIC is system-wide), in a
// shared anonymous mapping. Only the latest of each is kept, so the figures
// cost no memory per chunk.
struct Shared final
{
    std::atomic<std::int64_t> replySentAt{0};  // responder, just before each reply
    std::atomic<std::int64_t> takenUpAt{0};    // benchmark, when a reply reaches the code that acts on it
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "the mapping is shared between processes");

[[noreturn]] void Serve(int fd, Shared& shared)
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    Report report;
    std::int64_t left = 0;
    std::int64_t delayNs = 0;
    std::uint8_t in[64];
    std::uint8_t out[kReplyLength];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::_exit(1);
        }
        const std::int64_t inAt = NowNs();

        // Control: 'C' 'R' size delay-us (reset), 'C' 'S' (counts), 'C' 'Q' (quit).
        if (got >= 2 && in[0] == 'C') {
            if (in[1] == 'Q')
                ::_exit(0);
            if (in[1] == 'R' && got == 10) {
                report = Report{};
                left = qFromBigEndian<std::uint32_t>(in + 2);
                delayNs = std::int64_t{qFromBigEndian<std::uint32_t>(in + 6)} * 1000;
            }
            ::sendto(fd, &report, sizeof report, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            continue;
        }

        const bool framed = got >= kRequestHeaderSize + 1 && in[0] == 0x5A && in[1] == 0xA5;
        const bool ours = framed && in[2] == kLoaderId[0] && in[3] == kLoaderId[1];
        const bool anyone = framed && in[2] == 0 && in[3] == 0;  // only a query may say so
        const std::uint8_t code = framed ? in[6] : 0;
        std::uint16_t status = 0;
        if (code == CommandWriteData && ours && got == kRequestLength) {
            const int n = static_cast<int>(std::min<std::int64_t>(kChunkSize, left));
            report.checksum = Fnv(report.checksum, in + kRequestHeaderSize + 1, n);
            report.bytes += n;
            left -= n;
            ++report.chunks;
            if (left == 0)
                status = StatusComplete;
            const std::int64_t takenUp = shared.takenUpAt.load();
            if (takenUp > 0 && inAt >= takenUp)
                report.takenUpToRequestNs += inAt - takenUp;
        } else if (code == CommandQuery && got == kRequestHeaderSize + 1 && (ours || anyone)) {
            ++report.queries;
        } else if (code == CommandRun && got == kRequestHeaderSize + 1 && ours) {
        } else {
            ++report.rejected;
            continue;
        }
        if (delayNs > 0) {
            const std::int64_t until = inAt + delayNs;
            const timespec t{static_cast<time_t>(until / 1000000000), static_cast<long>(until % 1000000000)};
            while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
            }
        }
        std::memset(out, 0, sizeof out);
        out[0] = 0xA5;
        out[1] = 0x5A;
        out[2] = kLoaderId[0];
        out[3] = kLoaderId[1];
        out[kReplySequenceOffset] = in[4];
        out[kReplySequenceOffset + 1] = in[5];
        out[kReplyCommandOffset] = code;
        out[kReplyLoaderIdOffset] = kLoaderId[0];
        out[kReplyLoaderIdOffset + 1] = kLoaderId[1];
        qToBigEndian<std::uint16_t>(status, out + kReplyStatusOffset);
        const std::int64_t outAt = NowNs();
        if (code == CommandWriteData)
            report.serviceNs += outAt - inAt;
        shared.replySentAt.store(outAt);
        ::sendto(fd, out, sizeof out, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

class Responder final
{
public:
    ~Responder() { Quit(); }

    // Must run before any Qt object or thread exists.
    bool Start()
    {
        void* mapping = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return false;
        shared = new (mapping) Shared;

        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (fd < 0)
            return false;
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address_), &length) != 0) {
            ::close(fd);
            return false;
        }
        const pid_t parent = ::getpid();
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Goes when the benchmark goes, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            Serve(fd, *shared);
        }
        ::close(fd);
        if (pid_ < 0)
            return false;
        control_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        const timeval timeout{kControlTimeoutMs / 1000, 0};
        ::setsockopt(control_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        return control_ >= 0;
    }

    // Forgets the counts and expects a program part of `programSize` bytes;
    // from now on every answer takes `delayUs`.
    bool Reset(std::uint32_t programSize, std::uint32_t delayUs)
    {
        std::uint8_t request[10] = {'C', 'R'};
        qToBigEndian<std::uint32_t>(programSize, request + 2);
        qToBigEndian<std::uint32_t>(delayUs, request + 6);
        shared->takenUpAt.store(0);
        Report ignored;
        return Control(request, sizeof request, &ignored);
    }

    bool Counts(Report* report) { return Control("CS", 2, report); }

    void Quit()
    {
        if (pid_ <= 0)
            return;
        Control("CQ", 2, nullptr);
        for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            ::usleep(10000);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        ::close(control_);
        control_ = -1;
    }

    std::uint16_t Port() const { return ntohs(address_.sin_port); }
    const sockaddr_in& Address() const { return address_; }
    pid_t Pid() const { return pid_; }

    Shared* shared = nullptr;

private:
    bool Control(const void* request, int length, Report* report)
    {
        if (::sendto(control_, request, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&address_),
                     sizeof address_)
            != length)
            return false;
        if (report == nullptr)
            return true;
        return ::recv(control_, report, sizeof *report, 0) == static_cast<ssize_t>(sizeof *report);
    }

    pid_t pid_ = -1;
    int control_ = -1;
    sockaddr_in address_{};
};

// ---------------------------------------------------------------------------
// Per-thread counters from /proc: CPU time and run-queue wait (schedstat, ns)
// and context switches.

struct ThreadUse final
{
    std::int64_t cpuNs = 0;
    std::int64_t waitNs = 0;  // runnable but not running: no core was free
    std::int64_t switches = 0;

    ThreadUse operator-(const ThreadUse& o) const { return {cpuNs - o.cpuNs, waitNs - o.waitNs, switches - o.switches}; }
};

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

std::int64_t StatusField(const std::string& status, const char* name)
{
    const size_t at = status.find(name);
    return at == std::string::npos ? 0 : std::strtoll(status.c_str() + at + std::strlen(name), nullptr, 10);
}

ThreadUse ReadThread(const std::string& dir)
{
    ThreadUse use;
    long long run = 0;
    long long wait = 0;
    if (std::sscanf(ReadText(dir + "/schedstat").c_str(), "%lld %lld", &run, &wait) == 2) {
        use.cpuNs = run;
        use.waitNs = wait;
    }
    const std::string status = ReadText(dir + "/status");
    use.switches = StatusField(status, "\nvoluntary_ctxt_switches:") + StatusField(status, "nonvoluntary_ctxt_switches:");
    return use;
}

// This process's threads by id (with their names) and the responder.
struct Snapshot final
{
    std::map<int, std::pair<std::string, ThreadUse>> threads;
    ThreadUse responder;

    static Snapshot Take(pid_t responderPid)
    {
        Snapshot s;
        if (DIR* dir = ::opendir("/proc/self/task")) {
            while (const dirent* entry = ::readdir(dir)) {
                const int tid = std::atoi(entry->d_name);
                if (tid <= 0)
                    continue;
                const std::string path = "/proc/self/task/" + std::to_string(tid);
                std::string name = ReadText(path + "/comm");
                if (!name.empty() && name.back() == '\n')
                    name.pop_back();
                s.threads[tid] = {name, ReadThread(path)};
            }
            ::closedir(dir);
        }
        s.responder = ReadThread("/proc/" + std::to_string(responderPid));
        return s;
    }
};

// Where the CPU went between two snapshots: the main thread (which reads the
// tool's replies too), any other thread, the responder.
struct Usage final
{
    ThreadUse main;
    ThreadUse other;
    ThreadUse responder;
};

Usage Between(const Snapshot& before, const Snapshot& after)
{
    Usage u;
    const int self = static_cast<int>(::getpid());
    for (const auto& [tid, named] : after.threads) {
        const auto it = before.threads.find(tid);
        const ThreadUse delta = named.second - (it == before.threads.end() ? ThreadUse{} : it->second.second);
        ThreadUse& into = tid == self ? u.main : u.other;
        into = {into.cpuNs + delta.cpuNs, into.waitNs + delta.waitNs, into.switches + delta.switches};
    }
    u.responder = after.responder - before.responder;
    return u;
}

// ---------------------------------------------------------------------------

struct Run final
{
    bool ok = false;
    std::string failure;
    double seconds = 0;
    std::int64_t chunks = 0;
    int resends = 0;
    // Breakdown of the round trip, summed over the chunks (ns).
    std::int64_t replyToTakenUpNs = 0;  // responder's reply out -> taken up here
    std::int64_t takenUp = 0;
    std::int64_t handlerNs = 0;  // the tool's reply handler, whole
    Report report;
    Usage usage;

    double ChunksPerSecond() const { return seconds > 0 ? double(chunks) / seconds : 0; }
};

std::string Verify(const Report& report, std::uint32_t programSize, std::uint64_t checksum)
{
    char text[200];
    if (report.bytes != programSize || report.chunks != ChunksOf(programSize) || report.checksum != checksum
        || report.rejected != 0) {
        std::snprintf(text, sizeof text,
                      "the responder took %lld bytes in %lld chunks (expected %u in %lld), checksum %s, %lld rejected",
                      static_cast<long long>(report.bytes), static_cast<long long>(report.chunks), programSize,
                      static_cast<long long>(ChunksOf(programSize)),
                      report.checksum == checksum ? "matches" : "differs", static_cast<long long>(report.rejected));
        return text;
    }
    return {};
}

// Send a chunk, wait for its acknowledgement, repeat: a blocking socket and
// nothing else. The ping-pong makes the chunks' bytes in memory (`image` is
// null); the plain client reads them through `image`, as the tool does.
Run StopAndWait(Responder& responder, FirmwareImage* image, std::uint32_t programSize, std::uint64_t checksum,
                std::uint32_t delayUs)
{
    Run run;
    run.chunks = ChunksOf(programSize);
    if (!responder.Reset(programSize, delayUs)) {
        run.failure = "the responder does not answer";
        return run;
    }
    if (image != nullptr && !image->SeekProgramStart()) {
        run.failure = "cannot read the firmware file";
        return run;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    const timeval timeout{kControlTimeoutMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const sockaddr_in& to = responder.Address();
    Shared& shared = *responder.shared;

    std::uint8_t request[kRequestLength] = {0x5A, 0xA5, kLoaderId[0], kLoaderId[1], 0, 0, CommandWriteData};
    std::uint8_t* const chunk = request + kRequestHeaderSize + 1;
    std::uint8_t reply[64];
    std::uint32_t position = 0;
    std::uint16_t sequence = 0;
    const Snapshot before = Snapshot::Take(responder.Pid());
    const std::int64_t start = NowNs();
    shared.takenUpAt.store(start);
    for (std::int64_t i = 0; i < run.chunks; ++i) {
        qToBigEndian<std::uint16_t>(sequence, request + 4);
        if (image != nullptr) {
            const int n = image->ReadProgramChunk(reinterpret_cast<char*>(chunk), kChunkSize);
            if (n <= 0) {
                run.failure = "the firmware file ended at chunk " + std::to_string(i);
                break;
            }
            std::memset(chunk + n, 0, static_cast<size_t>(kChunkSize - n));
        } else {
            for (int k = 0; k < kChunkSize; ++k, ++position)
                chunk[k] = position < programSize ? ProgramByte(position) : 0;
        }
        if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
            != kRequestLength) {
            run.failure = "send failed";
            break;
        }
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        const std::int64_t at = NowNs();
        if (got != kReplyLength || qFromBigEndian<std::uint16_t>(reply + kReplySequenceOffset) != sequence) {
            run.failure = "no acknowledgement for chunk " + std::to_string(i);
            break;
        }
        run.replyToTakenUpNs += at - shared.replySentAt.load();
        ++run.takenUp;
        shared.takenUpAt.store(at);
        const bool complete = qFromBigEndian<std::uint16_t>(reply + kReplyStatusOffset) & StatusComplete;
        if (complete != (i + 1 == run.chunks)) {
            run.failure = "complete flag on the wrong chunk " + std::to_string(i);
            break;
        }
        ++sequence;
    }
    const std::int64_t end = NowNs();
    run.usage = Between(before, Snapshot::Take(responder.Pid()));
    ::close(fd);
    run.seconds = double(end - start) / 1e9;
    if (!run.failure.empty())
        return run;
    if (!responder.Counts(&run.report)) {
        run.failure = "the responder does not report";
        return run;
    }
    run.failure = Verify(run.report, programSize, checksum);
    run.ok = run.failure.empty();
    return run;
}

Run PingPong(Responder& responder, std::uint32_t programSize, std::uint64_t checksum, std::uint32_t delayUs)
{
    return StopAndWait(responder, nullptr, programSize, checksum, delayUs);
}

Run PlainClient(Responder& responder, const QString& path, std::uint32_t programSize, std::uint64_t checksum,
                std::uint32_t delayUs)
{
    FirmwareImage image;
    if (!image.OpenForProgramming(path).ok) {
        Run run;
        run.failure = "cannot open the firmware file";
        return run;
    }
    return StopAndWait(responder, &image, programSize, checksum, delayUs);
}

struct ToolMode final
{
    // BeginRun() from inside the lock signal (norvane-cli waits until the
    // reply handler has returned).
    bool beginOnLock = false;
};

// The tool as norvane-cli drives it: lock the loader with a query, then a
// run from BeginRun() until Finished(), timed.
Run ToolRun(Responder& responder, const QString& path, std::uint32_t programSize, std::uint64_t checksum,
            std::uint32_t delayUs, ToolMode mode)
{
    const bool beginOnLock = mode.beginOnLock;
    Run run;
    run.chunks = ChunksOf(programSize);
    if (!responder.Reset(programSize, delayUs)) {
        run.failure = "the responder does not answer";
        return run;
    }
    FirmwareImage image;
    if (!image.OpenForProgramming(path).ok) {
        run.failure = "cannot open the firmware file";
        return run;
    }
    UdpBootLoader socket;
    if (!socket.Open(QStringLiteral("127.0.0.1"), responder.Port())) {
        run.failure = "cannot open the boot-loader socket";
        return run;
    }
    SystemTickClock clock;
    BootLoaderState state;
    ProgrammingSession session(socket, state, image, clock);
    // The bench measures programming: the first answer locks.
    session.loaderSettleMs = 0;
    Shared& shared = *responder.shared;

    bool timing = false;
    const auto handler = [&] {
        if (!timing) {
            session.OnBootLoaderReply();
            return;
        }
        const std::int64_t at = NowNs();
        if (state.replyLength >= kReplyMinimumLength && state.replyBuffer[kReplyCommandOffset] == CommandWriteData) {
            run.replyToTakenUpNs += at - shared.replySentAt.load();
            ++run.takenUp;
            shared.takenUpAt.store(at);
        }
        session.OnBootLoaderReply();
        run.handlerNs += NowNs() - at;
    };
    BootLoaderReceiver receiver(socket, state, &session, handler);

    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool locked = false;
    bool started = false;
    std::int64_t startAt = 0;
    std::int64_t endAt = 0;
    Snapshot before;
    const auto begin = [&] {
        before = Snapshot::Take(responder.Pid());
        timing = true;
        started = true;
        // Generous: a healthy run takes well under a millisecond per chunk
        // beyond the responder's delay.
        giveUp.start(static_cast<int>(30000 + run.chunks * (1 + 2 * std::int64_t{delayUs} / 1000)));
        startAt = NowNs();
        shared.takenUpAt.store(startAt);
        session.BeginRun();
    };
    QObject::connect(&session, &ProgrammingSession::pageRefreshNeeded, &loop, [&] {
        if (!started && state.LoaderLocked()) {
            locked = true;
            if (beginOnLock)
                begin();
            else
                loop.quit();
            return;
        }
        if (started && session.Finished()) {
            endAt = NowNs();
            loop.quit();
        }
    });

    receiver.Start();
    session.SendQuery();
    giveUp.start(kLockGiveUpMs);
    loop.exec();
    if (!locked) {
        run.failure = "no loader locked";
        return run;
    }
    if (!beginOnLock) {
        // The run starts before any further reply is read, so replies to the
        // queries sent so far carry old sequence numbers.
        begin();
        loop.exec();
    }
    run.usage = Between(before, Snapshot::Take(responder.Pid()));
    receiver.Stop();
    session.Timer().stop();
    timing = false;
    run.resends = session.resendCount;

    if (endAt == 0) {
        run.failure = "the run did not finish";
        return run;
    }
    run.seconds = double(endAt - startAt) / 1e9;
    if (!session.Succeeded()) {
        run.failure = "the session failed: " + ProgrammingText(session).simplified().toStdString();
        return run;
    }
    if (!responder.Counts(&run.report)) {
        run.failure = "the responder does not report";
        return run;
    }
    run.failure = Verify(run.report, programSize, checksum);
    run.ok = run.failure.empty();
    return run;
}

bool WriteFirmware(const QString& path, std::uint32_t programSize)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::uint8_t header[FirmwareImage::kHeaderSize] = {'N', 'V', 'F'};
    qToLittleEndian<std::uint16_t>(2, header + 3);
    qToLittleEndian<std::uint16_t>(5, header + 5);
    qToLittleEndian<std::uint32_t>(programSize, header + 7);
    qToLittleEndian<std::uint32_t>(kConfigSize, header + 11);
    bool ok = file.write(reinterpret_cast<const char*>(header), sizeof header) == sizeof header;
    char block[4096];
    for (std::uint32_t at = 0; ok && at < programSize;) {
        const std::uint32_t n = std::min<std::uint32_t>(sizeof block, programSize - at);
        for (std::uint32_t i = 0; i < n; ++i)
            block[i] = static_cast<char>(ProgramByte(at + i));
        ok = file.write(block, n) == n;
        at += n;
    }
    const QByteArray config(kConfigSize, 'c');
    return ok && file.write(config) == config.size();
}

// Microseconds per 24-byte read of the program part through FirmwareImage,
// which reads its file unbuffered: one system call per chunk.
double ChunkReadMicros(const QString& path, std::uint32_t programSize)
{
    FirmwareImage image;
    if (!image.OpenForProgramming(path).ok || !image.SeekProgramStart())
        return 0;
    char chunk[kChunkSize];
    const std::int64_t chunks = ChunksOf(programSize);
    const std::int64_t start = NowNs();
    for (std::int64_t i = 0; i < chunks; ++i)
        image.ReadProgramChunk(chunk, kChunkSize);
    return double(NowNs() - start) / 1e3 / double(chunks);
}

std::int64_t PeakRssKb()
{
    return StatusField(ReadText("/proc/self/status"), "VmHWM:");
}

// The run whose rate is the median, for its breakdown.
const Run& MedianRun(const std::vector<Run>& runs)
{
    std::vector<const Run*> sorted;
    for (const Run& r : runs)
        sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(),
              [](const Run* a, const Run* b) { return a->ChunksPerSecond() < b->ChunksPerSecond(); });
    return *sorted[sorted.size() / 2];
}

struct Options final
{
    int kib = 256;
    int runs = 3;
    std::vector<std::uint32_t> delaysUs{0};
    ToolMode mode;
    bool rssProbe = false;
};

// "0,0.5,1,2" (milliseconds, up to 100 each) as microseconds.
bool ParseDelays(const char* text, std::vector<std::uint32_t>* delaysUs)
{
    delaysUs->clear();
    std::string list = text;
    for (size_t from = 0; from <= list.size();) {
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string item = list.substr(from, comma - from);
        char* end = nullptr;
        const double ms = std::strtod(item.c_str(), &end);
        if (item.empty() || end != item.c_str() + item.size() || !(ms >= 0 && ms <= 100))
            return false;
        delaysUs->push_back(static_cast<std::uint32_t>(ms * 1000 + 0.5));
        from = comma + 1;
    }
    return !delaysUs->empty();
}

bool Parse(int argc, char* argv[], Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--kib" && hasValue)
            o->kib = std::atoi(argv[++i]);
        else if (a == "--runs" && hasValue)
            o->runs = std::atoi(argv[++i]);
        else if (a == "--delay" && hasValue) {
            if (!ParseDelays(argv[++i], &o->delaysUs))
                return false;
        }
        else if (a == "--begin-on-lock")
            o->mode.beginOnLock = true;
        else if (a == "--rss-probe")
            o->rssProbe = true;
        else
            return false;
    }
    // 4 x the size must still fit the session's 32-bit remaining count.
    return o->kib >= 1 && o->kib <= 65536 && o->runs >= 1 && o->runs <= 99;
}

// One tool run in this fresh process; prints its peak RSS for the parent.
int RssProbe(int argc, char* argv[], const Options& options)
{
    Responder responder;
    if (!responder.Start())
        return 1;
    QCoreApplication app(argc, argv);
    const auto programSize = static_cast<std::uint32_t>(options.kib) * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe.nvf"));
    if (!WriteFirmware(path, programSize))
        return 1;
    const Run run = ToolRun(responder, path, programSize, ExpectedChecksum(programSize), 0, ToolMode{});
    std::printf("%lld %d %.3f\n", static_cast<long long>(PeakRssKb()), run.ok ? 1 : 0, run.seconds);
    return 0;
}

struct ProbeResult final
{
    long long peakKb = 0;
    bool ok = false;
    double seconds = 0;
};

// Runs this program again with --rss-probe, so each size starts from a fresh
// process and its peak is its own. Called before any Qt object exists.
ProbeResult Probe(int kib)
{
    ProbeResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    const std::string kibText = std::to_string(kib);
    char self[] = "/proc/self/exe";
    char name[] = "bench_programming";
    char kibFlag[] = "--kib";
    char probeFlag[] = "--rss-probe";
    char* const args[] = {name, kibFlag, const_cast<char*>(kibText.c_str()), probeFlag, nullptr};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(self, args);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    int ok = 0;
    if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0
        && std::sscanf(text.c_str(), "%lld %d %lf", &result.peakKb, &ok, &result.seconds) == 3)
        result.ok = ok == 1;
    return result;
}

double PerChunkUs(std::int64_t ns, std::int64_t chunks)
{
    return chunks > 0 ? double(ns) / 1e3 / double(chunks) : 0;
}

// The three measurements, in the order they are printed.
enum Kind { KindPingPong, KindPlain, KindTool, KindCount };
constexpr const char* kKindNames[KindCount] = {"ping-pong", "plain    ", "tool     "};

void PrintUse(const char* what, const Run* const (&runs)[KindCount], ThreadUse Usage::*part)
{
    std::printf("  %-26s", what);
    for (const Run* r : runs) {
        const ThreadUse& u = r->usage.*part;
        std::printf("   %6.2f / %4.2f / %5.2f", PerChunkUs(u.cpuNs, r->chunks),
                    r->chunks > 0 ? double(u.switches) / double(r->chunks) : 0, PerChunkUs(u.waitNs, r->chunks));
    }
    std::printf("\n");
}

// One responder delay: the medians of each kind and how the tool compares.
struct Figures final
{
    std::uint32_t delayUs = 0;
    double rates[KindCount] = {};
    bool allOk = true;

    double ToolPerPlain() const { return rates[KindPlain] > 0 ? rates[KindTool] / rates[KindPlain] : 0; }
    double ToolPerPingPong() const { return rates[KindPingPong] > 0 ? rates[KindTool] / rates[KindPingPong] : 0; }
    bool SlowLoader() const { return delayUs >= kSlowLoaderMs * 1000; }
    double Target() const { return SlowLoader() ? kTargetSlowLoader : kTargetAtOnce; }
    double Measured() const { return SlowLoader() ? ToolPerPlain() : ToolPerPingPong(); }
    const char* TargetName() const { return SlowLoader() ? "tool/plain" : "tool/ping-pong"; }
    bool Met() const { return allOk && Measured() >= Target(); }
};

Figures Measure(Responder& responder, const QString& path, std::uint32_t programSize, std::uint64_t checksum,
                std::uint32_t delayUs, const Options& options)
{
    Figures figures;
    figures.delayUs = delayUs;
    std::printf("\n=== responder delay %.2f ms per request ===\n", delayUs / 1000.0);
    std::vector<Run> runs[KindCount];
    // Interleaved, so drift on the machine touches all alike.
    for (int i = 0; i < options.runs; ++i) {
        runs[KindPingPong].push_back(PingPong(responder, programSize, checksum, delayUs));
        runs[KindPlain].push_back(PlainClient(responder, path, programSize, checksum, delayUs));
        runs[KindTool].push_back(ToolRun(responder, path, programSize, checksum, delayUs, options.mode));
        for (int k = 0; k < KindCount; ++k) {
            const Run& r = runs[k].back();
            if (r.ok)
                std::printf("run %d %s %.3f s  %8.0f chunks/s  (%d re-sent)\n", i + 1, kKindNames[k], r.seconds,
                            r.ChunksPerSecond(), r.resends);
            else
                std::printf("run %d %s FAILED: %s (%d re-sent, %.3f s)\n", i + 1, kKindNames[k],
                            r.failure.c_str(), r.resends, r.seconds);
            figures.allOk = figures.allOk && r.ok;
        }
        std::fflush(stdout);
    }

    for (int k = 0; k < KindCount; ++k) {
        std::vector<double> rates;
        for (const Run& r : runs[k])
            rates.push_back(r.ChunksPerSecond());
        figures.rates[k] = bench::Median(rates);
    }
    std::printf("\nping-pong: %.0f chunks/s, plain: %.0f chunks/s, tool: %.0f chunks/s (medians of %d)\n",
                figures.rates[KindPingPong], figures.rates[KindPlain], figures.rates[KindTool], options.runs);
    std::printf("ratio tool/plain = %.3f, tool/ping-pong = %.3f (target: %s at least %.2f)\n", figures.ToolPerPlain(),
                figures.ToolPerPingPong(), figures.TargetName(), figures.Target());
    if (figures.allOk)
        std::printf("every run delivered the whole program part: byte count and checksum match at the responder\n");
    else
        std::printf("TRANSFER NOT VERIFIED: see the failed runs above\n");

    // Where a chunk's round trip goes, from the median runs. The three legs
    // tile the cycle; stamps come from the vDSO clock (~20 ns each).
    const Run* median[KindCount] = {&MedianRun(runs[KindPingPong]), &MedianRun(runs[KindPlain]),
                                    &MedianRun(runs[KindTool])};
    if (!figures.allOk)
        return figures;
    const Run& t = *median[KindTool];
    const auto legs = [&](const char* what, auto value, const char* note) {
        std::printf("  %-40s", what);
        for (const Run* r : median)
            std::printf(" %9.2f", value(*r));
        std::printf("   %s\n", note);
    };
    std::printf("\nper chunk, median runs (us)               ping-pong     plain      tool\n");
    legs("reply out -> taken up", [](const Run& r) { return PerChunkUs(r.replyToTakenUpNs, r.takenUp); },
         "(tool: socket notifier on the main thread)");
    legs("taken up -> next request in",
         [](const Run& r) { return PerChunkUs(r.report.takenUpToRequestNs, r.takenUp); },
         "(tool: OnBootLoaderReply up to its send)");
    legs("responder, its delay included", [](const Run& r) { return PerChunkUs(r.report.serviceNs, r.takenUp); },
         "");
    legs("whole round trip (wall time / chunks)", [](const Run& r) { return r.seconds * 1e6 / double(r.chunks); },
         "");
    std::printf("  tool handler, whole (main thread)                            %9.2f\n",
                PerChunkUs(t.handlerNs, t.takenUp));
    std::printf("  a 24-byte read through FirmwareImage                         %9.2f\n",
                ChunkReadMicros(path, programSize));
    std::printf("\nper chunk: CPU us / switches / run-queue wait us\n");
    std::printf("  %-26s   %-22s   %-22s   %s\n", "", "ping-pong", "plain", "tool");
    PrintUse("benchmark main thread", median, &Usage::main);
    PrintUse("other threads", median, &Usage::other);
    PrintUse("responder", median, &Usage::responder);
    std::printf("  %-26s", "cores busy on average");
    for (const Run* r : median) {
        const Usage& u = r->usage;
        std::printf("   %22.2f", double(u.main.cpuNs + u.other.cpuNs + u.responder.cpuNs) / 1e9
                                     / r->seconds);
    }
    std::printf("   (of %ld)\n", ::sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: bench_programming [--kib N (1..65536, default 256)] [--runs N (default 3)] "
                             "[--delay MS[,MS...] (0..100 each, default 0)] [--begin-on-lock]\n");
        return 2;
    }
    if (options.rssProbe)
        return RssProbe(argc, argv, options);

    // Both children are started while this process is still single-threaded.
    const ProbeResult small = Probe(options.kib);
    const ProbeResult large = Probe(options.kib * 4);
    Responder responder;
    if (!responder.Start()) {
        std::fprintf(stderr, "bench_programming: cannot start the responder\n");
        return 1;
    }

    QCoreApplication app(argc, argv);
    const auto programSize = static_cast<std::uint32_t>(options.kib) * 1024;
    const std::uint64_t checksum = ExpectedChecksum(programSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.nvf"));
    if (!dir.isValid() || !WriteFirmware(path, programSize)) {
        std::fprintf(stderr, "bench_programming: cannot write %s\n", qPrintable(path));
        return 1;
    }

    std::printf("program part %d KiB = %lld chunks of %d bytes; responder on 127.0.0.1:%u; %d runs each%s\n",
                options.kib, static_cast<long long>(ChunksOf(programSize)), kChunkSize, responder.Port(),
                options.runs, options.mode.beginOnLock ? "; run begun inside the lock signal" : "");
    std::vector<Figures> all;
    for (const std::uint32_t delayUs : options.delaysUs)
        all.push_back(Measure(responder, path, programSize, checksum, delayUs, options));

    std::printf("\ndelay ms   ping-pong/s    plain/s     tool/s   tool/plain   tool/ping-pong   target\n");
    bool met = true;
    for (const Figures& f : all) {
        std::printf("  %6.2f   %11.0f %10.0f %10.0f   %10.3f   %14.3f   %s >= %.2f%s\n", f.delayUs / 1000.0,
                    f.rates[KindPingPong], f.rates[KindPlain], f.rates[KindTool], f.ToolPerPlain(),
                    f.ToolPerPingPong(), f.TargetName(), f.Target(),
                    f.Met() ? "" : f.allOk ? "  missed" : "  not verified");
        met = met && f.Met();
    }
    if (!met)
        std::printf("TARGET MISSED\n");

    std::printf("\npeak RSS (VmHWM) of one tool run in a fresh process:\n");
    for (const auto& [kib, probe] : {std::pair{options.kib, small}, std::pair{options.kib * 4, large}})
        std::printf("  %6d KiB program part: %lld kB%s\n", kib, probe.peakKb,
                    probe.ok ? "" : "  (run not verified)");
    if (small.ok && large.ok)
        std::printf("  growth for %dx the firmware: %+lld kB\n", 4, large.peakKb - small.peakKb);
    std::fflush(stdout);
    return 0;
}

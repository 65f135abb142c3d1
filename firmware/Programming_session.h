#pragma once

#include "Boot_loader_globals.h"
#include "Firmware_image.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"
#include "Update_endings.h"
#include "Update_limits.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// One boot loader as its answer describes it: its identifier, where the
// answer came from and the interface it came in on.
struct LoaderHeard final
{
    std::uint16_t id = 0;
    std::uint32_t sender = 0;  // IPv4, network order
    int interfaceIndex = 0;    // 0: not known

    bool operator==(const LoaderHeard&) const = default;
    // "4E56 (10.77.0.2, eth0)"
    QString Describe() const;
};

// The boot-loader protocol on the main thread: queries that find and lock a
// loader, the program part streamed in 24-byte chunks with one
// acknowledgement each (a five-second time-out, at most five sendings of a
// chunk), and the run command. The window or the command line shows how
// the run ended (`ending`, in words by ProgrammingText), the progress and
// the flags after each signal.
//
// The protocol has no authentication, so a loader is locked only when it is
// the only one: an answer counts when it echoes the latest query (mark,
// sequence number, command) and came in where the socket allows; the
// loader is taken once it has answered for `loaderSettleMs` with no other
// loader (another identifier, sender or interface) answering meanwhile. Two
// loaders are a stop: neither gets anything.
class ProgrammingSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgrammingSession)

public:
    static constexpr int kChunkTimeoutMs = UpdateLimits::kChunkTimeoutMs;
    static constexpr int kMaxSendings = 5;
    static constexpr std::uint32_t kQueryRepeatMs = 500;
    // Three query intervals: a second loader answering the same queries is heard.
    static constexpr int kLoaderSettleMs = 1500;

    ProgrammingSession(UdpBootLoader& socket, BootLoaderState& state, FirmwareImage& firmware,
                       const TickClock& clock, QObject* parent = nullptr);

    // Requests.
    void SendQuery();
    void SendDataPacket();
    void SendRun();

    // Forgets the locked loader and every loader heard: the search starts afresh.
    void ClearLoader();
    // A run over the open firmware stream: remaining := program size, flags
    // and progress reset, then the first chunk goes out.
    void BeginRun();
    // Positions the stream at the program and sends the first chunk.
    void StartProgramming();

    // Every answer the BootLoaderReceiver accepts lands here (main thread).
    void OnBootLoaderReply();
    void OnProgrammingTimeout();

    // The next answer of the locked loader to a query is answered by
    // `next` (which starts a run) instead of another query: the ping-pong
    // ends there. ClearLoader drops it.
    void AtNextQueryAnswer(std::function<void()> next) { atNextQueryAnswer_ = std::move(next); }

    // Where the latest run stands. Before any run (and after ForgetRun) it
    // has neither finished nor succeeded.
    bool Running() const { return runStarted_ && !Finished(); }
    // It failed, or the loader acknowledged every byte with the complete bit.
    bool Finished() const { return programmingFailed || Succeeded(); }
    bool Succeeded() const { return runStarted_ && !programmingFailed && progressPosition == progressMaximum; }
    // Back to no run: the progress goes to 0 (the wizard, before it opens
    // the file for a new run).
    void ForgetRun();

    int chunkTimeout = kChunkTimeoutMs;
    int loaderSettleMs = kLoaderSettleMs;
    // Whether a loader may be taken at all now (the exchange that was
    // restarted has gone quiet); unset: always. A loader that answers while
    // it says no is held back, never counted.
    std::function<bool()> loaderMayBeTaken;
    // Whether a loader that answered is the device that was restarted into
    // it (unset: any loader may be). `Other` is never taken nor counted as a
    // contender; `Unknown` is asked again at its next answer.
    enum class Identity { Same, Other, Unknown };
    std::function<Identity(const LoaderHeard&)> loaderIdentity;
    // Two loaders answered the search: they are Contenders(), and nothing
    // is locked until ClearLoader.
    bool Contended() const { return contended_; }
    const std::array<LoaderHeard, 2>& Contenders() const { return contenders_; }
    // The latest loader held back by loaderMayBeTaken, if any since ClearLoader.
    const std::optional<LoaderHeard>& HeldBack() const { return heldBack_; }
    // Where the locked loader answers from.
    const LoaderHeard& Locked() const { return contenders_[0]; }
    // How the latest run ended (None while it runs, and before any).
    ProgrammingEnding ending = ProgrammingEnding::None;
    std::uint16_t endingStatus = 0;  // the loader's status, for LoaderError
    bool programmingFailed = false;
    qint64 progressMaximum = 0;
    qint64 progressPosition = 0;
    std::uint32_t nextQueryTime = 0;
    int resendCount = 0;  // re-sendings in the current run, for progress displays
    // Replies of the locked loader handled so far, for diagnostics.
    int repliesHandled = 0;
    // A run command went out and its acknowledgement has not come yet.
    bool RunPending() const { return runPending_; }

    QTimer& Timer() { return timer_; }

Q_SIGNALS:
    // The wizard page needs a refresh (loader locked, run finished or failed).
    void pageRefreshNeeded();
    // An acknowledged chunk moved the progress on.
    void progressChanged(qint64 position, qint64 maximum);
    // The loader acknowledged the run command: once per command sent since
    // the last run or loader change. A late or repeated acknowledgement, or
    // one no run command asked for, is not reported.
    void runAcknowledged();
    // Two different loaders answered the search (Contenders()).
    void loadersContend();

private:
    // A loader answered a query while none is locked: it may be locked.
    void Consider(const LoaderHeard& heard);
    void ProgrammingStep(std::uint16_t status);
    int ReadNextChunk();
    // A chunk went out: its time-out runs from now. The timer is started
    // only when it is not running yet, and re-armed for what is left when it
    // fires early: restarting a system timer for every chunk costs more than
    // the round trip itself on some systems (Windows' multimedia timers).
    void ArmChunkTimeout();
    void OnTimerFired();

    UdpBootLoader& socket_;
    BootLoaderState& state_;
    FirmwareImage& firmware_;
    const TickClock& clock_;
    QTimer timer_;
    QElapsedTimer sinceSending_;  // since the latest sending of the chunk that is out
    // The first loader heard since ClearLoader (the locked one, once locked)
    // and, after a stop, the other.
    std::array<LoaderHeard, 2> contenders_{};
    bool heard_ = false;
    std::uint32_t heardSince_ = 0;
    bool contended_ = false;
    std::optional<LoaderHeard> heldBack_;
    bool runPending_ = false;
    bool runStarted_ = false;
    std::function<void()> atNextQueryAnswer_;
};


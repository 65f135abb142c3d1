#pragma once

#include "Boot_loader_globals.h"
#include "Firmware_image.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

// What LabelProgramming says when a run ends. The loader's own English words
// stay as they are in every language; the rest is translated, so these are
// functions: the translation is installed only at start-up.
inline QString ProgrammingNotInLoaderModeText()
{
    return QCoreApplication::translate(
        "ProgrammingSession", "Error - System not in Loader Mode\r\n\r\nWróć i ponów aktualizację oprogramowania");
}
inline const QString kProgrammingTimeout = QStringLiteral("FAILED - Comms Timeout Error Programming RIR");
inline QString ProgrammingCompletedText()
{
    return QCoreApplication::translate(
        "ProgrammingSession",
        "Aktualizacja programu centrali zakończona.\r\n\r\nKliknij 'Dalej', aby uruchomić program centrali. "
        "Następnie centrala zostanie wyszukana w sieci w celu zaktualizowania jej interfejsu konfiguracyjnego.");
}
inline QString ProgrammingIncompleteText()
{
    return QCoreApplication::translate(
        "ProgrammingSession",
        "Aktualizacja programu centrali nie powiodła się.\r\n\r\nWróć i ponów aktualizację oprogramowania");
}

// The boot-loader protocol on the main thread: queries that find and lock a
// loader, the program part streamed in 24-byte chunks with one
// acknowledgement each (a five-second time-out, at most five sendings of a
// chunk), and the run command. The window or the command line shows
// `labelProgramming`, the progress and the flags after each signal.
class ProgrammingSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgrammingSession)

public:
    static constexpr int kChunkTimeoutMs = 5000;
    static constexpr int kMaxSendings = 5;
    static constexpr std::uint32_t kQueryRepeatMs = 500;

    ProgrammingSession(UdpBootLoader& socket, BootLoaderState& state, FirmwareImage& firmware,
                       const TickClock& clock, QObject* parent = nullptr);

    // Requests.
    void SendQuery();
    void SendDataPacket();
    void SendRun();

    // Forgets the locked loader; the next answer locks again.
    void ClearLoader();
    // A run over the open firmware stream: remaining := program size, flags
    // and progress reset, then the first chunk goes out.
    void BeginRun();
    // Positions the stream at the program and sends the first chunk.
    void StartProgramming();

    // Every answer the BootLoaderReceiver accepts lands here (main thread).
    void OnBootLoaderReply();
    void OnProgrammingTimeout();

    // Where the latest run stands. Before any run (and after ForgetRun) it
    // has neither finished nor succeeded.
    bool Running() const { return runStarted_ && !Finished(); }
    // It failed, or the loader acknowledged every byte with the complete bit.
    bool Finished() const { return programmingFailed || Succeeded(); }
    bool Succeeded() const { return runStarted_ && !programmingFailed && progressPosition == progressMaximum; }
    // Why it failed, as the page shows it (CR LF line ends); empty otherwise.
    QString Why() const { return programmingFailed ? labelProgramming : QString(); }
    // Back to no run: the progress goes to 0 (the wizard, before it opens
    // the file for a new run).
    void ForgetRun();

    int chunkTimeout = kChunkTimeoutMs;
    QString labelProgramming;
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

private:
    void ProgrammingStep(std::uint16_t status);
    int ReadNextChunk();

    UdpBootLoader& socket_;
    BootLoaderState& state_;
    FirmwareImage& firmware_;
    const TickClock& clock_;
    QTimer timer_;
    std::uint32_t loaderAddress_ = 0;  // sender of the reply that locked the loader
    bool runPending_ = false;
    bool runStarted_ = false;
};

// "Programming error\r\n  " with one line per error bit, "Programming Aborted".
QString ProgrammingErrorText(std::uint16_t status);

#include "Programming_session.h"

#include <QNetworkInterface>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

QString LoaderHeard::Describe() const
{
    const std::uint32_t host = qFromBigEndian(sender);
    QString where = QStringLiteral("%1.%2.%3.%4")
                        .arg(host >> 24)
                        .arg(host >> 16 & 0xFF)
                        .arg(host >> 8 & 0xFF)
                        .arg(host & 0xFF);
    if (interfaceIndex > 0) {
        const QString name = QNetworkInterface::interfaceNameFromIndex(interfaceIndex);
        where += QStringLiteral(", ") + (name.isEmpty() ? QString::number(interfaceIndex) : name);
    }
    return QStringLiteral("%1 (%2)").arg(QString::asprintf("%04X", id), where);
}

ProgrammingSession::ProgrammingSession(UdpBootLoader& socket, BootLoaderState& state, FirmwareImage& firmware,
                                       const TickClock& clock, QObject* parent)
    : QObject(parent), socket_(socket), state_(state), firmware_(firmware), clock_(clock)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ProgrammingSession::OnTimerFired);
}

void ProgrammingSession::SendQuery()
{
    state_.BuildHeaderAnyLoader();
    state_.txBuffer[6] = CommandQuery;
    socket_.Send(state_.txBuffer.data(), kRequestHeaderSize + 1);
    nextQueryTime = clock_.Now() + kQueryRepeatMs;
}

void ProgrammingSession::SendDataPacket()
{
    if (state_.BuildHeader() == 0)
        return;
    state_.txBuffer[6] = CommandWriteData;
    std::memcpy(state_.txBuffer.data() + 7, state_.chunk.data(), kChunkSize);
    socket_.Send(state_.txBuffer.data(), kRequestHeaderSize + 1 + kChunkSize);
}

void ProgrammingSession::SendRun()
{
    if (state_.BuildHeader() == 0)
        return;
    state_.txBuffer[6] = CommandRun;
    runPending_ = true;
    socket_.Send(state_.txBuffer.data(), kRequestHeaderSize + 1);
}

void ProgrammingSession::ClearLoader()
{
    state_.loaderId = {0, 0};
    contenders_ = {};
    heard_ = false;
    contended_ = false;
    heldBack_.reset();
    runPending_ = false;
    atNextQueryAnswer_ = {};
}

void ProgrammingSession::ForgetRun()
{
    runStarted_ = false;
    progressPosition = 0;
    ending = ProgrammingEnding::None;
}

void ProgrammingSession::BeginRun()
{
    runStarted_ = true;
    runPending_ = false;
    progressPosition = 0;
    state_.remaining = static_cast<std::int32_t>(std::min<std::uint32_t>(firmware_.programSize, INT32_MAX));
    programmingFailed = false;
    ending = ProgrammingEnding::None;
    progressMaximum = state_.remaining;
    resendCount = 0;
    Q_EMIT progressChanged(progressPosition, progressMaximum);
    StartProgramming();
}

int ProgrammingSession::ReadNextChunk()
{
    const int want = std::clamp<std::int32_t>(state_.remaining, 0, kChunkSize);
    const int n = firmware_.ReadProgramChunk(reinterpret_cast<char*>(state_.chunk.data()), want);
    // A short last chunk is padded with zeros: stale bytes of the previous
    // chunk could read as the start of another record.
    if (n > 0 && n < kChunkSize)
        std::memset(state_.chunk.data() + n, 0, static_cast<size_t>(kChunkSize - n));
    return n;
}

void ProgrammingSession::StartProgramming()
{
    timer_.stop();
    timer_.setInterval(chunkTimeout);
    firmware_.SeekProgramStart();
    const int n = ReadNextChunk();
    if (n > 0) {
        state_.remaining -= n;
        SendDataPacket();
        ArmChunkTimeout();
        state_.retryCount = 0;
    }
}

void ProgrammingSession::ArmChunkTimeout()
{
    sinceSending_.start();
    if (!timer_.isActive())
        timer_.start(chunkTimeout);
}

void ProgrammingSession::OnTimerFired()
{
    // Armed for an earlier sending: the chunk out now has time left.
    const qint64 left = sinceSending_.isValid() ? chunkTimeout - sinceSending_.elapsed() : 0;
    if (left > 0) {
        timer_.start(static_cast<int>(left));
        return;
    }
    OnProgrammingTimeout();
}

void ProgrammingSession::OnBootLoaderReply()
{
    const auto& reply = state_.replyBuffer;
    // Too short to carry a loader id and a status: not a loader's answer.
    if (state_.replyLength < kReplyMinimumLength)
        return;
    // The answer was taken while it was the latest; if a request went out
    // since (the handler is called by hand, or a run started in between),
    // it is stale and must not trigger anything.
    const auto sequence =
        static_cast<std::uint16_t>(reply[kReplySequenceOffset] << 8 | reply[kReplySequenceOffset + 1]);
    if (!state_.AcceptsSequence(sequence) || !state_.ReplyEchoesLatest())
        return;
    const std::array<std::uint8_t, 2> id{reply[kReplyLoaderIdOffset], reply[kReplyLoaderIdOffset + 1]};
    const LoaderHeard heard{static_cast<std::uint16_t>(id[0] << 8 | id[1]), state_.replySender,
                            state_.replyInterface};
    if (!state_.LoaderLocked()) {
        if (reply[kReplyCommandOffset] != CommandQuery || heard.id == 0
            || !socket_.MayAnswerOn(state_.replyInterface))
            return;
        Consider(heard);
        if (!state_.LoaderLocked())
            return;
    }
    // Only the locked loader, answering from where it first answered, counts.
    if (heard != contenders_[0])
        return;
    ++repliesHandled;
    const auto status = static_cast<std::uint16_t>(reply[kReplyStatusOffset] << 8 | reply[kReplyStatusOffset + 1]);
    switch (reply[kReplyCommandOffset]) {
    case CommandQuery:
        // Once programming has begun a query's answer asks for nothing: the
        // chunk that is out keeps its sequence number.
        if (runStarted_)
            break;
        if (atNextQueryAnswer_) {
            const std::function<void()> next = std::exchange(atNextQueryAnswer_, {});
            next();
        } else {
            SendQuery();
        }
        break;
    case CommandWriteData:
        ProgrammingStep(status);
        break;
    case CommandRun:
        // The same answer can arrive twice: only the awaited one counts.
        if (runPending_) {
            runPending_ = false;
            Q_EMIT runAcknowledged();
        }
        break;
    default:
        break;
    }
}

void ProgrammingSession::Consider(const LoaderHeard& heard)
{
    if (contended_)
        return;
    if (loaderMayBeTaken && !loaderMayBeTaken()) {
        heldBack_ = heard;
        return;
    }
    // Another device answering as the loader is left to itself: the real
    // loader may still come, and its answers alone decide the lock.
    if (loaderIdentity && loaderIdentity(heard) != Identity::Same)
        return;
    const std::uint32_t now = clock_.Now();
    if (!heard_) {
        heard_ = true;
        heardSince_ = now;
        contenders_[0] = heard;
    } else if (heard != contenders_[0]) {
        contended_ = true;
        contenders_[1] = heard;
        Q_EMIT loadersContend();
        return;
    }
    if (TickSince(now, heardSince_) < static_cast<std::uint32_t>(std::max(0, loaderSettleMs)))
        return;
    state_.loaderId = {static_cast<std::uint8_t>(heard.id >> 8), static_cast<std::uint8_t>(heard.id & 0xFF)};
    // Only now is it known where the loader answers: further requests to it
    // go out only there.
    socket_.RememberAnswerInterface(heard.id, heard.interfaceIndex);
    Q_EMIT pageRefreshNeeded();
}

void ProgrammingSession::ProgrammingStep(std::uint16_t status)
{
    // The timer keeps running while the next chunk goes out (ArmChunkTimeout).
    const int n = status & (StatusNotInLoaderMode | StatusErrorMask) ? 0 : ReadNextChunk();
    if (n <= 0)
        timer_.stop();
    if (status & StatusNotInLoaderMode) {
        ending = ProgrammingEnding::NotInLoaderMode;
        programmingFailed = true;
        Q_EMIT pageRefreshNeeded();
        return;
    }
    if (status & StatusErrorMask) {
        ending = ProgrammingEnding::LoaderError;
        endingStatus = status;
        programmingFailed = true;
        Q_EMIT pageRefreshNeeded();
        return;
    }
    if (n > 0) {
        progressPosition = progressMaximum - state_.remaining;
        state_.remaining -= n;
        SendDataPacket();
        ArmChunkTimeout();
        state_.retryCount = 0;
        Q_EMIT progressChanged(progressPosition, progressMaximum);
        return;
    }
    if (state_.remaining <= 0 && (status & StatusComplete)) {
        progressPosition = progressMaximum;
        ending = ProgrammingEnding::Completed;
        Q_EMIT progressChanged(progressPosition, progressMaximum);
    } else {
        // The data ran out without the loader confirming a complete program:
        // that is a failed run and must read as one.
        programmingFailed = true;
        ending = ProgrammingEnding::Incomplete;
    }
    Q_EMIT pageRefreshNeeded();
}

void ProgrammingSession::OnProgrammingTimeout()
{
    timer_.stop();
    ++state_.retryCount;
    if (state_.retryCount < kMaxSendings) {
        ++resendCount;
        SendDataPacket();
        ArmChunkTimeout();
        return;
    }
    ending = ProgrammingEnding::Timeout;
    programmingFailed = true;
    Q_EMIT pageRefreshNeeded();
}

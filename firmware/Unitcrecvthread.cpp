#include "Unitcrecvthread.h"

#include <QMetaObject>
#include <QSemaphore>

#include <cstring>
#include <memory>

struct TCRecvThread::HandOffState final
{
    explicit HandOffState(std::function<void()> h) : handler(std::move(h)) {}
    std::function<void()> handler;
    QSemaphore done;
};

TCRecvThread::TCRecvThread(UdpBootLoader& socket, BootLoaderState& state, QObject* context,
                           std::function<void()> handler)
    : socket_(socket),
      state_(state),
      context_(context),
      handOff_(std::make_shared<HandOffState>(std::move(handler)))
{
}

TCRecvThread::~TCRecvThread()
{
    Stop();
}

void TCRecvThread::Stop()
{
    requestInterruption();
    wait();
}

void TCRecvThread::run()
{
    while (!isInterruptionRequested()) {
        std::uint32_t sender = 0;
        received_ = socket_.ReceiveWaiting(buffer_.data(), static_cast<int>(buffer_.size()), &sender);
        if (received_ <= 0)
            continue;
        const std::uint16_t s = received_ > kReplySequenceOffset + 1
                                    ? static_cast<std::uint16_t>(buffer_[kReplySequenceOffset] << 8
                                                                 | buffer_[kReplySequenceOffset + 1])
                                    : 0;
        if (received_ <= kReplySequenceOffset + 1 || !state_.AcceptsSequence(s))
            continue;
        std::memcpy(state_.replyBuffer.data(), buffer_.data(), static_cast<size_t>(received_));
        state_.replyBuffer[static_cast<size_t>(received_)] = 0;
        state_.replyLength = received_;
        state_.replySender = sender;
        HandOff();
    }
}

void TCRecvThread::HandOff()
{
    // A blocking queued call would deadlock a main thread that is waiting
    // for this thread to stop, so wait on a semaphore and keep an eye on the
    // stop request. The semaphore is shared: the call may still run after
    // this thread has gone.
    const bool posted = QMetaObject::invokeMethod(
        context_,
        [handOff = handOff_] {
            handOff->handler();
            handOff->done.release();
        },
        Qt::QueuedConnection);
    if (!posted)
        return;
    while (!handOff_->done.tryAcquire(1, kWaitMs)) {
        if (isInterruptionRequested())
            return;
    }
}

#include "Unitcrecvthread.h"

#include <QMetaObject>
#include <QSemaphore>

#include <cstring>
#include <memory>

TCRecvThread::TCRecvThread(UdpBootLoader& socket, BootLoaderState& state, QObject* context,
                           std::function<void()> handler)
    : socket_(socket), state_(state), context_(context), handler_(std::move(handler))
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
        if (!socket_.WaitReadable(kWaitMs))
            continue;
        std::uint32_t sender = 0;
        received_ = socket_.Receive(buffer_.data(), static_cast<int>(buffer_.size()), &sender);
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
    auto done = std::make_shared<QSemaphore>();
    const bool posted = QMetaObject::invokeMethod(
        context_,
        [handler = handler_, done] {
            handler();
            done->release();
        },
        Qt::QueuedConnection);
    if (!posted)
        return;
    while (!done->tryAcquire(1, kWaitMs)) {
        if (isInterruptionRequested())
            return;
    }
}

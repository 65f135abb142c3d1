#include "Unitcrecvthread.h"

#include <QMetaObject>
#include <QSemaphore>

#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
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
      handOff_(std::make_shared<HandOffState>(std::move(handler))),
      stopEvent_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TCRecvThread::~TCRecvThread()
{
    Stop();
    if (stopEvent_ >= 0)
        ::close(stopEvent_);
}

void TCRecvThread::Stop()
{
    requestInterruption();
    const std::uint64_t one = 1;
    if (stopEvent_ >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(stopEvent_, &one, sizeof one);
    wait();
}

void TCRecvThread::run()
{
    bool handOffPending = false;
    while (!isInterruptionRequested()) {
        pollfd wake[2] = {{socket_.Descriptor(), POLLIN, 0}, {stopEvent_, POLLIN, 0}};
        // Without the stop event (no descriptors left) fall back to looking
        // at the stop request now and then.
        if (::poll(wake, 2, stopEvent_ >= 0 ? -1 : kWaitMs) < 0 || (wake[1].revents & POLLIN) != 0)
            continue;
        std::uint32_t sender = 0;
        received_ = socket_.Receive(buffer_.data(), static_cast<int>(buffer_.size()), &sender);
        if (received_ <= 0)
            continue;
        // The handler of the previous answer must have run before this one
        // is judged: it sends the next request, which decides which number
        // is the latest, and it reads the reply buffer. Waiting here rather
        // than right after posting lets the handler's next request and this
        // thread's next receive overlap; usually the handler has long
        // finished when the next answer arrives.
        if (handOffPending) {
            if (!WaitForHandler())
                return;
            handOffPending = false;
        }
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
        handOffPending = HandOff();
    }
}

bool TCRecvThread::HandOff()
{
    // The semaphore is shared: the call may still run after this thread has
    // gone.
    return QMetaObject::invokeMethod(
        context_,
        [handOff = handOff_] {
            handOff->handler();
            handOff->done.release();
        },
        Qt::QueuedConnection);
}

bool TCRecvThread::WaitForHandler()
{
    // A blocking queued call would deadlock a main thread that is waiting
    // for this thread to stop, so wait in slices and keep an eye on the stop
    // request.
    while (!handOff_->done.tryAcquire(1, kWaitMs)) {
        if (isInterruptionRequested())
            return false;
    }
    return true;
}

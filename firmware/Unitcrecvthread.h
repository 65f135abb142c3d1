#pragma once

#include "Boot_loader_globals.h"
#include "Udp_boot_loader.h"

#include <QThread>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// Receives the boot loader's replies. It sleeps until the socket has a
// datagram or a stop is asked for (no periodic wake-ups), keeps only the
// answer to the most recent request, and hands that answer to the main
// thread. No answer is
// judged or stored before the handler of the previous one has run: the reply
// buffer is written only here and read only by the handler while this
// thread holds back.
class TCRecvThread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCRecvThread)

public:
    // `handler` runs on `context`'s thread for every accepted reply.
    TCRecvThread(UdpBootLoader& socket, BootLoaderState& state, QObject* context, std::function<void()> handler);
    ~TCRecvThread() override;

    // Asks the loop to end and waits for it; safe to call twice.
    void Stop();

    // How long one wait for the handler may last before the stop request is
    // looked at again.
    static constexpr int kWaitMs = 50;

protected:
    void run() override;

private:
    bool HandOff();
    bool WaitForHandler();

    // Shared with every posted hand-off, which may still run after this
    // thread has gone.
    struct HandOffState;

    UdpBootLoader& socket_;
    BootLoaderState& state_;
    QObject* context_;
    std::shared_ptr<HandOffState> handOff_;
    int stopEvent_ = -1;  // written by Stop(), wakes the sleeping thread
    std::array<std::uint8_t, 256> buffer_{};
    int received_ = 0;
};

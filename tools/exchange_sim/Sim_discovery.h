#pragma once

#include "Sim_exchange.h"

#include <QObject>
#include <QSocketNotifier>

#include <netinet/in.h>

#include <memory>
#include <vector>

// Answers the discovery query "D" for every simulated exchange that is
// answering. One socket serves them all: each reply is sent with the
// exchange's own source address (IP_PKTINFO), so a thousand exchanges need
// neither a thousand sockets nor a thousand processes. A query sent to one
// exchange's own address is answered by that exchange alone, as a real one
// does; when the main socket does not listen on every address, a small
// socket on each exchange address (the first kUnicastSockets) takes those.
class SimDiscovery final : public QObject
{
    Q_OBJECT

public:
    explicit SimDiscovery(std::vector<SimExchange>& exchanges, QObject* parent = nullptr);
    ~SimDiscovery() override;

    bool Listen(const QString& address, quint16 port, QString* error);
    // Answers the latest query once more, as a repeated reply on the wire
    // would; false before any query came.
    bool AnswerAgain();
    quint16 Port() const { return port_; }
    bool answering = true;  // the whole unit, e.g. off while in its boot loader
    int queriesSeen = 0;
    // Answers go out this long after the query (a device that answers
    // right after the real exchange).
    int answerDelayMs = 0;
    static constexpr size_t kUnicastSockets = 64;

Q_SIGNALS:
    void queryReceived();

private:
    void OnReadable(int socket, in_addr own);
    // `only`: the address the query was sent to when it is one exchange's
    // own; 0 for a broadcast (everyone answers).
    void Answer(const sockaddr_in& to, in_addr only);

    std::vector<SimExchange>& exchanges_;
    int socket_ = -1;
    struct Unicast final
    {
        int socket = -1;
        in_addr address{};
        std::unique_ptr<QSocketNotifier> notifier;
    };
    std::vector<Unicast> unicast_;
    in_addr lastOnly_{};
    quint16 port_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    sockaddr_in lastAsker_{};
    bool asked_ = false;
};

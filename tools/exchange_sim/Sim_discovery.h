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
// neither a thousand sockets nor a thousand processes.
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

Q_SIGNALS:
    void queryReceived();

private:
    void OnReadable();
    void Answer(const sockaddr_in& to);

    std::vector<SimExchange>& exchanges_;
    int socket_ = -1;
    quint16 port_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    sockaddr_in lastAsker_{};
    bool asked_ = false;
};

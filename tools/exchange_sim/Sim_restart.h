#pragma once

#include "Sim_exchange.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class SimBootLoader;

// The exchange's program takes a restart command over TCP and starts its
// boot loader; Run in the loader starts the program again, and after a
// while it answers discovery as before. One listener per distinct exchange
// address, all on the same port: exchanges that share an address share the
// listener and restart together.
class SimRestart final : public QObject
{
    Q_OBJECT

public:
    // "CENTR /@" CR LF CR LF: all a real exchange waits for.
    static QByteArray Command() { return QByteArrayLiteral("CENTR /@\r\n\r\n"); }

    // Every byte one connection brought, kept for the control line
    // `connections`.
    struct Connection final
    {
        QString address;  // the exchange end
        QByteArray received;
        bool open = true;
        bool checked = false;  // its first 12 bytes have been compared
    };

    SimRestart(std::vector<SimExchange>& exchanges, SimBootLoader& loader, QObject* parent = nullptr);
    ~SimRestart() override;

    // `defaultAddress` serves exchanges that have no address of their own.
    // Port 0: one free port, the same on every address.
    bool Listen(const QString& defaultAddress, quint16 port, QString* error);
    quint16 Port() const { return port_; }

    void SetRestarting(bool restarting) { restarting_ = restarting; }  // off: --no-restart
    void SetBackAfter(int ms) { backAfterMs_ = ms; }
    void SetLoaderAfter(int ms) { loaderAfterMs_ = ms; }  // a loader slow to come up

    const std::vector<Connection>& Connections() const { return connections_; }

Q_SIGNALS:
    // The exchange took the command; with restarting on, it is already in
    // its loader and the loader answers.
    void commandTaken(const QByteArray& name, const QByteArray& command);
    // It answers discovery again.
    void back(const QByteArray& name);

private:
    struct Listener final
    {
        QString address;
        std::unique_ptr<QTcpServer> server;
        std::vector<size_t> exchanges;
    };

    bool ListenAll(quint16 port, bool* inUse, QString* error);
    void OnNewConnection(size_t listener);
    void OnData(size_t connection, QTcpSocket* socket, size_t listener);
    void TakeCommand(size_t listener);
    void OnRun();

    std::vector<SimExchange>& exchanges_;
    SimBootLoader& loader_;
    std::vector<Listener> listeners_;
    std::vector<Connection> connections_;
    quint16 port_ = 0;
    bool restarting_ = true;
    int backAfterMs_ = 2000;
    int loaderAfterMs_ = 0;
};

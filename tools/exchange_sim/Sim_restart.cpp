#include "Sim_restart.h"

#include "Sim_boot_loader.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <sys/resource.h>

namespace {

QString AddressOf(const SimExchange& exchange, const QString& defaultAddress)
{
    if (exchange.address.s_addr == 0)
        return defaultAddress;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &exchange.address, text, sizeof text);
    return QString::fromLatin1(text);
}

// A thousand exchanges need a thousand listeners and then some.
void RaiseFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

SimRestart::SimRestart(std::vector<SimExchange>& exchanges, SimBootLoader& loader, QObject* parent)
    : QObject(parent), exchanges_(exchanges), loader_(loader)
{
}

SimRestart::~SimRestart()
{
    // Sockets still open go with their servers and would report closing.
    for (Listener& listener : listeners_) {
        if (!listener.server)
            continue;
        for (QTcpSocket* socket : listener.server->findChildren<QTcpSocket*>())
            disconnect(socket, nullptr, this, nullptr);
        listener.server.reset();
    }
}

bool SimRestart::Listen(const QString& defaultAddress, quint16 port, QString* error)
{
    for (size_t i = 0; i < exchanges_.size(); ++i) {
        const QString address = AddressOf(exchanges_[i], defaultAddress);
        auto listener = std::find_if(listeners_.begin(), listeners_.end(),
                                     [&address](const Listener& l) { return l.address == address; });
        if (listener == listeners_.end())
            listener = listeners_.insert(listeners_.end(), Listener{address, nullptr, {}});
        listener->exchanges.push_back(i);
    }
    if (QHostAddress(defaultAddress).protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("not an IPv4 address: %1").arg(defaultAddress);
        return false;
    }
    if (listeners_.size() > 256)
        RaiseFileLimit();
    // The port the first address got may be taken on another one: then all
    // try again on a new one.
    for (int attempt = 0;; ++attempt) {
        bool inUse = false;
        if (ListenAll(port, &inUse, error))
            break;
        if (port != 0 || !inUse || attempt == 20)
            return false;
    }
    for (size_t i = 0; i < listeners_.size(); ++i)
        connect(listeners_[i].server.get(), &QTcpServer::newConnection, this, [this, i] { OnNewConnection(i); });
    connect(&loader_, &SimBootLoader::runReceived, this, &SimRestart::OnRun);
    return true;
}

bool SimRestart::ListenAll(quint16 port, bool* inUse, QString* error)
{
    quint16 chosen = port;
    for (Listener& listener : listeners_) {
        listener.server = std::make_unique<QTcpServer>();
        if (!listener.server->listen(QHostAddress(listener.address), chosen)) {
            *inUse = listener.server->serverError() == QAbstractSocket::AddressInUseError;
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(listener.address)
                         .arg(chosen)
                         .arg(listener.server->errorString());
            for (Listener& opened : listeners_)
                opened.server.reset();
            return false;
        }
        chosen = listener.server->serverPort();
    }
    port_ = chosen;
    return true;
}

void SimRestart::OnNewConnection(size_t listener)
{
    while (QTcpSocket* socket = listeners_[listener].server->nextPendingConnection()) {
        const size_t index = connections_.size();
        connections_.push_back(Connection{listeners_[listener].address, {}, true, false});
        connect(socket, &QTcpSocket::readyRead, this,
                [this, index, socket, listener] { OnData(index, socket, listener); });
        // The tool leaves it open across the restart; it closes when the tool
        // does, never from our side.
        connect(socket, &QTcpSocket::disconnected, this, [this, index, socket, listener] {
            OnData(index, socket, listener);
            connections_[index].open = false;
            socket->deleteLater();
        });
    }
}

void SimRestart::OnData(size_t connection, QTcpSocket* socket, size_t listener)
{
    Connection& record = connections_[connection];
    record.received += socket->readAll();
    // Judged once, on the first 12 bytes: whatever follows them does not
    // matter, anything else in their place is no command.
    if (record.checked || record.received.size() < Command().size())
        return;
    record.checked = true;
    if (record.received.startsWith(Command()))
        TakeCommand(listener);
}

void SimRestart::TakeCommand(size_t listener)
{
    for (size_t i : listeners_[listener].exchanges) {
        SimExchange& exchange = exchanges_[i];
        // Only its program listens; in the loader nothing takes the command.
        if (exchange.running != SimExchange::Running::Program)
            continue;
        // Switched before anyone hears of it: whoever reads the line may ask
        // the loader at once.
        if (restarting_) {
            exchange.running = SimExchange::Running::Loader;
            // Every exchange has a loader of its own: one that another
            // exchange left behind starts afresh for this one.
            loader_.SetOn(false);
            if (loaderAfterMs_ > 0)
                QTimer::singleShot(loaderAfterMs_, this, [this] { loader_.SetOn(true); });
            else
                loader_.SetOn(true);
        }
        Q_EMIT commandTaken(exchange.name, Command());
    }
}

void SimRestart::OnRun()
{
    // Run leaves the loader for good; the program needs a while to come up.
    loader_.SetOn(false);
    for (size_t i = 0; i < exchanges_.size(); ++i) {
        if (exchanges_[i].running != SimExchange::Running::Loader)
            continue;
        exchanges_[i].running = SimExchange::Running::Starting;
        QTimer::singleShot(backAfterMs_, this, [this, i] {
            exchanges_[i].running = SimExchange::Running::Program;
            Q_EMIT back(exchanges_[i].name);
        });
    }
}

#pragma once

#include "Boot_loader_globals.h"
#include "Settings.h"
#include "Udp_boot_loader.h"

#include <QObject>

#include <functional>

class UdpBroadcast;

// What an update talks to the exchange through, put together one way for
// the window and the command line: the boot-loader socket opened as the
// settings say (the group or host and its port, the fixed local port a
// firewall rule can name, every interface that multicasts or only the
// pinned one) and the receiver that reads its answers on this thread and
// hands each accepted one to the programming session (`onReply`, while
// `context` lives). The discovery socket is opened the same way for both
// (OpenDiscovery); who keeps discovery running is the face's: the window's
// runs as long as it is open, the command line's only while a road looks.
class UpdateLinks final
{
    Q_DISABLE_COPY_MOVE(UpdateLinks)

public:
    UpdateLinks(UdpBootLoader& bootLoader, BootLoaderState& state, QObject* context, std::function<void()> onReply);

    // Opens the boot-loader socket as `settings` say, no loader locked yet;
    // false when it could not be opened.
    bool OpenBootLoader(const Settings& settings);
    // Reads the loader's answers from now on (the socket must be open);
    // Stop ends that, and no answer is handed on after it.
    void Start() { receiver_.Start(); }
    void Stop() { receiver_.Stop(); }
    const UdpBootLoader& BootLoader() const { return bootLoader_; }

    // Opens the discovery socket as `settings` say; false when it could not
    // be opened.
    static bool OpenDiscovery(const Settings& settings, UdpBroadcast& socket);

private:
    UdpBootLoader& bootLoader_;
    BootLoaderState& state_;
    BootLoaderReceiver receiver_;
};

/*
 * Opens an update's two sockets from the settings. Each opener opens its socket first, then gives
 * it its interfaces, and returns the result of the opening alone.
 */
#include "Update_links.h"

#include "Udp_broadcast.h"

#include <QHostAddress>

UpdateLinks::UpdateLinks(UdpBootLoader& bootLoader, BootLoaderState& state, QObject* context,
                         std::function<void()> onReply)
    : bootLoader_(bootLoader), state_(state), receiver_(bootLoader, state, context, std::move(onReply))
{
}

bool UpdateLinks::OpenBootLoader(const Settings& settings)
{
    // Cleared before the opening, so an earlier loader is forgotten even when the socket cannot be
    // opened.
    state_.loaderId = {0, 0};
    const bool opened =
        bootLoader_.Open(settings.bootLoaderAddress, settings.bootLoaderPort, settings.bootLoaderLocalPort);
    bootLoader_.SetInterfaces(QHostAddress(settings.bootLoaderAddress).isMulticast(), settings.interfaceName);
    return opened;
}

bool UpdateLinks::OpenDiscovery(const Settings& settings, UdpBroadcast& socket)
{
    const bool opened = socket.Open(settings.discoveryPort, settings.discoveryAddress, settings.discoveryLocalPort);
    socket.SetInterfaces(settings.DiscoveryOnEveryInterface(), settings.interfaceName);
    return opened;
}

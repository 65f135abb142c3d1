/*
 * Numbers each boot-loader request so that a reply can be matched to the one built last.
 */
#include "Boot_loader_globals.h"

#include <QRandomGenerator>

BootLoaderState::BootLoaderState()
    : sequence(static_cast<std::uint16_t>(QRandomGenerator::system()->generate()))
{
}

int BootLoaderState::BuildHeader()
{
    if (!LoaderLocked())
        return 0;
    return BuildHeaderAnyLoader();
}

int BootLoaderState::BuildHeaderAnyLoader()
{
    const std::uint16_t s = sequence;
    txBuffer[0] = 0x5A;
    txBuffer[1] = 0xA5;
    txBuffer[2] = loaderId[0];
    txBuffer[3] = loaderId[1];
    txBuffer[4] = static_cast<std::uint8_t>(s >> 8);
    txBuffer[5] = static_cast<std::uint8_t>(s & 0xFF);
    // The cast wraps 65535 to 0; AcceptsSequence then computes 0 - 1 and casts it back to 65535.
    sequence = static_cast<std::uint16_t>(s + 1);
    requestBuilt = true;
    return kRequestHeaderSize;
}

/*
 * Turns a raw discovery reply into name and MAC bytes, and formats addresses and text for display.
 * Parsing leaves the bytes undecoded; DecodeDeviceText converts them when they are shown.
 */
#include "Discovery_reply.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

DiscoveryReply ParseDiscoveryReply(const char* data, int length)
{
    DiscoveryReply reply;
    if (data == nullptr || length <= 0)
        return reply;
    const auto* zero = static_cast<const char*>(std::memchr(data, '\0', static_cast<size_t>(length)));
    const QByteArrayView text(data, zero != nullptr ? zero - data : length);

    // A fixed cut that does not stop at CR LF. With 15 name bytes followed by CR LF, the MAC
    // starts at offset 17.
    reply.name = text.first(std::min<qsizetype>(text.size(), kDeviceNameMax)).toByteArray();
    const qsizetype crlf = text.indexOf(QByteArrayView("\r\n"));
    if (crlf >= 0) {
        const QByteArrayView rest = text.sliced(crlf + 2);
        reply.mac = rest.first(std::min<qsizetype>(rest.size(), kDeviceMacMax)).toByteArray();
    }
    return reply;
}

QString FormatIPv4(const std::array<std::uint8_t, 4>& a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

QString DecodeDeviceText(const QByteArray& bytes)
{
    // Opening a converter is costly next to decoding fifteen bytes; grids
    // decode every visible cell on every paint.
    thread_local QStringDecoder cp1250("windows-1250", QStringDecoder::Flag::Stateless);
    // Without the code page, Latin-1 still gives one character per byte.
    if (!cp1250.isValid())
        return QString::fromLatin1(bytes);
    return cp1250(bytes);
}

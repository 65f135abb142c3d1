#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The discovery query: one byte, "D", no terminator.
inline constexpr char kDiscoveryQuery = 'D';
// Replies longer than this are not used at all.
inline constexpr int kDiscoveryReplyMax = 64;
inline constexpr int kDeviceNameMax = 15;
inline constexpr int kDeviceMacMax = 17;

struct DiscoveryReply final
{
    QByteArray name;  // first 15 bytes of the text, blanks and control characters kept
    QByteArray mac;   // after the first CR LF, at most 17 bytes; empty without CR LF
};

// Reads a reply as 8-bit text that ends at its first zero byte or at its end.
// Never looks past `length` bytes.
DiscoveryReply ParseDiscoveryReply(const char* data, int length);

// "%u.%u.%u.%u" of four address bytes in network order.
QString FormatIPv4(const std::array<std::uint8_t, 4>& address);

// Text that came from an exchange, shown to the user: the exchange speaks
// code page 1250.
QString DecodeDeviceText(const QByteArray& bytes);

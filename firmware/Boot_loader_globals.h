#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

// Boot-loader command codes (byte 6 of a request and of its reply).
enum BootLoaderCommand : std::uint8_t {
    CommandQuery = 3,
    CommandWriteData = 4,
    CommandRun = 9,
};

// Status bits of a reply (bytes 16..17, big-endian).
enum BootLoaderStatus : std::uint16_t {
    StatusMissingType4 = 0x0002,
    StatusComplete = 0x0008,
    StatusChecksumError = 0x0040,
    StatusFramingError = 0x0200,
    StatusFrameLengthError = 0x0800,
    StatusNotInLoaderMode = 0x1000,
    StatusErrorMask = 0x0A42,
};

// Where the reply fields sit.
inline constexpr int kReplySequenceOffset = 4;
inline constexpr int kReplyCommandOffset = 6;
inline constexpr int kReplyLoaderIdOffset = 10;
inline constexpr int kReplyStatusOffset = 16;
// The loader's answers start with the two bytes of the request's mark, in
// either order.
inline constexpr std::uint8_t kMarkFirst = 0x5A;
inline constexpr std::uint8_t kMarkSecond = 0xA5;
// Replies shorter than this lack the status word and are not used.
inline constexpr int kReplyMinimumLength = 18;
inline constexpr int kChunkSize = 24;
inline constexpr int kRequestHeaderSize = 6;

// The boot-loader state: the main thread builds and sends every request,
// and its `BootLoaderReceiver` checks each reply's sequence number and fills
// the reply buffer just before the reply handler reads it. Nothing else
// touches it, so its members are plain.
class BootLoaderState final
{
    Q_DISABLE_COPY_MOVE(BootLoaderState)

public:
    // The first request's number is drawn at random: a stranger who cannot
    // see the requests cannot guess which number the answer must carry.
    BootLoaderState();

    std::array<std::uint8_t, 256> txBuffer{};
    // The locked loader; 00 00 means none.
    std::array<std::uint8_t, 2> loaderId{};
    // The number the next request carries; wraps 65535 -> 0.
    std::uint16_t sequence = 0;
    // False until the first request has been built: no reply is accepted before.
    bool requestBuilt = false;

    // The latest accepted datagram, zero-terminated, its length and sender.
    std::array<std::uint8_t, 257> replyBuffer{};
    int replyLength = 0;
    std::uint32_t replySender = 0;  // IPv4, network order
    int replyInterface = 0;         // the interface it came in on, 0 = unknown

    // Programming.
    std::array<std::uint8_t, kChunkSize> chunk{};
    std::int32_t remaining = 0;
    std::int32_t retryCount = 0;

    bool LoaderLocked() const { return loaderId[0] != 0 || loaderId[1] != 0; }
    // The reply starts with the loader's mark and echoes the command of the
    // latest request (which the reply buffer's sequence test ties it to).
    bool ReplyEchoesLatest() const
    {
        const bool marked = (replyBuffer[0] == kMarkFirst && replyBuffer[1] == kMarkSecond)
                            || (replyBuffer[0] == kMarkSecond && replyBuffer[1] == kMarkFirst);
        return requestBuilt && marked && replyBuffer[kReplyCommandOffset] == txBuffer[kRequestHeaderSize];
    }

    // Writes 5A A5, the loader id and the sequence number into txBuffer and
    // advances the sequence; returns 6. With no loader locked it builds
    // nothing and returns 0.
    int BuildHeader();
    // The same header with whatever loaderId holds (00 00 before a loader is
    // locked): only the query is sent so.
    int BuildHeaderAnyLoader();

    // Whether a reply with sequence number `s` is handed on:
    // only the answer to the most recently built request passes.
    bool AcceptsSequence(std::uint16_t s) const
    {
        return requestBuilt && s == static_cast<std::uint16_t>(sequence - 1);
    }
};

// Any datagram taken in by the receiver's acceptance test and handed to the
// reply handler, locked or not, during a run or not, is handled without
// reading or writing past the reply buffer and leaves the session in a
// consistent state.
#include "Boot_loader_globals.h"
#include "Firmware_image.h"
#include "Programming_session.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"
#include "Update_texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("fw.nvf"));
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        QByteArray header(15, '\0');
        header[7] = 60;  // 60 program bytes, no configuration
        file.write(header + QByteArray(60, 'p'));
        return p;
    }();

    if (size < 1 || size > 300)
        return 0;
    UdpBootLoader socket;  // never opened: requests go nowhere
    BootLoaderState state;
    FirmwareImage image;
    ManualTickClock clock(1);
    ProgrammingSession session(socket, state, image, clock);

    const std::uint8_t mode = data[0];
    session.loaderSettleMs = 0;
    if (mode & 1) {
        // Locked the way a loader locks: its answer to a query.
        session.SendQuery();
        const auto s = static_cast<std::uint16_t>(state.sequence - 1);
        const std::uint8_t answer[kReplyMinimumLength] = {0xA5, 0x5A, 0x4E, 0x56, static_cast<std::uint8_t>(s >> 8),
                                                          static_cast<std::uint8_t>(s), CommandQuery, 0, 0, 0, 0x4E,
                                                          0x56};
        if (BootLoaderReceiver::Accept(state, answer, kReplyMinimumLength, 0x0100007F))
            session.OnBootLoaderReply();
        if (!state.LoaderLocked())
            std::abort();
    }
    if ((mode & 2) && image.OpenForProgramming(path).ok)
        session.BeginRun();
    // The datagram as it would come in: the latest request's number in bytes
    // 4..5 unless mode bit 3 says otherwise (then only the test runs).
    std::uint8_t datagram[300];
    const int length = static_cast<int>(size - 1);
    std::memcpy(datagram, data + 1, size - 1);
    if (!(mode & 8) && length > kReplySequenceOffset + 1) {
        if (!state.requestBuilt)
            state.BuildHeaderAnyLoader();
        const auto latest = static_cast<std::uint16_t>(state.sequence - 1);
        datagram[kReplySequenceOffset] = static_cast<std::uint8_t>(latest >> 8);
        datagram[kReplySequenceOffset + 1] = static_cast<std::uint8_t>(latest);
    }
    const std::uint32_t sender = (mode & 4) ? 0x0900007F : 0x0100007F;
    if (BootLoaderReceiver::Accept(state, datagram, length, sender)) {
        if (state.replyBuffer[static_cast<std::size_t>(length)] != 0 || length >= 257)
            std::abort();
        session.OnBootLoaderReply();
        session.OnBootLoaderReply();  // a duplicate changes nothing dangerous
    }

    if (session.progressPosition < 0 || session.progressPosition > session.progressMaximum)
        std::abort();
    if (state.remaining < 0)
        std::abort();
    if (session.programmingFailed && ProgrammingText(session).isEmpty())
        std::abort();
    return 0;
}

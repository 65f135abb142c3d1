// Any datagram handed to the reply handler, locked or not, during a run or
// not, is handled without reading past the reply buffer and leaves the
// session in a consistent state.
#include "Boot_loader_globals.h"
#include "Firmware_image.h"
#include "Programming_session.h"
#include "Tick_clock.h"
#include "Udp_boot_loader.h"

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
    if (mode & 1) {
        state.loaderId = {0x4E, 0x56};
        state.replySender = 0x0100007F;
    }
    if ((mode & 2) && image.OpenForProgramming(path).ok)
        session.BeginRun();
    const std::size_t length = std::min<std::size_t>(size - 1, 256);
    std::memcpy(state.replyBuffer.data(), data + 1, length);
    state.replyBuffer[length] = 0;
    state.replyLength = static_cast<int>(length);
    state.replySender = (mode & 4) ? 0x0900007F : 0x0100007F;
    session.OnBootLoaderReply();
    session.OnBootLoaderReply();  // a duplicate changes nothing dangerous

    if (session.progressPosition < 0 || session.progressPosition > session.progressMaximum)
        std::abort();
    if (state.remaining < 0)
        std::abort();
    if (session.programmingFailed && session.labelProgramming.isEmpty())
        std::abort();
    return 0;
}

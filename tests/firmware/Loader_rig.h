#pragma once

#include "Boot_loader_globals.h"
#include "Firmware_fixture.h"
#include "Firmware_image.h"
#include "Programming_session.h"
#include "Udp_boot_loader.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>

// A programming session whose requests go to a socket the test reads, and
// whose replies the test writes straight into the reply buffer, as the
// receiver would.
struct LoaderRig final
{
    explicit LoaderRig(const QByteArray& program)
        : session(socket, state, image, clock)
    {
        // The first answer locks (the settling time has tests of its own).
        session.loaderSettleMs = 0;
        fixture.program = program;
        fixture.config = "CONFIG";
        path = dir.filePath(QStringLiteral("fw.nvf"));
        FirmwareFixture::Write(path, fixture.Bytes());
        loader.bind(QHostAddress::LocalHost, 0);
        socket.Open(QStringLiteral("127.0.0.1"), loader.localPort());
    }

    QByteArray NextRequest()
    {
        if (!loader.hasPendingDatagrams() && !loader.waitForReadyRead(2000))
            return {};
        QByteArray data(static_cast<int>(loader.pendingDatagramSize()), '\0');
        loader.readDatagram(data.data(), data.size());
        return data;
    }

    bool NoRequest() { return !loader.hasPendingDatagrams() && !loader.waitForReadyRead(50); }

    static std::uint16_t SequenceOf(const QByteArray& request)
    {
        return static_cast<std::uint16_t>(static_cast<uchar>(request[4]) << 8 | static_cast<uchar>(request[5]));
    }

    // Delivers a reply as the receiver would.
    void Reply(std::uint16_t sequence, std::uint8_t command, std::uint16_t id, std::uint16_t status,
               const char* from = "127.0.0.1", int length = kReplyMinimumLength, bool marked = true)
    {
        state.replyBuffer.fill(0);
        state.replyBuffer[0] = marked ? 0xA5 : 0x11;
        state.replyBuffer[1] = marked ? 0x5A : 0x22;
        state.replyBuffer[4] = static_cast<std::uint8_t>(sequence >> 8);
        state.replyBuffer[5] = static_cast<std::uint8_t>(sequence);
        state.replyBuffer[6] = command;
        state.replyBuffer[10] = static_cast<std::uint8_t>(id >> 8);
        state.replyBuffer[11] = static_cast<std::uint8_t>(id);
        state.replyBuffer[16] = static_cast<std::uint8_t>(status >> 8);
        state.replyBuffer[17] = static_cast<std::uint8_t>(status);
        state.replyLength = length;
        in_addr address{};
        ::inet_pton(AF_INET, from, &address);
        state.replySender = address.s_addr;
        session.OnBootLoaderReply();
    }

    // Query, lock onto `id`, and swallow the follow-up query.
    void Lock(std::uint16_t id = 0x4E56)
    {
        session.SendQuery();
        Reply(SequenceOf(NextRequest()), CommandQuery, id, 0);
        NextRequest();
    }

    // Opens the file and starts a run; returns the first request.
    QByteArray Start()
    {
        if (!image.OpenForProgramming(path).ok)
            return {};
        session.BeginRun();
        return NextRequest();
    }

    QTemporaryDir dir;
    QString path;
    FirmwareFixture fixture;
    FirmwareImage image;
    BootLoaderState state;
    UdpBootLoader socket;
    ManualTickClock clock{1000};
    QUdpSocket loader;
    ProgrammingSession session;
};

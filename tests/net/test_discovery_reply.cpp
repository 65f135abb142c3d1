/*
 * Checks how a raw discovery datagram becomes a name and a MAC, and how addresses and device text
 * become readable strings. A table of datagrams feeds one checking routine, which calls the parser
 * once for each row. The expected values pin a layout by position: the name is the first 15 bytes,
 * the MAC is up to 17 bytes after the first CR LF, and a zero byte ends the text.
 */
#include "Discovery_reply.h"

#include <QTest>

class TestDiscoveryReply final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("mac");

        QTest::newRow("exchange reply") << QByteArray("CENTRALA 1     \r\n00:1A:2B:3C:4D:5E")
                                        << QByteArray("CENTRALA 1     ") << QByteArray("00:1A:2B:3C:4D:5E");
        QTest::newRow("no CR LF") << QByteArray("CENTRALA 1     00:1A:2B") << QByteArray("CENTRALA 1     ")
                                  << QByteArray();
        // The name is cut by position, not at the CR LF: these 9 bytes are fewer than 15, so all
        // of them are the name, and the MAC is still read from behind the CR LF.
        QTest::newRow("short, CR LF inside the name") << QByteArray("AB\r\n00:11") << QByteArray("AB\r\n00:11")
                                                      << QByteArray("00:11");
        QTest::newRow("MAC cut to 17") << QByteArray("X\r\n0123456789ABCDEFGHIJ") << QByteArray("X\r\n0123456789AB")
                                       << QByteArray("0123456789ABCDEFG");
        // The explicit length carries the bytes behind the zero, where a plain C string would end.
        // The CR LF there no longer counts, so the MAC is empty.
        QTest::newRow("zero byte ends the text")
            << QByteArray("CENTRALA\0\r\n00:11:22:33:44:55", 27) << QByteArray("CENTRALA") << QByteArray();
        QTest::newRow("zero byte inside MAC")
            << QByteArray("NAME           \r\n00:11\0:22", 25) << QByteArray("NAME           ")
            << QByteArray("00:11");
        QTest::newRow("first CR LF counts") << QByteArray("N\r\nA\r\nB") << QByteArray("N\r\nA\r\nB")
                                            << QByteArray("A\r\nB");
        QTest::newRow("control characters kept") << QByteArray("\x1b[2J\tX\r\nM") << QByteArray("\x1b[2J\tX\r\nM")
                                                 << QByteArray("M");
        QTest::newRow("lone CR") << QByteArray("N\rM") << QByteArray("N\rM") << QByteArray();
        QTest::newRow("CR LF at the end") << QByteArray("NAME\r\n") << QByteArray("NAME\r\n") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("64 bytes") << QByteArray(15, 'N') + "\r\n" + QByteArray(47, 'M') << QByteArray(15, 'N')
                                  << QByteArray(17, 'M');
    }

    void parse()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, mac);
        // Parse from a copy on the heap of exactly the datagram's size, so a
        // read past its end shows under the sanitizers.
        std::unique_ptr<char[]> exact(new char[static_cast<size_t>(std::max<qsizetype>(datagram.size(), 1))]);
        // An empty datagram copies nothing; its buffer still has one byte.
        std::memcpy(exact.get(), datagram.constData(), static_cast<size_t>(datagram.size()));
        const DiscoveryReply reply = ParseDiscoveryReply(exact.get(), static_cast<int>(datagram.size()));
        QCOMPARE(reply.name, name);
        QCOMPARE(reply.mac, mac);
    }

    void ipText()
    {
        QCOMPARE(FormatIPv4({192, 168, 0, 5}), QStringLiteral("192.168.0.5"));
        QCOMPARE(FormatIPv4({255, 255, 255, 255}), QStringLiteral("255.255.255.255"));
        QCOMPARE(FormatIPv4({0, 0, 0, 0}), QStringLiteral("0.0.0.0"));
    }

    void namesAreCodePage1250()
    {
        // 0x9F is "ź" in code page 1250 but a control code in ISO 8859-2, so this byte tells the
        // two apart.
        QCOMPARE(DecodeDeviceText(QByteArray("\xA3\xF3\x64\x9F", 4)), QStringLiteral("Łódź"));
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryReply)
#include "test_discovery_reply.moc"

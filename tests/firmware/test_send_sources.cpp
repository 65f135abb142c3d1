// Every datagram sent out of a chosen interface names a real source address
// of that interface: Windows writes the given source into the header
// whenever an interface is named, so 0.0.0.0 there would go on the wire. A
// recorder takes the place of the socket and keeps (interface, source) of
// every send: discovery from each address, the boot-loader query from each
// interface, interfaces without IPv4, and a locked loader. And an interface
// is found by either of its names.
#include "Network_interfaces.h"
#include "Udp_boot_loader.h"

#include <QHostAddress>
#include <QTest>

namespace {

class RecordingSender final : public DatagramSender
{
public:
    int SendVia(const void*, int length, int interfaceIndex, std::uint32_t sourceAddress) override
    {
        sends << QStringLiteral("%1 %2").arg(interfaceIndex).arg(QHostAddress(sourceAddress).toString());
        return length;
    }
    int LastSendError() const override { return 0; }

    QStringList sends;
};

std::uint32_t Ip(const char* dotted)
{
    return QHostAddress(QLatin1String(dotted)).toIPv4Address();
}

NetInterface Interface(const char* name, int index, const QList<NetAddress>& addresses)
{
    NetInterface i;
    i.name = QLatin1String(name);
    i.index = index;
    i.addresses = addresses;
    i.canBroadcast = i.canMulticast = true;
    return i;
}

// A laptop: wlan0 up without IPv4 yet, nv2 with two addresses, lan0 with one.
QList<NetInterface> Laptop()
{
    return {Interface("wlan0", 3, {}), Interface("nv2", 7, {{Ip("10.204.0.1"), 24}, {Ip("10.205.0.1"), 24}}),
            Interface("lan0", 4, {{Ip("10.77.0.1"), 24}})};
}

enum class Case { Discovery, LoaderQuery, LockedKnownAddress, LockedAddressUnknown };

} // namespace

Q_DECLARE_METATYPE(QList<NetInterface>)

class TestSendSources final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySendHasItsSource_data()
    {
        QTest::addColumn<int>("sendCase");
        QTest::addColumn<QList<NetInterface>>("interfaces");
        QTest::addColumn<QStringList>("sends");

        QTest::newRow("discovery: from each address of each interface")
            << int(Case::Discovery) << Laptop()
            << QStringList{QStringLiteral("7 10.204.0.1"), QStringLiteral("7 10.205.0.1"), QStringLiteral("4 10.77.0.1")};
        QTest::newRow("boot-loader query: once out of each interface, from its first address")
            << int(Case::LoaderQuery) << Laptop()
            << QStringList{QStringLiteral("7 10.204.0.1"), QStringLiteral("4 10.77.0.1")};
        QTest::newRow("discovery: no interface with IPv4") << int(Case::Discovery)
                                                          << QList<NetInterface>{Interface("wlan0", 3, {})}
                                                          << QStringList{};
        QTest::newRow("boot-loader query: no interface with IPv4") << int(Case::LoaderQuery)
                                                                  << QList<NetInterface>{Interface("wlan0", 3, {})}
                                                                  << QStringList{};
        // The loader answered our second address on nv2: it is asked from there.
        QTest::newRow("locked loader: from the address its answer came to")
            << int(Case::LockedKnownAddress) << Laptop() << QStringList{QStringLiteral("7 10.205.0.1")};
        // Where that address is not known the request is a query out of that
        // interface; with the interface gone nothing goes out, and never
        // from 0.0.0.0.
        QTest::newRow("locked loader: address not known, interface gone")
            << int(Case::LockedAddressUnknown) << Laptop() << QStringList{};
    }

    void everySendHasItsSource()
    {
        QFETCH(int, sendCase);
        QFETCH(QList<NetInterface>, interfaces);
        QFETCH(QStringList, sends);

        RecordingSender recorder;
        QStringList report;
        const char request[7] = {'\x5A', '\xA5', '\x12', '\x34', 0, 9, 1};
        switch (Case(sendCase)) {
        case Case::Discovery:
        case Case::LoaderQuery: {
            int usable = -1;
            const int sent = SendOutOfEach(recorder, "D", 1, interfaces,
                                           Case(sendCase) == Case::Discovery ? SendFrom::EachAddress
                                                                             : SendFrom::EachInterface,
                                           report, &usable);
            QCOMPARE(sent, sends.isEmpty() ? -1 : 1);
            QCOMPARE(usable, sends.isEmpty() ? 0 : 2);
            // The interface without an address is named, not sent out of.
            QVERIFY2(report.contains(QStringLiteral("wlan0: no IPv4 address")), qPrintable(report.join(u'\n')));
            break;
        }
        case Case::LockedKnownAddress:
        case Case::LockedAddressUnknown: {
            UdpBootLoader loader;
            loader.SendThrough(&recorder);
            // Kept to the interface the loader answered on (7, which this
            // test's network does not have): only the remembered place can
            // lead anywhere.
            loader.SetInterfaces(true, QString());
            loader.KeepTo(7, QString());
            loader.RememberAnswerPlace(0x1234, 7,
                                       Case(sendCase) == Case::LockedKnownAddress ? Ip("10.205.0.1") : 0);
            loader.Send(request, sizeof request);
            report = loader.LastSendReport();
            if (Case(sendCase) == Case::LockedKnownAddress)
                QCOMPARE(report.size(), 1);
            break;
        }
        }
        QCOMPARE(recorder.sends, sends);

        // Whatever the case: a real address of the very interface named.
        for (const QString& send : recorder.sends) {
            const QStringList parts = send.split(u' ');
            const std::uint32_t source = QHostAddress(parts[1]).toIPv4Address();
            QVERIFY2(source != 0, qPrintable(send));
            const auto holder = std::find_if(interfaces.begin(), interfaces.end(), [&](const NetInterface& i) {
                return i.index == parts[0].toInt();
            });
            QVERIFY2(holder != interfaces.end(), qPrintable(send));
            QVERIFY2(std::any_of(holder->addresses.begin(), holder->addresses.end(),
                                 [&](const NetAddress& a) { return a.address == source; }),
                     qPrintable(send));
        }
    }

    // Windows users know an adapter as "Ethernet 2", the system as
    // "ethernet_32769": the settings and --interface may give either, in any
    // case, and a report names both.
    void interfaceNamedEitherWay()
    {
        NetInterface windows = Interface("ethernet_32769", 5, {{Ip("10.77.0.1"), 24}});
        windows.shownName = QStringLiteral("Ethernet 2");
        for (const char* wanted : {"Ethernet 2", "ethernet 2", "ETHERNET_32769", "ethernet_32769"})
            QVERIFY2(windows.Named(QLatin1String(wanted)), wanted);
        for (const char* wanted : {"Ethernet", "ethernet_3276", "Ethernet 2 ", "5"})
            QVERIFY2(!windows.Named(QLatin1String(wanted)), wanted);
        QCOMPARE(windows.Describe(), QStringLiteral("ethernet_32769 (Ethernet 2) 10.77.0.1/24"));

        NetInterface plain = Interface("enp3s0", 2, {});
        plain.shownName = QStringLiteral("enp3s0");
        QVERIFY(plain.Named(QStringLiteral("ENP3S0")));
        QCOMPARE((SendReport{plain, {}, 0}.Describe()), QStringLiteral("enp3s0: no IPv4 address"));
    }
};

QTEST_GUILESS_MAIN(TestSendSources)
#include "test_send_sources.moc"

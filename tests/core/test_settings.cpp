/*
 * Checks which values Settings takes from INI text, which inputs leave a default in place, and
 * where the settings file is looked for. A slot ending in _data fills a table, and QTest runs the
 * slot of the same name once per row, so the names and types in QFETCH must match the addColumn
 * calls. The table rows for values go through IniFile::FromText and Settings::FromIni without
 * touching the disk, while the Load and Locate tests build their files in a temporary folder that
 * goes away with its QTemporaryDir. The slots share no fields, so each can run alone.
 */
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The defaults are pinned here as literals. The tables below repeat some of them as expected
    // results, so a changed default must be changed there too.
    void missingFileGivesDefaults()
    {
        const Settings s = Settings::Load(QStringLiteral("/nonexistent/norvane-service.INI"));
        QCOMPARE(s.bootLoaderAddress, QStringLiteral("230.10.10.11"));
        QCOMPARE(s.bootLoaderPort, 16388);
        QCOMPARE(s.discoveryAddress, QStringLiteral("255.255.255.255"));
        QCOMPARE(s.discoveryPort, 30303);
        QCOMPARE(s.restartPort, 80);
        QCOMPARE(s.ftpUserName, QStringLiteral("ftp"));
        QCOMPARE(s.ftpPassword, QStringLiteral("quillbext"));
        QCOMPARE(s.ftpPort, 21);
    }

    // Each row also states the values its text does not set, so a rejected or unrelated key is
    // shown to leave the other settings alone.
    void values_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("discoveryPort");
        QTest::addColumn<QString>("password");

        const QString dflt = QStringLiteral("230.10.10.11");
        const QString pass = QStringLiteral("quillbext");
        // With CRLF line ends, the carriage return must not stay on the end of the address.
        QTest::newRow("address set") << QByteArray("[Net]\r\nAddress=192.168.1.255\r\n")
                                     << QStringLiteral("192.168.1.255") << 30303 << pass;
        // Section and key names match in any letter case, and blanks around the key and the value
        // are dropped.
        QTest::newRow("any letter case, blanks") << QByteArray("[nET]\n  address =  10.0.0.7  \n")
                                                 << QStringLiteral("10.0.0.7") << 30303 << pass;
        QTest::newRow("key in another section") << QByteArray("[Other]\nAddress=10.0.0.7\n") << dflt << 30303
                                                << pass;
        // Three octets are refused, not completed to a full address.
        QTest::newRow("junk address") << QByteArray("[Net]\nAddress=230.10.10\n") << dflt << 30303 << pass;
        QTest::newRow("octet over 255") << QByteArray("[Net]\nAddress=230.10.10.256\n") << dflt << 30303 << pass;
        QTest::newRow("empty address") << QByteArray("[Net]\nAddress=\n") << dflt << 30303 << pass;
        QTest::newRow("port ok") << QByteArray("[Net]\nDiscoveryPort=40000\n") << dflt << 40000 << pass;
        // This port must lie in 1 to 65535. 65536 is the first value too large and would wrap to 0
        // in 16 bits; 80a is refused whole, not read as 80.
        QTest::newRow("port 0") << QByteArray("[Net]\nDiscoveryPort=0\n") << dflt << 30303 << pass;
        QTest::newRow("port too big") << QByteArray("[Net]\nDiscoveryPort=65536\n") << dflt << 30303 << pass;
        QTest::newRow("port junk") << QByteArray("[Net]\nDiscoveryPort=80a\n") << dflt << 30303 << pass;
        QTest::newRow("first key wins") << QByteArray("[Net]\nAddress=1.2.3.4\nAddress=5.6.7.8\n")
                                        << QStringLiteral("1.2.3.4") << 30303 << pass;
        // A semicolon inside a value does not start a comment, and a backslash does not start an
        // escape.
        QTest::newRow("password verbatim") << QByteArray("[Ftp]\nPassword=a,b\\c;d\n") << dflt << 30303
                                           << QStringLiteral("a,b\\c;d");
        // Quotes are removed but protect the blanks inside them, which would otherwise be trimmed.
        QTest::newRow("password quoted") << QByteArray("[Ftp]\nPassword=\" sp ace \"\n") << dflt << 30303
                                         << QStringLiteral(" sp ace ");
        // A byte order mark, comments, an unclosed section header, a line without an equals sign
        // and an empty key are all passed over, and the valid section after them still counts.
        QTest::newRow("comments and garbage") << QByteArray("\xEF\xBB\xBF; c\n#c\n[Net\nnoequals\n=x\n[Net]\n"
                                                            "Address=9.9.9.9\n")
                                              << QStringLiteral("9.9.9.9") << 30303 << pass;
        // The length is given because the first byte is zero: without it QByteArray would stop
        // there and the row would test empty text.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[\x01]=\n\n\x80", 10) << dflt << 30303 << pass;
    }

    void values()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, address);
        QFETCH(int, discoveryPort);
        QFETCH(QString, password);
        const Settings s = Settings::FromIni(IniFile::FromText(ini));
        QCOMPARE(s.bootLoaderAddress, address);
        QCOMPARE(int(s.discoveryPort), discoveryPort);
        QCOMPARE(s.ftpPassword, password);
    }

    void fileOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("norvane-service.INI"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Net]\r\nAddress=192.168.1.255\r\n[Ftp]\r\nUserName=serwis\r\n");
        // Closing flushes the buffered text, so that Load sees the whole file.
        file.close();
        const Settings s = Settings::Load(path);
        QCOMPARE(s.bootLoaderAddress, QStringLiteral("192.168.1.255"));
        QCOMPARE(s.ftpUserName, QStringLiteral("serwis"));
        // A directory where the file should be is just a missing file.
        QCOMPARE(Settings::Load(dir.path()).bootLoaderAddress, QStringLiteral("230.10.10.11"));
    }

    // Beside the executable first, then the user's folder, then the system's.
    void locate_data()
    {
        QTest::addColumn<QStringList>("present");  // of "beside", "user", "system"
        // An empty name stands for no file found.
        QTest::addColumn<QString>("found");
        QTest::newRow("all three") << QStringList{QStringLiteral("beside"), QStringLiteral("user"), QStringLiteral("system")} << QStringLiteral("beside");
        QTest::newRow("user and system") << QStringList{QStringLiteral("user"), QStringLiteral("system")} << QStringLiteral("user");
        QTest::newRow("system only") << QStringList{QStringLiteral("system")} << QStringLiteral("system");
        QTest::newRow("none") << QStringList{} << QString();
    }

    // Each row does two lookups: one with the beside file as the table says, and one where that
    // candidate is a folder, so the search has to move on.
    void locate()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir dir;
        const QString folder[] = {dir.filePath(QStringLiteral("opt")), dir.filePath(QStringLiteral("home")),
                                  dir.filePath(QStringLiteral("etc"))};
        // The user and system files sit in a norvane subfolder, the beside file directly in its
        // folder. The order must match names, as one index serves both arrays.
        const QString file[] = {folder[0] + QStringLiteral("/norvane-service.INI"),
                                folder[1] + QStringLiteral("/norvane/norvane-service.INI"),
                                folder[2] + QStringLiteral("/norvane/norvane-service.INI")};
        const QString names[] = {QStringLiteral("beside"), QStringLiteral("user"), QStringLiteral("system")};
        QString expected;
        for (int i = 0; i < 3; ++i) {
            // The folders are made even when their file is absent, so such a row tests a missing
            // file and not a missing folder.
            QVERIFY(QDir().mkpath(QFileInfo(file[i]).path()));
            if (present.contains(names[i])) {
                QFile f(file[i]);
                // Opening for writing creates an empty file, which is enough for Locate to find
                // it.
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            // In the "none" row no name equals the empty string, so expected stays empty.
            if (names[i] == found)
                expected = file[i];
        }
        // A folder where the beside file should be does not count.
        QVERIFY(QDir().mkpath(folder[0] + QStringLiteral("/other.INI")));
        // These must be set before Locate runs, to turn the user and system searches to the
        // temporary folder. They last for the whole process, so each row sets them again.
        qputenv("XDG_CONFIG_HOME", folder[1].toLocal8Bit());
        // The first entry is never created, so the system file is found only if the search goes on
        // to the second.
        qputenv("XDG_CONFIG_DIRS", (dir.filePath(QStringLiteral("empty")) + QLatin1Char(':') + folder[2]).toLocal8Bit());
        QCOMPARE(Settings::Locate(file[0]), expected);
        // The fallback files keep the name norvane-service.INI although other.INI is asked for.
        // "all three" now gives the user's file, and "system only" still gives the system's.
        const QString fallback = present.contains(names[1]) ? file[1] : present.contains(names[2]) ? file[2] : QString();
        QCOMPARE(Settings::Locate(folder[0] + QStringLiteral("/other.INI")), fallback);
    }

    void networkSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<int>("discoveryLocal");
        QTest::addColumn<int>("loaderLocal");
        QTest::addColumn<bool>("everyInterface");
        QTest::addColumn<bool>("passive");
        QTest::newRow("defaults") << QByteArray() << QString() << 30303 << 16389 << true << false;
        // A local port may be 0, unlike DiscoveryPort above. Naming an interface does not change
        // DiscoveryOnEveryInterface.
        QTest::newRow("pinned, any local ports, passive")
            << QByteArray("[Net]\nInterface= enp3s0 \nDiscoveryLocalPort=0\nBootLoaderLocalPort=0\n[Ftp]\nPassive=1\n")
            << QStringLiteral("enp3s0") << 0 << 0 << true << true;
        // A valid discovery address, even a broadcast one, turns DiscoveryOnEveryInterface off.
        QTest::newRow("address given: only there")
            << QByteArray("[Net]\nDiscoveryAddress=192.168.1.255\nBootLoaderLocalPort=40000\n[Ftp]\nPassive=yes\n")
            << QString() << 30303 << 40000 << false << true;
        // An unusable address counts as none given, so discovery still covers every interface;
        // 70000 is over 65535.
        QTest::newRow("junk keeps defaults")
            << QByteArray("[Net]\nDiscoveryAddress=nowhere\nDiscoveryLocalPort=70000\n[Ftp]\nPassive=maybe\n")
            << QString() << 30303 << 16389 << true << false;
    }

    void networkSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, interface);
        QFETCH(int, discoveryLocal);
        QFETCH(int, loaderLocal);
        QFETCH(bool, everyInterface);
        QFETCH(bool, passive);
        const Settings s = Settings::FromIni(IniFile::FromText(ini));
        QCOMPARE(s.interfaceName, interface);
        QCOMPARE(int(s.discoveryLocalPort), discoveryLocal);
        QCOMPARE(int(s.bootLoaderLocalPort), loaderLocal);
        QCOMPARE(s.DiscoveryOnEveryInterface(), everyInterface);
        QCOMPARE(s.ftpPassive, passive);
    }

    void pathBesideExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("settings");
        QTest::newRow("no extension") << QStringLiteral("/opt/nv/norvane-service")
                                      << QStringLiteral("/opt/nv/norvane-service.INI");
        QTest::newRow("extension replaced") << QStringLiteral("/opt/nv/Serwis.exe")
                                            << QStringLiteral("/opt/nv/Serwis.INI");
        // Only the last part of the path loses its extension; the dot in nv.1 stays.
        QTest::newRow("dotted folder") << QStringLiteral("/opt/nv.1/tool.bin") << QStringLiteral("/opt/nv.1/tool.INI");
    }

    void pathBesideExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, settings);
        QCOMPARE(Settings::PathBeside(executable), settings);
    }
};

// The guiless main needs no display. The moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"

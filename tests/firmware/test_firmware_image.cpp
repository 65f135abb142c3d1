#include "Firmware_fixture.h"
#include "Firmware_image.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An output that takes only so many bytes, like a full disk.
class ShortDevice final : public QIODevice
{
public:
    explicit ShortDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = std::min(size, room_ - written.size());
        written.append(data, n);
        return n;
    }

private:
    qint64 room_;
};

} // namespace

class TestFirmwareImage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validate_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");

        using F = FirmwareFixture;
        QTest::newRow("header only, sizes 0") << F::Header(1, 0, 0, 0) << true;
        QTest::newRow("program and config") << F::Header(1, 0, 50, 10) + QByteArray(60, 'x') << true;
        QTest::newRow("one byte too many") << F::Header(1, 0, 50, 10) + QByteArray(61, 'x') << false;
        QTest::newRow("one byte short") << F::Header(1, 0, 50, 10) + QByteArray(59, 'x') << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("14 bytes") << F::Header(1, 0, 0, 0).left(14) << false;
        QTest::newRow("reserved bytes are anything") << F::Header(1, 0, 3, 0, "\xff\x00\x01") + "abc" << true;
        // 15 + 0xFFFFFFFF + 16 is 30 when cut to 32 bits: still not a 30-byte file.
        QTest::newRow("sizes overflow 32 bits") << F::Header(1, 0, 0xFFFFFFFFu, 16) + QByteArray(15, 'x') << false;
        QTest::newRow("both sizes huge") << F::Header(1, 0, 0x80000000u, 0x80000000u) + QByteArray(1, 'x') << false;
    }

    void validate()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.nvf"));
        QVERIFY(FirmwareFixture::Write(path, file));
        FirmwareImage image;
        const FirmwareResult result = image.ValidateFirmwareFile(path);
        QCOMPARE(result.ok, ok);
        if (!ok) {
            QCOMPARE(result.text, QStringLiteral("Plik Firmware Centrali ma nieporawidłowy rozmiar lub format"));
            QCOMPARE(result.caption, QStringLiteral("Firmware nieprawidłowy"));
        }
        QVERIFY(!image.IsOpen());
        // Opening for programming applies the same rule and keeps a stream only on success.
        QCOMPARE(image.OpenForProgramming(path).ok, ok);
        QCOMPARE(image.IsOpen(), ok);
    }

    void cannotOpen_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("missing") << false;
        QTest::newRow("a directory") << true;
    }

    void cannotOpen()
    {
        QFETCH(bool, directory);
        QTemporaryDir dir;
        const QString path = directory ? dir.path() : dir.filePath(QStringLiteral("none.nvf"));
        FirmwareImage image;
        for (const FirmwareResult& result : {image.ValidateFirmwareFile(path), image.OpenForProgramming(path)}) {
            QVERIFY(!result.ok);
            QCOMPARE(result.text, QStringLiteral("Nie mogę otworzyć pliku Firmware Centrali"));
            QCOMPARE(result.caption, QStringLiteral("Błąd odczytu"));
        }
        QVERIFY(!image.IsOpen());
    }

    void labels_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("version");
        QTest::newRow("1.05") << 1 << 5 << QStringLiteral("1.05");
        QTest::newRow("leading zero") << 3 << 7 << QStringLiteral("3.07");
        QTest::newRow("three digits") << 1 << 123 << QStringLiteral("1.123");
        QTest::newRow("largest") << 65535 << 65535 << QStringLiteral("65535.65535");
    }

    void labels()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.nvf"));
        QVERIFY(FirmwareFixture::Write(
            path, FirmwareFixture::Header(static_cast<quint16>(major), static_cast<quint16>(minor), 2, 0) + "ab"));
        FirmwareImage image;
        QVERIFY(image.ValidateFirmwareFile(path).ok);
        QCOMPARE(image.VersionText(), version);
        QCOMPARE(FirmwareImage::SizeText(image.programSize), QStringLiteral("2 bajtów"));
        QCOMPARE(FirmwareImage::SizeText(image.configSize), QStringLiteral("0 bajtów"));
        QCOMPARE(FirmwareImage::SizeText(4294967295u), QStringLiteral("4294967295 bajtów"));
    }

    void streamsTheParts()
    {
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(50, 1);
        fixture.config = FirmwareFixture::Random(2500, 2);  // several copy blocks
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.nvf"));
        QVERIFY(FirmwareFixture::Write(path, fixture.Bytes()));

        FirmwareImage image;
        QVERIFY(image.OpenForProgramming(path).ok);
        QVERIFY(image.OpenForProgramming(path).ok);  // a second run replaces the stream
        QVERIFY(image.SeekProgramStart());
        QByteArray program;
        char chunk[24];
        for (int want : {24, 24, 2}) {
            const int n = image.ReadProgramChunk(chunk, want);
            QCOMPARE(n, want);
            program.append(chunk, n);
        }
        QCOMPARE(program, fixture.program);

        ShortDevice full(1500);
        QVERIFY(!image.CopyConfigPart(full));
        QCOMPARE(full.written, fixture.config.left(1500));

        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(image.CopyConfigPart(out));
        QCOMPARE(out.data(), fixture.config);

        // Reading past the end gives 0, never garbage.
        QCOMPARE(image.ReadProgramChunk(chunk, 24), 0);
        image.Close();
        QCOMPARE(image.ReadProgramChunk(chunk, 24), 0);
    }

    void fileEndsEarly()
    {
        // Valid when checked, then cut short before the run reads it.
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(48, 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.nvf"));
        QVERIFY(FirmwareFixture::Write(path, fixture.Bytes()));
        FirmwareImage image;
        QVERIFY(image.OpenForProgramming(path).ok);
        QFile::resize(path, 15 + 30);
        QVERIFY(image.SeekProgramStart());
        char chunk[24];
        QCOMPARE(image.ReadProgramChunk(chunk, 24), 24);
        QCOMPARE(image.ReadProgramChunk(chunk, 24), 6);
        QCOMPARE(image.ReadProgramChunk(chunk, 24), 0);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "test_firmware_image.moc"

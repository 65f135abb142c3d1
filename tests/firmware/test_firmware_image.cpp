/*
 * Runs firmware files through the two ways in: ValidateFirmwareFile judges a file and remembers it
 * as the choice, OpenForProgramming reads it for a run. A file passes when its length is exactly
 * the 15 header bytes plus the program and configuration sizes the header gives. After a
 * successful open, SeekProgramStart and ReadProgramChunk hand out the program and CopyConfigPart
 * the rest. Once a choice exists, a run starts only on the same content, so the order of the two
 * calls matters in the later tests.
 */
#include "Firmware_fixture.h"
#include "Firmware_image.h"

#include <QBuffer>
#include <QCryptographicHash>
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
    // Takes what still fits and reports that count, so the caller sees a short write instead of an
    // error. With room for 1500, a block that would cross the limit is cut at byte 1500, and a
    // write after that returns 0.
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
    // Qt Test calls this first and then runs validate() once for each row. The rows sit on both
    // sides of the length rule: a 50-byte program and 10 bytes of configuration need 75 bytes in
    // all, so 74 and 76 are refused.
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
        // One byte less than a header: the sizes cannot be read at all, so headerRead must stay
        // false here, unlike in the rows where only the length is wrong.
        QTest::newRow("14 bytes") << F::Header(1, 0, 0, 0).left(14) << false;
        QTest::newRow("reserved bytes are anything") << F::Header(1, 0, 3, 0, "\xff\x00\x01") + "abc" << true;
        // 15 + 0xFFFFFFFF + 16 is 30 when cut to 32 bits: still not a 30-byte file.
        QTest::newRow("sizes overflow 32 bits") << F::Header(1, 0, 0xFFFFFFFFu, 16) + QByteArray(15, 'x') << false;
        // The sizes add up to 2^32, which is 0 in 32 bits. The length really called for is
        // 4294967311 bytes against 16 in the file.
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
            QCOMPARE(result.text, QStringLiteral("Plik Firmware Centrali ma nieprawidłowy rozmiar lub format"));
            QCOMPARE(result.caption, QStringLiteral("Firmware nieprawidłowy"));
        }
        QCOMPARE(result.headerRead, file.size() >= 15);
        // Only an accepted file becomes the choice, and judging it leaves no stream open; that is
        // left to OpenForProgramming.
        QCOMPARE(image.HasChosenFile(), ok);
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
        // The list is filled from left to right, so validation runs before opening. Both must
        // report the same text for a path that cannot be read, whether it is missing or names a
        // directory.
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
        // The minor number is padded to two digits but never cut: 5 becomes 05, while 123 stays as
        // it is.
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
        // The largest 32-bit value must come out unsigned; taken as a signed int it would read -1.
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
        // 50 bytes are read as 24 + 24 + 2. The last call asks for just the 2 bytes left, and the
        // read must return exactly what was asked.
        for (int want : {24, 24, 2}) {
            const int n = image.ReadProgramChunk(chunk, want);
            QCOMPARE(n, want);
            program.append(chunk, n);
        }
        QCOMPARE(program, fixture.program);

        // Only 1500 of the 2500 configuration bytes fit, so the copy must report failure although
        // the part that fitted was written. The full copy afterwards shows that each call begins
        // at the start of the configuration part again.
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

    void changedAfterChoice_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        // Compared with the choice, a shortened file counts as changed, so the message is not the
        // one for a wrong size. A removed file cannot be compared at all and gives the open error.
        QTest::newRow("cut short") << 0 << FirmwareChangedText();
        QTest::newRow("same size, other bytes") << 1 << FirmwareChangedText();
        QTest::newRow("removed") << 2 << FirmwareOpenErrorText();
    }

    void changedAfterChoice()
    {
        // The bytes sent are the bytes chosen: a run already read keeps its
        // program and its configuration part whatever happens to the file; a
        // new run refuses a file that differs from the choice, and says so.
        QFETCH(int, change);
        QFETCH(QString, message);
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(48, 3);
        fixture.config = FirmwareFixture::Random(100, 4);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.nvf"));
        QVERIFY(FirmwareFixture::Write(path, fixture.Bytes()));
        const auto changeIt = [&] {
            if (change == 0)
                return QFile::resize(path, 15 + 30);
            // The replacement has the chosen file's length, 15 + 48 + 100 = 163 bytes, so a check
            // of the size alone would let it through.
            if (change == 1)
                return FirmwareFixture::Write(path, FirmwareFixture::Random(static_cast<int>(fixture.Bytes().size()), 5));
            return QFile::remove(path);
        };

        FirmwareImage image;
        QVERIFY(image.ValidateFirmwareFile(path).ok);
        QCOMPARE(image.Sha256Text(),
                 QString::fromLatin1(QCryptographicHash::hash(fixture.Bytes(), QCryptographicHash::Sha256).toHex()));
        QCOMPARE(image.ChosenFileSize(), fixture.Bytes().size());
        QVERIFY(image.OpenForProgramming(path).ok);
        QVERIFY(changeIt());

        QVERIFY(image.SeekProgramStart());
        QByteArray program(48, '\0');
        QCOMPARE(image.ReadProgramChunk(program.data(), 24), 24);
        QCOMPARE(image.ReadProgramChunk(program.data() + 24, 24), 24);
        QCOMPARE(program, fixture.program);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(image.CopyConfigPart(out));
        QCOMPARE(out.data(), fixture.config);

        // Starting a run again reads the file again, and refuses what differs
        // from the choice.
        const FirmwareResult again = image.OpenForProgramming(path);
        QVERIFY(!again.ok);
        QCOMPARE(again.text, message);
        // The refused start also drops the run that was open before, so the old bytes are no
        // longer there to be sent by mistake.
        QVERIFY(!image.IsOpen());
        QBuffer none;
        none.open(QIODevice::WriteOnly);
        QVERIFY(!image.CopyConfigPart(none));  // no run, nothing to upload
        QVERIFY(none.data().isEmpty());
    }

    void tooBigToHold()
    {
        // Well formed, but more than a firmware file ever is: not read into memory.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.nvf"));
        // The program alone fills the limit, so with its header the file is 15 bytes over it.
        // Header and length agree, which leaves the limit as the reason for the refusal.
        const std::uint32_t program = static_cast<std::uint32_t>(FirmwareImage::kMaxFileSize);
        QVERIFY(FirmwareFixture::Write(path, FirmwareFixture::Header(1, 0, program, 0)));
        QVERIFY(QFile::resize(path, 15 + qint64{program}));  // sparse: nothing is written
        FirmwareImage image;
        const FirmwareResult result = image.ValidateFirmwareFile(path);
        QVERIFY(!result.ok && result.headerRead);
        QCOMPARE(result.text, FirmwareSizeErrorText());
        QVERIFY(!image.OpenForProgramming(path).ok);
    }

    void validationLeavesTheRun()
    {
        FirmwareFixture first;
        first.program = "one";
        FirmwareFixture second;
        second.program = "two!";
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.nvf"));
        const QString b = dir.filePath(QStringLiteral("b.nvf"));
        QVERIFY(FirmwareFixture::Write(a, first.Bytes()) && FirmwareFixture::Write(b, second.Bytes()));
        FirmwareImage image;
        QVERIFY(image.OpenForProgramming(a).ok);
        // Choosing b while a is open moves the choice but not the run: the bytes read next still
        // come from a, and only the next start is held to b.
        QVERIFY(image.ValidateFirmwareFile(b).ok);
        QVERIFY(image.IsOpen());
        QVERIFY(image.SeekProgramStart());
        char chunk[24];
        QCOMPARE(QByteArray(chunk, image.ReadProgramChunk(chunk, 3)), QByteArray("one"));
        // The run may not start on a file other than the chosen one.
        QVERIFY(!image.OpenForProgramming(a).ok);
        QVERIFY(image.OpenForProgramming(b).ok);
    }
};

QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "test_firmware_image.moc"

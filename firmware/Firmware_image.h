#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdint>

class QIODevice;

// Outcome of opening a firmware file; on failure, the message box to show.
struct FirmwareResult final
{
    bool ok = false;
    QString text;
    QString caption;
    // The 15-byte header was there and its fields were read (also when the
    // length then did not match).
    bool headerRead = false;
};

// The message boxes of a file that cannot be used. Functions, not constants:
// the translation is installed only at start-up.
inline QString FirmwareOpenErrorText()
{
    return QCoreApplication::translate("FirmwareImage", "Nie mogę otworzyć pliku Firmware Centrali");
}
inline QString FirmwareOpenCaption()
{
    return QCoreApplication::translate("FirmwareImage", "Błąd odczytu");
}
inline QString FirmwareSizeErrorText()
{
    return QCoreApplication::translate("FirmwareImage", "Plik Firmware Centrali ma nieprawidłowy rozmiar lub format");
}
inline QString FirmwareSizeCaption()
{
    return QCoreApplication::translate("FirmwareImage", "Firmware nieprawidłowy");
}
inline QString FirmwareChangedText()
{
    return QCoreApplication::translate("FirmwareImage",
                                       "Plik Firmware Centrali zmienił się od chwili wybrania. Wybierz go ponownie.");
}
inline QString FirmwareChangedCaption()
{
    return QCoreApplication::translate("FirmwareImage", "Firmware zmieniony");
}

// A firmware file (.nvf): a 15-byte little-endian header (3 reserved bytes,
// major and minor version, program size, configuration size), the program
// part for the boot loader and the configuration part for the FTP server.
// Well formed means exactly 15 + both sizes bytes long; nothing else is
// checked, and neither part is ever interpreted.
//
// The bytes sent are the bytes chosen: when a file is chosen its whole
// content is read into memory together with its SHA-256 (firmware files are
// small). A run reads the file again and must find exactly those bytes; the
// program chunks and then the configuration part come from that copy, so
// what is uploaded belongs to what was programmed even when the file is
// replaced or its USB stick pulled once programming has begun.
class FirmwareImage final
{
    Q_DECLARE_TR_FUNCTIONS(FirmwareImage)

public:
    static constexpr int kHeaderSize = 15;
    static constexpr int kCopyBlock = 1024;
    // Far above any exchange's program and web interface; a bigger file is
    // refused as malformed rather than read into memory.
    static constexpr qint64 kMaxFileSize = qint64{64} << 20;

    std::uint16_t versionMajor = 0;
    std::uint16_t versionMinor = 0;
    std::uint32_t programSize = 0;
    std::uint32_t configSize = 0;

    // Reads the whole file with a handle of its own, checks the length and
    // keeps the content as the chosen file. A programming run already under
    // way is not touched.
    FirmwareResult ValidateFirmwareFile(const QString& path);
    // Starts what a programming run reads (ending an earlier one): the file
    // is read again and must equal the chosen file, if one was chosen;
    // otherwise this reading is the choice.
    FirmwareResult OpenForProgramming(const QString& path);

    bool IsOpen() const { return runOpen_; }
    void Close() { runOpen_ = false; }
    // Positions the run at the first program byte.
    bool SeekProgramStart();
    // Up to `count` bytes of the run from its position; 0 at the end.
    int ReadProgramChunk(char* buffer, int count);
    // Copies the run's configuration part (from memory) to `output` in
    // blocks of up to 1024 bytes. False, with nothing written, without a run
    // of the chosen file; false as well when a block is not written whole, so
    // that the count written is exactly the announced size on success.
    bool CopyConfigPart(QIODevice& output);

    // The chosen file (after a successful validation or opening).
    bool HasChosenFile() const { return !chosen_.sha256.isEmpty(); }
    qint64 ChosenFileSize() const { return chosen_.bytes.size(); }
    // Lower-case hexadecimal SHA-256 of the chosen file, empty without one.
    QString Sha256Text() const { return QString::fromLatin1(chosen_.sha256.toHex()); }

    // Texts of the second wizard page.
    QString VersionText() const;  // "%u.%02u"
    static QString SizeText(std::uint32_t bytes) { return tr("%1 bajtów").arg(bytes); }

private:
    struct Snapshot final
    {
        QString path;
        QByteArray bytes;
        QByteArray sha256;  // raw digest; empty: no snapshot
        std::uint32_t programSize = 0;
        std::uint32_t configSize = 0;
    };

    // Opens and reads `path` completely: header fields, length check (in 64
    // bits, so sizes that overflow 32 bits when added cannot pass), content.
    FirmwareResult Read(const QString& path, Snapshot* snapshot);

    Snapshot chosen_;
    Snapshot run_;
    bool runOpen_ = false;
    qint64 position_ = 0;
};

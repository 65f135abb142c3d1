#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

// Outcome of opening a firmware file; on failure, the message box to show.
struct FirmwareResult final
{
    bool ok = false;
    QString text;
    QString caption;
};

inline const QString kFirmwareOpenError = QStringLiteral("Nie mogę otworzyć pliku Firmware Centrali");
inline const QString kFirmwareOpenCaption = QStringLiteral("Błąd odczytu");
inline const QString kFirmwareSizeError =
    QStringLiteral("Plik Firmware Centrali ma nieporawidłowy rozmiar lub format");
inline const QString kFirmwareSizeCaption = QStringLiteral("Firmware nieprawidłowy");

// A firmware file (.nvf): a 15-byte little-endian header (3 reserved bytes,
// major and minor version, program size, configuration size), the program
// part for the boot loader and the configuration part for the FTP server.
// Well formed means exactly 15 + both sizes bytes long; nothing else is
// checked, and neither part is ever interpreted.
class FirmwareImage final
{
public:
    static constexpr int kHeaderSize = 15;
    static constexpr int kCopyBlock = 1024;

    std::uint16_t versionMajor = 0;
    std::uint16_t versionMinor = 0;
    std::uint32_t programSize = 0;
    std::uint32_t configSize = 0;

    // Reads the header with a handle of its own and checks the length; the
    // programming stream is never touched.
    FirmwareResult ValidateFirmwareFile(const QString& path);
    // Opens the stream a programming run reads from (closing an earlier one)
    // and checks the length; the stream stays open only on success.
    FirmwareResult OpenForProgramming(const QString& path);

    bool IsOpen() const { return stream_ != nullptr; }
    void Close() { stream_.reset(); }
    // Positions the stream at the first program byte.
    bool SeekProgramStart();
    // Up to `count` bytes from the stream's position; 0 at the end or on error.
    int ReadProgramChunk(char* buffer, int count);
    // Copies the configuration part to `output` in blocks of up to 1024
    // bytes; false as soon as a block is not written whole.
    bool CopyConfigPart(QIODevice& output);

    // Texts of the second wizard page.
    QString VersionText() const;  // "%u.%02u"
    static QString SizeText(std::uint32_t bytes) { return QStringLiteral("%1 bajtów").arg(bytes); }

private:
    // Reads the header and compares 15 + sizes (in 64 bits, so sizes that
    // overflow 32 bits when added cannot pass) with the file's length.
    FirmwareResult ReadHeaderAndCheck(QFile& file);

    std::unique_ptr<QFile> stream_;
};

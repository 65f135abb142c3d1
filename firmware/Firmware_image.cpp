#include "Firmware_image.h"

#include <QFileInfo>
#include <QtEndian>

namespace {

FirmwareResult OpenFailed()
{
    return {false, kFirmwareOpenError, kFirmwareOpenCaption};
}

FirmwareResult SizeWrong()
{
    return {false, kFirmwareSizeError, kFirmwareSizeCaption};
}

// A directory opens on some systems; it is not a firmware file. Unbuffered:
// reads follow the file as it is on disk, and the chunks are read in order
// anyway.
bool OpenRegularFile(QFile& file)
{
    return !QFileInfo(file.fileName()).isDir() && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

} // namespace

FirmwareResult FirmwareImage::ReadHeaderAndCheck(QFile& file)
{
    unsigned char header[kHeaderSize];
    const qint64 got = file.read(reinterpret_cast<char*>(header), kHeaderSize);
    if (got != kHeaderSize)
        return SizeWrong();
    versionMajor = qFromLittleEndian<std::uint16_t>(header + 3);
    versionMinor = qFromLittleEndian<std::uint16_t>(header + 5);
    programSize = qFromLittleEndian<std::uint32_t>(header + 7);
    configSize = qFromLittleEndian<std::uint32_t>(header + 11);
    const std::uint64_t expected = std::uint64_t{kHeaderSize} + programSize + configSize;
    if (file.size() < 0 || static_cast<std::uint64_t>(file.size()) != expected)
        return SizeWrong();
    return {true, {}, {}};
}

FirmwareResult FirmwareImage::ValidateFirmwareFile(const QString& path)
{
    QFile file(path);
    if (!OpenRegularFile(file))
        return OpenFailed();
    return ReadHeaderAndCheck(file);
}

FirmwareResult FirmwareImage::OpenForProgramming(const QString& path)
{
    stream_.reset();
    auto file = std::make_unique<QFile>(path);
    if (!OpenRegularFile(*file))
        return OpenFailed();
    FirmwareResult result = ReadHeaderAndCheck(*file);
    if (!result.ok)
        return result;
    file->seek(0);
    stream_ = std::move(file);
    return result;
}

bool FirmwareImage::SeekProgramStart()
{
    return stream_ && stream_->seek(kHeaderSize);
}

int FirmwareImage::ReadProgramChunk(char* buffer, int count)
{
    if (!stream_ || count <= 0)
        return 0;
    const qint64 got = stream_->read(buffer, count);
    return got > 0 ? static_cast<int>(got) : 0;
}

bool FirmwareImage::CopyConfigPart(QIODevice& output)
{
    if (!stream_ || !stream_->seek(qint64{kHeaderSize} + programSize))
        return false;
    char block[kCopyBlock];
    for (;;) {
        const qint64 got = stream_->read(block, kCopyBlock);
        if (got <= 0)
            return got == 0;
        if (output.write(block, got) != got)
            return false;
    }
}

QString FirmwareImage::VersionText() const
{
    return QStringLiteral("%1.%2").arg(versionMajor).arg(versionMinor, 2, 10, QLatin1Char('0'));
}

/*
 * Turns a firmware file into an in-memory copy with a SHA-256 and serves a programming run from
 * that copy. Choosing a file and opening it for a run both go through Read, and the digests of the
 * two readings decide whether the run may start. The seek, the chunk reads and the configuration
 * copy refuse until a run is open, and they share one position.
 */
#include "Firmware_image.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

FirmwareResult OpenFailed()
{
    return {false, FirmwareOpenErrorText(), FirmwareOpenCaption(), false};
}

// With a file chosen, headerRead true makes OpenForProgramming report a change; a file under 15
// bytes keeps this size error.
FirmwareResult SizeWrong(bool headerRead)
{
    return {false, FirmwareSizeErrorText(), FirmwareSizeCaption(), headerRead};
}

FirmwareResult Changed()
{
    return {false, FirmwareChangedText(), FirmwareChangedCaption(), true};
}

// A directory opens on some systems; it is not a firmware file.
bool OpenRegularFile(QFile& file)
{
    return !QFileInfo(file.fileName()).isDir() && file.open(QIODevice::ReadOnly);
}

} // namespace

FirmwareResult FirmwareImage::Read(const QString& path, Snapshot* snapshot)
{
    QFile file(path);
    if (!OpenRegularFile(file))
        return OpenFailed();
    unsigned char header[kHeaderSize];
    if (file.read(reinterpret_cast<char*>(header), kHeaderSize) != kHeaderSize)
        return SizeWrong(false);
    // These fields follow the latest header read, even of a file then refused; CopyConfigPart uses
    // the sizes kept in its snapshot.
    versionMajor = qFromLittleEndian<std::uint16_t>(header + 3);
    versionMinor = qFromLittleEndian<std::uint16_t>(header + 5);
    programSize = qFromLittleEndian<std::uint32_t>(header + 7);
    configSize = qFromLittleEndian<std::uint32_t>(header + 11);
    // In 32 bits, sizes 4294967295 and 1 would wrap to 15 and a bare header would match.
    const std::uint64_t expected = std::uint64_t{kHeaderSize} + programSize + configSize;
    if (file.size() < 0 || static_cast<std::uint64_t>(file.size()) != expected
        || expected > static_cast<std::uint64_t>(kMaxFileSize))
        return SizeWrong(true);
    // The length is checked again on the bytes themselves: the file may be
    // written to while we read it.
    QByteArray bytes(reinterpret_cast<const char*>(header), kHeaderSize);
    bytes.resize(static_cast<qsizetype>(expected));
    const qint64 rest = static_cast<qint64>(expected) - kHeaderSize;
    char extra = 0;
    // A header-only file has rest 0 and skips the first read. The extra read must hit the end: a
    // further byte or a read error refuses the file.
    if ((rest > 0 && file.read(bytes.data() + kHeaderSize, rest) != rest) || file.read(&extra, 1) != 0)
        return SizeWrong(true);
    snapshot->path = path;
    snapshot->sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    snapshot->bytes = std::move(bytes);
    snapshot->programSize = programSize;
    snapshot->configSize = configSize;
    return {true, {}, {}, true};
}

FirmwareResult FirmwareImage::ValidateFirmwareFile(const QString& path)
{
    Snapshot snapshot;
    const FirmwareResult result = Read(path, &snapshot);
    // A failed validation also drops the earlier choice.
    chosen_ = result.ok ? std::move(snapshot) : Snapshot{};
    return result;
}

FirmwareResult FirmwareImage::OpenForProgramming(const QString& path)
{
    // Closed before reading, so a failed opening leaves no run.
    runOpen_ = false;
    run_ = {};
    Snapshot snapshot;
    const FirmwareResult result = Read(path, &snapshot);
    // Cut short or grown since it was chosen: say that, not "wrong size".
    if (!result.ok)
        return HasChosenFile() && result.headerRead ? Changed() : result;
    // Changed since it was chosen (and shown): the user has to choose again.
    if (HasChosenFile() && snapshot.sha256 != chosen_.sha256)
        return Changed();
    if (!HasChosenFile())
        chosen_ = snapshot;
    run_ = std::move(snapshot);
    runOpen_ = true;
    // Position 0 is the header: SeekProgramStart must come before the first chunk.
    position_ = 0;
    return result;
}

bool FirmwareImage::SeekProgramStart()
{
    if (!runOpen_)
        return false;
    position_ = kHeaderSize;
    return true;
}

int FirmwareImage::ReadProgramChunk(char* buffer, int count)
{
    if (!runOpen_ || count <= 0 || position_ >= run_.bytes.size())
        return 0;
    // Stops only at the end of the file, not of the program: the caller caps count, so 50 program
    // bytes go out as 24, 24 and 2.
    const qint64 n = std::min<qint64>(count, run_.bytes.size() - position_);
    std::copy_n(run_.bytes.constData() + position_, n, buffer);
    position_ += n;
    return static_cast<int>(n);
}

bool FirmwareImage::CopyConfigPart(QIODevice& output)
{
    // The copy the program was written from, whatever has become of the
    // file since (a USB stick pulled after programming).
    if (!runOpen_ || run_.sha256 != chosen_.sha256)
        return false;
    const qint64 start = qint64{kHeaderSize} + run_.programSize;
    qint64 written = 0;
    // 2500 bytes go as 1024, 1024 and 452; an empty part writes nothing and succeeds.
    for (qint64 at = start; at < run_.bytes.size(); at += kCopyBlock) {
        const qint64 block = std::min<qint64>(kCopyBlock, run_.bytes.size() - at);
        const qint64 stored = output.write(run_.bytes.constData() + at, block);
        if (stored != block)
            return false;
        written += stored;
    }
    position_ = run_.bytes.size();
    return written == run_.configSize;
}

QString FirmwareImage::VersionText() const
{
    // 3 and 7 give "3.07"; a minor of 123 is not cut.
    return QStringLiteral("%1.%2").arg(versionMajor).arg(versionMinor, 2, 10, QLatin1Char('0'));
}

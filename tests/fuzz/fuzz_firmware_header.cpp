// Any file, however short, long or self-contradictory its header, is either
// accepted with sizes that add up to its length or refused with one of the
// two messages; and an accepted file streams exactly its parts.
#include "Firmware_image.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.nvf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    FirmwareImage image;
    const FirmwareResult checked = image.ValidateFirmwareFile(path);
    if (checked.ok) {
        if (std::uint64_t{15} + image.programSize + image.configSize != size)
            std::abort();
    } else if (checked.text != FirmwareSizeErrorText()) {
        std::abort();
    }
    const FirmwareResult opened = image.OpenForProgramming(path);
    if (opened.ok != checked.ok || image.IsOpen() != checked.ok)
        std::abort();
    if (opened.ok) {
        image.SeekProgramStart();
        char chunk[24];
        std::uint64_t program = 0;
        for (int n; (n = image.ReadProgramChunk(chunk, 24)) > 0;)
            program += static_cast<std::uint64_t>(n);
        QBuffer config;
        config.open(QIODevice::WriteOnly);
        if (!image.CopyConfigPart(config) || static_cast<std::uint64_t>(config.size()) != image.configSize)
            std::abort();
        if (program != std::uint64_t{image.programSize} + image.configSize)
            std::abort();  // read to the end of the file from the program start
    }
    return 0;
}

/*
 * Builds a Windows icon file in memory: a 6-byte header, one 16-byte directory entry per image,
 * then the images. The directory is sized up front, so each image is appended at the end while its
 * entry is filled in further up. Buffers start zeroed, and fields not written stay zero.
 */
#include "Icon_file.h"

#include <QtEndian>

#include <cstdint>

namespace {

void Put16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()) + at);
}

void Put32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()) + at);
}

QByteArray Image(const QImage& source)
{
    // Fixes the layout the loops below rely on: one QRgb per pixel, colours not multiplied by
    // alpha.
    const QImage icon = source.convertToFormat(QImage::Format_ARGB32);
    const int w = icon.width();
    const int h = icon.height();
    // One bit per pixel, padded to whole 32-bit words: 48 pixels give 79 / 32 * 4 = 8 bytes, not
    // 6.
    const int maskRow = (w + 31) / 32 * 4;
    QByteArray image(40 + 4 * w * h + maskRow * h, '\0');
    Put32(image, 0, 40);
    Put32(image, 4, static_cast<std::uint32_t>(w));
    Put32(image, 8, static_cast<std::uint32_t>(2 * h));  // colour rows and mask rows
    Put16(image, 12, 1);
    Put16(image, 14, 32);
    Put32(image, 20, static_cast<std::uint32_t>(image.size() - 40));
    qsizetype at = 40;
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
        for (int x = 0; x < w; ++x, at += 4) {
            image[at] = static_cast<char>(qBlue(row[x]));
            image[at + 1] = static_cast<char>(qGreen(row[x]));
            image[at + 2] = static_cast<char>(qRed(row[x]));
            image[at + 3] = static_cast<char>(qAlpha(row[x]));
        }
    }
    for (int y = h - 1; y >= 0; --y, at += maskRow) {
        const auto* row = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of the row.
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) == 0)
                image[at + x / 8] = static_cast<char>(image[at + x / 8] | (0x80 >> (x % 8)));
        }
    }
    return image;
}

} // namespace

QByteArray WriteIconFile(const std::vector<QImage>& icons)
{
    QByteArray file(6 + 16 * static_cast<qsizetype>(icons.size()), '\0');
    Put16(file, 2, 1);
    Put16(file, 4, static_cast<std::uint16_t>(icons.size()));
    for (size_t i = 0; i < icons.size(); ++i) {
        const QByteArray image = Image(icons[i]);
        const qsizetype entry = 6 + 16 * static_cast<qsizetype>(i);
        // One byte each; 256 and more are written as 0, as the format says.
        file[entry] = static_cast<char>(icons[i].width() & 0xFF);
        file[entry + 1] = static_cast<char>(icons[i].height() & 0xFF);
        Put16(file, entry + 4, 1);
        Put16(file, entry + 6, 32);
        Put32(file, entry + 8, static_cast<std::uint32_t>(image.size()));
        // The image's offset is the file's size before the append, so this must come first; with
        // 27 icons the first offset is 6 + 16 * 27 = 438.
        Put32(file, entry + 12, static_cast<std::uint32_t>(file.size()));
        file += image;
    }
    return file;
}

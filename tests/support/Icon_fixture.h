#pragma once

#include <QByteArray>
#include <QColor>
#include <QtEndian>

#include <cstdint>
#include <functional>
#include <vector>

// One icon of a generated icon file. Pixels are given top row first as
// 0xAARRGGBB; the file stores them bottom-up as blue, green, red, alpha.
struct TestIcon final
{
    int width = 0;
    int height = 0;
    std::function<QRgb(int x, int y)> pixel = [](int, int) { return qRgba(0, 0, 0, 255); };
    int bpp = 32;
    bool mask = true;  // the AND mask after the pixels
};

inline void Put16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()) + at);
}

inline void Put32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    qToLittleEndian(value, reinterpret_cast<uchar*>(bytes.data()) + at);
}

inline std::uint32_t Get32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// What Draw makes of an opaque icon pixel over anything: 255 / 256 of each
// channel.
inline QRgb Drawn(QRgb p)
{
    return qRgb((qRed(p) * 255) >> 8, (qGreen(p) * 255) >> 8, (qBlue(p) * 255) >> 8);
}

// Offsets of the fields the list reads.
inline qsizetype EntryAt(int index) { return 6 + 16 * index; }
inline qsizetype ImageAt(const QByteArray& file, int index) { return Get32(file, EntryAt(index) + 12); }

// An icon file with the images in directory order, no gaps.
inline QByteArray IconFile(const std::vector<TestIcon>& icons)
{
    QByteArray file(6 + 16 * static_cast<qsizetype>(icons.size()), '\0');
    Put16(file, 2, 1);
    Put16(file, 4, static_cast<std::uint16_t>(icons.size()));
    for (size_t i = 0; i < icons.size(); ++i) {
        const TestIcon& icon = icons[i];
        QByteArray image(40, '\0');
        Put32(image, 0, 40);
        Put32(image, 4, static_cast<std::uint32_t>(icon.width));
        Put32(image, 8, static_cast<std::uint32_t>(icon.height * 2));
        Put16(image, 12, 1);
        Put16(image, 14, static_cast<std::uint16_t>(icon.bpp));
        const int bytesPerPixel = icon.bpp / 8;
        const int rowBytes = icon.bpp == 32 ? icon.width * 4 : (icon.width * bytesPerPixel + 3) & ~3;
        for (int y = icon.height - 1; y >= 0; --y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < icon.width; ++x) {
                const QRgb p = icon.pixel(x, y);
                const char bgra[4] = {char(qBlue(p)), char(qGreen(p)), char(qRed(p)), char(qAlpha(p))};
                row.replace(x * bytesPerPixel, bytesPerPixel, bgra, bytesPerPixel);
            }
            image += row;
        }
        if (icon.mask)
            image += QByteArray(icon.height * ((icon.width + 31) / 32) * 4, '\0');

        const qsizetype entry = EntryAt(static_cast<int>(i));
        file[entry] = char(icon.width & 0xFF);
        file[entry + 1] = char(icon.height & 0xFF);
        Put16(file, entry + 4, 1);
        Put16(file, entry + 6, static_cast<std::uint16_t>(icon.bpp));
        Put32(file, entry + 8, static_cast<std::uint32_t>(image.size()));
        Put32(file, entry + 12, static_cast<std::uint32_t>(file.size()));
        file += image;
    }
    return file;
}

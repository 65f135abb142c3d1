/*
 * Builds firmware images in memory and writes them to disk for tests. Bytes joins the two parts
 * behind a Header that carries their real sizes, and Write stores those or any other bytes.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QtEndian>

#include <cstdint>

// A .nvf image: 15-byte header, program part, configuration part.
struct FirmwareFixture final
{
    QByteArray program;
    QByteArray config;
    std::uint16_t major = 2;
    std::uint16_t minor = 5;

    // The sizes are taken as given, so a test can make a header that disagrees with its parts.
    // Three bytes are read from reserved.
    static QByteArray Header(std::uint16_t major, std::uint16_t minor, std::uint32_t programSize,
                             std::uint32_t configSize, const char reserved[3] = "NVF")
    {
        QByteArray header(15, '\0');
        auto* h = reinterpret_cast<uchar*>(header.data());
        std::memcpy(h, reserved, 3);
        // Numbers are little-endian on any host: major 2 becomes 02 00 at offset 3.
        qToLittleEndian<std::uint16_t>(major, h + 3);
        qToLittleEndian<std::uint16_t>(minor, h + 5);
        qToLittleEndian<std::uint32_t>(programSize, h + 7);
        qToLittleEndian<std::uint32_t>(configSize, h + 11);
        return header;
    }

    // The same seed gives the same bytes, so a failure can be repeated.
    static QByteArray Random(int size, quint32 seed)
    {
        QRandomGenerator random(seed);
        QByteArray bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(256));
        return bytes;
    }

    QByteArray Bytes() const
    {
        return Header(major, minor, static_cast<std::uint32_t>(program.size()),
                      static_cast<std::uint32_t>(config.size()))
               + program + config;
    }

    // False if the file cannot be opened or takes fewer bytes than given.
    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
};

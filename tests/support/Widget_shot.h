#pragma once

// Pictures of widgets for pixel checks, the words a failed check prints, and
// pictures kept to look at afterwards.

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The widget as it paints itself, one opaque 32-bit pixel each.
inline QImage Shot(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every channel as a number, for messages that say where a picture differs.
inline QString Describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// A colour value as the forms store it (red in the lowest byte) as Qt sees it.
inline QRgb Rgb(std::uint32_t colour)
{
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The box of the pixels in `area` that are not `face`, leaving out `hole`.
inline QRect InkBox(const QImage& shot, const QRect& area, const QRect& hole, QRgb face)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!hole.contains(x, y) && shot.pixel(x, y) != face)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The largest difference of one channel.
inline int Difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The application palette for one test, put back at its end.
struct PaletteFor final
{
    explicit PaletteFor(const QPalette& palette) { QApplication::setPalette(palette); }
    ~PaletteFor() { QApplication::setPalette(saved); }
    QPalette saved = QApplication::palette();
};

// To look at a state a test reaches: with NORVANE_SHOT_DIR=folder the widget
// is saved there as `name`.png; without it nothing happens.
inline void SaveShot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("NORVANE_SHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

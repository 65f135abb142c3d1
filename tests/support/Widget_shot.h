#pragma once

// Pictures of widgets for pixel checks, the words a failed check prints, and
// pictures kept to look at afterwards.

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QImage>
#include <QList>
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

// For the caption checks: the palette they know the colours of (text
// (0, 96, 0), highlight (255, 255, 160), shadow (0, 0, 64), face grey), and a
// 240 x 60 button with a large bold face.
inline QPalette CaptionPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, QColor(128, 128, 128));
    palette.setColor(QPalette::ButtonText, QColor(0, 96, 0));
    palette.setColor(QPalette::Light, QColor(255, 255, 160));
    palette.setColor(QPalette::Dark, QColor(0, 0, 64));
    return palette;
}

inline void MakeCaptionLarge(QWidget& button)
{
    QFont font = button.font();
    font.setPixelSize(36);
    font.setBold(true);
    button.setFont(font);
    button.resize(240, 60);
}

// A caption drawn in `area` on a mid-grey face (128, 128, 128), in a face
// large enough for its strokes to hold pixels of the pen's own colour: with
// `dark` alone, or embossed, a copy in `light` one pixel lower right under the
// `dark` one. Glyph edges are antialiased, so the light copy is told by colour
// with room. Empty when so, else what was found.
inline QString CaptionPenFault(const QImage& shot, const QRect& area, QRgb dark, QRgb light, bool embossed)
{
    int darkPixels = 0;
    QList<QPoint> lightPixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            darkPixels += shot.pixel(x, y) == dark ? 1 : 0;
            if (Difference(shot.pixel(x, y), light) <= 24)
                lightPixels << QPoint(x, y);
        }
    }
    if (darkPixels < 20)
        return QStringLiteral("only %1 pixels in %2").arg(darkPixels).arg(Describe(dark));
    if (!embossed)
        return lightPixels.isEmpty() ? QString()
                                     : QStringLiteral("%1 pixels near %2").arg(lightPixels.size()).arg(Describe(light));
    if (lightPixels.isEmpty())
        return QStringLiteral("no pixel near %1").arg(Describe(light));
    // Where the light copy shows, the dark one lies over its upper left
    // neighbour: that pixel is well darker than the face.
    for (const QPoint& at : lightPixels) {
        const QRgb beside = shot.pixel(at - QPoint(1, 1));
        if (qRed(beside) + qGreen(beside) + qBlue(beside) >= 3 * 128 - 24)
            return QStringLiteral("light at (%1, %2) beside %3").arg(at.x()).arg(at.y()).arg(Describe(beside));
    }
    return {};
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

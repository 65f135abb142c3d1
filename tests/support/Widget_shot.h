#pragma once

// Pictures of widgets for pixel checks, the words a failed check prints, and
// pictures kept to look at afterwards.

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>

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

// To look at a state a test reaches: with NORVANE_SHOT_DIR=folder the widget
// is saved there as `name`.png; without it nothing happens.
inline void SaveShot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("NORVANE_SHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>

class QPainter;

// Colour values as the forms store them: an RGB value with red in the lowest
// byte, or a system colour (0x80000000 + the system colour number).
inline constexpr std::uint32_t clWindow = 0x80000005;

// A system colour from 0x80000001 to 0x80000018 becomes the RGB value of its
// counterpart in the application palette; any other value comes back as it is.
std::uint32_t ResolveColor(std::uint32_t color);

// A set of 32-bit icons with straight alpha, kept as one icon-file image and
// drawn blended over a background. Drawing composes the picture in a 24-bit
// work bitmap and copies it opaque to the destination, so the destination
// never sees an alpha channel.
//
// Canvases: the destination is a QPainter (its brush colour is the
// destination's background); a source canvas, when given, is an image that
// holds the background in the destination's coordinates. Buttons that paint
// into their own image pass that image as the source and a painter on it as
// the destination.
class TAlphaImageList final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int IconsCount READ IconsCount)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(bool UseDstCanvasColor READ UseDstCanvasColor WRITE SetUseDstCanvasColor)

public:
    struct LoadResult final
    {
        bool ok = true;
        QString error;
    };

    // The loader's two refusals, word for word.
    static const QString kFileCorrupted;
    static const QString kAll32bpp;

    explicit TAlphaImageList(QObject* owner = nullptr);

    int IconsCount() const { return FIconsCount; }
    std::uint32_t Color() const { return FColor; }
    void SetColor(std::uint32_t color) { FColor = color; }
    bool UseDstCanvasColor() const { return FUseDstCanvasColor; }
    void SetUseDstCanvasColor(bool use) { FUseDstCanvasColor = use; }

    // Replaces the set by an icon file (a resource path works too). On any
    // failure the list is left empty.
    LoadResult SetImages(const QString& fileName);
    // The same from bytes already in memory (an embedded set).
    LoadResult SetImagesData(const QByteArray& data);
    void Clear();

    // Image header of icon index inside the held data, or null when the index
    // has no icon. Headers and pixels of every held icon lie inside the data.
    const uchar* GetBmpHeader(int index) const;
    // (width, height) of the icon, (0, 0) for an index without an icon.
    QPoint GetIconSize(int index) const;

    // The stored Images property: a little-endian 32-bit length N and the N
    // bytes of the icon-file image. It is worth storing only when
    // ImagesStored(). A stored set is checked like a file: a damaged one
    // leaves the list empty and is reported.
    bool ImagesStored() const { return FIconsCount > 0; }
    LoadResult LoadCompProperty(QDataStream& stream);
    void StoreCompProperty(QDataStream& stream) const;

    void Draw(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index);
    void DrawShells(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index, int Width, int Height);
    void DrawBW(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index);
    // TintColor has red in its lowest byte.
    void DrawBWColorize(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index,
                        std::uint32_t TintColor);
    void DrawColorAdjust(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index, int HueLow,
                         int HueCoreLow, int HueCoreHigh, int HueHigh, float HueShift, float SaturationChange,
                         float LightnessChange);

    // H in degrees, S and L in percent.
    struct Hsl final
    {
        int H = 0;
        int S = 0;
        int L = 0;
    };
    static Hsl RGBToHSL(int red, int green, int blue);
    static float HueToChannel(float p, float q, float t);
    // h, s and l as fractions; the result has red in its lowest byte.
    static std::uint32_t HSLToRGB(float h, float s, float l);
    // Weight of hue H in the soft-edged range of DrawColorAdjust (bounds
    // already below 361): 0 outside it, 1 in its core.
    static float HueZoneWeight(int H, int HueLow, int HueCoreLow, int HueCoreHigh, int HueHigh);

private:
    struct IconPixels final
    {
        const uchar* first = nullptr;  // first stored pixel: bottom row, left
        int width = 0;
        int height = 0;
    };

    static LoadResult Check(const QByteArray& data);
    LoadResult Take(QByteArray data);
    IconPixels Pixels(int index) const;
    // Sizes WorkBitmap and lays the background into it; false when there is
    // nothing to draw.
    bool PrepareWork(const QImage* SrcCanvas, const QPainter& DstCanvas, int X, int Y, int width, int height);
    void CopyWork(QPainter& DstCanvas, int X, int Y) const;

    QByteArray IconData;
    QImage WorkBitmap;  // 24 bits per pixel: blue, green, red
    int FIconsCount = 0;
    std::uint32_t FColor = clWindow;
    bool FUseDstCanvasColor = true;
};

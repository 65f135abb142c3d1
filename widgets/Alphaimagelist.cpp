#include "Alphaimagelist.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kDirectoryStart = 6;
constexpr qsizetype kEntrySize = 16;
constexpr qsizetype kHeaderSize = 40;  // pixels follow here whatever the header's size field says
// No real icon is larger; beyond it a zero-area icon could still claim a side
// of 2^31 - 1 pixels and overflow the arithmetic of the controls laid out by it.
constexpr quint64 kMaxIconSide = 32767;

quint16 U16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
qint32 I32(const uchar* p) { return qFromLittleEndian<qint32>(p); }

const uchar* Bytes(const QByteArray& data) { return reinterpret_cast<const uchar*>(data.constData()); }

// Cuts towards zero; a value no int can hold (only reachable with amounts
// outside their documented limits) gives 0 instead of undefined behaviour.
int Trunc(double value)
{
    if (!(value > std::numeric_limits<int>::min() && value < std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(value);
}

// One channel of the float modes: the background mixed with a value by alpha.
uchar Mix(uchar background, float oneMinusA, float a, int value)
{
    return static_cast<uchar>(Trunc(double(background) * double(oneMinusA) + double(value) * double(a)));
}

// Upward distance round the colour circle.
int HueDistance(int from, int to) { return to >= from ? to - from : to - from + 360; }

QPalette::ColorRole SystemColorRole(int number, QPalette::ColorGroup& group)
{
    group = QPalette::Active;
    switch (number) {
    case 1: return QPalette::Dark;              // desktop
    case 2: return QPalette::Highlight;         // active caption
    case 3: group = QPalette::Inactive; return QPalette::Highlight;
    case 4: return QPalette::Window;            // menu
    case 5: return QPalette::Base;              // window
    case 6: return QPalette::Shadow;            // window frame
    case 7: return QPalette::WindowText;        // menu text
    case 8: return QPalette::Text;              // window text
    case 9: return QPalette::HighlightedText;   // caption text
    case 10: return QPalette::Window;           // active border
    case 11: return QPalette::Window;           // inactive border
    case 12: return QPalette::Mid;              // application workspace
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;           // button face
    case 16: return QPalette::Dark;             // button shadow
    case 17: group = QPalette::Disabled; return QPalette::Text;  // grey text
    case 18: return QPalette::ButtonText;
    case 19: group = QPalette::Inactive; return QPalette::HighlightedText;
    case 20: return QPalette::Light;            // button highlight
    case 21: return QPalette::Shadow;           // 3D dark shadow
    case 22: return QPalette::Midlight;         // 3D light
    case 23: return QPalette::ToolTipText;
    default: return QPalette::ToolTipBase;      // 24, tooltip background
    }
}

} // namespace

std::uint32_t ResolveColor(std::uint32_t color)
{
    if (color < 0x80000001u || color > 0x80000018u)
        return color;
    QPalette::ColorGroup group;
    const QPalette::ColorRole role = SystemColorRole(static_cast<int>(color - 0x80000000u), group);
    const QColor c = QGuiApplication::palette().color(group, role);
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

const QString TAlphaImageList::kFileCorrupted = QStringLiteral("File corrupted");
const QString TAlphaImageList::kAll32bpp = QStringLiteral("All icons must have 32bpp");

TAlphaImageList::TAlphaImageList(QObject* owner) : QObject(owner) {}

void TAlphaImageList::Clear()
{
    IconData.clear();
    FIconsCount = 0;
}

// Everything drawing reads later is proven to lie inside the data here, so
// neither a damaged file nor a damaged stored set is ever read past its end.
TAlphaImageList::LoadResult TAlphaImageList::Check(const QByteArray& data)
{
    const LoadResult corrupted{false, kFileCorrupted};
    const qsizetype size = data.size();
    if (size == 0)
        return {};
    // The stored form carries the length in 32 bits.
    if (size < kDirectoryStart || static_cast<quint64>(size) > 0xFFFFFFFFu)
        return corrupted;
    const uchar* base = Bytes(data);
    const int count = U16(base + 4);
    if (count == 0 || kDirectoryStart + kEntrySize * count > size)
        return corrupted;

    // Icon-file writers store the images in directory order, so the last one
    // ending inside the file stands for all of them.
    const uchar* last = base + kDirectoryStart + kEntrySize * (count - 1);
    if (quint64{U32(last + 12)} + U32(last + 8) > static_cast<quint64>(size))
        return corrupted;

    // Still, every image is checked on its own: the directory may lie.
    for (int i = 0; i < count; ++i) {
        const quint64 offset = U32(base + kDirectoryStart + kEntrySize * i + 12);
        if (offset + kHeaderSize > static_cast<quint64>(size))
            return corrupted;
        const uchar* header = base + offset;
        if (U16(header + 14) != 32)
            return {false, kAll32bpp};
        const qint32 width = I32(header + 4);
        const quint64 height = U32(header + 8) >> 1;
        if (width < 0 || static_cast<quint64>(width) > kMaxIconSide || height > kMaxIconSide)
            return corrupted;
        const quint64 pixelsRoom = (static_cast<quint64>(size) - offset - kHeaderSize) / 4;
        if (width != 0 && height > pixelsRoom / static_cast<quint64>(width))
            return corrupted;
    }
    return {};
}

TAlphaImageList::LoadResult TAlphaImageList::Take(QByteArray data)
{
    const LoadResult checked = Check(data);
    if (!checked.ok) {
        Clear();
        return checked;
    }
    IconData = std::move(data);
    FIconsCount = IconData.isEmpty() ? 0 : U16(Bytes(IconData) + 4);
    return checked;
}

TAlphaImageList::LoadResult TAlphaImageList::SetImages(const QString& fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString())};
    if (file.size() > 0xFFFFFFFF)
        return {false, kFileCorrupted};  // before reading gigabytes we could not store
    return Take(file.readAll());
}

TAlphaImageList::LoadResult TAlphaImageList::SetImagesData(const QByteArray& data)
{
    Clear();
    return Take(data);
}

const uchar* TAlphaImageList::GetBmpHeader(int index) const
{
    if (index < 0 || index >= FIconsCount)
        return nullptr;
    const uchar* base = Bytes(IconData);
    return base + U32(base + kDirectoryStart + kEntrySize * index + 12);
}

TAlphaImageList::IconPixels TAlphaImageList::Pixels(int index) const
{
    const uchar* header = GetBmpHeader(index);
    if (header == nullptr)
        return {};
    // Check() bounds both: the width is not negative and 4 * w * h fits the data.
    return {header + kHeaderSize, I32(header + 4), static_cast<int>(U32(header + 8) >> 1)};
}

QPoint TAlphaImageList::GetIconSize(int index) const
{
    const IconPixels icon = Pixels(index);
    return {icon.width, icon.height};
}

TAlphaImageList::LoadResult TAlphaImageList::LoadCompProperty(QDataStream& stream)
{
    Clear();
    const LoadResult corrupted{false, kFileCorrupted};
    uchar length[4];
    if (stream.readRawData(reinterpret_cast<char*>(length), 4) != 4) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return corrupted;
    }
    const quint32 n = qFromLittleEndian<quint32>(length);
    // Grow with the bytes that really arrive: a damaged length must not make
    // us allocate gigabytes up front.
    constexpr qsizetype kChunk = 1 << 16;
    QByteArray data;
    while (data.size() < static_cast<qsizetype>(n)) {
        const qsizetype old = data.size();
        const qsizetype want = std::min<qsizetype>(kChunk, static_cast<qsizetype>(n) - old);
        data.resize(old + want);
        if (stream.readRawData(data.data() + old, static_cast<int>(want)) != want) {
            stream.setStatus(QDataStream::ReadPastEnd);
            return corrupted;
        }
    }
    return Take(std::move(data));
}

void TAlphaImageList::StoreCompProperty(QDataStream& stream) const
{
    uchar length[4];
    qToLittleEndian(static_cast<quint32>(IconData.size()), length);
    stream.writeRawData(reinterpret_cast<const char*>(length), 4);
    // Chunks keep every write within an int, whatever the set's size.
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype at = 0; at < IconData.size(); at += kChunk)
        stream.writeRawData(IconData.constData() + at, static_cast<int>(std::min(kChunk, IconData.size() - at)));
}

bool TAlphaImageList::PrepareWork(const QImage* SrcCanvas, const QPainter& DstCanvas, int X, int Y, int width,
                                  int height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (WorkBitmap.width() != width || WorkBitmap.height() != height)
        WorkBitmap = QImage(width, height, QImage::Format_BGR888);
    if (WorkBitmap.isNull())
        return false;

    if (SrcCanvas != nullptr) {
        // Parts of the rectangle outside the source come out black.
        QImage part = SrcCanvas->copy(QRect(X, Y, width, height));
        if (part.size() != WorkBitmap.size()) {
            WorkBitmap.fill(0);
        } else {
            if (part.format() != QImage::Format_BGR888)
                part = part.convertToFormat(QImage::Format_BGR888);
            for (int y = 0; y < height; ++y)
                std::memcpy(WorkBitmap.scanLine(y), part.constScanLine(y), static_cast<size_t>(width) * 3);
        }
        return true;
    }

    uchar blue, green, red;
    if (FUseDstCanvasColor) {
        const QColor c = DstCanvas.brush().color().toRgb();
        blue = static_cast<uchar>(c.blue());
        green = static_cast<uchar>(c.green());
        red = static_cast<uchar>(c.red());
    } else {
        const std::uint32_t c = ResolveColor(FColor);
        blue = static_cast<uchar>(c >> 16);
        green = static_cast<uchar>(c >> 8);
        red = static_cast<uchar>(c);
    }
    for (int y = 0; y < height; ++y) {
        uchar* row = WorkBitmap.scanLine(y);
        for (int x = 0; x < width; ++x, row += 3) {
            row[0] = blue;
            row[1] = green;
            row[2] = red;
        }
    }
    return true;
}

void TAlphaImageList::CopyWork(QPainter& DstCanvas, int X, int Y) const
{
    DstCanvas.save();
    DstCanvas.setCompositionMode(QPainter::CompositionMode_Source);
    DstCanvas.drawImage(QPoint(X, Y), WorkBitmap);
    DstCanvas.restore();
}

namespace {

// Calls mix(work pixel, icon pixel) for every pixel of an icon-sized work
// bitmap; the icon is stored bottom-up without row padding.
template <typename Mixer>
void BlendRows(QImage& work, const uchar* first, int width, int height, Mixer mix)
{
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        uchar* dst = work.scanLine(y);
        const uchar* src = first + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x, dst += 3, src += 4)
            mix(dst, src);
    }
}

// Draw's blend divides by 256 for speed, which would also darken the
// background under a fully transparent pixel by one unit: those are skipped,
// so the frame round an icon stays invisible.
void BlendInteger(uchar* b, const uchar* s)
{
    const int a = s[3];
    if (a == 0)
        return;
    for (int c = 0; c < 3; ++c)
        b[c] = static_cast<uchar>((b[c] * (255 - a) + s[c] * a) >> 8);
}

} // namespace

void TAlphaImageList::Draw(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index)
{
    const IconPixels icon = Pixels(Index);
    if (!PrepareWork(SrcCanvas, DstCanvas, X, Y, icon.width, icon.height))
        return;
    BlendRows(WorkBitmap, icon.first, icon.width, icon.height, BlendInteger);
    CopyWork(DstCanvas, X, Y);
}

void TAlphaImageList::DrawShells(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index, int Width,
                                 int Height)
{
    const IconPixels icon = Pixels(Index);
    if (icon.width <= 0 || icon.height <= 0)
        return;
    if (!PrepareWork(SrcCanvas, DstCanvas, X, Y, Width, Height))
        return;
    const size_t stride = static_cast<size_t>(icon.width) * 4;
    for (int y = 0; y < Height; ++y) {
        uchar* b = WorkBitmap.scanLine(y);
        // Tiles are anchored at the top-left corner.
        const uchar* row = icon.first + stride * static_cast<size_t>(icon.height - 1 - y % icon.height);
        for (int x = 0; x < Width; ++x, b += 3) {
            BlendInteger(b, row + static_cast<size_t>(x % icon.width) * 4);
        }
    }
    CopyWork(DstCanvas, X, Y);
}

void TAlphaImageList::DrawBW(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index)
{
    const IconPixels icon = Pixels(Index);
    if (!PrepareWork(SrcCanvas, DstCanvas, X, Y, icon.width, icon.height))
        return;
    BlendRows(WorkBitmap, icon.first, icon.width, icon.height, [](uchar* b, const uchar* s) {
        const int grey = (s[0] + s[1] + s[2]) / 3;
        const float a = s[3] / 255.0f;
        const float keep = 1.0f - a;
        for (int c = 0; c < 3; ++c)
            b[c] = Mix(b[c], keep, a, grey);
    });
    CopyWork(DstCanvas, X, Y);
}

void TAlphaImageList::DrawBWColorize(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index,
                                     std::uint32_t TintColor)
{
    const IconPixels icon = Pixels(Index);
    if (!PrepareWork(SrcCanvas, DstCanvas, X, Y, icon.width, icon.height))
        return;
    // Work bytes run blue, green, red; the tint has red lowest.
    const int tint[3] = {static_cast<int>((TintColor >> 16) & 0xFF), static_cast<int>((TintColor >> 8) & 0xFF),
                         static_cast<int>(TintColor & 0xFF)};
    BlendRows(WorkBitmap, icon.first, icon.width, icon.height, [&tint](uchar* b, const uchar* s) {
        const int grey = (s[0] + s[1] + s[2]) / 3;
        const float t = (128 - std::abs(grey - 128)) / 128.0f;
        const float a = s[3] / 255.0f;
        const float keep = 1.0f - a;
        for (int c = 0; c < 3; ++c) {
            const int tinted = Trunc(double(grey) * double(1.0f - t) + double(tint[c]) * double(t));
            b[c] = Mix(b[c], keep, a, tinted);
        }
    });
    CopyWork(DstCanvas, X, Y);
}

void TAlphaImageList::DrawColorAdjust(const QImage* SrcCanvas, QPainter& DstCanvas, int X, int Y, int Index,
                                      int HueLow, int HueCoreLow, int HueCoreHigh, int HueHigh, float HueShift,
                                      float SaturationChange, float LightnessChange)
{
    const IconPixels icon = Pixels(Index);
    if (!PrepareWork(SrcCanvas, DstCanvas, X, Y, icon.width, icon.height))
        return;
    HueLow %= 361;
    HueCoreLow %= 361;
    HueCoreHigh %= 361;
    HueHigh %= 361;
    BlendRows(WorkBitmap, icon.first, icon.width, icon.height, [&](uchar* b, const uchar* s) {
        Hsl hsl = RGBToHSL(s[2], s[1], s[0]);
        // Each step is cut to whole units before the next one uses it.
        const float k = HueZoneWeight(hsl.H, HueLow, HueCoreLow, HueCoreHigh, HueHigh);
        hsl.S = Trunc(hsl.S * (1.0f - k * std::fabs(LightnessChange) * 0.01f));
        hsl.L = Trunc(hsl.L + k * LightnessChange);
        const float sigma = SaturationChange * 0.01f;
        hsl.S = Trunc(hsl.S + k * sigma * (SaturationChange > 0 ? 100 - hsl.S : hsl.S));
        hsl.H = Trunc(hsl.H + k * HueShift);
        if (hsl.H < 0)
            hsl.H += 360;
        if (hsl.H > 360)
            hsl.H -= 360;
        hsl.L = std::clamp(hsl.L, 0, 100);
        const std::uint32_t rgb = HSLToRGB(hsl.H * (1.0f / 360.0f), hsl.S * 0.01f, hsl.L * 0.01f);
        const int adjusted[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                 static_cast<int>(rgb & 0xFF)};
        const float a = s[3] / 255.0f;
        const float keep = 1.0f - a;
        for (int c = 0; c < 3; ++c)
            b[c] = Mix(b[c], keep, a, adjusted[c]);
    });
    CopyWork(DstCanvas, X, Y);
}

float TAlphaImageList::HueZoneWeight(int H, int HueLow, int HueCoreLow, int HueCoreHigh, int HueHigh)
{
    // A zone whose end lies below its start wraps past 360 to 0.
    const auto ratio = [](int part, int whole) { return whole == 0 ? 0.0f : float(part) / float(whole); };
    if (HueLow != HueCoreLow) {
        const bool in = HueCoreLow >= HueLow ? (H >= HueLow && H < HueCoreLow) : (H >= HueLow || H < HueCoreLow);
        if (in)
            return ratio(HueDistance(HueLow, H), HueDistance(HueLow, HueCoreLow));
    }
    const bool core =
        HueCoreHigh >= HueCoreLow ? (H >= HueCoreLow && H <= HueCoreHigh) : (H >= HueCoreLow || H <= HueCoreHigh);
    if (core)
        return 1.0f;
    if (HueCoreHigh != HueHigh) {
        const bool in = HueHigh >= HueCoreHigh ? (H > HueCoreHigh && H <= HueHigh) : (H > HueCoreHigh || H <= HueHigh);
        if (in)
            return ratio(HueDistance(H, HueHigh), HueDistance(HueCoreHigh, HueHigh));
    }
    return 0.0f;
}

TAlphaImageList::Hsl TAlphaImageList::RGBToHSL(int red, int green, int blue)
{
    const float r = red / 255.0f;
    const float g = green / 255.0f;
    const float b = blue / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float l = (max + min) / 2;
    Hsl hsl;
    hsl.L = Trunc(l * 100 + 0.5f);
    if (max == min)
        return hsl;
    const float delta = max - min;
    const float s = l < 0.5f ? delta / (max + min) : delta / (2 - max - min);
    float h;
    if (max == r)
        h = (g - b) / delta;
    else if (max == g)
        h = 2 + (b - r) / delta;
    else
        h = 4 + (r - g) / delta;
    hsl.H = Trunc(h * 60 + 0.5f);
    if (hsl.H < 0)
        hsl.H += 360;
    hsl.S = Trunc(s * 100 + 0.5f);
    return hsl;
}

float TAlphaImageList::HueToChannel(float p, float q, float t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0f / 3.0f - t) * 6;
    return p;
}

std::uint32_t TAlphaImageList::HSLToRGB(float h, float s, float l)
{
    const float q = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    const auto channel = [&](float t) { return static_cast<std::uint32_t>(Trunc(255 * HueToChannel(p, q, t)) & 0xFF); };
    return channel(h + 1.0f / 3.0f) | channel(h) << 8 | channel(h - 1.0f / 3.0f) << 16;
}

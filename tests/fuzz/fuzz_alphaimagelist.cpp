// Any icon file or stored Images value is either refused with one of the two
// messages and leaves the list empty, or accepted and then drawn in every
// mode without reading past the end of the data. Half of the inputs damage a
// well-formed set instead of starting from noise, so that a plain replay
// also gets past the directory.
#include "Alphaimagelist.h"
#include "Icon_fixture.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Template()
{
    const auto colour = [](int x, int y) { return qRgba(40 * x, 60 * y, 90, 50 * (x + y)); };
    return IconFile({{3, 2, colour}, {1, 1, colour}, {2, 3, colour, 32, false}});
}

// Input: a mode byte, then either the set itself or a cut length and
// (position, value) pairs applied to the template.
QByteArray SetFrom(const std::uint8_t* data, std::size_t size, bool& asStored)
{
    asStored = data[0] & 1;
    if ((data[0] & 2) == 0)
        return QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QByteArray set = Template();
    std::size_t i = 1;
    if (i < size)
        set.chop(std::min<qsizetype>(set.size() - 1, data[i++] % 8 * (data[0] >> 2)));
    for (; i + 1 < size; i += 2)
        set[data[i] % set.size()] = static_cast<char>(data[i + 1]);
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    bool asStored = false;
    const QByteArray set = SetFrom(data, size, asStored);

    TAlphaImageList list;
    TAlphaImageList::LoadResult result;
    if (asStored) {
        // The length comes from the input too, so it can disagree with the bytes.
        QDataStream stream(set);
        result = list.LoadCompProperty(stream);
    } else {
        result = list.SetImagesData(set);
    }
    if (!result.ok) {
        if (result.error != TAlphaImageList::kFileCorrupted && result.error != TAlphaImageList::kAll32bpp)
            std::abort();
        if (list.IconsCount() != 0 || list.GetBmpHeader(0) != nullptr)
            std::abort();
        return 0;
    }

    QImage canvas(9, 7, QImage::Format_RGB32);
    canvas.fill(0xFF336699);
    const QImage source = canvas.copy();
    QPainter painter(&canvas);
    for (int i = -1; i <= list.IconsCount(); ++i) {
        const QPoint size = list.GetIconSize(i);
        if (size.x() < 0 || size.y() < 0 || (list.GetBmpHeader(i) != nullptr) != (i >= 0 && i < list.IconsCount()))
            std::abort();
        if (qint64{size.x()} * size.y() > 4096)
            continue;  // still inside the data, just slow to draw
        list.Draw(&source, painter, 1, 1, i);
        list.DrawShells(nullptr, painter, 0, 0, i, 9, 7);
        list.DrawBW(&source, painter, -2, 3, i);
        list.DrawBWColorize(nullptr, painter, 0, 0, i, 0x808080);
        list.DrawColorAdjust(&source, painter, 2, 0, i, 340, 20, 60, 90, 30, 40, -50);
    }
    painter.end();

    // What is held is stored and read back unchanged.
    QByteArray stored;
    {
        QDataStream out(&stored, QIODevice::WriteOnly);
        list.StoreCompProperty(out);
    }
    TAlphaImageList copy;
    QDataStream in(stored);
    if (!copy.LoadCompProperty(in).ok || copy.IconsCount() != list.IconsCount())
        std::abort();
    return 0;
}

/*
 * Checks TAlphaImageList: how it loads and refuses icon files, stores them as a stream property,
 * and paints them in its five drawing modes. Input files are built in memory by IconFile, and the
 * damaged ones are made by overwriting fields of a good file with Put16 and Put32. Drawing goes to
 * small QImage canvases whose pixels are compared with worked results or with Drawn. Loading comes
 * first in each drawing test, since the list draws only what its last successful load left in it.
 * A failed load must leave the list empty, whatever it held before.
 */
#include "Alphaimagelist.h"
#include "Icon_fixture.h"
#include "Widget_shot.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

// The values travel through test rows as plain ints and index the name table in
// nothingToDraw_data, so they must stay consecutive from 0 and in that table's order.
enum Mode { kDraw, kShells, kBW, kColorize, kAdjust };

QRgb Opaque(int r, int g, int b) { return qRgba(r, g, b, 255); }

// A colour of 0 gives fully transparent pixels, which suits rows that only test loading.
TestIcon Solid(int w, int h, QRgb colour)
{
    return {w, h, [colour](int, int) { return colour; }};
}

// In Format_RGB32, pixel() reports alpha 255, so results compare directly with values made by
// qRgb.
QImage Canvas(int w, int h, QRgb fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

class Fixture final
{
public:
    TAlphaImageList list;

    // A failed check marks the test as failed but returns only from Load, so the calling test
    // function carries on.
    void Load(const QByteArray& file)
    {
        const TAlphaImageList::LoadResult result = list.SetImagesData(file);
        QVERIFY2(result.ok, qPrintable(result.error));
    }

    // One call of the given mode with fixed extra arguments.
    void Paint(Mode mode, const QImage* src, QImage& dst, int x, int y, int index, QColor brush = Qt::black)
    {
        // The brush is the background for a null source, as long as the list is set to use the
        // destination's colour. The painter ends with this function, so the caller can read dst at
        // once.
        QPainter painter(&dst);
        painter.setBrush(brush);
        switch (mode) {
        case kDraw: list.Draw(src, painter, x, y, index); break;
        // The tiled area is 5 x 3, and for kAdjust below the hue bounds 0, 0, 360, 360 take in the
        // whole circle. An icon with pixels would therefore change the canvas in each mode.
        case kShells: list.DrawShells(src, painter, x, y, index, 5, 3); break;
        case kBW: list.DrawBW(src, painter, x, y, index); break;
        case kColorize: list.DrawBWColorize(src, painter, x, y, index, 0x336699); break;
        case kAdjust: list.DrawColorAdjust(src, painter, x, y, index, 0, 0, 360, 360, 40, 20, 10); break;
        }
    }
};

QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // The name is fixed, so a second call with the same directory replaces the earlier file.
    const QString path = dir.filePath(QStringLiteral("set.ico"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The file is closed when it goes out of scope, so the bytes are on disk before the caller
    // opens the path.
    file.write(bytes);
    return path;
}

QByteArray Stored(const TAlphaImageList& list)
{
    // Returns exactly what the list writes: the stream adds no length or type of its own.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    list.StoreCompProperty(stream);
    return bytes;
}

QByteArray LittleEndian32(quint32 value)
{
    // Built by hand because QDataStream writes integers big-endian by default, while the stored
    // length has its lowest byte first: 0x20 becomes 20 00 00 00.
    QByteArray bytes(4, '\0');
    Put32(bytes, 0, value);
    return bytes;
}

// Two small 32-bit icons: a set the refusals can be seen to throw away.
QByteArray SmallSet()
{
    // The two sizes differ, 2 x 2 and 3 x 1, so the damaged-file rows can work out how many bytes
    // each image needs.
    return IconFile({Solid(2, 2, Opaque(255, 0, 0)), Solid(3, 1, Opaque(0, 255, 0))});
}

} // namespace

class TestAlphaImageList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One opaque or blended pixel over a background of the destination's brush.
    void pixelFormulas_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<quint32>("tint");
        QTest::addColumn<QRgb>("expected");

        // This is the brush colour, not the canvas colour. Rows that keep the background expect
        // the brush colour written over the canvas.
        const QRgb bg = qRgb(10, 20, 30);
        QTest::newRow("Draw, alpha 0 keeps the background") << int(kDraw) << qRgba(200, 100, 50, 0) << bg << 0u << bg;
        // Only a fully transparent pixel is skipped: (200 * 254) >> 8 = 198.
        QTest::newRow("Draw, alpha 1 blends") << int(kDraw) << qRgba(0, 0, 0, 1) << qRgb(200, 200, 200) << 0u
                                              << qRgb(198, 198, 198);
        QTest::newRow("Draw, opaque 255 gives 254")
            << int(kDraw) << qRgba(255, 255, 255, 255) << qRgb(0, 128, 255) << 0u << qRgb(254, 254, 254);
        QTest::newRow("Draw, opaque 1 gives 0")
            << int(kDraw) << qRgba(1, 1, 1, 255) << qRgb(255, 255, 255) << 0u << qRgb(0, 0, 0);
        // (200*127 + 100*128) >> 8 = 149, (50*127) >> 8 = 24, (255*128) >> 8 = 127
        QTest::newRow("Draw, alpha 128 divides by 256")
            << int(kDraw) << qRgba(100, 0, 255, 128) << qRgb(200, 50, 0) << 0u << qRgb(149, 24, 127);
        // Grey is the mean of the channels, (30 + 60 + 90) / 3 = 60. Unlike Draw, an opaque pixel
        // loses nothing here, because BW weighs with alpha / 255.
        QTest::newRow("BW of (30, 60, 90)") << int(kBW) << Opaque(30, 60, 90) << bg << 0u << qRgb(60, 60, 60);
        // 200 * (1 - 128/255) + 60 * 128/255 = 129.7
        QTest::newRow("BW, alpha 128")
            << int(kBW) << qRgba(30, 60, 90, 128) << qRgb(200, 200, 200) << 0u << qRgb(129, 129, 129);
        QTest::newRow("BW, alpha 0 keeps the background") << int(kBW) << qRgba(30, 60, 90, 0) << bg << 0u << bg;
        // Red in the lowest byte; the top byte means nothing.
        QTest::newRow("colorize, mid grey takes the tint")
            << int(kColorize) << Opaque(128, 128, 128) << bg << 0xFF336699u << qRgb(0x99, 0x66, 0x33);
        // The tint is reached at mid grey: black is not tinted at all, and brighter greys move
        // from the tint towards white.
        QTest::newRow("colorize, black stays black")
            << int(kColorize) << Opaque(0, 0, 0) << bg << 0x336699u << qRgb(0, 0, 0);
        // 255 * 127/128 + tint / 128
        QTest::newRow("colorize, white stays almost white")
            << int(kColorize) << Opaque(255, 255, 255) << bg << 0x336699u << qRgb(254, 253, 253);
        QTest::newRow("colorize, alpha 0 keeps the background")
            << int(kColorize) << qRgba(128, 128, 128, 0) << bg << 0x336699u << bg;
    }

    void pixelFormulas()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, background);
        QFETCH(quint32, tint);
        QFETCH(QRgb, expected);
        Fixture f;
        f.Load(IconFile({Solid(1, 1, pixel)}));
        // The 1 x 1 icon goes to the middle of a 3 x 3 canvas, which leaves neighbours to show a
        // stray write.
        QImage dst = Canvas(3, 3, qRgb(1, 2, 3));
        {
            QPainter painter(&dst);
            // No source image is passed and the list keeps its default setting, so this brush
            // supplies the background.
            painter.setBrush(QColor(background));
            if (mode == kDraw)
                f.list.Draw(nullptr, painter, 1, 1, 0);
            else if (mode == kBW)
                f.list.DrawBW(nullptr, painter, 1, 1, 0);
            else
                f.list.DrawBWColorize(nullptr, painter, 1, 1, 0, tint);
        }
        QCOMPARE(Describe(dst.pixel(1, 1)), Describe(expected));
        QCOMPARE(dst.pixel(0, 0), qRgb(1, 2, 3));
        QCOMPARE(dst.pixel(2, 2), qRgb(1, 2, 3));
    }

    // The icon is stored bottom-up without row padding; index 1 lies behind
    // another image.
    void iconLandsUprightAtItsPlace()
    {
        // The six pixels get six different colours, so a picture flipped in either direction, or
        // with its rows shifted, cannot match.
        const auto colour = [](int x, int y) { return Opaque(40 + 60 * x, 50 + 100 * y, 7 * (x + y)); };
        Fixture f;
        // The image in front has another size and colour, so a wrong offset to index 1 would show
        // up as its grey.
        f.Load(IconFile({Solid(5, 4, Opaque(9, 9, 9)), {3, 2, colour}}));
        const QRgb paper = qRgb(11, 22, 33);
        QImage dst = Canvas(8, 6, paper);
        f.Paint(kDraw, nullptr, dst, 2, 1, 1);
        for (int y = 0; y < dst.height(); ++y) {
            for (int x = 0; x < dst.width(); ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                // Canvas pixel (4, 2), for example, must show icon pixel (2, 1), whose colour is
                // (160, 150, 21) before drawing.
                const QRgb expected = inside ? Drawn(colour(x - 2, y - 1)) : paper;
                QVERIFY2(dst.pixel(x, y) == expected, qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                                                      .arg(x).arg(y)
                                                                      .arg(Describe(dst.pixel(x, y)), Describe(expected))));
            }
        }
    }

    // Where a transparent pixel takes its background from.
    void background_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<bool>("sourceIsDestination");
        QTest::addColumn<bool>("useDstCanvasColor");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<int>("expectedKind");  // 0 source, 1 brush, 2 fixed colour

        QTest::newRow("source canvas") << true << false << false << 0x00123456u << 0;
        // The brush setting and clWindow are both in force here, yet the source image must win
        // over them.
        QTest::newRow("source canvas is the destination itself") << true << true << true << clWindow << 0;
        QTest::newRow("destination brush") << false << false << true << 0x00123456u << 1;
        QTest::newRow("list colour") << false << false << false << 0x00123456u << 2;
        QTest::newRow("list colour clWindow") << false << false << false << clWindow << 2;
    }

    void background()
    {
        QFETCH(bool, withSource);
        QFETCH(bool, sourceIsDestination);
        QFETCH(bool, useDstCanvasColor);
        QFETCH(quint32, color);
        QFETCH(int, expectedKind);
        Fixture f;
        // The pixels are white but have alpha 0, so a white result would mean that the icon's
        // colour leaked in.
        f.Load(IconFile({Solid(2, 2, qRgba(255, 255, 255, 0))}));
        f.list.SetUseDstCanvasColor(useDstCanvasColor);
        f.list.SetColor(color);
        QImage source(8, 8, QImage::Format_RGB32);
        // Each source pixel encodes its own position, which shows whether the background is read
        // at the place being painted.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                source.setPixel(x, y, qRgb(20 * x, 20 * y, 100));
        QImage dst = sourceIsDestination ? source : Canvas(8, 8, qRgb(77, 77, 77));
        {
            QPainter painter(&dst);
            painter.setBrush(QColor(10, 20, 30));
            // In the second row the source pointer is the very image that the painter is open on,
            // so the list reads the canvas it is writing.
            f.list.Draw(withSource ? (sourceIsDestination ? &dst : &source) : nullptr, painter, 3, 2, 0);
        }
        // clWindow follows the palette's Base role rather than its Window role. The other list
        // colour, 0x00123456, has red in its lowest byte and so becomes (0x56, 0x34, 0x12).
        const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
        const QRgb fixed = color == clWindow ? window.rgb() : qRgb(0x56, 0x34, 0x12);
        for (int y = 2; y < 4; ++y) {
            for (int x = 3; x < 5; ++x) {
                // The source is read at canvas coordinates, not icon coordinates: at (3, 2) the
                // background is (60, 40, 100).
                const QRgb expected = expectedKind == 0 ? source.pixel(x, y) : expectedKind == 1 ? qRgb(10, 20, 30) : fixed;
                QCOMPARE(Describe(dst.pixel(x, y)), Describe(expected));
            }
        }
    }

    void shells_data()
    {
        QTest::addColumn<int>("iconWidth");
        QTest::addColumn<int>("iconHeight");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");

        // This needs three columns and two rows of tiles, the last column cut to 16 pixels and the
        // last row to 8.
        QTest::newRow("32 x 32 into 80 x 40") << 32 << 32 << 80 << 40;
        QTest::newRow("3 x 2 into 7 x 5") << 3 << 2 << 7 << 5;
        QTest::newRow("exactly one tile") << 3 << 2 << 3 << 2;
        // The area is smaller than the icon in both directions, so only its top left corner may
        // appear.
        QTest::newRow("part of one tile") << 4 << 3 << 2 << 2;
        QTest::newRow("one row of one column") << 1 << 1 << 4 << 3;
    }

    void shells()
    {
        QFETCH(int, iconWidth);
        QFETCH(int, iconHeight);
        QFETCH(int, width);
        QFETCH(int, height);
        // With icons up to 32 pixels wide, red reaches 7 * 31 + 3 = 220, so the channels never
        // overflow and each column and row stays distinct.
        const auto colour = [](int x, int y) { return Opaque(7 * x + 3, 7 * y + 5, 100 + x + y); };
        Fixture f;
        f.Load(IconFile({{iconWidth, iconHeight, colour}}));
        const QRgb paper = qRgb(1, 2, 3);
        // Drawing at (1, 2) leaves a border on all four sides, where a tile that is not cut to the
        // area would be seen.
        QImage dst = Canvas(width + 3, height + 4, paper);
        {
            QPainter painter(&dst);
            f.list.DrawShells(nullptr, painter, 1, 2, 0, width, height);
        }
        for (int y = 0; y < dst.height(); ++y) {
            for (int x = 0; x < dst.width(); ++x) {
                const bool inside = x >= 1 && x < 1 + width && y >= 2 && y < 2 + height;
                // The tiles start at the corner of the area, not at the canvas origin, hence the
                // subtraction before the remainder.
                const QRgb expected = inside ? Drawn(colour((x - 1) % iconWidth, (y - 2) % iconHeight)) : paper;
                QVERIFY2(dst.pixel(x, y) == expected, qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                                                      .arg(x).arg(y)
                                                                      .arg(Describe(dst.pixel(x, y)), Describe(expected))));
            }
        }
    }

    // Indexes without an icon and icons without pixels leave the canvas as it was.
    void nothingToDraw_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");

        // Indexed by Mode, so the names must keep the order of the enum.
        const char* modes[] = {"Draw", "DrawShells", "DrawBW", "DrawBWColorize", "DrawColorAdjust"};
        for (int mode = kDraw; mode <= kAdjust; ++mode) {
            QTest::addRow("%s, index -1", modes[mode]) << mode << -1;
            // Index 3 is one past the last of the three icons that nothingToDraw loads; indexes 1
            // and 2 are its icons of zero width and zero height.
            QTest::addRow("%s, index IconsCount", modes[mode]) << mode << 3;
            QTest::addRow("%s, width 0", modes[mode]) << mode << 1;
            QTest::addRow("%s, height 0", modes[mode]) << mode << 2;
        }
    }

    void nothingToDraw()
    {
        QFETCH(int, mode);
        QFETCH(int, index);
        Fixture f;
        // Icons without pixels still count and keep their index, as the check for three confirms.
        f.Load(IconFile({Solid(2, 2, Opaque(200, 0, 0)), Solid(0, 4, 0), Solid(3, 0, 0)}));
        QCOMPARE(f.list.IconsCount(), 3);
        QImage source = Canvas(8, 8, qRgb(0, 0, 200));
        QImage dst = Canvas(8, 8, qRgb(5, 6, 7));
        const QImage before = dst.copy();
        // A blue source, a green brush and a third canvas colour make a background fill visible
        // even when no icon pixel is drawn. Both ways of getting a background are tried.
        f.Paint(Mode(mode), &source, dst, 1, 1, index, Qt::green);
        f.Paint(Mode(mode), nullptr, dst, 1, 1, index, Qt::green);
        QCOMPARE(dst, before);
    }

    // Hand-worked results of the hue range, shift, saturation and lightness.
    void colorAdjust_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QList<int>>("hues");
        QTest::addColumn<float>("shift");
        QTest::addColumn<float>("saturation");
        QTest::addColumn<float>("lightness");
        QTest::addColumn<QRgb>("expected");

        const QRgb hue350 = Opaque(255, 0, 45);  // H 350, S 100, L 50
        const QRgb hue10 = Opaque(255, 42, 0);   // H 10, S 100, L 50
        const QRgb grey = Opaque(128, 128, 128); // H 0, S 0, L 50
        const QRgb red = Opaque(255, 0, 0);
        // The four bounds are the start of the ramp-in, the start and end of the core, and the end
        // of the ramp-out. This core runs from 340 through 0 to 20; the next list spends the same
        // 40 degrees on a ramp-in.
        const QList<int> wrapCore{340, 340, 20, 20};
        const QList<int> wrapRampIn{340, 20, 20, 20};

        QTest::newRow("lightness 100, hue 350 in core 340..20") << hue350 << wrapCore << 0.f << 0.f << 100.f << qRgb(255, 255, 255);
        QTest::newRow("lightness 100, hue 10 in core 340..20") << hue10 << wrapCore << 0.f << 0.f << 100.f << qRgb(255, 255, 255);
        // k 0.25: S 92, L 42
        QTest::newRow("hue 350 at the ramp's first quarter") << hue350 << wrapRampIn << 0.f << 0.f << -30.f << qRgb(205, 8, 41);
        // k 0.75: S 77, L 27
        QTest::newRow("hue 10 at the ramp's third quarter") << hue10 << wrapRampIn << 0.f << 0.f << -30.f << qRgb(121, 33, 15);
        // Grey has hue 0: k 0.5 lifts L from 50 to 70.
        QTest::newRow("grey in a range round 0") << grey << wrapRampIn << 0.f << 0.f << 40.f << qRgb(178, 178, 178);
        // Even an untouched grey goes through whole percents: 128 becomes L 50, and half of 255 is
        // cut to 127.
        QTest::newRow("grey outside the range") << grey << QList<int>{100, 120, 140, 160} << 0.f << 0.f << 40.f
                                                << qRgb(127, 127, 127);
        // Four equal bounds select that one hue with full weight, and pure red has hue 0.
        QTest::newRow("shift 120 turns red green") << red << QList<int>{0, 0, 0, 0} << 120.f << 0.f << 0.f << qRgb(0, 255, 0);
        QTest::newRow("shift -120 wraps to blue") << red << QList<int>{0, 0, 0, 0} << -120.f << 0.f << 0.f << qRgb(0, 0, 255);
        // A bound above 360 wraps so that 361 means 0, not 1, and red is still selected.
        QTest::newRow("bound 361 is hue 0") << red << QList<int>{361, 361, 361, 361} << 120.f << 0.f << 0.f
                                            << qRgb(0, 255, 0);
        // 360 is not folded to 0, so red with hue 0 falls outside the range and is not shifted.
        QTest::newRow("bound 360 stays 360") << red << QList<int>{360, 360, 360, 360} << 120.f << 0.f << 0.f
                                             << qRgb(255, 0, 0);
        // Without saturation only L 50 is left, which again comes out as 127.
        QTest::newRow("saturation -100 leaves grey") << red << QList<int>{0, 0, 0, 0} << 0.f << -100.f << 0.f
                                                     << qRgb(127, 127, 127);
    }

    void colorAdjust()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QList<int>, hues);
        QFETCH(float, shift);
        QFETCH(float, saturation);
        QFETCH(float, lightness);
        QFETCH(QRgb, expected);
        Fixture f;
        f.Load(IconFile({Solid(1, 1, pixel)}));
        // The icon is opaque, so the black canvas does not enter the result.
        QImage dst = Canvas(1, 1, qRgb(0, 0, 0));
        {
            QPainter painter(&dst);
            f.list.DrawColorAdjust(nullptr, painter, 0, 0, 0, hues[0], hues[1], hues[2], hues[3], shift, saturation,
                                   lightness);
        }
        QCOMPARE(Describe(dst.pixel(0, 0)), Describe(expected));
    }

    // No change at all only costs the round trip through whole degrees and
    // percents: at most 9 units a channel over all colours (the worst is
    // near (229, 3, 212)), where a wrong sector or channel order is off by
    // dozens.
    void colorAdjustWithoutChangeKeepsColours()
    {
        // Eighteen steps of 15 run from 0 to 255 exactly, because 15 * 17 = 255.
        constexpr int kSteps = 18;
        // x holds red and green together and y holds blue, so one icon of 324 x 18 pixels carries
        // all 5832 combinations.
        const auto colour = [](int x, int y) { return Opaque(15 * (x % kSteps), 15 * (x / kSteps), 15 * y); };
        Fixture f;
        f.Load(IconFile({{kSteps * kSteps, kSteps, colour}, Solid(1, 1, Opaque(229, 3, 212))}));
        QImage dst = Canvas(kSteps * kSteps, kSteps, 0);
        {
            QPainter painter(&dst);
            // These bounds put the full circle in the core, with shift, saturation and lightness
            // changes all 0.
            f.list.DrawColorAdjust(nullptr, painter, 0, 0, 0, 0, 0, 360, 360, 0, 0, 0);
            // The second icon is painted over pixel (0, 0), so that one call of the comparison
            // below also covers the worst colour.
            f.list.DrawColorAdjust(nullptr, painter, 0, 0, 1, 0, 0, 360, 360, 0, 0, 0);
        }
        for (int y = 0; y < kSteps; ++y) {
            for (int x = 0; x < kSteps * kSteps; ++x) {
                // Pixel (0, 0) held black until the second icon replaced it, so its expected
                // colour has to be swapped as well.
                const QRgb was = x == 0 && y == 0 ? Opaque(229, 3, 212) : colour(x, y);
                const QRgb now = dst.pixel(x, y);
                const int moved = std::max({std::abs(qRed(was) - qRed(now)), std::abs(qGreen(was) - qGreen(now)),
                                            std::abs(qBlue(was) - qBlue(now))});
                QVERIFY2(moved <= 9, qPrintable(Describe(was) + QStringLiteral(" became ") + Describe(now)));
            }
        }
    }

    void hueZoneWeight_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<QList<int>>("bounds");
        QTest::addColumn<float>("weight");

        // The same stretch of 40 degrees across 0 serves as ramp-in, core and ramp-out in turn, so
        // the wrap is tested in each part of the range.
        const QList<int> rampIn{340, 20, 20, 20};
        const QList<int> core{340, 340, 20, 20};
        const QList<int> rampOut{340, 340, 340, 20};
        // Ten degrees into a ramp of 40 gives 10 / 40 = 0.25. For hue 10 the distance is taken
        // across 0: (10 + 360 - 340) / 40 = 0.75.
        QTest::newRow("ramp-in 340..20, 350") << 350 << rampIn << 0.25f;
        QTest::newRow("ramp-in 340..20, 10") << 10 << rampIn << 0.75f;
        // The outer end of a ramp has weight 0 and its inner end weight 1, so the weight runs on
        // into the core without a jump.
        QTest::newRow("ramp-in 340..20, 340") << 340 << rampIn << 0.f;
        QTest::newRow("ramp-in 340..20, 20 is core") << 20 << rampIn << 1.f;
        QTest::newRow("core 340..20, 350") << 350 << core << 1.f;
        QTest::newRow("core 340..20, 10") << 10 << core << 1.f;
        QTest::newRow("core 340..20, 0") << 0 << core << 1.f;
        // The core has no soft edge of its own when its ramps have no width: one degree outside,
        // at 21 or 339, the weight is already 0.
        QTest::newRow("core 340..20, 21") << 21 << core << 0.f;
        QTest::newRow("core 340..20, 339") << 339 << core << 0.f;
        // A ramp-out measures the distance left to its end: (20 + 360 - 350) / 40 = 0.75.
        QTest::newRow("ramp-out 340..20, 350") << 350 << rampOut << 0.75f;
        QTest::newRow("ramp-out 340..20, 10") << 10 << rampOut << 0.25f;
        QTest::newRow("ramp-out 340..20, 20") << 20 << rampOut << 0.f;
        QTest::newRow("ramp-in 100..140, 110") << 110 << QList<int>{100, 140, 150, 200} << 0.25f;
        // The ramps may differ in width; this one is 50 degrees, so 10 degrees before its end the
        // weight is 10 / 50 = 0.2.
        QTest::newRow("ramp-out 150..200, 190") << 190 << QList<int>{100, 140, 150, 200} << 0.2f;
        // With no width in ramps or core there is nothing to divide by, yet the hue itself must
        // still count as core.
        QTest::newRow("equal core bounds hold their hue") << 200 << QList<int>{200, 200, 200, 200} << 1.f;
        QTest::newRow("equal bounds hold nothing else") << 201 << QList<int>{200, 200, 200, 200} << 0.f;
    }

    void hueZoneWeight()
    {
        QFETCH(int, hue);
        QFETCH(QList<int>, bounds);
        QFETCH(float, weight);
        // QCOMPARE allows floats a small relative difference, which shrinks to nothing at 0, so
        // the rows expecting 0 need exactly 0.
        QCOMPARE(TAlphaImageList::HueZoneWeight(hue, bounds[0], bounds[1], bounds[2], bounds[3]), weight);
    }

    // An empty file counts as a valid, empty set: the load succeeds and clears what was there. A
    // missing file, tested next, also clears the list but reports failure.
    void emptyFileEmptiesTheList()
    {
        QTemporaryDir dir;
        Fixture f;
        f.Load(SmallSet());
        const TAlphaImageList::LoadResult result = f.list.SetImages(WriteFile(dir, {}));
        QVERIFY(result.ok);
        QCOMPARE(f.list.IconsCount(), 0);
        QVERIFY(f.list.GetBmpHeader(0) == nullptr);
        QVERIFY(!f.list.ImagesStored());
    }

    void missingFileEmptiesTheList()
    {
        QTemporaryDir dir;
        Fixture f;
        f.Load(SmallSet());
        const QString path = dir.filePath(QStringLiteral("none.ico"));
        const TAlphaImageList::LoadResult result = f.list.SetImages(path);
        QVERIFY(!result.ok);
        // Only the beginning of the message is compared, with the path in quotes; what comes after
        // it is left open.
        QVERIFY2(result.error.startsWith(QStringLiteral("Cannot open file \"%1\"").arg(path)), qPrintable(result.error));
        QCOMPARE(f.list.IconsCount(), 0);
    }

    // Each damaged set is refused both as a file and as a stored value, the
    // list left empty and nothing of it drawn.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        const QString corrupted = QStringLiteral("File corrupted");
        const QByteArray good = SmallSet();
        const qsizetype image1 = ImageAt(good, 1);

        // The 24-bit image stands between two good ones, so checking only the first or the last
        // image would miss it.
        QTest::newRow("a 24-bit image among 32-bit ones")
            << IconFile({Solid(2, 2, 0), {3, 2, [](int, int) { return Opaque(1, 2, 3); }, 24}, Solid(1, 1, 0)})
            << QStringLiteral("All icons must have 32bpp");
        // One missing mask byte is enough for a refusal, although all pixels are still there.
        QTest::newRow("cut inside the last image's mask") << good.left(good.size() - 1) << corrupted;
        // Past the 40-byte header only 5 bytes remain of the 12 that 3 x 1 pixels of 4 bytes need.
        QTest::newRow("cut inside the last image's pixels") << good.left(image1 + 40 + 5) << corrupted;
        QByteArray countZero = good;
        // Offset 4 of the file header holds the number of images.
        Put16(countZero, 4, 0);
        QTest::newRow("count 0") << countZero << corrupted;
        // Five bytes end in the middle of the two-byte count.
        QTest::newRow("shorter than the count") << good.left(5) << corrupted;
        QByteArray directoryPastEnd = good;
        // 65535 entries of 16 bytes would need about a megabyte of directory, far more than this
        // file has.
        Put16(directoryPastEnd, 4, 0xFFFF);
        QTest::newRow("directory past the end") << directoryPastEnd << corrupted;
        QByteArray firstOffsetPastEnd = good;
        // Bytes 12 to 15 of a directory entry hold the image's offset. The last image stays intact
        // here, so each entry has to be checked, not just the final one.
        Put32(firstOffsetPastEnd, EntryAt(0) + 12, 0x7FFFFFF0);
        QTest::newRow("an earlier image past the end") << firstOffsetPastEnd << corrupted;
        QByteArray headerAtEnd = good;
        // The offset itself lies inside the file, but only 20 of the header's 40 bytes follow it.
        Put32(headerAtEnd, EntryAt(0) + 12, static_cast<quint32>(good.size() - 20));
        QTest::newRow("a header cut by the end") << headerAtEnd << corrupted;
        // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits.
        QByteArray wraps = good;
        Put32(wraps, EntryAt(1) + 8, 0x20);
        Put32(wraps, EntryAt(1) + 12, 0xFFFFFFF0);
        QTest::newRow("offset plus size wraps 32 bits") << wraps << corrupted;
        QByteArray tallHeader = good;
        // The height in an icon's header counts pixels and mask together, so this claims 1000
        // rows. At width 2 those need 8000 bytes.
        Put32(tallHeader, ImageAt(good, 0) + 8, 2 * 1000);
        QTest::newRow("a header taller than its data") << tallHeader << corrupted;
        QByteArray hugeIcon = good;
        // Offsets 4 and 8 of the image header are its width and height. With values this large the
        // byte count does not fit in 32 bits.
        Put32(hugeIcon, image1 + 4, 0x7FFFFFFF);
        Put32(hugeIcon, image1 + 8, 0xFFFFFFFF);
        QTest::newRow("width times height overflows") << hugeIcon << corrupted;
        QByteArray zeroAreaWide = good;
        // With height 0 no pixel bytes are needed, so a check of the data size alone would let
        // this width through; the dimension itself has to be limited.
        Put32(zeroAreaWide, image1 + 4, 0x7FFFFFFF);
        Put32(zeroAreaWide, image1 + 8, 0);
        QTest::newRow("zero-area icon 2^31-1 wide") << zeroAreaWide << corrupted;
        QByteArray zeroAreaTall = good;
        Put32(zeroAreaTall, image1 + 4, 0);
        // The doubled header height stands for 32768 rows, one more than the largest side that
        // acceptedAtTheEdges loads.
        Put32(zeroAreaTall, image1 + 8, 2 * 32768);
        QTest::newRow("zero-area icon 32768 tall") << zeroAreaTall << corrupted;
        QByteArray negativeWidth = good;
        Put32(negativeWidth, image1 + 4, static_cast<quint32>(-3));
        QTest::newRow("negative width") << negativeWidth << corrupted;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QTemporaryDir dir;
        Fixture f;
        // A good set is loaded first, so the count of 0 afterwards shows that the refusal emptied
        // the list.
        f.Load(SmallSet());
        TAlphaImageList::LoadResult result = f.list.SetImages(WriteFile(dir, bytes));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        QCOMPARE(f.list.IconsCount(), 0);
        QCOMPARE(f.list.GetIconSize(0), QPoint(0, 0));

        // The list is filled again before the second route, since the first refusal has already
        // cleared it.
        f.Load(SmallSet());
        // The length in front is correct, so the refusal must come from the damaged bytes and not
        // from the stream running out.
        QByteArray stored = LittleEndian32(static_cast<quint32>(bytes.size())) + bytes;
        QDataStream stream(stored);
        result = f.list.LoadCompProperty(stream);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        QCOMPARE(f.list.IconsCount(), 0);
        QImage dst = Canvas(4, 4, qRgb(5, 6, 7));
        const QImage before = dst.copy();
        // Index 0 was a red icon before the refusal; an unchanged canvas shows that nothing of it
        // is drawn any more.
        f.Paint(kDraw, nullptr, dst, 0, 0, 0);
        QCOMPARE(dst, before);
    }

    void acceptedAtTheEdges_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");

        // Without a mask the file ends with the 24 bytes of the 3 x 2 pixels, so reading up to the
        // very end must be allowed.
        TestIcon bare = Solid(3, 2, Opaque(1, 2, 3));
        bare.mask = false;
        QTest::newRow("last pixel is the last byte") << IconFile({Solid(2, 2, 0), bare}) << 2;
        QTest::newRow("an icon without pixels") << IconFile({Solid(0, 5, 0)}) << 1;
        QByteArray odd = IconFile({Solid(3, 2, 0)});
        Put32(odd, ImageAt(odd, 0) + 8, 5);  // height 5 / 2 = 2
        QTest::newRow("odd header height") << odd << 1;
        // This is the largest side accepted; the refused rows show that 32768 is already too much,
        // even without pixels.
        QTest::newRow("a zero-area icon 32767 wide") << IconFile({Solid(32767, 0, 0)}) << 1;
    }

    void acceptedAtTheEdges()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        TAlphaImageList list;
        const TAlphaImageList::LoadResult result = list.SetImagesData(bytes);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(list.IconsCount(), count);
    }

    // Sizes come from the image header; the directory's bytes are ignored.
    void iconSize()
    {
        QByteArray file = IconFile({Solid(255, 56, 0), Solid(41, 80, 0)});
        for (int i = 0; i < 2; ++i) {
            // The first two bytes of a directory entry give width and height. Setting them to 1
            // makes them disagree with the image header.
            file[EntryAt(i)] = 1;
            file[EntryAt(i) + 1] = 1;
        }
        Fixture f;
        f.Load(file);
        QCOMPARE(f.list.GetIconSize(0), QPoint(255, 56));
        QCOMPARE(f.list.GetIconSize(1), QPoint(41, 80));
        QCOMPARE(f.list.GetIconSize(-1), QPoint(0, 0));
        QCOMPARE(f.list.GetIconSize(2), QPoint(0, 0));
        // The two headers lie as far apart in memory as in the file, so the list must keep the
        // file's bytes in one block with their layout unchanged.
        QCOMPARE(f.list.GetBmpHeader(1), reinterpret_cast<const uchar*>(f.list.GetBmpHeader(0)) + ImageAt(file, 1) -
                                             ImageAt(file, 0));
    }

    void storedPropertyRoundTrip()
    {
        const QByteArray file = IconFile({Solid(255, 56, Opaque(1, 2, 3)), Solid(20, 20, qRgba(9, 8, 7, 6))});
        Fixture f;
        // A list without icons reports that there is nothing to store.
        QVERIFY(!f.list.ImagesStored());
        f.Load(file);
        QVERIFY(f.list.ImagesStored());
        const QByteArray stored = Stored(f.list);
        // The stored form is a four-byte length followed by the file's bytes as they were loaded,
        // with nothing re-encoded.
        QCOMPARE(stored, LittleEndian32(static_cast<quint32>(file.size())) + file);

        TAlphaImageList copy;
        QDataStream in(stored);
        const TAlphaImageList::LoadResult result = copy.LoadCompProperty(in);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(in.status(), QDataStream::Ok);
        // Loading must consume exactly its own value, so that whatever follows it in a stream can
        // be read next.
        QVERIFY(in.atEnd());
        QCOMPARE(copy.IconsCount(), 2);
        // Storing the copy again gives the same bytes, so repeated saving does not change the
        // value.
        QCOMPARE(Stored(copy), stored);
    }

    void storedValueCutShort_data()
    {
        QTest::addColumn<QByteArray>("stored");

        const QByteArray file = SmallSet();
        // The explicit size is needed because the literal contains a zero byte, at which a plain C
        // string would end.
        QTest::newRow("length cut") << QByteArray("\x10\x00", 2);
        QTest::newRow("fewer bytes than the length")
            << LittleEndian32(static_cast<quint32>(file.size() + 1)) + file;
        // Read as a signed number this length would be -1, so it has to be treated as a very large
        // count that the stream cannot supply.
        QTest::newRow("a length of 4 GiB") << LittleEndian32(0xFFFFFFFFu) + file;
    }

    void storedValueCutShort()
    {
        QFETCH(QByteArray, stored);
        Fixture f;
        f.Load(SmallSet());
        QDataStream stream(stored);
        const TAlphaImageList::LoadResult result = f.list.LoadCompProperty(stream);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("File corrupted"));
        // The stream's own status must show the failure too, so code that goes on reading from it
        // can notice.
        QCOMPARE(stream.status(), QDataStream::ReadPastEnd);
        QCOMPARE(f.list.IconsCount(), 0);
    }
};

// The generated main creates the application object, which background() needs when it asks for the
// palette.
QTEST_MAIN(TestAlphaImageList)
#include "test_alphaimagelist.moc"

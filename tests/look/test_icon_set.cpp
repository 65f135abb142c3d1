/*
 * Tests the icon set held as a Qt resource in three independent ways: against a fresh painting by
 * the generator, against a fixed table of sizes and byte layout, and for how much of each picture
 * is opaque or transparent. The raw file bytes are used for the directory checks, while pixel
 * checks go through a loaded TAlphaImageList and are turned into QImage for comparison. No state
 * is shared between the tests, so they can run singly or in a different order.
 */
#include "Icon_art.h"
#include "Icon_file.h"
#include "Icon_set.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Returns an empty array when the resource cannot be opened.
QByteArray Embedded()
{
    QFile file(kIconSetResource);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Does no bounds check: four bytes must exist from `at` onwards.
quint32 U32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// The icon as drawn pixels, top row first.
QImage Pixels(const TAlphaImageList& list, int index)
{
    const QPoint size = list.GetIconSize(index);
    // The 40 skipped bytes are the bitmap info header. Rows are stored bottom-up, so the vertical
    // flip puts the top row first.
    return QImage(list.GetBmpHeader(index) + 40, size.x(), size.y(), 4 * size.x(), QImage::Format_ARGB32).mirrored();
}

} // namespace

class TestIconSet final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The committed file is the source. The generator must still paint the
    // same pictures, but another CPU's drawing path may round a few channels
    // differently, so pixels are compared within a few levels.
    void generatorPaintsTheEmbeddedSet()
    {
        TAlphaImageList embedded;
        QVERIFY(embedded.SetImagesData(Embedded()).ok);
        TAlphaImageList painted;
        QVERIFY(painted.SetImagesData(WriteIconFile(PaintIconSet())).ok);
        QCOMPARE(painted.IconsCount(), embedded.IconsCount());

        // Applies to the worst single channel of the worst pixel, not to an average: one channel
        // off by 5 fails the icon.
        constexpr int kTolerance = 4;
        for (int i = 0; i < embedded.IconsCount(); ++i) {
            // Must come before the pixel loop, which uses the embedded icon's width and height to
            // index both images.
            QCOMPARE(painted.GetIconSize(i), embedded.GetIconSize(i));
            const QImage want = Pixels(embedded, i);
            const QImage got = Pixels(painted, i);
            int worst = 0;
            for (int y = 0; y < want.height(); ++y) {
                for (int x = 0; x < want.width(); ++x) {
                    const QRgb a = want.pixel(x, y);
                    const QRgb b = got.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            QVERIFY2(worst <= kTolerance,
                     qPrintable(QStringLiteral("icon %1 differs by %2 levels from look/icons/icons.ico: "
                                               "if the artwork changed, run `ninja update-icons` and commit it")
                                    .arg(i)
                                    .arg(worst)));
        }
    }

    // Qt Test calls this first, then runs sizesAndDepth once for each row.
    void sizesAndDepth_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        // Position is the icon index, so order matters. The count of 27 is repeated in the loop
        // below and in the directory arithmetic of sizesAndDepth.
        const QSize sizes[] = {{255, 56}, {119, 56}, {68, 40}, {41, 80}, {48, 48}, {24, 24}, {32, 32},
                               {32, 32},  {64, 64},  {64, 64}, {64, 64}, {64, 64}, {20, 20}, {20, 20},
                               {20, 20},  {20, 20},  {20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20},
                               {24, 24},  {32, 32},  {32, 32}, {32, 32}, {32, 32}, {32, 32}};
        for (int i = 0; i < 27; ++i)
            QTest::addRow("icon %d", i) << i << sizes[i];
    }

    void sizesAndDepth()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        const std::unique_ptr<TAlphaImageList> list(CreateAlphaImageList(nullptr));
        QCOMPARE(list->IconsCount(), 27);
        QVERIFY(!list->UseDstCanvasColor());
        QCOMPARE(list->Color(), clWindow);
        QCOMPARE(list->GetIconSize(index), QPoint(size.width(), size.height()));
        // Offset 14 of the info header is the bits-per-pixel field.
        QCOMPARE(qFromLittleEndian<quint16>(list->GetBmpHeader(index) + 14), quint16(32));

        // Images in directory order without gaps: header, pixels, AND mask.
        const QByteArray file = Embedded();
        // An icon file starts with a 6-byte header followed by 16-byte entries; within an entry,
        // the data size is at 8 and the data offset at 12.
        const qsizetype entry = 6 + 16 * index;
        // Mask rows hold one bit per pixel, padded to 4 bytes. Icon 3, 41 by 80, needs 8 bytes a
        // row: 40 + 13120 + 640 = 13800.
        const quint32 bytes = 40 + 4 * size.width() * size.height() + size.height() * ((size.width() + 31) / 32) * 4;
        QCOMPARE(U32(file, entry + 8), bytes);
        // The first image follows the directory, at 6 + 432 = 438; each later one starts where the
        // previous entry's data ends.
        const quint32 expectedOffset = index == 0 ? 6 + 16 * 27 : U32(file, entry - 16 + 12) + U32(file, entry - 16 + 8);
        QCOMPARE(U32(file, entry + 12), expectedOffset);
        // The last image must end exactly at the end of the file, so trailing bytes fail too.
        if (index == 26)
            QCOMPARE(qsizetype(U32(file, entry + 12) + bytes), file.size());
    }

    // Pictures, not blank or solid rectangles: some of each icon is drawn and
    // some is left transparent, so alpha really shapes it.
    void everyIconIsDrawnWithAlpha()
    {
        const std::unique_ptr<TAlphaImageList> list(CreateAlphaImageList(nullptr));
        for (int i = 0; i < list->IconsCount(); ++i) {
            const QImage icon = Pixels(*list, i);
            int solid = 0;
            int clear = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const int alpha = qAlpha(icon.pixel(x, y));
                    // Alpha from 1 to 199 counts as neither, so soft edges help neither total.
                    solid += alpha >= 200 ? 1 : 0;
                    clear += alpha == 0 ? 1 : 0;
                }
            }
            const int all = icon.width() * icon.height();
            // At least a tenth must be solid and a twentieth clear: 40 and 20 pixels of a 20 by 20
            // icon. Multiplying avoids rounding from integer division.
            QVERIFY2(solid * 10 >= all, qPrintable(QStringLiteral("icon %1 is mostly see-through").arg(i)));
            QVERIFY2(clear * 20 >= all, qPrintable(QStringLiteral("icon %1 fills its rectangle").arg(i)));
        }
        // The search animation moves from frame to frame.
        for (int i = NorvaneIcons::kSearchFirst; i < NorvaneIcons::kSearchLast; ++i)
            QVERIFY(Pixels(*list, i) != Pixels(*list, i + 1));
    }
};

QTEST_MAIN(TestIconSet)
#include "test_icon_set.moc"

/*
 * Checks the TAlphaImage control by setting its properties, then reading back either its getters
 * or its painted pixels. Icon sets are generated in memory through IconFile and loaded into a
 * TAlphaImageList, which the test owns and hands to the control as a plain pointer. Shot turns a
 * widget into an image; expected pixels come from Drawn for opaque icons and from Blended for
 * half-transparent ones. Slots ending in _data fill the rows that the slot of the same name
 * fetches. Frames are stepped by calling OnTimer directly, so the animation tests need no real
 * waiting.
 */
#include "Alphaimage.h"
#include "Icon_fixture.h"
#include "Widget_shot.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Icon i of a generated set: solid and opaque, in a colour of its own.
QRgb IconColour(int index)
{
    // Index 26 gives a red of 260, which qRgba masks to 4. Green, falling by 9 a step, is what
    // keeps the 27 colours apart.
    return qRgba(10 * index, 255 - 9 * index, 40 + 5 * index, 255);
}

// Draw's formula for one pixel of alpha a over a background.
QRgb Blended(QRgb icon, QRgb background)
{
    // The sum is divided by 256, not 255, so even an opaque pixel loses a little. Red 250 at alpha
    // 128 over red 10 gives (10 * 127 + 250 * 128) >> 8 = 129.
    const int a = qAlpha(icon);
    const auto mix = [a](int b, int s) { return (b * (255 - a) + s * a) >> 8; };
    return qRgb(mix(qRed(background), qRed(icon)), mix(qGreen(background), qGreen(icon)),
                mix(qBlue(background), qBlue(icon)));
}

// Builds a list with one solid icon per size, icon i in IconColour(i). The caller owns the list
// and must keep it alive while a control is meant to show it; the result is null if the list
// refuses the data.
std::unique_ptr<TAlphaImageList> SolidSet(const std::vector<QSize>& sizes)
{
    std::vector<TestIcon> icons;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QRgb colour = IconColour(static_cast<int>(i));
        // The colour is captured by value because the painter function outlives this turn of the
        // loop.
        icons.push_back({sizes[i].width(), sizes[i].height(), [colour](int, int) { return colour; }});
    }
    auto list = std::make_unique<TAlphaImageList>();
    list->SetUseDstCanvasColor(false);
    if (!list->SetImagesData(IconFile(icons)).ok)
        return nullptr;
    return list;
}

// Twenty-seven 8 x 8 icons, as many as the main window's set.
std::unique_ptr<TAlphaImageList> FullSet()
{
    // framesRunAndWrap searches this same number of colours, so the two must change together.
    return SolidSet(std::vector<QSize>(27, QSize(8, 8)));
}

} // namespace

class TestAlphaImage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the defaults that other tests build on: autoSize expects an untouched control to stay
    // 50 x 50, and the blending test never switches transparency on itself.
    void newControl()
    {
        TAlphaImage image;
        QCOMPARE(image.size(), QSize(50, 50));
        QVERIFY(image.Transparent());
        QCOMPARE(image.IconIndex(), -1);
        QVERIFY(!image.Animate());
        QCOMPARE(image.Interval(), 1000);
        QCOMPARE(image.StartFrame(), -1);
        QCOMPARE(image.EndFrame(), -1);
        QCOMPARE(image.Frame(), 0);
        QVERIFY(!image.AnimationTimer().isActive());
    }

    // Starting from IconIndex 2 on a list of five icons.
    void iconIndex_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("the last icon") << 4 << 4;
        QTest::newRow("the count itself is refused") << 5 << 2;
        QTest::newRow("far beyond is refused") << 1000 << 2;
        QTest::newRow("-1 hides the picture") << -1 << -1;
        QTest::newRow("below -1 gives -1") << -7 << -1;
    }

    void iconIndex()
    {
        QFETCH(int, set);
        QFETCH(int, expected);
        const auto list = SolidSet(std::vector<QSize>(5, QSize(4, 4)));
        TAlphaImage image;
        image.SetAlphaImageList(list.get());
        // A refused value must leave this 2 in place, which tells a refusal apart from a reset to
        // -1.
        image.SetIconIndex(2);
        image.SetIconIndex(set);
        QCOMPARE(image.IconIndex(), expected);
    }

    void listRules()
    {
        const auto five = SolidSet(std::vector<QSize>(5, QSize(4, 4)));
        const auto three = SolidSet(std::vector<QSize>(3, QSize(4, 4)));
        TAlphaImage image;
        image.SetIconIndex(2);
        QCOMPARE(image.IconIndex(), -1);  // no list: nothing at all
        image.SetAlphaImageList(five.get());
        // Index 4 is valid in the list of five but not in the list of three, so the swap has to
        // drop it to -1 rather than clamp it to 2.
        image.SetIconIndex(4);
        image.SetAlphaImageList(three.get());
        QCOMPARE(image.IconIndex(), -1);  // beyond the new list
        image.SetIconIndex(1);
        image.SetAlphaImageList(nullptr);
        QCOMPARE(image.IconIndex(), -1);

        // A list that goes away is not used afterwards.
        auto doomed = SolidSet(std::vector<QSize>(3, QSize(4, 4)));
        image.SetAlphaImageList(doomed.get());
        image.SetIconIndex(1);
        // The list is destroyed while the control still refers to it. The getter must then give
        // null, and the paint that follows must get by without a list.
        doomed.reset();
        QCOMPARE(image.AlphaImageList(), nullptr);
        Shot(image);
    }

    void autoSize()
    {
        const auto list = SolidSet({{4, 4}, {255, 56}, {0, 0}});
        TAlphaImage image;
        image.SetAlphaImageList(list.get());
        // AutoSize is on before the icon is chosen here, so it is the change of index that resizes
        // the control.
        image.SetAutoSize(true);
        image.SetIconIndex(1);
        QCOMPARE(image.size(), QSize(255, 56));

        // Switched on later, it sizes at once to the icon already shown.
        TAlphaImage later;
        later.SetAlphaImageList(list.get());
        later.SetIconIndex(0);
        // Without AutoSize, choosing a 4 x 4 icon leaves the default size alone.
        QCOMPARE(later.size(), QSize(50, 50));
        later.SetAutoSize(true);
        QCOMPARE(later.size(), QSize(4, 4));
    }

    // Centre excludes the other two; setting any of them, to either value,
    // clears what it excludes.
    void centreShellsAndAutoSize_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<bool>("value");
        // Both values matter: even a call that sets a property to false clears the ones it
        // excludes.
        for (bool value : {true, false}) {
            const char* v = value ? "true" : "false";
            QTest::addRow("Center %s", v) << QStringLiteral("Center") << value;
            QTest::addRow("Shells %s", v) << QStringLiteral("Shells") << value;
            QTest::addRow("AutoSize %s", v) << QStringLiteral("AutoSize") << value;
        }
    }

    void centreShellsAndAutoSize()
    {
        QFETCH(QString, setter);
        QFETCH(bool, value);
        TAlphaImage image;
        if (setter == QLatin1String("Center")) {
            // The excluded properties are set first, so that SetCenter has something to clear.
            image.SetAutoSize(true);
            image.SetShells(true);
            image.SetCenter(value);
            QCOMPARE(image.Center(), value);
            QVERIFY(!image.AutoSize());
            QVERIFY(!image.Shells());
        } else {
            // Center has to be on beforehand, otherwise the check that it was cleared would pass
            // without the setter doing anything.
            image.SetCenter(true);
            if (setter == QLatin1String("Shells"))
                image.SetShells(value);
            else
                image.SetAutoSize(value);
            QVERIFY(!image.Center());
            QCOMPARE(setter == QLatin1String("Shells") ? image.Shells() : image.AutoSize(), value);
        }
    }

    // An opaque 64 x 64 control: where the centred icon lands, and that the
    // rest is the list's colour.
    void centredAndOpaque_data()
    {
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<QPoint>("origin");
        // The origin is half the difference in size: (64 - 32) / 2 = 16, and (64 - 70) / 2 = -3,
        // where the icon is cropped on each side.
        QTest::newRow("smaller icon") << 32 << QPoint(16, 16);
        QTest::newRow("larger icon") << 70 << QPoint(-3, -3);
    }

    void centredAndOpaque()
    {
        QFETCH(int, iconSize);
        QFETCH(QPoint, origin);
        // The icon's pixel (x, y) carries x and y in red and green.
        TAlphaImageList list;
        list.SetUseDstCanvasColor(false);
        // The list colour holds red in its lowest byte, so 0x00336699 must show as red 0x99, green
        // 0x66, blue 0x33.
        list.SetColor(0x00336699);
        QVERIFY(list.SetImagesData(IconFile({{iconSize, iconSize, [](int x, int y) { return qRgba(x, y, 200, 255); }}}))
                    .ok);
        TAlphaImage image;
        image.resize(64, 64);
        image.SetAlphaImageList(&list);
        image.SetIconIndex(0);
        image.SetTransparent(false);
        image.SetCenter(true);
        QCOMPARE(image.IconOrigin(), origin);

        const QImage shot = Shot(image);
        const QRgb fill = qRgb(0x99, 0x66, 0x33);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Control coordinates become icon coordinates here. With origin -3, control pixel
                // (0, 0) shows icon pixel (3, 3), and the 70-pixel icon leaves no fill visible.
                const QPoint in(x - origin.x(), y - origin.y());
                const bool onIcon = in.x() >= 0 && in.y() >= 0 && in.x() < iconSize && in.y() < iconSize;
                const QRgb expected = onIcon ? Drawn(qRgb(in.x(), in.y(), 200)) : fill;
                if (shot.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                         .arg(x).arg(y).arg(Describe(shot.pixel(x, y)), Describe(expected))));
            }
        }
    }

    void shellsTileTheControl()
    {
        TAlphaImageList list;
        QVERIFY(list.SetImagesData(IconFile({{2, 2, [](int x, int y) { return qRgba(x * 200, y * 200, 9, 255); }}}))
                    .ok);
        TAlphaImage image;
        // Neither side is a multiple of the 2 x 2 tile, so the last column and the last row show
        // cut tiles. Pixel (4, 2) repeats icon pixel (0, 0).
        image.resize(5, 3);
        image.SetAlphaImageList(&list);
        image.SetIconIndex(0);
        image.SetTransparent(false);
        image.SetShells(true);
        const QImage shot = Shot(image);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x)
                QCOMPARE(Describe(shot.pixel(x, y)), Describe(Drawn(qRgb(x % 2 * 200, y % 2 * 200, 9))));
        }
    }

    void intervalBelowZeroStopsTheTicks()
    {
        const auto list = FullSet();
        TAlphaImage image;
        // The control must be shown before the timer is checked, because a hidden control keeps
        // its timer stopped.
        image.show();
        image.SetAlphaImageList(list.get());
        image.SetEndFrame(26);
        image.SetStartFrame(22);
        image.SetAnimate(true);
        QVERIFY(image.AnimationTimer().isActive());
        QCOMPARE(image.AnimationTimer().interval(), 1000);

        // A negative interval is stored as 0, and 0 stops the ticks although Animate stays set.
        image.SetInterval(-5);
        QCOMPARE(image.Interval(), 0);
        QCOMPARE(image.AnimationTimer().interval(), 0);
        // Qt would fire a zero interval without pause.
        QVERIFY(!image.AnimationTimer().isActive());

        // A positive interval is enough to start the timer again; SetAnimate is not called a
        // second time.
        image.SetInterval(200);
        QVERIFY(image.AnimationTimer().isActive());
        QCOMPARE(image.AnimationTimer().interval(), 200);

        // Off screen the timer rests, so an idle window does not wake for it;
        // the frame it showed is kept.
        const int frame = image.Frame();
        image.hide();
        QVERIFY(!image.AnimationTimer().isActive());
        QCOMPARE(image.Frame(), frame);
        image.show();
        QVERIFY(image.AnimationTimer().isActive());
    }

    void framesRunAndWrap()
    {
        const auto list = FullSet();
        // The page is never shown, so the frames below advance only through the direct calls of
        // OnTimer.
        QWidget page;
        page.resize(100, 100);
        TAlphaImage image(&page);
        image.SetAlphaImageList(list.get());
        image.SetTransparent(false);
        // The range widens only from its end: a start beyond the end is refused.
        image.SetStartFrame(22);
        QCOMPARE(image.StartFrame(), -1);
        image.SetEndFrame(26);
        image.SetStartFrame(22);
        image.SetInterval(200);
        image.SetAnimate(true);
        QCOMPARE(image.Frame(), 22);

        QList<int> shown;
        // Each turn paints first and ticks afterwards. Comparing the painted pixel with all 27
        // colours finds the icon really drawn, instead of relying on what Frame() reports.
        for (int tick = 0; tick < 6; ++tick) {
            const QRgb pixel = Shot(image).pixel(0, 0);
            for (int i = 0; i < 27; ++i) {
                if (pixel == Drawn(IconColour(i)))
                    shown << i;
            }
            image.OnTimer();
        }
        QCOMPARE(shown, QList<int>({22, 23, 24, 25, 26, 22}));

        // A hidden control keeps its frame, even across many ticks.
        image.hide();
        // Six ticks from 22 have wrapped once, so the frame kept here is 23 and the tick after
        // show() makes it 24.
        const int frame = image.Frame();
        image.OnTimer();
        image.OnTimer();
        QCOMPARE(image.Frame(), frame);
        // The page not being on screen is not hiding the control.
        image.show();
        image.OnTimer();
        QCOMPARE(image.Frame(), frame + 1);

        // Stopping returns to IconIndex.
        image.SetIconIndex(3);
        image.SetAnimate(false);
        QVERIFY(!image.AnimationTimer().isActive());
        QCOMPARE(Shot(image).pixel(0, 0), Drawn(IconColour(3)));
    }

    void frameIndexesFollowTheList()
    {
        const auto list = SolidSet(std::vector<QSize>(5, QSize(4, 4)));
        TAlphaImage image;
        image.SetEndFrame(3);
        QCOMPARE(image.EndFrame(), -1);  // no list yet
        image.SetAlphaImageList(list.get());
        // Five icons have indexes 0 to 4, so 5 is the first value refused and 4 the last one
        // taken.
        image.SetEndFrame(5);
        QCOMPARE(image.EndFrame(), -1);  // beyond the list
        image.SetEndFrame(4);
        // A start below -1 becomes -1 and must not disturb the end frame set just before.
        image.SetStartFrame(-9);
        QCOMPARE(image.EndFrame(), 4);
        QCOMPARE(image.StartFrame(), -1);
    }

    // A transparent picture shows what lies beneath it on the window, other
    // pictures included, and nothing of its own rectangle.
    void transparentBlendsOverWhatLiesBeneath()
    {
        const QRgb paper = qRgb(10, 200, 30);
        const QRgb half = qRgba(250, 0, 0, 128);
        TAlphaImageList list;
        list.SetUseDstCanvasColor(false);
        const QRgb blueHalf = qRgba(0, 0, 240, 128);
        // Icon 1 is half red in its left three columns and fully transparent in the other three,
        // so one icon covers both the blended case and the untouched one.
        QVERIFY(list.SetImagesData(IconFile({{40, 40, [blueHalf](int, int) { return blueHalf; }},
                                             {6, 6, [half](int x, int) { return x < 3 ? half : qRgba(1, 2, 3, 0); }}}))
                    .ok);
        QWidget window;
        window.resize(100, 100);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(paper));
        window.setPalette(palette);
        // The window must paint its own background, since that paper colour is what the pictures
        // blend over.
        window.setAutoFillBackground(true);

        TAlphaImage banner(&window);
        banner.setGeometry(0, 0, 40, 40);
        banner.SetAlphaImageList(&list);
        banner.SetIconIndex(0);
        TAlphaImage overBanner(&window);
        overBanner.setGeometry(10, 10, 20, 20);
        overBanner.SetAlphaImageList(&list);
        overBanner.SetIconIndex(1);
        TAlphaImage overPaper(&window);
        overPaper.setGeometry(60, 60, 20, 20);
        overPaper.SetAlphaImageList(&list);
        overPaper.SetIconIndex(1);
        // Stacked below the banner: the banner blends over it where they meet.
        TAlphaImage underBanner(&window);
        underBanner.setGeometry(35, 0, 20, 20);
        underBanner.SetAlphaImageList(&list);
        underBanner.SetIconIndex(1);
        // A new child is stacked on top of its siblings, so this one has to be lowered to lie
        // beneath the banner.
        underBanner.lower();

        const QImage shot = Shot(window);
        // With alpha 128 this comes to (4, 99, 134): red 10 * 127 >> 8, green 200 * 127 >> 8, blue
        // (30 * 127 + 240 * 128) >> 8.
        const QRgb blue = Blended(blueHalf, paper);
        QCOMPARE(Describe(shot.pixel(5, 5)), Describe(blue));
        // This control starts at (10, 10), so its red columns are x 10 to 12 and its transparent
        // ones 13 to 15. The red blends over the already blended banner, not over the paper.
        QCOMPARE(Describe(shot.pixel(11, 11)), Describe(Blended(half, blue)));
        QCOMPARE(Describe(shot.pixel(14, 11)), Describe(blue));   // alpha 0
        QCOMPARE(Describe(shot.pixel(20, 20)), Describe(blue));   // beside the icon
        QCOMPARE(Describe(shot.pixel(61, 61)), Describe(Blended(half, paper)));
        QCOMPARE(Describe(shot.pixel(64, 61)), Describe(paper));
        QCOMPARE(Describe(shot.pixel(70, 70)), Describe(paper));
        // Here the order is reversed: red goes over the paper first and the banner's blue over
        // that. The banner ends at x 39 and this icon at 40, so x 41 is plain paper.
        QCOMPARE(Describe(shot.pixel(36, 1)), Describe(Blended(blueHalf, Blended(half, paper))));
        QCOMPARE(Describe(shot.pixel(41, 1)), Describe(paper));

        // A scaled target cannot be read back; Qt then blends the icon itself,
        // rounding its own way.
        QImage scaled(200, 200, QImage::Format_RGB32);
        {
            // The painter's block ends before the pixels are read, so painting is finished by
            // then.
            QPainter painter(&scaled);
            painter.scale(2, 2);
            window.render(&painter);
        }
        // Dividing by 255 instead of 256 moves a channel slightly: red 250 over 10 gives about
        // 130.5 where Blended gives 129. A tolerance of 2 absorbs that.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
                   std::abs(qBlue(a) - qBlue(b)) <= 2;
        };
        // Scaled coordinates are halved to find the window pixel: 123 is in window pixel 61, 129
        // in 64 and 23 in 11, the points already checked unscaled.
        QVERIFY(near(scaled.pixel(123, 123), Blended(half, paper)));
        QVERIFY(near(scaled.pixel(129, 123), paper));
        QVERIFY(near(scaled.pixel(23, 23), Blended(half, blue)));
    }
};

// Supplies a main with the application object that widgets need before they can be created.
QTEST_MAIN(TestAlphaImage)
#include "test_alphaimage.moc"

#include "Alphabutton.h"
#include "Icon_fixture.h"
#include "Widget_shot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A 16 x 16 icon with colour and alpha running across it, and a 10 x 10
// opaque black one whose place is easy to find.
std::unique_ptr<TAlphaImageList> TwoIcons()
{
    auto list = std::make_unique<TAlphaImageList>();
    const QByteArray file = IconFile({{16, 16, [](int x, int y) { return qRgba(15 * x, 255 - 15 * y, 90, 16 * x + y); }},
                                      {10, 10, [](int, int) { return qRgba(0, 0, 0, 255); }}});
    if (!list->SetImagesData(file).ok)
        return nullptr;
    return list;
}

// One pixel a drawing rule fixes.
struct Pin final
{
    const char* what;
    QPoint at;
    QRgb colour;
};

QStringList Mismatches(const QImage& shot, const std::vector<Pin>& pins)
{
    QStringList found;
    for (const Pin& pin : pins) {
        const QRgb p = shot.pixel(pin.at);
        if (p != pin.colour)
            found << QStringLiteral("%1 (%2, %3): %4, not %5")
                         .arg(QLatin1String(pin.what))
                         .arg(pin.at.x())
                         .arg(pin.at.y())
                         .arg(Describe(p), Describe(pin.colour));
    }
    return found;
}

void Enter(QWidget& widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&widget, &enter);
}

} // namespace

class TestAlphaButton final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shadeColor_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<int>("percent");
        QTest::addColumn<quint32>("expected");
        // 128 * 0.5 + 127.5 = 191.5; 128 * 0.5 = 64
        QTest::newRow("half towards white") << 0x00808080u << 50 << 0x00BFBFBFu;
        QTest::newRow("half towards black") << 0x00808080u << -50 << 0x00404040u;
        QTest::newRow("nothing") << 0x00123456u << 0 << 0x00123456u;
        QTest::newRow("150 is 100: white") << 0x00123456u << 150 << 0x00FFFFFFu;
        QTest::newRow("-150 is -100: black") << 0x00123456u << -150 << 0x00000000u;
        QTest::newRow("the top byte stays") << 0x7F000000u << 100 << 0x7FFFFFFFu;
        // Each byte alone: 10 * 0.6 + 102 = 108, 200 * 0.6 + 102 = 222
        QTest::newRow("bytes apart") << 0x0000C80Au << 40 << 0x0066DE6Cu;
    }

    void shadeColor()
    {
        QFETCH(quint32, colour);
        QFETCH(int, percent);
        QFETCH(quint32, expected);
        QCOMPARE(ShadeColor(colour, float(percent)), expected);
    }

    void setterRules()
    {
        const auto list = TwoIcons();
        TAlphaButton button;
        button.SetIconIndex(1);
        QCOMPARE(button.IconIndex(), -1);  // no list: ignored
        button.SetAlphaImageList(list.get());
        button.SetIconIndex(1);
        button.SetIconIndex(2);
        QCOMPARE(button.IconIndex(), 1);  // not below the count: refused
        button.SetIconIndex(-5);
        QCOMPARE(button.IconIndex(), -1);

        button.SetShadowFactor(150);
        QCOMPARE(button.ShadowFactor(), 100);
        button.SetShadowFactor(-150);
        QCOMPARE(button.ShadowFactor(), -100);
        button.SetBevelSize(-1);
        QCOMPARE(button.BevelSize(), 2);
        button.SetBevelSize(0);
        QCOMPARE(button.BevelSize(), 0);
        button.SetMargin(-1);
        QCOMPARE(button.Margin(), 4);

        // A list that goes away takes the icon with it at the next paint.
        auto doomed = TwoIcons();
        button.SetAlphaImageList(doomed.get());
        button.SetIconIndex(0);
        doomed.reset();
        Shot(button);
        QCOMPARE(button.IconIndex(), -1);
    }

    // A 90 x 27 button of face (232, 224, 216), pinned where the drawing
    // rules fix a pixel: the default frame, the two rings of the bevel (light
    // top and left, dark right and bottom, fading inward, half as strong when
    // pressed), the face, three pixels of the 16 x 16 icon over the face, and
    // the caption beside the icon with the margin between them.
    void paintsTheLooks_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("colorize");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QList<QRgb>>("rings");  // outer light, inner light, inner dark, outer dark
        QTest::addColumn<QPoint>("partialAt");   // an icon pixel of partial alpha
        QTest::addColumn<QRgb>("partial");
        QTest::addColumn<QRgb>("opaque");        // the icon's opaque corner (15, 15): (225, 30, 90)

        // Shadow 80 over two rings: 80 % and 40 % towards white and black,
        // e.g. 232 * 0.2 + 204 = 250.4 and 232 * 0.6 = 139.2.
        const QList<QRgb> relief{qRgb(250, 248, 247), qRgb(241, 236, 231), qRgb(139, 134, 129), qRgb(46, 44, 43)};
        // Pressed: 40 % and 20 %, the light side still top left.
        const QList<QRgb> half{qRgb(241, 236, 231), qRgb(236, 230, 223), qRgb(185, 179, 172), qRgb(139, 134, 129)};
        // Draw: (b * (255 - A) + s * A) >> 8; icon pixel (8, 8) is (120, 135, 90) at alpha 136.
        const QRgb drawn = qRgb(171, 175, 148);
        const QRgb drawnOpaque = qRgb(224, 29, 89);
        // Grey: (225 + 30 + 90) / 3 = 115, and (120 + 135 + 90) / 3 = 115 at 136 / 255.
        const QRgb grey = qRgb(169, 165, 162);
        const QRgb greyOpaque = qRgb(115, 115, 115);
        // Tint (32, 64, 128) taken by grey 115 with t = 115 / 128; icon pixel
        // (15, 0) is (225, 255, 90), grey 190, at alpha 240.
        const QRgb tinted = qRgb(115, 130, 161);
        const QRgb tintedOpaque = qRgb(40, 69, 126);

        QTest::newRow("normal, icon right") << QStringLiteral("&Dalej") << int(aipRight) << false << false << false << false
                                            << relief << QPoint(8, 8) << drawn << drawnOpaque;
        QTest::newRow("pressed") << QStringLiteral("&Wróć") << int(aipLeft) << true << false << false << false << half
                                 << QPoint(8, 8) << drawn << drawnOpaque;
        QTest::newRow("disabled, grey") << QStringLiteral("Nagraj") << int(aipLeft) << false << true << false << false
                                        << relief << QPoint(8, 8) << grey << greyOpaque;
        QTest::newRow("disabled, tinted") << QStringLiteral("Nagraj") << int(aipLeft) << false << true << true << false
                                          << relief << QPoint(15, 0) << tinted << tintedOpaque;
        QTest::newRow("default button") << QStringLiteral("&Dalej") << int(aipLeft) << false << false << false << true
                                        << relief << QPoint(8, 8) << drawn << drawnOpaque;
    }

    void paintsTheLooks()
    {
        QFETCH(QString, caption);
        QFETCH(int, position);
        QFETCH(bool, pressed);
        QFETCH(bool, disabled);
        QFETCH(bool, colorize);
        QFETCH(bool, isDefault);
        QFETCH(QList<QRgb>, rings);
        QFETCH(QPoint, partialAt);
        QFETCH(QRgb, partial);
        QFETCH(QRgb, opaque);
        const auto list = TwoIcons();
        TAlphaButton button(caption);
        button.resize(90, 27);
        button.SetAlphaImageList(list.get());
        button.SetIconIndex(0);
        button.SetImagePosition(TAlphaImagePosition(position));
        button.SetColor(0x00D8E0E8);
        button.SetDefaultFrameColor(0x000000C0);
        button.SetColorizeColor(0x00804020);
        button.SetColorizeDisabled(colorize);
        button.setDown(pressed);
        button.setEnabled(!disabled);
        button.setDefault(isDefault);
        const QImage shot = Shot(button);

        const QRgb face = qRgb(232, 224, 216);
        const QRgb frame = qRgb(192, 0, 0);
        // The bevel's box: one pixel in behind the default frame.
        const int k = isDefault ? 1 : 0;
        const int L = k, T = k, R = 89 - k, B = 26 - k;  // R and B inclusive
        std::vector<Pin> pins;
        if (isDefault) {
            for (const QPoint at : {QPoint(0, 0), QPoint(45, 0), QPoint(89, 0), QPoint(0, 13), QPoint(89, 13),
                                    QPoint(0, 26), QPoint(45, 26), QPoint(89, 26)})
                pins.push_back({"frame", at, frame});
        }
        for (int i = 0; i < 2; ++i) {
            const QRgb light = rings[i];
            const QRgb dark = rings[3 - i];
            // The light column runs the whole height, the light row stops
            // short of the dark column; the dark row starts after the light
            // column.
            pins.push_back({"light, top left", QPoint(L + i, T + i), light});
            pins.push_back({"light, left", QPoint(L + i, 13), light});
            pins.push_back({"light, bottom of the left", QPoint(L + i, B - i), light});
            pins.push_back({"light, top", QPoint(45, T + i), light});
            pins.push_back({"light, end of the top", QPoint(R - i - 1, T + i), light});
            pins.push_back({"dark, top right", QPoint(R - i, T + i), dark});
            pins.push_back({"dark, right", QPoint(R - i, 13), dark});
            pins.push_back({"dark, start of the bottom", QPoint(L + i + 1, B - i), dark});
            pins.push_back({"dark, bottom", QPoint(45, B - i), dark});
            pins.push_back({"dark, bottom right", QPoint(R - i, B - i), dark});
        }
        pins.push_back({"face, top left", QPoint(L + 2, T + 2), face});
        pins.push_back({"face, bottom right", QPoint(R - 2, B - 2), face});

        // Icon and caption centred as a group with the margin between them;
        // the caption is measured as stored, ampersand included.
        const int tw = button.fontMetrics().horizontalAdvance(caption);
        const int ix = (position == aipLeft ? (90 - 16 - tw - 4) / 2 : (90 - 16 + tw + 4) / 2) + (pressed ? 1 : 0);
        const int iy = (27 - 16) / 2 + (pressed ? 1 : 0);
        const int tl = (position == aipLeft ? ix + 16 + 4 : ix - tw - 4);
        // The bevelled face is the icon's background: its transparent corner shows it.
        pins.push_back({"icon, transparent corner", QPoint(ix, iy), face});
        pins.push_back({"icon, partly transparent", QPoint(ix, iy) + partialAt, partial});
        pins.push_back({"icon, opaque corner", QPoint(ix + 15, iy + 15), opaque});
        const QStringList mismatches = Mismatches(shot, pins);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));

        // Whatever else is drawn inside the bevel is the caption, and it lies
        // in its box (a pixel of slack for the glyphs' edges; disabled, the
        // light copy lies one pixel further right).
        const QRect ink = InkBox(shot, QRect(QPoint(L + 2, T + 2), QPoint(R - 2, B - 2)), QRect(ix, iy, 16, 16), face);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() >= tl - 1 && ink.right() <= tl + tw + (disabled ? 1 : 0),
                 qPrintable(QStringLiteral("caption from %1 to %2, its box from %3 to %4")
                                .arg(ink.left()).arg(ink.right()).arg(tl).arg(tl + tw - 1)));
    }

    // Pressing moves icon and caption one pixel right and down, unchanged.
    void pressMovesTheContent()
    {
        const auto list = TwoIcons();
        QImage shots[2];
        for (const bool pressed : {false, true}) {
            TAlphaButton button(QStringLiteral("&Wróć"));
            button.resize(90, 27);
            button.SetAlphaImageList(list.get());
            button.SetIconIndex(0);
            button.SetColor(0x00D8E0E8);
            button.setDown(pressed);
            shots[pressed] = Shot(button);
        }
        // Everything inside the two rings of the button at rest; antialiased
        // glyph edges may differ a little at another place.
        for (int y = 2; y <= 23; ++y)
            for (int x = 2; x <= 86; ++x)
                if (Difference(shots[1].pixel(x + 1, y + 1), shots[0].pixel(x, y)) > 64)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) pressed: %3, at rest (%4, %5): %6")
                                         .arg(x + 1).arg(y + 1).arg(Describe(shots[1].pixel(x + 1, y + 1)))
                                         .arg(x).arg(y).arg(Describe(shots[0].pixel(x, y)))));
    }

    // The caption's own colours, in a large bold face so that its strokes
    // hold pixels of the pen's colour with any font: once in the text colour;
    // disabled, a light copy one pixel lower right under a dark one, in the
    // system's highlight and shadow or in shades of the tint. Glyph edges are
    // antialiased and need not be alike to the last unit in both copies, so
    // the copies are told apart by colour, with room.
    void captionColours_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("colorize");
        QTest::addColumn<QRgb>("dark");   // the pen on top
        QTest::addColumn<QRgb>("light");  // the copy below it
        QTest::addColumn<bool>("embossed");
        // The palette below: text (0, 96, 0), highlight (255, 255, 160), shadow (0, 0, 64).
        QTest::newRow("enabled: the text colour only") << false << false << qRgb(0, 96, 0) << qRgb(255, 255, 160) << false;
        QTest::newRow("disabled: highlight under shadow") << true << false << qRgb(0, 0, 64) << qRgb(255, 255, 160) << true;
        // Tint (0, 0, 255): -80 / 4 = 20 % towards black, 80 / 2 = 40 % towards white.
        QTest::newRow("disabled, tinted") << true << true << qRgb(0, 0, 204) << qRgb(102, 102, 255) << true;
    }

    void captionColours()
    {
        QFETCH(bool, disabled);
        QFETCH(bool, colorize);
        QFETCH(QRgb, dark);
        QFETCH(QRgb, light);
        QFETCH(bool, embossed);
        const PaletteFor scoped(CaptionPalette());
        TAlphaButton button(QStringLiteral("Nagraj"));
        MakeCaptionLarge(button);
        button.SetColor(0x00808080);
        button.SetColorizeColor(0x00FF0000);
        button.SetColorizeDisabled(colorize);
        button.setEnabled(!disabled);
        const QImage shot = Shot(button);
        // Inside the two rings of the bevel.
        const QString fault = CaptionPenFault(shot, QRect(QPoint(2, 2), QPoint(237, 57)), dark, light, embossed);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Where the 10 x 10 icon lands on a 100 x 40 button without a caption
    // (tw = 0), margin 4.
    void layout_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QPoint>("icon");
        const int th = QFontMetrics(QApplication::font()).height();
        QTest::newRow("left, centre") << int(aipLeft) << int(caCenter) << QPoint(43, 15);
        QTest::newRow("left, left") << int(aipLeft) << int(caLeft) << QPoint(4, 15);
        QTest::newRow("left, right") << int(aipLeft) << int(caRight) << QPoint(82, 15);
        QTest::newRow("right, centre") << int(aipRight) << int(caCenter) << QPoint(47, 15);
        // The caption starts at the margin, the icon after it and the gap.
        QTest::newRow("right, left") << int(aipRight) << int(caLeft) << QPoint(8, 15);
        QTest::newRow("right, right") << int(aipRight) << int(caRight) << QPoint(86, 15);
        QTest::newRow("top, centre") << int(aipTop) << int(caCenter) << QPoint(45, (26 - th) / 2);
        QTest::newRow("top, left") << int(aipTop) << int(caLeft) << QPoint(4, (26 - th) / 2);
        QTest::newRow("bottom, right") << int(aipBottom) << int(caRight) << QPoint(86, (34 + th) / 2);
    }

    void layout()
    {
        QFETCH(int, position);
        QFETCH(int, alignment);
        QFETCH(QPoint, icon);
        const auto list = TwoIcons();
        TAlphaButton button;
        button.resize(100, 40);
        button.SetColor(0x00FFFFFF);
        button.SetBevelSize(0);
        button.SetAlphaImageList(list.get());
        button.SetIconIndex(1);
        button.SetImagePosition(TAlphaImagePosition(position));
        button.SetCaptionAlignment(TCaptionAlignment(alignment));
        const QImage shot = Shot(button);
        QRect found;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(0, 0, 0))
                    found |= QRect(x, y, 1, 1);
        QCOMPARE(found, QRect(icon, QSize(10, 10)));
    }

    // The corner pixels tell the frame and the bevel apart.
    void flatAndDefault_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("mouseInside");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("corner");  // 0 face, 1 frame, 2 outer light ring, 3 half relief
        QTest::newRow("plain default: frame") << false << false << false << 1;
        QTest::newRow("flat: no frame, no bevel") << true << false << false << 0;
        QTest::newRow("flat under the mouse: bevel") << true << true << false << 2;
        QTest::newRow("flat pressed: half relief") << true << false << true << 3;
    }

    void flatAndDefault()
    {
        QFETCH(bool, flat);
        QFETCH(bool, mouseInside);
        QFETCH(bool, pressed);
        QFETCH(int, corner);
        TAlphaButton button(QStringLiteral("+10ms"));
        button.resize(60, 24);
        button.SetColor(0x00A0A0A0);
        button.SetDefaultFrameColor(0x000000FF);
        button.setDefault(true);
        button.SetFlat(flat);
        button.setDown(pressed);
        if (mouseInside)
            Enter(button);
        QCOMPARE(button.MouseInside(), mouseInside);
        // 160 towards white by 80 % and 40 %; towards black 160 * 0.2 falls
        // just short of 32 in single precision.
        const QRgb expected[] = {qRgb(160, 160, 160), qRgb(255, 0, 0), qRgb(236, 236, 236), qRgb(198, 198, 198)};
        const QImage shot = Shot(button);
        QCOMPARE(Describe(shot.pixel(0, 0)), Describe(expected[corner]));
        // The dark side stays bottom right.
        if (corner >= 2)
            QCOMPARE(Describe(shot.pixel(59, 23)), Describe(corner == 2 ? qRgb(31, 31, 31) : qRgb(96, 96, 96)));
    }

    void focusRectangle_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("flatNoFocus");
        QTest::addColumn<int>("inset");  // -1: no rectangle
        // Focused means default look: the frame moves R in by one, then
        // BevelSize + 1.
        QTest::newRow("plain") << false << true << 4;
        QTest::newRow("flat") << true << true << -1;
        QTest::newRow("flat with FlatNoFocus off") << true << false << 3;
    }

    void focusRectangle()
    {
        QFETCH(bool, flat);
        QFETCH(bool, flatNoFocus);
        QFETCH(int, inset);
        QWidget window;
        TAlphaButton button(QString(), &window);
        button.setGeometry(0, 0, 40, 20);
        button.SetColor(0x00A0A0A0);
        button.SetFlat(flat);
        button.SetFlatNoFocus(flatNoFocus);
        window.show();
        QApplication::setActiveWindow(&window);
        button.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(button.hasFocus());
        const QImage shot = Shot(button);
        const QRgb face = Rgb(0x00A0A0A0);
        const QRgb inverted = Rgb(0x00A0A0A0 ^ 0x00FFFFFF);
        for (int d : {3, 4}) {
            // Every other pixel of the outline is inverted, starting where
            // x + y is even.
            QCOMPARE(Describe(shot.pixel(d, d)), Describe(d == inset ? inverted : face));
            QCOMPARE(Describe(shot.pixel(d + 1, d)), Describe(face));
            QCOMPARE(Describe(shot.pixel(d + 1, 19 - d)), Describe(d == inset ? inverted : face));
        }
    }

    // System colours are looked up when set, not at every paint.
    void colourResolvedWhenSet()
    {
        const QPalette saved = QApplication::palette();
        QPalette first = saved;
        first.setColor(QPalette::Button, QColor(10, 20, 30));
        QApplication::setPalette(first);
        TAlphaButton button;
        button.resize(20, 20);
        button.SetBevelSize(0);
        QCOMPARE(button.Color(), clBtnFace);
        QCOMPARE(Describe(Shot(button).pixel(10, 10)), Describe(qRgb(10, 20, 30)));

        QPalette second = saved;
        second.setColor(QPalette::Button, QColor(200, 100, 50));
        QApplication::setPalette(second);
        QCOMPARE(Describe(Shot(button).pixel(10, 10)), Describe(qRgb(10, 20, 30)));
        button.SetColor(clBtnFace);
        QCOMPARE(Describe(Shot(button).pixel(10, 10)), Describe(qRgb(200, 100, 50)));
        QApplication::setPalette(saved);
    }
};

QTEST_MAIN(TestAlphaButton)
#include "test_alphabutton.moc"

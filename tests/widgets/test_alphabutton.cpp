#include "Alphabutton.h"
#include "Icon_fixture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// ShadeColor as the formula reads, for colours given red lowest.
std::uint32_t Shade(std::uint32_t colour, float percent)
{
    const float f = std::clamp(percent, -100.0f, 100.0f) / 100.0f;
    std::uint32_t result = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = float((colour >> shift) & 0xFF);
        const float v = f > 0 ? c * (1 - f) + 255 * f : c * (1 - std::fabs(f));
        result |= std::uint32_t(int(v)) << shift;
    }
    return result;
}

QRgb Rgb(std::uint32_t colour)
{
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

QString Describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

QImage Shot(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures first differ, or an empty text.
QString FirstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("(%1, %2): %3, not %4")
                    .arg(x).arg(y).arg(Describe(actual.pixel(x, y)), Describe(expected.pixel(x, y)));
        }
    }
    return {};
}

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

struct Look final
{
    bool pressed = false;
    bool disabled = false;
    bool colorize = false;
    bool defaultFrame = false;
    TAlphaImagePosition position = aipLeft;
};

// The button face step by step as DrawItem paints it, for icons on the left
// or the right with the group centred.
QImage Expected(const TAlphaButton& button, TAlphaImageList& list, const Look& look)
{
    const int W = button.width();
    const int H = button.height();
    QImage image(W, H, QImage::Format_RGB32);
    const auto set = [&image](int x, int y, std::uint32_t colour) { image.setPixel(x, y, Rgb(colour)); };

    int L = 0, T = 0, R = W, B = H;
    if (look.defaultFrame) {
        for (int x = 0; x < W; ++x) {
            set(x, 0, button.DefaultFrameColor());
            set(x, H - 1, button.DefaultFrameColor());
        }
        for (int y = 0; y < H; ++y) {
            set(0, y, button.DefaultFrameColor());
            set(W - 1, y, button.DefaultFrameColor());
        }
        ++L, ++T, --R, --B;
    }
    const std::uint32_t face = button.ColorRGB();
    for (int y = T; y < B; ++y)
        for (int x = L; x < R; ++x)
            set(x, y, face);
    const int n = button.BevelSize();
    const int shadow = look.pressed ? button.ShadowFactor() / 2 : button.ShadowFactor();
    for (int i = 0; i < n; ++i) {
        const std::uint32_t light = Shade(face, float((n - i) * shadow / n));
        const std::uint32_t dark = Shade(face, float((n - i) * -shadow / n));
        for (int y = T + i; y <= B - i - 1; ++y)
            set(L + i, y, light);
        for (int x = L + i; x <= R - i - 2; ++x)
            set(x, T + i, light);
        for (int y = T + i; y <= B - i - 1; ++y)
            set(R - i - 1, y, dark);
        for (int x = L + i + 1; x <= R - i - 1; ++x)
            set(x, B - i - 1, dark);
    }

    QPainter canvas(&image);
    canvas.setFont(button.font());
    const QFontMetrics metrics = canvas.fontMetrics();
    const int tw = metrics.horizontalAdvance(button.text());
    const int margin = button.Margin();
    const QPoint size = list.GetIconSize(button.IconIndex());
    const int iy = (H - size.y()) / 2;
    int ix = 0, tl = 0;
    if (look.position == aipLeft) {
        ix = (W - size.x() - tw - margin) / 2;
        tl = ix + size.x() + margin;
    } else {
        ix = (W - size.x() + tw + margin) / 2;
        tl = ix - tw - margin;
    }
    const int shift = look.pressed ? 1 : 0;
    if (!look.disabled)
        list.Draw(&image, canvas, ix + shift, iy + shift, button.IconIndex());
    else if (look.colorize)
        list.DrawBWColorize(&image, canvas, ix + shift, iy + shift, button.IconIndex(), button.ColorizeColor());
    else
        list.DrawBW(&image, canvas, ix + shift, iy + shift, button.IconIndex());

    const QRect text(tl + shift, T + shift, tw, B - T);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!look.disabled) {
        canvas.setPen(button.palette().color(QPalette::ButtonText));
        canvas.drawText(text, flags, button.text());
    } else {
        const std::uint32_t tint = button.ColorizeColor();
        canvas.setPen(QColor(Rgb(look.colorize ? Shade(tint, float(button.ShadowFactor() / 2)) : ResolveColor(clBtnHighlight))));
        canvas.drawText(text.translated(1, 1), flags, button.text());
        canvas.setPen(QColor(Rgb(look.colorize ? Shade(tint, float(-button.ShadowFactor() / 4)) : ResolveColor(clBtnShadow))));
        canvas.drawText(text, flags, button.text());
    }
    return image;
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

    // The rendered button against DrawItem's steps, pixel for pixel.
    void paintsDrawItemSteps_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("colorize");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("normal, icon right") << QStringLiteral("&Dalej") << int(aipRight) << false << false << false << false;
        QTest::newRow("pressed") << QStringLiteral("&Wróć") << int(aipLeft) << true << false << false << false;
        QTest::newRow("disabled, grey") << QStringLiteral("Nagraj") << int(aipLeft) << false << true << false << false;
        QTest::newRow("disabled, tinted") << QStringLiteral("Nagraj") << int(aipLeft) << false << true << true << false;
        QTest::newRow("default button") << QStringLiteral("&Dalej") << int(aipLeft) << false << false << false << true;
    }

    void paintsDrawItemSteps()
    {
        QFETCH(QString, caption);
        QFETCH(int, position);
        QFETCH(bool, pressed);
        QFETCH(bool, disabled);
        QFETCH(bool, colorize);
        QFETCH(bool, isDefault);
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

        Look look;
        look.pressed = pressed;
        look.disabled = disabled;
        look.colorize = colorize;
        look.defaultFrame = isDefault;
        look.position = TAlphaImagePosition(position);
        const QString difference = FirstDifference(Shot(button), Expected(button, *list, look));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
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
        const std::uint32_t expected[] = {0x00A0A0A0, 0x000000FF, Shade(0x00A0A0A0, 80), Shade(0x00A0A0A0, 40)};
        const QImage shot = Shot(button);
        QCOMPARE(Describe(shot.pixel(0, 0)), Describe(Rgb(expected[corner])));
        // The dark side stays bottom right.
        if (corner >= 2)
            QCOMPARE(Describe(shot.pixel(59, 23)), Describe(Rgb(Shade(0x00A0A0A0, corner == 2 ? -80 : -40))));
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

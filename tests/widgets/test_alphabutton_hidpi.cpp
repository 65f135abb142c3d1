// The alpha buttons on a screen of pixel ratio 2 (the test runs with
// QT_SCALE_FACTOR=2): composed at the device's resolution, not at 1x and
// enlarged, and with the icon where it is at 1x.
#include "Alphabitmapbutton.h"
#include "Alphabutton.h"
#include "Icon_fixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// A 10 x 10 opaque magenta square: easy to find.
std::unique_ptr<TAlphaImageList> Square()
{
    auto list = std::make_unique<TAlphaImageList>();
    if (!list->SetImagesData(IconFile({{10, 10, [](int, int) { return qRgba(255, 0, 255, 255); }}})).ok)
        return nullptr;
    return list;
}

// Painted at 1x and enlarged, every 2 x 2 block of device pixels is one colour.
bool OnlyWholeBlocks(const QImage& image)
{
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                return false;
        }
    }
    return true;
}

// The box of magenta device pixels.
QRect IconBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(image.pixel(x, y)) > 240 && qGreen(image.pixel(x, y)) < 15 && qBlue(image.pixel(x, y)) > 240)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestAlphaButtonHiDpi final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharpAtTheDeviceRatio()
    {
        auto list = Square();
        QVERIFY(list);
        QWidget window;
        window.resize(200, 100);
        auto* button = new TAlphaButton(&window);
        button->setGeometry(10, 10, 100, 30);
        button->setText(QStringLiteral("&Dalej"));
        button->SetAlphaImageList(list.get());
        button->SetIconIndex(0);
        auto* bitmapButton = new TAlphaBitmapButton(&window);
        bitmapButton->setGeometry(10, 50, 100, 30);
        bitmapButton->setText(QStringLiteral("Wyślij"));
        bitmapButton->SetAlphaImageList(list.get());
        bitmapButton->SetIconIndex(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatio(), 2.0);

        for (QWidget* b : std::initializer_list<QWidget*>{button, bitmapButton}) {
            const QPixmap shot = b->grab();
            QCOMPARE(shot.devicePixelRatio(), 2.0);
            const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(image.size(), QSize(200, 60));
            QVERIFY2(!OnlyWholeBlocks(image), b->metaObject()->className());
            // The icon covers 10 x 10 logical pixels, 20 x 20 of the device.
            QCOMPARE(IconBox(image).size(), QSize(20, 20));
        }
    }
};

QTEST_MAIN(TestAlphaButtonHiDpi)
#include "test_alphabutton_hidpi.moc"

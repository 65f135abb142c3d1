#include "Alphabitmapbutton.h"
#include "Icon_fixture.h"
#include "Widget_shot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// Seven solid opaque icons, each in a colour of its own; the last one has
// colour and alpha running across it.
QRgb IconColour(int index)
{
    return qRgba(30 * index, 200 - 20 * index, 90, 255);
}

std::unique_ptr<TAlphaImageList> SevenIcons()
{
    std::vector<TestIcon> icons;
    for (int i = 0; i < 6; ++i) {
        const QRgb colour = IconColour(i);
        icons.push_back({8, 8, [colour](int, int) { return colour; }});
    }
    icons.push_back({24, 16, [](int x, int y) { return qRgba(10 * x, 15 * y, 200, 10 * x + 5 * y); }});
    auto list = std::make_unique<TAlphaImageList>();
    if (!list->SetImagesData(IconFile(icons)).ok)
        return nullptr;
    return list;
}

// Runs "I5 O6 D-1 X2" on the button: IconIndex, IconOverIndex,
// IconDownIndex, IconDisabledIndex.
void Apply(TAlphaBitmapButton& button, const QString& steps)
{
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int value = step.mid(1).toInt();
        switch (step.at(0).toLatin1()) {
        case 'I': button.SetIconIndex(value); break;
        case 'O': button.SetIconOverIndex(value); break;
        case 'D': button.SetIconDownIndex(value); break;
        case 'X': button.SetIconDisabledIndex(value); break;
        default: QFAIL("unknown step");
        }
    }
}

} // namespace

class TestAlphaBitmapButton final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // IconIndex, over, down, disabled after the steps, on a list of seven.
    void stateIndexes_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("IconIndex alone fills every state") << QStringLiteral("I5") << QList<int>{5, 5, 5, 5};
        QTest::newRow("a state set first is kept") << QStringLiteral("O6 I5") << QList<int>{5, 6, 5, 5};
        QTest::newRow("only unset states are filled")
            << QStringLiteral("I5 I2") << QList<int>{2, 5, 5, 5};
        QTest::newRow("below -1 stores -1 and nothing else")
            << QStringLiteral("O6 I-3") << QList<int>{-1, 6, -1, -1};
        QTest::newRow("the count is refused") << QStringLiteral("I3 I7 O7") << QList<int>{3, 3, 3, 3};
        QTest::newRow("states clamp on their own") << QStringLiteral("I3 D-9") << QList<int>{3, 3, -1, 3};
    }

    void stateIndexes()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, expected);
        const auto list = SevenIcons();
        TAlphaBitmapButton button;
        button.SetAlphaImageList(list.get());
        Apply(button, steps);
        const QList<int> actual{button.IconIndex(), button.IconOverIndex(), button.IconDownIndex(),
                                button.IconDisabledIndex()};
        QCOMPARE(actual, expected);
    }

    void listRules()
    {
        const auto list = SevenIcons();
        TAlphaBitmapButton button;
        button.SetIconIndex(2);
        button.SetIconOverIndex(2);
        QCOMPARE(button.IconIndex(), -1);  // no list: ignored
        QCOMPARE(button.IconOverIndex(), -1);
        button.SetAlphaImageList(list.get());
        button.SetIconIndex(6);
        TAlphaImageList small;
        QVERIFY(small.SetImagesData(IconFile({{2, 2}})).ok);
        button.SetAlphaImageList(&small);
        // Only IconIndex follows the new list.
        QCOMPARE(button.IconIndex(), -1);
        QCOMPARE(button.IconOverIndex(), 6);
    }

    // The picture each state shows, at the top-left corner; -1 is the face.
    void pictureForState_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("picture");
        const QString all = QStringLiteral("O1 D2 X3 I0");
        QTest::newRow("normal") << all << QStringLiteral("normal") << 0;
        QTest::newRow("under the mouse") << all << QStringLiteral("over") << 1;
        QTest::newRow("pressed") << all << QStringLiteral("down") << 2;
        QTest::newRow("pressed under the mouse") << all << QStringLiteral("down over") << 2;
        QTest::newRow("disabled") << all << QStringLiteral("disabled down over") << 3;
        QTest::newRow("IconIndex only, disabled") << QStringLiteral("I5") << QStringLiteral("disabled") << 5;
        QTest::newRow("unset disabled picture: no fall-back")
            << QStringLiteral("I0 X-1") << QStringLiteral("disabled") << -1;
    }

    void pictureForState()
    {
        QFETCH(QString, steps);
        QFETCH(QString, state);
        QFETCH(int, picture);
        const auto list = SevenIcons();
        TAlphaBitmapButton button;
        button.resize(30, 20);
        button.SetAlphaImageList(list.get());
        Apply(button, steps);
        if (state.contains(QLatin1String("over"))) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(&button, &enter);
        }
        button.setDown(state.contains(QLatin1String("down")));
        button.setEnabled(!state.contains(QLatin1String("disabled")));
        const QRgb expected = picture < 0 ? Rgb(ResolveColor(clBtnFace)) : Drawn(IconColour(picture));
        QCOMPARE(Describe(Shot(button).pixel(0, 0)), Describe(expected));
    }

    // The picture stays at the top-left corner when the button is pressed:
    // only the caption moves.
    void pressLeavesThePicture()
    {
        const auto list = SevenIcons();
        QImage shots[2];
        for (const bool pressed : {false, true}) {
            TAlphaBitmapButton button(QStringLiteral("Zapisz"));
            button.resize(120, 40);
            button.SetAlphaImageList(list.get());
            button.SetIconIndex(6);
            button.SetCaptionAlignment(caRight);
            button.setDown(pressed);
            shots[pressed] = Shot(button);
        }
        QCOMPARE(shots[1].copy(0, 0, 24, 16), shots[0].copy(0, 0, 24, 16));
        QVERIFY(shots[0].copy(0, 0, 24, 16) != QImage(24, 16, QImage::Format_RGB32));
    }

    // Where the caption lies on a button without a picture: against the
    // left or right edge or in the middle, one pixel right and down when
    // pressed, and not moved when pressed while disabled.
    void captionPlacement_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("left") << int(caLeft) << false;
        QTest::newRow("centred") << int(caCenter) << false;
        QTest::newRow("right") << int(caRight) << false;
        QTest::newRow("centred, disabled") << int(caCenter) << true;
    }

    void captionPlacement()
    {
        QFETCH(int, alignment);
        QFETCH(bool, disabled);
        const QRgb face = Rgb(ResolveColor(clBtnFace));
        QRect ink[2];
        int textWidth = 0;
        for (const bool pressed : {false, true}) {
            TAlphaBitmapButton button(QStringLiteral("Zapisz"));
            button.resize(160, 40);
            button.SetCaptionAlignment(TCaptionAlignment(alignment));
            button.setDown(pressed);
            button.setEnabled(!disabled);
            textWidth = button.fontMetrics().horizontalAdvance(button.text());
            ink[pressed] = InkBox(Shot(button), QRect(0, 0, 160, 40), QRect(), face);
        }
        QVERIFY(!ink[0].isEmpty());
        // Glyphs start a little inside their advance, and the disabled
        // caption's light copy adds a pixel at its right.
        const int slack = 3;
        switch (alignment) {
        case caLeft: QVERIFY2(ink[0].left() <= slack, qPrintable(QString::number(ink[0].left()))); break;
        case caRight: QVERIFY2(ink[0].right() >= 159 - slack, qPrintable(QString::number(ink[0].right()))); break;
        default:
            QVERIFY2(std::abs(ink[0].left() - (160 - textWidth) / 2) <= slack,
                     qPrintable(QStringLiteral("%1, text %2 wide").arg(ink[0].left()).arg(textWidth)));
        }
        QVERIFY2(std::abs(ink[0].center().y() - 20) <= 4, qPrintable(QString::number(ink[0].center().y())));
        // (Against the right edge the moved caption loses its last column.)
        const QPoint shift = disabled ? QPoint(0, 0) : QPoint(1, 1);
        QCOMPARE(ink[1].topLeft(), ink[0].topLeft() + shift);
        QCOMPARE(ink[1].bottom(), ink[0].bottom() + shift.y());
    }

    // The caption's colours, in a large bold face so that its strokes hold
    // pixels of the pen's colour with any font: the text colour when enabled;
    // disabled, the system's highlight one pixel lower right under its shadow.
    void captionColours_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QRgb>("dark");   // the pen on top
        QTest::addColumn<QRgb>("light");  // the copy below it
        QTest::newRow("enabled: the text colour only") << false << qRgb(0, 96, 0) << qRgb(255, 255, 160);
        QTest::newRow("disabled: highlight under shadow") << true << qRgb(0, 0, 64) << qRgb(255, 255, 160);
    }

    void captionColours()
    {
        QFETCH(bool, disabled);
        QFETCH(QRgb, dark);
        QFETCH(QRgb, light);
        const PaletteFor scoped(CaptionPalette());
        TAlphaBitmapButton button(QStringLiteral("Nagraj"));
        MakeCaptionLarge(button);
        button.setEnabled(!disabled);
        const QImage shot = Shot(button);
        const QString fault = CaptionPenFault(shot, shot.rect(), dark, light, disabled);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(TestAlphaBitmapButton)
#include "test_alphabitmapbutton.moc"

#include "Alphabitmapbutton.h"
#include "Icon_fixture.h"
#include "Widget_shot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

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

    // The rendered button against DrawItem's steps, pixel for pixel.
    void paintsDrawItemSteps_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("normal, caption left") << int(caLeft) << false << false;
        QTest::newRow("pressed, caption centred") << int(caCenter) << true << false;
        QTest::newRow("disabled, caption right") << int(caRight) << false << true;
    }

    void paintsDrawItemSteps()
    {
        QFETCH(int, alignment);
        QFETCH(bool, pressed);
        QFETCH(bool, disabled);
        const auto list = SevenIcons();
        TAlphaBitmapButton button(QStringLiteral("&Zapisz"));
        button.resize(80, 24);
        button.SetAlphaImageList(list.get());
        button.SetIconIndex(6);
        button.SetCaptionAlignment(TCaptionAlignment(alignment));
        button.setDown(pressed);
        button.setEnabled(!disabled);

        QImage expected(80, 24, QImage::Format_RGB32);
        expected.fill(Rgb(ResolveColor(clBtnFace)));
        {
            QPainter canvas(&expected);
            list->Draw(&expected, canvas, 0, 0, 6);  // the picture never moves
            canvas.setFont(button.font());
            const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic |
                              (alignment == caLeft ? Qt::AlignLeft : alignment == caRight ? Qt::AlignRight
                                                                                          : Qt::AlignHCenter);
            const QRect r(0, 0, 80, 24);
            if (!disabled) {
                canvas.setPen(button.palette().color(QPalette::ButtonText));
                canvas.drawText(pressed ? r.translated(1, 1) : r, flags, button.text());
            } else {
                canvas.setPen(QColor(Rgb(ResolveColor(clBtnHighlight))));
                canvas.drawText(r.translated(1, 1), flags, button.text());
                canvas.setPen(QColor(Rgb(ResolveColor(clBtnShadow))));
                canvas.drawText(r, flags, button.text());
            }
        }
        const QImage shot = Shot(button);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                if (shot.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                         .arg(x).arg(y).arg(Describe(shot.pixel(x, y)), Describe(expected.pixel(x, y)))));
    }
};

QTEST_MAIN(TestAlphaBitmapButton)
#include "test_alphabitmapbutton.moc"

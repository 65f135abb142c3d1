/*
 * Checks that VisibleText writes control and invisible characters as backslash escapes and leaves
 * readable text alone, with escapes run once for each row of escapes_data.
 */
#include "Visible_text.h"

#include <QTest>

class TestVisibleText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Controls become escapes; every other character a person can read,
    // in any script and outside the 16-bit range too, stays as it was.
    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("visible");
        QTest::newRow("C0, DEL and C1") << QStringLiteral("\x1b[2J\t\x7f\u0081\u0090\u0098\u009b")
                                        << QStringLiteral("\\x1B[2J\\x09\\x7F\\x81\\x90\\x98\\x9B");
        // A backslash is not escaped itself, so text that already reads \x1B comes out looking
        // just like an escaped control.
        QTest::newRow("Polish, no-break space, backslash")
            << QStringLiteral("Łódź\u00a0ąę \\x1B") << QStringLiteral("Łódź\u00a0ąę \\x1B");
        QTest::newRow("soft hyphen and line separator") << QStringLiteral("A\u00adB\u2028C")
                                                        << QStringLiteral("A\\xADB\\u2028C");
        // QString holds this character as two surrogates, which must not be escaped singly.
        QTest::newRow("outside 16 bits") << QStringLiteral("folder \U0001F4C1") << QStringLiteral("folder \U0001F4C1");
        QTest::newRow("empty") << QString() << QString();
    }

    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, visible);
        QCOMPARE(VisibleText(text), visible);
    }
};

QTEST_GUILESS_MAIN(TestVisibleText)
#include "test_visible_text.moc"

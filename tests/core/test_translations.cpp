#include "Translations.h"

#include <QCoreApplication>
#include <QTest>

class TestTranslations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("cli");
        const QStringList qtPolish{QStringLiteral("qtbase_pl")};
        const QStringList english{QStringLiteral("norvane_en")};
        const QStringList cliPolish{QStringLiteral("norvane-cli_pl"), QStringLiteral("qtbase_pl")};
        // Under English the CLI too loads norvane_en: the libraries' Polish texts
        // it prints. What Qt reports for LANG=pl_PL.UTF-8, LANGUAGE=pl, LANG=en_US.UTF-8 ...
        QTest::newRow("pl_PL") << QStringList{QStringLiteral("pl-PL"), QStringLiteral("pl-Latn-PL"), QStringLiteral("pl")}
                               << qtPolish << cliPolish;
        QTest::newRow("pl") << QStringList{QStringLiteral("pl"), QStringLiteral("pl-Latn-PL")} << qtPolish << cliPolish;
        QTest::newRow("en_US") << QStringList{QStringLiteral("en-US"), QStringLiteral("en")} << english << english;
        QTest::newRow("de_DE") << QStringList{QStringLiteral("de-DE"), QStringLiteral("de")} << english << english;
        QTest::newRow("C") << QStringList{QStringLiteral("C")} << english << english;
        QTest::newRow("nothing") << QStringList() << english << english;
        // Only the first language counts: Polish as a second choice is not taken.
        QTest::newRow("de then pl") << QStringList{QStringLiteral("de"), QStringLiteral("pl")} << english << english;
        QTest::newRow("pl then en") << QStringList{QStringLiteral("pl"), QStringLiteral("en")} << qtPolish << cliPolish;
    }

    void choice()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, window);
        QFETCH(QStringList, cli);
        const TranslationFiles w = ChooseTranslations(Program::Window, uiLanguages);
        const TranslationFiles c = ChooseTranslations(Program::Cli, uiLanguages);
        QCOMPARE(w.ours + w.qt, window);
        QCOMPARE(c.ours + c.qt, cli);
    }

    // The catalogues are built into the library and load; a text of each
    // side comes out translated.
    void catalogues_load()
    {
        QVERIFY(InstallTranslations(Program::Window, {QStringLiteral("en")}));
        QCOMPARE(QCoreApplication::translate("TFormMain", "O programie"), QStringLiteral("About"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"

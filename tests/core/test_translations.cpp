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
        QTest::addColumn<QStringList>("ftp");
        const QStringList qtPolish{QStringLiteral("qtbase_pl")};
        const QStringList english{QStringLiteral("norvane_en")};
        const QStringList cliPolish{QStringLiteral("norvane-cli_pl"), QStringLiteral("qtbase_pl")};
        // The FTP client is English in its source and shows nothing of Qt's.
        const QStringList ftpPolish{QStringLiteral("norvane-ftp_pl")};
        const QStringList none;
        // Under English the CLI too loads norvane_en: the libraries' Polish texts
        // it prints. What Qt reports for LANG=pl_PL.UTF-8, LANGUAGE=pl, LANG=en_US.UTF-8 ...
        QTest::newRow("pl_PL") << QStringList{QStringLiteral("pl-PL"), QStringLiteral("pl-Latn-PL"), QStringLiteral("pl")}
                               << qtPolish << cliPolish << ftpPolish;
        QTest::newRow("pl") << QStringList{QStringLiteral("pl"), QStringLiteral("pl-Latn-PL")} << qtPolish << cliPolish
                            << ftpPolish;
        QTest::newRow("en_US") << QStringList{QStringLiteral("en-US"), QStringLiteral("en")} << english << english << none;
        QTest::newRow("de_DE") << QStringList{QStringLiteral("de-DE"), QStringLiteral("de")} << english << english << none;
        QTest::newRow("C") << QStringList{QStringLiteral("C")} << english << english << none;
        QTest::newRow("nothing") << QStringList() << english << english << none;
        // Only the first language counts: Polish as a second choice is not taken.
        QTest::newRow("de then pl") << QStringList{QStringLiteral("de"), QStringLiteral("pl")} << english << english
                                    << none;
        QTest::newRow("pl then en") << QStringList{QStringLiteral("pl"), QStringLiteral("en")} << qtPolish << cliPolish
                                    << ftpPolish;
    }

    void choice()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, window);
        QFETCH(QStringList, cli);
        QFETCH(QStringList, ftp);
        const TranslationFiles w = ChooseTranslations(Program::Window, uiLanguages);
        const TranslationFiles c = ChooseTranslations(Program::Cli, uiLanguages);
        const TranslationFiles f = ChooseTranslations(Program::Ftp, uiLanguages);
        QCOMPARE(w.ours + w.qt, window);
        QCOMPARE(c.ours + c.qt, cli);
        QCOMPARE(f.ours + f.qt, ftp);
    }

    // The catalogues are built into the library and load; a text of each
    // side comes out translated.
    void catalogues_load()
    {
        QVERIFY(InstallTranslations(Program::Window, {QStringLiteral("en")}));
        QCOMPARE(QCoreApplication::translate("TFormMain", "O programie"), QStringLiteral("About"));
        QVERIFY(InstallTranslations(Program::Ftp, {QStringLiteral("pl")}));
        QCOMPARE(QCoreApplication::translate("FtpText", "no host"), QStringLiteral("brak hosta"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"

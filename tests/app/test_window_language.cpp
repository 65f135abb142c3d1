#include "Page_control.h"
#include "Translations.h"
#include "Unitmain.h"

#include "Link_label.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTranslator>

namespace {

struct Shown final
{
    QString title;
    QStringList tabs;
    QString about;
    QString version;
    QString update;
    QString gridHeader;
};

Shown Open()
{
    ManualTickClock clock(100000);
    Globals globals(clock);
    TFormMain f(globals, QString());
    f.show();
    return {f.windowTitle(),
            {f.PageControl->tabText(0), f.PageControl->tabText(1), f.PageControl->tabText(2),
             f.PageControl->tabText(3)},
            f.Label26->text(),
            f.LabelVersion->text(),
            f.LabelUaktualnienie->text(),
            f.DrawGridDiscoverer->model()->headerData(1, Qt::Horizontal).toString()};
}

void RemoveTranslations()
{
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace

// The main window in the language of the locale this test is pinned to
// (English, see tests/app/CMakeLists.txt), then in Polish.
class TestWindowLanguage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void englishFromTheSystemLocale()
    {
        QCOMPARE(QLocale::system().uiLanguages().value(0), QStringLiteral("en"));
        QVERIFY(InstallTranslations(Program::Window));
        const Shown s = Open();
        QCOMPARE(s.title, QStringLiteral("Norvane Exchange Service Program"));
        QCOMPARE(s.tabs, (QStringList{QStringLiteral("Firmware update"), QStringLiteral("Voice message files"),
                                      QStringLiteral("Norvane exchanges on the network"), QStringLiteral("About")}));
        QCOMPARE(s.about, QStringLiteral("Norvane Service Program"));
        QVERIFY2(s.version.startsWith(QStringLiteral("Version ")), qPrintable(s.version));
        QCOMPARE(s.update, QStringLiteral("Check for updates"));
        QCOMPARE(s.gridHeader, QStringLiteral("Exchange"));
        RemoveTranslations();
    }

    void polish()
    {
        QVERIFY(InstallTranslations(Program::Window, {QStringLiteral("pl-PL")}));
        const Shown s = Open();
        QCOMPARE(s.title, QStringLiteral("Program serwisowy centrali Norvane"));
        QCOMPARE(s.tabs, (QStringList{QStringLiteral("Aktualizacja oprogramowania"),
                                      QStringLiteral("Tworzenie plików komunikatów"),
                                      QStringLiteral("Centrale Norvane dostępne w sieci"), QStringLiteral("O programie")}));
        QCOMPARE(s.about, QStringLiteral("Program serwisowy Norvane"));
        QVERIFY2(s.version.startsWith(QStringLiteral("Wersja ")), qPrintable(s.version));
        QCOMPARE(s.update, QStringLiteral("Sprawdź uaktualnienie"));
        QCOMPARE(s.gridHeader, QStringLiteral("Nazwa centrali"));
        // Qt's own dialogs speak Polish too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
        RemoveTranslations();
    }
};

QTEST_MAIN(TestWindowLanguage)
#include "test_window_language.moc"

#include "Page_control.h"
#include "Translations.h"
#include "Unitmain.h"
#include "Wav_file.h"
#include "Wave_wizard.h"

#include "Link_label.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cmath>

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

// Keeps what the window says in its boxes.
class RecordingPrompter final : public Prompter
{
public:
    QStringList texts, captions;

    Button Ask(const QString& text, const QString& caption, Icon, int, Button defaultButton) override
    {
        texts << text;
        captions << caption;
        return defaultButton;
    }
    QString OpenFile(const FileDialog&) override { return QString(); }
    QString SaveFile(const FileDialog&) override { return QString(); }
};

// One second of a 16-bit sine at half of full scale: its peak is -6.0 dBFS.
bool WriteHalfScaleSine(const QString& path)
{
    Waveform wave;
    wave.format = WaveFormat{8000, 1, SampleType::Int16};
    wave.data.resize(8000 * 2);
    auto* samples = reinterpret_cast<qint16*>(wave.data.data());
    for (int i = 0; i < 8000; ++i)
        samples[i] = static_cast<qint16>(std::lround(16384 * std::sin(2 * M_PI * 400 * i / 8000.0)));
    return WriteWavFile(path, wave);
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

    // The voice-message wizard in English: its pages, a box it shows, and the
    // level of an opened file with a decimal point; then the same file's level
    // with a decimal comma once Polish is chosen, whatever the system says.
    void voiceWizardInEnglish()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("half.wav"));
        QVERIFY(WriteHalfScaleSine(path));
        QVERIFY(InstallTranslations(Program::Window));
        ManualTickClock clock(100000);
        {
            Globals globals(clock);
            TFormMain f(globals, QString());
            auto* prompter = new RecordingPrompter;
            f.prompter.reset(prompter);
            f.show();
            f.PageControl->setCurrentWidget(f.TabSheetWave);
            TWaveWizardPage& p = *f.WavePage;
            QCOMPARE(p.Label2->text(), QStringLiteral("Creating a voice message file for the Norvane exchange"));
            QCOMPARE(p.RadioWaveOtworz->text(), QStringLiteral("Open a message from a file"));
            QCOMPARE(p.ButtonWaveNext->text(), QStringLiteral("&Next"));

            QTest::mouseClick(p.RadioWaveOtworz, Qt::LeftButton);
            p.EditOtworzWave->setText(path);
            QTest::mouseClick(p.ButtonWaveNext, Qt::LeftButton);
            QCOMPARE(p.WaveNotebook->currentIndex(), int(TWaveWizardPage::PageTrimming));
            QCOMPARE(p.Label20->text(), QStringLiteral("Start marker:"));
            QCOMPARE(p.WaveButtonCut->text(), QStringLiteral("Trim as set"));
            QCOMPARE(p.LabelWaveLevel->text(), QStringLiteral("Peak level: -6.0 dBFS, clipped samples: 0"));

            // A moved marker, then Next: the question about the trimming not done.
            QTest::mouseClick(p.WaveButtonStartPlus1, Qt::LeftButton);
            QTest::mouseClick(p.ButtonWaveNext, Qt::LeftButton);
            QCOMPARE(prompter->captions, QStringList{QStringLiteral("Trimming the sound")});
            const QString question = prompter->texts.value(0);
            QVERIFY2(question.startsWith(QStringLiteral("The trim settings will not be applied until you click "
                                                        "the 'Trim as set' button.")),
                     qPrintable(question));
            QCOMPARE(p.WaveNotebook->currentIndex(), int(TWaveWizardPage::PageTrimming));
        }
        RemoveTranslations();
        QVERIFY(InstallTranslations(Program::Window, {QStringLiteral("pl-PL")}));
        Globals globals(clock);
        TFormMain polish(globals, QString());
        polish.show();
        polish.PageControl->setCurrentWidget(polish.TabSheetWave);
        TWaveWizardPage& q = *polish.WavePage;
        QTest::mouseClick(q.RadioWaveOtworz, Qt::LeftButton);
        q.EditOtworzWave->setText(path);
        QTest::mouseClick(q.ButtonWaveNext, Qt::LeftButton);
        QCOMPARE(q.LabelWaveLevel->text(), QStringLiteral("Poziom szczytowy: -6,0 dBFS, próbek przesterowanych: 0"));
        RemoveTranslations();
    }
};

QTEST_MAIN(TestWindowLanguage)
#include "test_window_language.moc"

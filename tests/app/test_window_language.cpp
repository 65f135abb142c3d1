/*
 * Builds the main window under English and then Polish translations and compares the texts it
 * shows with the expected wording, from tab titles to message boxes. Each test installs its
 * translations before it builds a window, because the forms take their texts while they are built,
 * and removes them at the end so that the next test starts with none. Open collects the fixed
 * texts into a Shown value; the two wizard tests click through the pages instead, using small
 * files written to a temporary folder. Their prompters answer the message boxes, so nothing waits
 * for a user.
 */
#include "Page_control.h"
#include "Parts.h"
#include "Scripted_prompter.h"
#include "Translations.h"
#include "Unitmain.h"
#include "Update_wizard.h"
#include "Wav_file.h"
#include "Wave_wizard.h"

#include "Link_label.h"

#include <QApplication>
#include <QFile>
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
#include <QtEndian>

#include <cmath>

namespace {

// Open fills this by position, so a member added or moved here needs the same change in Open's
// return list. It holds strings and no pointers to widgets, so it can still be read after the
// window is gone.
struct Shown final
{
    QString title;
    QStringList tabs;
    QString about;
    QString version;
    QString update;
    QString gridHeader;
    QStringList wizard;  // the update wizard's first page: heading, label, buttons
};

// Builds a window, copies its texts and destroys it again before returning. The clock is declared
// first and the form last, so destruction runs from the form back to the clock and nothing
// outlives what it was built on.
Shown Open()
{
    ManualTickClock clock(100000);
    Globals globals(clock);
    TFormMain f(globals, QString());
    f.show();
    // The strings are copied while the form still exists, since locals are destroyed only after
    // the return value is built. Header section 1 is the grid's second column, as sections count
    // from 0.
    return {
        f.windowTitle(),
        {f.PageControl->tabText(0), f.PageControl->tabText(1), f.PageControl->tabText(2), f.PageControl->tabText(3)},
        Part<QLabel>(f, "Label26")->text(),
        Part<QLabel>(f, "LabelVersion")->text(),
        Part<LinkLabel>(f, "LabelUaktualnienie")->text(),
        f.DrawGridDiscoverer->model()->headerData(1, Qt::Horizontal).toString(),
        {Part<QLabel>(f.UpdatePage, "Label7")->text(), Part<QLabel>(f.UpdatePage, "Label1")->text(),
         Part<QPushButton>(f.UpdatePage, "ButtonFirmware")->text(),
         Part<QPushButton>(f.UpdatePage, "ButtonNext")->text()}};
}

// A firmware file: version 2.07, `program` bytes of program part, `config`
// of configuration part; `extra` bytes more than the header announces.
bool WriteFirmware(const QString& path, int program, int config, int extra = 0)
{
    // The header takes 15 bytes and starts out zeroed: two 16-bit version numbers at offsets 3 and
    // 5, then two 32-bit sizes at 7 and 11, the last ending at 11 + 4 = 15. The first three bytes
    // stay zero. Explicit little-endian writes give the same file on any machine.
    QByteArray bytes(15, 0);
    qToLittleEndian<quint16>(2, bytes.data() + 3);
    qToLittleEndian<quint16>(7, bytes.data() + 5);
    qToLittleEndian<quint32>(static_cast<quint32>(program), bytes.data() + 7);
    qToLittleEndian<quint32>(static_cast<quint32>(config), bytes.data() + 11);
    // With sizes 3 and 2 the file is 15 + 5 = 20 bytes long. An extra of 1 makes it 21 while the
    // header still announces 5 bytes of content, the mismatch that makes the file malformed.
    bytes += QByteArray(program + config + extra, 'x');
    QFile file(path);
    // A short write counts as a failure too. The file is closed when QFile goes out of scope here,
    // before the caller hands the path to the wizard.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Finds the translators as children of the application object, at any depth, so it depends on
// their being parented there. All of them go, whichever call installed them.
void RemoveTranslations()
{
    // findChildren returns a list of its own, so deleting a translator does not disturb the loop.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// Keeps what the window says in its boxes.
class RecordingPrompter final : public Prompter
{
public:
    // The two lists grow together: entry n of each belongs to the same box.
    QStringList texts, captions;

    // Answers at once with the default button, and the wizard goes on from there. The voice test
    // relies on that answer to the trimming question keeping the wizard on its page.
    Button Ask(const QString& text, const QString& caption, Icon, int, Button defaultButton) override
    {
        texts << text;
        captions << caption;
        return defaultButton;
    }
    // No file dialog opens; the caller gets a null string. The voice test types its path into the
    // edit field instead.
    QString OpenFile(const FileDialog&) override { return QString(); }
    QString SaveFile(const FileDialog&) override { return QString(); }
};

// One second of a 16-bit sine at half of full scale: its peak is -6.0 dBFS.
bool WriteHalfScaleSine(const QString& path)
{
    Waveform wave;
    wave.format = WaveFormat{8000, 1, SampleType::Int16};
    // 8000 samples of 2 bytes make 16000 bytes, one second of one channel at 8000 samples a
    // second.
    wave.data.resize(8000 * 2);
    auto* samples = reinterpret_cast<qint16*>(wave.data.data());
    // 400 Hz at 8000 samples a second is 20 samples a period, so sample 5 falls on sin(pi/2) = 1
    // and reaches the full 16384. Against 32768 that is 20 * log10(0.5) = -6.02, shown as -6.0.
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
        // InstallTranslations gets no language below and so depends on the system's. A wrong
        // locale fails here, before it can show up as a puzzling difference in the texts; an empty
        // list yields an empty string and fails as well.
        QCOMPARE(QLocale::system().uiLanguages().value(0), QStringLiteral("en"));
        QVERIFY(InstallTranslations(Program::Window));
        const Shown s = Open();
        QCOMPARE(s.title, QStringLiteral("Norvane Exchange Service Program"));
        QCOMPARE(s.tabs, (QStringList{QStringLiteral("Firmware update"), QStringLiteral("Voice message files"),
                                      QStringLiteral("Norvane exchanges on the network"), QStringLiteral("About")}));
        QCOMPARE(s.about, QStringLiteral("Norvane Service Program"));
        // Only the word before the number is compared, so a new program version needs no change
        // here.
        QVERIFY2(s.version.startsWith(QStringLiteral("Version ")), qPrintable(s.version));
        QCOMPARE(s.update, QStringLiteral("Check for updates"));
        QCOMPARE(s.gridHeader, QStringLiteral("Exchange"));
        QCOMPARE(s.wizard, (QStringList{QStringLiteral("Norvane exchange firmware update"),
                                        QStringLiteral("Choose the exchange firmware file (*.nvf)"),
                                        QStringLiteral("&Browse"), QStringLiteral("&Next")}));
        RemoveTranslations();
    }

    // The update wizard's own texts and the firmware library's, in English:
    // a malformed file's message box, then the version page with its sizes.
    void updateWizardInEnglish()
    {
        QVERIFY(InstallTranslations(Program::Window));
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.nvf"));
        const QString good = dir.filePath(QStringLiteral("good.nvf"));
        QVERIFY(WriteFirmware(bad, 3, 2, 1) && WriteFirmware(good, 3, 2));
        ManualTickClock clock(100000);
        Globals globals(clock);
        TFormMain f(globals, QString());
        auto scripted = std::make_unique<ScriptedPrompter>();
        // The raw pointer is taken before the move, because scripted is empty afterwards. The form
        // owns the prompter from then on, so the pointer holds only as long as the form keeps it.
        ScriptedPrompter* prompter = scripted.get();
        f.prompter = std::move(scripted);
        f.show();
        TUpdateWizardPage& w = *f.UpdatePage;

        Part<QLineEdit>(w, "EditFirmware")->setText(bad);
        QTest::mouseClick(Part<QPushButton>(w, "ButtonNext"), Qt::LeftButton);
        // A rejected file must leave the user on the file page, with exactly one box shown.
        QCOMPARE(Part<QStackedWidget>(w, "Notebook")->currentIndex(), int(TUpdateWizardPage::PageFile));
        QCOMPARE(prompter->asked.size(), 1);
        QCOMPARE(prompter->asked[0].text, QStringLiteral("The exchange firmware file has an invalid size or format"));
        QCOMPARE(prompter->asked[0].caption, QStringLiteral("Invalid firmware"));

        // The same window goes on with the good file, so the rejection must not have blocked the
        // wizard.
        Part<QLineEdit>(w, "EditFirmware")->setText(good);
        QTest::mouseClick(Part<QPushButton>(w, "ButtonNext"), Qt::LeftButton);
        QCOMPARE(Part<QStackedWidget>(w, "Notebook")->currentIndex(), int(TUpdateWizardPage::PageVersion));
        // Version numbers 2 and 7 read as 2.07, the second padded to two digits, and the sizes 3
        // and 2 are those written in the header. Comparing whole lists lets a failure point to the
        // first entry that differs.
        QCOMPARE((QStringList{Part<QLabel>(w, "Label8")->text(), Part<QLabel>(w, "LabelWersjaFirmware")->text(),
                              Part<QLabel>(w, "Label9")->text(), Part<QLabel>(w, "LabelRozmiarProgram")->text(),
                              Part<QLabel>(w, "Label10")->text(), Part<QLabel>(w, "LabelRozmiarInterjejsKonf")->text(),
                              Part<QPushButton>(w, "ButtonPrev")->text()}),
                 (QStringList{QStringLiteral("Firmware version"), QStringLiteral("2.07"),
                              QStringLiteral("Exchange program size"), QStringLiteral("3 bytes"),
                              QStringLiteral("Exchange configuration module size"), QStringLiteral("2 bytes"),
                              QStringLiteral("&Back")}));
        RemoveTranslations();
    }

    // The language list given here has to win over the system locale, which is English in this
    // test.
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
        QCOMPARE(s.wizard, (QStringList{QStringLiteral("Aktualizacja oprogramowania centrali Norvane"),
                                        QStringLiteral("Wskaż plik Firmware dla centrali (*.nvf)"),
                                        QStringLiteral("&Przeglądaj"), QStringLiteral("&Dalej")}));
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
            // The inner block ends the English window before its translators are removed and the
            // Polish window is built. The form owns the prompter, so the raw pointer must not be
            // used after the block.
            Globals globals(clock);
            TFormMain f(globals, QString());
            auto* prompter = new RecordingPrompter;
            f.prompter.reset(prompter);
            f.show();
            f.PageControl->setCurrentWidget(f.TabSheetWave);
            TWaveWizardPage& p = *f.WavePage;
            QCOMPARE(Part<QLabel>(p, "Label2")->text(),
                     QStringLiteral("Creating a voice message file for the Norvane exchange"));
            QCOMPARE(Part<QRadioButton>(p, "RadioWaveOtworz")->text(), QStringLiteral("Open a message from a file"));
            QCOMPARE(Part<QPushButton>(p, "ButtonWaveNext")->text(), QStringLiteral("&Next"));

            // The radio button chooses opening a file and the path is filled in before Next, which
            // then loads the file and lands on the trimming page.
            QTest::mouseClick(Part<QRadioButton>(p, "RadioWaveOtworz"), Qt::LeftButton);
            Part<QLineEdit>(p, "EditOtworzWave")->setText(path);
            QTest::mouseClick(Part<QPushButton>(p, "ButtonWaveNext"), Qt::LeftButton);
            QCOMPARE(Part<QStackedWidget>(p, "WaveNotebook")->currentIndex(), int(TWaveWizardPage::PageTrimming));
            QCOMPARE(Part<QLabel>(p, "Label20")->text(), QStringLiteral("Start marker:"));
            QCOMPARE(Part<QPushButton>(p, "WaveButtonCut")->text(), QStringLiteral("Trim as set"));
            QCOMPARE(Part<QLabel>(p, "LabelWaveLevel")->text(), QStringLiteral("Peak: -6.0 dBFS, clipped samples: 0"));

            // A moved marker, then Next: the question about the trimming not done.
            QTest::mouseClick(Part<QPushButton>(p, "WaveButtonStartPlus1"), Qt::LeftButton);
            QTest::mouseClick(Part<QPushButton>(p, "ButtonWaveNext"), Qt::LeftButton);
            QCOMPARE(prompter->captions, QStringList{QStringLiteral("Trimming the sound")});
            const QString question = prompter->texts.value(0);
            QVERIFY2(question.startsWith(QStringLiteral("The trim settings will not be applied until you click "
                                                        "the 'Trim as set' button.")),
                     qPrintable(question));
            // The default answer to the question keeps the user on the trimming page.
            QCOMPARE(Part<QStackedWidget>(p, "WaveNotebook")->currentIndex(), int(TWaveWizardPage::PageTrimming));
        }
        RemoveTranslations();
        QVERIFY(InstallTranslations(Program::Window, {QStringLiteral("pl-PL")}));
        Globals globals(clock);
        TFormMain polish(globals, QString());
        polish.show();
        polish.PageControl->setCurrentWidget(polish.TabSheetWave);
        TWaveWizardPage& q = *polish.WavePage;
        QTest::mouseClick(Part<QRadioButton>(q, "RadioWaveOtworz"), Qt::LeftButton);
        Part<QLineEdit>(q, "EditOtworzWave")->setText(path);
        QTest::mouseClick(Part<QPushButton>(q, "ButtonWaveNext"), Qt::LeftButton);
        // The same sine gives the same level, now with a comma although the system locale is still
        // English: the number format has to follow the chosen language.
        QCOMPARE(Part<QLabel>(q, "LabelWaveLevel")->text(),
                 QStringLiteral("Szczyt: -6,0 dBFS, próbek przesterowanych: 0"));
        RemoveTranslations();
    }
};

// QTEST_MAIN creates the QApplication that the widgets and translators need. The moc include after
// it is required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWindowLanguage)
#include "test_window_language.moc"

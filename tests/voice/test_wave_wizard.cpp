/*
 * Drives a five-page wizard for voice messages through mouse clicks, key presses and a few direct
 * calls, and checks its boxes, buttons, questions, device state and the files it writes. A Wizard
 * holds the page and a prompter that answers from queues, so answers and dialog paths must be
 * queued before the click that asks for them. Files makes the input in a temporary folder. Control
 * runs from the source page 0 to recording on 1 or, for a file, straight to the markers on 2, then
 * to the gain on 3 and saving on 4. Clock, settings and prompter come from outside the page, so
 * tick values, decoder programs and user replies are chosen by the test.
 */
#include "Alphaimage.h"
#include "Voice_fixture.h"
#include "Parts.h"
#include "Wave_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using voicetest::ScriptedPrompter;
using Msg = ScriptedPrompter::Message;

namespace {

QString Text(const WaveMessage& message)
{
    return message.text;
}

// The wizard page on its own, on a clock and with a prompter the test holds.
struct Wizard final
{
    // The page goes on reading the caller's clock after construction: recordingRunOut sets it
    // between two clicks and the page sees the new tick. So the clock must outlive this object.
    // The lambda keeps the address of this Wizard, which therefore must stay where it was built
    // and not be copied or moved.
    explicit Wizard(const TickClock& clock, const Settings& settings = Settings{})
        : page(clock, settings, [this]() -> Prompter& { return prompter; })
    {
        // This title comes back as the caption of the reports about text that is not a number, and
        // markerRules compares it.
        page.SetApplicationTitle(QStringLiteral("Program serwisowy centrali WWW"));
        // A child widget counts as visible only when its window is shown, and several tests ask
        // isVisible() or need the keyboard focus.
        page.show();
    }

    // A real click and not a call of the handler: if the button is disabled nothing happens and
    // the page index stays, which the caller's check of Page() then reports.
    void Next() { QTest::mouseClick(Part<QPushButton>(page, "ButtonWaveNext"), Qt::LeftButton); }
    void Prev() { QTest::mouseClick(Part<QPushButton>(page, "ButtonWavePrev"), Qt::LeftButton); }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The index is the page number used throughout the tests: 0 source, 1 recording, 2 markers and
    // cutting, 3 gain, 4 saving.
    int Page() const { return Part<QStackedWidget>(page, "WaveNotebook")->currentIndex(); }

    // Page 0, "open a file", then Next.
    void Open(const QString& path)
    {
        // Must be called while page 0 is in front. Choosing the radio button first matters,
        // because it ties Next to the path box; an empty path then leaves Next disabled and the
        // wizard on page 0.
        Click(Part<QRadioButton>(page, "RadioWaveOtworz"));
        Part<QLineEdit>(page, "EditOtworzWave")->setText(path);
        Next();
    }

    // setText() passes by what the keyboard may enter, so a test can put "x" or "12ab" into a box.
    // It is not leaving the box either, so the exit rules do not run and values such as start
    // 6000, end 5000 stay until an action reads them.
    void Markers(const QString& start, const QString& end, const QString& size)
    {
        Part<QLineEdit>(page, "WaveEditStart")->setText(start);
        Part<QLineEdit>(page, "WaveEditEnd")->setText(end);
        Part<QLineEdit>(page, "WaveEditSize")->setText(size);
    }

    // Names of the chain's temporary files, hidden ones included, so that a leftover cannot escape
    // the count by its name.
    QStringList Temporary() const
    {
        // Chain() is not callable on a const page; the cast is for that alone, and nothing but the
        // folder's name is read through it.
        const QString folder = const_cast<TWaveWizardPage&>(page).Chain().TempFolder();
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }

    // Must stay declared before the page: members are built in this order and destroyed in
    // reverse, so the prompter exists for as long as the page can ask for it.
    ScriptedPrompter prompter;
    TWaveWizardPage page;
};

// Fixtures for one test: tones of chosen formats in a temporary folder.
struct Files final
{
    // Gives the full path, or an empty string when the tone could not be made. The encoding list
    // holds SoX options such as "-b", "16"; it is left empty for MP3 and FLAC, where the ending of
    // the name tells the format.
    QString Tone(const QString& name, int ms, int rate, int channels, const QStringList& encoding)
    {
        const QString path = dir.filePath(name);
        return voicetest::MakeTone(path, ms, rate, channels, encoding) ? path : QString();
    }
    // 44.1 kHz, mono, 16 bits: 44.1 frames or 88.2 bytes a millisecond. The tests count on this,
    // for instance 10000 ms being 441000 frames.
    QString Wav16(const QString& name, int ms)
    {
        return Tone(name, ms, 44100, 1, {QStringLiteral("-b"), QStringLiteral("16")});
    }
    // Three thousand equal bytes: not empty, but without a WAV header or an MP3 frame, so a
    // refusal is about the content.
    QString Junk(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(3000, 'x'));
        // The QFile ends with this function, which flushes and closes it, so the wizard finds the
        // whole content when it opens the path.
        return path;
    }
    // Removes the folder with its content when it is destroyed. The tests declare their Files
    // before the Wizard, so the folder goes after the page that reads from it.
    QTemporaryDir dir;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row of its
// table. QFETCH finds a column by name and needs the very type given to addColumn, so the two have
// to be changed together. A test builds its own Wizard, so no page state passes from one row to
// the next.
class TestWaveWizard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The state before the first click. The later tests start from it without checking it again.
    void startsOnTheSourcePage()
    {
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        QCOMPARE(w.Page(), 0);
        QCOMPARE(Part<QStackedWidget>(p, "WaveNotebook")->count(), 5);
        QVERIFY(Part<QRadioButton>(p, "RadioWaveNowy")->isChecked());
        QVERIFY(Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        QVERIFY(!Part<QPushButton>(p, "ButtonWavePrev")->isEnabled());
        QVERIFY(!Part<QLineEdit>(p, "EditOtworzWave")->isEnabled());
        QVERIFY(!Part<QPushButton>(p, "ButtonOtworzWave")->isEnabled());
        // isHidden() asks for the label's own flag, so the answer does not depend on which page is
        // in front.
        QVERIFY(Part<QLabel>(p, "LabelDcoding")->isHidden());
        // Without a sign here; once the bar has been moved the label is written anew, and then 0
        // reads "+0 dB".
        QCOMPARE(Part<QLabel>(p, "LabelLevel")->text(), QStringLiteral("0 dB"));
        // One step of the bar is one decibel of gain, from 0 to 30, so the wizard can raise a
        // message but not lower it.
        QCOMPARE(Part<QScrollBar>(p, "ScrollBarLevel")->minimum(), 0);
        QCOMPARE(Part<QScrollBar>(p, "ScrollBarLevel")->maximum(), 30);
        QCOMPARE(Part<QScrollBar>(p, "ScrollBarLevel")->pageStep(), 5);
        QCOMPARE(Part<QScrollBar>(p, "ScrollBarLevel")->singleStep(), 1);
        QVERIFY(Part<QRadioButton>(p, "MediaRadioButtonPlayStart")->isChecked());
        QVERIFY(!Part<QCheckBox>(p, "CheckBoxRepeat")->isChecked());
        QVERIFY(Part<QLineEdit>(p, "WaveEditSize")->isReadOnly());
        for (QLineEdit* box : {Part<QLineEdit>(p, "WaveEditSize"), Part<QLineEdit>(p, "WaveEditStart"),
                               Part<QLineEdit>(p, "WaveEditEnd")})
            QCOMPARE(box->text(), QStringLiteral("0"));
        // 0 means that no device is open. One is opened on leaving page 0, not when the page is
        // built.
        QCOMPARE(p.State().device, 0u);

        // Object name and exact text, for all five pages. The names are also how the tests reach
        // the widgets, so a renamed widget fails here with its name printed.
        const QList<std::pair<QString, QString>> texts{
            {QStringLiteral("Label2"), QStringLiteral("Tworzenie pliku komunikatu dla centrali Norvane")},
            {QStringLiteral("ButtonWavePrev"), QStringLiteral("&Wróć")},
            {QStringLiteral("ButtonWaveNext"), QStringLiteral("&Dalej")},
            {QStringLiteral("RadioWaveNowy"), QStringLiteral("Utwórz nowy plik komunikatu")},
            {QStringLiteral("RadioWaveOtworz"), QStringLiteral("Otwórz plik komunikatu z pliku")},
            {QStringLiteral("ButtonOtworzWave"), QStringLiteral("&Przeglądaj")},
            {QStringLiteral("LabelDcoding"), QStringLiteral("Dekodowanie pliku do formatu WAV")},
            {QStringLiteral("Label6"),
             QStringLiteral("Przygotuj mikrofon i wciśnij przycisk 'Nagraj', aby rozpocząć "
                            "nagrywanie. Po zakończeniu nagrywania wciśnij przycisk 'Zakończ nagranie'.")},
            {QStringLiteral("MediaButtonRecord"), QStringLiteral("Nagraj")},
            {QStringLiteral("WaveLabelRecording"), QStringLiteral("Nagrywanie")},
            {QStringLiteral("MediaButtonRecordStop"), QStringLiteral("Zakończ nagranie")},
            {QStringLiteral("ButtonWaveRecordPlay"), QStringLiteral("Odtwórz dźwięk")},
            {QStringLiteral("Label19"), QStringLiteral("Jeśli na początku dźwięku i/lub na końcu występuje szum lub "
                                                       "cisza, teraz możesz je usunąć. Ustaw odpowiednio wskaźniki "
                                                       "odtwarzania. Niepotrzebne fragmenty zostaną usunięte.")},
            {QStringLiteral("Label22"), QStringLiteral("Długość dźwięku w milisekundach:")},
            {QStringLiteral("Label20"), QStringLiteral("Znacznik początkowy:")},
            {QStringLiteral("Label21"), QStringLiteral("Znacznik końcowy:")},
            {QStringLiteral("WaveButtonStartMinus60"), QStringLiteral("-1000ms")},
            {QStringLiteral("WaveButtonStartMinus1"), QStringLiteral("-10ms")},
            {QStringLiteral("WaveButtonStartPlus1"), QStringLiteral("+10ms")},
            {QStringLiteral("WaveButtonStartPlus60"), QStringLiteral("+1000ms")},
            {QStringLiteral("WaveButtonEndMinus60"), QStringLiteral("-1000ms")},
            {QStringLiteral("WaveButtonEndMinus1"), QStringLiteral("-10ms")},
            {QStringLiteral("WaveButtonEndPlus1"), QStringLiteral("+10ms")},
            {QStringLiteral("WaveButtonEndPlus60"), QStringLiteral("+1000ms")},
            {QStringLiteral("Label23"), QStringLiteral("Test ustawień")},
            {QStringLiteral("MediaRadioButtonPlayStart"), QStringLiteral("odsłuchaj całość")},
            {QStringLiteral("RadioButton2"), QStringLiteral("odsłuchaj tylko ostatnie 5 sek")},
            {QStringLiteral("CheckBoxRepeat"), QStringLiteral("w pętli")},
            {QStringLiteral("WaveButtonPlay"), QStringLiteral("Testuj")},
            {QStringLiteral("WaveButtonStop"), QStringLiteral("Zatrzymaj")},
            {QStringLiteral("WaveButtonCut"), QStringLiteral("Przytnij wg ustawień")},
            {QStringLiteral("Label24"), QStringLiteral("Ustaw poziom wzmocnienia pliku dźwiękowego")},
            {QStringLiteral("WaveButtonTestLevel"), QStringLiteral("Test")},
            {QStringLiteral("WaveButtonTestLevelRepeat"), QStringLiteral("Test w pętli")},
            {QStringLiteral("WaveButtonTestLevelStop"), QStringLiteral("Zatrzymaj")},
            {QStringLiteral("Label25"), QStringLiteral("Plik dźwiękowy został przygotowany. Teraz można go zapisać na "
                                                       "dysku i ustawić jako komunikat centrali.")},
            {QStringLiteral("WaveButtonSave"), QStringLiteral("Zapisz dźwięk")},
        };
        for (const auto& [name, text] : texts) {
            auto* widget = p.findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            // Labels and buttons both offer a "text" property, so one lookup by name serves the
            // whole list without a cast for each kind.
            const QString shown = widget->property("text").toString();
            QCOMPARE(shown, text);
            // Everything lies inside the tab page.
            const QRect inPage(widget->mapTo(&p, QPoint(0, 0)), widget->size());
            // The position is taken relative to the whole wizard page, so a widget nested in the
            // notebook is measured against the same rectangle as one directly on it. Touching the
            // edge is allowed, crossing it is not.
            QVERIFY2(QRect(QPoint(0, 0), TWaveWizardPage::kSize).contains(inPage), qPrintable(name));
        }
        // The pictures carry no text to compare, so presence is checked. The search asks for the
        // type as well as the name, so another kind of widget under that name would not pass.
        for (const char* name : {"AlphaImage30", "AlphaImage33", "AlphaImage44", "AlphaImage39", "AlphaImage43",
                                 "AlphaImage46", "AlphaImage49", "AlphaImage50", "AlphaImage53"})
            QVERIFY2(p.findChild<TAlphaImage*>(QLatin1String(name)), name);
        // Two semicolons separate the choices of a Qt file filter: opening offers WAV and MP3,
        // saving WAV alone.
        QCOMPARE(p.OpenDialogWave().filter, QStringLiteral("Pliki dźwiękowe WAV (*.wav);;Pliki dźwiękowe MP3 (*.mp3)"));
        QCOMPARE(p.SaveDialogWave().filter, QStringLiteral("Pliki dźwiękowe (*.wav)"));
        QCOMPARE(p.SaveDialogWave().defaultSuffix, QStringLiteral("wav"));
    }

    // With "open a file" chosen, Next follows the path box; with "new" chosen it is on whatever
    // that box holds.
    void sourcePageEnablesNext()
    {
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Click(Part<QRadioButton>(p, "RadioWaveOtworz"));
        QVERIFY(Part<QLineEdit>(p, "EditOtworzWave")->isEnabled()
                && Part<QPushButton>(p, "ButtonOtworzWave")->isEnabled());
        QVERIFY(!Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        // One character is enough. The path is not looked up while typing; a file that does not
        // exist is reported after Next, as the rows of opensFiles show.
        QTest::keyClicks(Part<QLineEdit>(p, "EditOtworzWave"), QStringLiteral("a"));
        QVERIFY(Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        Part<QLineEdit>(p, "EditOtworzWave")->clear();
        QVERIFY(!Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());

        // Browsing: a cancelled dialog changes nothing, a chosen file fills the box.
        w.Click(Part<QPushButton>(p, "ButtonOtworzWave"));
        QCOMPARE(Part<QLineEdit>(p, "EditOtworzWave")->text(), QString());
        // No such file is needed: the dialog's answer is copied into the box, which in turn
        // enables Next.
        w.prompter.openPaths.push_back(QStringLiteral("/some where/message.mp3"));
        w.Click(Part<QPushButton>(p, "ButtonOtworzWave"));
        QCOMPARE(Part<QLineEdit>(p, "EditOtworzWave")->text(), QStringLiteral("/some where/message.mp3"));
        QVERIFY(Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        QCOMPARE(w.prompter.dialogs.last().filter, p.OpenDialogWave().filter);

        // The path stays in the box, but a new message needs none, so Next stays on while the box
        // and its button go off.
        w.Click(Part<QRadioButton>(p, "RadioWaveNowy"));
        QVERIFY(!Part<QLineEdit>(p, "EditOtworzWave")->isEnabled()
                && !Part<QPushButton>(p, "ButtonOtworzWave")->isEnabled());
        QVERIFY(Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        QVERIFY(w.prompter.messages.isEmpty());
    }

    // "kind" says how the file is made, "page" where Next leads, "message" which box is expected,
    // and "decoded" whether a temporary WAV has to exist afterwards.
    void opensFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("decoded");
        // An empty message stands for no box at all.
        const QString none;
        QTest::newRow("16-bit WAV") << QStringLiteral("m.wav") << QStringLiteral("s16") << 2 << none << false;
        QTest::newRow("8-bit WAV") << QStringLiteral("m.wav") << QStringLiteral("u8") << 2 << none << false;
        QTest::newRow("24-bit stereo WAV") << QStringLiteral("m.wav") << QStringLiteral("s24") << 2 << none << false;
        QTest::newRow("float WAV") << QStringLiteral("m.wav") << QStringLiteral("f32") << 2 << none << false;
        QTest::newRow("MP3") << QStringLiteral("m.mp3") << QStringLiteral("mp3") << 2 << none << true;
        // Only the exact ending ".wav" opens directly.
        QTest::newRow(".WAV goes through the decoder") << QStringLiteral("M.WAV") << QStringLiteral("s16") << 2
                                                       << none << true;
        // The space and the leading dash must reach the reader as part of the name, neither
        // splitting it nor being read as an option.
        QTest::newRow("space and dash") << QStringLiteral("-my message.wav") << QStringLiteral("s16") << 2 << none
                                        << false;
        QTest::newRow("not audio, .wav") << QStringLiteral("m.wav") << QStringLiteral("junk") << 0
                                         << Text(WaveMessages::CannotOpen()) << false;
        QTest::newRow("not audio, .mp3") << QStringLiteral("m.mp3") << QStringLiteral("junk") << 0
                                         << Text(WaveMessages::CannotDecode()) << false;
        QTest::newRow("missing .wav") << QStringLiteral("m.wav") << QStringLiteral("missing") << 0
                                      << Text(WaveMessages::CannotOpen()) << false;
        QTest::newRow("missing .mp3") << QStringLiteral("m.mp3") << QStringLiteral("missing") << 0
                                      << Text(WaveMessages::CannotDecode()) << false;
    }

    void opensFiles()
    {
        VOICE_NEEDS_SOX();
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, page);
        QFETCH(QString, message);
        QFETCH(bool, decoded);
        Files files;
        const QString b = QStringLiteral("-b"), e = QStringLiteral("-e");
        // The path as it stands for the kind "missing": a name in the folder that nothing creates.
        // The branches below overwrite it for the other kinds.
        QString path = files.dir.filePath(name);
        if (kind == QLatin1String("s16"))
            path = files.Tone(name, 2000, 44100, 1, {b, QStringLiteral("16")});
        else if (kind == QLatin1String("u8"))
            path = files.Tone(name, 2000, 8000, 1, {b, QStringLiteral("8"), e, QStringLiteral("unsigned-integer")});
        else if (kind == QLatin1String("s24"))
            path = files.Tone(name, 2000, 48000, 2, {b, QStringLiteral("24")});
        else if (kind == QLatin1String("f32"))
            path = files.Tone(name, 2000, 22050, 1, {b, QStringLiteral("32"), e, QStringLiteral("floating-point")});
        else if (kind == QLatin1String("mp3"))
            path = files.Tone(name, 2000, 44100, 1, {});
        else if (kind == QLatin1String("junk"))
            path = files.Junk(name);
        // A tone that could not be made stops the row here, before it could look like a refusal by
        // the wizard.
        QVERIFY(!path.isEmpty());
        const QByteArray before = voicetest::Sha256(path);

        ManualTickClock clock;
        Wizard w(clock);
        w.Open(path);
        QCOMPARE(w.Page(), page);
        // A decoding's failure says why under the message.
        const QStringList texts = w.prompter.Texts();
        // Exactly one box on failure and none on success, so a second message for the same failure
        // would be noticed too.
        QCOMPARE(texts.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(texts[0] == message || (message == Text(WaveMessages::CannotDecode())
                                             && texts[0].startsWith(message + QStringLiteral("\r\n\r\n"))),
                     qPrintable(texts[0]));
        // Filled when the decoder delivered a WAV. It is empty for a file opened directly and also
        // after a failed decoding.
        QCOMPARE(!w.page.Chain().files.DecodedFile.isEmpty(), decoded);
        // Success and failure both have to leave the page usable: the decoding label gone, Next
        // enabled again.
        QVERIFY(Part<QLabel>(w.page, "LabelDcoding")->isHidden());
        QVERIFY(Part<QPushButton>(w.page, "ButtonWaveNext")->isEnabled());
        if (page == 2) {
            const int length = Part<QLineEdit>(w.page, "WaveEditSize")->text().toInt();
            // The tones last 2000 ms. MP3 is coded in frames of 1152 samples, about 26 ms at 44.1
            // kHz, and padded at the ends, so an exact comparison would fail there.
            QVERIFY2(length >= 1950 && length <= 2100, qPrintable(Part<QLineEdit>(w.page, "WaveEditSize")->text()));
            // A fresh message is marked from 0 to its whole length. That is also what lets Next go
            // on without a question about cutting.
            QCOMPARE(Part<QLineEdit>(w.page, "WaveEditStart")->text(), QStringLiteral("0"));
            QCOMPARE(Part<QLineEdit>(w.page, "WaveEditEnd")->text(), Part<QLineEdit>(w.page, "WaveEditSize")->text());
            QVERIFY(w.page.State().device != 0);
            // Back returns to the source page after a file.
            w.Prev();
            QCOMPARE(w.Page(), 0);
        } else {
            // A refused file leaves no device behind.
            QCOMPARE(w.page.State().device, 0u);
            if (!message.isEmpty()) {
                const Msg m = w.prompter.messages.first();
                QCOMPARE(m.icon, Prompter::Icon::Information);
                QCOMPARE(m.buttons, int(Prompter::Ok));
                // The caption tells the two failures apart: decoding for a file that went through
                // the decoder, opening for one read directly.
                QCOMPARE(m.caption, message == Text(WaveMessages::CannotDecode())
                                        ? QStringLiteral("Błąd dekodowania pliku")
                                        : QStringLiteral("Błąd otwierania pliku"));
            }
        }
        // The user's file is only ever read.
        QCOMPARE(voicetest::Sha256(path), before);
    }


    // The decoder's word as the window tells it: a short decoding is refused
    // with the reason under the message; the clipping it reports is shown
    // with the level.
    void theDecodersWord_data()
    {
        // "decoder" is the body of a shell script that gets the source as $1 and the WAV to write
        // as $2.
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("says");
        // Keeps the first of two seconds and still exits with 0, so the exit status cannot reveal
        // it. The expected text names both lengths, 1,0 s of 2,0 s.
        QTest::newRow("half, exit 0") << QStringLiteral("sox \"$1\" \"$2\" trim 0 1") << 0
                                      << QStringLiteral("Zdekodowano tylko 1,0 s z 2,0 s");
        // A full decoding with a warning on the error stream. The text looked for ends after 27,
        // the first two digits of 27286, so it holds however the rest of the number is grouped.
        QTest::newRow("clipped") << QStringLiteral("sox \"$1\" \"$2\" && echo 'sox WARN sox: output clipped 27286 "
                                                   "samples; decrease volume?' >&2")
                                 << 2 << QStringLiteral("; dekoder przesterował próbek: 27");
    }

    void theDecodersWord()
    {
        VOICE_NEEDS_SOX();
        QFETCH(QString, decoder);
        QFETCH(int, page);
        QFETCH(QString, says);
        Files files;
        // Not a ".wav" name, so the wizard has to use the decoder set below.
        const QString path = files.Tone(QStringLiteral("m.flac"), 2000, 44100, 1, {});
        const QString program = files.dir.filePath(QStringLiteral("decoder"));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + decoder.toUtf8() + "\n");
            // The script must be closed before it is run: Linux refuses to execute a file that is
            // still open for writing.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Settings settings;
        // Has to be set before the Wizard is built, because the settings are handed over in its
        // constructor.
        settings.decoderProgram = program;
        ManualTickClock clock;
        Wizard w(clock, settings);
        w.Open(path);
        QCOMPARE(w.Page(), page);
        if (page == 0) {
            QCOMPARE(w.prompter.Texts().size(), 1);
            QVERIFY2(w.prompter.Texts()[0].startsWith(Text(WaveMessages::CannotDecode()))
                         && w.prompter.Texts()[0].contains(says),
                     qPrintable(w.prompter.Texts()[0]));
            // The short WAV does not count as a decoding: none is recorded after the refusal.
            QVERIFY(w.page.Chain().files.DecodedFile.isEmpty());
        } else {
            // Clipping is no reason to refuse. The wizard goes on to page 2 without a box and adds
            // the decoder's count to the level label.
            QVERIFY(w.prompter.Texts().isEmpty());
            QVERIFY2(Part<QLabel>(w.page, "LabelWaveLevel")->text().contains(says),
                     qPrintable(Part<QLabel>(w.page, "LabelWaveLevel")->text()));
        }
    }

    // "action" is the name of a button to click, or exitStart or exitEnd for leaving a box.
    // Buttons clamp silently: start 300 minus 1000 would be -700 and becomes 0. Leaving a box with
    // start and end in the wrong order clamps as well, but says so.
    void markerRules_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newEnd");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QString after = Text(WaveMessages::StartAfterEnd()), before = Text(WaveMessages::EndBeforeStart());
        auto invalid = [](const char* text) {
            // The report quotes the text of the box, so an emptied box gives two quotes with
            // nothing between them.
            return QStringList{QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(QLatin1String(text))};
        };
        // The length box holds 10000 in every case.
        QTest::newRow("start 300, -1000") << "300" << "5000" << "WaveButtonStartMinus60" << "0" << "5000" << none;
        QTest::newRow("start 300, -10") << "300" << "5000" << "WaveButtonStartMinus1" << "290" << "5000" << none;
        QTest::newRow("start 4500 end 5000, +1000") << "4500" << "5000" << "WaveButtonStartPlus60" << "5000" << "5000"
                                                    << none;
        QTest::newRow("start +10") << "4500" << "5000" << "WaveButtonStartPlus1" << "4510" << "5000" << none;
        // 9500 + 1000 = 10500 passes the length, so the end becomes 10000.
        QTest::newRow("end 9500, +1000") << "0" << "9500" << "WaveButtonEndPlus60" << "0" << "10000" << none;
        QTest::newRow("end +10") << "0" << "9500" << "WaveButtonEndPlus1" << "0" << "9510" << none;
        QTest::newRow("end below start, -1000") << "3000" << "3500" << "WaveButtonEndMinus60" << "3000" << "3000"
                                                << none;
        QTest::newRow("end -10") << "3000" << "3500" << "WaveButtonEndMinus1" << "3000" << "3490" << none;
        // The length bounds a typed end without a message; a message comes only when start and end
        // are in the wrong order.
        QTest::newRow("typed end past the length") << "0" << "12000" << "exitEnd" << "0" << "10000" << none;
        // The box being left is the one that is corrected: here the start is pulled back to 5000,
        // while the next row has the same values, leaves the end, and moves that to 6000.
        QTest::newRow("typed start after end") << "6000" << "5000" << "exitStart" << "5000" << "5000"
                                               << QStringList{after};
        QTest::newRow("typed end before start") << "6000" << "5000" << "exitEnd" << "6000" << "6000"
                                                << QStringList{before};
        QTest::newRow("leaving a good start") << "100" << "5000" << "exitStart" << "100" << "5000" << none;
        // A box emptied or holding junk: the step reads it as 0, every
        // strict reading stops with the report.
        QTest::newRow("emptied start, +10") << "" << "5000" << "WaveButtonStartPlus1" << "10" << "5000" << none;
        // The start has already moved from 100 to 110 when the strict reading of the end fails.
        // The step is not taken back, and both boxes keep what they show.
        QTest::newRow("emptied end, start +10") << "100" << "" << "WaveButtonStartPlus1" << "110" << "" << invalid("");
        // Here the emptied box is itself the one being stepped: read as 0, it becomes 1000, a
        // number again before the strict reading, so there is no report.
        QTest::newRow("emptied end, end +1000") << "100" << "" << "WaveButtonEndPlus60" << "100" << "1000" << none;
        QTest::newRow("emptied start, leaving it") << "" << "5000" << "exitStart" << "" << "5000" << invalid("");
        // Ten digits fit the box but not 32 bits, whose largest signed value is 2147483647.
        QTest::newRow("too big for a number") << "9999999999" << "5000" << "exitStart" << "9999999999" << "5000"
                                              << invalid("9999999999");
        QTest::newRow("junk end, leaving it") << "0" << "12ab" << "exitEnd" << "0" << "12ab" << invalid("12ab");
        // A step past what a box holds as a number: the box shows it, and
        // the clamping that follows reads it strictly.
        QTest::newRow("stepped past 32 bits") << "2147483647" << "5000" << "WaveButtonStartPlus60" << "2147484647"
                                              << "5000" << invalid("2147484647");
    }

    void markerRules()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, action);
        QFETCH(QString, newStart);
        QFETCH(QString, newEnd);
        QFETCH(QStringList, messages);
        ManualTickClock clock;
        Wizard w(clock);
        // Goes to the marker page directly. No message is loaded, so the rules are seen working on
        // the three boxes alone, and no SoX is needed.
        Part<QStackedWidget>(w.page, "WaveNotebook")->setCurrentIndex(2);
        w.Markers(start, end, QStringLiteral("10000"));
        // Calls the exit handlers themselves. That losing the focus leads to them is checked once,
        // in the test that follows.
        if (action == QLatin1String("exitStart"))
            w.page.WaveEditStartExit();
        else if (action == QLatin1String("exitEnd"))
            w.page.WaveEditEndExit();
        else
            w.Click(w.page.findChild<QPushButton*>(action));
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditStart")->text(), newStart);
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditEnd")->text(), newEnd);
        QCOMPARE(w.prompter.Texts(), messages);
        for (const Msg& m : std::as_const(w.prompter.messages)) {
            QCOMPARE(m.buttons, int(Prompter::Ok));
            // The warnings about the order of the markers contain this word; other texts here are
            // the reports about numbers, which have another icon and the application's title as
            // caption.
            if (m.text.contains(QStringLiteral("znacznik"))) {
                QCOMPARE(m.caption, QStringLiteral("Złe ustawienia"));
                QCOMPARE(m.icon, Prompter::Icon::Information);
            } else {
                QCOMPARE(m.caption, QStringLiteral("Program serwisowy centrali WWW"));
                QCOMPARE(m.icon, Prompter::Icon::Error);
            }
        }
    }

    void markerBoxesTakeDigitsOnlyAndLeaveOnFocusOut()
    {
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        Part<QStackedWidget>(p, "WaveNotebook")->setCurrentIndex(2);
        w.Markers(QStringLiteral("0"), QStringLiteral("5000"), QStringLiteral("10000"));
        // Focus changes reach a widget only in an active window, and without them Tab below would
        // not run the exit rule.
        QVERIFY(QTest::qWaitForWindowActive(&p));
        Part<QLineEdit>(p, "WaveEditStart")->setFocus();
        Part<QLineEdit>(p, "WaveEditStart")->selectAll();
        // Fourteen digits are typed and ten arrive: the box stops at its maximum length.
        QTest::keyClicks(Part<QLineEdit>(p, "WaveEditStart"), QStringLiteral("12345678901234"));
        QCOMPARE(Part<QLineEdit>(p, "WaveEditStart")->text(), QStringLiteral("1234567890"));
        Part<QLineEdit>(p, "WaveEditStart")->selectAll();
        // Refused characters are skipped one by one and do not end the typing: of "6-a.x0 00" the
        // digits 6, 0, 0, 0 remain.
        QTest::keyClicks(Part<QLineEdit>(p, "WaveEditStart"), QStringLiteral("6-a.x0 00"));
        QCOMPARE(Part<QLineEdit>(p, "WaveEditStart")->text(), QStringLiteral("6000"));
        // The start is now 6000 and the end 5000, yet nothing is said: the order is checked on
        // leaving, not while typing.
        QVERIFY(w.prompter.messages.isEmpty());
        // Leaving the box by the keyboard runs the exit rule.
        QTest::keyClick(Part<QLineEdit>(p, "WaveEditStart"), Qt::Key_Tab);
        QTRY_VERIFY(!Part<QLineEdit>(p, "WaveEditStart")->hasFocus());
        QCOMPARE(w.prompter.Texts(), QStringList{Text(WaveMessages::StartAfterEnd())});
        QCOMPARE(Part<QLineEdit>(p, "WaveEditStart")->text(), QStringLiteral("5000"));
        QCOMPARE(Part<QLineEdit>(p, "WaveEditEnd")->maxLength(), 10);
    }

    // "answer" is what the scripted user replies, "asked" whether the question should come, and
    // "page" where Next ends.
    void questionsOnLeavingAndCutting_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("page");
        // The markers span the whole message, so there is nothing to lose and no question. The
        // queued No stays unused, and page 3 is reached all the same.
        QTest::newRow("untouched markers") << "0" << "10000" << int(Prompter::No) << false << 3;
        QTest::newRow("start moved, No") << "1000" << "10000" << int(Prompter::No) << true << 2;
        QTest::newRow("start moved, Yes") << "1000" << "10000" << int(Prompter::Yes) << true << 3;
        QTest::newRow("end moved, Yes") << "0" << "9000" << int(Prompter::Yes) << true << 3;
        // A box closed without a choice counts as refusal; Yes alone moves on.
        QTest::newRow("end moved, closed") << "0" << "9000" << int(Prompter::Cancel) << true << 2;
    }

    void questionsOnLeavingAndCutting()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, page);
        VOICE_NEEDS_SOX();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        w.Open(files.Wav16(QStringLiteral("m.wav"), 10000));
        QCOMPARE(w.Page(), 2);
        // Exact here, unlike for MP3. The markers set below are compared with this length to
        // decide whether they were moved.
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditSize")->text(), QStringLiteral("10000"));
        // Switched on by hand so that its state after Next tells something: entering page 3
        // switches it off, staying on page 2 leaves it alone.
        Part<QPushButton>(w.page, "WaveButtonTestLevelStop")->setEnabled(true);
        w.Markers(start, end, QStringLiteral("10000"));
        w.prompter.answers.push_back(Prompter::Button(answer));
        w.Next();
        QCOMPARE(w.Page(), page);
        QCOMPARE(!w.prompter.messages.isEmpty(), asked);
        if (asked) {
            const Msg m = w.prompter.messages.first();
            QCOMPARE(m.text, QStringLiteral("Ustawienia przycięcia dźwięku nie zostaną zastosowane dopóki nie "
                                            "klikniesz przycisku 'Przytnij wg ustawień'.\r\nCzy przejść do "
                                            "następnego kroku edycji dźwięku i pominąć te ustawienia?"));
            QCOMPARE(m.caption, QStringLiteral("Przycinanie dźwięku"));
            QCOMPARE(m.icon, Prompter::Icon::Information);
            QCOMPARE(m.buttons, int(Prompter::Yes | Prompter::No));
            QCOMPARE(m.defaultButton, Prompter::No);
        }
        // On exactly when the page did not change, which shows that a refused step leaves the
        // buttons as they were.
        QCOMPARE(Part<QPushButton>(w.page, "WaveButtonTestLevelStop")->isEnabled(), page == 2);
        QVERIFY(Part<QPushButton>(w.page, "ButtonWavePrev")->isEnabled()
                && Part<QPushButton>(w.page, "ButtonWaveNext")->isEnabled());
    }

    void cutKeepsTheMarkedRange()
    {
        VOICE_NEEDS_SOX();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        w.Open(files.Wav16(QStringLiteral("m.wav"), 10000));
        w.Markers(QStringLiteral("1000"), QStringLiteral("9000"), QStringLiteral("10000"));

        // No: nothing happens.
        w.Click(Part<QPushButton>(w.page, "WaveButtonCut"));
        // Nothing was queued in the prompter, and a question without an agreed Yes leaves the
        // message uncut.
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditSize")->text(), QStringLiteral("10000"));
        const Msg question = w.prompter.messages.first();
        QCOMPARE(question.text, QStringLiteral("Czy na pewno przyciąć dźwięk?"));
        QCOMPARE(question.caption, QStringLiteral("Przycinanie dźwięku"));
        QCOMPARE(question.icon, Prompter::Icon::Question);
        QCOMPARE(question.buttons, int(Prompter::Yes | Prompter::No));
        QCOMPARE(question.defaultButton, Prompter::No);

        w.prompter.answers.push_back(Prompter::Yes);
        w.Click(Part<QPushButton>(w.page, "WaveButtonCut"));
        // 9000 - 1000 = 8000 ms remain. The markers are set to the new whole, 0 and 8000, so the
        // same cut is not offered a second time.
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditSize")->text(), QStringLiteral("8000"));
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditStart")->text(), QStringLiteral("0"));
        QCOMPARE(Part<QLineEdit>(w.page, "WaveEditEnd")->text(), QStringLiteral("8000"));
        QCOMPARE(w.Page(), 2);
        // What is left is the middle of the message.
        const Waveform& wave = WaveDevices::Find(w.page.State().device)->Wave();
        Waveform original;
        QVERIFY(ReadWavFile(files.dir.filePath(QStringLiteral("m.wav")), original));
        // One second is 44100 frames of 2 bytes: skip 88200 bytes, keep 705600. Byte for byte
        // equality shows that cutting copies samples without converting them.
        QVERIFY(wave.data == original.data.mid(44100 * 2, 8 * 44100 * 2));

        // A junk end marker: the report, and the message stays as it was.
        w.Markers(QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("8000"));
        w.prompter.answers.push_back(Prompter::Yes);
        w.Click(Part<QPushButton>(w.page, "WaveButtonCut"));
        QCOMPARE(w.prompter.Texts().last(), QStringLiteral("'x' nie jest poprawną liczbą całkowitą"));
        // The reference leads into the open device, so this reads the present message. It holds
        // only as long as that device stays open.
        QCOMPARE(wave.LengthMs(), 8000u);
    }

    // One message from opening to saving and starting over, then a second one up to the end of the
    // program. Prompter messages pile up on the way, so the counts and mid(1) below depend on the
    // order of the steps.
    void theWholeRoadOfAFile()
    {
        VOICE_NEEDS_SOX();
        Files files;
        const QString source = files.Wav16(QStringLiteral("my message.wav"), 10000);
        const QByteArray sourceHash = voicetest::Sha256(source);
        ManualTickClock clock(0x5000A);
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(source);
        w.Markers(QStringLiteral("1000"), QStringLiteral("9000"), QStringLiteral("10000"));
        w.prompter.answers.push_back(Prompter::Yes);
        w.Click(Part<QPushButton>(p, "WaveButtonCut"));
        w.Next();
        QCOMPARE(w.Page(), 3);
        // The one message is the cut's question. Next asked nothing, because cutting had set the
        // markers to the whole new message.
        QVERIFY(w.prompter.messages.size() == 1);

        // The gain label follows the bar.
        Part<QScrollBar>(p, "ScrollBarLevel")->setValue(30);
        // The sign is part of the label for a moved bar, at 0 as well.
        QCOMPARE(Part<QLabel>(p, "LabelLevel")->text(), QStringLiteral("+30 dB"));
        Part<QScrollBar>(p, "ScrollBarLevel")->setValue(0);
        QCOMPARE(Part<QLabel>(p, "LabelLevel")->text(), QStringLiteral("+0 dB"));
        Part<QScrollBar>(p, "ScrollBarLevel")->setValue(6);

        // The test builds exactly what saving writes.
        w.Click(Part<QPushButton>(p, "WaveButtonTestLevel"));
        // A test that succeeds shows no box.
        QCOMPARE(w.prompter.messages.size(), 1);
        // Kept as a copy, since starting over clears the chain's record and the file is read again
        // further down.
        const QString test = p.Chain().files.TestFile;
        QCOMPARE(QFileInfo(test).fileName(), QStringLiteral("dw3A.TMP.wav"));
        QVERIFY(Part<QPushButton>(p, "WaveButtonTestLevelStop")->isEnabled());
        QVERIFY(Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                && Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        w.Click(Part<QPushButton>(p, "WaveButtonTestLevelStop"));
        QVERIFY(!p.Player().IsPlaying());
        // Stopping ends the sound but leaves its own button on, so a second click on it is
        // possible.
        QVERIFY(Part<QPushButton>(p, "WaveButtonTestLevelStop")->isEnabled());

        w.Next();
        QCOMPARE(w.Page(), 4);
        // A cancelled save dialog does nothing.
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        QCOMPARE(w.prompter.messages.size(), 1);
        const QString target = files.dir.filePath(QStringLiteral("for the exchange.wav"));
        const QString second = files.dir.filePath(QStringLiteral("copy.wav"));
        // Two queued paths for two clicks; the prompter hands them out in this order.
        w.prompter.savePaths = {target, second};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        // The first message is the cut's question and is left out of the comparison.
        QCOMPARE(w.prompter.Texts().mid(1), (QStringList{Text(WaveMessages::Saved()), Text(WaveMessages::Saved())}));
        QCOMPARE(w.prompter.messages.last().caption, QStringLiteral("Zapisywanie"));
        QCOMPARE(w.prompter.dialogs.last().filter, QStringLiteral("Pliki dźwiękowe (*.wav)"));
        // Saving does not move the wizard on, so a message can be saved as often as the user
        // likes.
        QCOMPARE(w.Page(), 4);
        for (const QString& saved : {target, second, test}) {
            const voicetest::WavHeader h = voicetest::ReadHeader(saved);
            QVERIFY(h.riffWave);
            QCOMPARE(h.formatTag, 1);
            QCOMPARE(h.sampleRate, 8000);
            QCOMPARE(h.bitsPerSample, 8);
            QCOMPARE(h.channels, 1);
            // 8000 ms at 8000 bytes a second are 64000 bytes; 160 bytes of slack are 20 ms.
            QVERIFY2(qAbs(h.dataBytes - 64000) <= 160, qPrintable(QString::number(h.dataBytes)));
        }
        // SoX dithers the gain step differently on each run, so the test file
        // matches the saved ones in format and length, not byte for byte.
        QCOMPARE(voicetest::ReadHeader(target).dataBytes, voicetest::ReadHeader(test).dataBytes);
        // The count after one cut, one test and two saves. These files stay until the user starts
        // over or the program ends.
        QCOMPARE(w.Temporary().size(), 3);

        // Back and forth between the last pages.
        w.Prev();
        QCOMPARE(w.Page(), 3);
        w.Next();

        // Start over: No stays, Yes returns to page 0 with the choices kept
        // and the temporary files gone; the user's file is still there.
        w.Next();
        // No answer was queued, so the question is not agreed to and the page stays.
        QCOMPARE(w.Page(), 4);
        const Msg startOver = w.prompter.messages.last();
        QCOMPARE(startOver.text, QStringLiteral("Następny krok tego kreatora przeniesie Ciebie do tworzenia nowego "
                                                "pliku dźwiękowego od początku.\r\nJeśli bieżący plik dźwiękowy nie "
                                                "został zapisany będzie on utracony. Czy rozpocząć pracę z nowym "
                                                "plikiem?"));
        QCOMPARE(startOver.caption, QStringLiteral("Koniec pracy nad plikiem"));
        QCOMPARE(startOver.icon, Prompter::Icon::Information);
        QCOMPARE(startOver.defaultButton, Prompter::No);
        w.prompter.answers.push_back(Prompter::Yes);
        w.Next();
        QCOMPARE(w.Page(), 0);
        // Starting over closes the device and removes the temporary files, but keeps the user's
        // choice of source and path.
        QCOMPARE(p.State().device, 0u);
        QVERIFY(w.Temporary().isEmpty());
        // The chain's records have to be emptied along with the files, or they would name files
        // that are gone.
        QVERIFY(p.Chain().files.RawFile.isEmpty() && p.Chain().files.TestFile.isEmpty());
        QVERIFY(Part<QRadioButton>(p, "RadioWaveOtworz")->isChecked());
        QCOMPARE(Part<QLineEdit>(p, "EditOtworzWave")->text(), source);
        QVERIFY(Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                && !Part<QPushButton>(p, "ButtonWavePrev")->isEnabled());
        QCOMPARE(voicetest::Sha256(source), sourceHash);

        // An MP3 next, then the program's end: no temporary file is left.
        const QString mp3 = files.Tone(QStringLiteral("next.mp3"), 1000, 44100, 1, {});
        w.Open(mp3);
        QCOMPARE(w.Page(), 2);
        const QString folder = p.Chain().TempFolder();
        // The one file is the WAV decoded from the MP3; nothing has been tested or saved since
        // starting over.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        // Called by hand while the page object still exists, so the device and the folder can be
        // looked at afterwards. It removes the folder itself, not just its files.
        p.FormDestroy();
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(p.State().device, 0u);
        QVERIFY(QFileInfo::exists(mp3) && QFileInfo::exists(source));
    }

    void chainFailuresAreReported()
    {
        VOICE_NEEDS_SOX();
        Files files;
        ManualTickClock clock;
        Settings settings;
        // Only the wizard gets this path. The fixtures make their tones through their own helper
        // and still work.
        settings.soxProgram = QStringLiteral("/nonexistent/sox");
        Wizard w(clock, settings);
        TWaveWizardPage& p = w.page;
        // A 16-bit ".wav" opens without this program, so its absence shows first on testing and
        // saving.
        w.Open(files.Wav16(QStringLiteral("m.wav"), 1000));
        w.Next();
        QCOMPARE(w.Page(), 3);
        w.Click(Part<QPushButton>(p, "WaveButtonTestLevelRepeat"));
        // The message, and under it the tool's last line: why it failed.
        const QString why = QStringLiteral("\r\n\r\n/nonexistent/sox: execvp: No such file or directory");
        // The only message so far: neither opening nor the two pages passed had anything to
        // report.
        QCOMPARE(w.prompter.Texts(), QStringList{QStringLiteral("Wystąpił błąd podczas przetwarzania pliku dźwiękowego") + why});
        QCOMPARE(w.prompter.messages.last().caption, QStringLiteral("Przetwarzanie"));
        QVERIFY(!p.Player().IsPlaying());
        // A failed run must give the buttons back just as a good one does, or the user could not
        // leave the page. Stop stays off, because nothing is playing.
        QVERIFY(Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                && Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        QVERIFY(!Part<QPushButton>(p, "WaveButtonTestLevelStop")->isEnabled());
        w.Next();
        const QString target = files.dir.filePath(QStringLiteral("out.wav"));
        w.prompter.savePaths = {target};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        QCOMPARE(w.prompter.Texts().last(), QStringLiteral("Wystąpił błąd podczas przetwarzania pliku dźwiękowego lub "
                                                           "zapisywania do wskazanej lokalizacji.") + why);
        QCOMPARE(w.prompter.messages.last().caption, QStringLiteral("Przetwarzanie"));
        // A failed save leaves no empty or partial file under the chosen name.
        QVERIFY(!QFileInfo::exists(target));
        // A FIFO as the destination: refused with the reason, and still a FIFO.
        const QString fifo = files.dir.filePath(QStringLiteral("pipe.wav"));
        // Opening a FIFO for writing waits until somebody reads from it, so writing to it could
        // hang the window. The name is passed in the file system's own encoding.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        w.prompter.savePaths = {fifo};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        QVERIFY2(w.prompter.Texts().last().endsWith(
                     QStringLiteral("\r\n\r\nWskazane miejsce nie jest zwykłym plikiem (to potok lub urządzenie): ") + fifo),
                 qPrintable(w.prompter.Texts().last()));
        // isFile() is true for a regular file alone, so a WAV put in the FIFO's place would fail
        // here.
        QVERIFY(!QFileInfo(fifo).isFile());
        QCOMPARE(w.Page(), 4);
        QVERIFY(Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                && Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                && Part<QPushButton>(p, "WaveButtonSave")->isEnabled());
    }

    // The file the message came from is replaced only when the user says so
    // in the window's own question, also when named through a link.
    void savingOverTheOpenedFileAsksFirst()
    {
        // Three names for one source, each refused first; then the source's own name with a Yes.
        VOICE_NEEDS_SOX();
        Files files;
        const QString source = files.Wav16(QStringLiteral("greeting.wav"), 1000);
        const QString link = files.dir.filePath(QStringLiteral("link.wav"));
        // On Unix this makes a symbolic link, so the two paths differ as text while the file
        // behind them is one.
        QVERIFY(QFile::link(source, link));
        const QByteArray before = voicetest::Sha256(source);
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(source);
        w.Next();
        w.Next();
        QCOMPARE(w.Page(), 4);
        // Another letter case is the same file on many file systems.
        const QString capitals = files.dir.filePath(QStringLiteral("GREETING.WAV"));
        // No answers are queued for these three saves, so each question ends in a refusal.
        w.prompter.savePaths = {source, link, capitals};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        const QString question = QStringLiteral("Wybrany plik jest plikiem, z którego pochodzi ten dźwięk:\r\n%1\r\n"
                                                "Czy zastąpić go nowym komunikatem? Oryginału nie będzie można odzyskać.");
        // The question quotes the name the user chose and not the file it leads to, so the link
        // appears under its own name.
        QCOMPARE(w.prompter.Texts(), (QStringList{question.arg(source), question.arg(link), question.arg(capitals)}));
        QVERIFY(!QFileInfo::exists(capitals));
        QCOMPARE(w.prompter.messages.first().caption, QStringLiteral("Zapisywanie"));
        QCOMPARE(w.prompter.messages.first().defaultButton, Prompter::No);
        // After three refusals the source is unchanged to the byte.
        QCOMPARE(voicetest::Sha256(source), before);

        w.prompter.messages.clear();
        w.prompter.savePaths = {source};
        w.prompter.answers.push_back(Prompter::Yes);
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        // With a Yes the question is followed by the usual confirmation and by no other box.
        QCOMPARE(w.prompter.Texts(), (QStringList{question.arg(source), Text(WaveMessages::Saved())}));
        // The source was made at 44100 Hz, so 8000 shows that it has really been replaced.
        QCOMPARE(voicetest::ReadHeader(source).sampleRate, 8000);
    }

    // Nothing to keep, nothing to make: an empty range is not cut, an empty
    // message is neither tested nor saved.
    void noEmptyMessage()
    {
        VOICE_NEEDS_SOX();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(files.Wav16(QStringLiteral("m.wav"), 10000));
        // Equal markers mark nothing. The range is allowed in the boxes and refused when the cut
        // is asked for.
        w.Markers(QStringLiteral("5001"), QStringLiteral("5001"), QStringLiteral("10000"));
        w.prompter.answers.push_back(Prompter::Yes);
        w.Click(Part<QPushButton>(p, "WaveButtonCut"));
        QCOMPARE(w.prompter.Texts().last(), Text(WaveMessages::EmptyRange()));
        QCOMPARE(Part<QLineEdit>(p, "WaveEditSize")->text(), QStringLiteral("10000"));
        // Still 10000 ms at 44.1 frames each: the refusal left the sound alone.
        QCOMPARE(WaveDevices::Find(p.State().device)->Wave().Frames(), 441000);
        // One millisecond keeps exactly its frames.
        w.Markers(QStringLiteral("5000"), QStringLiteral("5001"), QStringLiteral("10000"));
        w.prompter.answers.push_back(Prompter::Yes);
        w.Click(Part<QPushButton>(p, "WaveButtonCut"));
        // Both ends are rounded down to frames: 5000 ms is frame 220500 and 5001 ms is 220544.1,
        // so 220544. The difference is 44.
        QCOMPARE(WaveDevices::Find(p.State().device)->Wave().Frames(), 44);

        Waveform empty;
        const QString none = files.dir.filePath(QStringLiteral("empty.wav"));
        // A WAV file with a header and no samples. It is a valid file, so it opens and reaches
        // page 2.
        QVERIFY(WriteWavFile(none, empty));
        w.prompter.messages.clear();
        w.Prev();
        w.Open(none);
        QCOMPARE(w.Page(), 2);
        // Start, end and length are all 0, so the markers count as untouched and no question
        // comes.
        w.Next();
        w.Click(Part<QPushButton>(p, "WaveButtonTestLevel"));
        w.Next();
        const QString target = files.dir.filePath(QStringLiteral("out.wav"));
        w.prompter.savePaths = {target};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        // Once for the test and once for the save: both look at the length themselves, so neither
        // relies on the other having been tried.
        QCOMPARE(w.prompter.Texts(), (QStringList{Text(WaveMessages::EmptyMessage()), Text(WaveMessages::EmptyMessage())}));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!p.Player().IsPlaying());

        // Sound, but not a whole millisecond: too short, not empty.
        Waveform tiny;
        tiny.format = WaveFormat{8000, 1, SampleType::Int16};
        // Seven frames of 2 bytes. At 8000 Hz a millisecond has eight frames, so this is 0.875 ms,
        // which is 0 in whole milliseconds.
        tiny.data = QByteArray(14, '\x40');
        const QString shortTake = files.dir.filePath(QStringLiteral("short.wav"));
        QVERIFY(WriteWavFile(shortTake, tiny));
        w.prompter.messages.clear();
        // Three steps lead from page 4 to page 0 by way of 3 and 2. The recording page is left out
        // for a message that came from a file.
        w.Prev();
        w.Prev();
        w.Prev();
        w.Open(shortTake);
        QCOMPARE(w.Page(), 2);
        w.Next();
        w.Click(Part<QPushButton>(p, "WaveButtonTestLevel"));
        w.Next();
        w.prompter.savePaths = {target};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        // A separate text from the empty case: samples exist, but fewer than one millisecond of
        // them.
        QCOMPARE(w.prompter.Texts(), (QStringList{Text(WaveMessages::TooShort()), Text(WaveMessages::TooShort())}));
        QVERIFY(!QFileInfo::exists(target));
    }

    void noSecondChainWhileOneRuns()
    {
        VOICE_NEEDS_SOX();
        Files files;
        // A SoX that takes its time, so the test can look in meanwhile.
        const QString slow = files.dir.filePath(QStringLiteral("slow-sox"));
        QFile script(slow);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Waits 0.3 s and then becomes the real SoX with the same arguments, so the chain still
        // succeeds, only later.
        script.write("#!/bin/sh\nsleep 0.3\nexec sox \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ManualTickClock clock;
        Settings settings;
        settings.soxProgram = slow;
        Wizard w(clock, settings);
        TWaveWizardPage& p = w.page;
        w.Open(files.Wav16(QStringLiteral("m.wav"), 500));
        w.Next();
        w.Next();
        QCOMPARE(w.Page(), 4);

        // Filled once, while the chain runs: five buttons as found, then Next again after a
        // refresh of the page.
        QList<bool> seen;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            // The timer goes on firing; the first condition keeps later ticks from adding to the
            // list, the second waits until the chain is at work.
            if (seen.isEmpty() && p.Chain().Running()) {
                seen << Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                     << Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                     << Part<QPushButton>(p, "WaveButtonSave")->isEnabled()
                     << Part<QPushButton>(p, "WaveButtonTestLevel")->isEnabled()
                     << Part<QPushButton>(p, "WaveButtonTestLevelRepeat")->isEnabled();
                // Whatever refreshes the page meanwhile keeps them off.
                p.WavePageSetup();
                // Refreshing the page normally sets Next for the page in front. While a chain runs
                // it has to stay off, or a second run could be started.
                seen << Part<QPushButton>(p, "ButtonWaveNext")->isEnabled();
            }
        });
        // 20 ms is short against the 300 ms that the slow program sleeps, so at least one look
        // falls into the run.
        look.start(20);
        w.prompter.savePaths = {files.dir.filePath(QStringLiteral("out.wav"))};
        // This click returns after the whole chain is done. The timer can fire meanwhile because
        // the chain keeps the event loop running.
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        // An empty list would mean that the loop never ran during the chain, so this also checks
        // that the window stays alive.
        QCOMPARE(seen, (QList<bool>{false, false, false, false, false, false}));
        QCOMPARE(w.prompter.Texts(), QStringList{Text(WaveMessages::Saved())});
        QVERIFY(Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                && Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                && Part<QPushButton>(p, "WaveButtonSave")->isEnabled());
    }

    // The run-out is the recorded time modulo 1000 plus 500, in milliseconds. 3300 gives 300 + 500
    // = 800, 2000 gives 0 + 500 = 500, and 999 gives 1499.
    void recordingRunOut_data()
    {
        QTest::addColumn<uint>("startTick");
        QTest::addColumn<uint>("stopTick");
        QTest::addColumn<uint>("runOut");
        QTest::newRow("3300 ms") << 1000u << 4300u << 800u;
        QTest::newRow("2000 ms") << 1000u << 3000u << 500u;
        QTest::newRow("999 ms") << 0u << 999u << 1499u;
        // The tick counter passes 2^32 during the take. Unsigned subtraction still gives 0x100 -
        // 0xFFFFFF00 = 512, hence 512 + 500 = 1012.
        QTest::newRow("across the wrap") << 0xFFFFFF00u << 0x100u << 1012u;
    }

    void recordingRunOut()
    {
        QFETCH(uint, startTick);
        QFETCH(uint, stopTick);
        QFETCH(uint, runOut);
        ManualTickClock clock(startTick);
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        QList<std::uint32_t> waited;
        // Takes the place of the real wait: it notes the time asked for and returns at once. The
        // checks inside run in the middle of the Stop click, which is the only moment when the
        // state during the run-out can be seen.
        p.SetRunOutWait([&](std::uint32_t ms) {
            // Back and Next are live during the run-out.
            QVERIFY(Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                    && Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
            QVERIFY(Part<QLabel>(p, "WaveLabelRecording")->isHidden());
            waited << ms;
        });
        // The source page starts with "new message" chosen, so Next leads to recording.
        w.Next();
        QCOMPARE(w.Page(), 1);
        // Nothing is recorded yet, so there is nothing to play and nothing to go on with; the way
        // back is open.
        QVERIFY(!Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                && !Part<QPushButton>(p, "ButtonWaveRecordPlay")->isEnabled());
        QVERIFY(Part<QPushButton>(p, "ButtonWavePrev")->isEnabled());
        QVERIFY(Part<QPushButton>(p, "MediaButtonRecord")->isEnabled()
                && !Part<QPushButton>(p, "MediaButtonRecordStop")->isEnabled());
        w.Click(Part<QPushButton>(p, "MediaButtonRecord"));
        QCOMPARE(p.State().recordStartTick, startTick);
        QVERIFY(!Part<QPushButton>(p, "MediaButtonRecord")->isEnabled()
                && Part<QPushButton>(p, "MediaButtonRecordStop")->isEnabled());
        QVERIFY(!Part<QLabel>(p, "WaveLabelRecording")->isHidden());
        // Leaving the page is blocked while recording, in both directions.
        QVERIFY(!Part<QPushButton>(p, "ButtonWavePrev")->isEnabled()
                && !Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
        QVERIFY(!Part<QPushButton>(p, "ButtonWaveRecordPlay")->isEnabled());
        // The recorded time is made by this line alone; the real time between the clicks plays no
        // part.
        clock.Set(stopTick);
        w.Click(Part<QPushButton>(p, "MediaButtonRecordStop"));
        // One wait of exactly this length: comparing the whole list would also catch a second one.
        QCOMPARE(waited, QList<std::uint32_t>{runOut});
        QVERIFY(p.State().hasRecording);
        QVERIFY(Part<QPushButton>(p, "MediaButtonRecord")->isEnabled()
                && !Part<QPushButton>(p, "MediaButtonRecordStop")->isEnabled());
        QVERIFY(Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                && Part<QPushButton>(p, "ButtonWaveRecordPlay")->isEnabled());
        // Back to the source page, and from there a fresh recording page.
        w.Prev();
        QCOMPARE(w.Page(), 0);
        w.Next();
        QCOMPARE(w.Page(), 1);
        // A new visit to the page starts without the earlier recording, so Next is off until there
        // is another.
        QVERIFY(!p.State().hasRecording && !Part<QPushButton>(p, "ButtonWaveNext")->isEnabled());
    }

    void recordsThroughTheWizard()
    {
        VOICE_NEEDS_AUDIO();
        // The real clock, remembering what it told the page last.
        struct WatchedClock final : TickClock
        {
            // Now() is const in the base class, so the remembered tick has to be mutable. It lets
            // the test work with the very value the page used at Stop.
            std::uint32_t Now() const override { return last = real.Now(); }
            SystemTickClock real;
            mutable std::uint32_t last = 0;
        } clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Next();
        QCOMPARE(w.Page(), 1);
        // The second take is shorter, so a length left over from the first one would be seen.
        for (int take = 0; take < 2; ++take) {
            w.Click(Part<QPushButton>(p, "MediaButtonRecord"));
            // Real sound: about two seconds of the sine source, then less.
            QTest::qWait(take == 0 ? 2000 : 700);
            // The microphone is heard: the time runs and the meter moves.
            QVERIFY(Part<QLabel>(p, "LabelRecordTime")->isVisible()
                    && Part<QProgressBar>(p, "RecordLevelMeter")->isVisible());
            // The text ends at the tens of seconds, so any time under ten seconds fits.
            QVERIFY2(Part<QLabel>(p, "LabelRecordTime")->text().startsWith(QStringLiteral("Czas nagrania: 0:0")),
                     qPrintable(Part<QLabel>(p, "LabelRecordTime")->text()));
            QVERIFY(Part<QProgressBar>(p, "RecordLevelMeter")->value() > 0);
            w.Click(Part<QPushButton>(p, "MediaButtonRecordStop"));
            // Time and meter belong to a running recording; the peak of the finished take replaces
            // them.
            QVERIFY(!Part<QLabel>(p, "LabelRecordTime")->isVisible()
                    && !Part<QProgressBar>(p, "RecordLevelMeter")->isVisible());
            QVERIFY(Part<QLabel>(p, "LabelRecordLevel")->text().startsWith(QStringLiteral("Szczyt: ")));
            // Must be worked out from the remembered tick. Reading the clock again would add the
            // time since Stop and break the exact comparison in the next line.
            const std::uint32_t recorded = TickSince(clock.last, p.State().recordStartTick);
            QCOMPARE(p.State().recordRunOut, recorded % 1000 + 500);
            w.Next();
            QCOMPARE(w.Page(), 2);
            // Every take replaces the one before and lasts until the run-out ends.
            const int length = Part<QLineEdit>(p, "WaveEditSize")->text().toInt();
            // The device goes on recording during the run-out, so a take of 2050 ms has 50 + 500 =
            // 550 ms added and should last 2600.
            const int expected = int(recorded + p.State().recordRunOut);
            QVERIFY2(length >= expected - 250 && length <= expected + 100,
                     qPrintable(QStringLiteral("%1 ms recorded, %2 expected").arg(length).arg(expected)));
            // A file of the right length could still be silent; the mean level of the 16-bit
            // samples shows that the source was heard.
            QVERIFY(voicetest::Rms16(WaveDevices::Find(p.State().device)->Wave().data) > 1000);
            // Back to the recording page after a recording.
            w.Prev();
            // For a recorded message the page before the markers is the recording page; for a file
            // it is page 0.
            QCOMPARE(w.Page(), 1);
        }
    }

    // "from" and "to" are the milliseconds expected in the first turn. With the last five seconds
    // of 1000 to 12000 that is 7000 to 12000; with 0 to 3000 the range is shorter than five
    // seconds, so all of it is played.
    void playsTheMarkedRange_data()
    {
        QTest::addColumn<bool>("lastFive");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("whole range") << false << "1000" << "12000" << 1000 << 12000;
        QTest::newRow("last 5 s of 3 s") << true << "0" << "3000" << 0 << 3000;
        QTest::newRow("last 5 s of 11 s") << true << "1000" << "12000" << 7000 << 12000;
    }

    void playsTheMarkedRange()
    {
        QFETCH(bool, lastFive);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, from);
        QFETCH(int, to);
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        // At 8000 Hz a millisecond is eight frames, so the expected frames are the markers times
        // 8.
        w.Open(files.Tone(QStringLiteral("m.wav"), 13000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        // The device belongs to the page's open message, so the pointer serves until another
        // message is opened or the page goes back to the start.
        WaveAudioDevice* device = WaveDevices::Find(p.State().device);
        if (lastFive)
            w.Click(Part<QRadioButton>(p, "RadioButton2"));
        Part<QCheckBox>(p, "CheckBoxRepeat")->setChecked(true);
        w.Markers(start, end, QStringLiteral("13000"));
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        QVERIFY(p.State().rangePlaying);
        // In the last row this is 56000 to 96000, the final five seconds in frames.
        QCOMPARE(device->PlayingFrames(), std::make_pair(qint64(from) * 8, qint64(to) * 8));
        // The repeat covers the whole marked range.
        p.OnMciNotify(MCI_NOTIFY_SUCCESSFUL, p.State().device);
        // The notification was passed in by hand instead of waiting for the sound to end. In the
        // last row the second turn starts at frame 8000 and not at 56000: the five seconds apply
        // to the first turn alone.
        QCOMPARE(device->PlayingFrames(), std::make_pair(start.toLongLong() * 8, end.toLongLong() * 8));
        // Stop ends it, and what the device then reports ends the loop.
        w.Click(Part<QPushButton>(p, "WaveButtonStop"));
        QVERIFY(!p.State().rangePlaying);
        QCOMPARE(device->Current(), WaveAudioDevice::Activity::Idle);
        QVERIFY(w.prompter.messages.isEmpty());
    }

    void rangeLoopRepeatsUntilStopped()
    {
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(files.Tone(QStringLiteral("m.wav"), 3000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        WaveAudioDevice* device = WaveDevices::Find(p.State().device);
        // A range of 200 ms, short enough for several turns within the waits below.
        w.Markers(QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("3000"));

        // Once: a successful end clears the flag.
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        // The flag is cleared by the device's notification, which arrives through the event loop,
        // so the check has to keep that loop running.
        QTRY_VERIFY_WITH_TIMEOUT(!p.State().rangePlaying, 3000);
        QCOMPARE(device->Current(), WaveAudioDevice::Activity::Idle);

        // Looped: still playing after several lengths of the range.
        Part<QCheckBox>(p, "CheckBoxRepeat")->setChecked(true);
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        // 700 ms are more than three lengths of the range, so a play that did not repeat would be
        // over by now.
        QTest::qWait(700);
        QVERIFY(p.State().rangePlaying);
        QCOMPARE(device->PlayingFrames(), std::make_pair(qint64{8000}, qint64{9600}));
        // Next stops the play, which ends the loop (the markers were moved:
        // the question comes, and No keeps the page).
        w.Next();
        QCOMPARE(w.Page(), 2);
        w.Prev();
        QCOMPARE(w.Page(), 0);
        // Going back leaves the flag to the notification that follows the stop, so it may clear a
        // little later.
        QTRY_VERIFY(!p.State().rangePlaying);
        QCOMPARE(device->Current(), WaveAudioDevice::Activity::Idle);
    }

    // An empty range, once or "w pętli": nothing plays and nothing repeats,
    // also when the range becomes empty while it loops.
    void anEmptyRangePlaysNothing_data()
    {
        QTest::addColumn<bool>("lastFive");
        QTest::newRow("whole range") << false;
        QTest::newRow("last 5 s") << true;
    }

    void anEmptyRangePlaysNothing()
    {
        QFETCH(bool, lastFive);
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(files.Tone(QStringLiteral("m.wav"), 3000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        WaveAudioDevice* device = WaveDevices::Find(p.State().device);
        // Counts the notifications on their way to the page. A loop over an empty range would show
        // as an ever growing number.
        struct Counter final : QObject
        {
            int notifications = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                // The comparison is true or false and so adds 1 or 0; returning false lets the
                // page receive the event as usual.
                notifications += event->type() == MciNotifyEvent::EventType();
                return false;
            }
        } counter;
        p.installEventFilter(&counter);
        if (lastFive)
            w.Click(Part<QRadioButton>(p, "RadioButton2"));
        Part<QCheckBox>(p, "CheckBoxRepeat")->setChecked(true);

        // The repeat box is ticked: a play that ended at once and was repeated would go round
        // without pause.
        w.Markers(QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("3000"));
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        QVERIFY(!p.State().rangePlaying);
        // Each turn delivers what has been posted, so a loop that restarts itself would get up to
        // 200 rounds to be counted.
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(device->Current(), WaveAudioDevice::Activity::Idle);
        // One notification is allowed, for a play that ends at once; a second would already be a
        // repeat.
        QVERIFY2(counter.notifications <= 1, qPrintable(QString::number(counter.notifications)));

        // Looping a real range, then emptied: the next turn ends the loop.
        w.Markers(QStringLiteral("1000"), QStringLiteral("1100"), QStringLiteral("3000"));
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        QVERIFY(p.State().rangePlaying);
        // Changes the boxes under a running play. The turn in progress finishes, and the next one
        // reads the markers anew and finds nothing.
        w.Markers(QStringLiteral("1100"), QStringLiteral("1100"), QStringLiteral("3000"));
        QTRY_VERIFY_WITH_TIMEOUT(!p.State().rangePlaying, 5000);
        const int settled = counter.notifications;
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents();
        // No notification arrived after the loop had ended.
        QCOMPARE(counter.notifications, settled);
        QCOMPARE(device->Current(), WaveAudioDevice::Activity::Idle);
        QVERIFY(w.prompter.messages.isEmpty());
    }

    // The waveform: computed once per message off the main thread, drawn
    // from a cached image; its handles move the marker boxes (mouse and
    // keyboard, through the same rules as the buttons) and follow them.
    void waveformHandlesMoveTheBoxes()
    {
        VOICE_NEEDS_SOX();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(files.Wav16(QStringLiteral("m.wav"), 10000));
        TWaveformView* view = Part<TWaveformView>(p, "WaveView");
        QVERIFY(view->isVisible());
        // The picture comes from another thread and is null until it is done; the check runs the
        // event loop so that it can be delivered.
        QTRY_VERIFY(view->Envelope() != nullptr);
        QCOMPARE(view->Envelope()->Columns(), EnvelopeWorker::kColumns);
        QCOMPARE(view->Envelope()->LengthMs(), 10000u);
        // The tone's peak is half of full scale.
        const auto highest = *std::max_element(view->Envelope()->high.begin(), view->Envelope()->high.end());
        // Half of 32768 is 16384; the slack of 400 is about a fortieth of that.
        QVERIFY2(qAbs(highest - 16384) < 400, qPrintable(QString::number(highest)));
        QCOMPARE(view->StartMs(), 0);
        QCOMPARE(view->EndMs(), 10000);
        view->repaint();
        // Taken after a first repaint, which may have to build the image. The two repaints below
        // change nothing in the view, so the count must stay.
        const int builds = view->ImageBuilds();
        view->repaint();
        view->repaint();
        QCOMPARE(view->ImageBuilds(), builds);

        const int y = view->height() / 2;
        const auto box = [](QLineEdit* edit) { return edit->text().toLongLong(); };
        // Dragging the start handle.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(view->XAt(0), y));
        QTest::mouseMove(view, QPoint(view->XAt(1500), y));
        QTest::mouseMove(view, QPoint(view->XAt(3000), y));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->XAt(3000), y));
        // The box gets the time of the pixel and not exactly 3000, because a pixel of the view
        // covers several milliseconds. The expected value is therefore led through the same two
        // conversions.
        QCOMPARE(box(Part<QLineEdit>(p, "WaveEditStart")), view->MsAt(view->XAt(3000)));
        QVERIFY(qAbs(box(Part<QLineEdit>(p, "WaveEditStart")) - 3000) <= 30);
        QCOMPARE(view->StartMs(), box(Part<QLineEdit>(p, "WaveEditStart")));
        QCOMPARE(view->ActiveHandle(), TWaveformView::Handle::Start);
        // The end handle dragged before the start stops at the start.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(view->XAt(10000), y));
        QTest::mouseMove(view, QPoint(view->XAt(2000), y));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->XAt(2000), y));
        // The end stops at the start without a warning, as with the step buttons and unlike a
        // typed value.
        QCOMPARE(box(Part<QLineEdit>(p, "WaveEditEnd")), box(Part<QLineEdit>(p, "WaveEditStart")));
        // Typed boxes move the handles.
        w.Markers(QStringLiteral("3000"), QStringLiteral("10000"), QStringLiteral("10000"));
        // The view follows the text of the boxes, whoever changed it, so boxes and handles cannot
        // drift apart.
        QCOMPARE(view->StartMs(), 3000);
        QCOMPARE(view->EndMs(), 10000);
        // A click beside the handles brings the nearer one there.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->XAt(8000), y));
        // 8000 lies 2000 from the end and 5000 from the start, so the end moves. Its exact value
        // depends on the pixel, and the table below counts from it.
        const qint64 end = box(Part<QLineEdit>(p, "WaveEditEnd"));
        QVERIFY(qAbs(end - 8000) <= 30);
        QCOMPARE(box(Part<QLineEdit>(p, "WaveEditStart")), 3000);

        // The keyboard: Home and End choose, arrows step like the buttons.
        view->setFocus();
        // The rows run in order, each starting from the result of the one before, so they cannot
        // be rearranged. Arrows step 10 ms; Shift with an arrow, or a page key, steps 1000 ms.
        const struct
        {
            int key;
            Qt::KeyboardModifiers modifiers;
            qint64 start;
            qint64 end;
        } keys[] = {
            {Qt::Key_Home, {}, 3000, end},
            {Qt::Key_Right, {}, 3010, end},
            {Qt::Key_Right, Qt::ShiftModifier, 4010, end},
            {Qt::Key_PageDown, {}, 3010, end},
            {Qt::Key_End, {}, 3010, end},
            {Qt::Key_Left, {}, 3010, end - 10},
            {Qt::Key_PageUp, {}, 3010, end + 990},
            {Qt::Key_PageUp, {}, 3010, end + 1990},
            // Bound by the length, as "+1000ms" is.
            {Qt::Key_PageUp, {}, 3010, 10000},
        };
        for (const auto& k : keys) {
            // The handle chosen by Home or End stays active until the other is chosen, which is
            // why the later rows need no choice of their own.
            QTest::keyClick(view, Qt::Key(k.key), k.modifiers);
            QCOMPARE(box(Part<QLineEdit>(p, "WaveEditStart")), k.start);
            QCOMPARE(box(Part<QLineEdit>(p, "WaveEditEnd")), k.end);
            QCOMPARE(view->StartMs(), k.start);
            QCOMPARE(view->EndMs(), k.end);
        }
        // The buttons move the handles too.
        w.Click(Part<QPushButton>(p, "WaveButtonStartMinus60"));
        // 3010 - 1000 = 2010, through the button and not the view.
        QCOMPARE(view->StartMs(), 2010);
        QVERIFY(w.prompter.messages.isEmpty());

        // A cut makes a new message: its picture is computed anew.
        w.prompter.answers = {Prompter::Yes};
        w.Click(Part<QPushButton>(p, "WaveButtonCut"));
        // The cut keeps 2010 to 10000, which is 7990 ms.
        QCOMPARE(Part<QLineEdit>(p, "WaveEditSize")->text(), QStringLiteral("7990"));
        // The old picture may still be there for a moment, so its length is compared too and not
        // just its presence.
        QTRY_VERIFY(view->Envelope() != nullptr && view->Envelope()->LengthMs() == 7990);
        QCOMPARE(view->EndMs(), 7990);
    }

    // The level of the opened message, and a warning for a nearly silent one.
    void showsTheLevel_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<bool>("quiet");
        // The peak is 20 * log10 of the volume: 0.5 gives -6.0 dB and 0.005 gives -46.0 dB. A
        // volume of 2 is cut off at full scale, 0 dB, and leaves clipped samples.
        QTest::newRow("half scale") << QStringLiteral("0.5") << -6.0 << false << false;
        QTest::newRow("clipped") << QStringLiteral("2") << 0.0 << true << false;
        QTest::newRow("nearly silent") << QStringLiteral("0.005") << -46.0 << false << true;
    }

    void showsTheLevel()
    {
        QFETCH(QString, volume);
        QFETCH(double, dbfs);
        QFETCH(bool, clipped);
        QFETCH(bool, quiet);
        VOICE_NEEDS_SOX();
        Files files;
        const QString path = files.dir.filePath(QStringLiteral("m.wav"));
        // Made without the fixture helper, because the volume has to be set here: SoX generates a
        // full-scale sine and "vol" scales it.
        QVERIFY(voicetest::RunSox({QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                   QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"),
                                   QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440"),
                                   QStringLiteral("vol"), volume}));
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(path);
        // The label uses a decimal comma; the captures are the peak and the number of clipped
        // samples.
        const QRegularExpression pattern(
            QStringLiteral("^Szczyt: (-?\\d+,\\d) dBFS, próbek przesterowanych: (\\d+)$"));
        const QRegularExpressionMatch match = pattern.match(Part<QLabel>(p, "LabelWaveLevel")->text());
        QVERIFY2(match.hasMatch(), qPrintable(Part<QLabel>(p, "LabelWaveLevel")->text()));
        QVERIFY(qAbs(match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() - dbfs) < 0.6);
        QCOMPARE(match.captured(2).toInt() > 0, clipped);
        // The warning about a quiet message stands on the gain page, and isVisible() is true only
        // with that page in front.
        w.Next();
        QCOMPARE(w.Page(), 3);
        QCOMPARE(Part<QLabel>(p, "LabelQuiet")->isVisible(), quiet);
        // The text is there in every row; a loud message merely keeps the label hidden.
        QCOMPARE(Part<QLabel>(p, "LabelQuiet")->text(),
                 QStringLiteral("Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie."));
    }

    // Always a WAV file, and a name without an extension gets ".wav".
    void aSaveNameWithoutExtensionGetsWav()
    {
        VOICE_NEEDS_SOX();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(files.Wav16(QStringLiteral("m.wav"), 1000));
        w.Next();
        w.Next();
        QCOMPARE(w.Page(), 4);
        w.prompter.savePaths = {files.dir.filePath(QStringLiteral("message"))};
        w.Click(Part<QPushButton>(p, "WaveButtonSave"));
        QCOMPARE(w.prompter.Texts(), QStringList{Text(WaveMessages::Saved())});
        // The file must not appear under both names, nor under the bare one.
        QVERIFY(!QFileInfo::exists(files.dir.filePath(QStringLiteral("message"))));
        QCOMPARE(voicetest::ReadHeader(files.dir.filePath(QStringLiteral("message.wav"))).sampleRate, 8000);
    }

    // While "Testuj" plays, the waveform's play cursor moves through the range.
    void thePlayCursorFollowsTheTest()
    {
        VOICE_NEEDS_SOX();
        VOICE_NEEDS_AUDIO();
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        w.Open(files.Tone(QStringLiteral("m.wav"), 4000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        w.Markers(QStringLiteral("500"), QStringLiteral("3500"), QStringLiteral("4000"));
        // -1 means that nothing is playing, so the cursor is not drawn at 0 by mistake.
        QCOMPARE(Part<TWaveformView>(p, "WaveView")->PlayCursorMs(), -1);
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        // The cursor is a position in the message and not in the range, so it starts at the
        // marker, 500 ms.
        QTRY_VERIFY(Part<TWaveformView>(p, "WaveView")->PlayCursorMs() >= 500);
        const qint64 first = Part<TWaveformView>(p, "WaveView")->PlayCursorMs();
        // A further 100 ms have to pass, so a cursor that jumps to the start and stays there would
        // fail.
        QTRY_VERIFY_WITH_TIMEOUT(Part<TWaveformView>(p, "WaveView")->PlayCursorMs() > first + 100, 3000);
        QVERIFY(Part<TWaveformView>(p, "WaveView")->PlayCursorMs() <= 3500);
        w.Click(Part<QPushButton>(p, "WaveButtonStop"));
        QTRY_COMPARE(Part<TWaveformView>(p, "WaveView")->PlayCursorMs(), -1);
    }

    void withoutASoundSystemNothingHangs()
    {
        // Run in a child of this test with a sound server that is not there.
        if (qEnvironmentVariableIsEmpty("NORVANE_TEST_NO_SOUND")) {
            VOICE_NEEDS_SOX();
            QTemporaryDir dir;
            QFile config(dir.filePath(QStringLiteral("client.conf")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            // Keeps the PulseAudio client library from starting a server of its own when it finds
            // none.
            config.write("autospawn = no\n");
            config.close();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Tells the child that it is the child: it takes the lower half of this test instead
            // of starting another process.
            env.insert(QStringLiteral("NORVANE_TEST_NO_SOUND"), QStringLiteral("1"));
            // A socket path in the empty temporary folder, so connecting fails at once and does
            // not depend on the machine's own sound.
            env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir.filePath(QStringLiteral("none")));
            env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), config.fileName());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The argument is the name of this slot, so the child runs this one test and not the
            // whole class.
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutASoundSystemNothingHangs")});
            // The time limit is the point of the test: a wizard that hangs without sound fails
            // here after 60 seconds.
            QVERIFY(child.waitForFinished(60000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            // The space before the 0 matters: "10 failed" would otherwise match as well. The
            // child's whole output is printed on failure, since its own checks are not seen
            // otherwise.
            QVERIFY2(child.exitCode() == 0 && output.contains(QStringLiteral(" 0 failed")), qPrintable(output));
            // The parent is finished here; everything below runs in the child.
            return;
        }
        // Makes sure that the environment really took the sound away; otherwise the rest would
        // prove nothing.
        QVERIFY(QMediaDevices::defaultAudioInput().isNull());
        Files files;
        ManualTickClock clock;
        Wizard w(clock);
        TWaveWizardPage& p = w.page;
        p.SetRunOutWait([](std::uint32_t) {});
        w.Next();
        QCOMPARE(w.Page(), 1);
        // The device is opened without a microphone; its lack is reported on Record.
        QVERIFY(p.State().device != 0);
        // No microphone: said in a box and on the page, and nothing records.
        w.Click(Part<QPushButton>(p, "MediaButtonRecord"));
        QCOMPARE(w.prompter.Texts(), QStringList{QStringLiteral("Nie znaleziono mikrofonu – nagrywanie nie jest "
                                                                "możliwe.\r\nPodłącz mikrofon i spróbuj ponownie.")});
        QCOMPARE(Part<QLabel>(p, "LabelRecordLevel")->text(),
                 QStringLiteral("Nie znaleziono mikrofonu – nagrywanie nie jest możliwe."));
        QVERIFY(Part<QLabel>(p, "WaveLabelRecording")->isHidden());
        // After the refusal the page is as before the click, so the user can plug in a microphone
        // and try again.
        QVERIFY(Part<QPushButton>(p, "MediaButtonRecord")->isEnabled()
                && !Part<QPushButton>(p, "MediaButtonRecordStop")->isEnabled());
        QVERIFY(!Part<QPushButton>(p, "ButtonWaveNext")->isEnabled()
                && !Part<QPushButton>(p, "ButtonWaveRecordPlay")->isEnabled());
        w.prompter.messages.clear();

        w.Prev();
        w.Open(files.Wav16(QStringLiteral("m.wav"), 1000));
        QCOMPARE(w.Page(), 2);
        w.Click(Part<QPushButton>(p, "WaveButtonPlay"));
        // The play is accepted although no output exists, so the wizard has to cope with a play
        // that makes no sound.
        QVERIFY(p.State().rangePlaying);
        // The markers are untouched, so no question stands in the way, even with the play still
        // marked as running.
        w.Next();
        w.Click(Part<QPushButton>(p, "WaveButtonTestLevel"));
        // The gain step itself needs no sound system. Only the play after it does not start, and
        // no box appears for it.
        QVERIFY(!p.Player().IsPlaying());
        QVERIFY(w.prompter.messages.isEmpty());
    }
};

// Makes the QApplication that widgets need and runs the class. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestWaveWizard)
#include "test_wave_wizard.moc"

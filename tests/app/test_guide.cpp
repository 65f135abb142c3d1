// The technician's guide as the window reaches it: F1 and the About page's
// link open it in the window's language, a message box's help button opens
// the section on that message, and the rendered guide has every section the
// program may open.
#include "Config_upload.h"
#include "Dialog_prompter.h"
#include "Firmware_image.h"
#include "Guide.h"
#include "Link_label.h"
#include "Page_control.h"
#include "Scripted_prompter.h"
#include "Sim_process.h"
#include "Translations.h"
#include "Unitmain.h"
#include "Update_failure.h"
#include "Update_wizard.h"
#include "Update_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// A window whose two ways out are caught: addresses go to `opened` and messages to a scripted
// prompter, so a test can tell a guide that was opened from one that was reported missing.
struct Harness final
{
    Harness() : settings(LoopbackSettings(9)), clock(100000), globals(clock)
    {
        globals.udpBroadcast.Open(9, QStringLiteral("127.0.0.1"));
        form = std::make_unique<TFormMain>(globals, settings.Path());
        form->openUrl = [this](const QUrl& url) { opened << url; };
        // The plain pointer is taken before ownership moves to the form. It stays valid only as
        // long as the form lives and keeps this prompter.
        auto scripted = std::make_unique<ScriptedPrompter>();
        prompter = scripted.get();
        form->prompter = std::move(scripted);
        form->show();
        // Key presses are handled by the active window, and helpKeyOpensTheTabsSection waits for
        // this one to become active before it sends F1.
        form->activateWindow();
    }

    SettingsFile settings;
    ManualTickClock clock;
    Globals globals;
    std::unique_ptr<TFormMain> form;
    ScriptedPrompter* prompter = nullptr;
    QList<QUrl> opened;
};

QUrl PageUrl(const QString& language, const QString& topic = QString())
{
    // Expected addresses come from Guide::Page as well, so the tests compare the language and the
    // topic without spelling out the folder layout. An empty topic means the start page of that
    // language.
    return QUrl::fromLocalFile(Guide::Page(Guide::FolderBesideProgram(), language, topic));
}

QString ReadText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text. The callers then fail on their own checks,
    // because no section or picture is found in it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Clicks `which` of the message box that is open now, once it shows.
void ClickInBox(const std::function<QAbstractButton*(QMessageBox&)>& which, QStringList* seen)
{
    // Must be called before the box opens: a modal box blocks its caller in an event loop of its
    // own, and the timer fires inside that loop. `which` is copied into the timer, but `seen` is
    // only pointed to and has to outlive it.
    QTimer::singleShot(0, [which, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // Leaves a trace in place of the captions, so the comparison of `seen` in the test
            // shows that no box was up when the timer fired.
            seen->append(QStringLiteral("no box"));
            return;
        }
        QStringList buttons;
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        // The order of buttons in a box differs between platforms, so the captions are sorted: a
        // box with Pomoc and OK is recorded as "OK,Pomoc" wherever each button stands.
        buttons.sort();
        seen->append(buttons.join(QLatin1Char(',')));
        // Recorded first and clicked last, since the click closes the box. `which` has to return a
        // button the box really has.
        which(*box)->click();
    });
}

// One message the program shows with a help button, and its section.
struct HelpMessage final
{
    // The id of the heading in the guide that must quote the texts.
    QString topic;
    // A function and not a stored text, so the words are made when the test runs, in the language
    // installed by then. Each string in the result is looked up in the section separately.
    std::function<QStringList(TUpdateWizardPage&)> texts;  // caption (when the box has one) and text
};

QStringList Box(const QString& caption, const QString& text)
{
    // Caption and text stay two entries, so the guide may quote them apart from each other.
    return {caption, text};
}

// A message whose filled-in parts (loaders, places, addresses) the guide
// shows by example: its words between them, one piece a line. A part left
// empty by an idle update leaves a run of blanks, or ": ." for a list.
QStringList Around(QString text, const QStringList& fills = {})
{
    // An empty fill is passed over because QString::replace() with an empty search text would put
    // a line break around every character.
    for (const QString& fill : fills)
        if (!fill.isEmpty())
            text.replace(fill, QStringLiteral("\n"));
    // A value missing between two words leaves the blanks of both sides. "found  at once" becomes
    // "found" and "at once", and the guide may have an example value between them.
    text.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral("\n"));
    text.replace(QStringLiteral(": ."), QStringLiteral(":\n."));
    return {text};
}

const std::vector<HelpMessage>& HelpMessages()
{
    using Failure = UpdateFlow::Failure;
    // Built on the first call and kept, so the index stored in a data row means the same message
    // when the test runs. Only the functions are stored; no text is made here.
    static const std::vector<HelpMessage> messages = {
        {GuideTopic::kFirmwareFile, [](TUpdateWizardPage&) { return Box(FirmwareOpenCaption(), FirmwareOpenErrorText()); }},
        {GuideTopic::kFirmwareFile, [](TUpdateWizardPage&) { return Box(FirmwareSizeCaption(), FirmwareSizeErrorText()); }},
        {GuideTopic::kFileChanged, [](TUpdateWizardPage&) { return Box(FirmwareChangedCaption(), FirmwareChangedText()); }},
        {GuideTopic::kFirewallNotice, [](TUpdateWizardPage&) { return QStringList{TUpdateWizardPage::FirewallNoticeText()}; }},
        {GuideTopic::kLoaderNotFound, [](TUpdateWizardPage& w) { return QStringList{UpdateFailureText(Failure::RestartNotTaken, w.Flow())}; }},
        {GuideTopic::kLoaderNotFound, [](TUpdateWizardPage& w) { return QStringList{UpdateFailureText(Failure::NoLoader, w.Flow())}; }},
        {GuideTopic::kLoaderNotFound, [](TUpdateWizardPage& w) {
             // The wizard comes from a fresh Harness where no update has run, so Contenders() must
             // offer two entries even in an idle session.
             const auto& loaders = w.Flow().Session().Contenders();
             return Around(UpdateFailureText(Failure::LoadersContend, w.Flow()),
                           {loaders[0].Describe(), loaders[1].Describe()});
         }},
        {GuideTopic::kLoaderNotFound, [](TUpdateWizardPage& w) {
             // No fills are passed, so only the blanks and the empty list left by the idle update
             // split this text.
             return Around(UpdateFailureText(Failure::ExchangeStillAnswers, w.Flow()));
         }},
        {GuideTopic::kNotFoundAgain, [](TUpdateWizardPage& w) {
             // Two entries: the guide has to quote the hint as well as the failure itself.
             return QStringList{UpdateFailureText(Failure::NotFoundAgain, w.Flow()), TUpdateWizardPage::NotFoundAgainHint()};
         }},
        {GuideTopic::kNotFoundAgain, [](TUpdateWizardPage& w) {
             return Around(UpdateFailureText(Failure::Conflict, w.Flow()));
         }},
        {GuideTopic::kRunNotAnswered, [](TUpdateWizardPage& w) { return QStringList{UpdateFailureText(Failure::RunUnanswered, w.Flow())}; }},
        {GuideTopic::kProgrammingFailed, [](TUpdateWizardPage&) { return QStringList{ProgrammingNotInLoaderModeText()}; }},
        {GuideTopic::kProgrammingFailed, [](TUpdateWizardPage&) { return QStringList{ProgrammingIncompleteText()}; }},
        {GuideTopic::kProgrammingFailed, [](TUpdateWizardPage&) { return QStringList{kProgrammingTimeout}; }},
        {GuideTopic::kUploadFailed, [](TUpdateWizardPage&) { return QStringList{UploadFailedText()}; }},
        {GuideTopic::kUploadFailed, [](TUpdateWizardPage&) { return QStringList{UploadBrokenText()}; }},
        {GuideTopic::kUploadFailed, [](TUpdateWizardPage&) { return QStringList{UploadStartFailedText()}; }},
        {GuideTopic::kInterrupted, [](TUpdateWizardPage&) {
             const auto q = TUpdateWizardPage::ProgrammingCloseQuestion();
             return Box(q.caption, q.text);
         }},
        {GuideTopic::kInterrupted, [](TUpdateWizardPage&) {
             const auto q = TUpdateWizardPage::ProgrammedCloseQuestion();
             return Box(q.caption, q.text);
         }},
        {GuideTopic::kInterrupted, [](TUpdateWizardPage&) {
             const auto q = TUpdateWizardPage::PreparedCloseQuestion();
             return Box(q.caption, q.text);
         }},
    };
    return messages;
}

// A text as compared with the guide: one line of words, without the values
// a message fills in (numbers, addresses), which the guide shows by example.
QString Comparable(const QString& text)
{
    static const QRegularExpression value(QStringLiteral("(?<![\\w])[0-9A-Fa-f.:]*[0-9][0-9A-Fa-f.:]*(?![\\w])"));
    QString plain = text;
    plain.replace(value, QString());
    return plain.simplified();
}

// The words of one section of the rendered guide, up to the next heading
// of its level or above.
QString SectionText(const QString& page, const QString& topic)
{
    // The topic goes into the pattern as it is, so topic ids must not contain characters that mean
    // something in a regular expression. The level of the heading is captured to find where its
    // section ends.
    const QRegularExpression start(QStringLiteral("<h([1-6]) id=\"%1\">").arg(topic));
    const QRegularExpressionMatch heading = start.match(page);
    // A topic without a heading gives an empty text, which the caller reports under the topic's
    // name.
    if (!heading.hasMatch())
        return {};
    // For an h3 the pattern is "<h[1-3][ >]": an h4 below it stays part of the section, while the
    // next h3 or h2 ends it. The last class accepts a tag with or without attributes.
    const QRegularExpression next(QStringLiteral("<h[1-%1][ >]").arg(heading.captured(1)));
    // The search begins behind the opening tag; from its start, the heading would find itself and
    // the section would be empty.
    const QRegularExpressionMatch end = next.match(page, heading.capturedEnd());
    // The second argument is a length. A heading at 100 with the next one at 260 gives 160
    // characters; with no heading after it, the section runs to the end of the page.
    const QString html = page.mid(heading.capturedStart(),
                                  (end.hasMatch() ? end.capturedStart() : page.size()) - heading.capturedStart());
    // Tags and entities are resolved before the words are compared, so bold type or a line break
    // within a quoted message does not matter.
    return Comparable(QTextDocumentFragment::fromHtml(html).toPlainText());
}

} // namespace

// QtTest runs the slots in the order they are declared, and a slot with a _data partner once for
// each row, with a fresh Harness where it builds one. Translations are shared by the whole
// process, so a test that installs one either removes it again or has to come last.
class TestGuide final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The result is kept because messageBoxHelpButton expects the caption of the help button
        // in the language the standard dialogs really have.
        polishDialogs_ = InstallStandardDialogTranslations();
    }

    void everySectionInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Polish") << QStringLiteral("pl");
        QTest::newRow("English") << QStringLiteral("en");
    }

    void everySectionInBothLanguages()
    {
        QFETCH(QString, language);
        const QString folder = Guide::FolderBesideProgram();
        QVERIFY2(Guide::Installed(folder, language), qPrintable(folder));
        const QString index = ReadText(Guide::Page(folder, language));
        QVERIFY(index.contains(QStringLiteral("<html lang=\"%1\">").arg(language)));
        for (const QString& topic : GuideTopic::All()) {
            // The blank before id and the closing quote make the match exact: neither an attribute
            // that merely ends in "id" nor a longer topic with the same beginning is accepted.
            QVERIFY2(index.contains(QStringLiteral(" id=\"%1\"").arg(topic)), qPrintable(topic));
            // The topic's own page leads to its section.
            const QString page = ReadText(Guide::Page(folder, language, topic));
            // Topic pages lie one folder below the index, hence the "../" in their redirect. They
            // carry the section in the address of a page, so a plain file address is enough to
            // reach it.
            QVERIFY2(page.contains(QStringLiteral("url=../index.html#%1\"").arg(topic)), qPrintable(topic));
        }
        // Every picture the page shows was copied beside it.
        const QRegularExpression picture(QStringLiteral("<img [^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (const QRegularExpressionMatch& m : picture.globalMatch(index)) {
            ++pictures;
            // Picture addresses are relative to the page, so they are resolved against the folder
            // of its language.
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(language + QLatin1Char('/') + m.captured(1))),
                     qPrintable(m.captured(1)));
        }
        // Without this, a page with no pictures, or a pattern that no longer fits the markup,
        // would pass after checking nothing.
        QVERIFY(pictures > 0);
    }

    // Every message that offers a section is quoted there, every line of
    // it, in both languages.
    void helpMessagesQuotedInTheirSections_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("message");
        // One row for each message in each language. Several messages share a topic, so the index
        // in the row's name keeps the names distinct.
        for (const QString& language : {QStringLiteral("pl"), QStringLiteral("en")})
            for (int i = 0; i < int(HelpMessages().size()); ++i)
                QTest::addRow("%s %s %d", qPrintable(language), qPrintable(HelpMessages()[i].topic), i)
                    << language << i;
    }

    void helpMessagesQuotedInTheirSections()
    {
        QFETCH(QString, language);
        QFETCH(int, message);
        QTranslator english;
        // The source texts are Polish, so only the English rows need a translator. It has to be
        // installed before the Harness, because the window takes its texts while it is built.
        if (language == QStringLiteral("en")) {
            QVERIFY(english.load(QStringLiteral("norvane_en"), QStringLiteral(":/i18n")));
            QCoreApplication::installTranslator(&english);
        }
        // Runs on every way out, a failed check included, so English cannot leak into the next
        // row. The Harness is declared later and is therefore destroyed first, while the
        // translator is still installed.
        const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        Harness h;
        const HelpMessage& m = HelpMessages()[message];
        const QString section =
            SectionText(ReadText(Guide::Page(Guide::FolderBesideProgram(), language)), m.topic);
        QVERIFY2(!section.isEmpty(), qPrintable(m.topic));
        for (const QString& text : m.texts(*h.form->UpdatePage)) {
            QVERIFY(!text.isEmpty());
            // Messages may use either line ending, and the guide may lay the lines out its own
            // way, so each line is looked up alone. "\r\n" is tried first and counts as one break.
            for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n")))) {
                // A line made only of values, such as an address, has no words left and cannot be
                // looked up.
                const QString words = Comparable(line);
                if (!words.isEmpty())
                    QVERIFY2(section.contains(words), qPrintable(QStringLiteral("#%1 lacks: %2").arg(m.topic, words)));
            }
        }
    }

    void helpKeyOpensTheTabsSection_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("topic");
        QTest::newRow("update") << 0 << GuideTopic::kUpdate;
        QTest::newRow("voice") << 1 << GuideTopic::kVoice;
        QTest::newRow("exchanges") << 2 << GuideTopic::kFinding;
        // The About tab has no section of its own: with an empty topic, F1 opens the start of the
        // guide.
        QTest::newRow("about") << 3 << QString();
    }

    void helpKeyOpensTheTabsSection()
    {
        QFETCH(int, tab);
        QFETCH(QString, topic);
        Harness h;
        // The key is sent only once the window is active; before that, F1 might not be taken as
        // its shortcut.
        QVERIFY(QTest::qWaitForWindowActive(h.form.get()));
        h.form->PageControl->setCurrentIndex(tab);
        QTest::keyClick(h.form.get(), Qt::Key_F1);
        QCOMPARE(h.opened, QList<QUrl>{PageUrl(QStringLiteral("pl"), topic)});
        // An empty list of questions shows that the guide was found and no message stood in for
        // it.
        QVERIFY(h.prompter->asked.isEmpty());
    }

    void aboutPageLink()
    {
        Harness h;
        TFormMain& f = *h.form;
        QCOMPARE(f.LabelPomoc->text(), QStringLiteral("Pomoc"));
        // isVisible() is true only when every parent is shown too, so this also proves that the
        // window starts on the About tab.
        QVERIFY(f.LabelPomoc->isVisible());
        // Beside the other links of the page, none covering another.
        QVERIFY(!f.LabelPomoc->geometry().intersects(f.LabelHistoria->geometry()));
        QVERIFY(!f.LabelPomoc->geometry().intersects(f.LabelUaktualnienie->geometry()));
        QTest::mouseClick(f.LabelPomoc, Qt::LeftButton);
        QCOMPARE(h.opened, QList<QUrl>{PageUrl(QStringLiteral("pl"))});
    }

    void missingGuideIsSaid()
    {
        Harness h;
        QTemporaryDir empty;
        // An existing but empty folder takes the place of the real guide, so the result does not
        // depend on what is installed beside the test.
        h.form->guideFolder = empty.path();
        h.form->OpenGuide(GuideTopic::kFirewallNotice);
        QVERIFY(h.opened.isEmpty());
        QCOMPARE(h.prompter->asked.size(), 1);
        // The message names the folder of the window's language, with the separators of the
        // platform, because the technician is meant to look there.
        QCOMPARE(h.prompter->asked[0].text,
                 QStringLiteral("Nie znaleziono przewodnika technika. Powinien być w folderze:\r\n%1")
                     .arg(QDir::toNativeSeparators(empty.filePath(QStringLiteral("pl")))));
        QCOMPARE(h.prompter->asked[0].icon, Prompter::Icon::Information);
    }

    void onlyTheOtherLanguageInstalled()
    {
        // A guide with its English half alone: the Polish window opens that.
        Harness h;
        QTemporaryDir folder;
        const QString english = Guide::Page(folder.path(), QStringLiteral("en"));
        // Only the temporary folder itself exists so far; the language folder has to be made
        // before the file can be created in it.
        QVERIFY(QDir().mkpath(QFileInfo(english).path()));
        QFile page(english);
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The page stays empty, so the choice of language has to rest on the file being there and
        // not on its content.
        page.close();
        h.form->guideFolder = folder.path();
        h.form->OpenGuide(GuideTopic::kFirewallNotice);  // no topic pages: the start
        QCOMPARE(h.opened, QList<QUrl>{QUrl::fromLocalFile(english)});
    }

    void messageBoxHelpButton()
    {
        QWidget owner;
        QStringList helped;
        // The real prompter with real boxes is used here; only the opening of the guide is
        // replaced, by a list of the topics asked for.
        DialogPrompter prompter(&owner, [&helped](const QString& topic) { helped << topic; });
        QStringList seen;
        const QString help = polishDialogs_ ? QStringLiteral("Pomoc") : QStringLiteral("Help");
        // Help opens the section and the same message shows again; OK answers it.
        ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Help); }, &seen);
        // Both clicks are arranged before AskWithHelp blocks. The first timer answers the first
        // box with Help; 50 ms later the box is up again, and this one sets the click on OK.
        QTimer::singleShot(50, [&seen] {
            ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Ok); }, &seen);
        });
        const Prompter::Button answer = prompter.AskWithHelp(
            QStringLiteral("tekst"), QStringLiteral("Błąd komunikacji"), Prompter::Icon::Information, Prompter::Ok,
            Prompter::Ok, GuideTopic::kFirewallNotice);
        QCOMPARE(answer, Prompter::Ok);
        QCOMPARE(helped, QStringList{GuideTopic::kFirewallNotice});
        // Two equal entries show that the box came back with the same buttons after Help.
        QCOMPARE(seen, (QStringList{QStringLiteral("OK,") + help, QStringLiteral("OK,") + help}));

        // A question keeps its answers; Escape still means No.
        seen.clear();
        ClickInBox([](QMessageBox& box) { return box.escapeButton(); }, &seen);
        QCOMPARE(prompter.AskWithHelp(QStringLiteral("?"), QStringLiteral("x"), Prompter::Icon::Question,
                                      Prompter::Yes | Prompter::No, Prompter::No, GuideTopic::kInterrupted),
                 Prompter::No);
        // Still the one topic from before: Escape has answered the question and has not opened the
        // guide.
        QCOMPARE(helped.size(), 1);

        // Without a topic, or without a guide to open, no help button.
        seen.clear();
        ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Ok); }, &seen);
        prompter.Ask(QStringLiteral("tekst"), QStringLiteral("x"), Prompter::Icon::Error, Prompter::Ok, Prompter::Ok);
        // This prompter is given no function for opening the guide, so the topic passed to it
        // below must not bring up a help button.
        DialogPrompter plain(&owner);
        ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Ok); }, &seen);
        plain.AskWithHelp(QStringLiteral("tekst"), QStringLiteral("x"), Prompter::Icon::Error, Prompter::Ok,
                          Prompter::Ok, GuideTopic::kFirmwareFile);
        QCOMPARE(seen, (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}));
    }

    // Last: it switches the process to English.
    void englishWindowOpensEnglishGuide()
    {
        // Nothing takes this translation out again, so a slot added below this one would find its
        // windows in English.
        InstallTranslations(Program::Window, {QStringLiteral("en")});
        Harness h;
        QCOMPARE(h.form->LabelPomoc->text(), QStringLiteral("Help"));
        h.form->PageControl->setCurrentIndex(2);
        // Called directly, without the key press, so this test need not wait for the window to
        // become active. Tab 2 leads to the same topic as in the Polish test of F1.
        h.form->HelpContents();
        h.form->PageControl->setCurrentIndex(3);
        QTest::mouseClick(h.form->LabelPomoc, Qt::LeftButton);
        QCOMPARE(h.opened, (QList<QUrl>{PageUrl(QStringLiteral("en"), GuideTopic::kFinding),
                                        PageUrl(QStringLiteral("en"))}));
    }

private:
    // Set once by initTestCase, before the first test, and only read after that.
    bool polishDialogs_ = false;
};

QTEST_MAIN(TestGuide)
#include "test_guide.moc"

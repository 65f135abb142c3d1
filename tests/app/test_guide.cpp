// The technician's guide as the window reaches it: F1 and the About page's
// link open it in the window's language, a message box's help button opens
// the section on that message, and the rendered guide has every section the
// program may open.
#include "Dialog_prompter.h"
#include "Guide.h"
#include "Link_label.h"
#include "Page_control.h"
#include "Scripted_prompter.h"
#include "Sim_process.h"
#include "Translations.h"
#include "Unitmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

struct Harness final
{
    Harness() : settings(LoopbackSettings(9)), clock(100000), globals(clock)
    {
        globals.udpBroadcast.Open(9, QStringLiteral("127.0.0.1"));
        form = std::make_unique<TFormMain>(globals, settings.Path());
        form->openUrl = [this](const QUrl& url) { opened << url; };
        auto scripted = std::make_unique<ScriptedPrompter>();
        prompter = scripted.get();
        form->prompter = std::move(scripted);
        form->show();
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
    return QUrl::fromLocalFile(Guide::Page(Guide::FolderBesideProgram(), language, topic));
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Clicks `which` of the message box that is open now, once it shows.
void ClickInBox(const std::function<QAbstractButton*(QMessageBox&)>& which, QStringList* seen)
{
    QTimer::singleShot(0, [which, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            seen->append(QStringLiteral("no box"));
            return;
        }
        QStringList buttons;
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        buttons.sort();
        seen->append(buttons.join(QLatin1Char(',')));
        which(*box)->click();
    });
}

} // namespace

class TestGuide final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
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
            QVERIFY2(index.contains(QStringLiteral(" id=\"%1\"").arg(topic)), qPrintable(topic));
            // The topic's own page leads to its section.
            const QString page = ReadText(Guide::Page(folder, language, topic));
            QVERIFY2(page.contains(QStringLiteral("url=../index.html#%1\"").arg(topic)), qPrintable(topic));
        }
        // Every picture the page shows was copied beside it.
        const QRegularExpression picture(QStringLiteral("<img [^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (const QRegularExpressionMatch& m : picture.globalMatch(index)) {
            ++pictures;
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(language + QLatin1Char('/') + m.captured(1))),
                     qPrintable(m.captured(1)));
        }
        QVERIFY(pictures > 0);
    }

    void helpKeyOpensTheTabsSection_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("topic");
        QTest::newRow("update") << 0 << GuideTopic::kUpdate;
        QTest::newRow("voice") << 1 << GuideTopic::kVoice;
        QTest::newRow("exchanges") << 2 << GuideTopic::kFinding;
        QTest::newRow("about") << 3 << QString();
    }

    void helpKeyOpensTheTabsSection()
    {
        QFETCH(int, tab);
        QFETCH(QString, topic);
        Harness h;
        QVERIFY(QTest::qWaitForWindowActive(h.form.get()));
        h.form->PageControl->setCurrentIndex(tab);
        QTest::keyClick(h.form.get(), Qt::Key_F1);
        QCOMPARE(h.opened, QList<QUrl>{PageUrl(QStringLiteral("pl"), topic)});
        QVERIFY(h.prompter->asked.isEmpty());
    }

    void aboutPageLink()
    {
        Harness h;
        TFormMain& f = *h.form;
        QCOMPARE(f.LabelPomoc->text(), QStringLiteral("Pomoc"));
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
        h.form->guideFolder = empty.path();
        h.form->OpenGuide(GuideTopic::kFirewallNotice);
        QVERIFY(h.opened.isEmpty());
        QCOMPARE(h.prompter->asked.size(), 1);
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
        QVERIFY(QDir().mkpath(QFileInfo(english).path()));
        QFile page(english);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        h.form->guideFolder = folder.path();
        h.form->OpenGuide(GuideTopic::kFirewallNotice);  // no topic pages: the start
        QCOMPARE(h.opened, QList<QUrl>{QUrl::fromLocalFile(english)});
    }

    void messageBoxHelpButton()
    {
        QWidget owner;
        QStringList helped;
        DialogPrompter prompter(&owner, [&helped](const QString& topic) { helped << topic; });
        QStringList seen;
        const QString help = polishDialogs_ ? QStringLiteral("Pomoc") : QStringLiteral("Help");
        // Help opens the section and the same message shows again; OK answers it.
        ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Help); }, &seen);
        QTimer::singleShot(50, [&seen] {
            ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Ok); }, &seen);
        });
        const Prompter::Button answer = prompter.AskWithHelp(
            QStringLiteral("tekst"), QStringLiteral("Błąd komunikacji"), Prompter::Icon::Information, Prompter::Ok,
            Prompter::Ok, GuideTopic::kFirewallNotice);
        QCOMPARE(answer, Prompter::Ok);
        QCOMPARE(helped, QStringList{GuideTopic::kFirewallNotice});
        QCOMPARE(seen, (QStringList{QStringLiteral("OK,") + help, QStringLiteral("OK,") + help}));

        // A question keeps its answers; Escape still means No.
        seen.clear();
        ClickInBox([](QMessageBox& box) { return box.escapeButton(); }, &seen);
        QCOMPARE(prompter.AskWithHelp(QStringLiteral("?"), QStringLiteral("x"), Prompter::Icon::Question,
                                      Prompter::Yes | Prompter::No, Prompter::No, GuideTopic::kInterrupted),
                 Prompter::No);
        QCOMPARE(helped.size(), 1);

        // Without a topic, or without a guide to open, no help button.
        seen.clear();
        ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Ok); }, &seen);
        prompter.Ask(QStringLiteral("tekst"), QStringLiteral("x"), Prompter::Icon::Error, Prompter::Ok, Prompter::Ok);
        DialogPrompter plain(&owner);
        ClickInBox([](QMessageBox& box) { return box.button(QMessageBox::Ok); }, &seen);
        plain.AskWithHelp(QStringLiteral("tekst"), QStringLiteral("x"), Prompter::Icon::Error, Prompter::Ok,
                          Prompter::Ok, GuideTopic::kFirmwareFile);
        QCOMPARE(seen, (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}));
    }

    // Last: it switches the process to English.
    void englishWindowOpensEnglishGuide()
    {
        InstallTranslations(Program::Window, {QStringLiteral("en")});
        Harness h;
        QCOMPARE(h.form->LabelPomoc->text(), QStringLiteral("Help"));
        h.form->PageControl->setCurrentIndex(2);
        h.form->HelpContents();
        h.form->PageControl->setCurrentIndex(3);
        QTest::mouseClick(h.form->LabelPomoc, Qt::LeftButton);
        QCOMPARE(h.opened, (QList<QUrl>{PageUrl(QStringLiteral("en"), GuideTopic::kFinding),
                                        PageUrl(QStringLiteral("en"))}));
    }

private:
    bool polishDialogs_ = false;
};

QTEST_MAIN(TestGuide)
#include "test_guide.moc"

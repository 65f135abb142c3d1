// Every page of the window as a new user meets it: each control inside its
// page, each label's text shown whole (or elided with the whole text in its
// tooltip), no text or control under a picture. Fit is measured with the
// fonts of the machine at run time, never against fixed pixel widths.
#include "Alphaimage.h"
#include "Discovery_service.h"
#include "Page_control.h"
#include "Parts.h"
#include "Scripted_prompter.h"
#include "Sim_process.h"
#include "Dialog_prompter.h"
#include "Form_parts.h"
#include "Unitmain.h"
#include "Translations.h"
#include "Unitrestart.h"
#include "Update_wizard.h"
#include "Wave_wizard.h"
#include "Update_texts.h"
#include "Widget_shot.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTextDocument>
#include <QMessageBox>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTranslator>

#include <functional>

namespace {

// The widest name discovery can deliver, and the widest addresses.
const QByteArray kWideName = "WWWWWWWWWWWWWWW";
// Fifteen characters, the longest a dotted IPv4 address can be.
const QString kWideIp = QStringLiteral("255.255.255.255");
const QByteArray kWideMac = "FF:FF:FF:FF:FF:FF";

// A main window cut off from the outside world. Members are built in the order they are declared
// and destroyed in reverse, so the form goes first and the globals, clock and settings it was
// built from are still there while it closes. Keep form last.
struct Harness final
{
    Harness() : settings(LoopbackSettings(9)), clock(100000), globals(clock)
    {
        // The loopback address keeps broadcasts on this machine, so no real exchange is asked to
        // answer.
        globals.udpBroadcast.Open(9, QStringLiteral("127.0.0.1"));
        form = std::make_unique<TFormMain>(globals, settings.Path());
        // The prompter and the openUrl callback are replaced before the window is shown, so no
        // message box can block the run and no link opens a browser.
        form->prompter = std::make_unique<ScriptedPrompter>();
        form->openUrl = [](const QUrl&) {};
        // With discovery stopped, the device grids hold what a test adds itself, and the layout
        // checked is the same on each network.
        form->Discovery().Stop();
        form->show();
    }

    SettingsFile settings;
    ManualTickClock clock;
    Globals globals;
    std::unique_ptr<TFormMain> form;
};

// Where a label's text lands, in the label's coordinates.
QRect TextRect(const QLabel* label)
{
    // boundingRect lays the text out inside the label's contents but may return a larger rectangle
    // when the text does not fit, and this overflow is what Faults looks for. Word wrap has to be
    // passed in, or a wrapped label would be measured as one long line. Alignment decides which
    // way the overflow goes: right-aligned text 120 wide in a label 100 wide sticks out 20 to the
    // left.
    const QFontMetrics metrics(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return metrics.boundingRect(label->contentsRect(), flags, label->text());
}

// The children of `page` a user sees (not the parts of compound controls).
QList<QWidget*> Shown(QWidget* page)
{
    // isVisibleTo asks whether the child would be seen if the page were, so it does not matter
    // whether the page itself is on screen. Children hidden on purpose are left out.
    QList<QWidget*> shown;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A stacked widget is skipped because it fills its area with blank space, which would
        // count as running under pictures; its current page is passed to Faults separately.
        if (child->isVisibleTo(page) && qobject_cast<QStackedWidget*>(child) == nullptr)
            shown << child;
    }
    return shown;
}

// What a control covers: the text for a label, the whole control otherwise.
QRect Occupied(QWidget* widget)
{
    // A label is often wider than its text, and its blank part may reach under a picture without
    // harm. A label at 100,50 that is 150 wide with text 80 wide covers x from 100 to 179, so a
    // picture at x = 200 is clear of it. The shift by pos brings the text into the page's
    // coordinates, the same ones geometry uses.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return TextRect(label).translated(widget->pos());
    return widget->geometry();
}

// Gathers the faults of one page as readable lines, so that one run reports all of them. Both the
// wizard's frame and its current notebook page go through here, each with its own direct children.
QStringList Faults(QWidget* page, const QString& where)
{
    QStringList faults;
    const QList<QWidget*> shown = Shown(page);
    for (QWidget* child : shown) {
        // Controls without an object name are reported by class name, so a message does not start
        // with a bare slash.
        const QString name = where + QLatin1Char('/')
                             + (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                              : child->objectName());
        // A child's geometry is relative to its page, and the page's rect starts at 0,0. On a page
        // 400 wide, a control at x = 380 with width 30 ends at 410 and is reported.
        if (!page->rect().contains(child->geometry()))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 leaves its page of %6x%7")
                          .arg(name)
                          .arg(child->x())
                          .arg(child->y())
                          .arg(child->width())
                          .arg(child->height())
                          .arg(page->width())
                          .arg(page->height());
        // Containment inside the page says nothing about the text, so labels are measured as well:
        // the rectangle the text needs against the one the label offers.
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            const QRect text = TextRect(label);
            if (!label->contentsRect().contains(text))
                faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                              .arg(name, label->text())
                              .arg(text.width())
                              .arg(text.height())
                              .arg(label->contentsRect().width())
                              .arg(label->contentsRect().height());
            // U+2026 is the ellipsis character, taken as the sign that a text was shortened.
            // Shortening is accepted only when a tooltip exists; its wording is not compared here.
            if (label->text().contains(QChar(0x2026)) && label->toolTip().isEmpty())
                faults << name + QStringLiteral(": elided without a tooltip");
        }
        // From here on only pictures matter, and a picture of zero width covers nothing.
        if (qobject_cast<TAlphaImage*>(child) == nullptr || child->width() == 0)
            continue;
        // Each picture is compared with the page's other visible controls. Pictures may overlap
        // one another, so pairs of them are skipped.
        for (QWidget* other : shown) {
            if (other == child || qobject_cast<TAlphaImage*>(other) != nullptr)
                continue;
            if (Occupied(other).intersects(child->geometry()))
                faults << QStringLiteral("%1 runs under the picture %2")
                              .arg(other->objectName().isEmpty() ? QString::fromLatin1(other->metaObject()->className())
                                                                 : other->objectName(),
                                   child->objectName());
        }
    }
    return faults;
}

// A grid's cells show their text whole, or elided with the whole in the tooltip.
QStringList GridFaults(QTableView* grid)
{
    // Works on the model's data and the column widths rather than on painted cells, so a grid can
    // be checked while its page is not the one on show.
    QStringList faults;
    const QFontMetricsF metrics(grid->font());  // fractional, as the cells elide
    QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            // Blanks that pad a name are not drawn.
            const QString text = index.data().toString().trimmed();
            // The cell less its grid line and the style's text margins.
            const int room = grid->columnWidth(c) - 1 - 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            // With a column 120 wide and a focus margin of 2, room is 120 - 1 - 2 * (2 + 1) = 113
            // pixels. Text up to that width is drawn whole and needs no tooltip.
            if (metrics.horizontalAdvance(text) <= room)
                continue;
            // Column 2 holds the address, which has to be readable in the cell itself; here a
            // tooltip is no excuse.
            if (c == 2) {
                faults << QStringLiteral("%1: address \"%2\" cut").arg(grid->objectName(), text);
                continue;
            }
            // The tooltip may contain markup. Passing it through a text document drops the tags
            // and decodes the entities, so plain text is compared with plain text. With ElideNone
            // the cell would be cut off without dots, so even a matching tooltip does not count.
            QTextDocument tip;
            tip.setHtml(index.data(Qt::ToolTipRole).toString());
            // The whole text is the tooltip's first line.
            if (grid->textElideMode() == Qt::ElideNone
                || tip.toPlainText().section(QLatin1Char('\n'), 0, 0).trimmed() != text)
                faults << QStringLiteral("%1: \"%2\" cut in column %3").arg(grid->objectName(), text).arg(c);
        }
    }
    // Headers are compared with the full column width and get no tooltip exception. This loop runs
    // even when the grid has no rows.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString header = model->headerData(c, Qt::Horizontal).toString();
        if (metrics.horizontalAdvance(header) > grid->columnWidth(c))
            faults << QStringLiteral("%1: header \"%2\" cut").arg(grid->objectName(), header);
    }
    return faults;
}

// The window's English translation, installed while the object lives (the
// window is built after it, so every text comes out in English).
struct EnglishWhile final
{
    // When on is false the && stops before InstallTranslations is called, so both members are
    // false. They differ only when English was asked for and could not be installed, and the test
    // compares them to catch that.
    explicit EnglishWhile(bool on)
        : wanted(on), installed(on && InstallTranslations(Program::Window, {QStringLiteral("en")}))
    {
    }
    // Removes the translators found under the application object, not only those this object
    // installed, so two of these must not overlap.
    ~EnglishWhile()
    {
        // Without an installation of its own, the object leaves the application's translators
        // alone.
        if (!installed)
            return;
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    bool wanted;
    bool installed;
};

} // namespace

// Puts the window into each state directly instead of clicking through it, then measures what is
// on show. The row tag is more than a label: it selects the language and names the saved picture.
class TestWindowLayout final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each of the two languages gives 8 plain update pages and 8 named states, so 32 update rows;
    // 10 wave rows, the discoverer and the about tab make it 44.
    void pagesShowEverything_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("state");
        // The update wizard in Polish and in English ("-en").
        for (const char* language : {"", "-en"}) {
            for (int page = 0; page < 8; ++page)
                QTest::addRow("update-%d%s", page, language) << QStringLiteral("update") << page << QString();
            // Pages whose content depends on progress get a row for each state. The tag combines
            // the three parts, as in "update-5 by hand-en", and the state column carries only the
            // middle one.
            const std::pair<int, const char*> states[] = {{2, "searching"}, {2, "prepared"}, {4, "failed"},
                                                          {5, "chosen"},    {5, "found"},    {5, "by hand"},
                                                          {6, "succeeded"}, {6, "failed"}};
            for (const auto& [page, state] : states)
                QTest::addRow("update-%d %s%s", page, state, language)
                    << QStringLiteral("update") << page << QString::fromLatin1(state);
        }
        for (int page = 0; page < 5; ++page)
            QTest::addRow("wave-%d", page) << QStringLiteral("wave") << page << QString();
        for (int page = 0; page < 5; ++page)
            QTest::addRow("wave-%d-en", page) << QStringLiteral("wave") << page << QString();
        // These two tabs have no inner pages, so page is 0 and serves only in the fault messages.
        QTest::newRow("discoverer") << QStringLiteral("discoverer") << 0 << QString();
        QTest::newRow("about") << QStringLiteral("about") << 0 << QString();
    }

    void pagesShowEverything()
    {
        QFETCH(QString, tab);
        QFETCH(int, page);
        QFETCH(QString, state);
        // Has to come before the harness, since the window takes its texts while it is built.
        // Being declared first it is also destroyed last, so the window is gone before the
        // translators are removed.
        const EnglishWhile english(QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("-en")));
        // Stops when the English translation is missing; otherwise the "-en" rows would quietly
        // measure the Polish texts.
        QCOMPARE(english.installed, english.wanted);
        Harness h;
        TFormMain& f = *h.form;
        // One device with the widest texts and one ordinary one. They reach the grids only through
        // RefreshDeviceGrids.
        h.globals.listaUrzadzen.AddOrUpdate(kWideName, kWideIp, kWideMac);
        h.globals.listaUrzadzen.AddOrUpdate("CENTRALA 1", QStringLiteral("10.0.0.2"), "00:1A:2B:3C:4D:01");
        f.RefreshDeviceGrids();

        QStringList faults;
        QList<QWidget*> pages;
        if (tab == QLatin1String("update")) {
            TUpdateWizardPage& w = *f.UpdatePage;
            f.PageControl->setCurrentWidget(f.TabSheetUpdate);
            // The page is set directly rather than reached with Next, so the texts and state
            // collected on the way there have to be filled in by hand below.
            Part<QStackedWidget>(w, "Notebook")->setCurrentIndex(page);
            w.selectedName = QString::fromLatin1(kWideName);
            w.restartedIp = kWideIp;
            Part<QLabel>(w, "LabelWersjaFirmware")->setText(QStringLiteral("255.255"));
            // 4294967295 is the largest 32-bit unsigned number, which gives the longest size text
            // such a field can produce.
            Part<QLabel>(w, "LabelRozmiarProgram")->setText(FirmwareImage::SizeText(4294967295u));
            Part<QLabel>(w, "LabelRozmiarInterjejsKonf")->setText(FirmwareImage::SizeText(4294967295u));
            w.programmingLabel =
                TUpdateWizardPage::tr("Trwa aktualizacja programu centrali.\r\nAktualizowana centrala: \"%1\" (%2)")
                    .arg(w.selectedName, w.restartedIp);
            if (state == QLatin1String("prepared")) {
                h.globals.bootLoaderState.loaderId = {0x12, 0x34};
                Part<QLabel>(w, "LabelWyszukiwanie")->show();
            }
            // Half of the maximum, for instance 50 of 100, so that both the filled and the empty
            // part of the bar are drawn.
            if (page == TUpdateWizardPage::PageProgramming)
                Part<QProgressBar>(w, "ProgressBarProgramming")
                    ->setValue(Part<QProgressBar>(w, "ProgressBarProgramming")->maximum() / 2);
            // The state "failed" is used on two different pages, so the page is checked as well;
            // the upload page handles its own case below.
            if (state == QLatin1String("failed") && page == TUpdateWizardPage::PageProgramming)
                w.Session().programmingFailed = true;
            if (page == TUpdateWizardPage::PageSearch) {
                // Three variants share this page. "by hand" offers the list of exchanges, while
                // the others name the chosen one; "found" also replaces the picture with the hint.
                const bool byHand = state == QLatin1String("by hand");
                w.ShowExchangeChoice(byHand);
                Part<TAlphaImage>(w, "AlphaImageCentralaWyszukiwanie")->setVisible(state != QLatin1String("found"));
                Part<QLabel>(w, "LabelWyszInterfejsHint")->setVisible(state == QLatin1String("found"));
                if (byHand)
                    Part<QLabel>(w, "LabelAktualizowanaCentrala")
                        ->setText(TUpdateWizardPage::tr("Centrale dostępne w sieci:"));
                else
                    SetTextWithName(Part<QLabel>(w, "LabelAktualizowanaCentrala"),
                                    TUpdateWizardPage::tr("Aktualizowana centrala: \"%1\" (%2)")
                                        .arg(QStringLiteral("%1"), w.restartedIp),
                                    w.selectedName);
                Part<QLineEdit>(w, "EditNazwaCentrali")->setText(QString::fromLatin1(kWideName));
                Part<QLineEdit>(w, "EditIp")->setText(kWideIp);
                f.StatusPanel0->setText(SearchNoticeText());
            }
            if (page == TUpdateWizardPage::PageUpload) {
                // A row without a state takes the failure text too, since only "succeeded" sets
                // the flag.
                w.Upload().uploadSucceeded = state == QLatin1String("succeeded");
                Part<QLabel>(w, "LabelKonf")
                    ->setText(w.Upload().uploadSucceeded ? UploadSucceededText() : UploadFailedText());
            }
            // Version 255.255 is used here, and the line breaks and the quoted button name are
            // kept as the wizard words them, so that the label is measured with a full text.
            if (page == TUpdateWizardPage::PageDone)
                Part<QLabel>(w, "LabelKoniec")
                    ->setText(LabelText(TUpdateWizardPage::tr("Program centrali zaktualizowano do wersji "
                                                              "%1.%2\r\n\r\n\r\nKliknij przycisk "
                                                              "'Zakończ', aby zamknąć aplikację.")
                                            .arg(255)
                                            .arg(255)));
            // Called once the page, the session state and the texts are in place, so that the
            // wizard updates itself from all of them.
            w.UpdateWizardPage();
            // After Reset, until the loader answers.
            if (state == QLatin1String("searching")) {
                // Shown after UpdateWizardPage, so that nothing it does to these two controls can
                // undo it.
                Part<QLabel>(w, "LabelWyszukiwanie")->show();
                Part<TAlphaImage>(w, "AlphaImageCentralaReset")->show();
            }
            // Written again because UpdateWizardPage has run since the first time; the status bar
            // is measured with this notice at the end.
            if (page == TUpdateWizardPage::PageSearch)
                f.StatusPanel0->setText(SearchNoticeText());
            // The wizard itself comes last in the list because the check against its tab looks at
            // pages.last(). Its own pass covers the buttons around the notebook. Both grids are
            // checked on each update row, whichever page is open.
            pages << Part<QStackedWidget>(w, "Notebook")->currentWidget() << &w;
            faults << GridFaults(Part<QTableView>(w, "DrawGrid")) << GridFaults(Part<QTableView>(w, "DrawGridReset"));
        } else if (tab == QLatin1String("wave")) {
            TWaveWizardPage& v = *f.WavePage;
            f.PageControl->setCurrentWidget(f.TabSheetWave);
            Part<QStackedWidget>(f.WavePage, "WaveNotebook")->setCurrentIndex(page);
            // Runs before the level texts are written, so that preparing the page cannot overwrite
            // them.
            v.WavePageSetup();
            // The level texts: a nearly silent take (nothing clipped, the
            // warning under it) on the recording page; on the trimming page a
            // take with as many clipped samples as a WAV file can hold.
            const QLocale numbers = english.wanted ? QLocale(QLocale::English) : QLocale(QLocale::Polish);
            // The context and the source text have to match the wizard's exactly, or translate
            // returns the Polish text unchanged. The numbers follow the row's language rather than
            // the system's: -0.1 becomes "-0,1" in Polish and "-0.1" in English.
            const auto level = [&](double dbfs, qint64 clipped) {
                return QCoreApplication::translate("TWaveWizardPage",
                                                   "Szczyt: %1 dBFS, próbek przesterowanych: %2")
                    .arg(numbers.toString(dbfs, 'f', 1), numbers.toString(clipped));
            };
            // The line break gives this label two lines, so its height is tested along with its
            // width.
            Part<QLabel>(v, "LabelRecordLevel")
                ->setText(level(-120, 0) + QLatin1Char('\n') + WaveMessages::NearlySilent());
            Part<QLabel>(v, "LabelWaveLevel")->setText(level(-0.1, 2'147'483'647));
            // Shown on purpose, because Faults passes over hidden controls and would not measure
            // it.
            Part<QLabel>(v, "LabelQuiet")->show();
            pages << Part<QStackedWidget>(f.WavePage, "WaveNotebook")->currentWidget() << f.WavePage;
        } else if (tab == QLatin1String("discoverer")) {
            f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);
            // A single entry also means that the check of a wizard page against its tab is
            // skipped, as there is no wizard here.
            pages << f.TabSheetDiscoverer;
            faults << GridFaults(f.DrawGridDiscoverer);
        } else {
            f.PageControl->setCurrentWidget(f.TabSheetAbout);
            pages << f.TabSheetAbout;
        }
        // To look at what was checked: NORVANE_SHOT_DIR=folder.
        SaveShot(f, QString::fromLatin1(QTest::currentDataTag()));
        // The wizards' own pages lie inside their tab.
        if (pages.size() > 1 && !pages.last()->parentWidget()->rect().contains(pages.last()->geometry()))
            faults << QStringLiteral("%1 page of %2x%3 leaves its tab of %4x%5")
                          .arg(tab)
                          .arg(pages.last()->width())
                          .arg(pages.last()->height())
                          .arg(pages.last()->parentWidget()->width())
                          .arg(pages.last()->parentWidget()->height());
        // On the wizard tabs this runs twice: for the notebook's current page and for the frame
        // around it. The prefix, such as "wave-3", tells which row a fault belongs to.
        for (QWidget* p : pages)
            faults << Faults(p, QStringLiteral("%1-%2").arg(tab).arg(page));
        // The status bar shows its whole text.
        const QRect statusText = TextRect(f.StatusPanel0);
        // The status bar is outside all the pages, so it is checked separately, on each row.
        if (!f.StatusPanel0->contentsRect().contains(statusText))
            faults << QStringLiteral("status bar: \"%1\" needs %2, has %3")
                          .arg(f.StatusPanel0->text())
                          .arg(statusText.width())
                          .arg(f.StatusPanel0->contentsRect().width());
        if (!f.StatusBar->rect().contains(f.StatusPanel0->geometry()))
            faults << QStringLiteral("status bar: the panel leaves the bar");
        // The faults are joined into one message, so a failing row lists everything that is wrong
        // with it at once.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void restartNoticeCoversNothingNeeded_data()
    {
        // The screen around the main window, by its room on each side.
        QTest::addColumn<QMargins>("room");
        // QMargins takes left, top, right, bottom. Each row but the last leaves plenty of room on
        // one side and 10 pixels on the others, so only one place is left for the notice.
        QTest::addColumn<QString>("side");
        QTest::newRow("room on the right") << QMargins(10, 10, 400, 10) << QStringLiteral("right");
        QTest::newRow("room on the left") << QMargins(400, 10, 10, 10) << QStringLiteral("left");
        QTest::newRow("room below") << QMargins(10, 10, 10, 200) << QStringLiteral("below");
        QTest::newRow("room above") << QMargins(10, 200, 10, 10) << QStringLiteral("above");
        QTest::newRow("no room around") << QMargins(10, 10, 10, 10) << QStringLiteral("over the top");
    }

    // Place is first tested on made-up screens, where the room on each side is known, and then
    // once on the real one.
    void restartNoticeCoversNothingNeeded()
    {
        QFETCH(QMargins, room);
        QFETCH(QString, side);
        Harness h;
        TFormMain& f = *h.form;
        TUpdateWizardPage& w = *f.UpdatePage;
        h.globals.listaUrzadzen.AddOrUpdate("CENTRALA 1", QStringLiteral("10.0.0.2"), "00:1A:2B:3C:4D:01");
        f.RefreshDeviceGrids();
        // Page 5 with nothing chosen: the grid, the edits and Next are needed next.
        f.PageControl->setCurrentWidget(f.TabSheetUpdate);
        Part<QStackedWidget>(w, "Notebook")->setCurrentIndex(TUpdateWizardPage::PageSearch);
        w.ShowExchangeChoice(true);
        w.UpdateWizardPage();
        const QRect main = f.frameGeometry();
        // The pretended screen is the window's frame grown by the margins. A frame of 800x600 at
        // 100,100 with margins 10, 10, 400, 10 gives a screen of 1210x620 at 90,90.
        const QRect screen = main.marginsAdded(room);
        const QSize own = f.FormRestart->frameGeometry().size();
        const QRect notice(TFormRestart::Place(main, own, screen), own);
        // Only the case without room may reach beyond the screen.
        QVERIFY(screen.contains(notice) || side == QLatin1String("over the top"));
        // A QRect's right and bottom are its last pixel inside, so the strict comparisons mean
        // that notice and window share no column or row. For "over the top" only the equal top
        // edge is required.
        const QHash<QString, bool> where{{QStringLiteral("right"), notice.left() > main.right()},
                                         {QStringLiteral("left"), notice.right() < main.left()},
                                         {QStringLiteral("below"), notice.top() > main.bottom()},
                                         {QStringLiteral("above"), notice.bottom() < main.top()},
                                         {QStringLiteral("over the top"), notice.top() == main.top()}};
        // Only the condition for this row's side counts. An unknown name yields false from the
        // hash, so a mistyped side fails instead of passing.
        QVERIFY(where.value(side));
        // The notice must leave these controls free in each case, including the one where it lies
        // on the window, because the user needs them next.
        for (QWidget* needed : std::initializer_list<QWidget*>{
                 Part<QTableView>(w, "DrawGrid"), Part<QLineEdit>(w, "EditNazwaCentrali"), Part<QLineEdit>(w, "EditIp"),
                 Part<QPushButton>(w, "ButtonNext"), Part<QPushButton>(w, "ButtonPrev")}) {
            // The notice is placed in screen coordinates, so each control's rectangle is converted
            // to them before the two are compared.
            const QRect global(needed->mapToGlobal(QPoint(0, 0)), needed->size());
            QVERIFY2(!notice.intersects(global), qPrintable(needed->objectName()));
        }

        // Shown for real, it goes where Place says for this screen.
        f.FormRestart->show();
        // Measured after show, since the frame can change size once the window is really
        // displayed; the expected place is worked out from that size and from the real screen.
        const QRect shown = f.FormRestart->frameGeometry();
        QCOMPARE(shown.topLeft(), TFormRestart::Place(f.frameGeometry(), shown.size(), f.screen()->availableGeometry()));
        f.FormRestart->close();
    }

    void standardDialogsSpeakPolish()
    {
        if (!QFile::exists(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_pl.qm"))))
            QSKIP("Qt's Polish translation (Debian qt6-translations-l10n) is not installed");
        // Taken before the installation to prove that the Polish words below come from it. This
        // needs an application without a Polish Qt translation, which is how the earlier tests
        // leave it.
        QMessageBox before;
        QCOMPARE(before.addButton(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
        // This test does not remove the translations again. Test slots run in the order they are
        // declared, so one placed after it would find Qt's own buttons in Polish.
        QVERIFY(InstallStandardDialogTranslations());
        // A new box is used because a button keeps the text it was given when it was added. The
        // ampersands mark the keyboard shortcuts and are part of the translated text.
        QMessageBox box;
        QCOMPARE(box.addButton(QMessageBox::Yes)->text(), QStringLiteral("&Tak"));
        QCOMPARE(box.addButton(QMessageBox::No)->text(), QStringLiteral("&Nie"));
        QCOMPARE(box.addButton(QMessageBox::Cancel)->text(), QStringLiteral("Anuluj"));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"

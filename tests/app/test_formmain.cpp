/*
 * Drives the main window as a user would, with real mouse clicks, and checks what its tabs, links,
 * grids and status bar show. Each test builds its own Harness, so no window or device list passes
 * from one test to the next. Time stands still unless a test moves the clock, so the tests of
 * ageing advance it, run a discovery pass and then read the grids. Replies from the simulator
 * process come over a real socket, which is why they are awaited with the QTRY macros while the
 * results of a pass can be compared at once.
 */
#include "Field_network.h"
#include "Parts.h"
#include "Sim_process.h"
#include "Unitmain.h"
#include "Update_wizard.h"
#include "Widget_shot.h"

#include "Link_label.h"

#include <QApplication>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include "Page_control.h"
#include <QTableView>

namespace {

// The window on its own clock, pointed at the simulator through its settings.
struct Harness final
{
    // Members are initialised in the order they are declared, not in the order of this list, so
    // clock has to stay declared before globals, which is given a reference to it.
    explicit Harness(quint16 discoveryPort)
        : settings(LoopbackSettings(discoveryPort)), clock(100000), globals(clock)
    {
        // The port is opened before the window is built: exchangesAppearSortedAndExpire waits for
        // the replies to the first query without moving the clock, so that query has to find the
        // port open.
        globals.udpBroadcast.Open(discoveryPort, QStringLiteral("127.0.0.1"));
        form = std::make_unique<TFormMain>(globals, settings.Path());
        // Addresses are collected in place of a browser being started. The lambda keeps `this`, so
        // a Harness has to stay where it was built; the tests hold it as a local variable.
        form->openUrl = [this](const QUrl& url) { opened << url.toString(); };
        form->show();
    }

    // Reads through the model, so the result does not depend on which rows are scrolled into view
    // or whether the grid's tab is in front. A cell with no value comes back as an empty string,
    // which emptyGrids compares against.
    QStringList Column(QTableView* grid, int column) const
    {
        QStringList cells;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            cells << grid->model()->index(r, column).data().toString();
        return cells;
    }

    // Destruction runs upwards through these members: the window goes before the globals it was
    // given, and the globals before their clock. Keep that order when adding a member.
    SettingsFile settings;
    ManualTickClock clock;
    Globals globals;
    std::unique_ptr<TFormMain> form;
    QStringList opened;
};

// What a real double click delivers: a click, then the double-click press
// and its release (QTest::mouseDClick alone sends only the second half).
void DoubleClick(QTableView* grid, QPoint at)
{
    // An item view takes its mouse events on the viewport, and visualRect() answers in viewport
    // coordinates, so `at` must be a point in the viewport, not in the grid with its header.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestFormMain final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame()
    {
        // Begins in a foreign folder, so that the last check of this test proves a change of
        // directory. Run from the program's own folder, it would pass even if nothing had changed.
        QDir::setCurrent(QDir::tempPath());
        Harness h(9);
        TFormMain& f = *h.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Program serwisowy centrali Norvane"));
        QCOMPARE(f.size(), QSize(382, 409));
        // Equal minimum and maximum sizes are what makes the window impossible to resize.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        const QStringList tabs{f.PageControl->tabText(0), f.PageControl->tabText(1), f.PageControl->tabText(2),
                               f.PageControl->tabText(3)};
        QCOMPARE(tabs, (QStringList{QStringLiteral("Aktualizacja oprogramowania"),
                                    QStringLiteral("Tworzenie plików komunikatów"),
                                    QStringLiteral("Centrale Norvane dostępne w sieci"),
                                    QStringLiteral("O programie")}));
        QCOMPARE(f.PageControl->currentWidget(), f.TabSheetAbout);
        QCOMPARE(Part<QLabel>(f, "LabelVersion")->text(), QStringLiteral("Wersja 1.1"));
        QVERIFY(!Part<QLabel>(f, "LabelAbout")->text().isEmpty());
        // The About page names the settings file it read, or says there was none.
        QCOMPARE(f.LabelSettingsFile->toolTip(), h.settings.Path());
        // Only the two ends of the label are compared here; the full path is checked in the
        // tooltip.
        QVERIFY(f.LabelSettingsFile->text().startsWith(QStringLiteral("Plik ustawień:\n")));
        QVERIFY(f.LabelSettingsFile->text().endsWith(QStringLiteral("norvane-service.INI")));
        // A second window on the same globals, given an empty path: it has to work without any
        // settings file and say so.
        TFormMain defaults(h.globals, QString());
        QCOMPARE(defaults.LabelSettingsFile->text(), QStringLiteral("Plik ustawień: brak, obowiązują ustawienia domyślne"));
        QCOMPARE(Part<QStackedWidget>(f.UpdatePage, "Notebook")->count(), 8);
        QCOMPARE(Part<QStackedWidget>(f.UpdatePage, "Notebook")->currentIndex(), 0);
        // The ampersand is part of text(): it marks the letter that works with Alt, D here and W
        // for the other button.
        QCOMPARE(Part<QPushButton>(f.UpdatePage, "ButtonNext")->text(), QStringLiteral("&Dalej"));
        QCOMPARE(Part<QPushButton>(f.UpdatePage, "ButtonPrev")->text(), QStringLiteral("&Wróć"));
        // Started elsewhere, the program works from its own folder.
        QCOMPARE(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    }

    // Checks the two things this tab control adds to a plain one: rows that change places with the
    // selection, and the onChanging question, which can refuse a change.
    void tabStripWrapsAndAsksBeforeLeaving()
    {
        Harness h(9);
        TPageControl* tabs = h.form->PageControl;
        // Four long captions take two rows; the current tab's row touches the page.
        const int rowOfAbout = tabs->tabRect(3).top();
        // Coordinates grow downwards, so a smaller top means a higher row. Tab 0 has to be above
        // tab 3, while tab 2 shares the row of tab 3.
        QVERIFY(tabs->tabRect(0).top() < rowOfAbout);
        QCOMPARE(tabs->tabRect(2).top(), rowOfAbout);
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(tabs->rect().contains(tabs->tabRect(i)));

        // The answer is a variable the callback reads by reference, so the same callback refuses
        // the first click and lets the second through. The counter shows that a refused click was
        // really asked about, and just once.
        bool allow = false;
        int asked = 0;
        tabs->onChanging = [&] { ++asked; return allow; };
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(asked, 1);
        QCOMPARE(tabs->currentWidget(), h.form->TabSheetAbout);
        allow = true;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        // From here on rowOfAbout is out of date, since the rows swap with the selection. The last
        // check therefore asks for both rectangles again.
        QCOMPARE(tabs->currentWidget(), h.form->TabSheetUpdate);
        // Now the first row is the one next to the page.
        QVERIFY(tabs->tabRect(0).top() > tabs->tabRect(3).top());
    }

    void updateLinks()
    {
        Harness h(9);
        // Each page is brought to the front before its label is clicked, as a user would have to
        // do.
        h.form->PageControl->setCurrentWidget(h.form->TabSheetAbout);
        QTest::mouseClick(Part<LinkLabel>(h.form.get(), "LabelUaktualnienie"), Qt::LeftButton);
        h.form->PageControl->setCurrentWidget(h.form->TabSheetUpdate);
        QTest::mouseClick(Part<QLabel>(h.form->UpdatePage, "LabelUaktualnienieFirmware"), Qt::LeftButton);
        const QString host = MakerHost();
        // The whole list is compared, so each click must open exactly one address and in this
        // order. The v=1.1 in the first one is the number frame() expects on the About page; a new
        // version changes both.
        QCOMPARE(h.opened, (QStringList{
                               QStringLiteral("http://%1/telekomunikacja/norvane/update--pl.php?s=f&v=1.1").arg(host),
                               QStringLiteral("http://%1/telekomunikacja/norvane/pobieranie--pl.php").arg(host)}));
    }

    void emptyGrids()
    {
        // No simulator is started for this test, so nothing fills the device list.
        Harness h(9);
        TFormMain& f = *h.form;
        for (QTableView* grid : {Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                 Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer}) {
            QCOMPARE(grid->model()->rowCount(), 1);  // one blank row under the header
            // The blank row has no number either: a "1" in the first column would show an exchange
            // that is not there.
            QCOMPARE(h.Column(grid, 0), QStringList{QString()});
            QCOMPARE(h.Column(grid, 1), QStringList{QString()});
            const QStringList headers{grid->model()->headerData(0, Qt::Horizontal).toString(),
                                      grid->model()->headerData(1, Qt::Horizontal).toString(),
                                      grid->model()->headerData(2, Qt::Horizontal).toString(),
                                      grid->model()->headerData(3, Qt::Horizontal).toString()};
            QCOMPARE(headers, (QStringList{QStringLiteral("L.p."), QStringLiteral("Nazwa centrali"),
                                           QStringLiteral("IP centrali"), QStringLiteral("adres MAC")}));
            // The row follows the font: a font 15 pixels high gives a row of 19.
            QCOMPARE(grid->rowHeight(0), grid->fontMetrics().height() + 4);
            // 40, 90, 80 and the rest; a font wider than the classic one
            // moves room from the number column to the address column.
            const DeviceGridColumns widths = DeviceGridColumnWidths(grid->font(), CellPadding(grid));
            QCOMPARE(grid->columnWidth(1), 90);
            QCOMPARE(grid->columnWidth(0), widths.number);
            QCOMPARE(grid->columnWidth(2), widths.ip);
            // The number and IP columns together must keep at least 120. An IP column of 88 beside
            // a number column of 32 passes; 88 beside 30 makes 118 and fails.
            QVERIFY(widths.ip >= 80 && widths.number <= 40 && widths.number + widths.ip >= 120);
            // The address column takes what is left. In a grid 345 wide with a frame of 1, and the
            // other columns at 40, 90 and 80, that is 345 - 2 - 90 - 80 - 40 - 2 = 131.
            QCOMPARE(grid->columnWidth(3), grid->width() - 2 * grid->frameWidth() - 90 - widths.ip - widths.number - 2);
        }
        QCOMPARE(Part<QTableView>(f.UpdatePage, "DrawGridReset")->size(), QSize(341, 81));
        QCOMPARE(Part<QTableView>(f.UpdatePage, "DrawGrid")->size(), QSize(341, 85));
        QCOMPARE(f.DrawGridDiscoverer->size(), QSize(345, 165));

        // Double-clicking an empty grid opens nothing.
        f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);
        // Row 0 is the blank row, so the click lands on a real cell and not on the empty area
        // below the rows.
        const QRect cell = f.DrawGridDiscoverer->visualRect(f.DrawGridDiscoverer->model()->index(0, 1));
        DoubleClick(f.DrawGridDiscoverer, cell.center());
        QVERIFY(h.opened.isEmpty());
    }

    void exchangesAppearSortedAndExpire()
    {
        SimProcess sim;
        // The exchanges are given as B, A, C, so a list kept in order of arrival would be noticed.
        // Name, MAC and IP rise together in this data, so the expected order is the same by any of
        // them.
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("B,00:00:00:00:00:0B,127.0.0.3"),
                           QStringLiteral("--exchange"), QStringLiteral("A,00:00:00:00:00:0A,127.0.0.2"),
                           QStringLiteral("--exchange"), QStringLiteral("C,00:00:00:00:00:0C,127.0.0.4")}));
        // The port is asked of the simulator, so Start() has to succeed before the Harness is
        // built.
        Harness h(sim.DiscoveryPort());
        TFormMain& f = *h.form;
        f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);

        // The first query goes out as the window starts; the replies arrive by themselves.
        QTRY_COMPARE(h.globals.listaUrzadzen.Count(), 3);
        // Names are compared with their trailing blanks; a bare "A" would not match.
        const QStringList names{QStringLiteral("A              "), QStringLiteral("B              "),
                                QStringLiteral("C              ")};
        for (QTableView* grid : {Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                 Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer}) {
            QCOMPARE(h.Column(grid, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
            QCOMPARE(h.Column(grid, 1), names);
            QCOMPARE(h.Column(grid, 2), (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                                     QStringLiteral("127.0.0.4")}));
            QCOMPARE(h.Column(grid, 3), (QStringList{QStringLiteral("00:00:00:00:00:0A"),
                                                     QStringLiteral("00:00:00:00:00:0B"),
                                                     QStringLiteral("00:00:00:00:00:0C")}));
        }
        QCOMPARE(f.StatusText(), QString());

        // Double-click on B opens its web configuration.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Rows count from 0 in sorted order, so row 1 is B.
        const QRect cell = f.DrawGridDiscoverer->visualRect(f.DrawGridDiscoverer->model()->index(1, 1));
        DoubleClick(f.DrawGridDiscoverer, cell.center());
        // One entry only: DoubleClick sends a single click first, and that one must open nothing.
        QCOMPARE(h.opened, QStringList{QStringLiteral("http://127.0.0.3/")});

        // B falls silent: still listed after 10 000 ms, gone after 10 001.
        QVERIFY(sim.Command("stop B"));
        // Read while B is still at index 1. Its expiry is counted from this tick, not from the
        // moment it was stopped.
        const quint32 bSeen = h.globals.listaUrzadzen.LastSeen(1);
        h.clock.Advance(5001);
        f.Discovery().RunPass();
        // A and C must have answered the new query before the clock moves on, or they would grow
        // old together with B. With B stamped at 100000 they are stamped at 105001, so at 110001
        // they are only 5000 old.
        QTRY_VERIFY(h.globals.listaUrzadzen.LastSeen(0) != bSeen && h.globals.listaUrzadzen.LastSeen(2) != bSeen);
        h.clock.Set(bSeen + 10000);
        f.Discovery().RunPass();
        QCOMPARE(f.DrawGridDiscoverer->model()->rowCount(), 3);
        h.clock.Advance(1);
        f.Discovery().RunPass();
        for (QTableView* grid : {Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                 Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer}) {
            // The numbers belong to the rows and not to the exchanges: with B gone, C moves up
            // from 3 to 2.
            QCOMPARE(h.Column(grid, 1), (QStringList{names[0], names[2]}));
            QCOMPARE(h.Column(grid, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        }
    }

    // The search text has to appear when the exchange falls silent and vanish when it answers
    // again.
    void statusBarWhileSearching()
    {
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QStringLiteral("A")}));
        Harness h(sim.DiscoveryPort());
        TFormMain& f = *h.form;
        // The update wizard waiting for its exchange.
        f.UpdatePage->Control().ShowPage(TUpdateWizardPage::PageSearch);
        QTRY_COMPARE(h.globals.listaUrzadzen.Count(), 1);
        QTRY_COMPARE(f.StatusText(), QString());

        QVERIFY(sim.Command("silent"));
        // Two steps of 5001 make 10002 ms, more than the 10 000 ms for which a silent exchange
        // stays listed.
        for (int query = 0; query < 2; ++query) {
            h.clock.Advance(5001);
            f.Discovery().RunPass();
        }
        f.Discovery().RunPass();
        QCOMPARE(f.StatusText(), QStringLiteral("Wyszukiwanie centrali w sieci Ethernet"));
        // A text set with showMessage() would be returned here, so the search text must reach the
        // bar some other way.
        QCOMPARE(Part<QStatusBar>(f, "StatusBar")->currentMessage(), QString());

        QVERIFY(sim.Command("answer"));
        // The next query needs another step of the clock. Its answer arrives through the event
        // loop, hence the waiting comparison.
        h.clock.Advance(5001);
        f.Discovery().RunPass();
        QTRY_COMPARE(f.StatusText(), QString());
    }

    // A PC with no network: a line under the discoverer's grid says so, in
    // the place of the double-click hint, until a network comes up.
    void noNetworkLineUnderTheGrid()
    {
        QString why;
        // Must come before the Harness, so that the window's socket is opened in the network this
        // test goes on to change. Where such a network cannot be had, the test is skipped with the
        // reason and does not fail.
        if (!FieldNetwork::EnterFresh(&why))
            QSKIP(qPrintable(why));
        Harness h(9);
        h.globals.udpBroadcast.SetInterfaces(true);
        TFormMain& f = *h.form;
        f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);
        QTRY_VERIFY(f.LabelNoNetwork->isVisible());
        QVERIFY(!Part<QLabel>(f, "LabelDiscovererHint")->isVisible());
        QCOMPARE(f.LabelNoNetwork->text(), QStringLiteral("Brak połączenia z siecią: żadna karta sieciowa nie jest podłączona."));
        SaveShot(f, QStringLiteral("no-network"));

        QVERIFY(FieldNetwork::Ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("nv0"), QStringLiteral("type"),
                                  QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("nv1")}));
        QVERIFY(FieldNetwork::Ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.203.0.1/24"),
                                  QStringLiteral("dev"), QStringLiteral("nv0")}));
        QVERIFY(FieldNetwork::Ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("nv0"), QStringLiteral("up")}));
        // One end of a veth pair has a carrier only while the other end is up too, so nv1 is
        // raised although it has no address.
        QVERIFY(FieldNetwork::Ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("nv1"), QStringLiteral("up")}));
        h.clock.Advance(5001);
        f.Discovery().RequestPass();
        QTRY_VERIFY(!f.LabelNoNetwork->isVisible());
        QVERIFY(Part<QLabel>(f, "LabelDiscovererHint")->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFormMain)
#include "test_formmain.moc"

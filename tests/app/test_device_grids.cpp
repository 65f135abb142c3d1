// The three device grids as a user works them: the row a button acts on is
// the visibly selected one, the keyboard chooses as a click does, the number
// column is fixed; and names from the network are shown as plain text
// everywhere (grids, tooltips, labels, message boxes).
#include "Dialog_prompter.h"
#include "../firmware/Firmware_fixture.h"
#include "Page_control.h"
#include "Parts.h"
#include "Scripted_prompter.h"
#include "Sim_process.h"
#include "Unitmain.h"
#include "Update_wizard.h"
#include "Widget_shot.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>

namespace {

struct Harness final
{
    // A whole update runs on the real clock; the grids alone on a manual one.
    explicit Harness(quint16 discoveryPort = 9, const QByteArray& extraSettings = {}, bool realTime = false)
        : settings(LoopbackSettings(discoveryPort) + extraSettings), clock(100000),
          globals(realTime ? static_cast<const TickClock&>(systemClock) : clock)
    {
        globals.udpBroadcast.Open(discoveryPort, QStringLiteral("127.0.0.1"));
        form = std::make_unique<TFormMain>(globals, settings.Path());
        form->openUrl = [](const QUrl&) {};
        form->show();
    }

    void Add(const QByteArray& name, const QString& ip)
    {
        globals.listaUrzadzen.AddOrUpdate(name, ip, "00:1A:2B:3C:4D:01");
        form->RefreshDeviceGrids();
    }

    SettingsFile settings;
    ManualTickClock clock;
    SystemTickClock systemClock;
    Globals globals;
    std::unique_ptr<TFormMain> form;
};

// What Qt shows for a text given in a rich-text capable place (a tooltip).
QString AsShown(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The colour of a cell's right end, where no text is drawn.
QRgb CellColour(QTableView* grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return grid->viewport()->grab().toImage().pixel(cell.right() - 3, cell.center().y());
}

} // namespace

class TestDeviceGrids final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentRowSelectedFromTheFirstRow()
    {
        Harness h;
        TFormMain& f = *h.form;
        f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);
        const QList<QTableView*> grids{Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                       Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer};
        for (QTableView* grid : grids)
            QVERIFY(!grid->selectionModel()->hasSelection());  // the blank row of an empty list

        h.Add("CENTRALA 2", QStringLiteral("10.0.0.3"));
        h.Add("CENTRALA 1", QStringLiteral("10.0.0.2"));
        Part<QPushButton>(f.UpdatePage, "ButtonNext")
            ->setFocus();  // the grids are not focused, their choice shows all the same
        for (QTableView* grid : grids) {
            QCOMPARE(grid->currentIndex().row(), 0);
            QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
            QCOMPARE(QColor(CellColour(grid, 0, 2)), grid->palette().color(QPalette::Active, QPalette::Highlight));
            QVERIFY(QColor(CellColour(grid, 1, 2)) != grid->palette().color(QPalette::Active, QPalette::Highlight));
            // The number column is fixed: drawn like the header, never selected.
            const QModelIndex number = grid->model()->index(0, 0);
            QVERIFY(!(number.flags() & Qt::ItemIsSelectable));
            QVERIFY(!grid->selectionModel()->isSelected(number));
            QCOMPARE(number.data(Qt::BackgroundRole).value<QBrush>().color(),
                     QGuiApplication::palette().color(QPalette::Button));
        }

        // The selected row goes: the row taking its place is selected.
        QTableView* grid = Part<QTableView>(f.UpdatePage, "DrawGridReset");
        grid->setCurrentIndex(grid->model()->index(1, 1));
        h.globals.listaUrzadzen.MarkExpired(1);
        h.clock.Advance(1);
        QVERIFY(h.globals.listaUrzadzen.ExpireOld());
        f.RefreshDeviceGrids();
        QCOMPARE(Part<QTableView>(f.UpdatePage, "DrawGridReset")->currentIndex().row(), 0);
        QVERIFY(Part<QTableView>(f.UpdatePage, "DrawGridReset")->selectionModel()->isRowSelected(0, {}));
    }

    // The discoverer grid sorts by a header click; the numbers still count
    // down the rows, and the double click and the menu act on the row under
    // the mouse as shown.
    void discovererSortsAndActsOnTheRowUnderTheMouse()
    {
        Harness h;
        TFormMain& f = *h.form;
        QStringList opened;
        f.openUrl = [&](const QUrl& url) { opened << url.toString(); };
        f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTableView* grid = f.DrawGridDiscoverer;
        QAbstractItemModel* model = grid->model();
        const auto rightClick = [&](int row) {
            const QPoint at = grid->visualRect(model->index(row, 1)).center();
            QWindow* window = f.windowHandle();
            QTest::mouseClick(window, Qt::RightButton, {}, grid->viewport()->mapTo(&f, at));
        };
        const auto column = [&](int c) {
            QStringList cells;
            for (int r = 0; r < model->rowCount(); ++r)
                cells << model->index(r, c).data().toString().trimmed();
            return cells;
        };
        const auto clickHeader = [&](int section) {
            QHeaderView* header = grid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                     header->height() / 2));
        };

        // The blank row of an empty list has no menu.
        rightClick(0);
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        ListaUrzadzen& list = h.globals.listaUrzadzen;
        list.AddOrUpdate("ALFA           ", QStringLiteral("10.0.0.30"), "00:00:00:00:00:0A");
        list.AddOrUpdate("BETA", QStringLiteral("10.0.0.4"), "00:00:00:00:00:0B");
        list.AddOrUpdate("GAMMA", QStringLiteral("10.0.0.200"), "00:00:00:00:00:0C");
        f.RefreshDeviceGrids();
        QCOMPARE(column(1), (QStringList{QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("GAMMA")}));

        // Addresses sort by their numbers, both ways.
        clickHeader(2);
        QCOMPARE(column(2), (QStringList{QStringLiteral("10.0.0.4"), QStringLiteral("10.0.0.30"),
                                         QStringLiteral("10.0.0.200")}));
        clickHeader(2);
        QCOMPARE(column(1), (QStringList{QStringLiteral("GAMMA"), QStringLiteral("ALFA"), QStringLiteral("BETA")}));
        QCOMPARE(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

        // A new exchange takes its place in the shown order.
        list.AddOrUpdate("DELTA", QStringLiteral("10.0.0.100"), "00:00:00:00:00:0D");
        f.RefreshDeviceGrids();
        QCOMPARE(column(1), (QStringList{QStringLiteral("GAMMA"), QStringLiteral("DELTA"), QStringLiteral("ALFA"),
                                         QStringLiteral("BETA")}));
        QCOMPARE(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                         QStringLiteral("4")}));
        // The wizard's grids keep the list's order.
        QCOMPARE(Part<QTableView>(f.UpdatePage, "DrawGrid")->model()->index(0, 1).data().toString().trimmed(),
                 QStringLiteral("ALFA"));

        const QPoint first = grid->visualRect(model->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(opened, QStringList{QStringLiteral("http://10.0.0.200/")});

        // Each menu entry on the third row shown, ALFA.
        struct Entry
        {
            QAction* action;
            QString clipboard;
            QString url;
        };
        const QList<Entry> entries{{Part<QAction>(f, "MenuCopyName"), QStringLiteral("ALFA"), {}},
                                   {Part<QAction>(f, "MenuCopyIp"), QStringLiteral("10.0.0.30"), {}},
                                   {Part<QAction>(f, "MenuCopyMac"), QStringLiteral("00:00:00:00:00:0A"), {}},
                                   {Part<QAction>(f, "MenuOpenPage"), {}, QStringLiteral("http://10.0.0.30/")}};
        for (const Entry& entry : entries) {
            QGuiApplication::clipboard()->clear();
            opened.clear();
            rightClick(2);
            QTRY_COMPARE(QApplication::activePopupWidget(), f.PopupMenuDiscoverer);
            QCOMPARE(grid->currentIndex().row(), 2);  // the row clicked on is the chosen one
            QTest::mouseClick(f.PopupMenuDiscoverer, Qt::LeftButton, {},
                              f.PopupMenuDiscoverer->actionGeometry(entry.action).center());
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
            QCOMPARE(QGuiApplication::clipboard()->text(), entry.clipboard);
            QCOMPARE(opened, entry.url.isEmpty() ? QStringList{} : QStringList{entry.url});
        }

        // "L.p." goes back to the list's order.
        clickHeader(0);
        QCOMPARE(column(1), (QStringList{QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("DELTA"),
                                         QStringLiteral("GAMMA")}));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), -1);

        // Every row tells when it last answered.
        h.clock.Advance(3500);
        const QString tip = AsShown(model->index(0, 2).data(Qt::ToolTipRole).toString());
        QCOMPARE(tip.section(QLatin1Char('\n'), 0, 0), QStringLiteral("10.0.0.30"));
        QVERIFY2(tip.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Ostatnio widziana: "))
                     && tip.endsWith(QStringLiteral(" (3 s temu)")),
                 qPrintable(tip));
    }

    // Two devices answering under one name are both shown, marked in the
    // number column (which stays visible on the selected row) and tinted,
    // each telling in its tooltip the other's MAC; the mark goes with the
    // second device.
    void conflictingRowsAreMarked()
    {
        Harness h;
        TFormMain& f = *h.form;
        f.PageControl->setCurrentWidget(f.TabSheetDiscoverer);
        ListaUrzadzen& list = h.globals.listaUrzadzen;
        list.AddOrUpdate("ALFA", QStringLiteral("10.0.0.2"), "00:00:00:00:00:0A");
        list.AddOrUpdate("CENTRALA 1     ", QStringLiteral("10.77.0.2"), "00:1A:2B:3C:4D:01");
        list.AddOrUpdate("CENTRALA 1     ", QStringLiteral("10.88.0.7"), "02:00:00:00:00:99");
        f.RefreshDeviceGrids();
        const QString conflictOf1 = QStringLiteral("Drugie urządzenie odpowiada pod tą nazwą (MAC 02:00:00:00:00:99)");
        const QString conflictOf2 = QStringLiteral("Drugie urządzenie odpowiada pod tą nazwą (MAC 00:1A:2B:3C:4D:01)");
        for (QTableView* grid : {Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                 Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer}) {
            const QAbstractItemModel* model = grid->model();
            QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
            QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("2!"));
            QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("3!"));
            QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("10.77.0.2"));
            QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("10.88.0.7"));
            const QStringList tip1 = AsShown(model->index(1, 1).data(Qt::ToolTipRole).toString()).split(QLatin1Char('\n'));
            QCOMPARE(tip1.value(0).trimmed(), QStringLiteral("CENTRALA 1"));  // the whole text first
            QCOMPARE(tip1.value(1).trimmed(), conflictOf1);
            QCOMPARE(AsShown(model->index(2, 0).data(Qt::ToolTipRole).toString()).section(QLatin1Char('\n'), 0, 0).trimmed(),
                     conflictOf2);
            QVERIFY(!AsShown(model->index(0, 3).data(Qt::ToolTipRole).toString()).contains(QStringLiteral("Drugie")));
            QVERIFY(model->index(0, 1).data(Qt::BackgroundRole).isNull());
            QVERIFY(!model->index(1, 1).data(Qt::BackgroundRole).isNull());
        }
        // On screen: the conflicting rows are tinted, the plain one is not;
        // the mark sits in the number column also on the selected row.
        QTableView* grid = f.DrawGridDiscoverer;
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(CellColour(grid, 0, 3), grid->palette().color(QPalette::Base).rgb());
        QVERIFY(CellColour(grid, 2, 3) != grid->palette().color(QPalette::Base).rgb());
        QVERIFY(CellColour(grid, 2, 3) != grid->palette().color(QPalette::Highlight).rgb());
        SaveShot(f, QStringLiteral("conflicting-rows"));
    }

    void keyboardChoosesAsAClickDoes()
    {
        Harness h;
        TFormMain& f = *h.form;
        TUpdateWizardPage& w = *f.UpdatePage;
        h.Add("A  ", QStringLiteral("10.0.0.2"));
        h.Add("B  ", QStringLiteral("10.0.0.3"));
        // Page 5 with no exchange chosen: the user picks one by hand.
        f.PageControl->setCurrentWidget(f.TabSheetUpdate);
        w.Control().ShowPage(TUpdateWizardPage::PageSearch);
        w.Control().ShowExchangeChoice(true);
        w.UpdateWizardPage();
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QVERIFY(Part<QLineEdit>(w, "EditIp")->text().isEmpty());  // the selected first row is not a choice yet

        Part<QTableView>(w, "DrawGrid")->setFocus();
        QTest::keyClick(Part<QTableView>(w, "DrawGrid"), Qt::Key_Down);
        QCOMPARE(Part<QLineEdit>(w, "EditNazwaCentrali")->text(), QStringLiteral("B"));
        QCOMPARE(Part<QLineEdit>(w, "EditIp")->text(), QStringLiteral("10.0.0.3"));
        QVERIFY(Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QTest::keyClick(Part<QTableView>(w, "DrawGrid"), Qt::Key_Up);
        QCOMPARE(Part<QLineEdit>(w, "EditNazwaCentrali")->text(), QStringLiteral("A"));
        QCOMPARE(Part<QLineEdit>(w, "EditIp")->text(), QStringLiteral("10.0.0.2"));

        // Space takes the current row as it is.
        Part<QLineEdit>(w, "EditNazwaCentrali")->clear();
        Part<QLineEdit>(w, "EditIp")->clear();
        Part<QTableView>(w, "DrawGrid")->setFocus();
        QTest::keyClick(Part<QTableView>(w, "DrawGrid"), Qt::Key_Space);
        QCOMPARE(Part<QLineEdit>(w, "EditIp")->text(), QStringLiteral("10.0.0.2"));
    }

    // The name column may cut a name short: beside the discoverer's grid
    // and the update's Reset the chosen exchange shows whole, following the
    // choice, the sorting and the list; several chosen show all, a text too
    // long for its label ends in an ellipsis with the whole in the tooltip.
    void chosenExchangeShownWhole()
    {
        Harness h;
        TFormMain& f = *h.form;
        const QByteArray longName = "CENTRALA BIURO GLOWNE";
        int macs = 0;
        const auto add = [&](const QByteArray& name, const QString& ip) {
            h.globals.listaUrzadzen.AddOrUpdate(name, ip, "00:1A:2B:3C:4D:" + QByteArray::number(10 + macs++));
            f.RefreshDeviceGrids();
        };
        add("MAGAZYN        ", QStringLiteral("192.168.1.22"));  // padded to its field
        add(longName, QStringLiteral("192.168.1.20"));
        auto* discoverer = Part<QLabel>(f, "LabelDiscovererChosen");
        auto* reset = Part<QLabel>(f.UpdatePage, "LabelWybrana");
        QTableView* resetGrid = Part<QTableView>(f.UpdatePage, "DrawGridReset");
        const QString whole = QStringLiteral("Wybrana centrala: \"CENTRALA BIURO GLOWNE\" (192.168.1.20)");
        const QString magazyn = QStringLiteral("Wybrana centrala: \"MAGAZYN\" (192.168.1.22)");
        // The first row (the list keeps names in order) is the chosen one from the start.
        QCOMPARE(discoverer->text(), whole);
        QCOMPARE(reset->text(), whole);
        QVERIFY(reset->toolTip().isEmpty());

        resetGrid->setCurrentIndex(resetGrid->model()->index(1, 1));
        QCOMPARE(reset->text(), magazyn);
        QCOMPARE(discoverer->text(), whole);  // each grid its own choice
        // Sorted the other way the discoverer's current row keeps its exchange.
        f.DrawGridDiscoverer->sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(discoverer->text(), whole);
        f.DrawGridDiscoverer->setCurrentIndex(f.DrawGridDiscoverer->model()->index(0, 1));
        QCOMPARE(discoverer->text(), magazyn);

        // Both chosen for a walk, then more than the label holds.
        resetGrid->selectAll();
        QCOMPARE(reset->text(), QStringLiteral("Wybrane centrale: \"CENTRALA BIURO GLOWNE\" (192.168.1.20), "
                                               "\"MAGAZYN\" (192.168.1.22)"));
        for (int i = 0; i < 6; ++i)
            add("CENTRALA " + QByteArray::number(i) + "<b>", QStringLiteral("192.168.1.%1").arg(30 + i));
        resetGrid->selectAll();
        QVERIFY(reset->text().endsWith(QChar(0x2026)));
        const QString tip = AsShown(reset->toolTip());
        QVERIFY2(tip.startsWith(QStringLiteral("Wybrane centrale: \"CENTRALA")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("\"CENTRALA 5<b>\" (192.168.1.35)")), qPrintable(tip));

        // The list empties: nothing is named.
        for (int i = 0; i < h.globals.listaUrzadzen.Count(); ++i)
            h.globals.listaUrzadzen.MarkExpired(i);
        h.clock.Advance(1);
        QVERIFY(h.globals.listaUrzadzen.ExpireOld());
        f.RefreshDeviceGrids();
        QVERIFY(discoverer->text().isEmpty());
        QVERIFY(reset->text().isEmpty());
    }

    void namesArePlainText()
    {
        // An exchange whose name reads as markup, through the whole road.
        const QByteArray markup = "<b>X</b>";
        QTemporaryDir dir;
        FirmwareFixture fixture;
        fixture.program = FirmwareFixture::Random(24 * 4, 51);
        fixture.config = FirmwareFixture::Random(100, 52);
        const QString firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        FirmwareFixture::Write(firmwarePath, fixture.Bytes());
        SimProcess sim;
        QVERIFY(sim.Start({QStringLiteral("--exchange"), QString::fromLatin1(markup + ",00:1A:2B:3C:4D:01,127.0.0.2"),
                           QStringLiteral("--loader-port"), QStringLiteral("0"), QStringLiteral("--restart-port"),
                           QStringLiteral("0"), QStringLiteral("--program-size"),
                           QString::number(fixture.program.size())}));
        Harness h(sim.DiscoveryPort(), "Address=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort())
                                           + "\nRestartPort=" + QByteArray::number(sim.RestartPort()) + "\n",
                  true);
        TFormMain& f = *h.form;
        TUpdateWizardPage& w = *f.UpdatePage;
        f.PageControl->setCurrentWidget(f.TabSheetUpdate);
        QTRY_COMPARE(h.globals.listaUrzadzen.Count(), 1);

        // Grid cells and their tooltips.
        for (QTableView* grid : {Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                 Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer}) {
            const QModelIndex name = grid->model()->index(0, 1);
            QCOMPARE(name.data().toString().trimmed(), QString::fromLatin1(markup));
            // The tooltip's first line; the second tells when it last answered.
            QCOMPARE(AsShown(name.data(Qt::ToolTipRole).toString()).section(QLatin1Char('\n'), 0, 0).trimmed(),
                     QString::fromLatin1(markup));
        }

        Part<QLineEdit>(w, "EditFirmware")->setText(firmwarePath);
        QTest::mouseClick(Part<QPushButton>(w, "ButtonNext"), Qt::LeftButton);
        QTest::mouseClick(Part<QPushButton>(w, "ButtonNext"), Qt::LeftButton);
        QCOMPARE(Part<QStackedWidget>(w, "Notebook")->currentIndex(), int(TUpdateWizardPage::PageRestart));
        QTRY_VERIFY(Part<QPushButton>(w, "ButtonReset")->isEnabled());

        // The real message box: its text is plain.
        QString boxText;
        Qt::TextFormat boxFormat = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            boxText = box->text();
            boxFormat = box->textFormat();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        QCOMPARE(boxFormat, Qt::PlainText);
        QCOMPARE(boxText, QStringLiteral("Wybrano centralę \"<b>X</b>\" (127.0.0.2) do aktualizacji oprogramowania"));

        // The loader answers: page 2 names the exchange, as typed.
        auto scripted = std::make_unique<ScriptedPrompter>();
        f.prompter = std::move(scripted);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QCOMPARE(Part<QLabel>(w, "LabelZnaleziono")->textFormat(), Qt::PlainText);
        QCOMPARE(Part<QLabel>(w, "LabelZnaleziono")->text(),
                 QStringLiteral("Centrala \"<b>X</b>\" (127.0.0.2) przygotowana do aktualizacji"));
        QTest::mouseClick(Part<QPushButton>(w, "ButtonNext"), Qt::LeftButton);
        QCOMPARE(Part<QLabel>(w, "LabelProgramming")->textFormat(), Qt::PlainText);
        QVERIFY(Part<QLabel>(w, "LabelProgramming")->text().endsWith(QStringLiteral("\"<b>X</b>\" (127.0.0.2)")));
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 20000);
        QTest::mouseClick(Part<QPushButton>(w, "ButtonNext"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Part<QStackedWidget>(w, "Notebook")->currentIndex(),
                                  int(TUpdateWizardPage::PageSearch), 5000);
        QCOMPARE(Part<QLabel>(w, "LabelAktualizowanaCentrala")->textFormat(), Qt::PlainText);
        QCOMPARE(Part<QLabel>(w, "LabelAktualizowanaCentrala")->text(),
                 QStringLiteral("Aktualizowana centrala: \"<b>X</b>\" (127.0.0.2)"));
        // Every label of every page takes its text as plain text.
        for (QLabel* label : f.findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName() + label->text()));
        auto* closing = static_cast<ScriptedPrompter*>(f.prompter.get());
        closing->answers = {Prompter::Yes, Prompter::Yes};
        f.close();
    }
};

QTEST_MAIN(TestDeviceGrids)
#include "test_device_grids.moc"

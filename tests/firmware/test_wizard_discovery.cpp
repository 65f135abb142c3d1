// The update wizard and discovery on the real clock, against the simulated
// exchange: every event that changes what the grids or the restart notice
// must show is followed by a discovery pass at once, not at the next query
// five seconds later.
#include "Unitrestart.h"
#include "Update_road.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// A pass follows its event within a few milliseconds; the bound leaves room
// for a loaded machine and stays far below the five seconds to the next query
// that a missing trigger costs.
constexpr qint64 kPromptMs = 250;

struct Rig final : UpdateRoad
{
    explicit Rig(const QStringList& simArguments) : UpdateRoad(24 * 20 + 5, 41, 500, 42)
    {
        Open(QStringList{QStringLiteral("--loader-port"), QStringLiteral("0"),
                         QStringLiteral("--restart-port"), QStringLiteral("0"),
                         QStringLiteral("--ftp-port"), QStringLiteral("0"),
                         QStringLiteral("--back-after"), QStringLiteral("100"),
                         QStringLiteral("--program-size"), QString::number(fixture.program.size())}
             + simArguments);
        // Every pass, on the wall clock.
        QObject::connect(&form->Discovery(), &DiscoveryService::passRun, [this] { passes << clock.Now(); });
        form->show();
    }

    // Before `passes` goes.
    ~Rig() { Close(); }

    // Milliseconds from `since` to the first pass at or after it, or -1.
    qint64 PassAfter(std::uint32_t since, qint64 waitMs = 2000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < waitMs) {
            for (const std::uint32_t tick : passes) {
                if (static_cast<std::int32_t>(tick - since) >= 0)
                    return static_cast<std::int32_t>(tick - since);
            }
            QTest::qWait(1);
        }
        return -1;
    }

    QStringList Names(QTableView* grid) const
    {
        QStringList names;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            names << grid->model()->index(r, 1).data().toString().trimmed();
        return names;
    }

    QList<std::uint32_t> passes;
};

} // namespace

class TestWizardDiscovery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passFollowsItsEvent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("simArguments");
        const QStringList two{QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1,00:1A:2B:3C:4D:01,127.0.0.2"),
                              QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3")};
        const QStringList inLoader = QStringList{QStringLiteral("--loader")} + two;
        QTest::newRow("restart command (MarkExpired)") << QStringLiteral("reset") << two;
        QTest::newRow("a row's expiry") << QStringLiteral("expiry") << two;
        QTest::newRow("arriving on page 5") << QStringLiteral("arrive") << inLoader;
        QTest::newRow("restart notice deadline") << QStringLiteral("deadline") << inLoader;
        QTest::newRow("back on page 5 from page 6")
            << QStringLiteral("back") << (inLoader + QStringList{QStringLiteral("--ftp-refuse-login")});
    }

    void passFollowsItsEvent()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, simArguments);
        Rig rig(simArguments);
        QVERIFY(rig.started);
        TUpdateWizardPage& w = *rig.page;
        TFormMain& f = *rig.form;
        ListaUrzadzen& list = rig.globals.listaUrzadzen;
        if (event == QLatin1String("expiry"))
            list.expiryMs = 300;  // before the first reply, so the pass after it knows
        // The first query goes out as the window starts; the next one is
        // five seconds away, so no pass below comes from the query timer.
        QTRY_COMPARE_WITH_TIMEOUT(list.Count(), 2, 5000);

        if (event == QLatin1String("reset")) {
            QVERIFY(rig.ToRestartPage());
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 5000);
            QTableView* grid = Part<QTableView>(w, "DrawGridReset");
            grid->setCurrentIndex(grid->model()->index(0, 1));
            rig.prompter->answers = {Prompter::Ok};
            const std::uint32_t pressed = rig.clock.Now();
            QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
            QVERIFY(!Part<QPushButton>(w, "ButtonReset")->isEnabled());
            // The restarted exchange leaves all three grids in the next pass.
            QTRY_COMPARE_WITH_TIMEOUT(list.Count(), 1, int(kPromptMs));
            QVERIFY(TickSince(rig.clock.Now(), pressed) <= kPromptMs);
            for (QTableView* grid : {Part<QTableView>(f.UpdatePage, "DrawGrid"),
                                     Part<QTableView>(f.UpdatePage, "DrawGridReset"), f.DrawGridDiscoverer})
                QCOMPARE(rig.Names(grid), QStringList{QStringLiteral("CENTRALA 2")});
            // Reset can now act only on the exchange still listed.
            QCOMPARE(Part<QTableView>(w, "DrawGridReset")->currentIndex().row(), 0);
            QCOMPARE(rig.prompter->asked.size(), 1);
            return;
        }
        if (event == QLatin1String("expiry")) {
            // No query comes for five seconds: both rows go silent.
            const std::uint32_t due = std::min(list.LastSeen(0), list.LastSeen(1)) + list.expiryMs + 1;
            QTRY_COMPARE_WITH_TIMEOUT(list.Count(), 0, 2000);
            const qint64 late = rig.PassAfter(due);
            QVERIFY2(late >= 0 && late <= kPromptMs, qPrintable(QString::number(late)));
            QCOMPARE(rig.Names(f.DrawGridDiscoverer), QStringList{QString()});
            return;
        }

        // The rest need a programmed exchange on its way back from Run.
        w.Control().restartNoticeMs = 400;
        std::uint32_t arrived = 0;
        QObject::connect(Part<QStackedWidget>(w, "Notebook"), &QStackedWidget::currentChanged, &w, [&](int index) {
            if (index == TUpdateWizardPage::PageSearch)
                arrived = rig.clock.Now();
        });
        QVERIFY(rig.ProgramAndRun());
        QVERIFY(f.FormRestart->isVisible());  // nothing was chosen: the notice shows
        const std::uint32_t deadline = f.Discovery().RestartDeadline();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Page(), int(TUpdateWizardPage::PageSearch), 5000);

        if (event == QLatin1String("arrive")) {
            const qint64 late = rig.PassAfter(arrived);
            QVERIFY2(late >= 0 && late <= kPromptMs, qPrintable(QString::number(late)));
        } else if (event == QLatin1String("deadline")) {
            QTRY_VERIFY_WITH_TIMEOUT(!f.FormRestart->isVisible(), 2000);
            const qint64 late = rig.PassAfter(deadline);
            QVERIFY2(late >= 0 && late <= kPromptMs, qPrintable(QString::number(late)));
        } else {
            QTableView* grid = Part<QTableView>(w, "DrawGrid");
            const QRect cell = grid->visualRect(grid->model()->index(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QVERIFY(rig.Next());
            QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning && Part<QPushButton>(w, "ButtonPrev")->isEnabled(),
                                     20000);
            const std::uint32_t back = rig.clock.Now();
            QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
            QCOMPARE(rig.Page(), int(TUpdateWizardPage::PageSearch));
            const qint64 late = rig.PassAfter(back);
            QVERIFY2(late >= 0 && late <= kPromptMs, qPrintable(QString::number(late)));
        }
    }
};

QTEST_MAIN(TestWizardDiscovery)
#include "test_wizard_discovery.moc"

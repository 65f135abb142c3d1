// The update wizard in the real window, against the simulated exchange on
// loopback: restart over TCP, programming, run, the exchange found again,
// the configuration upload over FTP; and its failures and guards.
#include "Discovery_reply.h"
#include "Lista_urzadzen.h"
#include "Guide.h"
#include "Page_control.h"
#include "Service_record.h"
#include "Unitrestart.h"
#include "Update_road.h"
#include "Widget_shot.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>

#include <algorithm>

namespace {

QStringList NorvaneTempFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("norvane-upload-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The simulator's "upload ..." lines (other lines may come in between).
QByteArrayList Uploads(SimProcess& sim)
{
    QByteArrayList uploads;
    for (const QByteArray& line : sim.Query("uploads")) {
        if (line.startsWith("upload "))
            uploads << line;
    }
    return uploads;
}

struct Road final : UpdateRoad
{
    // `simArguments` come after the ones every road needs.
    explicit Road(const QStringList& simArguments, const QByteArray& extraSettings = {})
        : UpdateRoad(24 * 40 + 5, 31, 3000, 32)
    {
        recordPath = dir.filePath(QStringLiteral("record.bin"));
        Open(SimProcess::OneExchange(fixture.program.size(), recordPath) + simArguments, extraSettings);
        // Discovery every 200 ms instead of every 5 s, so the restarted
        // exchange is seen again at once.
        form->Discovery().queryInterval = 200;
        form->show();
        servicePath = dir.filePath(QStringLiteral("service-record.csv"));
        page->Control().SetServiceRecordPath(servicePath);
    }

    QList<ServiceEntry> Record() const { return ServiceRecord(servicePath).Last(10); }

    QString recordPath;
    QString servicePath;
};

} // namespace

class TestUpdateWizard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeRoad()
    {
        const QStringList foldersBefore = NorvaneTempFolders();
        Road road({});
        QVERIFY(road.started);
        QVERIFY(road.sim.FtpPort() != 0);
        TUpdateWizardPage& w = *road.page;
        road.form->PageControl->setCurrentWidget(road.form->TabSheetUpdate);

        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());  // no file yet
        QVERIFY(road.ToRestartPage());
        QCOMPARE(Part<QLabel>(w, "LabelWersjaFirmware")->text(), QStringLiteral("2.05"));
        QCOMPARE(Part<QLabel>(w, "LabelRozmiarProgram")->text(), QStringLiteral("965 bajtów"));
        QCOMPARE(Part<QLabel>(w, "LabelRozmiarInterjejsKonf")->text(), QStringLiteral("3000 bajtów"));
        QCOMPARE(Part<QLabel>(w, "LabelSha256")->text(),
                 QStringLiteral("SHA-256:\n")
                     + QString::fromLatin1(
                         QCryptographicHash::hash(road.fixture.Bytes(), QCryptographicHash::Sha256).toHex()));
        // Other tabs are closed while the update runs.
        QVERIFY(!road.form->PageControlChanging());

        // Choose the exchange and restart it.
        QTRY_COMPARE_WITH_TIMEOUT(road.globals.listaUrzadzen.Count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        road.prompter->answers = {Prompter::Ok};
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        // The whole name and the address: "CENTRALA 1" and "CENTRALA 2" are
        // never both "CENTRALA".
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Wybrano centralę \"CENTRALA 1\" (127.0.0.2) do aktualizacji oprogramowania"));
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Wybór centrali"));
        QCOMPARE(w.Control().RestartAsked().key, QStringLiteral("CENTRALA 1     "));
        QCOMPARE(w.Control().SelectedName(), QStringLiteral("CENTRALA 1"));
        QVERIFY(Part<QLabel>(w, "LabelWyszukiwanie")->isVisibleTo(&w));

        // The loader answers a repeated query; the page offers Next.
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QCOMPARE(Part<QLabel>(w, "LabelZnaleziono")->text(),
                 QStringLiteral("Centrala \"CENTRALA 1\" (127.0.0.2) przygotowana do aktualizacji"));
        QVERIFY(w.Control().State().prepared);
        QByteArrayList connections = road.sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QCOMPARE(connections.size(), 1);
        QVERIFY2(connections[0].endsWith(" 43454e5452202f400d0a0d0a"), connections[0].constData());

        // Programming.
        QVERIFY(road.Next());
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageProgramming));
        QCOMPARE(LabelText(w.Control().programmingLabel),
                 QStringLiteral("Trwa aktualizacja programu centrali.\nAktualizowana centrala: \"CENTRALA 1\" "
                                "(127.0.0.2)"));
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 20000);
        QCOMPARE(Part<QProgressBar>(w, "ProgressBarProgramming")->value(),
                 Part<QProgressBar>(w, "ProgressBarProgramming")->maximum());
        QCOMPARE(Part<TAlphaImage>(w, "AlphaImageFirmwareStatus")->IconIndex(), 7);
        QVERIFY(Part<QPushButton>(w, "ButtonPrev")->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The figures under the bar end on the whole program.
        QVERIFY2(Part<QLabel>(w, "LabelFigures")->text().startsWith(QStringLiteral("965 / 965 B · ")),
                 qPrintable(Part<QLabel>(w, "LabelFigures")->text()));
        QVERIFY(Part<QLabel>(w, "LabelFigures")->text().endsWith(QStringLiteral("powtórzone: 0")));
        QVERIFY(road.Record().isEmpty());  // written when the attempt ends

        // Run; the exchange comes back under its name.
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageSearch), 5000);
        QVERIFY(!road.form->FormRestart->isVisible());  // a chosen exchange needs no notice
        QVERIFY(!Part<QTableView>(w, "DrawGrid")->isVisibleTo(&w));
        QCOMPARE(Part<QLabel>(w, "LabelAktualizowanaCentrala")->text(),
                 QStringLiteral("Aktualizowana centrala: \"CENTRALA 1\" (127.0.0.2)"));
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QCOMPARE(Part<QLabel>(w, "LabelWyszukiwanieInterfejs")->text(), QStringLiteral("Wykryto centralę."));
        QCOMPARE(w.Control().SelectedIp(), QStringLiteral("127.0.0.2"));

        // The configuration upload, once the exchange answered at its address.
        QVERIFY(road.Next());
        QCOMPARE(Part<QLabel>(w, "LabelWyszukiwanieInterfejs")->text(),
                 QStringLiteral("Sprawdzanie centrali pod adresem 127.0.0.2..."));
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageUpload), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
        QCOMPARE(Part<QLabel>(w, "LabelKonf")->text(),
                 QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie"));
        QCOMPARE(Part<TAlphaImage>(w, "AlphaImageWWWStatus")->IconIndex(), 7);
        QVERIFY(Part<QPushButton>(w, "ButtonNext")->isEnabled());

        QVERIFY(road.Next());
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageDone));
        QCOMPARE(Part<QPushButton>(w, "ButtonNext")->text(), QStringLiteral("&Zakończ"));
        QCOMPARE(Part<QLabel>(w, "LabelKoniec")->text(),
                 QStringLiteral("Program centrali zaktualizowano do wersji 2.05\n\n\n"
                                "Kliknij przycisk 'Zakończ', aby zamknąć aplikację."));

        // What the exchange received, byte for byte.
        road.sim.Command("save");
        QFile record(road.recordPath);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll() == road.fixture.program);
        const QByteArrayList uploads = Uploads(road.sim);
        QCOMPARE(uploads.size(), 1);
        const QByteArray sha = QCryptographicHash::hash(road.fixture.config, QCryptographicHash::Sha256).toHex();
        QVERIFY2(uploads[0].startsWith("upload ~") && uploads[0].endsWith(".tmp 3000 " + sha), uploads[0].constData());
        QCOMPARE(NorvaneTempFolders(), foldersBefore);

        // One line in the service record.
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].exchange, QStringLiteral("CENTRALA 1"));
        QCOMPARE(entries[0].ip, QStringLiteral("127.0.0.2"));
        QCOMPARE(entries[0].mac, QStringLiteral("00:1A:2B:3C:4D:01"));
        QCOMPARE(entries[0].firmwareVersion, QStringLiteral("2.05"));
        QCOMPARE(entries[0].firmwareSha256,
                 QString::fromLatin1(QCryptographicHash::hash(road.fixture.Bytes(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(entries[0].ok);
        QCOMPARE(entries[0].text, QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie"));

        // "&Zakończ" closes without a question.
        const int asked = road.prompter->asked.size();
        QVERIFY(road.Next());
        QVERIFY(!road.form->isVisible());
        QCOMPARE(road.prompter->asked.size(), asked);
    }

    void severalExchangesInTurn()
    {
        // Two rows chosen with Ctrl-click: the wizard takes them one after
        // the other, each the whole road, and says which one of how many.
        Road road({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3"),
                   QStringLiteral("--ftp-each")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        road.form->PageControl->setCurrentWidget(road.form->TabSheetUpdate);
        QVERIFY(road.ToRestartPage());
        QTRY_COMPARE_WITH_TIMEOUT(road.globals.listaUrzadzen.Count(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
        const QString first = DecodeDeviceText(road.globals.listaUrzadzen.Name(0)).trimmed();
        const QString second = DecodeDeviceText(road.globals.listaUrzadzen.Name(1)).trimmed();

        for (int turn = 1; turn <= 2; ++turn) {
            if (turn == 1) {
                road.prompter->answers = {Prompter::Ok};
                QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
                // One question for the walk, each device with its address.
                QCOMPARE(road.prompter->asked.last().text,
                         QStringLiteral("Wybrane centrale zostaną zaktualizowane po kolei:\r\n\r\n"
                                        "1. \"CENTRALA 1\" (127.0.0.2, MAC 00:1A:2B:3C:4D:01)\r\n"
                                        "2. \"CENTRALA 2\" (127.0.0.3, MAC 00:1A:2B:3C:4D:02)"));
            }
            // Each turn starts from the event loop.
            QTRY_COMPARE(road.Page(), int(TUpdateWizardPage::PageRestart));
            QCOMPARE(Part<QLabel>(w, "Label7")->text(),
                     QStringLiteral("Aktualizacja centrali %1 z 2: %2").arg(turn).arg(turn == 1 ? first : second));
            QTRY_COMPARE(w.Control().RestartAsked().key.trimmed(), turn == 1 ? first : second);
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);  // its loader answers
            SaveShot(w, QStringLiteral("walk-%1").arg(turn));
            QVERIFY(road.Next());
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 20000);  // programmed
            QVERIFY(road.Next());
            QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageSearch), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);  // back on the network
            QVERIFY(road.Next());
            QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageUpload), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
            QVERIFY(w.Control().Upload().uploadSucceeded);
            road.prompter->answers = {Prompter::Ok};  // the next one's choice
            QVERIFY(road.Next());
        }
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageDone));
        // The last page lists how each exchange ended.
        QCOMPARE(Part<QLabel>(w, "LabelKoniec")->text(),
                 QStringLiteral("Aktualizacja do wersji 2.05:\n\"%1\": zaktualizowana\n\"%2\": zaktualizowana\n"
                                "Nieudane: 0 z 2\n\nKliknij przycisk 'Zakończ', aby zamknąć aplikację.")
                     .arg(first, second));
        SaveShot(w, QStringLiteral("walk-done"));
        QCOMPARE(w.Control().Walk().Results().size(), 2);
        QCOMPARE(w.Control().Walk().Failed(), 0);
        QCOMPARE(Uploads(road.sim).size(), 2);
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].exchange, first);
        QCOMPARE(entries[1].exchange, second);
        QVERIFY(entries[0].ok && entries[1].ok);
    }

    void walkLeftAtTheNextQuestion()
    {
        // The second exchange's question is cancelled: the walk ends there,
        // the rest is chosen by hand, and nothing more is restarted.
        Road road({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3"),
                   QStringLiteral("--ftp-each")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(FirstOfTwoUpdated(road));
        QVERIFY(w.Control().Upload().uploadSucceeded);

        const int asked = road.prompter->asked.size();
        road.prompter->answers = {Prompter::Cancel};
        QVERIFY(road.Next());
        QTRY_COMPARE(road.prompter->asked.size(), asked + 1);
        QVERIFY(road.prompter->asked.last().text.startsWith(QStringLiteral("Wybrano centralę \"CENTRALA 2\"")));
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageRestart));
        QCOMPARE(Part<QLabel>(w, "Label7")->text(), QStringLiteral("Aktualizacja oprogramowania centrali Norvane"));
        const UpdateWalk& walk = w.Control().Walk();
        QVERIFY(walk.Done());
        QCOMPARE(walk.Results().size(), 2);
        QVERIFY(walk.Results()[0].ok);
        QVERIFY(!walk.Results()[1].started);
        QCOMPARE(walk.Failed(), 1);
        QByteArrayList connections = road.sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QCOMPARE(connections.size(), 1);  // only the first exchange was restarted
        QVERIFY(Part<QPushButton>(w, "ButtonReset")->isEnabled());  // the rest by hand
    }

    void walkPassesOverOneGone()
    {
        // By its turn the second exchange no longer answers (another device
        // answers under its name): said, recorded and passed over, and the
        // last page tells that not every exchange was updated.
        Road road({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3"),
                   QStringLiteral("--ftp-each")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(FirstOfTwoUpdated(road));

        QVERIFY(road.sim.Command("mac CENTRALA 2 00:1A:2B:3C:4D:99"));
        QTRY_COMPARE_WITH_TIMEOUT(FindChosenRow(road.globals.listaUrzadzen, w.Control().Walk().Exchanges()[1]), -1,
                                  10000);
        const int asked = road.prompter->asked.size();
        road.prompter->answers = {Prompter::Ok};
        QVERIFY(road.Next());
        QTRY_COMPARE(road.Page(), int(TUpdateWizardPage::PageDone));
        QCOMPARE(road.prompter->asked.size(), asked + 1);
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Centrala \"CENTRALA 2\" (127.0.0.3, MAC 00:1A:2B:3C:4D:02) nie odpowiada już w "
                                "sieci; została pominięta."));
        QCOMPARE(Part<QLabel>(w, "Label18")->text(),
                 QStringLiteral("Nie wszystkie wybrane centrale zostały zaktualizowane."));
        QCOMPARE(Part<QLabel>(w, "LabelKoniec")->text(),
                 QStringLiteral("Aktualizacja do wersji 2.05:\n\"CENTRALA 1\": zaktualizowana\n"
                                "\"CENTRALA 2\": nie odpowiada w sieci\nNieudane: 1 z 2\n\n"
                                "Kliknij przycisk 'Zakończ', aby zamknąć aplikację."));
        SaveShot(w, QStringLiteral("walk-passed-over"));
        QCOMPARE(w.Control().Walk().Failed(), 1);
        QByteArrayList connections = road.sim.Query("connections");
        connections.removeIf([](const QByteArray& line) { return !line.startsWith("connection "); });
        QCOMPARE(connections.size(), 1);  // only the first exchange was restarted
        QCOMPARE(road.Record().size(), 1);
        QVERIFY(road.Next());  // "Zakończ" closes
        QVERIFY(!road.form->isVisible());
    }

    void lookAlikesStopTheWalk()
    {
        // Two rows chosen while a third answers under a name that differs
        // from one of theirs only by a control character: which one the
        // person meant cannot be told, so nothing is restarted.
        Road road({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 1\t,00:1A:2B:3C:4D:66,127.0.0.3"),
                   QStringLiteral("--exchange"), QStringLiteral("ALFA,00:00:00:00:00:0A,127.0.0.4")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        road.form->PageControl->setCurrentWidget(road.form->TabSheetUpdate);
        QVERIFY(road.ToRestartPage());
        QTRY_COMPARE_WITH_TIMEOUT(road.globals.listaUrzadzen.Count(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        // ALFA, "CENTRALA 1\t" (a tab sorts before the padding) and CENTRALA 1.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(2, 1)).center());
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
        const int asked = road.prompter->asked.size();
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        QCOMPARE(road.prompter->asked.size(), asked + 1);
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Nazwy tych central różnią się tylko odstępami lub znakami sterującymi:\r\n\r\n"
                                "\"CENTRALA 1\\x09\" (127.0.0.3, MAC 00:1A:2B:3C:4D:66)\r\n"
                                "\"CENTRALA 1\" (127.0.0.2, MAC 00:1A:2B:3C:4D:01)\r\n\r\n"
                                "Nie wysłano polecenia ponownego uruchomienia. Nadaj centralom nazwy różniące się "
                                "literami lub cyframi."));
        QCOMPARE(road.prompter->asked.last().icon, Prompter::Icon::Warning);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageRestart));
        QVERIFY(w.Control().Walk().Count() < 2);
        QVERIFY(!road.sim.Query("connections").join().contains("connection "));
    }

    void resetActsOnWhatWasAsked_data()
    {
        // What happens to the list while the Reset question is open.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("warning");  // empty: the chosen exchange restarts
        QTest::newRow("row before appears") << 0 << QString();
        QTest::newRow("row before expires") << 1 << QString();
        QTest::newRow("chosen row leaves")
            << 2 << QStringLiteral("Centrala \"CENTRALA 2\" (127.0.0.3) nie odpowiada już w sieci. Nie wysłano "
                                   "polecenia ponownego uruchomienia.");
        QTest::newRow("chosen row moves")
            << 3 << QStringLiteral("Centrala \"CENTRALA 2\" zmieniła adres z 127.0.0.3 na 127.0.0.7. Nie wysłano "
                                   "polecenia ponownego uruchomienia; wybierz ją jeszcze raz.");
    }

    void resetActsOnWhatWasAsked()
    {
        // The question box runs its own event loop and discovery goes on
        // meanwhile: the answer acts on the exchange asked about, found
        // again by name and MAC, never on whatever row now has its number.
        QFETCH(int, change);
        QFETCH(QString, warning);
        Road road({QStringLiteral("--exchange"), QStringLiteral("CENTRALA 2,00:1A:2B:3C:4D:02,127.0.0.3")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        ListaUrzadzen& list = road.globals.listaUrzadzen;
        QVERIFY(road.ToRestartPage());
        QTRY_COMPARE_WITH_TIMEOUT(list.Count(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        grid->setCurrentIndex(grid->model()->index(1, 1));  // CENTRALA 2
        const auto rowOf = [&](const char* name) {
            for (int i = 0; i < list.Count(); ++i)
                if (list.Name(i).startsWith(name))
                    return i;
            return -1;
        };
        road.prompter->answers = {Prompter::Ok, Prompter::Ok};
        road.prompter->whileOpen = [&](const ScriptedPrompter::Asked&) {
            road.prompter->whileOpen = nullptr;  // the first question only
            switch (change) {
            case 0:
                list.AddOrUpdate("A-OBCA         ", QStringLiteral("127.0.0.9"), "00:1A:2B:3C:4D:09");
                break;
            case 1:
                list.MarkExpired(rowOf("CENTRALA 1"));
                break;
            case 2:
                list.MarkExpired(rowOf("CENTRALA 2"));
                break;
            default:
                // A row moves only once its old place went quiet (while it
                // answers, a second place is a conflict).
                list.MarkExpired(rowOf("CENTRALA 2"));
                list.AddOrUpdate(list.Name(rowOf("CENTRALA 2")), QStringLiteral("127.0.0.7"), "00:1A:2B:3C:4D:02");
                break;
            }
            // The tick moves on (a marked row goes at the next pass), with no
            // event handled meanwhile: a reply must not undo the change.
            QThread::msleep(3);
            list.ExpireOld();
            road.form->RefreshDeviceGrids();
        };
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        QCOMPARE(road.prompter->asked.first().text,
                 QStringLiteral("Wybrano centralę \"CENTRALA 2\" (127.0.0.3) do aktualizacji oprogramowania"));
        if (warning.isEmpty()) {
            QCOMPARE(road.prompter->asked.size(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(w.Control().RestartedIp(), QStringLiteral("127.0.0.3"), 5000);
            QCOMPARE(QString::fromLatin1(w.Control().RestartAsked().mac), QStringLiteral("00:1A:2B:3C:4D:02"));
            QTRY_VERIFY_WITH_TIMEOUT(road.sim.Query("connections").join('\n').contains("connection 127.0.0.3 "), 5000);
            QVERIFY(!road.sim.Query("connections").join('\n').contains("connection 127.0.0.2 "));
            if (change == 0)
                QVERIFY(rowOf("CENTRALA 1") >= 0 && rowOf("A-OBCA") >= 0);  // only the restarted row goes
        } else {
            QCOMPARE(road.prompter->asked.size(), 2);
            QCOMPARE(road.prompter->asked.last().text, warning);
            QCOMPARE(road.prompter->asked.last().icon, Prompter::Icon::Warning);
            QVERIFY(road.globals.tcpConn.IsIdle());  // nothing queued, nothing sent
            QVERIFY(!road.sim.Query("connections").join('\n').contains("connection "));
        }
    }

    // Reset refuses an exchange whose name and MAC also answer from another
    // place, and one the check at its address does not confirm; where only
    // this PC's view may be wrong (the ARP table) the technician is asked
    // and may go on, and the service record says so.
    void resetChecksTheExchange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("goOn");
        QTest::addColumn<QString>("said");  // in the last question's text
        QTest::addColumn<bool>("restarted");
        QTest::newRow("same name and MAC from a second address")
            << 0 << int(Prompter::No) << QStringLiteral("127.0.0.6 (MAC 00:1A:2B:3C:4D:01, karta sieciowa lo)") << false;
        QTest::newRow("ARP table disagrees, technician says no")
            << 2 << int(Prompter::No) << QStringLiteral("należy do urządzenia o MAC 02:00:00:00:00:99") << false;
        QTest::newRow("ARP table disagrees, technician goes on")
            << 2 << int(Prompter::Yes) << QStringLiteral("należy do urządzenia o MAC 02:00:00:00:00:99") << true;
    }

    void resetChecksTheExchange()
    {
        QFETCH(int, kind);
        QFETCH(int, goOn);
        QFETCH(QString, said);
        QFETCH(bool, restarted);
        const QByteArray copy = "CENTRALA 1     X";  // answers as "CENTRALA 1", silenced on its own
        Road road(kind == 0 ? QStringList{QStringLiteral("--exchange"),
                                          QString::fromLatin1(copy) + QStringLiteral(",00:1A:2B:3C:4D:01,127.0.0.6")}
                            : QStringList{});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        ListaUrzadzen& list = road.globals.listaUrzadzen;
        w.Control().Flow().Check().answerWaitMs = 400;
        if (kind == 2)
            w.Control().Flow().Check().lookUp = [](std::uint32_t, int) { return NeighbourTable::Entry{true, "02:00:00:00:00:99"}; };
        QVERIFY(road.ToRestartPage());
        QTRY_COMPARE_WITH_TIMEOUT(list.Count(), kind == 0 ? 2 : 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        road.prompter->answers = {Prompter::Ok, Prompter::Button(goOn)};
        // The boxes run their own event loops: discovery and the road move on.
        road.prompter->whileOpen = [&](const ScriptedPrompter::Asked&) { QTest::qWait(200); };
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(road.prompter->asked.size() >= 2, 5000);
        const ScriptedPrompter::Asked& asked = road.prompter->asked[1];
        QVERIFY2(asked.text.contains(said), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QStringLiteral("00:1A:2B:3C:4D:01")), qPrintable(asked.text));
        QCOMPARE(asked.icon, Prompter::Icon::Warning);
        // Only this PC's view can be questioned: then Yes and No, No first.
        QCOMPARE(asked.buttons, kind == 2 ? int(Prompter::Yes | Prompter::No) : int(Prompter::Ok));
        if (kind == 2)
            QCOMPARE(asked.defaultButton, Prompter::No);
        if (restarted) {
            QTRY_VERIFY_WITH_TIMEOUT(road.sim.Query("connections").join('\n').contains("connection 127.0.0.2 "), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);  // its loader answers
            road.Close();
            QVERIFY2(road.Record().last().text.contains(QStringLiteral("na decyzję technika")),
                     qPrintable(road.Record().last().text));
        } else {
            QTest::qWait(200);
            QVERIFY(!road.sim.Query("connections").join('\n').contains("connection "));
            QVERIFY(!Part<QLabel>(w, "LabelWyszukiwanie")->isVisibleTo(&w));
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 5000);
        }
    }

    // Pages 0 to 6 of a walk over both rows (chosen with Ctrl-click,
    // answered with OK): true once the first exchange's interface is up.
    static bool FirstOfTwoUpdated(Road& road)
    {
        TUpdateWizardPage& w = *road.page;
        QPushButton* next = Part<QPushButton>(w, "ButtonNext");
        QPushButton* reset = Part<QPushButton>(w, "ButtonReset");
        road.form->PageControl->setCurrentWidget(road.form->TabSheetUpdate);
        if (!road.ToRestartPage()
            || !QTest::qWaitFor([&] { return road.globals.listaUrzadzen.Count() == 2 && reset->isEnabled(); }, 10000))
            return false;
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(1, 1)).center());
        road.prompter->answers = {Prompter::Ok};
        QTest::mouseClick(reset, Qt::LeftButton);
        const auto page = [&road](int p) { return road.Page() == p; };
        return QTest::qWaitFor([&] { return next->isEnabled(); }, 10000) && road.Next()  // its loader answers
               && QTest::qWaitFor([&] { return next->isEnabled(); }, 20000) && road.Next()  // programmed
               && QTest::qWaitFor([&] { return page(TUpdateWizardPage::PageSearch); }, 5000)
               && QTest::qWaitFor([&] { return next->isEnabled(); }, 10000) && road.Next()  // back on the network
               && QTest::qWaitFor([&] { return page(TUpdateWizardPage::PageUpload); }, 5000)
               && QTest::qWaitFor([&] { return !w.Control().Upload().uploadRunning; }, 20000)
               && w.Control().Upload().uploadSucceeded;
    }

    // Reset on the one exchange, answered with OK; true once its loader
    // has answered and Next leads to programming.
    static bool ResetFirstRow(Road& road)
    {
        TUpdateWizardPage& w = *road.page;
        QPushButton* reset = Part<QPushButton>(w, "ButtonReset");
        if (!QTest::qWaitFor([&] { return road.globals.listaUrzadzen.Count() > 0 && reset->isEnabled(); }, 10000))
            return false;
        QTableView* grid = Part<QTableView>(w, "DrawGridReset");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        road.prompter->answers = {Prompter::Ok};
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        return true;
    }

    // Pages 0 to 4 with the one exchange chosen and restarted: programmed,
    // Next (Run) enabled.
    static bool ResetAndProgram(Road& road)
    {
        QPushButton* next = Part<QPushButton>(*road.page, "ButtonNext");
        return road.ToRestartPage() && ResetFirstRow(road)
               && QTest::qWaitFor([&] { return next->isEnabled(); }, 10000) && road.Next()
               && QTest::qWaitFor([&] { return next->isEnabled(); }, 20000);
    }

    void runRecoveries_data()
    {
        QTest::addColumn<QStringList>("simArguments");
        QTest::newRow("Run lost once") << QStringList{QStringLiteral("--lose-runs"), QStringLiteral("1")};
        QTest::newRow("Run never answered") << QStringList{QStringLiteral("--lose-run-reply")};
    }

    void runRecoveries()
    {
        // One press of Next on page 4 is enough: Run goes again until
        // answered, and an answer that never comes still leads to page 5,
        // where the exchange (running its new program) is found.
        QFETCH(QStringList, simArguments);
        Road road(simArguments);
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        w.Control().runWaitMs = 1500;
        QVERIFY(ResetAndProgram(road));
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageSearch), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QCOMPARE(w.Control().SelectedIp(), QStringLiteral("127.0.0.2"));
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageUpload), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
        QVERIFY(w.Control().Upload().uploadSucceeded);
        QCOMPARE(road.prompter->asked.size(), 1);  // the Reset question only
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries[0].ok);
    }

    void loaderTroubleAfterRestart_data()
    {
        QTest::addColumn<QStringList>("simArguments");
        QTest::addColumn<bool>("loaderOn");  // the loader answers once Reset is pressed
        QTest::addColumn<QString>("said");   // what the person hears, its start
        QTest::newRow("no loader") << QStringList{QStringLiteral("--no-restart")} << false
                                   << QStringLiteral("Program ładujący centrali nie odpowiedział.");
        // The exchange took the command but runs on: whatever answers as its
        // loader is not it.
        QTest::newRow("a loader while the exchange answers") << QStringList{QStringLiteral("--no-restart")} << true
                                                             << QStringLiteral("Program ładujący 4E56 (");
        QTest::newRow("two loaders") << QStringList{QStringLiteral("--second-loader-id"), QStringLiteral("1111")}
                                     << false << QStringLiteral("Odpowiedziały dwa różne programy ładujące: 4E56 (");
    }

    void loaderTroubleAfterRestart()
    {
        // The exchange takes the restart command, but no loader can be
        // taken: the person hears why, the attempt has its line, nothing is
        // programmed, and (while the exchange is listed) Reset may be used again.
        QFETCH(QStringList, simArguments);
        QFETCH(bool, loaderOn);
        QFETCH(QString, said);
        Road road(simArguments);
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        w.Control().loaderWaitMs = 800;
        w.Control().loaderSettleMs = 300;  // long enough to hear a second loader
        QVERIFY(road.ToRestartPage());
        QVERIFY(ResetFirstRow(road));
        if (loaderOn)
            QVERIFY(road.sim.Command("loader-on"));
        QTRY_COMPARE_WITH_TIMEOUT(road.prompter->asked.size(), 2, 10000);
        QVERIFY2(road.prompter->asked.last().text.startsWith(said), qPrintable(road.prompter->asked.last().text));
        QCOMPARE(road.prompter->asked.last().helpTopic, GuideTopic::kLoaderNotFound);
        if (simArguments.contains(QStringLiteral("--no-restart")))
            QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonReset")->isEnabled(), 5000);
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QVERIFY(road.sim.Query("stats").join().contains("chunks=0 "));
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries[0].ok);
        QCOMPARE(entries[0].exchange, QStringLiteral("CENTRALA 1"));
        QVERIFY(entries[0].text.startsWith(said));
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageRestart));
    }

    void notFoundAgainOffersTheChoice()
    {
        // After Run the exchange answers under its name with another MAC (a
        // stranger, for all the road knows): never taken; once the search's
        // time is up the person picks the exchange by hand.
        Road road({});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        w.Control().findWaitMs = 1500;
        QVERIFY(ResetAndProgram(road));
        QVERIFY(road.sim.Command("mac CENTRALA 1 00:1A:2B:3C:4D:99"));
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageSearch), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(Part<QLabel>(w, "LabelWyszInterfejsHint")->text().startsWith(
                                      QStringLiteral("Pod nazwą \"CENTRALA 1\" odpowiada też inne urządzenie (127.0.0.2, "
                                                     "MAC 00:1A:2B:3C:4D:99)")),
                                  qPrintable(Part<QLabel>(w, "LabelWyszInterfejsHint")->text()), 5000);
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(road.prompter->asked.size(), 2, 10000);
        QCOMPARE(road.prompter->asked.last().helpTopic, GuideTopic::kNotFoundAgain);
        QVERIFY(road.prompter->asked.last().text.startsWith(
            QStringLiteral("Centrala nie odpowiedziała w sieci po aktualizacji")));
        QVERIFY(Part<QPushButton>(w, "ButtonHelp")->isVisibleTo(&w));
        QCOMPARE(w.Control().HelpTopic(), GuideTopic::kNotFoundAgain);
        QVERIFY(Part<QTableView>(w, "DrawGrid")->isVisibleTo(&w));
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(road.globals.listaUrzadzen.Count() == 1, 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGrid");
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QVERIFY(road.Next());
        QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
        QVERIFY(w.Control().Upload().uploadSucceeded);
    }

    void strangerFoundAgainGetsNothing()
    {
        // After Run the exchange stays away; a stranger answers at another
        // address with its copied name and MAC, though this PC's table gives
        // that address another MAC. Next on page 5 asks it there first: it
        // gets neither the configuration part nor the FTP login, and the
        // person hears why, with help at hand.
        const QByteArray copy = "CENTRALA 1     X";
        Road road({QStringLiteral("--back-after"), QStringLiteral("600000"), QStringLiteral("--exchange"),
                   QString::fromLatin1(copy) + QStringLiteral(",00:1A:2B:3C:4D:01,127.0.0.6")});
        QVERIFY(road.started);
        QVERIFY(road.sim.Command("stop " + copy));
        TUpdateWizardPage& w = *road.page;
        w.Control().Flow().Check().lookUp = [](std::uint32_t ipv4, int) {
            return NeighbourTable::Entry{true, ipv4 == 0x7F000006 ? "02:00:00:00:00:99" : "00:1a:2b:3c:4d:01"};
        };
        QVERIFY(QTest::qWaitFor([&] { return road.globals.listaUrzadzen.Count() == 1; }, 10000));
        QObject::connect(&w.Control().Flow(), &UpdateFlow::stepChanged, &w, [&road, copy](UpdateFlow::Step step) {
            if (step == UpdateFlow::Step::FindingAgain)
                road.sim.Command("start " + copy);
        });
        QVERIFY(ResetAndProgram(road));
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageSearch), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.Control().Flow().FoundIp(), QStringLiteral("127.0.0.6"), 10000);
        QVERIFY(road.Next());
        // Asked at its address: the page says so and offers no second Next.
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(road.prompter->asked.size(), 2, 5000);
        const ScriptedPrompter::Asked said = road.prompter->asked.last();
        QVERIFY2(said.text.contains(QStringLiteral("według tablicy ARP tego komputera adres 127.0.0.6 należy do "
                                                   "urządzenia o MAC 02:00:00:00:00:99"))
                     && said.text.contains(QStringLiteral("Nie wysłano części konfiguracyjnej ani danych logowania FTP.")),
                 qPrintable(said.text));
        QCOMPARE(said.helpTopic, GuideTopic::kNotFoundAgain);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageSearch));
        QVERIFY(w.Control().Flow().CurrentStep() != UpdateFlow::Step::Uploading && !w.Control().Upload().uploadRunning);
        QVERIFY(Part<QTableView>(w, "DrawGrid")->isVisibleTo(&w));  // the choice by hand
        QVERIFY(Uploads(road.sim).isEmpty());
        const QList<ServiceEntry> entries = road.Record();
        QVERIFY(!entries.isEmpty() && !entries.last().ok);
        QVERIFY2(entries.last().text.contains(QStringLiteral("Nie wysłano części konfiguracyjnej")),
                 qPrintable(entries.last().text));
    }

    void uploadAgainAfterSuccess()
    {
        // Back from page 6 after a good upload, and Next on page 5: the
        // configuration goes up once more, an attempt of its own.
        Road road({QStringLiteral("--loader")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ProgramToManualChoice());
        for (int turn = 1; turn <= 2; ++turn) {
            if (turn == 2) {
                QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
                QCOMPARE(road.Page(), int(TUpdateWizardPage::PageSearch));
                Part<QLineEdit>(w, "EditIp")->setText(QStringLiteral("127.0.0.2"));
                w.UpdateWizardPage();
            }
            QVERIFY(road.Next());
            QCOMPARE(road.Page(), int(TUpdateWizardPage::PageUpload));
            QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
            QVERIFY(w.Control().Upload().uploadSucceeded);
            QCOMPARE(Uploads(road.sim).size(), turn);
        }
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].ok && entries[1].ok);
    }

    void backFromTheExchangePageStopsAsking()
    {
        // Back to page 1: no loader query goes out until Next again.
        Road road({QStringLiteral("--no-restart")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QVERIFY(w.Control().Flow().Going());
        QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageVersion));
        QVERIFY(!w.Control().Flow().Going());
        QSignalSpy queries(&w.Control().Flow(), &UpdateFlow::loaderQuerySent);
        QTest::qWait(1200);
        QVERIFY(queries.isEmpty());
        QVERIFY(road.Next());
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageRestart));
        QVERIFY(w.Control().Flow().Going());
    }

    void exchangeResetByHand()
    {
        // The exchange's own reset button put it into its loader: nothing is
        // chosen, the loader answers the wizard's query at once.
        Road road({QStringLiteral("--loader")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QCOMPARE(Part<QLabel>(w, "LabelZnaleziono")->text(),
                 QStringLiteral("Centrala BEZ NAZWY przygotowana do aktualizacji"));
        QVERIFY(road.Next());
        QCOMPARE(LabelText(w.Control().programmingLabel),
                 QStringLiteral("Trwa aktualizacja programu centrali.\nAktualizowana centrala: bez nazwy"));
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 20000);
        QVERIFY(road.Next());
        // The restart notice.
        QVERIFY(road.form->FormRestart->isVisible());
        QCOMPARE(road.form->FormRestart->LabelOpis->text(),
                 QStringLiteral("Trwa ponowne uruchamianie centrali\n\nProszę czekać..."));
        QCOMPARE(road.form->FormRestart->size(), QSize(312, 96));
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageSearch), 5000);
        QCOMPARE(Part<QLabel>(w, "LabelAktualizowanaCentrala")->text(), QStringLiteral("Centrale dostępne w sieci:"));
        QVERIFY(Part<QTableView>(w, "DrawGrid")->isVisibleTo(&w));
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());

        // Pick it in the grid by hand.
        QTRY_VERIFY_WITH_TIMEOUT(road.globals.listaUrzadzen.Count() == 1, 10000);
        QTableView* grid = Part<QTableView>(w, "DrawGrid");
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Part<QLineEdit>(w, "EditNazwaCentrali")->text(), QStringLiteral("CENTRALA 1"));
        QCOMPARE(Part<QLineEdit>(w, "EditIp")->text(), QStringLiteral("127.0.0.2"));
        QVERIFY(Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageUpload), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
        QCOMPARE(Part<QLabel>(w, "LabelKonf")->text(),
                 QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie"));
        QCOMPARE(Uploads(road.sim).size(), 1);
    }

    void uploadFailures_data()
    {
        QTest::addColumn<QStringList>("simArguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("reason");  // the client's own word, in small print under the label, in Polish
        QTest::newRow("login refused") << QStringList{QStringLiteral("--ftp-refuse-login")} << QByteArray()
                                       << QStringLiteral("Wystąpił błąd podczas aktualizacji interfejsu "
                                                         "konfiguracyjnego centrali")
                                       << QStringLiteral("logowanie odrzucone (530)");
        QTest::newRow("transfer refused") << QStringList{QStringLiteral("--ftp-fail-transfer")} << QByteArray()
                                          << QStringLiteral("Wystąpił błąd podczas aktualizacji interfejsu "
                                                            "konfiguracyjnego centrali")
                                          << QStringLiteral("(5");
        QTest::newRow("client missing") << QStringList{} << QByteArray("Client=/nonexistent/ftp-client\n")
                                        << QStringLiteral("Uruchamianie narzędzia do aktualizacji interfejsu "
                                                          "konfiguracyjnego centrali nie powiodło się")
                                        << QStringLiteral("/nonexistent/ftp-client");
    }

    void uploadFailures()
    {
        QFETCH(QStringList, simArguments);
        QFETCH(QByteArray, settings);
        QFETCH(QString, label);
        QFETCH(QString, reason);
        Road road(QStringList{QStringLiteral("--loader")} + simArguments, settings);
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ProgramToManualChoice());
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageUpload), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
        QCOMPARE(Part<QLabel>(w, "LabelKonf")->text(), label);
        QVERIFY2(!Part<QLabel>(w, "LabelKonfReason")->isHidden()
                     && Part<QLabel>(w, "LabelKonfReason")->text().contains(reason),
                 qPrintable(Part<QLabel>(w, "LabelKonfReason")->text()));
        SaveShot(w, QStringLiteral("upload-%1").arg(QLatin1String(QTest::currentDataTag())));
        QCOMPARE(Part<TAlphaImage>(w, "AlphaImageWWWStatus")->IconIndex(), 6);
        QVERIFY(Part<QPushButton>(w, "ButtonPrev")->isEnabled());
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
        // Help beside Back opens the guide's section about the failure.
        QStringList helped;
        w.openHelp = [&helped](const QString& topic) { helped << topic; };
        QVERIFY(Part<QPushButton>(w, "ButtonHelp")->isVisibleTo(&w));
        QTest::mouseClick(Part<QPushButton>(w, "ButtonHelp"), Qt::LeftButton);
        QCOMPARE(helped, QStringList{GuideTopic::kUploadFailed});
        // The record holds the failed attempt with the words the page shows.
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries[0].ok);
        QCOMPARE(entries[0].ip, QStringLiteral("127.0.0.2"));
        QVERIFY2(entries[0].text.contains(reason), qPrintable(entries[0].text));
        // Back to page 5 to try again.
        QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageSearch));
        QVERIFY(Part<QLineEdit>(w, "EditIp")->text().isEmpty());
        // A loader reset by hand: the exchange is picked from the list, as
        // the section about an interrupted update tells.
        QCOMPARE(w.Control().HelpTopic(), GuideTopic::kInterrupted);
    }

    void firmwareChangedAfterProgramming_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("cut short") << 0;
        QTest::newRow("same size, other bytes") << 1;
        QTest::newRow("stick pulled") << 2;
    }

    void firmwareChangedAfterProgramming()
    {
        // The file changes on disk, or goes, once the program is written: the
        // configuration part that belongs to that program still goes up,
        // from the copy the program came from.
        QFETCH(int, change);
        Road road({QStringLiteral("--loader")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ProgramToManualChoice());
        const QByteArray bytes = road.fixture.Bytes();
        if (change == 0)
            QVERIFY(QFile::resize(road.firmwarePath, bytes.size() - 100));
        else if (change == 1)
            QVERIFY(FirmwareFixture::Write(road.firmwarePath, FirmwareFixture::Random(bytes.size(), 33)));
        else
            QVERIFY(QFile::remove(road.firmwarePath));
        QVERIFY(road.Next());
        QTRY_COMPARE_WITH_TIMEOUT(road.Page(), int(TUpdateWizardPage::PageUpload), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Control().Upload().uploadRunning, 20000);
        QCOMPARE(Part<QLabel>(w, "LabelKonf")->text(),
                 QStringLiteral("Interfejs konfiguracyjny został zaktualizowany pomyślnie"));
        const QByteArrayList uploads = Uploads(road.sim);
        QCOMPARE(uploads.size(), 1);
        const QByteArray sha = QCryptographicHash::hash(road.fixture.config, QCryptographicHash::Sha256).toHex();
        QVERIFY2(uploads[0].endsWith(" 3000 " + sha), uploads[0].constData());
        road.sim.Command("save");
        QFile record(road.recordPath);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll() == road.fixture.program);
    }

    void firmwareChangedBeforeProgramming()
    {
        // Changed after page 1 showed it: programming does not start.
        Road road({QStringLiteral("--loader")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(FirmwareFixture::Write(road.firmwarePath, FirmwareFixture::Random(road.fixture.Bytes().size(), 34)));
        road.prompter->answers = {Prompter::Ok};
        QVERIFY(road.Next());
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Plik Firmware Centrali zmienił się od chwili wybrania. Wybierz go ponownie."));
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Firmware zmieniony"));
        QCOMPARE(road.prompter->asked.last().helpTopic, GuideTopic::kFileChanged);  // the box offers the guide
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageWarning));
        const QByteArrayList stats = road.sim.Query("stats");
        QVERIFY(std::any_of(stats.begin(), stats.end(), [](const QByteArray& l) { return l.contains("chunks=0 "); }));
    }

    void lateRunAcknowledgementWhileProgramming()
    {
        // A run acknowledgement in answer to a chunk, before Run was sent:
        // it answers no request of that kind and is not handled; the wizard
        // stays with the programming run.
        Road road({QStringLiteral("--loader"), QStringLiteral("--stop-after-chunks"), QStringLiteral("5")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(road.Next());
        QTRY_VERIFY(Part<QProgressBar>(w, "ProgressBarProgramming")->value() > 0);
        // The loader answers five chunks and then falls silent: wait until
        // the last of those answers has been handled.
        int handled = -1;
        for (int i = 0; i < 40 && handled != w.Control().Session().repliesHandled; ++i) {
            handled = w.Control().Session().repliesHandled;
            QTest::qWait(300);
        }
        QCOMPARE(w.Control().Session().repliesHandled, handled);
        QVERIFY(road.sim.Command("ack-run"));
        QTest::qWait(200);
        QCOMPARE(w.Control().Session().repliesHandled, handled);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageProgramming));
        QVERIFY(!Part<QPushButton>(w, "ButtonNext")->isEnabled());
    }

    void runAcknowledgementAfterLeavingPage4()
    {
        // Run went out, its answer is late, and the user has gone back
        // meanwhile: the answer does not pull the wizard to page 5.
        Road road({QStringLiteral("--loader"), QStringLiteral("--lose-run-reply")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(road.Next());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 20000);
        QVERIFY(road.Next());
        QVERIFY(w.Control().Session().RunPending());
        road.prompter->answers = {Prompter::Yes};
        QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageVersion));
        const int handled = w.Control().Session().repliesHandled;
        QVERIFY(road.sim.Command("ack-run"));
        QTRY_VERIFY(w.Control().Session().repliesHandled > handled);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageVersion));
    }

    void repeatedRunAcknowledgementDuringUpload()
    {
        // The loader's answer to Run arrives a second time while the upload
        // runs: the upload page stays, and no second upload can start.
        const QByteArray client = QFile::encodeName(QDir(SimProcess::BinDir()).filePath(QStringLiteral("fake_ftp_client")));
        qputenv("FAKE_FTP_HANG", "1");
        Road road({QStringLiteral("--loader")}, "Client=" + client + "\n");
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ProgramToManualChoice());
        QVERIFY(road.Next());
        QTRY_COMPARE(w.Control().Upload().ClientState(), QProcess::Running);
        qunsetenv("FAKE_FTP_HANG");
        const QString image = w.Control().Upload().ImagePath();
        const int handled = w.Control().Session().repliesHandled;
        QVERIFY(road.sim.Command("ack-run"));
        QTRY_VERIFY(w.Control().Session().repliesHandled > handled);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageUpload));

        // Even on page 5 with Next enabled, a running upload is not started again.
        w.Control().ShowPage(TUpdateWizardPage::PageSearch);
        w.UpdateWizardPage();
        QVERIFY(road.Next());
        QCOMPARE(w.Control().Upload().ClientState(), QProcess::Running);
        QCOMPARE(w.Control().Upload().ImagePath(), image);
        QVERIFY(w.Control().Upload().uploadRunning);
    }

    void emptyProgramCloseQuestion()
    {
        // A program part of 0 bytes: the run is complete at once, and
        // closing before the upload asks as after any successful run.
        Road road({QStringLiteral("--loader")});
        QVERIFY(road.started);
        road.fixture.program.clear();
        QVERIFY(FirmwareFixture::Write(road.firmwarePath, road.fixture.Bytes()));
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QCOMPARE(Part<QLabel>(w, "LabelRozmiarProgram")->text(), QStringLiteral("0 bajtów"));
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(road.Next());
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageProgramming));
        QCOMPARE(Part<QProgressBar>(w, "ProgressBarProgramming")->maximum(), 0);
        QCOMPARE(Part<QProgressBar>(w, "ProgressBarProgramming")->value(), 0);
        QVERIFY(Part<QPushButton>(w, "ButtonNext")->isEnabled());
        road.prompter->answers = {Prompter::No};
        road.form->close();
        QVERIFY(road.form->isVisible());
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Centrala przygotowana do aktualizacji"));
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może "
                                "spowodować zablokowanie dostępu do konfiguracji centrali.\r\nCzy na pewno chcesz "
                                "zamknąć program?"));
    }

    void firewallNoticeOnce()
    {
        // The exchange takes the command but never restarts: no loader answers.
        Road road({QStringLiteral("--no-restart")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        w.Control().TimerWizzard().stop();  // ticks are stepped by hand below
        QVERIFY(road.ToRestartPage());
        QTRY_COMPARE_WITH_TIMEOUT(road.globals.listaUrzadzen.Count(), 1, 10000);
        w.Control().TimerWizzardTimer();
        road.prompter->answers = {Prompter::Ok};
        QTest::mouseClick(Part<QPushButton>(w, "ButtonReset"), Qt::LeftButton);
        QVERIFY(!Part<QPushButton>(w, "ButtonReset")->isEnabled());
        // The exchange is asked at its address first; then the command goes.
        QTRY_COMPARE(w.Control().FirewallCountdown(), 5);
        QVERIFY(!w.Control().TimerWinsock().isActive());
        const int before = road.prompter->asked.size();
        for (int tick = 1; tick <= 15; ++tick)
            w.Control().TimerWizzardTimer();
        QCOMPARE(road.prompter->asked.size(), before);
        w.Control().TimerWizzardTimer();  // the sixteenth
        QCOMPARE(road.prompter->asked.size(), before + 1);
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Błąd komunikacji"));
        QCOMPARE(road.prompter->asked.last().icon, Prompter::Icon::Information);
        QCOMPARE(road.prompter->asked.last().helpTopic, GuideTopic::kFirewallNotice);
        QVERIFY(road.prompter->asked.last().text.startsWith(
            QStringLiteral("Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program Firewall")));
        // ... and names the local ports a firewall rule has to let in.
        QVERIFY2(road.prompter->asked.last().text.contains(
                     QStringLiteral("porty UDP %1 (wyszukiwanie centrali) i %2 (program ładujący centrali)")
                         .arg(road.globals.udpBroadcast.LocalPort())
                         .arg(road.globals.udpBootLoader.LocalPort())),
                 qPrintable(road.prompter->asked.last().text));
        for (int tick = 0; tick < 20; ++tick)
            w.Control().TimerWizzardTimer();
        QCOMPARE(road.prompter->asked.size(), before + 1);  // once per restart command
    }

    void closeWhileProgramming()
    {
        // The loader falls silent after a few chunks: the run is under way.
        Road road({QStringLiteral("--loader"), QStringLiteral("--stop-after-chunks"), QStringLiteral("5")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(road.Next());
        QTRY_VERIFY(Part<QProgressBar>(w, "ProgressBarProgramming")->value() > 0);
        QVERIFY(QApplication::overrideCursor() != nullptr);  // the hourglass while programming
        road.prompter->answers = {Prompter::No};
        road.form->close();
        QVERIFY(road.form->isVisible());
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Programowanie w trakcie..."));
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach "
                                "skutkować uszkodzeniem centrali.\r\nCzy na pewno chcesz zamknąć program?"));
        QVERIFY(road.Record().isEmpty());  // still running
        // Closing after all: a failed attempt with its reason, once.
        road.prompter->answers = {Prompter::Yes};
        road.form->close();
        QVERIFY(!road.form->isVisible());
        road.form.reset();
        const QList<ServiceEntry> entries = road.Record();
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries[0].ok);
        QCOMPARE(entries[0].text, QStringLiteral("Przerwano: okno zamknięte w trakcie aktualizacji"));
    }

    // A record that cannot be written is said on the status bar, once per
    // attempt: here a run the loader rejects, then the window closed.
    void unwritableRecord()
    {
        Road road({QStringLiteral("--loader"), QStringLiteral("--error-on-chunk"), QStringLiteral("3")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QFile blocker(road.dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the record's folder should be
        w.Control().SetServiceRecordPath(road.dir.filePath(QStringLiteral("blocked/norvane/service-record.csv")));
        QSignalSpy status(&w, &TUpdateWizardPage::statusTextRequested);
        const auto unwritten = [&] {
            return std::count_if(status.begin(), status.end(), [](const QList<QVariant>& arguments) {
                return arguments.first().toString().startsWith(QStringLiteral("Nie zapisano historii serwisowej: "));
            });
        };
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(road.Next());
        QTRY_VERIFY_WITH_TIMEOUT(w.Control().Session().programmingFailed, 20000);
        QTRY_COMPARE(unwritten(), 1);
        QVERIFY2(status.last().first().toString().endsWith(
                     QStringLiteral("nie można utworzyć ") + road.dir.filePath(QStringLiteral("blocked/norvane"))),
                 qPrintable(status.last().first().toString()));
        road.prompter->answers = {Prompter::Yes, Prompter::Yes, Prompter::Yes};
        road.form->close();
        QVERIFY(!road.form->isVisible());
        QCOMPARE(unwritten(), 1);
    }

    void programmingFailureOffersHelp()
    {
        // A refused chunk ends the run: Help beside Back opens the section
        // about programming failures, and the close question (the exchange
        // waits in its loader) offers the one about an interrupted update.
        Road road({QStringLiteral("--loader"), QStringLiteral("--error-on-chunk"), QStringLiteral("3")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QStringList helped;
        w.openHelp = [&helped](const QString& topic) { helped << topic; };
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(Part<QPushButton>(w, "ButtonNext")->isEnabled(), 10000);
        QVERIFY(road.Next());
        QVERIFY(!Part<QPushButton>(w, "ButtonHelp")->isVisibleTo(&w));  // while programming
        QTRY_VERIFY_WITH_TIMEOUT(w.Control().Session().programmingFailed, 20000);
        QTRY_VERIFY(Part<QPushButton>(w, "ButtonHelp")->isVisibleTo(&w));
        QTest::mouseClick(Part<QPushButton>(w, "ButtonHelp"), Qt::LeftButton);
        QCOMPARE(helped, QStringList{GuideTopic::kProgrammingFailed});
        road.prompter->answers = {Prompter::No};
        road.form->close();
        QVERIFY(road.form->isVisible());
        QCOMPARE(road.prompter->asked.last().helpTopic, GuideTopic::kInterrupted);
        // Back to the version page: no failure shown, no help offered.
        QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageVersion));
        QVERIFY(!Part<QPushButton>(w, "ButtonHelp")->isVisibleTo(&w));
    }

    void closeDuringUpload()
    {
        const QStringList foldersBefore = NorvaneTempFolders();
        // A client that never ends stands in for a slow upload.
        const QByteArray client = QFile::encodeName(QDir(SimProcess::BinDir()).filePath(QStringLiteral("fake_ftp_client")));
        qputenv("FAKE_FTP_HANG", "1");
        qputenv("FAKE_FTP_OUTPUT", "220 ready\\n");
        Road road({QStringLiteral("--loader")}, "Client=" + client + "\n");
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        QVERIFY(road.ProgramToManualChoice());
        QVERIFY(road.Next());
        QTRY_COMPARE(w.Control().Upload().ClientState(), QProcess::Running);
        QVERIFY(!Part<QPushButton>(w, "ButtonPrev")->isEnabled() && !Part<QPushButton>(w, "ButtonNext")->isEnabled());
        QVERIFY(!road.form->PageControlChanging());

        road.prompter->answers = {Prompter::Yes};
        road.form->close();
        qunsetenv("FAKE_FTP_HANG");
        qunsetenv("FAKE_FTP_OUTPUT");
        QVERIFY(!road.form->isVisible());
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Centrala przygotowana do aktualizacji"));
        QCOMPARE(w.Control().Upload().ClientState(), QProcess::NotRunning);  // Yes ended the client
        QCOMPARE(Part<QLabel>(w, "LabelKonf")->text(),
                 QStringLiteral("Proces aktualizacji interfejsu konfiguracyjnego został przerwany."));
        QCOMPARE(NorvaneTempFolders(), foldersBefore);
    }

    void closeQuestions()
    {
        Road road({QStringLiteral("--loader")});
        QVERIFY(road.started);
        TUpdateWizardPage& w = *road.page;
        // Page 0, nothing prepared: closes without asking (checked, not closed).
        QCOMPARE(w.CloseQuery().text, QString());
        QVERIFY(road.ToRestartPage());
        QTRY_VERIFY_WITH_TIMEOUT(w.Control().State().prepared, 10000);
        const TUpdateWizardPage::CloseQuestion prepared = w.CloseQuery();
        QCOMPARE(prepared.caption, QStringLiteral("Centrala przygotowana do aktualizacji"));
        QVERIFY(prepared.text.startsWith(QStringLiteral("Czy chcesz przerwać proces aktualizacji?")));

        // No keeps the window open.
        road.prompter->answers = {Prompter::No};
        road.form->close();
        QVERIFY(road.form->isVisible());
        QCOMPARE(road.prompter->asked.last().defaultButton, Prompter::No);
        QCOMPARE(road.prompter->asked.last().buttons, Prompter::Yes | Prompter::No);

        QVERIFY(road.Next());
        QTRY_VERIFY_WITH_TIMEOUT(w.Control().Session().Succeeded(), 20000);
        const TUpdateWizardPage::CloseQuestion programmed = w.CloseQuery();
        QCOMPARE(programmed.caption, QStringLiteral("Centrala przygotowana do aktualizacji"));
        QVERIFY(programmed.text.startsWith(QStringLiteral("Nie zaktualizowano modułu konfiguracyjnego centrali.")));

        // Back after a finished run asks first; No keeps page 4.
        road.prompter->answers = {Prompter::No};
        QTest::mouseClick(Part<QPushButton>(w, "ButtonPrev"), Qt::LeftButton);
        QCOMPARE(road.prompter->asked.last().text,
                 QStringLiteral("Zaprogramowano już centralę. Czy chcesz zaprogramować ją jeszcze raz?"));
        QCOMPARE(road.prompter->asked.last().caption, QStringLiteral("Programowanie ukończone"));
        QCOMPARE(road.Page(), int(TUpdateWizardPage::PageProgramming));

        // Yes closes.
        road.prompter->answers = {Prompter::Yes};
        road.form->close();
        QVERIFY(!road.form->isVisible());
        QVERIFY(road.form->closeRequested);
    }
};

QTEST_MAIN(TestUpdateWizard)
#include "test_update_wizard.moc"

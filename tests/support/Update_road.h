#pragma once

// The update wizard in the real window against the simulated exchange on
// loopback: a firmware file, the simulator, a settings file pointing at it,
// the window with a scripted prompter, and the steps along the wizard's pages.
// A test derives its own road from it, adds what only it needs and shows the
// window.
#include "../firmware/Firmware_fixture.h"
#include "Parts.h"
#include "Scripted_prompter.h"
#include "Sim_process.h"
#include "Unitmain.h"
#include "Update_wizard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct UpdateRoad
{
    // A firmware file of random program and configuration bytes, in a
    // folder of the road's own.
    UpdateRoad(int programSize, quint32 programSeed, int configSize, quint32 configSeed)
    {
        fixture.program = FirmwareFixture::Random(programSize, programSeed);
        fixture.config = FirmwareFixture::Random(configSize, configSeed);
        firmwarePath = dir.filePath(QStringLiteral("fw.nvf"));
        FirmwareFixture::Write(firmwarePath, fixture.Bytes());
    }

    ~UpdateRoad() { Close(); }

    UpdateRoad(const UpdateRoad&) = delete;
    UpdateRoad& operator=(const UpdateRoad&) = delete;

    // Starts the simulator with `simArguments` (all of them), writes the
    // settings that point at it with `extraSettings` at the end, and builds
    // the window; `started` tells whether the simulator runs. The caller
    // shows the window.
    void Open(const QStringList& simArguments, const QByteArray& extraSettings = {})
    {
        started = sim.Start(simArguments);
        settings = std::make_unique<SettingsFile>(
            "[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" + QByteArray::number(sim.DiscoveryPort())
            + "\nAddress=127.0.0.1\nBootLoaderPort=" + QByteArray::number(sim.LoaderPort())
            + "\nRestartPort=" + QByteArray::number(sim.RestartPort()) + "\n[Ftp]\nPort="
            + QByteArray::number(sim.FtpPort()) + "\n" + extraSettings);
        globals.udpBroadcast.Open(sim.DiscoveryPort(), QStringLiteral("127.0.0.1"));
        form = std::make_unique<TFormMain>(globals, settings->Path());
        auto scripted = std::make_unique<ScriptedPrompter>();
        prompter = scripted.get();
        form->prompter = std::move(scripted);
        form->openUrl = [](const QUrl&) {};
        page = form->UpdatePage;
        // The first loader's answer is taken, as the wizard's tests expect
        // (the settling time before a lock has tests of its own).
        page->Control().loaderSettleMs = 0;
    }

    // Closes the window, answering Yes to whatever it asks. A road whose own
    // members are reached from the window's signals closes it in its own
    // destructor, while they still live.
    void Close()
    {
        if (form && !closed_) {
            closed_ = true;
            prompter->answers = {Prompter::Yes, Prompter::Yes, Prompter::Yes};
            form->close();
        }
    }

    bool Next()
    {
        if (!Part<QPushButton>(page, "ButtonNext")->isEnabled())
            return false;
        QTest::mouseClick(Part<QPushButton>(page, "ButtonNext"), Qt::LeftButton);
        return true;
    }

    int Page() const { return Part<QStackedWidget>(page, "Notebook")->currentIndex(); }

    // Pages 0 and 1, ending on the restart page.
    bool ToRestartPage()
    {
        Part<QLineEdit>(page, "EditFirmware")->setText(firmwarePath);
        return Next() && Page() == TUpdateWizardPage::PageVersion && Next() && Page() == TUpdateWizardPage::PageRestart;
    }

    // With a loader that answers at once: lock, program and send Run.
    bool ProgramAndRun()
    {
        QPushButton* next = Part<QPushButton>(page, "ButtonNext");
        return ToRestartPage() && QTest::qWaitFor([&] { return next->isEnabled(); }, 10000) && Next()
               && QTest::qWaitFor([&] { return next->isEnabled(); }, 20000) && Next();
    }

    // ProgramAndRun, then stand on page 5 with the exchange's address typed
    // in by hand.
    bool ProgramToManualChoice()
    {
        TUpdateWizardPage& w = *page;
        return ProgramAndRun() && QTest::qWaitFor([&] { return Page() == TUpdateWizardPage::PageSearch; }, 5000)
               && (Part<QLineEdit>(w, "EditIp")->setText(QStringLiteral("127.0.0.2")), w.UpdateWizardPage(), true);
    }

    QTemporaryDir dir;
    FirmwareFixture fixture;
    QString firmwarePath;
    SimProcess sim;
    bool started = false;
    std::unique_ptr<SettingsFile> settings;
    SystemTickClock clock;
    Globals globals{clock};
    std::unique_ptr<TFormMain> form;
    ScriptedPrompter* prompter = nullptr;
    TUpdateWizardPage* page = nullptr;

private:
    bool closed_ = false;
};

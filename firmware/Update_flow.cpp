#include "Update_flow.h"

#include "Exchange_name.h"

#include <algorithm>

UpdateFlow::UpdateFlow(const UpdateFlowParts& parts, QObject* parent)
    : QObject(parent),
      tcp_(parts.tcp),
      bootLoader_(parts.bootLoader),
      state_(parts.state),
      firmware_(parts.firmware),
      list_(parts.list),
      clock_(parts.clock),
      session_(parts.bootLoader, parts.state, parts.firmware, parts.clock),
      upload_(parts.clock)
{
    restartTimer_.setInterval(kRestartPollMs);
    connect(&restartTimer_, &QTimer::timeout, this, &UpdateFlow::PollRestart);
    connect(&session_, &ProgrammingSession::pageRefreshNeeded, this, &UpdateFlow::OnSessionRefresh);
    connect(&session_, &ProgrammingSession::progressChanged, this, &UpdateFlow::progressChanged);
    connect(&session_, &ProgrammingSession::runAcknowledged, this, &UpdateFlow::OnRunAcknowledged);
    connect(&upload_, &ConfigUpload::finished, this, &UpdateFlow::OnUploadFinished);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &UpdateFlow::OnDeadline);
    connect(&repeatTimer_, &QTimer::timeout, this, [this] {
        switch (step_) {
        case Step::WaitingForLoader:
            session_.SendQuery();
            Q_EMIT loaderQuerySent();
            break;
        case Step::Starting:
            // The command may have got lost on its way: again, until answered.
            session_.SendRun();
            break;
        case Step::FindingAgain:
            CheckFound();
            break;
        default:
            break;
        }
    });
}

UpdateFlow::~UpdateFlow() = default;

void UpdateFlow::SetStep(Step step)
{
    if (step == step_)
        return;
    step_ = step;
    Q_EMIT stepChanged(step);
}

// ---------------------------------------------------------------------------
// The steps

bool UpdateFlow::SendRestart(const QString& ip, std::uint16_t port)
{
    if (!tcp_.Open(ip, port))
        return false;
    tcp_.Queue(kRestartCommand.constData(), static_cast<int>(kRestartCommand.size()));
    // The loader will answer on the exchange's network: ask there first.
    bootLoader_.PreferInterfaceFor(ip);
    restartTimer_.start();
    SetStep(Step::Restarting);
    return true;
}

void UpdateFlow::PollRestart()
{
    if (tcp_.IsIdle()) {
        restartTimer_.stop();
        // Sent, the connection now only listens; or dropped after a send error.
        const bool delivered = tcp_.state == TCP_Conn::Receiving;
        Q_EMIT restartHandedOver(delivered);
        if (going_ && step_ == Step::Restarting) {
            deadline_.stop();
            if (!delivered)
                End(Failure::RestartNotTaken);
            else if (plan_.last == Step::Restarting)
                End(Failure::None);
            else
                LookForLoader();
        }
    }
    tcp_.Poll();
}

void UpdateFlow::LookForLoader()
{
    session_.ClearLoader();
    lockReported_ = false;
    SetStep(Step::WaitingForLoader);
    session_.SendQuery();
    Q_EMIT loaderQuerySent();
    if (!going_)
        return;
    if (bootLoader_.NoNetwork()) {
        End(Failure::NoNetwork);
        return;
    }
    repeatTimer_.start(static_cast<int>(ProgrammingSession::kQueryRepeatMs));
    Arm(plan_.loaderWaitMs);
}

void UpdateFlow::RepeatQueryIfDue()
{
    if (state_.LoaderLocked() || static_cast<std::int32_t>(clock_.Now() - session_.nextQueryTime) < 0)
        return;
    session_.SendQuery();
    Q_EMIT loaderQuerySent();
}

void UpdateFlow::StartProgramming()
{
    SetStep(Step::Programming);
    session_.BeginRun();
    // An empty program part is complete before any chunk: no reply will say so.
    if (session_.Finished())
        OnSessionRefresh();
}

void UpdateFlow::SendRun()
{
    SetStep(Step::Starting);
    session_.SendRun();
}

void UpdateFlow::FindAgain(const QString& key, const QByteArray& mac)
{
    key_ = key;
    mac_ = mac;
    strangers_.clear();
    foundIp_.clear();
    SetStep(Step::FindingAgain);
}

bool UpdateFlow::CheckFound()
{
    int row = -1;
    for (int i = 0; i < list_.Count() && row < 0; ++i) {
        if (!IsExchange(list_.Name(i), key_))
            continue;
        if (SameMac(list_.Mac(i), mac_)) {
            row = i;
            continue;
        }
        // Someone else answers under this name: the configuration and the
        // FTP login never go to it.
        const QString sender = list_.Ip(i) + QLatin1Char(' ') + QString::fromLatin1(list_.Mac(i));
        if (!strangers_.contains(sender)) {
            strangers_ << sender;
            Q_EMIT strangerAnswered(list_.Ip(i), list_.Mac(i));
        }
    }
    if (row < 0)
        return false;
    foundIp_ = list_.Ip(row);
    Q_EMIT exchangeFound(foundIp_);
    if (going_ && step_ == Step::FindingAgain) {
        repeatTimer_.stop();
        deadline_.stop();
        if (plan_.last == Step::FindingAgain)
            End(Failure::None);
        else
            UploadTo(foundIp_);
    }
    return true;
}

bool UpdateFlow::PrepareUpload()
{
    if (upload_.uploadRunning)
        return false;  // one upload at a time
    if (!upload_.PrepareImage(firmware_))
        return false;
    upload_.uploadSucceeded = false;
    SetStep(Step::Uploading);
    return true;
}

void UpdateFlow::RunUpload(const QString& host, const ConfigUpload::Client& client)
{
    upload_.Run(host, client);
}

void UpdateFlow::UploadTo(const QString& host)
{
    if (!PrepareUpload()) {
        End(Failure::ImageNotWritten);
        return;
    }
    RunUpload(host, plan_.client);
}

// ---------------------------------------------------------------------------
// What the session and the upload report

void UpdateFlow::OnSessionRefresh()
{
    if (state_.LoaderLocked() && !lockReported_) {
        lockReported_ = true;
        Q_EMIT loaderLocked();
        if (going_ && step_ == Step::WaitingForLoader) {
            repeatTimer_.stop();
            deadline_.stop();
            // Start once the reply handler has returned: it still answers the
            // locking reply with a query, and a run started inside it would
            // have its first chunk's answer overtaken by that query.
            QTimer::singleShot(0, this, [this] {
                if (going_ && step_ == Step::WaitingForLoader)
                    StartProgramming();
            });
        }
        return;
    }
    Q_EMIT programmingEnded(session_.Succeeded());
    if (!going_ || step_ != Step::Programming || !session_.Finished())
        return;
    if (!session_.Succeeded()) {
        End(Failure::Programming);
        return;
    }
    SendRun();
    repeatTimer_.start(std::min(1000, plan_.runWaitMs));
    Arm(plan_.runWaitMs);
}

void UpdateFlow::OnRunAcknowledged()
{
    Q_EMIT runAcknowledged();
    if (!going_ || step_ != Step::Starting)
        return;
    repeatTimer_.stop();
    deadline_.stop();
    if (plan_.last == Step::Starting) {
        End(Failure::None);
        return;
    }
    FindAgain(plan_.key, plan_.mac);
    repeatTimer_.start(kRestartPollMs);
    Arm(plan_.findWaitMs);
    CheckFound();
}

void UpdateFlow::OnUploadFinished()
{
    Q_EMIT uploadFinished(upload_.uploadSucceeded);
    if (!going_ || step_ != Step::Uploading)
        return;
    End(upload_.uploadSucceeded ? Failure::None : Failure::Upload);
}

// ---------------------------------------------------------------------------
// Straight through

void UpdateFlow::Go(const Plan& plan)
{
    plan_ = plan;
    going_ = true;
    failure_ = Failure::None;
    switch (plan.first) {
    case Step::Restarting:
        if (!SendRestart(plan.ip, plan.restartPort)) {
            End(Failure::RestartNotTaken);
            return;
        }
        Arm(plan.restartWaitMs);
        break;
    case Step::WaitingForLoader:
        LookForLoader();
        break;
    case Step::Uploading:
        UploadTo(plan.ip);
        break;
    default:
        End(Failure::Stopped);
        break;
    }
}

void UpdateFlow::Arm(int ms)
{
    deadline_.start(std::max(0, ms));
}

void UpdateFlow::OnDeadline()
{
    if (!going_)
        return;
    switch (step_) {
    case Step::Restarting:
        restartTimer_.stop();
        End(Failure::RestartNotTaken);
        break;
    case Step::WaitingForLoader:
        End(Failure::NoLoader);
        break;
    case Step::Starting:
        End(Failure::RunUnanswered);
        break;
    case Step::FindingAgain:
        End(Failure::NotFoundAgain);
        break;
    default:
        break;
    }
}

void UpdateFlow::Stop(Failure why)
{
    if (!going_)
        return;
    restartTimer_.stop();
    session_.Timer().stop();
    if (upload_.uploadRunning)
        upload_.RequestStop();
    End(why);
}

void UpdateFlow::End(Failure why)
{
    failure_ = why;
    going_ = false;
    repeatTimer_.stop();
    deadline_.stop();
    SetStep(why == Failure::None ? Step::Done : Step::Failed);
    Q_EMIT finished(why);
}

ConfigUpload::Client UploadClient(const Settings& settings)
{
    return {settings.ftpClient, settings.ftpUserName, settings.ftpPassword, settings.ftpPort, settings.ftpPassive};
}

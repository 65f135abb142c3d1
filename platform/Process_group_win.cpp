#include "Process_group.h"

#include <QProcess>

#include <windows.h>

namespace {

HANDLE Job(void* job)
{
    return static_cast<HANDLE>(job);
}

} // namespace

ProcessGroup::ProcessGroup(QProcess& process) : process_(process)
{
    // Everything in the job ends when its last handle closes: when we are
    // done with the tool, or when we end, however that happens.
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            ::CloseHandle(job);
            job = nullptr;
        }
    }
    job_ = job;

    // Started suspended, so it is in the job before it can start anything,
    // and without our console, so a Ctrl-C in it reaches only us.
    process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_SUSPENDED | CREATE_NO_WINDOW;
        created_ = arguments->processInformation;
    });
    // Emitted from within start(), while the process information is still
    // QProcess's own.
    started_ = QObject::connect(&process, &QProcess::started, &process, [this] {
        auto* created = static_cast<PROCESS_INFORMATION*>(created_);
        created_ = nullptr;
        if (!created)
            return;
        if (job_ && !::AssignProcessToJobObject(Job(job_), created->hProcess)) {
            // A tool we could not hold is not let loose.
            ::TerminateProcess(created->hProcess, 1);
            return;
        }
        ::ResumeThread(created->hThread);
    });
}

ProcessGroup::~ProcessGroup()
{
    process_.setCreateProcessArgumentsModifier({});
    QObject::disconnect(started_);
    if (job_)
        ::CloseHandle(Job(job_));
}

void ProcessGroup::KillAll()
{
    if (job_)
        ::TerminateJobObject(Job(job_), 1);
    else if (process_.state() != QProcess::NotRunning)
        process_.kill();
}

namespace Processes {

qint64 OwnId()
{
    return static_cast<qint64>(::GetCurrentProcessId());
}

bool Runs(qint64 pid)
{
    if (pid <= 0 || pid > 0xFFFFFFFFll)
        return false;
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) {
        // Another user's process, or one we may not look at: it runs.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return runs;
}

} // namespace Processes

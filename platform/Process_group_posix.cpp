#include "Process_group.h"

#include <QProcess>

#include <cerrno>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

ProcessGroup::ProcessGroup(QProcess& process) : process_(process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Only async-signal-safe calls here. A group of its own: a terminal's
        // Ctrl-C goes to us, and we decide what becomes of the tool. And the
        // tool ends with us, whatever ends us.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
}

ProcessGroup::~ProcessGroup() = default;

void ProcessGroup::KillAll()
{
    // The whole group: whatever the tool started goes with it.
    if (process_.processId() > 0)
        ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
}

namespace Processes {

qint64 OwnId()
{
    return ::getpid();
}

bool Runs(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace Processes

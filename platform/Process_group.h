#pragma once

#include <QMetaObject>
#include <QtGlobal>

class QProcess;

// A child process together with whatever it starts: ended as one, and ended
// with us, whatever ends us. Set up before the process starts; a terminal's
// Ctrl-C then reaches only us, and we decide what becomes of the tool.
class ProcessGroup final
{
public:
    explicit ProcessGroup(QProcess& process);
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Ends the process and everything it started, at once.
    void KillAll();

private:
    QProcess& process_;
    // Windows: the job object holding the group, and the new process's
    // handles between its creation and its start.
    void* job_ = nullptr;
    void* created_ = nullptr;
    QMetaObject::Connection started_;
};

namespace Processes {

// Our own process number, as the names of our temporary files carry it.
qint64 OwnId();
// True while process `pid` runs, also one of another user's.
bool Runs(qint64 pid);

} // namespace Processes

#include "Part_file.h"

#include "File_system.h"
#include "Process_group.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {

const QLatin1String kPartEnding(".norvane-part");

QString RandomTag()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// Exactly the names the constructor forms: a dot, the destination's name,
// the random tag and our ending.
bool IsOurPartName(const QString& path)
{
    static const QRegularExpression form(QStringLiteral("^\\..+\\.[0-9a-z]{1,13}\\.norvane-part$"));
    return form.match(QFileInfo(path).fileName()).hasMatch();
}

// A record's name: our process number and a tag.
bool IsOurRecordName(const QString& name, qint64* pid)
{
    static const QRegularExpression form(QStringLiteral("^([1-9][0-9]{0,9})\\.[0-9a-z]{1,13}$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return false;
    *pid = match.captured(1).toLongLong();
    return true;
}

} // namespace

QString PartFile::RecordFolder()
{
    // The runtime folder is the user's own (mode 0700) and is there for a
    // kiosk account whose home cannot be written too. Without a session
    // that provides one, the data folder, as far as it can be written.
    if (QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).isDir()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return QDir(runtime).filePath(QStringLiteral("norvane-parts"));
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("norvane/parts"));
}

PartFile::PartFile(const QString& destination) : destination_(destination)
{
    const QFileInfo info(destination);
    const QDir folder = info.dir();
    // The record first, when there is a place for it: a kill between the
    // two leaves a record of nothing. Without one the save goes on; only the
    // clean-up after a kill is lost.
    const QString records = RecordFolder();
    const bool recorded = !records.isEmpty() && QDir().mkpath(records);
    for (int attempt = 0; attempt < 16 && path_.isEmpty(); ++attempt) {
        const QString candidate =
            folder.filePath(QStringLiteral(".%1.%2%3").arg(info.fileName(), RandomTag(), kPartEnding));
        QString record;
        if (recorded) {
            record = QDir(records).filePath(QStringLiteral("%1.%2").arg(Processes::OwnId()).arg(RandomTag()));
            QFile note(record);
            if (note.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                note.write(candidate.toUtf8());
                note.close();
            } else {
                record.clear();
            }
        }
        const FileSystem::NewFile made = FileSystem::CreateNew(candidate);
        if (!made.made) {
            if (!record.isEmpty())
                QFile::remove(record);
            if (!made.exists) {
                error_ = made.error;
                return;
            }
            continue;
        }
        path_ = candidate;
        record_ = record;
    }
    if (path_.isEmpty() && error_.isEmpty())
        error_ = QString::fromLocal8Bit(std::strerror(EEXIST));
}

PartFile::~PartFile()
{
    Discard();
}

bool PartFile::Commit()
{
    if (path_.isEmpty())
        return false;
    if (!FileSystem::Replace(path_, destination_, &error_))
        return false;
    path_.clear();
    QFile::remove(record_);
    record_.clear();
    return true;
}

void PartFile::Discard()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
    if (!record_.isEmpty())
        QFile::remove(record_);
    path_.clear();
    record_.clear();
}

void PartFile::CleanStale()
{
    const QString folder = RecordFolder();
    if (folder.isEmpty())
        return;
    const QDir records(folder);
    const qint64 self = Processes::OwnId();
    for (const QFileInfo& record : records.entryInfoList(QDir::Files | QDir::Hidden)) {
        qint64 pid = 0;
        if (!IsOurRecordName(record.fileName(), &pid) || pid == self || Processes::Runs(pid))
            continue;
        QFile note(record.filePath());
        if (note.open(QIODevice::ReadOnly)) {
            const QString part = QString::fromUtf8(note.read(4096));
            const QFileInfo found(part);
            if (IsOurPartName(part) && found.isFile() && !found.isSymLink())
                QFile::remove(part);
        }
        QFile::remove(record.filePath());
    }
}

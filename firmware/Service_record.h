#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One line of the service record: what an update attempt did to which exchange.
struct ServiceEntry final
{
    QDateTime time;          // when the attempt started, local time with its offset
    QString exchange;        // the exchange's name as it answered discovery
    QString ip;
    QString mac;
    QString firmwareVersion; // "major.minor"
    QString firmwareSha256;  // hex, of the whole firmware file
    bool ok = false;
    QString text;            // the result in words: the message the user saw
    qint64 durationMs = 0;
};

// The service record: a CSV file in the user's state folder
// ($XDG_STATE_HOME/norvane/, by default ~/.local/state/norvane/) that every
// update attempt, from the window or the command line, appends one line to.
// Lines are written whole and flushed one by one, so a crash loses at most
// the attempt that was running; nothing is ever rewritten.
class ServiceRecord final
{
public:
    // The record of this user, or the one at `path`.
    ServiceRecord();
    explicit ServiceRecord(QString path) : path_(std::move(path)) {}

    static QString DefaultFolder();
    QString Path() const { return path_; }

    // Appends one line, with the header first when the file is new. False
    // with `error` set when the folder or the file cannot be written.
    bool Append(const ServiceEntry& entry, QString* error = nullptr) const;

    // The last `count` entries, oldest first; lines that do not parse are
    // skipped. Reads only the file's tail, however long the record has grown.
    QList<ServiceEntry> Last(int count) const;

    // The CSV forms, public for the tests.
    static QString Header();
    static QString Line(const ServiceEntry& entry);
    static bool Parse(const QString& line, ServiceEntry& entry);

private:
    QString path_;
};

#pragma once

#include "Tick_clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

class FirmwareImage;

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
// ($XDG_STATE_HOME/norvane/, by default ~/.local/state/norvane/; on Windows
// %LOCALAPPDATA%\norvane\) that every update attempt, from the window or
// the command line, appends one line to.
// Lines are written whole and flushed one by one, so a crash loses at most
// the attempt that was running; nothing is ever rewritten.
// A control character in any cell is written as an escape ("\x1B") and read
// back as written, so printing the file never drives a terminal.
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

// One update attempt on its way into the service record, the same for the
// window and the command line: begun when the work starts, its line written
// once when it ends, however it ends. The duration comes from the tick clock.
class ServiceAttempt final
{
public:
    explicit ServiceAttempt(const TickClock& clock, ServiceRecord where = ServiceRecord())
        : record(std::move(where)), clock_(clock)
    {
    }
    // Moved, never copied: an open attempt writes its line once, from where
    // it was moved to.
    ServiceAttempt(ServiceAttempt&& other) noexcept
        : record(std::move(other.record)), clock_(other.clock_), entry_(std::move(other.entry_)),
          open_(std::exchange(other.open_, false)), start_(other.start_)
    {
    }
    ServiceAttempt(const ServiceAttempt&) = delete;
    ServiceAttempt& operator=(const ServiceAttempt&) = delete;
    ServiceAttempt& operator=(ServiceAttempt&&) = delete;

    // Opens an attempt with `image` started now; false, changing nothing,
    // while one is open already (it keeps its start).
    bool Begin(const FirmwareImage& image, const QString& exchange, const QString& ip, const QString& mac);
    // Closes the open attempt and appends its line. False with `error` set
    // when the line could not be written; true when it was, or when no
    // attempt was open (then nothing is written).
    bool End(bool ok, const QString& text, QString* error = nullptr);

    bool IsOpen() const { return open_; }
    // The open attempt (what it learns on the way, such as the address it
    // was found at again), or the last one ended.
    ServiceEntry& Entry() { return entry_; }
    const ServiceEntry& Entry() const { return entry_; }

    // Where the line goes; may change until End.
    ServiceRecord record;

private:
    const TickClock& clock_;
    ServiceEntry entry_;
    bool open_ = false;
    std::uint32_t start_ = 0;
};

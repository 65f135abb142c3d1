#pragma once

#include <QString>

// A file written beside its destination under a hidden name and moved over
// the destination only when it is complete, so a failed or interrupted
// write never costs the file that was there. Only the destination's folder
// must be writable. While a part file exists a small record of it lies in
// the user's runtime folder (else in the data folder), when one can be
// written; a part left by a process
// that was killed outright is deleted by CleanStale at a later start.
class PartFile final
{
public:
    // `destination` is the real file to replace (links already followed).
    explicit PartFile(const QString& destination);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool IsOpen() const { return !path_.isEmpty(); }
    QString Path() const { return path_; }
    // Why the part could not be made or committed, in the system's words.
    QString ErrorString() const { return error_; }

    // Moves the part over the destination: it takes the permissions of the
    // file it replaces, or those a new file gets (the umask applies).
    bool Commit();
    // Deletes the part (also done on destruction unless committed).
    void Discard();

    // Deletes the parts of processes that no longer run.
    static void CleanStale();
    // Where the records lie; empty when there is no such folder.
    static QString RecordFolder();

private:
    QString destination_;
    QString path_;
    QString record_;
    QString error_;
};

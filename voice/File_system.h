#pragma once

#include <QString>

// The few file operations the voice side needs beyond Qt's: exclusive
// creation, the replacing move, file identity and ownership.
namespace FileSystem {

// Creates an empty file that did not exist, never one someone prepared: an
// existing name (also a dangling link) fails with `exists` set.
struct NewFile final
{
    bool made = false;
    bool exists = false;
    QString error;  // the system's words when not made
};
NewFile CreateNew(const QString& path);

// Moves `part` over `destination` in one step. An existing destination must
// be writable, and the part takes over its permissions; a new one gets
// those a new file gets. False with the system's words in `error`.
bool Replace(const QString& part, const QString& destination, QString* error);

// True when both names lead to the same existing file (links followed).
bool SameFile(const QString& a, const QString& b);

// What stands at `path`, links followed.
enum class Kind { Missing, Folder, File, Other };
Kind KindOf(const QString& path);

// True when `path` belongs to the user we run as.
bool OwnedByUs(const QString& path);

} // namespace FileSystem

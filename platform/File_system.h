#pragma once

#include <QString>

// The few file operations the voice side needs beyond Qt's: exclusive
// creation, the replacing move, where a path really leads, file identity
// and ownership.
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
// be writable, and the part takes over its owner, group and permissions as
// far as we may set them (a group we could not keep gets no more access
// than others had); a new one gets those a new file gets, and the folder's
// group where the folder asks for that. False with the system's words in
// `error`.
bool Replace(const QString& part, const QString& destination, QString* error);

// True when both names lead to the same existing file (links followed).
bool SameFile(const QString& a, const QString& b);

// Where `path` leads when it is opened or written: its folder resolved as
// the system resolves it (each link and each ".." in the order the path
// takes them, not by the text), then the name, following a link that stands
// there, also one to a file not made yet. Absolute; when the folder cannot
// be resolved (missing, not searchable), the path made absolute by its text.
QString RealPath(const QString& path);

// True when two names of entries in one folder may name the same entry:
// equal but for letter case, which many file systems (FAT, SMB shares, and
// on Windows NTFS) do not tell apart.
bool SameName(const QString& a, const QString& b);

// What stands at `path`, links followed.
enum class Kind { Missing, Folder, File, Other };
Kind KindOf(const QString& path);

// True when `path` belongs to the user we run as.
bool OwnedByUs(const QString& path);

} // namespace FileSystem

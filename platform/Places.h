#pragma once

#include <QString>

// Where the programs keep and find things outside their own folder, as the
// operating system has it.
namespace Places {

// norvane/norvane-service.INI in the user's configuration folder, else in
// the system's; empty when there is none.
QString SharedSettingsFile();
// Where SharedSettingsFile looks, as norvane-cli's help page says it (in
// the command-line tool's language).
QString SharedSettingsPlaces();
// The folder of the user's own records (the service record).
QString StateFolder();
// Where the folders holding the FTP upload's script and image are made:
// no other user may look into them.
QString UploadFolderBase();
// The program to run for `program` as the settings name it: a bare name is
// looked for in `folder` first, else left to the system's search.
QString ProgramIn(const QString& folder, const QString& program);
// The name a program at `path` gives itself in its messages.
QString ProgramName(const QString& path);

} // namespace Places

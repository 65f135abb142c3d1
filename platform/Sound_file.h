#pragma once

#include <QString>

#include <sndfile.h>

namespace SoundFile {

// libsndfile's sf_open for any name the file system takes: on Windows the
// wide name, not only what fits the ANSI code page.
SNDFILE* Open(const QString& path, int mode, SF_INFO* info);

} // namespace SoundFile

/*
 * Hands sf_open the path in the bytes Qt uses for file names.
 */
#include "Sound_file.h"

#include <QFile>

namespace SoundFile {

SNDFILE* Open(const QString& path, int mode, SF_INFO* info)
{
    return sf_open(QFile::encodeName(path).constData(), mode, info);
}

} // namespace SoundFile

// sf_wchar_open: any name, not only those of the ANSI code page.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include "Sound_file.h"

#include <string>

namespace SoundFile {

SNDFILE* Open(const QString& path, int mode, SF_INFO* info)
{
    return sf_wchar_open(path.toStdWString().c_str(), mode, info);
}

} // namespace SoundFile

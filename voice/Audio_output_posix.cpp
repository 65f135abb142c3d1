#include "Audio_output.h"

// The sound server converts whatever it is given; the device's preferred
// format is the best guess.
std::optional<QAudioFormat> SystemMixFormat(const QAudioDevice&)
{
    return std::nullopt;
}

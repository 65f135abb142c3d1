#pragma once

#include "Cli_common.h"

// norvane-cli voice: a voice message made from a sound file.
int CommandVoice(const CliContext& context);

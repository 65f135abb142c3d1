#pragma once

#include "Cli_common.h"

// norvane-cli restart, upload and update: the exchange's own steps and the
// whole update road.
int CommandRestart(const CliContext& context);
int CommandUpload(const CliContext& context);
int CommandUpdate(const CliContext& context);

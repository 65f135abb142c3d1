#pragma once

#include "Cli_common.h"

// norvane-cli discover: lists the exchanges that answer.
int CommandDiscover(const CliContext& context);

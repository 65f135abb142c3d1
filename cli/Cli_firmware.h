#pragma once

#include "Cli_common.h"

#include <QCommandLineOption>

// norvane-cli info and program: a firmware file, and its program part sent to
// a boot loader.
int CommandInfo(const CliContext& context);
int CommandProgram(const CliContext& context);

// --chunk-timeout and --run-timeout, shared by program and update.
QCommandLineOption ChunkTimeoutOption();
QCommandLineOption RunTimeoutOption();

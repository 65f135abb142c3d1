#pragma once

#include "Cli_common.h"

#include <QString>

class FirmwareImage;
class ServiceAttempt;

// norvane-cli history: the last entries of the service record.
int CommandHistory(const CliContext& context);

// An attempt with the open firmware in the user's service record, started now.
ServiceAttempt StartAttempt(const FirmwareImage& image, const QString& name, const QString& ip, const QString& mac = {});
// Ends `attempt`, when the road has not ended it already, with the exit
// code and the words the command ended with; a record that cannot be
// written is a warning on standard error, never a failed command. Returns
// `code`.
int FinishAttempt(ServiceAttempt& attempt, int code, const QString& text);

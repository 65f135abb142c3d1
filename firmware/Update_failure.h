#pragma once

#include "Update_flow.h"

#include <QString>

class FirmwareImage;

// The words for how an update's road ended, the same for the window (in a
// message box or on its page), the command line and the service record.
// Written in the window's language; the catalogue has the English.

// Why `why` happened on `flow`'s road (its session and upload say the
// detail); empty for None.
QString UpdateFailureText(UpdateFlow::Failure why, const UpdateFlow& flow);

// A road that ended well before the upload.
QString RestartSentText(const QString& ip);
QString ProgramStartedText(const FirmwareImage& firmware);

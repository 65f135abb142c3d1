#pragma once

#include "Config_upload.h"
#include "Programming_session.h"
#include "Update_endings.h"

#include <QString>

#include <cstdint>

// The words for how the programming run and the upload ended, as the page,
// the command line and the service record show them. The loader's own
// English words stay as they are in every language; the rest is translated,
// so these are functions: the translation is installed only at start-up.

QString ProgrammingNotInLoaderModeText();
inline const QString kProgrammingTimeout = QStringLiteral("FAILED - Comms Timeout Error Programming RIR");
QString ProgrammingCompletedText();
QString ProgrammingIncompleteText();
// The loader's refusal, with what its status bits say.
QString ProgrammingErrorText(std::uint16_t status);
// An ended run in words (CR LF line ends); empty for None. `status`: the
// loader's status of a LoaderError.
QString ProgrammingEndingText(ProgrammingEnding ending, std::uint16_t status);
// What the page says of the session's latest run once it ended; empty before.
QString ProgrammingText(const ProgrammingSession& session);
// Why the latest run failed; empty unless it failed.
QString ProgrammingWhy(const ProgrammingSession& session);

QString UploadPrepareFailedText();
QString UploadStartFailedText();
QString UploadStoppedText();
QString UploadBrokenText();
QString UploadSucceededText();
QString UploadFailedText();
// An ended upload in words; empty for None.
QString UploadEndingText(UploadEnding ending);
// How the latest upload ended, in words; empty before any.
QString UploadText(const ConfigUpload& upload);

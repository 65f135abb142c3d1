#pragma once

#include "Settings.h"
#include "Update_flow.h"

#include <QString>

class FirmwareImage;

// How often discovery asks while an update looks for its exchange (found,
// gone quiet, found again): a second device under its name is heard within
// one more interval.
inline constexpr int CliLookIntervalMs = 500;

// What an update run on the terminal needs besides its plan.
struct FlowRun final
{
    int chunkTimeout = ProgrammingSession::kChunkTimeoutMs;
    // Added to the failure when Run goes unanswered (how to finish by hand).
    QString runLostHint;
    // The service-record line the road begins (unless open already) and ends.
    ServiceAttempt* attempt = nullptr;
    // Out: where the exchange answered again after Run.
    QString foundIp;
    // Out: the words the run ended with (printed on failure).
    QString text;
};

// Takes the steps of `plan` one after the other with an UpdateFlow, printing
// each as it comes and the progress of the programming run. Returns 0, or the
// exit code after printing the reason (130 for an interrupt).
int RunUpdateFlow(const Settings& settings, FirmwareImage& image, const UpdateFlow::Plan& plan, FlowRun& run);

#pragma once

#include "Target_check.h"
#include "Update_endings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

// How one exchange's update road ended (or, on a paced road, stalled): a
// plain value, the same for the window, the command line and the service
// record. Its words and its guide topic are functions of it alone
// (Update_failure.h), so whoever reads it needs nothing of the road.
struct UpdateOutcome final
{
    Q_GADGET

public:
    // The road's steps, in their order.
    enum class Step { Idle, Checking, Restarting, WaitingForLoader, Programming, Starting, FindingAgain, Uploading, Done, Failed };
    // Why the road ended or stalled; None when every step of its plan went through.
    enum class Failure {
        None,
        RestartNotTaken,  // no connection to the exchange, or the command could not be sent
        Unconfirmed,      // the check before the restart did not find the chosen exchange at its address
        UploadUnconfirmed,  // the same check, of the exchange found again, before the upload
        Conflict,         // the exchange's name and MAC answer from two places
        NoNetwork,        // the boot-loader query found no interface to go out on
        NoLoader,         // no boot loader answered
        ExchangeStillAnswers,  // a loader answered while the restarted exchange still answered discovery
        LoadersContend,        // two different loaders answered
        LoaderOtherDevice,     // only a device with another MAC than the exchange's answered as its loader
        LoaderUnconfirmed,     // the loader's address had no entry in this PC's neighbour table
        Programming,      // `programmingEnding` says why
        RunUnanswered,    // the program is written; Run was not acknowledged
        NotFoundAgain,    // the exchange did not answer discovery after Run
        ImageNotWritten,  // the configuration part could not be put in a file
        Upload,           // `uploadEnding` and `uploadReason` say why
        Stopped,
    };
    Q_ENUM(Step)
    Q_ENUM(Failure)

    Failure failure = Failure::None;
    Step step = Step::Idle;  // where the road was when it ended or stalled
    // The plan's ends.
    Step first = Step::Restarting;
    Step last = Step::Uploading;

    // The exchange: its name as the list decodes it (empty for a road by
    // address alone), where it was restarted, where it answered again.
    QString exchangeKey;
    QString exchangeIp;
    QByteArray exchangeMac;
    std::uint16_t restartPort = 80;
    QString foundIp;
    // It stopped answering at its address after the restart command.
    bool wentAway = false;
    // The latest check at the exchange's address (before the restart or the upload).
    TargetCheck::Result check;
    // The places that answered under the exchange's name and MAC: "IP, MAC, interface" each.
    QStringList conflictPlaces;
    // The loader held back while the exchange still answered, and the two
    // that contended, each as ProgrammingSession's LoaderHeard describes it.
    QString heldBackLoader;
    QStringList contendingLoaders;
    // A loader refused as another device, with the MAC this PC's neighbour
    // table gives its address; one whose address the table never held.
    QString otherLoader;
    QByteArray otherLoaderMac;
    QString unresolvedLoader;
    // How a failed programming run ended, with the loader's status.
    ProgrammingEnding programmingEnding = ProgrammingEnding::None;
    std::uint16_t programmingStatus = 0;
    UploadEnding uploadEnding = UploadEnding::None;
    QString uploadReason;
    QString firmwareVersion;
    // The technician's word taken against an unconfirmed check, for the record.
    QString unconfirmedNote;

    bool Succeeded() const { return failure == Failure::None; }
};

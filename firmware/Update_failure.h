#pragma once

#include "Update_outcome.h"

#include <QString>

// The words for how an update's road ended, the same for the window (in a
// message box or on its page), the command line and the service record.
// Written in the window's language; the catalogue has the English.

// Why the road ended or stalled as it did; for a road that went through,
// what it came to (the restart command sent, the new program started, the
// configuration uploaded).
QString UpdateOutcomeText(const UpdateOutcome& outcome);
// The technician's guide's section about the outcome (GuideTopic), or
// empty when there is none.
QString UpdateOutcomeTopic(const UpdateOutcome& outcome);

// Where one answer under an exchange's name came from: address, MAC text and
// the PC's interface it came in on.
QString ExchangePlaceText(const QString& ip, const QByteArray& mac, int interfaceIndex);
// An interface by its name ("lan0"), or a word for an unknown one.
QString InterfaceText(int interfaceIndex);

// What the check before the restart found, without what followed.
QString CheckFindingText(const TargetCheck::Result& result);
// For the record: the restart went out on the technician's word although
// the check could not confirm the exchange.
QString UnconfirmedRestartNote(const TargetCheck::Result& check);
// The check of the exchange found again, before the upload, in words.
QString UploadCheckFindingText(const TargetCheck::Result& result);
QString UnconfirmedUploadNote(const TargetCheck::Result& check);
// A loader whose address this PC's neighbour table does not hold, in words.
QString LoaderUnconfirmedText(const UpdateOutcome& outcome);
// Why a loader was taken on the technician's word.
QString UnconfirmedLoaderNote(const UpdateOutcome& outcome);
// The upload went in passive mode after the exchange's active-mode data
// connection never arrived.
QString PassiveUploadNote();

// A road that ended well before the upload.
QString RestartSentText(const QString& ip);
QString ProgramStartedText(const QString& version);

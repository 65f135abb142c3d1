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

// Where one answer under an exchange's name came from: address, MAC text and
// the PC's interface it came in on.
QString ExchangePlaceText(const QString& ip, const QByteArray& mac, int interfaceIndex);
// An interface by its name ("lan0"), or a word for an unknown one.
QString InterfaceText(int interfaceIndex);

// What the check before the restart found, without what followed.
QString CheckFindingText(const TargetCheck::Result& result);
// For the record: the restart went out on the technician's word although
// the check could not confirm the exchange.
QString UnconfirmedRestartNote(const UpdateFlow& flow);
// The check of the exchange found again, before the upload, in words.
QString UploadCheckFindingText(const TargetCheck::Result& result);
QString UnconfirmedUploadNote(const UpdateFlow& flow);
// Why a loader was taken on the technician's word.
QString UnconfirmedLoaderNote(const UpdateFlow& flow);
// The upload went in passive mode after the exchange's active-mode data
// connection never arrived.
QString PassiveUploadNote();

// A road that ended well before the upload.
QString RestartSentText(const QString& ip);
QString ProgramStartedText(const FirmwareImage& firmware);

/*
 * Turns the recorded result of an update into one translated text, plus the guide section that
 * goes with it. UpdateFlow::Outcome() gathers the values, and UpdateOutcomeText() picks a sentence
 * by failure, handing check results and unresolved loaders to helpers that the notes for the
 * record use too. Those notes are joined to an attempt's line by UpdateFlow::EndAttempt(). Nothing
 * is kept between calls: apart from interface names, which are asked of the system, the words
 * depend on the arguments and the installed translation.
 */
#include "Update_failure.h"

#include "Update_texts.h"
#include "Discovery_service.h"
#include "Exchange_name.h"
#include "Guide.h"

#include <QCoreApplication>
#include <QNetworkInterface>

namespace {

// Translates at the moment of the call. The context here has to equal the one in every
// QT_TRANSLATE_NOOP below: that macro only marks the literal for extraction, and with a different
// context the lookup finds nothing and the Polish source is shown.
QString Text(const char* source)
{
    return QCoreApplication::translate("UpdateFailure", source);
}

// A message written for a page, on one line.
QString OneLine(QString text)
{
    // simplified() also folds single line breaks, tabs and runs of spaces and trims both ends:
    // "A\r\n\r\n  B" becomes "A B".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
}

} // namespace

QString UpdateOutcomeText(const UpdateOutcome& outcome)
{
    using Failure = UpdateOutcome::Failure;
    // There is no default, so a compiler that checks enum switches can point out a Failure without
    // a case. Such a value would reach the empty string after the switch.
    switch (outcome.failure) {
    case Failure::None:
        // Success is worded by the last step the road was planned to reach, not by the step it is
        // in. A plan ending at Restarting or Starting has its own sentence; any other plan is
        // reported as a finished upload.
        if (outcome.last == UpdateOutcome::Step::Restarting)
            return RestartSentText(outcome.exchangeIp);
        if (outcome.last == UpdateOutcome::Step::Starting)
            return ProgramStartedText(outcome.firmwareVersion);
        return UploadSucceededText();
    case Failure::RestartNotTaken:
        // Chained arg() calls fill the lowest-numbered place left, so the address has to come
        // first and the port second.
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala %1 (port %2) nie przyjęła polecenia ponownego uruchomienia."))
            .arg(outcome.exchangeIp)
            .arg(outcome.restartPort);
    case Failure::Unconfirmed:
        // The finding is empty for a Confirmed verdict, which would leave a leading space.
        // UpdateFlow reports this failure only for the other verdicts, after storing the result
        // that is read here.
        return CheckFindingText(outcome.check)
               + QLatin1Char(' ')
               + Text(QT_TRANSLATE_NOOP("UpdateFailure", "Nie wysłano polecenia ponownego uruchomienia."));
    case Failure::UploadUnconfirmed:
        return UploadCheckFindingText(outcome.check)
               + QLatin1Char(' ')
               + Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                        "Nie wysłano części konfiguracyjnej ani danych logowania FTP."));
    case Failure::Conflict:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Pod tą samą nazwą i tym samym adresem MAC odpowiadają urządzenia w dwóch "
                                      "miejscach: %1. Nie wiadomo, które z nich jest centralą, więc program nie "
                                      "wysłał nic żadnemu z nich."))
            .arg(outcome.conflictPlaces.join(QStringLiteral("; ")));
    case Failure::NoNetwork:
        return NoNetworkText();
    case Failure::NoLoader:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Program ładujący centrali nie odpowiedział. Sprawdź, czy centrala przeszła w "
                                      "tryb programu ładującego (przytrzymaj przez 10 sek. przycisk RESET w centrali) "
                                      "i czy Firewall przepuszcza odpowiedzi centrali."));
    case Failure::ExchangeStillAnswers:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Program ładujący %1 odpowiedział, gdy centrala %2 nadal odpowiadała w sieci, "
                                      "więc nie został przyjęty i nic do niego nie wysłano. Centrala mogła nie "
                                      "przyjąć polecenia ponownego uruchomienia."))
            .arg(outcome.heldBackLoader, outcome.exchangeIp);
    case Failure::LoadersContend:
        // value() gives an empty string for a missing entry, so a list with fewer than two loaders
        // leaves a gap in the sentence instead of reading out of range.
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Odpowiedziały dwa różne programy ładujące: %1 i %2. Nie wysłano programu do "
                                      "żadnego z nich. Odłącz obce urządzenie od sieci i ponów aktualizację."))
            .arg(outcome.contendingLoaders.value(0), outcome.contendingLoaders.value(1));
    case Failure::LoaderOtherDevice:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Jako program ładujący odpowiadało tylko urządzenie %1 o adresie MAC %2, a "
                                      "ponownie uruchomiona centrala %3 ma MAC %4. Nie zostało przyjęte i nic do "
                                      "niego nie wysłano; program ładujący centrali nie odpowiedział."))
            .arg(outcome.otherLoader, QString::fromLatin1(outcome.otherLoaderMac), outcome.exchangeIp,
                 QString::fromLatin1(outcome.exchangeMac));
    case Failure::LoaderUnconfirmed:
        // The closing sentence is added here and not in LoaderUnconfirmedText(), because
        // UnconfirmedLoaderNote() uses the same text for a loader that was accepted.
        return LoaderUnconfirmedText(outcome) + QLatin1Char(' ')
               + Text(QT_TRANSLATE_NOOP("UpdateFailure", "Nie wysłano do niego programu."));
    case Failure::Programming:
        // The ending and its status are filled in by UpdateFlow::Outcome() only when the session's
        // programmingFailed is set.
        return OneLine(ProgrammingEndingText(outcome.programmingEnding, outcome.programmingStatus));
    case Failure::RunUnanswered:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Program centrali został zapisany, ale program ładujący nie potwierdził "
                                      "polecenia uruchomienia; centrala może już działać z nowym programem."));
    case Failure::NotFoundAgain:
        // Applies to a named exchange that was never seen to fall silent. A road that began by
        // waiting for a loader gets the general sentence below, even with wentAway false.
        if (!outcome.exchangeKey.isEmpty() && !outcome.wentAway && outcome.first != UpdateOutcome::Step::WaitingForLoader)
            return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                          "Centrala nie przestała odpowiadać pod adresem %1 po poleceniu ponownego "
                                          "uruchomienia, więc jej odpowiedzi nie można uznać za powrót z nowym "
                                          "programem. Sprawdź, które urządzenie zostało zaprogramowane; interfejs "
                                          "konfiguracyjny nie został wysłany."))
                .arg(outcome.exchangeIp);
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala nie odpowiedziała w sieci po aktualizacji: jej program jest zapisany, "
                                      "interfejs konfiguracyjny nie."));
    case Failure::ImageNotWritten:
        return UploadPrepareFailedText();
    case Failure::Upload:
    {
        const QString label = UploadEndingText(outcome.uploadEnding);
        // Without a reason the label stands alone, with no dangling colon. Both strings go into
        // one arg() call, so a "%2" inside the label is not taken for a place to fill.
        return outcome.uploadReason.isEmpty() ? label : QStringLiteral("%1: %2").arg(label, outcome.uploadReason);
    }
    case Failure::Stopped:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure", "Przerwano"));
    }
    return QString();
}

// The default covers None, Unconfirmed, NoNetwork and Stopped, which have no section. A Failure
// added later lands there too, without a compiler warning, so it needs its own case if the guide
// covers it.
QString UpdateOutcomeTopic(const UpdateOutcome& outcome)
{
    using Failure = UpdateOutcome::Failure;
    switch (outcome.failure) {
    case Failure::RestartNotTaken:
    case Failure::NoLoader:
    case Failure::ExchangeStillAnswers:
    case Failure::LoadersContend:
    case Failure::LoaderOtherDevice:
    case Failure::LoaderUnconfirmed:
        return GuideTopic::kLoaderNotFound;
    case Failure::Conflict:
    case Failure::UploadUnconfirmed:
    case Failure::NotFoundAgain:
        return GuideTopic::kNotFoundAgain;
    case Failure::RunUnanswered:
        return GuideTopic::kRunNotAnswered;
    case Failure::Programming:
        return GuideTopic::kProgrammingFailed;
    case Failure::ImageNotWritten:
    case Failure::Upload:
        return GuideTopic::kUploadFailed;
    default:
        return QString();
    }
}

QString InterfaceText(int interfaceIndex)
{
    // The name is looked up at the time of the call, so an interface that has since disappeared
    // yields none. Index 7 then shows as "7", while 0 or a negative index is never looked up and
    // reads as unknown.
    const QString name = interfaceIndex > 0 ? QNetworkInterface::interfaceNameFromIndex(interfaceIndex) : QString();
    if (!name.isEmpty())
        return name;
    return interfaceIndex > 0 ? QString::number(interfaceIndex) : Text(QT_TRANSLATE_NOOP("UpdateFailure", "nieznana"));
}

QString ExchangePlaceText(const QString& ip, const QByteArray& mac, int interfaceIndex)
{
    // The MAC is already text held in bytes; fromLatin1() maps each byte to one character.
    // UpdateOutcomeText() joins several of these places with "; ".
    return Text(QT_TRANSLATE_NOOP("UpdateFailure", "%1 (MAC %2, karta sieciowa %3)"))
        .arg(ip, QString::fromLatin1(mac), InterfaceText(interfaceIndex));
}

// Confirmed gives an empty string, so callers that put words around the finding should have
// another verdict in hand.
QString CheckFindingText(const TargetCheck::Result& result)
{
    using Verdict = TargetCheck::Verdict;
    const QString shownName = ShownExchangeName(result.key);
    switch (result.verdict) {
    case Verdict::Confirmed:
        return QString();
    case Verdict::NoAnswer:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala \"%1\" nie odpowiedziała pod adresem %2 tuż przed ponownym "
                                      "uruchomieniem."))
            .arg(shownName, result.ip);
    case Verdict::OtherDevice:
        // Two devices are described: answeredName and answeredMac belong to whoever replied, key
        // and mac to the exchange that was chosen.
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Pod adresem %1 odpowiada teraz inne urządzenie (\"%2\", MAC %3) niż "
                                      "wybrana centrala \"%4\" (MAC %5)."))
            .arg(result.ip, ShownExchangeName(result.answeredName), QString::fromLatin1(result.answeredMac), shownName,
                 QString::fromLatin1(result.mac));
    case Verdict::OtherInterface:
        // arrivedOn is where the reply came in and expectedOn where it was awaited; swapping them
        // would reverse the meaning.
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala \"%1\" odpowiedziała pod adresem %2 przez inną kartę sieciową "
                                      "(%3) niż wcześniej (%4): ten adres prowadzi teraz do innej sieci."))
            .arg(shownName, result.ip, InterfaceText(result.arrivedOn), InterfaceText(result.expectedOn));
    case Verdict::NeighbourDisagrees:
        // Four arguments fill five places, since arg() replaces both occurrences of %2 with the
        // address.
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala \"%1\" pod adresem %2 podaje MAC %3, ale według tablicy ARP tego "
                                      "komputera adres %2 należy do urządzenia o MAC %4. Może to być inne "
                                      "urządzenie, które podszywa się pod centralę."))
            .arg(shownName, result.ip, QString::fromLatin1(result.mac), QString::fromLatin1(result.neighbourMac));
    }
    return QString();
}

QString UploadCheckFindingText(const TargetCheck::Result& result)
{
    // Only the NoAnswer sentence names the moment, "just before the restart", so only that one is
    // reworded for the upload. The other verdicts share their text.
    if (result.verdict != TargetCheck::Verdict::NoAnswer)
        return CheckFindingText(result);
    return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                  "Centrala \"%1\" nie odpowiedziała pod adresem %2 tuż przed wysłaniem "
                                  "konfiguracji."))
        .arg(ShownExchangeName(result.key), result.ip);
}

// Starts in lower case because EndAttempt() puts it in brackets after the main text. UpdateFlow
// skips a note already contained in the earlier ones, which relies on the same result giving the
// same words.
QString UnconfirmedUploadNote(const TargetCheck::Result& check)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                  "konfigurację wysłano na decyzję technika, bez potwierdzenia centrali: %1"))
        .arg(UploadCheckFindingText(check));
}

// Reads unresolvedLoader, which stays unset in the outcome until UpdateFlow::IdentifyLoader() has
// stored the loader whose address could not be resolved.
QString LoaderUnconfirmedText(const UpdateOutcome& outcome)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                  "Program ładujący %1 odpowiedział, ale tablica ARP tego komputera nie podaje "
                                  "adresu MAC jego nadawcy, więc nie wiadomo, czy działa w centrali %2 (MAC %3)."))
        .arg(outcome.unresolvedLoader, outcome.exchangeIp, QString::fromLatin1(outcome.exchangeMac));
}

// The loader must be stored before the outcome for this note is built, or the text names no
// loader; IdentifyLoader() keeps that order.
QString UnconfirmedLoaderNote(const UpdateOutcome& outcome)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure", "program ładujący przyjęto na decyzję technika: %1"))
        .arg(LoaderUnconfirmedText(outcome));
}

// EndAttempt() adds this only when the attempt ends in the Uploading step and the upload went
// passive.
QString PassiveUploadNote()
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                  "połączenie danych FTP od centrali (tryb aktywny) nie dotarło, konfigurację "
                                  "wysłano w trybie pasywnym"));
}

// Uses CheckFindingText() directly, as its NoAnswer wording already speaks of the restart. A
// Confirmed result would leave nothing after the colon.
QString UnconfirmedRestartNote(const TargetCheck::Result& check)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                  "polecenie ponownego uruchomienia wysłano na decyzję technika, bez potwierdzenia "
                                  "centrali: %1"))
        .arg(CheckFindingText(check));
}

QString RestartSentText(const QString& ip)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure", "Polecenie ponownego uruchomienia wysłane do %1.")).arg(ip);
}

// UpdateFlow passes the version of the firmware it holds, so the number is what was sent and not
// something the exchange reported.
QString ProgramStartedText(const QString& version)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure", "Centrala uruchamia program w wersji %1."))
        .arg(version);
}

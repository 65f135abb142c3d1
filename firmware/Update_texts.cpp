/*
 * Puts into words how a programming run or an upload ended. Two switches, one for each ending
 * enum, choose the text; the functions taking a session or an upload only pass its stored ending
 * on, so a live object and a recorded ending read the same. Translated texts are looked up at each
 * call.
 */
#include "Update_texts.h"

#include "Boot_loader_globals.h"

#include <QCoreApplication>

QString ProgrammingNotInLoaderModeText()
{
    // The whole literal, CR LF included, is the lookup key together with the context before it:
    // change one character and an existing translation no longer matches, so the source text is
    // shown.
    return QCoreApplication::translate(
        "ProgrammingSession", "Error - System not in Loader Mode\r\n\r\nWróć i ponów aktualizację oprogramowania");
}

QString ProgrammingCompletedText()
{
    return QCoreApplication::translate(
        "ProgrammingSession",
        "Aktualizacja programu centrali zakończona.\r\n\r\nKliknij 'Dalej', aby uruchomić program centrali. "
        "Następnie centrala zostanie wyszukana w sieci w celu zaktualizowania jej interfejsu konfiguracyjnego.");
}

QString ProgrammingIncompleteText()
{
    return QCoreApplication::translate(
        "ProgrammingSession",
        "Aktualizacja programu centrali nie powiodła się.\r\n\r\nWróć i ponów aktualizację oprogramowania");
}

QString ProgrammingErrorText(std::uint16_t status)
{
    // The status is a set of bits, each tested on its own, so several can add their lines in this
    // fixed order. Framing and checksum errors together give those two lines between the heading
    // and "Programming Aborted"; with none of the four set, only the heading and that ending
    // remain.
    QString text = QStringLiteral("Programming error\r\n  ");
    if (status & StatusFrameLengthError)
        text += QStringLiteral("  record frame length error\r\n");
    if (status & StatusFramingError)
        text += QStringLiteral("  record framing error\r\n");
    if (status & StatusChecksumError)
        text += QStringLiteral("  record checksum error\r\n");
    if (status & StatusMissingType4)
        text += QStringLiteral("  missing Type 4 record\r\n");
    return text + QStringLiteral("Programming Aborted");
}

QString ProgrammingEndingText(ProgrammingEnding ending, std::uint16_t status)
{
    // There is no default label, so a compiler that warns of unhandled enumerators points here
    // when an ending is added. Without a case of its own, an ending gives the empty string, as
    // None does.
    switch (ending) {
    case ProgrammingEnding::None:
        break;
    case ProgrammingEnding::NotInLoaderMode:
        return ProgrammingNotInLoaderModeText();
    case ProgrammingEnding::LoaderError:
        return ProgrammingErrorText(status);
    case ProgrammingEnding::Completed:
        return ProgrammingCompletedText();
    case ProgrammingEnding::Incomplete:
        return ProgrammingIncompleteText();
    case ProgrammingEnding::Timeout:
        return kProgrammingTimeout;
    }
    return QString();
}

QString ProgrammingText(const ProgrammingSession& session)
{
    // The status is handed over whatever the ending is; only LoaderError reads it.
    return ProgrammingEndingText(session.ending, session.endingStatus);
}

QString ProgrammingWhy(const ProgrammingSession& session)
{
    // A completed run has words too, so the flag decides here, not whether the text is empty.
    return session.programmingFailed ? ProgrammingText(session) : QString();
}

QString UploadPrepareFailedText()
{
    return QCoreApplication::translate(
        "ConfigUpload", "Nie udało się przygotować sesji aktualizacji interfejsu konfiguracyjnego centrali");
}

QString UploadStartFailedText()
{
    return QCoreApplication::translate("ConfigUpload",
                                       "Uruchamianie narzędzia do aktualizacji interfejsu konfiguracyjnego centrali "
                                       "nie powiodło się");
}

QString UploadStoppedText()
{
    return QCoreApplication::translate("ConfigUpload",
                                       "Proces aktualizacji interfejsu konfiguracyjnego został przerwany.");
}

QString UploadBrokenText()
{
    return QCoreApplication::translate(
        "ConfigUpload", "Z powodu błędu interfejs konfiguracyjny nie został prawidłowo zaktualizowany");
}

QString UploadSucceededText()
{
    return QCoreApplication::translate("ConfigUpload", "Interfejs konfiguracyjny został zaktualizowany pomyślnie");
}

QString UploadFailedText()
{
    return QCoreApplication::translate("ConfigUpload",
                                       "Wystąpił błąd podczas aktualizacji interfejsu konfiguracyjnego centrali");
}

QString UploadEndingText(UploadEnding ending)
{
    switch (ending) {
    case UploadEnding::None:
        break;
    case UploadEnding::PrepareFailed:
        return UploadPrepareFailedText();
    case UploadEnding::StartFailed:
        return UploadStartFailedText();
    case UploadEnding::Stopped:
        return UploadStoppedText();
    case UploadEnding::Broken:
        return UploadBrokenText();
    case UploadEnding::Succeeded:
        return UploadSucceededText();
    case UploadEnding::Failed:
        return UploadFailedText();
    }
    return QString();
}

QString UploadText(const ConfigUpload& upload)
{
    return UploadEndingText(upload.ending);
}

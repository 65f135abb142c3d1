#pragma once

#include "Prompter.h"
#include "Translations.h"
#include "Voice_job.h"

#include <QCoreApplication>
#include <QString>

// The messages of the voice-message wizard and its trimming page.
struct WaveMessage final
{
    QString text;
    QString caption;
    Prompter::Icon icon;
    bool question; // Yes/No with No as the default; otherwise OK
};

// Functions, not constants: each message is read in the language installed
// at start-up.
class WaveMessages final
{
    Q_DECLARE_TR_FUNCTIONS(WaveMessages)

public:
    static WaveMessage CannotCreate()
    {
        return {tr("Nie mogę utworzyć nowego pliku dźwiękowego"), tr("Błąd tworzenia pliku"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage CannotDecode()
    {
        return {tr("Nie mogę zdekodować tego pliku dźwiękowego"), tr("Błąd dekodowania pliku"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage CannotOpen()
    {
        return {tr("Nie mogę otworzyć tego pliku dźwiękowego"), tr("Błąd otwierania pliku"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage Trimming()
    {
        return {tr("Ustawienia przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku "
                   "'Przytnij wg ustawień'.\r\nCzy przejść do następnego kroku edycji dźwięku i pominąć te "
                   "ustawienia?"),
                tr("Przycinanie dźwięku"), Prompter::Icon::Information, true};
    }
    static WaveMessage TestFailed()
    {
        return {tr("Wystąpił błąd podczas przetwarzania pliku dźwiękowego"), tr("Przetwarzanie"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage StartOver()
    {
        return {tr("Następny krok tego kreatora przeniesie Ciebie do tworzenia nowego pliku dźwiękowego od "
                   "początku.\r\nJeśli bieżący plik dźwiękowy nie został zapisany będzie on utracony. Czy "
                   "rozpocząć pracę z nowym plikiem?"),
                tr("Koniec pracy nad plikiem"), Prompter::Icon::Information, true};
    }
    static WaveMessage Saved()
    {
        return {tr("Dźwięk został zapisany do wskazanej lokalizacji."), tr("Zapisywanie"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage SaveFailed()
    {
        return {tr("Wystąpił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej "
                   "lokalizacji."),
                tr("Przetwarzanie"), Prompter::Icon::Information, false};
    }
    static WaveMessage Cut()
    {
        return {tr("Czy na pewno przyciąć dźwięk?"), tr("Przycinanie dźwięku"), Prompter::Icon::Question, true};
    }
    static WaveMessage StartAfterEnd()
    {
        return {tr("Początkowego znacznika nie można ustawić za końcowym znacznikiem"), tr("Złe ustawienia"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage EndBeforeStart()
    {
        return {tr("Końcowego znacznika nie można ustawić przed początkowym znacznikiem"), tr("Złe ustawienia"),
                Prompter::Icon::Information, false};
    }

    static WaveMessage NoMicrophone()
    {
        return {NoMicrophoneText() + QStringLiteral("\r\n") + tr("Podłącz mikrofon i spróbuj ponownie."),
                tr("Nagrywanie"), Prompter::Icon::Information, false};
    }
    static WaveMessage EmptyRange()
    {
        return {tr("Między znacznikami nie ma dźwięku: po przycięciu nie zostałoby nic. Ustaw znacznik końcowy "
                   "za początkowym."),
                tr("Przycinanie dźwięku"), Prompter::Icon::Information, false};
    }
    static WaveMessage EmptyMessage()
    {
        return {tr("Dźwięk jest pusty – nie ma czego przetwarzać. Nagraj go ponownie lub otwórz inny plik."),
                tr("Przetwarzanie"), Prompter::Icon::Information, false};
    }
    static WaveMessage TooShort()
    {
        return {tr("Dźwięk jest za krótki (krótszy niż 1 ms) – nie ma czego przetwarzać. Nagraj go ponownie lub "
                   "otwórz inny plik."),
                tr("Przetwarzanie"), Prompter::Icon::Information, false};
    }
    // %1: the file that was opened and is now chosen as the destination.
    static WaveMessage ReplaceSource(const QString& path)
    {
        return {tr("Wybrany plik jest plikiem, z którego pochodzi ten dźwięk:\r\n%1\r\nCzy zastąpić go "
                   "nowym komunikatem? Oryginału nie będzie można odzyskać.")
                    .arg(path),
                tr("Zapisywanie"), Prompter::Icon::Question, true};
    }

    // A message with the reason under it, on a line of its own.
    static WaveMessage WithReason(WaveMessage message, const QString& reason)
    {
        if (!reason.isEmpty())
            message.text += QStringLiteral("\r\n\r\n") + reason;
        return message;
    }
    // Why a test or a save failed: the place and the system's words, or the
    // tool's last line of output.
    static QString Reason(const VoiceJob::Result& result)
    {
        switch (result.outcome) {
        case VoiceJob::Outcome::IsFolder:
            return tr("Wskazane miejsce jest folderem: %1").arg(result.where);
        case VoiceJob::Outcome::NotAFile:
            return tr("Wskazane miejsce nie jest zwykłym plikiem (to potok lub urządzenie): %1").arg(result.where);
        case VoiceJob::Outcome::CannotWrite:
            return tr("Nie można zapisać w %1: %2").arg(result.where, result.why);
        case VoiceJob::Outcome::DiskFull:
            if (result.where == VoiceChain::SystemTempFolder())
                return tr("Brak miejsca na dysku folderu plików tymczasowych (TMPDIR): %1").arg(result.where);
            return tr("Brak miejsca na dysku: %1").arg(result.where);
        default:
            break;
        }
        return result.LastLine();
    }

    // After the level of a decoded message, on its line: the decoder's own
    // report of the samples it clipped.
    static QString DecoderClipped(qint64 samples)
    {
        return tr("dekoder przesterował próbek: %1").arg(ChosenLocale().toString(samples));
    }

    // Shown on the page, not in a box.
    static QString NoMicrophoneText() { return tr("Nie znaleziono mikrofonu – nagrywanie nie jest możliwe."); }
    static QString NearlySilent()
    {
        return tr("Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie.");
    }

    // A box that holds no number, reported under the program's title with
    // the error icon; %1 is the box's text.
    static QString NotANumber() { return tr("'%1' nie jest poprawną liczbą całkowitą"); }
};

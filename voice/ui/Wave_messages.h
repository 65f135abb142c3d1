/*
 * Describes the voice wizard's messages as plain values: a static function per case builds a
 * WaveMessage, and the controller's Show takes one and returns the button pressed. The functions
 * keep no state and may be called in any order, but a call made before the translator is installed
 * gives the Polish source text. Two of them return a bare QString, because the rest of the
 * presentation is settled elsewhere.
 */
#pragma once

#include "Prompter.h"

#include <QCoreApplication>
#include <QString>

// The messages of the voice-message wizard and its trimming page.
struct WaveMessage final
{
    // The functions below fill these fields by position. Text and caption are both QString, so
    // swapping them still compiles and shows each in the other's place.
    QString text;
    QString caption;
    // Does not tell whether an answer is wanted: Trimming and StartOver ask with the Information
    // icon. `question` decides that.
    Prompter::Icon icon;
    bool question; // Yes/No with No as the default; otherwise OK
};

// Functions, not constants: each message is read in the language installed
// at start-up.
class WaveMessages final
{
    // Gives the class a static tr() without QObject, with the class name as the translation
    // context, so renaming the class loses its translations. The macro ends in private access,
    // hence the `public:` after it.
    Q_DECLARE_TR_FUNCTIONS(WaveMessages)

public:
    static WaveMessage CannotCreate()
    {
        return {tr("Nie mogę utworzyć nowego pliku dźwiękowego"), tr("Błąd tworzenia pliku"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage CannotDecode()
    {
        return {tr("Nie mogę zdekodowac tego pliku dźwiękowego"), tr("Błąd dekodowania pliku"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage CannotOpen()
    {
        return {tr("Nie mogę otworzyć tego pliku dźwiękowego"), tr("Błąd otwierania pliku"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage Trimming()
    {
        // The adjoining literals form one string, which is also the lookup key: after a change to
        // any character the old translation no longer matches.
        return {tr("Ustawienie przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku "
                   "'Przytnij' wg ustawień.\r\nCzy przejść do następnego kroku edycji dźwięku i pominąć te "
                   "ustawienia?"),
                tr("Przycinanie dźwięku"), Prompter::Icon::Information, true};
    }
    static WaveMessage TestFailed()
    {
        return {tr("Wystapił błąd podczas przetwarzania pliku dźwiękowego"), tr("Przetwarzanie"),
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
        return {tr("Wystapił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej "
                   "lokalizacji."),
                tr("Przetwrzanie"), Prompter::Icon::Information, false};
    }
    static WaveMessage Cut()
    {
        return {tr("Czy na pewno przyciąć dźwięk?"), tr("Przycinanie dźwięku"), Prompter::Icon::Question, true};
    }
    static WaveMessage StartAfterEnd()
    {
        return {tr("Początkowego znacznika nie można ustawić za kończowym znacznikiem"), tr("Złe ustawienia"),
                Prompter::Icon::Information, false};
    }
    static WaveMessage EndBeforeStart()
    {
        return {tr("Końcowego znacznika nie można ustawić przed początkowym znacznikiem"), tr("Złe ustawienia"),
                Prompter::Icon::Information, false};
    }

    // Shown on the page, not in a box.
    static QString NearlySilent()
    {
        return tr("Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie.");
    }

    // A box that holds no number, reported under the program's title with
    // the error icon; %1 is the box's text.
    static QString NotANumber() { return tr("'%1' nie jest poprawną liczbą całkowitą"); }
};

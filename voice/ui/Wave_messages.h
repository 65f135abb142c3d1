#pragma once

#include "Prompter.h"

// The messages of the voice-message wizard and its trimming page.
struct WaveMessage final
{
    const char* text;     // UTF-8
    const char* caption;  // UTF-8
    Prompter::Icon icon;
    bool question;        // Yes/No with No as the default; otherwise OK
};

namespace WaveMessages {
inline constexpr WaveMessage kCannotCreate{"Nie mogę utworzyć nowego pliku dźwiękowego", "Błąd tworzenia pliku",
                                           Prompter::Icon::Information, false};
inline constexpr WaveMessage kCannotDecode{"Nie mogę zdekodowac tego pliku dźwiękowego", "Błąd dekodowania pliku",
                                           Prompter::Icon::Information, false};
inline constexpr WaveMessage kCannotOpen{"Nie mogę otworzyć tego pliku dźwiękowego", "Błąd otwierania pliku",
                                         Prompter::Icon::Information, false};
inline constexpr WaveMessage kTrimming{
    "Ustawienie przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku 'Przytnij' wg "
    "ustawień.\r\nCzy przejść do następnego kroku edycji dźwięku i pominąć te ustawienia?",
    "Przycinanie dźwięku", Prompter::Icon::Information, true};
inline constexpr WaveMessage kTestFailed{"Wystapił błąd podczas przetwarzania pliku dźwiękowego", "Przetwarzanie",
                                         Prompter::Icon::Information, false};
inline constexpr WaveMessage kStartOver{
    "Następny krok tego kreatora przeniesie Ciebie do tworzenia nowego pliku dźwiękowego od początku.\r\nJeśli "
    "bieżący plik dźwiękowy nie został zapisany będzie on utracony. Czy rozpocząć pracę z nowym plikiem?",
    "Koniec pracy nad plikiem", Prompter::Icon::Information, true};
inline constexpr WaveMessage kSaved{"Dźwięk został zapisany do wskazanej lokalizacji.", "Zapisywanie",
                                    Prompter::Icon::Information, false};
inline constexpr WaveMessage kSaveFailed{
    "Wystapił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej lokalizacji.",
    "Przetwrzanie", Prompter::Icon::Information, false};
inline constexpr WaveMessage kCut{"Czy na pewno przyciąć dźwięk?", "Przycinanie dźwięku", Prompter::Icon::Question,
                                  true};
inline constexpr WaveMessage kStartAfterEnd{"Początkowego znacznika nie można ustawić za kończowym znacznikiem",
                                            "Złe ustawienia", Prompter::Icon::Information, false};
inline constexpr WaveMessage kEndBeforeStart{"Końcowego znacznika nie można ustawić przed początkowym znacznikiem",
                                             "Złe ustawienia", Prompter::Icon::Information, false};
// Shown on the page, not in a box.
inline constexpr const char* kNearlySilent = "Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie.";
// A box that holds no number, reported under the program's title with the
// error icon; %1 is the box's text.
inline constexpr const char* kNotANumber = "'%1' nie jest poprawną liczbą całkowitą";
} // namespace WaveMessages

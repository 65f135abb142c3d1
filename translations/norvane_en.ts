<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pl_PL">
<context>
    <name>DeviceGridModel</name>
    <message>
        <source>L.p.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Nazwa centrali</source>
        <translation>Exchange</translation>
    </message>
    <message>
        <source>IP centrali</source>
        <translation>Exchange IP</translation>
    </message>
    <message>
        <source>MAC adres</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Ostatnio widziana: %1 (%2 s temu)</source>
        <translation>Last seen: %1 (%2 s ago)</translation>
    </message>
</context>
<context>
    <name>DiscoveryService</name>
    <message>
        <source>Brak połączenia z siecią: żadna karta sieciowa nie jest podłączona.</source>
        <translation>No network connection: no network adapter is connected.</translation>
    </message>
    <message>
        <source>Wyszukiwanie centrali w sieci Ethernet</source>
        <translation>Searching for exchanges on the Ethernet network</translation>
    </message>
</context>
<context>
    <name>Network</name>
    <message>
        <source>%1: no IPv4 address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not up, or cannot broadcast</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Aktualizacja oprogramowania</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Tworzenie plików komunikatów</source>
        <translation>Voice message files</translation>
    </message>
    <message>
        <source>Centrale Norvane dostępne w sieci</source>
        <translation>Norvane exchanges on the network</translation>
    </message>
    <message>
        <source>O programie</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Centrale wykryte w sieci</source>
        <translation>Exchanges found on the network</translation>
    </message>
    <message>
        <source>Kopiuj nazwę</source>
        <translation>Copy name</translation>
    </message>
    <message>
        <source>Kopiuj adres IP</source>
        <translation>Copy IP address</translation>
    </message>
    <message>
        <source>Kopiuj adres MAC</source>
        <translation>Copy MAC address</translation>
    </message>
    <message>
        <source>Otwórz stronę konfiguracji</source>
        <translation>Open configuration page</translation>
    </message>
    <message>
        <source>Podwójne kliknięcie na wybranej centrali przeniesie do okna konfiguracji tej centrali.</source>
        <translation>Double-click an exchange to open its configuration page.</translation>
    </message>
    <message>
        <source>Program serwisowy Norvane</source>
        <translation>Norvane Service Program</translation>
    </message>
    <message>
        <source>Wersja </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Sprawdź uaktualnienie</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Historia serwisowa</source>
        <translation>Service history</translation>
    </message>
    <message>
        <source>Plik ustawień: brak, obowiązują ustawienia domyślne</source>
        <translation>Settings file: none, default settings apply</translation>
    </message>
    <message>
        <source>Plik ustawień:
%1</source>
        <translation>Settings file:
%1</translation>
    </message>
    <message>
        <source>Program serwisowy centrali WWW</source>
        <translation>Exchange Service Program</translation>
    </message>
    <message>
        <source>Program serwisowy centrali Norvane</source>
        <translation>Norvane Exchange Service Program</translation>
    </message>
</context>
<context>
    <name>TFormRestart</name>
    <message>
        <source>Ponowne uruchamianie centrali</source>
        <translation>Restarting the exchange</translation>
    </message>
    <message>
        <source>Trwa ponowne uruchamianie centrali<byte value="xd"/>
<byte value="xd"/>
Proszę czekać...</source>
        <translation>Restarting the exchange<byte value="xd"/>
<byte value="xd"/>
Please wait...</translation>
    </message>
</context>
<context>
    <name>TWaveWizardPage</name>
    <message>
        <source>Poziom szczytowy: %1 dBFS, próbek przesterowanych: %2</source>
        <translation>Peak level: %1 dBFS, clipped samples: %2</translation>
    </message>
    <message>
        <source>Czas nagrania: %1:%2</source>
        <translation>Recording time: %1:%2</translation>
    </message>
    <message>
        <source>+%1 db</source>
        <translation>+%1 dB</translation>
    </message>
    <message>
        <source>Pliki dźwiękowe WAV (*.wav);;Pliki dźwiękowe MP3 (*.mp3)</source>
        <translation>WAV sound files (*.wav);;MP3 sound files (*.mp3)</translation>
    </message>
    <message>
        <source>Pliki dźwiękowe (*.wav)</source>
        <translation>Sound files (*.wav)</translation>
    </message>
    <message>
        <source>Tworzenie pliku komunikatu dla centrali Norvane</source>
        <translation>Creating a voice message file for the Norvane exchange</translation>
    </message>
    <message>
        <source>&amp;Wróć</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>&amp;Dalej</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>Utwórz nowy plik komunikatu</source>
        <translation>Create a new message file</translation>
    </message>
    <message>
        <source>Otwórz plik komunikatu z pliku</source>
        <translation>Open a message from a file</translation>
    </message>
    <message>
        <source>&amp;Przeglądaj</source>
        <translation>&amp;Browse</translation>
    </message>
    <message>
        <source>Dekodowanie pliku do formatu WAV</source>
        <translation>Decoding the file to WAV</translation>
    </message>
    <message>
        <source>Przygotuj mikrofon i wciśnij przycisk &apos;Nagraj&apos;, aby rozpocząć nagrywanie. Po zakończeniu nagrywania wciśnij przycisk &apos;Stop&apos;.</source>
        <translation>Get the microphone ready and press the &apos;Record&apos; button to start recording. When you have finished, press the &apos;Stop&apos; button.</translation>
    </message>
    <message>
        <source>Nagraj</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Nagrywanie</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Zakończ nagranie</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Odtwórz dźwięk</source>
        <translation>Play the sound</translation>
    </message>
    <message>
        <source>Jeśli na początku dźwięku i/lub na końcu występuje szum lub cisza, teraz możesz je usunąć. Ustaw odpowiednio wskaźniki odtwarzania. Niepotrzebne fragmenty zostaną usunięte.</source>
        <translation>If there is noise or silence at the start and/or the end of the sound, you can remove it now. Set the playback markers accordingly; the unwanted parts will be removed.</translation>
    </message>
    <message>
        <source>Długość dźwięku w milisekundach:</source>
        <translation>Sound length in milliseconds:</translation>
    </message>
    <message>
        <source>Znacznik początkowy:</source>
        <translation>Start marker:</translation>
    </message>
    <message>
        <source>Znacznik końcowy:</source>
        <translation>End marker:</translation>
    </message>
    <message>
        <source>Test ustawień</source>
        <translation>Test the settings</translation>
    </message>
    <message>
        <source>w pętli</source>
        <translation>in a loop</translation>
    </message>
    <message>
        <source>odsłuchaj całość</source>
        <translation>play it all</translation>
    </message>
    <message>
        <source>odsłuchaj tylko ostatnie 5 sek</source>
        <translation>play only the last 5 s</translation>
    </message>
    <message>
        <source>Testuj</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Zatrzymaj</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Przytnij wg ustawień</source>
        <translation>Trim as set</translation>
    </message>
    <message>
        <source>Ustaw poziom wzmocnienia pliku dźwiękowego</source>
        <translation>Set the gain of the sound file</translation>
    </message>
    <message>
        <source>0 db</source>
        <translation>0 dB</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Test w pętli</source>
        <translation>Test in a loop</translation>
    </message>
    <message>
        <source>Plik dźwiękowy został przygotowany. Teraz można go zapisać na dysku i ustawić jako komunikat centrali.</source>
        <translation>The sound file is ready. You can now save it to disk and set it as an exchange message.</translation>
    </message>
    <message>
        <source>Zapisz dźwięk</source>
        <translation>Save the sound</translation>
    </message>
</context>
<context>
    <name>TWaveformView</name>
    <message>
        <source>Przeciągnij znaczniki myszą albo przesuwaj je strzałkami (z Shift o 1000 ms); Home i End wybierają znacznik</source>
        <translation>Drag the markers with the mouse or move them with the arrow keys (with Shift by 1000 ms); Home and End choose the marker</translation>
    </message>
</context>
<context>
    <name>VoiceChain</name>
    <message>
        <source>(interrupted)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(ended after %1 ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: cannot write beside it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the converted file has %1 frames, not %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WaveMessages</name>
    <message>
        <source>Nie mogę utworzyć nowego pliku dźwiękowego</source>
        <translation>Cannot create a new sound file</translation>
    </message>
    <message>
        <source>Błąd tworzenia pliku</source>
        <translation>File creation error</translation>
    </message>
    <message>
        <source>Nie mogę zdekodowac tego pliku dźwiękowego</source>
        <translation>Cannot decode this sound file</translation>
    </message>
    <message>
        <source>Błąd dekodowania pliku</source>
        <translation>File decoding error</translation>
    </message>
    <message>
        <source>Nie mogę otworzyć tego pliku dźwiękowego</source>
        <translation>Cannot open this sound file</translation>
    </message>
    <message>
        <source>Błąd otwierania pliku</source>
        <translation>File opening error</translation>
    </message>
    <message>
        <source>Ustawienie przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku &apos;Przytnij&apos; wg ustawień.<byte value="xd"/>
Czy przejść do następnego kroku edycji dźwięku i pominąć te ustawienia?</source>
        <translation>The trim settings will not be applied until you click the &apos;Trim as set&apos; button.<byte value="xd"/>
Go on to the next editing step and skip these settings?</translation>
    </message>
    <message>
        <source>Przycinanie dźwięku</source>
        <translation>Trimming the sound</translation>
    </message>
    <message>
        <source>Wystapił błąd podczas przetwarzania pliku dźwiękowego</source>
        <translation>An error occurred while processing the sound file</translation>
    </message>
    <message>
        <source>Przetwarzanie</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>Następny krok tego kreatora przeniesie Ciebie do tworzenia nowego pliku dźwiękowego od początku.<byte value="xd"/>
Jeśli bieżący plik dźwiękowy nie został zapisany będzie on utracony. Czy rozpocząć pracę z nowym plikiem?</source>
        <translation>The next step of this wizard starts a new sound file from the beginning.<byte value="xd"/>
If the current sound file has not been saved, it will be lost. Start working on a new file?</translation>
    </message>
    <message>
        <source>Koniec pracy nad plikiem</source>
        <translation>Finished with the file</translation>
    </message>
    <message>
        <source>Dźwięk został zapisany do wskazanej lokalizacji.</source>
        <translation>The sound was saved to the chosen location.</translation>
    </message>
    <message>
        <source>Zapisywanie</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Wystapił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej lokalizacji.</source>
        <translation>An error occurred while processing the sound file or saving it to the chosen location.</translation>
    </message>
    <message>
        <source>Przetwrzanie</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>Czy na pewno przyciąć dźwięk?</source>
        <translation>Do you really want to trim the sound?</translation>
    </message>
    <message>
        <source>Początkowego znacznika nie można ustawić za kończowym znacznikiem</source>
        <translation>The start marker cannot be set after the end marker</translation>
    </message>
    <message>
        <source>Złe ustawienia</source>
        <translation>Wrong settings</translation>
    </message>
    <message>
        <source>Końcowego znacznika nie można ustawić przed początkowym znacznikiem</source>
        <translation>The end marker cannot be set before the start marker</translation>
    </message>
    <message>
        <source>Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie.</source>
        <translation>The recording is nearly silent – check the microphone or record again.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; nie jest poprawną liczbą całkowitą</source>
        <translation>&apos;%1&apos; is not a valid whole number</translation>
    </message>
</context>
</TS>

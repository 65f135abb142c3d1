<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pl_PL">
<context>
    <name>ConfigUpload</name>
    <message>
        <source>Nie udało się przygotować sesji aktualizacji interfejsu konfiguracyjnego centrali</source>
        <translation>Could not prepare the session for updating the exchange&apos;s configuration interface</translation>
    </message>
    <message>
        <source>Uruchamianie narzędzia do aktualizacji interfejsu konfiguracyjnego centrali nie powiodło się</source>
        <translation>Could not start the tool that updates the exchange&apos;s configuration interface</translation>
    </message>
    <message>
        <source>Proces aktualizacji interfejsu konfiguracyjnego został przerwany.</source>
        <translation>The configuration interface update was interrupted.</translation>
    </message>
    <message>
        <source>Z powodu błędu interfejs konfiguracyjny nie został prawidłowo zaktualizowany</source>
        <translation>Because of an error, the configuration interface was not updated correctly</translation>
    </message>
    <message>
        <source>Interfejs konfiguracyjny został zaktualizowany pomyślnie</source>
        <translation>The configuration interface was updated successfully</translation>
    </message>
    <message>
        <source>Wystąpił błąd podczas aktualizacji interfejsu konfiguracyjnego centrali</source>
        <translation>An error occurred while updating the exchange&apos;s configuration interface</translation>
    </message>
</context>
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
        <source>Ostatnio widziana: %1 (%2 s temu)</source>
        <translation>Last seen: %1 (%2 s ago)</translation>
    </message>
    <message>
        <source>Drugie urządzenie odpowiada pod tą nazwą (MAC %1)</source>
        <translation>Another device answers under this name (MAC %1)</translation>
    </message>
    <message>
        <source>adres MAC</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Wybrana centrala: %1</source>
        <translation>Chosen exchange: %1</translation>
    </message>
    <message>
        <source>Wybrane centrale: %1</source>
        <translation>Chosen exchanges: %1</translation>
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
    <name>FirewallPorts</name>
    <message>
        <source> Port %1 był zajęty (czy działa druga kopia programu serwisowego?), dlatego użyto portu %2, którego reguła Firewall dla portu %1 nie obejmuje.</source>
        <translation> Port %1 was taken (is another copy of the service program running?), so port %2 was used instead, which a firewall rule for port %1 does not cover.</translation>
    </message>
    <message>
        <source>Odpowiedzi centrali przychodzą do tego komputera na porty UDP %1 (wyszukiwanie centrali) i %2 (program ładujący centrali).</source>
        <translation>The exchange&apos;s replies come to this computer on UDP ports %1 (exchange search) and %2 (the exchange&apos;s boot loader).</translation>
    </message>
    <message>
        <source>W systemie Windows: ustaw sieć central jako prywatną (Ustawienia → Sieć i Internet → Ethernet → Typ profilu sieciowego: Prywatna) albo zezwól programowi na dostęp w obu rodzajach sieci. Jeśli pytanie zapory o dostęp zamknięto bez zgody, zapora blokuje program: zainstaluj go ponownie z regułami zapory. Kopia uruchamiana z pendrive&apos;a nie ma reguł; dodaj je w wierszu polecenia uruchomionym jako administrator:</source>
        <translation>On Windows: make the exchanges&apos; network private (Settings → Network &amp; internet → Ethernet → Network profile type: Private), or allow the program on both kinds of network. If the firewall&apos;s question about access was closed without allowing it, the firewall blocks the program: install it again with the firewall rules. A copy run from a USB stick has no rules; add them in a Command Prompt run as administrator:</translation>
    </message>
</context>
<context>
    <name>FirmwareImage</name>
    <message>
        <source>Nie mogę otworzyć pliku Firmware Centrali</source>
        <translation>Cannot open the exchange firmware file</translation>
    </message>
    <message>
        <source>Błąd odczytu</source>
        <translation>Read error</translation>
    </message>
    <message>
        <source>Firmware nieprawidłowy</source>
        <translation>Invalid firmware</translation>
    </message>
    <message>
        <source>%1 bajtów</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>Plik Firmware Centrali zmienił się od chwili wybrania. Wybierz go ponownie.</source>
        <translation>The exchange firmware file has changed since it was chosen. Choose it again.</translation>
    </message>
    <message>
        <source>Firmware zmieniony</source>
        <translation>Firmware changed</translation>
    </message>
    <message>
        <source>Plik Firmware Centrali ma nieprawidłowy rozmiar lub format</source>
        <translation>The exchange firmware file has an invalid size or format</translation>
    </message>
</context>
<context>
    <name>GainStage</name>
    <message>
        <source>Nie można odczytać %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>%1 zmienił się w trakcie odczytu</source>
        <translation>%1 changed while it was read</translation>
    </message>
    <message>
        <source>Nie można zapisać %1</source>
        <translation>Cannot write %1</translation>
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
    <message>
        <source>%1: not up, or cannot multicast</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgrammingSession</name>
    <message>
        <source>Error - System not in Loader Mode<byte value="xd"/>
<byte value="xd"/>
Wróć i ponów aktualizację oprogramowania</source>
        <translation>Error - System not in Loader Mode<byte value="xd"/>
<byte value="xd"/>
Go back and repeat the firmware update</translation>
    </message>
    <message>
        <source>Aktualizacja programu centrali nie powiodła się.<byte value="xd"/>
<byte value="xd"/>
Wróć i ponów aktualizację oprogramowania</source>
        <translation>The exchange program update failed.<byte value="xd"/>
<byte value="xd"/>
Go back and repeat the firmware update</translation>
    </message>
    <message>
        <source>Aktualizacja programu centrali zakończona.<byte value="xd"/>
<byte value="xd"/>
Kliknij &apos;Dalej&apos;, aby uruchomić program centrali. Następnie centrala zostanie wyszukana w sieci w celu zaktualizowania jej interfejsu konfiguracyjnego.</source>
        <translation>The exchange program has been updated.<byte value="xd"/>
<byte value="xd"/>
Click &apos;Next&apos; to start the exchange program. The exchange will then be searched for on the network to update its configuration interface.</translation>
    </message>
</context>
<context>
    <name>ServiceRecord</name>
    <message>
        <source>nie można utworzyć %1</source>
        <translation>cannot make %1</translation>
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
    <message>
        <source>Pomoc</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Przewodnik technika (F1)</source>
        <translation>Technician&apos;s guide (F1)</translation>
    </message>
    <message>
        <source>Nie znaleziono przewodnika technika. Powinien być w folderze:<byte value="xd"/>
%1</source>
        <translation>The technician&apos;s guide was not found. It belongs in the folder:<byte value="xd"/>
%1</translation>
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
    <name>TUpdateWizardPage</name>
    <message>
        <source>Centrale dostępne w sieci:</source>
        <translation>Exchanges on the network:</translation>
    </message>
    <message>
        <source>&amp;Zakończ</source>
        <translation>&amp;Finish</translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania centrali Norvane</source>
        <translation>Norvane exchange firmware update</translation>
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
        <source>Wskaż plik Firmware dla centrali (*.nvf)</source>
        <translation>Choose the exchange firmware file (*.nvf)</translation>
    </message>
    <message>
        <source>&amp;Przeglądaj</source>
        <translation>&amp;Browse</translation>
    </message>
    <message>
        <source>Pobierz najnowszą wersję firmware</source>
        <translation>Download the latest firmware</translation>
    </message>
    <message>
        <source>Wersja Firmware</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>Rozmiar programu centrali</source>
        <translation>Exchange program size</translation>
    </message>
    <message>
        <source>Rozmiar modułu konfiguracyjnego centrali</source>
        <translation>Exchange configuration module size</translation>
    </message>
    <message>
        <source>Wybierz centralę do aktualizacji z poniższej listy i naciśnij przycisk &apos;Reset&apos;. Jeśli centrali nie ma na liście, naciśnij i przytrzymaj przez 10 sek. przycisk RESET w centrali.</source>
        <translation>Choose the exchange to update from the list below and press the &apos;Reset&apos; button. If the exchange is not on the list, press and hold the RESET button on the exchange for 10 s.</translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>Wyszukiwanie centrali...</source>
        <translation>Searching for exchanges...</translation>
    </message>
    <message>
        <source>Za chwilę nastąpi aktualizacja oprogramowania centrali. Przed aktualizacją upewnij się, że centrala ma stały dopływ energii elektrycznej.</source>
        <translation>The exchange firmware is about to be updated. Before updating, make sure the exchange has a steady power supply.</translation>
    </message>
    <message>
        <source>Postęp aktualizacji oprogramowania</source>
        <translation>Firmware update progress</translation>
    </message>
    <message>
        <source>Aktualizowana centrala</source>
        <translation>Exchange being updated</translation>
    </message>
    <message>
        <source>Nazwa</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Adres IP</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Wybierz centralę do aktualizacji interfejsu konfiguracyjnego, następnie kliknij przycisk &apos;Dalej&apos;.</source>
        <translation>Choose the exchange whose configuration interface to update, then click the &apos;Next&apos; button.</translation>
    </message>
    <message>
        <source>Jeśli centrali nie ma na liście, zrestartuj ją poprzez wciśnięcie i przytrzymanie przez 3 sek. przycisku &apos;Reset&apos; znajdującego się na panelu centrali lub odłącz zasilanie na kilka sekund.</source>
        <translation>If the exchange is not on the list, restart it by pressing and holding the &apos;Reset&apos; button on the exchange&apos;s panel for 3 s, or disconnect its power for a few seconds.</translation>
    </message>
    <message>
        <source>Aktualizacja interfejsu konfiguracyjnego</source>
        <translation>Configuration interface update</translation>
    </message>
    <message>
        <source>Proces ten może potrwać kilka minut</source>
        <translation>This may take a few minutes</translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania centrali została zakończona pomyślnie.</source>
        <translation>The exchange firmware was updated successfully.</translation>
    </message>
    <message>
        <source>Po&amp;moc</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Kliknij teraz &apos;Dalej&apos;, aby rozpocząć aktualizację.</source>
        <translation>Click &apos;Next&apos; now to start the update.</translation>
    </message>
    <message>
        <source>Kliknij &apos;Dalej&apos;, aby przejść do aktualizacji oprogramowania centrali.<byte value="xd"/>
UWAGA! W trakcie aktualizacji nie odłączaj centrali.</source>
        <translation>Click &apos;Next&apos; to go on to the exchange firmware update.<byte value="xd"/>
WARNING! Do not disconnect the exchange during the update.</translation>
    </message>
    <message>
        <source>Nie wszystkie wybrane centrale zostały zaktualizowane.</source>
        <translation>Not every chosen exchange was updated.</translation>
    </message>
</context>
<context>
    <name>TWaveWizardPage</name>
    <message>
        <source>Czas nagrania: %1:%2</source>
        <translation>Recording time: %1:%2</translation>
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
    <message>
        <source>Szczyt: %1 dBFS, próbek przesterowanych: %2</source>
        <translation>Peak: %1 dBFS, clipped samples: %2</translation>
    </message>
    <message>
        <source>Przygotuj mikrofon i wciśnij przycisk &apos;Nagraj&apos;, aby rozpocząć nagrywanie. Po zakończeniu nagrywania wciśnij przycisk &apos;Zakończ nagranie&apos;.</source>
        <translation>Get the microphone ready and press the &apos;Record&apos; button to start recording. When you have finished, press the &apos;Stop recording&apos; button.</translation>
    </message>
    <message>
        <source>+%1 dB</source>
        <translation>+%1 dB</translation>
    </message>
    <message>
        <source>0 dB</source>
        <translation>0 dB</translation>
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
    <name>TransferFigures</name>
    <message>
        <source>.</source>
        <comment>decimal point</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 / %2 B, %3 KiB/s, %4 left, %5 resent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,</source>
        <comment>decimal point</comment>
        <translation>.</translation>
    </message>
    <message>
        <source>%1 / %2 B · %3 KiB/s · pozostało %4 · powtórzone: %5</source>
        <translation>%1 / %2 B · %3 KiB/s · %4 left · resent: %5</translation>
    </message>
</context>
<context>
    <name>UpdateFailure</name>
    <message>
        <source>Centrala %1 (port %2) nie przyjęła polecenia ponownego uruchomienia.</source>
        <translation>The exchange at %1 (port %2) did not take the restart command.</translation>
    </message>
    <message>
        <source>Program ładujący centrali nie odpowiedział. Sprawdź, czy centrala przeszła w tryb programu ładującego (przytrzymaj przez 10 sek. przycisk RESET w centrali) i czy Firewall przepuszcza odpowiedzi centrali.</source>
        <translation>No boot loader answered. Check that the exchange is in its boot loader (hold the RESET button on the exchange for 10 s) and that the firewall lets the exchange&apos;s answers in.</translation>
    </message>
    <message>
        <source>Program centrali został zapisany, ale program ładujący nie potwierdził polecenia uruchomienia; centrala może już działać z nowym programem.</source>
        <translation>The program was written, but the loader did not acknowledge the run command; the exchange may already be running the new firmware.</translation>
    </message>
    <message>
        <source>Centrala nie odpowiedziała w sieci po aktualizacji: jej program jest zapisany, interfejs konfiguracyjny nie.</source>
        <translation>The exchange did not come back on the network after the update: its program is written, its configuration interface is not.</translation>
    </message>
    <message>
        <source>Przerwano</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>Polecenie ponownego uruchomienia wysłane do %1.</source>
        <translation>Restart command sent to %1.</translation>
    </message>
    <message>
        <source>Centrala uruchamia program w wersji %1.</source>
        <translation>The exchange is starting firmware %1.</translation>
    </message>
    <message>
        <source>Program ładujący %1 odpowiedział, gdy centrala %2 nadal odpowiadała w sieci, więc nie został przyjęty i nic do niego nie wysłano. Centrala mogła nie przyjąć polecenia ponownego uruchomienia.</source>
        <translation>Boot loader %1 answered while the exchange at %2 still answered on the network, so it was not taken and nothing was sent to it. The exchange may not have taken the restart command.</translation>
    </message>
    <message>
        <source>Nie wysłano polecenia ponownego uruchomienia.</source>
        <translation>No restart command was sent.</translation>
    </message>
    <message>
        <source>Pod tą samą nazwą i tym samym adresem MAC odpowiadają urządzenia w dwóch miejscach: %1. Nie wiadomo, które z nich jest centralą, więc program nie wysłał nic żadnemu z nich.</source>
        <translation>Devices in two places answer under the same name and the same MAC address: %1. There is no telling which of them is the exchange, so nothing was sent to either.</translation>
    </message>
    <message>
        <source>Centrala nie przestała odpowiadać pod adresem %1 po poleceniu ponownego uruchomienia, więc jej odpowiedzi nie można uznać za powrót z nowym programem. Sprawdź, które urządzenie zostało zaprogramowane; interfejs konfiguracyjny nie został wysłany.</source>
        <translation>The exchange at %1 never stopped answering after the restart command, so its answers cannot count as coming back with the new program. Check which device was programmed; the configuration interface was not sent.</translation>
    </message>
    <message>
        <source>nieznana</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>%1 (MAC %2, karta sieciowa %3)</source>
        <translation>%1 (MAC %2, interface %3)</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; nie odpowiedziała pod adresem %2 tuż przed ponownym uruchomieniem.</source>
        <translation>The exchange &quot;%1&quot; did not answer at %2 just before the restart.</translation>
    </message>
    <message>
        <source>Pod adresem %1 odpowiada teraz inne urządzenie (&quot;%2&quot;, MAC %3) niż wybrana centrala &quot;%4&quot; (MAC %5).</source>
        <translation>Another device now answers at %1 (&quot;%2&quot;, MAC %3) than the chosen exchange &quot;%4&quot; (MAC %5).</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; odpowiedziała pod adresem %2 przez inną kartę sieciową (%3) niż wcześniej (%4): ten adres prowadzi teraz do innej sieci.</source>
        <translation>The exchange &quot;%1&quot; answered at %2 through another network card (%3) than before (%4): that address now leads to another network.</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; pod adresem %2 podaje MAC %3, ale według tablicy ARP tego komputera adres %2 należy do urządzenia o MAC %4. Może to być inne urządzenie, które podszywa się pod centralę.</source>
        <translation>The exchange &quot;%1&quot; at %2 gives its MAC as %3, but this PC&apos;s ARP table says %2 belongs to the device with MAC %4. It may be another device posing as the exchange.</translation>
    </message>
    <message>
        <source>polecenie ponownego uruchomienia wysłano na decyzję technika, bez potwierdzenia centrali: %1</source>
        <translation>the restart command was sent on the technician&apos;s word, without the exchange confirmed: %1</translation>
    </message>
    <message>
        <source>Odpowiedziały dwa różne programy ładujące: %1 i %2. Nie wysłano programu do żadnego z nich. Odłącz obce urządzenie od sieci i ponów aktualizację.</source>
        <translation>Two different boot loaders answered: %1 and %2. No program was sent to either. Disconnect the other device from the network and start the update again.</translation>
    </message>
    <message>
        <source>Nie wysłano części konfiguracyjnej ani danych logowania FTP.</source>
        <translation>Neither the configuration part nor the FTP login was sent.</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; nie odpowiedziała pod adresem %2 tuż przed wysłaniem konfiguracji.</source>
        <translation>The exchange &quot;%1&quot; did not answer at %2 just before the configuration was to be sent.</translation>
    </message>
    <message>
        <source>konfigurację wysłano na decyzję technika, bez potwierdzenia centrali: %1</source>
        <translation>the configuration was sent on the technician&apos;s word, without the exchange confirmed: %1</translation>
    </message>
    <message>
        <source>Jako program ładujący odpowiadało tylko urządzenie %1 o adresie MAC %2, a ponownie uruchomiona centrala %3 ma MAC %4. Nie zostało przyjęte i nic do niego nie wysłano; program ładujący centrali nie odpowiedział.</source>
        <translation>Only device %1 with MAC %2 answered as the boot loader, while the restarted exchange %3 has MAC %4. It was not taken and nothing was sent to it; the exchange&apos;s boot loader did not answer.</translation>
    </message>
    <message>
        <source>Nie wysłano do niego programu.</source>
        <translation>No program was sent to it.</translation>
    </message>
    <message>
        <source>Program ładujący %1 odpowiedział, ale tablica ARP tego komputera nie podaje adresu MAC jego nadawcy, więc nie wiadomo, czy działa w centrali %2 (MAC %3).</source>
        <translation>Boot loader %1 answered, but this PC&apos;s ARP table gives no MAC for its sender, so it is not known whether it runs in the exchange %2 (MAC %3).</translation>
    </message>
    <message>
        <source>połączenie danych FTP od centrali (tryb aktywny) nie dotarło, konfigurację wysłano w trybie pasywnym</source>
        <translation>the exchange&apos;s FTP data connection (active mode) never arrived; the configuration went in passive mode</translation>
    </message>
    <message>
        <source>program ładujący przyjęto na decyzję technika: %1</source>
        <translation>boot loader taken on the technician&apos;s word: %1</translation>
    </message>
</context>
<context>
    <name>UpdateWizardControl</name>
    <message>
        <source>&quot;%1&quot; (%2, MAC %3)</source>
        <translation>&quot;%1&quot; (%2, MAC %3)</translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania centrali Norvane</source>
        <translation>Norvane exchange firmware update</translation>
    </message>
    <message>
        <source>Aktualizacja interfejsu konfiguracyjnego</source>
        <translation>Configuration interface update</translation>
    </message>
    <message>
        <source>Pod nazwą &quot;%1&quot; odpowiada też inne urządzenie (%2, MAC %3); program go pomija.</source>
        <translation>Another device also answers under the name &quot;%1&quot; (%2, MAC %3); it is ignored.</translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Nie zapisano historii serwisowej: %1</source>
        <translation>The service history was not saved: %1</translation>
    </message>
    <message>
        <source>Przerwano: okno zamknięte w trakcie aktualizacji</source>
        <translation>Interrupted: the window was closed during the update</translation>
    </message>
    <message>
        <source>Aktualizowana centrala: &quot;%1&quot; (%2)</source>
        <translation>Updating exchange &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>Centrale dostępne w sieci:</source>
        <translation>Exchanges on the network:</translation>
    </message>
    <message>
        <source>Program centrali zaktualizowano do wersji %1.%2<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
Kliknij przycisk &apos;Zakończ&apos;, aby zamknąć aplikację.</source>
        <translation>The exchange program was updated to version %1.%2<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
Click the &apos;Finish&apos; button to close the application.</translation>
    </message>
    <message>
        <source>Trwa aktualizacja programu centrali.<byte value="xd"/>
Aktualizowana centrala: &quot;%1&quot; (%2)</source>
        <translation>Updating the exchange program.<byte value="xd"/>
Exchange being updated: &quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>Trwa aktualizacja programu centrali.<byte value="xd"/>
Aktualizowana centrala: bez nazwy</source>
        <translation>Updating the exchange program.<byte value="xd"/>
Exchange being updated: unnamed</translation>
    </message>
    <message>
        <source>Zaprogramowano już centralę. Czy chcesz zaprogramować ją jeszcze raz?</source>
        <translation>The exchange has already been programmed. Do you want to program it again?</translation>
    </message>
    <message>
        <source>Programowanie ukończone</source>
        <translation>Programming complete</translation>
    </message>
    <message>
        <source>Przerwano: powrót po zaprogramowaniu, interfejs konfiguracyjny nie zaktualizowany</source>
        <translation>Interrupted: went back after programming, configuration interface not updated</translation>
    </message>
    <message>
        <source>Nazwy tych central różnią się tylko odstępami lub znakami sterującymi:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Nie wysłano polecenia ponownego uruchomienia. Nadaj centralom nazwy różniące się literami lub cyframi.</source>
        <translation>The names of these exchanges differ only by blanks or control characters:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
The restart command was not sent. Give the exchanges names that differ in letters or digits.</translation>
    </message>
    <message>
        <source>Wybór centrali</source>
        <translation>Exchange selection</translation>
    </message>
    <message>
        <source>Wybrano centralę &quot;%1&quot; (%2) do aktualizacji oprogramowania</source>
        <translation>Exchange &quot;%1&quot; (%2) was chosen for the firmware update</translation>
    </message>
    <message>
        <source>Wybrane centrale zostaną zaktualizowane po kolei:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation>The chosen exchanges will be updated one after the other:<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; (%2) nie odpowiada już w sieci. Nie wysłano polecenia ponownego uruchomienia.</source>
        <translation>Exchange &quot;%1&quot; (%2) no longer answers on the network. The restart command was not sent.</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; zmieniła adres z %2 na %3. Nie wysłano polecenia ponownego uruchomienia; wybierz ją jeszcze raz.</source>
        <translation>Exchange &quot;%1&quot; changed its address from %2 to %3. The restart command was not sent; choose it again.</translation>
    </message>
    <message>
        <source>Pod nazwą &quot;%1&quot; odpowiada więcej niż jedno urządzenie: %2. Nie wiadomo, które z nich jest centralą, więc nie wysłano polecenia ponownego uruchomienia. Odłącz lub wyłącz urządzenie, które nie jest centralą, albo ogranicz wyszukiwanie do karty sieciowej sieci central.</source>
        <translation>More than one device answers under the name &quot;%1&quot;: %2. There is no telling which of them is the exchange, so no restart command was sent. Unplug or switch off the device that is not the exchange, or limit the search to the network card of the exchanges&apos; network.</translation>
    </message>
    <message>
        <source>Jeśli wiesz na pewno, że pod adresem %1 jest centrala &quot;%2&quot;, możesz mimo to wysłać polecenie ponownego uruchomienia. Zostanie to zapisane w historii serwisowej.<byte value="xd"/>
Czy wysłać polecenie mimo to?</source>
        <translation>If you know for sure that the device at %1 is the exchange &quot;%2&quot;, you may send the restart command all the same. The service history will say so.<byte value="xd"/>
Send the command all the same?</translation>
    </message>
    <message>
        <source>Błąd komunikacji</source>
        <translation>Communication error</translation>
    </message>
    <message>
        <source>Jeśli wiesz na pewno, że to program ładujący centrali &quot;%1&quot;, możesz go mimo to przyjąć. Zostanie to zapisane w historii serwisowej.<byte value="xd"/>
Czy przyjąć go mimo to?</source>
        <translation>If you know for sure that this is the boot loader of the exchange &quot;%1&quot;, you may take it all the same. The service history will say so.<byte value="xd"/>
Take it all the same?</translation>
    </message>
    <message>
        <source>Plik Firmware Centrali Norvane (*.nvf)</source>
        <translation>Norvane exchange firmware file (*.nvf)</translation>
    </message>
    <message>
        <source>Aktualizacja centrali %1 z %2: %3</source>
        <translation>Updating exchange %1 of %2: %3</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; (%2) przygotowana do aktualizacji</source>
        <translation>Exchange &quot;%1&quot; (%2) is ready for the update</translation>
    </message>
    <message>
        <source>Centrala %1 przygotowana do aktualizacji</source>
        <translation>Exchange %1 is ready for the update</translation>
    </message>
    <message>
        <source>BEZ NAZWY</source>
        <translation>UNNAMED</translation>
    </message>
    <message>
        <source>Sprawdzanie centrali pod adresem %1...</source>
        <translation>Checking the exchange at %1...</translation>
    </message>
    <message>
        <source>Trwa wyszukiwanie...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>Wykryto centralę.</source>
        <translation>Exchange found.</translation>
    </message>
    <message>
        <source>Kliknij &apos;Dalej&apos;, aby rozpocząć aktualizację interfejsu konfiguracyjnego centrali.</source>
        <translation>Click &apos;Next&apos; to start updating the exchange&apos;s configuration interface.</translation>
    </message>
    <message>
        <source>Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach skutkować uszkodzeniem centrali.<byte value="xd"/>
Czy na pewno chcesz zamknąć program?</source>
        <translation>Programming is in progress. Closing the service program may, in extreme cases, damage the exchange.<byte value="xd"/>
Do you really want to close the program?</translation>
    </message>
    <message>
        <source>Programowanie w trakcie...</source>
        <translation>Programming in progress...</translation>
    </message>
    <message>
        <source>Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może spowodować zablokowanie dostępu do konfiguracji centrali.<byte value="xd"/>
Czy na pewno chcesz zamknąć program?</source>
        <translation>The exchange&apos;s configuration module has not been updated. Interrupting the update may block access to the exchange&apos;s configuration.<byte value="xd"/>
Do you really want to close the program?</translation>
    </message>
    <message>
        <source>Centrala przygotowana do aktualizacji</source>
        <translation>Exchange ready for the update</translation>
    </message>
    <message>
        <source>Czy chcesz przerwać proces aktualizacji?<byte value="xd"/>
Aby ponownie uruchomić centralę, konieczne będzie odłączenie jej od zasilania na 10 sek.</source>
        <translation>Do you want to interrupt the update?<byte value="xd"/>
To restart the exchange, you will have to disconnect its power for 10 s.</translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program Firewall blokuje komunikację z programem serwisowym. Sprawdź ustawienia Firewall na swoim komputerze.</source>
        <translation>The exchange firmware cannot be updated because a firewall blocks communication with the service program. Check the firewall settings on your computer.</translation>
    </message>
    <message>
        <source>Jeśli centrala jest na liście, wybierz ją i kliknij &apos;Dalej&apos;. Jeśli jej nie ma, zrestartuj ją przyciskiem &apos;Reset&apos; na panelu centrali lub odłączając zasilanie na kilka sekund.</source>
        <translation>If the exchange is in the list, choose it and click &apos;Next&apos;. If it is not, restart it with the &apos;Reset&apos; button on its panel or by disconnecting its power for a few seconds.</translation>
    </message>
    <message>
        <source>Aktualizacja do wersji %1.%2:</source>
        <translation>Update to version %1.%2:</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: zaktualizowana</source>
        <translation>&quot;%1&quot;: updated</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: nie rozpoczęto</source>
        <translation>&quot;%1&quot;: not started</translation>
    </message>
    <message>
        <source>Nieudane: %1 z %2</source>
        <translation>Failed: %1 of %2</translation>
    </message>
    <message>
        <source>Kliknij przycisk &apos;Zakończ&apos;, aby zamknąć aplikację.</source>
        <translation>Click the &apos;Finish&apos; button to close the application.</translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; (%2, MAC %3) nie odpowiada już w sieci; została pominięta.</source>
        <translation>The exchange &quot;%1&quot; (%2, MAC %3) no longer answers on the network; it was passed over.</translation>
    </message>
    <message>
        <source>nie odpowiada w sieci</source>
        <translation>does not answer on the network</translation>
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
        <source>the converted file has %1 frames, not %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dekoder został zakończony sygnałem %1</source>
        <translation>The decoder was ended by signal %1</translation>
    </message>
    <message>
        <source>Dekoder nie zapisał pliku WAV</source>
        <translation>The decoder wrote no WAV file</translation>
    </message>
    <message>
        <source>Zdekodowano tylko %1 s z %2 s: dekoder został przerwany albo plik jest uszkodzony</source>
        <translation>Only %1 s of %2 s were decoded: the decoder was interrupted or the file is damaged</translation>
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
        <source>Przycinanie dźwięku</source>
        <translation>Trimming the sound</translation>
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
        <source>Czy na pewno przyciąć dźwięk?</source>
        <translation>Do you really want to trim the sound?</translation>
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
    <message>
        <source>Nie mogę zdekodować tego pliku dźwiękowego</source>
        <translation>Cannot decode this sound file</translation>
    </message>
    <message>
        <source>Ustawienia przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku &apos;Przytnij wg ustawień&apos;.<byte value="xd"/>
Czy przejść do następnego kroku edycji dźwięku i pominąć te ustawienia?</source>
        <translation>The trim settings will not be applied until you click the &apos;Trim as set&apos; button.<byte value="xd"/>
Go on to the next editing step and skip these settings?</translation>
    </message>
    <message>
        <source>Wystąpił błąd podczas przetwarzania pliku dźwiękowego</source>
        <translation>An error occurred while processing the sound file</translation>
    </message>
    <message>
        <source>Wystąpił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej lokalizacji.</source>
        <translation>An error occurred while processing the sound file or saving it to the chosen location.</translation>
    </message>
    <message>
        <source>Początkowego znacznika nie można ustawić za końcowym znacznikiem</source>
        <translation>The start marker cannot be set after the end marker</translation>
    </message>
    <message>
        <source>Podłącz mikrofon i spróbuj ponownie.</source>
        <translation>Connect a microphone and try again.</translation>
    </message>
    <message>
        <source>Nagrywanie</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Między znacznikami nie ma dźwięku: po przycięciu nie zostałoby nic. Ustaw znacznik końcowy za początkowym.</source>
        <translation>There is no sound between the markers: nothing would be left after trimming. Set the end marker after the start marker.</translation>
    </message>
    <message>
        <source>Dźwięk jest pusty – nie ma czego przetwarzać. Nagraj go ponownie lub otwórz inny plik.</source>
        <translation>The sound is empty – there is nothing to process. Record it again or open another file.</translation>
    </message>
    <message>
        <source>Wybrany plik jest plikiem, z którego pochodzi ten dźwięk:<byte value="xd"/>
%1<byte value="xd"/>
Czy zastąpić go nowym komunikatem? Oryginału nie będzie można odzyskać.</source>
        <translation>The chosen file is the file this sound comes from:<byte value="xd"/>
%1<byte value="xd"/>
Replace it with the new message? The original cannot be recovered.</translation>
    </message>
    <message>
        <source>Wskazane miejsce jest folderem: %1</source>
        <translation>The chosen place is a folder: %1</translation>
    </message>
    <message>
        <source>Wskazane miejsce nie jest zwykłym plikiem (to potok lub urządzenie): %1</source>
        <translation>The chosen place is not a plain file (it is a pipe or a device): %1</translation>
    </message>
    <message>
        <source>Nie można zapisać w %1: %2</source>
        <translation>Cannot write in %1: %2</translation>
    </message>
    <message>
        <source>Brak miejsca na dysku: %1</source>
        <translation>The disk is full: %1</translation>
    </message>
    <message>
        <source>Nie znaleziono mikrofonu – nagrywanie nie jest możliwe.</source>
        <translation>No microphone was found – recording is not possible.</translation>
    </message>
    <message>
        <source>Brak miejsca na dysku folderu plików tymczasowych (TMPDIR): %1</source>
        <translation>The disk of the temporary files&apos; folder (TMPDIR) is full: %1</translation>
    </message>
    <message>
        <source>dekoder przesterował próbek: %1</source>
        <translation>samples the decoder clipped: %1</translation>
    </message>
    <message>
        <source>Dźwięk jest za krótki (krótszy niż 1 ms) – nie ma czego przetwarzać. Nagraj go ponownie lub otwórz inny plik.</source>
        <translation>The sound is too short (under 1 ms) – there is nothing to process. Record it again or open another file.</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_GB">
<context>
    <name>Cli</name>
    <message>
        <source>--interface needs an interface name</source>
        <translation>--interface wymaga nazwy interfejsu</translation>
    </message>
    <message>
        <source>unknown option %1 (see --help)</source>
        <translation>nieznana opcja %1 (zobacz --help)</translation>
    </message>
    <message>
        <source>Shows this help.</source>
        <translation>Pokazuje tę pomoc.</translation>
    </message>
    <message>
        <source>%1 takes no arguments: %2</source>
        <translation>%1 nie przyjmuje argumentów: %2</translation>
    </message>
    <message>
        <source>%1 needs %2 (see norvane-cli %1 --help)</source>
        <translation>%1 wymaga %2 (zobacz norvane-cli %1 --help)</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>L.p.</translation>
    </message>
    <message>
        <source>Exchange name</source>
        <translation>Nazwa centrali</translation>
    </message>
    <message>
        <source>Exchange IP</source>
        <translation>IP centrali</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>adres MAC</translation>
    </message>
    <message>
        <source>Finds the exchanges on the network and lists them.</source>
        <translation>Wyszukuje centrale w sieci i wypisuje ich listę.</translation>
    </message>
    <message>
        <source>Keep listening and reprint the list whenever it changes, until Ctrl-C.</source>
        <translation>Nasłuchuj dalej i wypisuj listę od nowa przy każdej zmianie, aż do Ctrl-C.</translation>
    </message>
    <message>
        <source>How long to collect replies to the query (default 2000).</source>
        <translation>Jak długo zbierać odpowiedzi na zapytanie (domyślnie 2000).</translation>
    </message>
    <message>
        <source>Print the list as CSV (name,ip,mac) instead of a table.</source>
        <translation>Wypisz listę jako CSV (name,ip,mac) zamiast tabeli.</translation>
    </message>
    <message>
        <source>Print the list as a JSON array of {name, ip, mac, lastSeenMs} (lastSeenMs: milliseconds since the exchange last answered).</source>
        <translation>Wypisz listę jako tablicę JSON obiektów {name, ip, mac, lastSeenMs} (lastSeenMs: milisekundy od ostatniej odpowiedzi centrali).</translation>
    </message>
    <message>
        <source>--watch, --csv and --json exclude each other</source>
        <translation>--watch, --csv i --json wykluczają się wzajemnie</translation>
    </message>
    <message>
        <source>--wait needs a number of milliseconds</source>
        <translation>--wait wymaga liczby milisekund</translation>
    </message>
    <message>
        <source>discovery query</source>
        <translation>zapytanie wyszukiwania</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>przerwano</translation>
    </message>
    <message>
        <source>no exchange answered; %1</source>
        <translation>żadna centrala nie odpowiedziała; %1</translation>
    </message>
    <message>
        <source>FILE.nvf</source>
        <translation>PLIK.nvf</translation>
    </message>
    <message>
        <source>The firmware file.</source>
        <translation>Plik firmware.</translation>
    </message>
    <message>
        <source>one firmware file</source>
        <translation>jednego pliku firmware</translation>
    </message>
    <message>
        <source>Shows a firmware file&apos;s version and sizes and checks it.</source>
        <translation>Pokazuje wersję i rozmiary pliku firmware i sprawdza go.</translation>
    </message>
    <message>
        <source>File:                 %1</source>
        <translation>Plik:                 %1</translation>
    </message>
    <message>
        <source>Version:              %1</source>
        <translation>Wersja:               %1</translation>
    </message>
    <message>
        <source>Program part:         %1</source>
        <translation>Program centrali:     %1</translation>
    </message>
    <message>
        <source>Configuration part:   %1</source>
        <translation>Moduł konfiguracyjny: %1</translation>
    </message>
    <message>
        <source>File size:            %1</source>
        <translation>Rozmiar pliku:        %1</translation>
    </message>
    <message>
        <source>SHA-256:              %1</source>
        <translation>SHA-256:              %1</translation>
    </message>
    <message>
        <source>Well formed:          yes</source>
        <translation>Poprawny:             tak</translation>
    </message>
    <message>
        <source>Finds the exchange&apos;s boot loader, writes the firmware&apos;s program part to it and starts the new program. The exchange must already be in its boot loader.</source>
        <translation>Wyszukuje program ładujący centrali, zapisuje do niego program centrali z pliku firmware i uruchamia nowy program. Centrala musi już być w programie ładującym.</translation>
    </message>
    <message>
        <source>How long to look for a boot loader (default %1).</source>
        <translation>Jak długo szukać programu ładującego (domyślnie %1).</translation>
    </message>
    <message>
        <source>--chunk-timeout, --wait-loader and --run-timeout need a number of milliseconds</source>
        <translation>--chunk-timeout, --wait-loader i --run-timeout wymagają liczby milisekund</translation>
    </message>
    <message>
        <source>The exchange is starting firmware %1.</source>
        <translation>Centrala uruchamia firmware %1.</translation>
    </message>
    <message>
        <source>Time-out for one chunk&apos;s acknowledgement (default %1).</source>
        <translation>Limit czasu na potwierdzenie jednej porcji (domyślnie %1).</translation>
    </message>
    <message>
        <source>How long to wait for the loader to acknowledge the run command (default %1).</source>
        <translation>Jak długo czekać, aż program ładujący potwierdzi polecenie uruchomienia (domyślnie %1).</translation>
    </message>
    <message>
        <source>boot-loader query</source>
        <translation>zapytanie do programu ładującego</translation>
    </message>
    <message>
        <source>Restart command sent to %1.</source>
        <translation>Wysłano polecenie restartu do %1.</translation>
    </message>
    <message>
        <source>Firmware %1: program part %2, looking for a boot loader at %3:%4 ...</source>
        <translation>Firmware %1: program centrali %2, szukam programu ładującego pod %3:%4 ...</translation>
    </message>
    <message>
        <source>Waiting for the exchange to answer again ...</source>
        <translation>Czekam, aż centrala znów odpowie ...</translation>
    </message>
    <message>
        <source>Uploading the configuration interface (%1) to %2 ...</source>
        <translation>Wysyłam interfejs konfiguracyjny (%1) do %2 ...</translation>
    </message>
    <message>
        <source>Boot loader %1 answered; programming ...</source>
        <translation>Program ładujący %1 odpowiedział; programuję ...</translation>
    </message>
    <message>
        <source>Programmed %1 bytes in %2 s (%3 re-sent); starting the new program ...</source>
        <translation>Zaprogramowano bajtów: %1 w %2 s (powtórzone: %3); uruchamiam nowy program ...</translation>
    </message>
    <message>
        <source>the exchange at %1:%2 did not take the restart command</source>
        <translation>centrala pod %1:%2 nie przyjęła polecenia restartu</translation>
    </message>
    <message>
        <source>no boot loader answered at %1:%2; is the exchange in its boot loader? %3</source>
        <translation>żaden program ładujący nie odpowiedział pod %1:%2; czy centrala jest w programie ładującym? %3</translation>
    </message>
    <message>
        <source>Shows the last update attempts of the service record.</source>
        <translation>Pokazuje ostatnie próby aktualizacji z historii serwisowej.</translation>
    </message>
    <message>
        <source>How many entries to show (default 20).</source>
        <translation>Ile wpisów pokazać (domyślnie 20).</translation>
    </message>
    <message>
        <source>Print only where the record is kept.</source>
        <translation>Wypisz tylko, gdzie przechowywana jest historia.</translation>
    </message>
    <message>
        <source>--last needs a number of entries</source>
        <translation>--last wymaga liczby wpisów</translation>
    </message>
    <message>
        <source>No update attempts recorded yet (%1).</source>
        <translation>Nie zapisano jeszcze żadnej próby aktualizacji (%1).</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Czas</translation>
    </message>
    <message>
        <source>Exchange</source>
        <translation>Centrala</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Wynik</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>Czas (s)</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Opis</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>BŁĄD</translation>
    </message>
    <message>
        <source>warning: the service record was not written: %1</source>
        <translation>ostrzeżenie: historia serwisowa nie została zapisana: %1</translation>
    </message>
    <message>
        <source>failed (exit code %1)</source>
        <translation>nie powiodło się (kod wyjścia %1)</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>uwaga: %1</translation>
    </message>
    <message>
        <source>UDP port %1 is taken (another copy of the tool?); answers come to port %2 instead, which a firewall rule for port %1 does not let in</source>
        <translation>port UDP %1 jest zajęty (czy działa druga kopia programu?); odpowiedzi przychodzą zamiast tego na port %2, którego reguła zapory dla portu %1 nie przepuszcza</translation>
    </message>
    <message>
        <source>cannot open the discovery socket for %1:%2</source>
        <translation>nie można otworzyć gniazda wyszukiwania dla %1:%2</translation>
    </message>
    <message>
        <source>cannot open the boot-loader socket for %1:%2</source>
        <translation>nie można otworzyć gniazda programu ładującego dla %1:%2</translation>
    </message>
    <message>
        <source>no network connected: interface %1 is not up with an IPv4 address</source>
        <translation>brak połączenia z siecią: interfejs %1 nie jest aktywny z adresem IPv4</translation>
    </message>
    <message>
        <source>no network connected: no interface other than loopback is up with an IPv4 address</source>
        <translation>brak połączenia z siecią: żaden interfejs oprócz pętli zwrotnej nie jest aktywny z adresem IPv4</translation>
    </message>
    <message>
        <source>Looking for the exchange &quot;%1&quot; ...</source>
        <translation>Szukam centrali &quot;%1&quot; ...</translation>
    </message>
    <message>
        <source>no exchange named &quot;%1&quot; answered; %2</source>
        <translation>żadna centrala o nazwie &quot;%1&quot; nie odpowiedziała; %2</translation>
    </message>
    <message>
        <source>Found it at %1.</source>
        <translation>Znaleziono ją pod %1.</translation>
    </message>
    <message>
        <source>%1 [y/N] </source>
        <translation>%1 [t/N] </translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAZWA</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>CZAS</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>WYNIK</translation>
    </message>
    <message>
        <source>FAILED: %1</source>
        <translation>BŁĄD: %1</translation>
    </message>
    <message>
        <source>not started</source>
        <translation>nie rozpoczęto</translation>
    </message>
    <message>
        <source>Tells the exchange at IP to restart into its boot loader.</source>
        <translation>Każe centrali o adresie IP uruchomić się ponownie w programie ładującym.</translation>
    </message>
    <message>
        <source>not a dotted IPv4 address: %1</source>
        <translation>to nie jest adres IPv4 w zapisie kropkowym: %1</translation>
    </message>
    <message>
        <source>Uploads the configuration interface of a firmware file to the exchange at IP over FTP.</source>
        <translation>Wysyła interfejs konfiguracyjny z pliku firmware do centrali o adresie IP przez FTP.</translation>
    </message>
    <message>
        <source>The whole update: finds the exchange by name, restarts it into its boot loader, programs it, starts it, finds it again and uploads its configuration interface. With several --exchange options or --all the exchanges are updated one after the other and a table of results ends the run.</source>
        <translation>Cała aktualizacja: wyszukuje centralę po nazwie, uruchamia ją ponownie w programie ładującym, programuje ją, uruchamia, wyszukuje ponownie i wysyła jej interfejs konfiguracyjny. Z kilkoma opcjami --exchange albo z --all centrale są aktualizowane jedna po drugiej, a na końcu pojawia się tabela wyników.</translation>
    </message>
    <message>
        <source>The exchange&apos;s name; repeat it for several exchanges.</source>
        <translation>Nazwa centrali; powtórz opcję dla kilku central.</translation>
    </message>
    <message>
        <source>Every exchange that answers one discovery pass (see --discover-time); listed and confirmed first unless --yes.</source>
        <translation>Każda centrala, która odpowie w jednym przebiegu wyszukiwania (zobacz --discover-time); najpierw wypisane i potwierdzone, chyba że podano --yes.</translation>
    </message>
    <message>
        <source>Do not ask before updating with --all.</source>
        <translation>Nie pytaj przed aktualizacją z --all.</translation>
    </message>
    <message>
        <source>Stop at the first exchange whose update fails.</source>
        <translation>Zatrzymaj się na pierwszej centrali, której aktualizacja się nie powiedzie.</translation>
    </message>
    <message>
        <source>How long --all collects replies (default 3000).</source>
        <translation>Jak długo --all zbiera odpowiedzi (domyślnie 3000).</translation>
    </message>
    <message>
        <source>How long to wait for the exchange or its loader (default %1).</source>
        <translation>Jak długo czekać na centralę lub jej program ładujący (domyślnie %1).</translation>
    </message>
    <message>
        <source>--chunk-timeout, --wait, --run-timeout and --discover-time need a number of milliseconds</source>
        <translation>--chunk-timeout, --wait, --run-timeout i --discover-time wymagają liczby milisekund</translation>
    </message>
    <message>
        <source>--exchange needs a name</source>
        <translation>--exchange wymaga nazwy</translation>
    </message>
    <message>
        <source>--all and --exchange do not go together</source>
        <translation>--all i --exchange wykluczają się wzajemnie</translation>
    </message>
    <message>
        <source>--exchange NAME (or --all) is required</source>
        <translation>wymagane jest --exchange NAZWA (albo --all)</translation>
    </message>
    <message>
        <source>--all asks before updating and there is no terminal to ask on; add --yes to update every exchange found</source>
        <translation>--all pyta przed aktualizacją, a nie ma terminala, na którym mogłoby zapytać; dodaj --yes, aby zaktualizować każdą znalezioną centralę</translation>
    </message>
    <message>
        <source>Looking for exchanges ...</source>
        <translation>Szukam central ...</translation>
    </message>
    <message>
        <source>%1 exchange(s) found:</source>
        <translation>Znalezione centrale: %1</translation>
    </message>
    <message>
        <source>Update all %1 with firmware %2?</source>
        <translation>Zaktualizować firmware %2 we wszystkich znalezionych centralach (%1)?</translation>
    </message>
    <message>
        <source>nothing updated</source>
        <translation>niczego nie zaktualizowano</translation>
    </message>
    <message>
        <source>== %1 of %2: %3 ==</source>
        <translation>== %1 z %2: %3 ==</translation>
    </message>
    <message>
        <source>%1 of %2 exchange(s) not updated</source>
        <translation>Nie zaktualizowano central: %1 z %2</translation>
    </message>
    <message>
        <source>--%1 must be a whole number of at least 0, not &apos;%2&apos;</source>
        <translation>--%1 musi być liczbą całkowitą nie mniejszą niż 0, a nie &apos;%2&apos;</translation>
    </message>
    <message>
        <source>no such file: %1</source>
        <translation>nie ma takiego pliku: %1</translation>
    </message>
    <message>
        <source>interrupted by %1; %2 was left as it was</source>
        <translation>przerwano sygnałem %1; plik %2 pozostał bez zmian</translation>
    </message>
    <message>
        <source>cannot open %1: not a WAV file the tool reads</source>
        <translation>nie można otworzyć %1: to nie jest plik WAV, który program czyta</translation>
    </message>
    <message>
        <source>the marks %1 to %2 ms do not lie within the %3 ms of %4</source>
        <translation>znaczniki od %1 do %2 ms nie mieszczą się w %3 ms pliku %4</translation>
    </message>
    <message>
        <source>cannot cut %1</source>
        <translation>nie można przyciąć %1</translation>
    </message>
    <message>
        <source>cannot make %1%2</source>
        <translation>nie można utworzyć %1%2</translation>
    </message>
    <message>
        <source>%1: 8000 Hz, 8 bits, mono, %2 ms (%3 to %4 ms of %5, gain +%6 dB)</source>
        <translation>%1: 8000 Hz, 8 bitów, mono, %2 ms (od %3 do %4 ms z %5, wzmocnienie +%6 dB)</translation>
    </message>
    <message>
        <source>%1: nearly silent (peak %2 dBFS): not normalised; check the microphone or record it again</source>
        <translation>%1: prawie cisza (szczyt %2 dBFS): nie znormalizowano; sprawdź mikrofon lub nagraj ponownie</translation>
    </message>
    <message>
        <source>%1: peak %2 dBFS, %3 clipped samples of %4</source>
        <translation>%1: szczyt %2 dBFS, próbek przesterowanych: %3 z %4</translation>
    </message>
    <message>
        <source>The WAV or MP3 file to start from.</source>
        <translation>Plik WAV lub MP3, od którego zacząć.</translation>
    </message>
    <message>
        <source>The message file to write.</source>
        <translation>Plik komunikatu do zapisania.</translation>
    </message>
    <message>
        <source>First millisecond to keep (default 0).</source>
        <translation>Pierwsza zachowana milisekunda (domyślnie 0).</translation>
    </message>
    <message>
        <source>Millisecond where the kept part ends (default: the end).</source>
        <translation>Milisekunda, na której kończy się zachowana część (domyślnie: koniec).</translation>
    </message>
    <message>
        <source>Converts every IN given into this folder, each to its name with &quot;.wav&quot;.</source>
        <translation>Konwertuje każdy podany IN do tego folderu, każdy pod swoją nazwą z &quot;.wav&quot;.</translation>
    </message>
    <message>
        <source>voice --out-dir DIR needs at least one IN (see norvane-cli voice --help)</source>
        <translation>voice --out-dir DIR wymaga co najmniej jednego IN (zobacz norvane-cli voice --help)</translation>
    </message>
    <message>
        <source>voice needs IN and OUT (see norvane-cli voice --help)</source>
        <translation>voice wymaga IN i OUT (zobacz norvane-cli voice --help)</translation>
    </message>
    <message>
        <source>--gain must lie between 0 and %1 dB</source>
        <translation>--gain musi mieścić się między 0 a %1 dB</translation>
    </message>
    <message>
        <source>--start (%1 ms) lies after --end (%2 ms)</source>
        <translation>--start (%1 ms) leży za --end (%2 ms)</translation>
    </message>
    <message>
        <source>no such folder: %1</source>
        <translation>nie ma takiego folderu: %1</translation>
    </message>
    <message>
        <source>%1 of %2 messages could not be made</source>
        <translation>Nie udało się utworzyć komunikatów: %1 z %2</translation>
    </message>
    <message>
        <source>settings file not found: %1</source>
        <translation>nie znaleziono pliku ustawień: %1</translation>
    </message>
    <message>
        <source>
Settings: no settings file found; every setting has its default.
</source>
        <translation>
Ustawienia: nie znaleziono pliku ustawień; obowiązują ustawienia domyślne.
</translation>
    </message>
    <message>
        <source>
Settings: %1
</source>
        <translation>
Ustawienia: %1
</translation>
    </message>
    <message>
        <source>no command given (see --help)</source>
        <translation>nie podano polecenia (zobacz --help)</translation>
    </message>
    <message>
        <source>unknown command %1 (see --help)</source>
        <translation>nieznane polecenie %1 (zobacz --help)</translation>
    </message>
    <message>
        <source>--settings needs a file name</source>
        <translation>--settings wymaga nazwy pliku</translation>
    </message>
    <message>
        <source>another device answers under the exchange&apos;s name: %1 (MAC %2); it is not the exchange that restarted and gets nothing</source>
        <translation>pod nazwą centrali odpowiada inne urządzenie: %1 (MAC %2); to nie jest ponownie uruchomiona centrala i nic nie dostanie</translation>
    </message>
    <message>
        <source>several devices answer under the name &quot;%1&quot;: %2; nothing was restarted. Pin the exchanges&apos; network with --interface NAME</source>
        <translation>pod nazwą &quot;%1&quot; odpowiada kilka urządzeń: %2; niczego nie uruchomiono ponownie. Wskaż sieć central opcją --interface NAZWA</translation>
    </message>
    <message>
        <source>Guide: %1
</source>
        <translation>Przewodnik: %1
</translation>
    </message>
    <message>
        <source> To finish, upload its configuration interface: %1</source>
        <translation> Aby dokończyć, wyślij jej interfejs konfiguracyjny: %1</translation>
    </message>
    <message>
        <source>from %1 on %2 dropped: the sender is on no network this PC asked</source>
        <translation>od %1 na %2 odrzucona: nadawca nie należy do żadnej sieci, o którą ten komputer pytał</translation>
    </message>
    <message>
        <source>from %1 dropped: the device list is full of exchanges that answer</source>
        <translation>od %1 odrzucona: lista urządzeń jest pełna central, które odpowiadają</translation>
    </message>
    <message>
        <source>from %1 dropped: that address already answers under %2 names</source>
        <translation>od %1 odrzucona: ten adres odpowiada już pod %2 nazwami</translation>
    </message>
    <message>
        <source>discovery reply</source>
        <translation>odpowiedź na wyszukiwanie</translation>
    </message>
    <message>
        <source>refusing to write %1: it is an input file, and inputs are only read</source>
        <translation>odmawiam zapisu %1: to plik wejściowy, a pliki wejściowe są tylko czytane</translation>
    </message>
    <message>
        <source>cannot write %1: it is a folder</source>
        <translation>nie można zapisać %1: to folder</translation>
    </message>
    <message>
        <source>cannot write %1: it is not a plain file (a FIFO or a device)</source>
        <translation>nie można zapisać %1: to nie jest zwykły plik (potok FIFO lub urządzenie)</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>nie można zapisać %1: %2</translation>
    </message>
    <message>
        <source>cannot make %1: the disk is full (%2)</source>
        <translation>nie można utworzyć %1: dysk jest pełny (%2)</translation>
    </message>
    <message>
        <source>%1 holds no sound; %2 was not written</source>
        <translation>%1 nie zawiera dźwięku; %2 nie został zapisany</translation>
    </message>
    <message>
        <source>the range %1 to %2 ms of %3 holds no sound; %4 was not written</source>
        <translation>zakres od %1 do %2 ms pliku %3 nie zawiera dźwięku; %4 nie został zapisany</translation>
    </message>
    <message>
        <source>Makes a voice message for the exchange from a WAV or MP3 file: keeps the part from --start to --end, applies the gain and writes OUT as WAV, 8000 Hz, 8 bits, mono (&quot;.wav&quot; is added to a name without an extension), normalised after the change to 8000 Hz so that no sample is clipped. IN is only read: an OUT that is an input (also through a link) is refused, as are folders, FIFOs and devices. With --out-dir, every IN becomes DIR/&lt;name&gt;.wav. Prints the peak level and the number of clipped samples of each result. Put -- before file names that start with a dash.</source>
        <translation>Tworzy komunikat głosowy centrali z pliku WAV lub MP3: zachowuje część od --start do --end, stosuje wzmocnienie i zapisuje OUT jako WAV, 8000 Hz, 8 bitów, mono (do nazwy bez rozszerzenia dodawane jest &quot;.wav&quot;), znormalizowany po zmianie na 8000 Hz, tak że żadna próbka nie jest przesterowana. IN jest tylko czytany: OUT, który jest plikiem wejściowym (także przez dowiązanie), jest odrzucany, podobnie jak foldery, potoki FIFO i urządzenia. Z --out-dir każdy IN staje się DIR/&lt;nazwa&gt;.wav. Wypisuje poziom szczytowy i liczbę próbek przesterowanych każdego wyniku. Przed nazwami plików zaczynającymi się od minusa wstaw --.</translation>
    </message>
    <message>
        <source>--start and --end are both %1 ms: that keeps no sound</source>
        <translation>--start i --end wynoszą oba %1 ms: nie zostaje żaden dźwięk</translation>
    </message>
    <message>
        <source>norvane\norvane-service.INI in %APPDATA%</source>
        <translation>norvane\norvane-service.INI w %APPDATA%</translation>
    </message>
    <message>
        <source>norvane/norvane-service.INI in
                    $XDG_CONFIG_HOME (~/.config), else in /etc/xdg</source>
        <translation>norvane/norvane-service.INI w
                    $XDG_CONFIG_HOME (~/.config), inaczej w /etc/xdg</translation>
    </message>
    <message>
        <source>Usage: norvane-cli [--settings FILE] COMMAND [options]

Service tool for the Norvane exchange, from a terminal.

Commands:
  discover [--watch] [--wait MS]   list the exchanges answering on the network
  info FILE.nvf                    show a firmware file&apos;s version, sizes and SHA-256, and check it
  program FILE.nvf [--chunk-timeout MS] [--wait-loader MS] [--run-timeout MS]
                                   write the firmware to an exchange in its boot loader
  restart IP                       restart the exchange at IP into its boot loader
  upload FILE.nvf IP               upload the configuration interface to the exchange at IP
  update FILE.nvf --exchange NAME  the whole update: restart, program, run, find again, upload
  update FILE.nvf --exchange A --exchange B ... | --all [--yes] [--stop-on-error]
                                   several exchanges, one after the other, then a table
  voice IN OUT [--gain N] [--start MS] [--end MS]
  voice --out-dir DIR IN... [--gain N] [--start MS] [--end MS]
                                   make exchange voice messages (WAV, 8 kHz, 8 bits, mono)
  history [--last N]               the last update attempts of the service record

Options:
  --settings FILE   read this settings file instead of the usual one: norvane-service.INI
                    beside norvane-service, else %1
  --interface NAME  send discovery and boot-loader queries out of this interface only
                    (default: every interface that is up; also [Net] Interface)
  -v, --verbose     show which interfaces each query went out on, and why one failed
  -h, --help        show this help; COMMAND --help shows a command&apos;s options

--interface and --verbose may also follow the command.
</source>
        <translation>Sposób użycia: norvane-cli [--settings PLIK] POLECENIE [opcje]

Program serwisowy centrali Norvane, z terminala.

Polecenia:
  discover [--watch] [--wait MS]   wypisz centrale odpowiadające w sieci
  info PLIK.nvf                    pokaż wersję, rozmiary i SHA-256 pliku firmware i sprawdź go
  program PLIK.nvf [--chunk-timeout MS] [--wait-loader MS] [--run-timeout MS]
                                   zapisz firmware do centrali w programie ładującym
  restart IP                       uruchom ponownie centralę o adresie IP w programie ładującym
  upload PLIK.nvf IP               wyślij interfejs konfiguracyjny do centrali o adresie IP
  update PLIK.nvf --exchange NAZWA cała aktualizacja: restart, programowanie, uruchomienie,
                                   ponowne wyszukanie, wysłanie interfejsu konfiguracyjnego
  update PLIK.nvf --exchange A --exchange B ... | --all [--yes] [--stop-on-error]
                                   kilka central, jedna po drugiej, na końcu tabela
  voice IN OUT [--gain N] [--start MS] [--end MS]
  voice --out-dir DIR IN... [--gain N] [--start MS] [--end MS]
                                   utwórz komunikaty głosowe centrali (WAV, 8 kHz, 8 bitów, mono)
  history [--last N]               ostatnie próby aktualizacji z historii serwisowej

Opcje:
  --settings PLIK   czytaj ten plik ustawień zamiast zwykłego: norvane-service.INI
                    obok norvane-service, inaczej %1
  --interface NAZWA wysyłaj zapytania wyszukiwania i programu ładującego tylko przez ten interfejs
                    (domyślnie: każdy aktywny interfejs; także [Net] Interface)
  -v, --verbose     pokaż, przez które interfejsy wyszło każde zapytanie i dlaczego któreś zawiodło
  -h, --help        pokaż tę pomoc; POLECENIE --help pokazuje opcje polecenia

--interface i --verbose mogą też stać po poleceniu.
</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (%2, MAC %3)</source>
        <translation>&quot;%1&quot; (%2, MAC %3)</translation>
    </message>
    <message>
        <source>the names of these exchanges differ only by blanks or control characters: %1; nothing was restarted. Give them names that differ in letters or digits</source>
        <translation>nazwy tych central różnią się tylko odstępami lub znakami sterującymi: %1; niczego nie uruchomiono ponownie. Nadaj im nazwy różniące się literami lub cyframi</translation>
    </message>
    <message>
        <source>refusing to write %1: its name differs from the input %2 only in letter case, which many file systems take for the same file; inputs are only read</source>
        <translation>odmawiam zapisu %1: jego nazwa różni się od pliku wejściowego %2 tylko wielkością liter, a wiele systemów plików uważa je za ten sam plik; pliki wejściowe są tylko czytane</translation>
    </message>
    <message>
        <source>%1 is too short: less than 1 ms of sound; %2 was not written</source>
        <translation>%1 jest za krótki: mniej niż 1 ms dźwięku; %2 nie został zapisany</translation>
    </message>
    <message>
        <source>cannot use %1: the name is not valid UTF-8; rename it or choose another</source>
        <translation>nie można użyć %1: nazwa nie jest poprawnym tekstem UTF-8; zmień ją lub wybierz inną</translation>
    </message>
    <message>
        <source>cannot make %1: the disk of the temporary folder %2 is full (TMPDIR)</source>
        <translation>nie można utworzyć %1: dysk folderu tymczasowego %2 jest pełny (TMPDIR)</translation>
    </message>
    <message>
        <source>cannot decode %1: the disk of the temporary folder %2 is full (TMPDIR); %3 was left as it was</source>
        <translation>nie można zdekodować %1: dysk folderu tymczasowego %2 jest pełny (TMPDIR); plik %3 pozostał bez zmian</translation>
    </message>
    <message>
        <source>cannot decode %1%2; %3 was left as it was</source>
        <translation>nie można zdekodować %1%2; plik %3 pozostał bez zmian</translation>
    </message>
    <message>
        <source>%1: the decoder clipped %2 samples (the source is louder than full scale)</source>
        <translation>%1: dekoder przesterował próbek: %2 (źródło jest głośniejsze niż pełna skala)</translation>
    </message>
    <message>
        <source>boot loader %1 answered while the exchange at %2 still answered discovery; it was not taken and nothing was sent to it (did the exchange take the restart command?)</source>
        <translation>program ładujący %1 odpowiedział, gdy centrala pod adresem %2 nadal odpowiadała na wyszukiwanie; nie został przyjęty i nic do niego nie wysłano (czy centrala przyjęła polecenie ponownego uruchomienia?)</translation>
    </message>
    <message>
        <source>Checking that the exchange answers at %1 ...</source>
        <translation>Sprawdzanie, czy centrala odpowiada pod adresem %1 ...</translation>
    </message>
    <message>
        <source>warning: restarting without confirmation, as --restart-unconfirmed asks: %1</source>
        <translation>uwaga: ponowne uruchomienie bez potwierdzenia, jak każe --restart-unconfirmed: %1</translation>
    </message>
    <message>
        <source> If you know that the device at %1 is the exchange, run the update again with --restart-unconfirmed.</source>
        <translation> Jeśli wiesz, że urządzenie pod adresem %1 jest centralą, uruchom aktualizację jeszcze raz z --restart-unconfirmed.</translation>
    </message>
    <message>
        <source>%1 (MAC %2, interface %3)</source>
        <translation>%1 (MAC %2, karta sieciowa %3)</translation>
    </message>
    <message>
        <source>two different boot loaders answered: %1 and %2; no program was sent to either. Disconnect the other device and start the update again.</source>
        <translation>odpowiedziały dwa różne programy ładujące: %1 i %2; nie wysłano programu do żadnego z nich. Odłącz obce urządzenie i ponów aktualizację.</translation>
    </message>
    <message>
        <source>answers come back to UDP port %1 on this PC; a firewall must let them in (see the guide: %2)</source>
        <translation>odpowiedzi wracają na port UDP %1 tego komputera; zapora musi je przepuszczać (zobacz przewodnik: %2)</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Extra loudness, 0 to 30 dB (default 0); a limiter holds the peaks below full scale instead of clipping them.</source>
        <translation>Dodatkowa głośność, od 0 do 30 dB (domyślnie 0); ogranicznik trzyma szczyty poniżej pełnej skali zamiast je obcinać.</translation>
    </message>
    <message>
        <source>two inputs would both become %1: %2 and %3</source>
        <translation>dwa pliki wejściowe dałyby ten sam plik %1: %2 i %3</translation>
    </message>
    <message>
        <source> If you know that it is the exchange&apos;s boot loader, run the update again with --restart-unconfirmed.</source>
        <translation> Jeśli wiesz, że to program ładujący centrali, uruchom aktualizację jeszcze raz z --restart-unconfirmed.</translation>
    </message>
    <message>
        <source>note: the exchange&apos;s data connection in active FTP mode never arrived (a firewall on this PC?); the configuration went in passive mode. [Ftp] Passive=1 starts so.</source>
        <translation>uwaga: połączenie danych od centrali w aktywnym trybie FTP nie dotarło (zapora na tym komputerze?); konfigurację wysłano w trybie pasywnym. [Ftp] Passive=1 od razu wybiera ten tryb.</translation>
    </message>
    <message>
        <source>  a copy run from a stick needs a rule, from a prompt run as administrator:</source>
        <translation>  kopia uruchamiana z pendrive&apos;a potrzebuje reguły, dodanej w wierszu polecenia uruchomionym jako administrator:</translation>
    </message>
    <message>
        <source>Restart the exchange even when the check just before the restart cannot confirm it (no answer at its address, or this PC&apos;s ARP table gives the address another MAC). Only when you know the device at that address is the exchange; the service record says so. Never when another device answers there or under the same name and MAC. It also goes on past the same doubt when the exchange found again is checked before the upload, and takes a boot loader whose address this PC&apos;s ARP table holds no entry for (never one the table gives another MAC).</source>
        <translation>Uruchom centralę ponownie także wtedy, gdy sprawdzenie tuż przed ponownym uruchomieniem jej nie potwierdza (brak odpowiedzi pod jej adresem albo tablica ARP tego komputera przypisuje temu adresowi inny MAC). Tylko gdy wiesz, że urządzenie pod tym adresem jest centralą; historia serwisowa to odnotuje. Nigdy, gdy odpowiada tam inne urządzenie albo inne pod tą samą nazwą i MAC. Przechodzi też dalej przy tej samej wątpliwości, gdy odnaleziona ponownie centrala jest sprawdzana przed wysłaniem konfiguracji, i przyjmuje program ładujący, dla którego adresu tablica ARP tego komputera nie ma wpisu (nigdy taki, któremu tablica przypisuje inny MAC).</translation>
    </message>
    <message>
        <source>%1 (MAC %2)</source>
        <translation>%1 (MAC %2)</translation>
    </message>
    <message>
        <source>the exchange &quot;%1&quot; (MAC %2) did not answer; another device answers under its name: %3; nothing was restarted</source>
        <translation>centrala &quot;%1&quot; (MAC %2) nie odpowiedziała; pod jej nazwą odpowiada inne urządzenie: %3; niczego nie uruchomiono ponownie</translation>
    </message>
</context>
<context>
    <name>ConfigUpload</name>
    <message>
        <source>Nie udało się przygotować sesji aktualizacji interfejsu konfiguracyjnego centrali</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uruchamianie narzędzia do aktualizacji interfejsu konfiguracyjnego centrali nie powiodło się</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proces aktualizacji interfejsu konfiguracyjnego został przerwany.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z powodu błędu interfejs konfiguracyjny nie został prawidłowo zaktualizowany</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interfejs konfiguracyjny został zaktualizowany pomyślnie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wystąpił błąd podczas aktualizacji interfejsu konfiguracyjnego centrali</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveryService</name>
    <message>
        <source>Brak połączenia z siecią: żadna karta sieciowa nie jest podłączona.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wyszukiwanie centrali w sieci Ethernet</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirewallPorts</name>
    <message>
        <source> Port %1 był zajęty (czy działa druga kopia programu serwisowego?), dlatego użyto portu %2, którego reguła Firewall dla portu %1 nie obejmuje.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odpowiedzi centrali przychodzą do tego komputera na porty UDP %1 (wyszukiwanie centrali) i %2 (program ładujący centrali).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>W systemie Windows: ustaw sieć central jako prywatną (Ustawienia → Sieć i Internet → Ethernet → Typ profilu sieciowego: Prywatna) albo zezwól programowi na dostęp w obu rodzajach sieci. Jeśli pytanie zapory o dostęp zamknięto bez zgody, zapora blokuje program: zainstaluj go ponownie z regułami zapory. Kopia uruchamiana z pendrive&apos;a nie ma reguł; dodaj je w wierszu polecenia uruchomionym jako administrator:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirmwareImage</name>
    <message>
        <source>Nie mogę otworzyć pliku Firmware Centrali</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Błąd odczytu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware nieprawidłowy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bajtów</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plik Firmware Centrali zmienił się od chwili wybrania. Wybierz go ponownie.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware zmieniony</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plik Firmware Centrali ma nieprawidłowy rozmiar lub format</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GainStage</name>
    <message>
        <source>Nie można odczytać %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 zmienił się w trakcie odczytu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie można zapisać %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Network</name>
    <message>
        <source>%1: no IPv4 address</source>
        <translation>%1: brak adresu IPv4</translation>
    </message>
    <message>
        <source>%1: sent</source>
        <translation>%1: wysłano</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>wysłano</translation>
    </message>
    <message>
        <source>%1: not up, or cannot broadcast</source>
        <translation>%1: nieaktywny albo nie obsługuje rozgłaszania</translation>
    </message>
    <message>
        <source>%1: not up, or cannot multicast</source>
        <translation>%1: nieaktywny albo nie obsługuje multiemisji</translation>
    </message>
</context>
<context>
    <name>ProgrammingSession</name>
    <message>
        <source>Error - System not in Loader Mode<byte value="xd"/>
<byte value="xd"/>
Wróć i ponów aktualizację oprogramowania</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja programu centrali nie powiodła się.<byte value="xd"/>
<byte value="xd"/>
Wróć i ponów aktualizację oprogramowania</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja programu centrali zakończona.<byte value="xd"/>
<byte value="xd"/>
Kliknij &apos;Dalej&apos;, aby uruchomić program centrali. Następnie centrala zostanie wyszukana w sieci w celu zaktualizowania jej interfejsu konfiguracyjnego.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceRecord</name>
    <message>
        <source>nie można utworzyć %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TWaveWizardPage</name>
    <message>
        <source>Szczyt: %1 dBFS, próbek przesterowanych: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pliki dźwiękowe WAV (*.wav);;Pliki dźwiękowe MP3 (*.mp3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pliki dźwiękowe (*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Czas nagrania: %1:%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%1 dB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransferFigures</name>
    <message>
        <source>.</source>
        <comment>decimal point</comment>
        <translation>,</translation>
    </message>
    <message>
        <source>%1 / %2 B, %3 KiB/s, %4 left, %5 resent</source>
        <translation>%1 / %2 B, %3 KiB/s, pozostało %4, powtórzone: %5</translation>
    </message>
    <message>
        <source>,</source>
        <comment>decimal point</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 / %2 B · %3 KiB/s · pozostało %4 · powtórzone: %5</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateFailure</name>
    <message>
        <source>Centrala %1 (port %2) nie przyjęła polecenia ponownego uruchomienia.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program ładujący centrali nie odpowiedział. Sprawdź, czy centrala przeszła w tryb programu ładującego (przytrzymaj przez 10 sek. przycisk RESET w centrali) i czy Firewall przepuszcza odpowiedzi centrali.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program centrali został zapisany, ale program ładujący nie potwierdził polecenia uruchomienia; centrala może już działać z nowym programem.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala nie odpowiedziała w sieci po aktualizacji: jej program jest zapisany, interfejs konfiguracyjny nie.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Przerwano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polecenie ponownego uruchomienia wysłane do %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala uruchamia program w wersji %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program ładujący %1 odpowiedział, gdy centrala %2 nadal odpowiadała w sieci, więc nie został przyjęty i nic do niego nie wysłano. Centrala mogła nie przyjąć polecenia ponownego uruchomienia.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie wysłano polecenia ponownego uruchomienia.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pod tą samą nazwą i tym samym adresem MAC odpowiadają urządzenia w dwóch miejscach: %1. Nie wiadomo, które z nich jest centralą, więc program nie wysłał nic żadnemu z nich.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala nie przestała odpowiadać pod adresem %1 po poleceniu ponownego uruchomienia, więc jej odpowiedzi nie można uznać za powrót z nowym programem. Sprawdź, które urządzenie zostało zaprogramowane; interfejs konfiguracyjny nie został wysłany.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nieznana</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (MAC %2, karta sieciowa %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; nie odpowiedziała pod adresem %2 tuż przed ponownym uruchomieniem.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pod adresem %1 odpowiada teraz inne urządzenie (&quot;%2&quot;, MAC %3) niż wybrana centrala &quot;%4&quot; (MAC %5).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; odpowiedziała pod adresem %2 przez inną kartę sieciową (%3) niż wcześniej (%4): ten adres prowadzi teraz do innej sieci.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; pod adresem %2 podaje MAC %3, ale według tablicy ARP tego komputera adres %2 należy do urządzenia o MAC %4. Może to być inne urządzenie, które podszywa się pod centralę.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>polecenie ponownego uruchomienia wysłano na decyzję technika, bez potwierdzenia centrali: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odpowiedziały dwa różne programy ładujące: %1 i %2. Nie wysłano programu do żadnego z nich. Odłącz obce urządzenie od sieci i ponów aktualizację.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie wysłano części konfiguracyjnej ani danych logowania FTP.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; nie odpowiedziała pod adresem %2 tuż przed wysłaniem konfiguracji.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>konfigurację wysłano na decyzję technika, bez potwierdzenia centrali: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jako program ładujący odpowiadało tylko urządzenie %1 o adresie MAC %2, a ponownie uruchomiona centrala %3 ma MAC %4. Nie zostało przyjęte i nic do niego nie wysłano; program ładujący centrali nie odpowiedział.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie wysłano do niego programu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program ładujący %1 odpowiedział, ale tablica ARP tego komputera nie podaje adresu MAC jego nadawcy, więc nie wiadomo, czy działa w centrali %2 (MAC %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>połączenie danych FTP od centrali (tryb aktywny) nie dotarło, konfigurację wysłano w trybie pasywnym</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>program ładujący przyjęto na decyzję technika: %1</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja interfejsu konfiguracyjnego</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pod nazwą &quot;%1&quot; odpowiada też inne urządzenie (%2, MAC %3); program go pomija.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie zapisano historii serwisowej: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Przerwano: okno zamknięte w trakcie aktualizacji</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizowana centrala: &quot;%1&quot; (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrale dostępne w sieci:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program centrali zaktualizowano do wersji %1.%2<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
Kliknij przycisk &apos;Zakończ&apos;, aby zamknąć aplikację.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trwa aktualizacja programu centrali.<byte value="xd"/>
Aktualizowana centrala: &quot;%1&quot; (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trwa aktualizacja programu centrali.<byte value="xd"/>
Aktualizowana centrala: bez nazwy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zaprogramowano już centralę. Czy chcesz zaprogramować ją jeszcze raz?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programowanie ukończone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Przerwano: powrót po zaprogramowaniu, interfejs konfiguracyjny nie zaktualizowany</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nazwy tych central różnią się tylko odstępami lub znakami sterującymi:<byte value="xd"/>
<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Nie wysłano polecenia ponownego uruchomienia. Nadaj centralom nazwy różniące się literami lub cyframi.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wybór centrali</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wybrano centralę &quot;%1&quot; (%2) do aktualizacji oprogramowania</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wybrane centrale zostaną zaktualizowane po kolei:<byte value="xd"/>
<byte value="xd"/>
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; (%2) nie odpowiada już w sieci. Nie wysłano polecenia ponownego uruchomienia.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; zmieniła adres z %2 na %3. Nie wysłano polecenia ponownego uruchomienia; wybierz ją jeszcze raz.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pod nazwą &quot;%1&quot; odpowiada więcej niż jedno urządzenie: %2. Nie wiadomo, które z nich jest centralą, więc nie wysłano polecenia ponownego uruchomienia. Odłącz lub wyłącz urządzenie, które nie jest centralą, albo ogranicz wyszukiwanie do karty sieciowej sieci central.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jeśli wiesz na pewno, że pod adresem %1 jest centrala &quot;%2&quot;, możesz mimo to wysłać polecenie ponownego uruchomienia. Zostanie to zapisane w historii serwisowej.<byte value="xd"/>
Czy wysłać polecenie mimo to?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Błąd komunikacji</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jeśli wiesz na pewno, że to program ładujący centrali &quot;%1&quot;, możesz go mimo to przyjąć. Zostanie to zapisane w historii serwisowej.<byte value="xd"/>
Czy przyjąć go mimo to?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plik Firmware Centrali Norvane (*.nvf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja centrali %1 z %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; (%2) przygotowana do aktualizacji</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala %1 przygotowana do aktualizacji</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BEZ NAZWY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprawdzanie centrali pod adresem %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trwa wyszukiwanie...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wykryto centralę.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kliknij &apos;Dalej&apos;, aby rozpocząć aktualizację interfejsu konfiguracyjnego centrali.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trwa programowanie. Zamknięcie programu serwisowego może w skrajnych przypadkach skutkować uszkodzeniem centrali.<byte value="xd"/>
Czy na pewno chcesz zamknąć program?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programowanie w trakcie...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie zaktualizowano modułu konfiguracyjnego centrali. Przerwanie aktualizacji może spowodować zablokowanie dostępu do konfiguracji centrali.<byte value="xd"/>
Czy na pewno chcesz zamknąć program?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala przygotowana do aktualizacji</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Czy chcesz przerwać proces aktualizacji?<byte value="xd"/>
Aby ponownie uruchomić centralę, konieczne będzie odłączenie jej od zasilania na 10 sek.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja oprogramowania w centrali jest niemożliwa, ponieważ program Firewall blokuje komunikację z programem serwisowym. Sprawdź ustawienia Firewall na swoim komputerze.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jeśli centrala jest na liście, wybierz ją i kliknij &apos;Dalej&apos;. Jeśli jej nie ma, zrestartuj ją przyciskiem &apos;Reset&apos; na panelu centrali lub odłączając zasilanie na kilka sekund.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja do wersji %1.%2:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot;: zaktualizowana</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot;: nie rozpoczęto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nieudane: %1 z %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kliknij przycisk &apos;Zakończ&apos;, aby zamknąć aplikację.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrala &quot;%1&quot; (%2, MAC %3) nie odpowiada już w sieci; została pominięta.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nie odpowiada w sieci</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VoiceChain</name>
    <message>
        <source>(interrupted)</source>
        <translation>(przerwano)</translation>
    </message>
    <message>
        <source>(ended after %1 ms)</source>
        <translation>(zakończono po %1 ms)</translation>
    </message>
    <message>
        <source>the converted file has %1 frames, not %2</source>
        <translation>liczba ramek przekonwertowanego pliku: %1 zamiast %2</translation>
    </message>
    <message>
        <source>Dekoder został zakończony sygnałem %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dekoder nie zapisał pliku WAV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zdekodowano tylko %1 s z %2 s: dekoder został przerwany albo plik jest uszkodzony</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WaveMessages</name>
    <message>
        <source>Nie mogę utworzyć nowego pliku dźwiękowego</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Błąd tworzenia pliku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie mogę zdekodować tego pliku dźwiękowego</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Błąd dekodowania pliku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie mogę otworzyć tego pliku dźwiękowego</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Błąd otwierania pliku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ustawienia przycięcia dźwięku nie zostaną zastosowane dopóki nie klikniesz przycisku &apos;Przytnij wg ustawień&apos;.<byte value="xd"/>
Czy przejść do następnego kroku edycji dźwięku i pominąć te ustawienia?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Przycinanie dźwięku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wystąpił błąd podczas przetwarzania pliku dźwiękowego</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Przetwarzanie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Następny krok tego kreatora przeniesie Ciebie do tworzenia nowego pliku dźwiękowego od początku.<byte value="xd"/>
Jeśli bieżący plik dźwiękowy nie został zapisany będzie on utracony. Czy rozpocząć pracę z nowym plikiem?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Koniec pracy nad plikiem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dźwięk został zapisany do wskazanej lokalizacji.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zapisywanie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wystąpił błąd podczas przetwarzania pliku dźwiękowego lub zapisywania do wskazanej lokalizacji.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Czy na pewno przyciąć dźwięk?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Początkowego znacznika nie można ustawić za końcowym znacznikiem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Złe ustawienia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Końcowego znacznika nie można ustawić przed początkowym znacznikiem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Podłącz mikrofon i spróbuj ponownie.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nagrywanie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Między znacznikami nie ma dźwięku: po przycięciu nie zostałoby nic. Ustaw znacznik końcowy za początkowym.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dźwięk jest pusty – nie ma czego przetwarzać. Nagraj go ponownie lub otwórz inny plik.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dźwięk jest za krótki (krótszy niż 1 ms) – nie ma czego przetwarzać. Nagraj go ponownie lub otwórz inny plik.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wybrany plik jest plikiem, z którego pochodzi ten dźwięk:<byte value="xd"/>
%1<byte value="xd"/>
Czy zastąpić go nowym komunikatem? Oryginału nie będzie można odzyskać.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wskazane miejsce jest folderem: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wskazane miejsce nie jest zwykłym plikiem (to potok lub urządzenie): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie można zapisać w %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brak miejsca na dysku folderu plików tymczasowych (TMPDIR): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brak miejsca na dysku: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dekoder przesterował próbek: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nie znaleziono mikrofonu – nagrywanie nie jest możliwe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nagranie jest prawie ciche – sprawdź mikrofon lub nagraj ponownie.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; nie jest poprawną liczbą całkowitą</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

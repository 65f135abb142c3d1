<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_GB">
<context>
    <name>FtpText</name>
    <message>
        <source>Usage: norvane-ftp [-p] -s:SCRIPT HOST [PORT]
Uploads files to an FTP server as SCRIPT says, printing the server&apos;s replies.

  -s:SCRIPT   the script (also -s:&quot;SCRIPT&quot; or -s SCRIPT): line 1 the user name,
              line 2 the password, then put &quot;FILE&quot;, binary, ascii and bye
  -p          passive mode (default: active, like the Windows ftp client)
  -h, --help  show this help

HOST is a dotted IPv4 address or a host name; PORT defaults to 21.
Exit status: 0 all files uploaded, 1 failed, 2 bad command line.
</source>
        <translation>Sposób użycia: norvane-ftp [-p] -s:SKRYPT HOST [PORT]
Wysyła pliki na serwer FTP według SKRYPTU i wypisuje odpowiedzi serwera.

  -s:SKRYPT   skrypt (także -s:&quot;SKRYPT&quot; lub -s SKRYPT): w 1. wierszu nazwa
              użytkownika, w 2. hasło, dalej put &quot;PLIK&quot;, binary, ascii i bye
  -p          tryb pasywny (domyślnie aktywny, jak w kliencie ftp Windows)
  -h, --help  pokaż tę pomoc

HOST to adres IPv4 w zapisie kropkowym lub nazwa hosta; PORT domyślnie 21.
Kod wyjścia: 0 wszystkie pliki wysłane, 1 błąd, 2 błędny wiersz poleceń.
</translation>
    </message>
    <message>
        <source>more than one script</source>
        <translation>więcej niż jeden skrypt</translation>
    </message>
    <message>
        <source>-s needs a script file</source>
        <translation>-s wymaga pliku skryptu</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>nieznana opcja %1</translation>
    </message>
    <message>
        <source>no script (-s:SCRIPT)</source>
        <translation>brak skryptu (-s:SKRYPT)</translation>
    </message>
    <message>
        <source>no host</source>
        <translation>brak hosta</translation>
    </message>
    <message>
        <source>too many arguments</source>
        <translation>za dużo argumentów</translation>
    </message>
    <message>
        <source>host %1 is neither a dotted IPv4 address nor a host name</source>
        <translation>host %1 nie jest ani adresem IPv4 w zapisie kropkowym, ani nazwą hosta</translation>
    </message>
    <message>
        <source>port %1 is not between 1 and 65535</source>
        <translation>port %1 nie mieści się w zakresie od 1 do 65535</translation>
    </message>
    <message>
        <source>put needs a file name</source>
        <translation>put wymaga nazwy pliku</translation>
    </message>
    <message>
        <source>put: missing closing quote</source>
        <translation>put: brak cudzysłowu zamykającego</translation>
    </message>
    <message>
        <source>put takes one file name</source>
        <translation>put przyjmuje jedną nazwę pliku</translation>
    </message>
    <message>
        <source>put takes one file name (quote a name with blanks)</source>
        <translation>put przyjmuje jedną nazwę pliku (nazwę ze spacjami ujmij w cudzysłów)</translation>
    </message>
    <message>
        <source>script has no user name on its first line</source>
        <translation>w pierwszym wierszu skryptu brak nazwy użytkownika</translation>
    </message>
    <message>
        <source>script has no password line</source>
        <translation>w skrypcie brak wiersza z hasłem</translation>
    </message>
    <message>
        <source>script line %1: %2</source>
        <translation>wiersz %1 skryptu: %2</translation>
    </message>
    <message>
        <source>%1 takes no argument</source>
        <translation>%1 nie przyjmuje argumentu</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>nieznane polecenie &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot read script %1</source>
        <translation>nie można odczytać skryptu %1</translation>
    </message>
    <message>
        <source>script %1 is too large</source>
        <translation>skrypt %1 jest za duży</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>nie można odczytać pliku %1</translation>
    </message>
    <message>
        <source>cannot start libcurl</source>
        <translation>nie można uruchomić biblioteki libcurl</translation>
    </message>
    <message>
        <source>cannot connect to %1 (%2)</source>
        <translation>nie można połączyć się z %1 (%2)</translation>
    </message>
    <message>
        <source>login refused (%1)</source>
        <translation>logowanie odrzucone (%1)</translation>
    </message>
    <message>
        <source>login failed: %1</source>
        <translation>logowanie nie powiodło się: %1</translation>
    </message>
    <message>
        <source>failed after login: %1</source>
        <translation>błąd po zalogowaniu: %1</translation>
    </message>
    <message>
        <source>transfer failed: %1: %2</source>
        <translation>przesyłanie nie powiodło się: %1: %2</translation>
    </message>
    <message>
        <source>transfer failed: %1: server replied %2</source>
        <translation>przesyłanie nie powiodło się: %1: serwer odpowiedział %2</translation>
    </message>
    <message>
        <source>transfer failed: %1: sent %2 of %3 bytes</source>
        <translation>przesyłanie nie powiodło się: %1: wysłano bajtów: %2 z %3</translation>
    </message>
    <message>
        <source>%1 (see --help)</source>
        <translation>%1 (zobacz --help)</translation>
    </message>
    <message>
        <source>transfer failed: %1: the data connection came from %2, not from the exchange at %3; nothing was sent to it</source>
        <translation>przesyłanie nie powiodło się: %1: połączenie danych przyszło z %2, a nie od centrali pod adresem %3; nic mu nie wysłano</translation>
    </message>
    <message>
        <source>no data connection came from the exchange in active mode (%1); trying passive mode</source>
        <translation>w trybie aktywnym centrala nie otworzyła połączenia danych (%1); próba w trybie pasywnym</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_GB">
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
        <source>Plik Firmware Centrali ma nieporawidłowy rozmiar lub format</source>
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
        <source>Aktualizacja programu centrali zakończona.<byte value="xd"/>
<byte value="xd"/>
Kliknij &apos;Dalej&apos; aby uruchomić program centrali. Następnie centrala zostanie wyszukana w sieci w celu zaktualizowania jej interfejsu konfiguracyjnego.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktualizacja programu centrali nie powiodła się.<byte value="xd"/>
<byte value="xd"/>
Wróć i ponów aktualizację oprogramowania</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceRecord</name>
    <message>
        <source>cannot make %1</source>
        <translation>nie można utworzyć %1</translation>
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
</TS>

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
</TS>

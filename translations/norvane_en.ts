<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pl_PL">
<context>
    <name>DeviceGridModel</name>
    <message>
        <source>L.p.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nazwa centrali</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP centrali</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC adres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ostatnio widziana: %1 (%2 s temu)</source>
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
    <name>TFormMain</name>
    <message>
        <source>Aktualizacja oprogramowania</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tworzenie plików komunikatów</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrale Norvane dostępne w sieci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O programie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centrale wykryte w sieci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kopiuj nazwę</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kopiuj adres IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kopiuj adres MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Otwórz stronę konfiguracji</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Podwójne kliknięcie na wybranej centrali przeniesie do okna konfiguracji tej centrali.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program serwisowy Norvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wersja </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sprawdź uaktualnienie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Historia serwisowa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plik ustawień: brak, obowiązują ustawienia domyślne</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plik ustawień:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program serwisowy centrali WWW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program serwisowy centrali Norvane</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormRestart</name>
    <message>
        <source>Ponowne uruchamianie centrali</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trwa ponowne uruchamianie centrali<byte value="xd"/>
<byte value="xd"/>
Proszę czekać...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

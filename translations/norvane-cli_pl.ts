<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_GB">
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
</TS>

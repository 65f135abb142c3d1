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
        <source>%1: cannot write beside it</source>
        <translation>%1: nie można zapisać obok tego pliku</translation>
    </message>
    <message>
        <source>the converted file has %1 frames, not %2</source>
        <translation>liczba ramek przekonwertowanego pliku: %1 zamiast %2</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>DiscMessage</name>
    <message>
        <location filename="../MessageArt.cpp" line="31"/>
        <source>This disc needs a newer system.</source>
        <translation>Diese Disc braucht ein neueres System.</translation>
    </message>
    <message>
        <location filename="../MessageArt.cpp" line="33"/>
        <source>It starts on Linux with the GNU C library %1 or later, such as %2 and newer versions.</source>
        <translation>Sie startet unter Linux mit der GNU-C-Bibliothek %1 oder neuer, etwa unter %2 und neueren Versionen.</translation>
    </message>
    <message>
        <location filename="../MessageArt.cpp" line="35"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>

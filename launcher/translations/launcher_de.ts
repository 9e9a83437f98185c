<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>rvt::launcher</name>
    <message>
        <location filename="../core/include/launcher/core/Texts.h" line="9"/>
        <source>Kelpa launching system V1.1</source>
        <translation>Kelpa-Startsystem V1.1</translation>
    </message>
    <message>
        <location filename="../core/include/launcher/core/Texts.h" line="10"/>
        <source>RvT.INI not found!</source>
        <translation>RvT.INI nicht gefunden!</translation>
    </message>
    <message>
        <location filename="../core/include/launcher/core/Texts.h" line="12"/>
        <source>I think Kelpa is not installed!<byte value="xd"/>Do you want to install the Kelpa codec?</source>
        <translation>Kelpa ist anscheinend nicht installiert!<byte value="xd"/>Möchten Sie den Kelpa-Codec installieren?</translation>
    </message>
    <message>
        <location filename="../core/include/launcher/core/Texts.h" line="13"/>
        <source>Codec Package not found !</source>
        <translation>Codec-Paket nicht gefunden !</translation>
    </message>
    <message>
        <location filename="../core/include/launcher/core/Texts.h" line="14"/>
        <source>Video not found !</source>
        <translation>Video nicht gefunden !</translation>
    </message>
    <message>
        <location filename="../core/include/launcher/core/Texts.h" line="15"/>
        <source>Player not found !</source>
        <translation>Abspielprogramm nicht gefunden !</translation>
    </message>
    <message>
        <location filename="../core/DescriptionText.cpp" line="70"/>
        <source>The movie description is too long to show: the box takes at most %1 MiB of text</source>
        <translation>Die Filmbeschreibung ist zu lang zum Anzeigen: das Feld fasst höchstens %1 MiB Text</translation>
    </message>
    <message>
        <location filename="../core/DescriptionText.cpp" line="72"/>
        <source>The movie description is too long to show: the box takes at most %1 bytes of text</source>
        <translation>Die Filmbeschreibung ist zu lang zum Anzeigen: das Feld fasst höchstens %1 Bytes Text</translation>
    </message>
</context>
<context>
    <name>rvt::launcher::TForm1</name>
    <message>
        <location filename="../Form1.cpp" line="72"/>
        <source>Movie title</source>
        <translation>Filmtitel</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="79"/>
        <source>Covers</source>
        <translation>Cover</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="80"/>
        <source>Movie info</source>
        <translation>Filminfo</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="82"/>
        <source>Install codec</source>
        <translation>Codec installieren</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="85"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="86"/>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="88"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location filename="../Form1.cpp" line="97"/>
        <source>Thumbnail</source>
        <translation>Vorschaubild</translation>
    </message>
</context>
<context>
    <name>rvt::launcher::TForm2</name>
    <message>
        <location filename="../Form2.cpp" line="29"/>
        <source>Covers</source>
        <translation>Cover</translation>
    </message>
    <message>
        <location filename="../Form2.cpp" line="36"/>
        <source>Front cover</source>
        <translation>Vorderseite</translation>
    </message>
    <message>
        <location filename="../Form2.cpp" line="37"/>
        <source>Back cover</source>
        <translation>Rückseite</translation>
    </message>
    <message>
        <location filename="../Form2.cpp" line="39"/>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>rvt::launcher::TForm3</name>
    <message>
        <location filename="../Form3.cpp" line="31"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location filename="../Form3.cpp" line="41"/>
        <source>If you have any questions:</source>
        <translation>Wenn Sie Fragen haben:</translation>
    </message>
    <message>
        <location filename="../Form3.cpp" line="43"/>
        <source>mail to :</source>
        <translation>Mail an :</translation>
    </message>
    <message>
        <location filename="../Form3.cpp" line="45"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>rvt::launcher::TForm4</name>
    <message>
        <location filename="../Form4.cpp" line="46"/>
        <source>Movie-info</source>
        <translation>Film-Info</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="56"/>
        <source>Playlength:</source>
        <translation>Spieldauer:</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="57"/>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="58"/>
        <source>Audio-Bitrate:</source>
        <translation>Audio-Bitrate:</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="59"/>
        <source>Director:</source>
        <translation>Regie:</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="60"/>
        <source>CD:</source>
        <translation>CD:</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="61"/>
        <source>Info:</source>
        <translation>Info:</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="62"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location filename="../Form4.cpp" line="66"/>
        <source>Movie title</source>
        <translation>Filmtitel</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>rvt::InOutError</name>
    <message>
        <location filename="../Translations.cpp" line="23"/>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="24"/>
        <source>Path not found</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="25"/>
        <source>Too many open files</source>
        <translation>Zu viele geöffnete Dateien</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="26"/>
        <source>File access denied</source>
        <translation>Dateizugriff verweigert</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="27"/>
        <source>Sharing violation</source>
        <translation>Freigabeverletzung</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="28"/>
        <source>Invalid numeric input</source>
        <translation>Ungültige numerische Eingabe</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="29"/>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <location filename="../Translations.cpp" line="30"/>
        <source>I/O error %1</source>
        <translation>E/A-Fehler %1</translation>
    </message>
</context>
<context>
    <name>rvt::platform::Dialogs</name>
    <message>
        <location filename="../Dialogs.cpp" line="35"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../Dialogs.cpp" line="36"/>
        <source>Confirm</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <location filename="../Dialogs.cpp" line="45"/>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <location filename="../Dialogs.cpp" line="46"/>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <location filename="../Dialogs.cpp" line="47"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../Dialogs.cpp" line="184"/>
        <source>%1
This file is set to read-only.
Try again with a different file name.</source>
        <translation>%1
Diese Datei ist schreibgeschützt.
Versuchen Sie es mit einem anderen Dateinamen.</translation>
    </message>
</context>
<context>
    <name>rvt::platform::Guard</name>
    <message>
        <location filename="../Guard.cpp" line="29"/>
        <source>Unknown exception</source>
        <translation>Unbekannte Ausnahme</translation>
    </message>
</context>
<context>
    <name>rvt::platform::Pictures</name>
    <message>
        <location filename="../PictureDecoders.cpp" line="66"/>
        <source>Picture is too large (%1 x %2 pixels)</source>
        <translation>Das Bild ist zu groß (%1 x %2 Pixel)</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="362"/>
        <source>Invalid GIF image: %1</source>
        <translation>Ungültiges GIF-Bild: %1</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="381"/>
        <source>Invalid GIF image: it holds no picture</source>
        <translation>Ungültiges GIF-Bild: es enthält kein Bild</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="404"/>
        <source>Invalid GIF image: it has no pixels</source>
        <translation>Ungültiges GIF-Bild: es hat keine Pixel</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="408"/>
        <source>Invalid GIF image: it has no colour table</source>
        <translation>Ungültiges GIF-Bild: es hat keine Farbtabelle</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="99"/>
        <location filename="../PictureDecoders.cpp" line="141"/>
        <location filename="../PictureDecoders.cpp" line="758"/>
        <source>Not enough memory for the picture</source>
        <translation>Nicht genug Speicher für das Bild</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="512"/>
        <source>Invalid bitmap image: it is no Windows bitmap</source>
        <translation>Ungültiges Bitmap-Bild: es ist keine Windows-Bitmap</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="518"/>
        <source>Invalid bitmap image: unknown header</source>
        <translation>Ungültiges Bitmap-Bild: unbekannter Kopf</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="520"/>
        <location filename="../PictureDecoders.cpp" line="568"/>
        <location filename="../PictureDecoders.cpp" line="590"/>
        <location filename="../PictureDecoders.cpp" line="619"/>
        <source>Invalid bitmap image: the file is cut short</source>
        <translation>Ungültiges Bitmap-Bild: die Datei ist abgeschnitten</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="539"/>
        <source>Invalid bitmap image: it has no pixels</source>
        <translation>Ungültiges Bitmap-Bild: es hat keine Pixel</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="542"/>
        <source>Invalid bitmap image: %1 bits per pixel</source>
        <translation>Ungültiges Bitmap-Bild: %1 Bit pro Pixel</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="549"/>
        <source>Invalid bitmap image: unsupported compression %1</source>
        <translation>Ungültiges Bitmap-Bild: nicht unterstützte Kompression %1</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="552"/>
        <source>Invalid bitmap image: run-length coding from the top down</source>
        <translation>Ungültiges Bitmap-Bild: Lauflängenkodierung von oben nach unten</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="740"/>
        <source>Invalid JPEG image: the file is empty</source>
        <translation>Ungültiges JPEG-Bild: die Datei ist leer</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="762"/>
        <source>Progressive JPEG picture is too large to decode (%1 x %2 pixels)</source>
        <translation>Progressives JPEG-Bild ist zu groß zum Dekodieren (%1 x %2 Pixel)</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="764"/>
        <source>JPEG picture is too large to decode (%1 x %2 pixels)</source>
        <translation>JPEG-Bild ist zu groß zum Dekodieren (%1 x %2 Pixel)</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="768"/>
        <source>Invalid JPEG image: %1</source>
        <translation>Ungültiges JPEG-Bild: %1</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="820"/>
        <source>Invalid icon image</source>
        <translation>Ungültiges Symbolbild</translation>
    </message>
    <message>
        <source>Invalid bitmap image</source>
        <translation type="vanished">Ungültiges Bitmap-Bild</translation>
    </message>
    <message>
        <source>Invalid icon image: the file is too large</source>
        <translation type="vanished">Ungültiges Symbolbild: die Datei ist zu groß</translation>
    </message>
    <message>
        <source>Invalid bitmap image: the file is too large</source>
        <translation type="vanished">Ungültiges Bitmap-Bild: die Datei ist zu groß</translation>
    </message>
    <message>
        <location filename="../PictureDecoders.cpp" line="827"/>
        <source>Invalid icon image: %1</source>
        <translation>Ungültiges Symbolbild: %1</translation>
    </message>
    <message>
        <source>Invalid bitmap image: %1</source>
        <translation type="vanished">Ungültiges Bitmap-Bild: %1</translation>
    </message>
    <message>
        <location filename="../Pictures.cpp" line="43"/>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unbekannte Bilddateierweiterung (.%1)</translation>
    </message>
    <message>
        <location filename="../Pictures.cpp" line="83"/>
        <source>Picture file is too large</source>
        <translation>Die Bilddatei ist zu groß</translation>
    </message>
    <message>
        <location filename="../Pictures.cpp" line="164"/>
        <source>Metafile pictures (.%1) cannot be shown on this system</source>
        <translation>Metadatei-Bilder (.%1) können auf diesem System nicht angezeigt werden</translation>
    </message>
    <message>
        <location filename="../Pictures.cpp" line="169"/>
        <source>Picture could not be decoded</source>
        <translation>Das Bild konnte nicht dekodiert werden</translation>
    </message>
</context>
</TS>

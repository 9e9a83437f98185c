#pragma once
// The editor's pictures, drawn with QPainter (kept in editor/resources).
#include <QImage>

namespace rvt::art {

QImage DrawEditorBackground();   // 442 x 457
QImage DrawEditorAbout();        // 295 x 218
QImage DrawNewDocumentIcon();    // 16 x 16
QImage DrawOpenFolderIcon();     // 16 x 16
QImage DrawArrowIntoPageIcon();  // 20 x 16
QImage DrawEditorIcon(int size = 48);

}  // namespace rvt::art

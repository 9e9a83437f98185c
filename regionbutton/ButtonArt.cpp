/*
 * Builds paths to the button pictures compiled in as Qt resources and loads them, registering
 * those resources once, from whichever thread asks first.
 */
#include "regionbutton/ButtonArt.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterButtonResources() {
    Q_INIT_RESOURCE(buttons);
}

void InitButtonArt() {
    static std::once_flag once;
    std::call_once(once, RegisterButtonResources);
}

QString ButtonArtPath(TButtonArt art, bool hover) {
    // Registers first, so each path handed out names a resource that exists.
    InitButtonArt();
    return QStringLiteral(":/buttons/%1_%2.bmp")
        .arg(QLatin1String(ButtonArtName(art)), hover ? QStringLiteral("hover") : QStringLiteral("idle"));
}

QImage LoadButtonArt(TButtonArt art, bool hover) {
    // A missing or unreadable resource gives a null image, not an error.
    return QImage(ButtonArtPath(art, hover));
}

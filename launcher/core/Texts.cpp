/*
 * Translates launcher texts in the "rvt::launcher" context their QT_TRANSLATE_NOOP marks use.
 */
#include "launcher/core/Texts.h"

#include <QCoreApplication>

namespace rvt::launcher {

QString Tr(const char* text) { return QCoreApplication::translate("rvt::launcher", text); }

}  // namespace rvt::launcher

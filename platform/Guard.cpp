#include "platform/Guard.h"

#include <QApplication>
#include <QWidget>
#include <new>

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "platform/Translations.h"

namespace rvt::platform {

QString ExceptionBoxText(const QString& message) {
    // Byte order: any non-ASCII last character has a last UTF-8 byte above '.'.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
    return message;
}

void Guarded(QWidget* owner, const std::function<void()>& handler) {
    QString text;
    try {
        handler();
        return;
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        text = ErrorText(e);
    } catch (...) {
        text = QCoreApplication::translate("rvt::platform::Guard", "Unknown exception");
    }
    QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
    IDialogs& dialogs = Platform().Dialogs();
    try {
        dialogs.ShowBox(parent, BoxKind::Exception, ExceptionBoxText(text));
    } catch (...) {
        // Nothing may cross the event loop, not even a failing box.
    }
}

}  // namespace rvt::platform

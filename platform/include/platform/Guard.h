#pragma once
// Every creation and event handler runs through Guarded(): an exception that
// escapes it is shown in the exception box, and the program runs on.
#include <QString>
#include <functional>

class QWidget;

namespace rvt::platform {

// The exception box text: "." appended when the last byte sorts above ".".
QString ExceptionBoxText(const QString& message);

// Runs `handler`; shows an escaping exception through Platform().Dialogs()
// with BoxKind::Exception, parented to `owner` (or the active window).
void Guarded(QWidget* owner, const std::function<void()>& handler);

}  // namespace rvt::platform

#pragma once
// Every creation and event handler runs through Guarded(): an exception that
// escapes it is shown in the exception box, and the program runs on.
#include <QString>
#include <functional>
#include <stdexcept>
#include <string_view>

class QWidget;

namespace rvt::platform {

// The exception box text: "." appended when the last byte sorts above ".".
QString ExceptionBoxText(const QString& message);

// Runs `handler`; shows an escaping exception through Platform().dialogs with
// BoxKind::Exception, parented to `owner` (or the active window).
void Guarded(QWidget* owner, const std::function<void()>& handler);

// Picture decoding errors (unknown extension, corrupt file, ...).
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rvt::platform

#pragma once
// Every creation and event handler runs through Guarded(): an exception that
// escapes it is shown in the exception box, and the program runs on.
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

namespace rvt::platform {

// The exception box text: "." appended when the last byte sorts above ".".
QString ExceptionBoxText(const QString& message);

// Runs `handler`; shows an escaping exception through Platform().Dialogs()
// with BoxKind::Exception, parented to `owner` (or the active window).
void Guarded(QWidget* owner, const std::function<void()>& handler);

// `owner`'s member `handler` as an event handler: called with any arguments
// (they are ignored), it runs the member through Guarded() with `owner` as
// the exception box's window. For controls with callback properties.
template <class Owner, class Method>
auto GuardedHandler(Owner* owner, Method handler) {
    return [owner, handler](auto&&...) { Guarded(owner, [owner, handler] { (owner->*handler)(); }); };
}

// Connects `signal` of `sender` to `owner`'s member `handler` through
// Guarded(); the signal's arguments are ignored.
template <class Sender, class Signal, class Owner, class Method>
QMetaObject::Connection ConnectGuarded(const Sender* sender, Signal signal, Owner* owner, Method handler) {
    return QObject::connect(sender, signal, owner,
                            [owner, handler] { Guarded(owner, [owner, handler] { (owner->*handler)(); }); });
}

}  // namespace rvt::platform

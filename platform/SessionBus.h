#pragma once
// The session bus the platform's services may use (private to platform/).
#include <QString>

namespace rvt::platform {

// The bus named by DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus;
// empty when there is none. Never an address that would start a bus.
QString SessionBusAddress();

}  // namespace rvt::platform

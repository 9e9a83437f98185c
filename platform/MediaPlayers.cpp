/*
 * Talks to media players over the session D-Bus through the MPRIS interfaces, on a private named
 * connection opened at the first call and closed with the object. Impl::Connect tries only once
 * and every later call reuses its answer. Impl::Call wraps one blocking method call with a timeout
 * and returns nullopt on any failure. PlayerNames lists the bus names under the MPRIS prefix, and
 * Query gathers one player's fullscreen state, current URL and owning process. SetFullscreen and
 * Fullscreen write and read the root interface's Fullscreen property through
 * org.freedesktop.DBus.Properties.
 */
#include "platform/MediaPlayers.h"

#include "SessionBus.h"

#include <sys/stat.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>

namespace rvt::platform {

namespace {

const QString kPlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kConnectionName = QStringLiteral("rvt-media-players");

// An a{sv} as it arrives, either bare or inside a variant.
QVariantMap ToMap(const QVariant& v) {
    // A Properties.Get reply wraps the map in a variant, while a GetAll reply carries it directly,
    // often still as a QDBusArgument that qdbus_cast has to demarshal.
    QVariant inner = v;
    if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    if (inner.userType() == qMetaTypeId<QDBusArgument>()) return qdbus_cast<QVariantMap>(inner.value<QDBusArgument>());
    return inner.toMap();
}

// Property values from Get, and those inside GetAll maps, arrive wrapped in QDBusVariant.
QVariant Unwrap(const QVariant& v) {
    if (v.userType() == qMetaTypeId<QDBusVariant>()) return v.value<QDBusVariant>().variant();
    return v;
}

}  // namespace

// An "autolaunch:" address would start a bus of its own, which is not ours to do.
QString SessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) return address.startsWith(QLatin1String("autolaunch:")) ? QString() : address;
    // Without the variable, the socket $XDG_RUNTIME_DIR/bus is used, but only when it exists and
    // is a socket.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return {};
    const QByteArray socket = runtime + "/bus";
    struct stat st {};
    if (::stat(socket.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    return QStringLiteral("unix:path=") + QString::fromLocal8Bit(socket);
}

struct MprisPlayers::Impl {
    // Connect's outcome, cached so that a missing bus is probed once per object.
    bool tried = false;
    bool connected = false;

    ~Impl() {
        // Only a connection this object opened is dropped, by its name.
        if (connected) QDBusConnection::disconnectFromBus(kConnectionName);
    }

    QDBusConnection Bus() { return QDBusConnection(kConnectionName); }

    bool Connect() {
        if (tried) return connected;
        tried = true;
        const QString address = SessionBusAddress();
        if (address.isEmpty()) return false;
        connected = QDBusConnection::connectToBus(address, kConnectionName).isConnected();
        // The name is released again when the connection failed.
        if (!connected) QDBusConnection::disconnectFromBus(kConnectionName);
        return connected;
    }

    // One call; nullopt when it failed or timed out.
    std::optional<QList<QVariant>> Call(const QString& service, const QString& path, const QString& interface,
                                        const QString& method, const QList<QVariant>& args, int timeoutMs) {
        // A timeout of zero or less is refused outright, so it never reaches Qt, where -1 would
        // fall back to the default timeout.
        if (!Connect() || timeoutMs <= 0) return std::nullopt;
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        const QDBusMessage reply = Bus().call(message, QDBus::Block, timeoutMs);
        // Error replies and timeouts both arrive as a message of another type.
        if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
        return reply.arguments();
    }

    std::optional<QVariant> Get(const std::string& busName, const QString& interface, const QString& property,
                                int timeoutMs) {
        const auto reply = Call(QString::fromStdString(busName), kObjectPath, kProperties, QStringLiteral("Get"),
                                {interface, property}, timeoutMs);
        if (!reply || reply->isEmpty()) return std::nullopt;
        return Unwrap(reply->at(0));
    }
};

MprisPlayers::MprisPlayers() : d_(std::make_unique<Impl>()) {}
MprisPlayers::~MprisPlayers() = default;

bool MprisPlayers::Available() { return d_->Connect(); }

// The names are sorted so their order does not depend on the bus; an unreachable bus gives an
// empty list.
std::vector<std::string> MprisPlayers::PlayerNames(int timeoutMs) {
    std::vector<std::string> names;
    const auto reply = d_->Call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"), {}, timeoutMs);
    if (!reply || reply->isEmpty()) return names;
    for (const QString& name : reply->at(0).toStringList())
        if (name.startsWith(kPlayerPrefix)) names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<MediaPlayerState> MprisPlayers::Query(const std::string& busName, int timeoutMs) {
    // A player that does not answer one call in time is not asked the rest.
    const QString service = QString::fromStdString(busName);
    const auto root =
        d_->Call(service, kObjectPath, kProperties, QStringLiteral("GetAll"), {kRootInterface}, timeoutMs);
    if (!root || root->isEmpty()) return std::nullopt;
    MediaPlayerState state;
    // Missing properties read as false through the empty QVariant.
    const QVariantMap properties = ToMap(root->at(0));
    state.canSetFullscreen = Unwrap(properties.value(QStringLiteral("CanSetFullscreen"))).toBool();
    state.fullscreen = Unwrap(properties.value(QStringLiteral("Fullscreen"))).toBool();

    const auto metadata = d_->Get(busName, kPlayerInterface, QStringLiteral("Metadata"), timeoutMs);
    if (!metadata) return std::nullopt;
    // A failed Metadata read fails the whole query; a player without "xesam:url" gives an empty
    // URL.
    state.url = Unwrap(ToMap(*metadata).value(QStringLiteral("xesam:url"))).toString().toStdString();

    // A failed PID lookup leaves pid at 0 rather than failing the query.
    state.pid = NameOwner(busName, timeoutMs);
    return state;
}

ProcessId MprisPlayers::NameOwner(const std::string& busName, int timeoutMs) {
    if (busName.empty()) return 0;
    const auto pid = d_->Call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                              {QString::fromStdString(busName)}, timeoutMs);
    // 0 stands for an owner that could not be found.
    return pid && !pid->isEmpty() ? ProcessId(pid->at(0).toUInt()) : 0;
}

bool MprisPlayers::SetFullscreen(const std::string& busName, bool on, int timeoutMs) {
    // True only when the player answered the Set with a reply; the value it took can be read back
    // with Fullscreen.
    return d_
        ->Call(QString::fromStdString(busName), kObjectPath, kProperties, QStringLiteral("Set"),
               {kRootInterface, QStringLiteral("Fullscreen"), QVariant::fromValue(QDBusVariant(on))}, timeoutMs)
        .has_value();
}

// nullopt when the player does not answer; a value that is not boolean reads as false.
std::optional<bool> MprisPlayers::Fullscreen(const std::string& busName, int timeoutMs) {
    const auto value = d_->Get(busName, kRootInterface, QStringLiteral("Fullscreen"), timeoutMs);
    if (!value) return std::nullopt;
    return value->toBool();
}

}  // namespace rvt::platform

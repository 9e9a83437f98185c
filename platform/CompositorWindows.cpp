/*
 * Asks the compositor that owns the org.kde.KWin bus name to make the windows of given processes
 * full screen, and reports a window's full-screen state. A private named bus connection is opened
 * lazily, once, and a virtual object is registered at the reply path. RequestFullScreen writes a
 * generated script to a temporary file, then loads and starts it through the compositor's
 * scripting interface. The script calls back into that object with a token and the ids of the
 * windows it handled; the caller polls for that answer within its time budget and then unloads the
 * script.
 */
#include "platform/CompositorWindows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QThread>
#include <QVariantMap>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <mutex>

#include "SessionBus.h"

namespace rvt::platform {

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
const QString kReplyPath = QStringLiteral("/org/rvtdisc/FullScreen");
const QString kReplyInterface = QStringLiteral("org.rvtdisc.FullScreen");
const QString kConnectionName = QStringLiteral("rvt-compositor");

// Takes the script's answer. QtDBus may hand it over on its own thread.
class ReplyObject : public QDBusVirtualObject {
public:
    // Describes the single Found method with two string arguments that the script calls.
    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.rvtdisc.FullScreen\"><method name=\"Found\">"
                              "<arg name=\"token\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"ids\" type=\"s\" direction=\"in\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves any other message unhandled by this object.
        if (message.interface() != kReplyInterface || message.member() != QLatin1String("Found")) return false;
        const QList<QVariant> args = message.arguments();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Answers are keyed by token so that separate requests do not mix; a message without
            // exactly two arguments is acknowledged but stored nowhere, and a repeated token
            // overwrites the earlier answer.
            if (args.size() == 2) replies_[args[0].toString()] = args[1].toString();
        }
        // A reply is sent only when the caller asked for one.
        if (!message.isReplyRequired()) return true;
        connection.send(message.createReply());
        return true;
    }
    // Removes the answer as it returns it, so each answer is taken at most once.
    std::optional<QString> Take(const QString& token) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = replies_.find(token);
        if (it == replies_.end()) return std::nullopt;
        QString ids = it->second;
        replies_.erase(it);
        return ids;
    }

private:
    // Guards replies_ between handleMessage and Take.
    std::mutex mutex_;
    std::map<QString, QString> replies_;
};

QVariantMap ToMap(const QVariant& v) {
    // The window-info map can arrive still wrapped as a QDBusArgument, which has to be
    // demarshalled; otherwise it converts directly.
    if (v.userType() == qMetaTypeId<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

}  // namespace

// Builds the script: pids {12, 34} become "var pids = [12, 34];". Only normal windows of those
// processes are switched to full screen, and their internal ids are sent back comma-joined under
// the token. The script uses windowList when the workspace has it, and clientList otherwise.
std::string FullScreenScript(const std::vector<ProcessId>& pids, const std::string& replyTo, const std::string& token) {
    std::string list;
    for (const ProcessId pid : pids) list += (list.empty() ? "" : ", ") + std::to_string(pid);
    // Only numbers and bus names go into the text: nothing from a disc.
    return "(function () {\n"
           "    var pids = [" + list + "];\n"
           "    var found = [];\n"
           "    var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
           "    for (var i = 0; i < windows.length; ++i) {\n"
           "        var w = windows[i];\n"
           "        if (pids.indexOf(w.pid) < 0 || !w.normalWindow) continue;\n"
           "        if (!w.fullScreen) w.fullScreen = true;\n"
           "        found.push(String(w.internalId));\n"
           "    }\n"
           "    callDBus(\"" + replyTo + "\", \"/org/rvtdisc/FullScreen\", \"org.rvtdisc.FullScreen\", \"Found\", \"" +
           token + "\", found.join(\",\"));\n"
           "})();\n";
}

// tried makes Connect a one-time attempt, so a failed connection is never retried; scripts numbers
// the requests to make their tokens unique.
struct KWinWindows::Impl {
    bool tried = false;
    bool connected = false;
    ReplyObject reply;
    int scripts = 0;

    ~Impl() {
        if (connected) {
            // The object is unregistered before the named connection is dropped.
            Bus().unregisterObject(kReplyPath);
            QDBusConnection::disconnectFromBus(kConnectionName);
        }
    }

    QDBusConnection Bus() { return QDBusConnection(kConnectionName); }

    bool Connect() {
        // After the first attempt, its result is returned again unchanged.
        if (tried) return connected;
        tried = true;
        const QString address = SessionBusAddress();
        if (address.isEmpty()) return false;
        connected = QDBusConnection::connectToBus(address, kConnectionName).isConnected();
        if (!connected) {
            // Qt keeps a named connection even when it failed, so the name is released here.
            QDBusConnection::disconnectFromBus(kConnectionName);
            return false;
        }
        // SingleNode serves only the exact reply path and no child paths.
        Bus().registerVirtualObject(kReplyPath, &reply, QDBusConnection::SingleNode);
        return true;
    }

    std::optional<QList<QVariant>> Call(const QString& path, const QString& interface, const QString& method,
                                        const QList<QVariant>& args, int timeoutMs, const QString& service = kKWin) {
        // A budget of zero or less means no call at all, so callers that pass their remaining time
        // stop once it is spent.
        if (!Connect() || timeoutMs <= 0) return std::nullopt;
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        const QDBusMessage answer = Bus().call(message, QDBus::Block, timeoutMs);
        // Errors and timeouts both give no value.
        if (answer.type() != QDBusMessage::ReplyMessage) return std::nullopt;
        return answer.arguments();
    }
};

KWinWindows::KWinWindows() : d_(std::make_unique<Impl>()) {}
KWinWindows::~KWinWindows() = default;

// Both calls share one budget: the bus daemon is asked first whether the name has an owner, and
// the scripting call gets what is left. With 1000 ms, if the first call takes 300 ms the second
// gets 700 ms, and if the first uses it all the second is never made.
bool KWinWindows::Available(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    const auto owner = d_->Call(QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                                QStringLiteral("NameHasOwner"), {kKWin}, timeoutMs,
                                QStringLiteral("org.freedesktop.DBus"));
    if (!owner || owner->isEmpty() || !owner->at(0).toBool()) return false;
    // Its scripting answers: any question will do.
    return d_
        ->Call(QStringLiteral("/Scripting"), kScripting, QStringLiteral("isScriptLoaded"),
               {QStringLiteral("rvt-probe")}, int(timeoutMs - t.elapsed()))
        .has_value();
}

std::optional<std::vector<std::string>> KWinWindows::RequestFullScreen(const std::vector<ProcessId>& pids,
                                                                       int timeoutMs) {
    // The script needs this connection's unique name for its answer, so the connection must exist
    // before the script is written.
    if (pids.empty() || !d_->Connect()) return std::nullopt;
    QElapsedTimer t;
    t.start();
    const auto left = [&] { return int(timeoutMs - t.elapsed()); };
    // The token is this process's id and a request counter, such as "4242-3", so every load gets
    // its own plugin name and its own answer.
    const QString token = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                          QString::number(++d_->scripts);
    const QString plugin = QStringLiteral("rvt-fullscreen-") + token;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/rvt-fullscreen-XXXXXX.js"));
    if (!file.open()) return std::nullopt;
    file.write(QByteArray::fromStdString(
        FullScreenScript(pids, d_->Bus().baseService().toStdString(), token.toStdString())));
    // Flushed so the compositor reads the whole script from the file, which stays on disk until
    // this function returns.
    file.flush();

    const auto loaded = d_->Call(QStringLiteral("/Scripting"), kScripting, QStringLiteral("loadScript"),
                                 {file.fileName(), plugin}, left());
    if (!loaded) return std::nullopt;
    std::optional<QString> ids;
    // A negative script id from loadScript means loading failed, so start is skipped and only the
    // unload follows.
    if (loaded->value(0).toInt() >= 0 &&
        d_->Call(QStringLiteral("/Scripting"), kScripting, QStringLiteral("start"), {}, left())) {
        // The answer comes as a call to us; only its delivery is handled here,
        // nothing else of the program's event loop.
        for (;;) {
            QCoreApplication::sendPostedEvents(&d_->reply, QEvent::MetaCall);
            // The loop stops on an answer or once the budget is spent, polling every 2 ms.
            if ((ids = d_->reply.Take(token)) || left() <= 0) break;
            QThread::msleep(2);
        }
    }
    // Gone again even when it never answered; the call is not bounded by
    // the caller's time, but by its own short one.
    d_->Call(QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"), {plugin}, 500);
    // No answer gives no value, which differs from an empty list: "" splits into no ids, meaning
    // the script ran but matched no window.
    if (!ids) return std::nullopt;
    std::vector<std::string> windows;
    for (const QString& id : ids->split(QLatin1Char(','), Qt::SkipEmptyParts)) windows.push_back(id.toStdString());
    return windows;
}

std::optional<bool> KWinWindows::IsFullScreen(const std::string& window, int timeoutMs) {
    const auto info = d_->Call(QStringLiteral("/KWin"), kKWin, QStringLiteral("getWindowInfo"),
                               {QString::fromStdString(window)}, timeoutMs);
    // No value means the state is unknown, which differs from false.
    if (!info || info->isEmpty()) return std::nullopt;
    const QVariantMap map = ToMap(info->at(0));
    if (map.isEmpty() || !map.contains(QStringLiteral("fullscreen"))) return std::nullopt;
    QVariant v = map.value(QStringLiteral("fullscreen"));
    // The value can arrive wrapped in a QDBusVariant and is unwrapped before being read as a bool.
    if (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    return v.toBool();
}

}  // namespace rvt::platform

#pragma once
// An X server of the test's own (Xvfb on a display it picks itself, with
// -noreset), and waiting for windows on it with xdotool. Needs a
// QCoreApplication.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace rvt::test {

class PrivateX {
public:
    explicit PrivateX(const QString& xvfb) {
        xvfb_.setProgram(xvfb);
        // -noreset: otherwise every connection after the last one closed stalls.
        xvfb_.setArguments({"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        xvfb_.start();
        if (!xvfb_.waitForStarted(10000)) return;
        QByteArray out;
        while (!out.contains('\n') && xvfb_.waitForReadyRead(15000)) out += xvfb_.readAllStandardOutput();
        if (out.contains('\n')) display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~PrivateX() {
        if (xvfb_.state() == QProcess::NotRunning) return;
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) {
            xvfb_.kill();
            xvfb_.waitForFinished(5000);
        }
    }
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;

    // ":N", or empty when the server did not start.
    const QString& Display() const { return display_; }

private:
    QProcess xvfb_;
    QString display_;
};

// Runs xdotool with `args` on the display in `env`; its output, trimmed.
inline QString Xdotool(const QString& xdotool, const QProcessEnvironment& env, const QStringList& args,
                       int timeoutMs = 30000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(xdotool, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The first mapped window with exactly this title, waiting up to `timeoutMs`;
// empty when none came.
inline QString WaitForWindow(const QString& xdotool, const QProcessEnvironment& env, const QString& title,
                             int timeoutMs = 20000) {
    const QString pattern = QStringLiteral("^%1$").arg(QRegularExpression::escape(title));
    const QString ids = Xdotool(xdotool, env, {"search", "--sync", "--onlyvisible", "--name", pattern}, timeoutMs);
    return ids.section(QLatin1Char('\n'), 0, 0);
}

}  // namespace rvt::test

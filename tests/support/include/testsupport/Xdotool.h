#pragma once
// Driving and waiting for windows on a test's own X server (PrivateX.h) with
// xdotool. Needs a QCoreApplication.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace rvt::test {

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

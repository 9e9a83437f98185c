#pragma once
// Starting a built disc under a private Xvfb and looking into the started
// launcher through /proc.
#include <signal.h>

#include <QFile>
#include <QTest>
#include <fstream>

#include "Support.h"
#include "testsupport/PrivateX.h"
#include "testsupport/Xdotool.h"

namespace rvt::disc::test {

inline const QString kMainCaption = QStringLiteral("Kelpa launching system V1.1");

// The files a process has mapped (the last field of /proc/PID/maps).
inline std::vector<std::string> MappedFiles(qint64 pid) {
    std::vector<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos) files.push_back(line.substr(slash));
    }
    return files;
}

// The mapped file whose path ends in `suffix`, or empty.
inline std::string MappedEndingIn(const std::vector<std::string>& files, const std::string& suffix) {
    for (const std::string& f : files)
        if (f.size() >= suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0) return f;
    return {};
}

// The process that owns a window (its _NET_WM_PID), or 0.
inline qint64 WindowPid(const QProcessEnvironment& env, const QString& window) {
    return rvt::test::Xdotool(QStringLiteral(RVT_XDOTOOL), env, {"getwindowpid", window}).toLongLong();
}

// Ends a process we started the launcher through, and whatever it became.
inline void EndProcess(QProcess& p, qint64 launcherPid) {
    if (launcherPid > 0) ::kill(pid_t(launcherPid), SIGTERM);
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(10000)) {
        if (launcherPid > 0) ::kill(pid_t(launcherPid), SIGKILL);
        p.kill();
        p.waitForFinished(5000);
    }
}

// Waits up to `ms` for `ready`.
template <class F>
bool WaitUntil(F ready, int ms) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

}  // namespace rvt::disc::test

// RVTLauncher: starts a movie disc from its root folder.
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "launcher/Form1.h"
#include "launcher/Launcher.h"
#include "platform/Desktop.h"
#include "platform/Services.h"

int main(int argc, char** argv) {
    using namespace rvt::launcher;
    QApplication app(argc, argv);
    rvt::platform::InitDesktop(app, QString::fromLatin1(kApplicationTitle));
    InitLauncherResources();
    // The program ends when the main window closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    rvt::platform::UseRealServices();

    TLauncher launcher;
    QObject::connect(launcher.Form1, &TForm1::MainWindowClosed, &app, &QCoreApplication::quit,
                     Qt::DirectConnection);
    launcher.Form1->ShowMain();
    // The icon is not needed for the first paint; it follows right after.
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(ProgramIconPath())); });
    return QApplication::exec();
}

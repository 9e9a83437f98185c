#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "launcher/core/Texts.h"
#include "platform/Desktop.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    rvt::platform::InitDesktop(app, QString::fromLatin1(rvt::launcher::kApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

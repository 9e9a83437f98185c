#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "launcher/core/Texts.h"
#include "platform/Desktop.h"

int main(int argc, char** argv) {
    // Listing the tests (at build time) needs no application, and so makes
    // no runtime folder outside the tests' own.
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    rvt::platform::InitDesktop(app, QString::fromLatin1(rvt::launcher::kApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}

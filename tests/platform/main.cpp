#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    // Listing the tests (at build time) needs no application, and so makes
    // no runtime folder outside the tests' own.
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // These tests need no screen; the X11 ones have their own binary.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The shell tests' default application lives in this folder. GIO reads
    // these once, so they are set before anything starts.
    setenv("XDG_DATA_HOME", RVT_TEST_XDG_DIR "/data", 1);
    setenv("XDG_CONFIG_HOME", RVT_TEST_XDG_DIR "/config", 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

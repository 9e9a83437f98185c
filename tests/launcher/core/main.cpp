#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// No widgets: a GUI application on the offscreen platform, for the fonts the
// artwork draws its words in. Listing the tests (at build time) needs none,
// and so makes no runtime folder outside the tests' own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// No widgets: a GUI application on the offscreen platform, for the fonts the
// artwork draws its words in.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

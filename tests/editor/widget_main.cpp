// The widget tests need one application object; it is made only when tests
// run, so listing them needs no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "EditorFixture.h"
#include "platform/Desktop.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "editor_widget_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        rvt::platform::InitDesktop(*app_, QStringLiteral("Inicreator"));
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace

void rvt::editor::test::EditorTest::TypeInto(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    // The first key replaces the selection, so a non-empty text is one edit
    // per character and never passes through an empty field.
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    // Key events carrying the text, so characters beyond Latin-1 can be typed.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}

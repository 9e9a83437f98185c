#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <memory>
#include <string>

#include "TestFiles.h"

#include "editor/EditorProgram.h"
#include "platform/Dialogs.h"
#include "testsupport/Fakes.h"
#include "platform/Services.h"

namespace rvt::editor::test {

// The three windows, in a temporary start directory, with the fake dialogs.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDialogs_ = platform::Platform().dialogs;
        platform::Platform().dialogs = &dialogs;
        savedCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        program = std::make_unique<EditorProgram>();
    }
    void TearDown() override {
        program.reset();
        std::filesystem::current_path(savedCwd_);
        platform::Platform().dialogs = savedDialogs_;
    }

    EditorDocument& doc() { return program->document; }
    TForm1& f1() { return program->form1; }
    TForm2& f2() { return program->form2; }
    TForm3& f3() { return program->form3; }

    // Opens `bytes` as `name` through the open dialog.
    void Open(const std::string& bytes, const std::string& name = "in.ini") {
        WriteBytes(dir / name, bytes);
        dialogs.fileAnswers.push_back(QString::fromStdString(dir / name));
        f1().BitBtn4->click();
    }
    // Saves through the save-as dialog into `name` and returns the bytes written.
    std::string SaveAs(const std::string& name = "out.ini") {
        dialogs.fileAnswers.push_back(QString::fromStdString(dir / name));
        f1().BitBtn5->click();
        return ReadBytes(dir / name);
    }
    // Types `text` over the whole contents of a field, as the user would.
    static void TypeInto(QLineEdit* e, const QString& text);

    int ExceptionBoxes() const {
        int n = 0;
        for (const auto& b : dialogs.boxes) n += b.kind == platform::BoxKind::Exception;
        return n;
    }

    TempDir dir;
    platform::FakeDialogs dialogs;
    std::unique_ptr<EditorProgram> program;

private:
    platform::IDialogs* savedDialogs_ = nullptr;
    std::filesystem::path savedCwd_;
};

}  // namespace rvt::editor::test

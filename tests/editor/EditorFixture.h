#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "editor/EditorProgram.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"

namespace rvt::editor::test {

// A fresh folder under $TMPDIR, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/rvt-editor-XXXXXX";
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sixteen lines joined with CR LF, each one ended.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// The file a fresh editor saves.
inline const std::string kFreshFile = Lines({"Moviename", "Video\\movie.avi", "", "", "", "",
                                             "Codec\\Kelpa311alpha.exe", "1", "1", "0", "", "",
                                             "Select Bitrate", "", "1 of 1", ""});

// A descriptor in the editor's own form, with the given lines 8 to 10 and 15.
inline std::string Descriptor(const std::string& kind, const std::string& full, const std::string& info = "0",
                              const std::string& disc = "2 of 3") {
    return Lines({"Title", "Video\\v.avi", "Covers\\front.jpg", "Covers\\back.gif", "thumb.jpg", "player.exe",
                  "Codec\\setup.exe", kind, full, info, "1:30:00", "English", "128 kbit/s", "Director X", disc,
                  "info.txt"});
}

// Line n (1-based) of a CR LF file.
inline std::string LineOf(const std::string& file, int n) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = file.find("\r\n", start) + 2;
    return file.substr(start, file.find("\r\n", start) - start);
}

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

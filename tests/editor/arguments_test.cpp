// IniCreator [FILE]: the editor works in FILE's folder, and opens FILE as the
// Open command opens a picked name.
#include <QFile>
#include <QLineEdit>
#include <QUrl>
#include <vector>

#include "EditorFixture.h"
#include "editor/Arguments.h"

namespace rvt::editor::test {
namespace {

// Builds a main()-style argv with the program name first and a null pointer last. The pointers
// reach into the strings of the by-value args, which live until TakeFileArgument returns. argc
// counts the name but not the null.
FileArgument Take(std::vector<std::string> args) {
    args.insert(args.begin(), "IniCreator");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return TakeFileArgument(int(args.size()), argv.data());
}

TEST_F(EditorTest, FileArgumentIsOpenedAndSaveWritesBackIntoIt) {
    const std::string file = Descriptor("1", "0");
    WriteBytes(dir / "disc/rvt.ini", file);
    const QString absolute = QString::fromStdString(dir / "disc/rvt.ini");
    const std::string uri = QUrl::fromLocalFile(absolute).toEncoded().toStdString();
    // A name relative to the scratch folder, where the editor runs, and the percent-encoded file
    // URI of the same file must both come back as that one absolute name, with no exit status.
    for (const std::string& given : {std::string("disc/rvt.ini"), uri}) {
        const FileArgument a = Take({given});
        EXPECT_EQ(a.exitStatus, std::nullopt);
        EXPECT_EQ(a.file, absolute) << given;
    }

    // Opening by name shows neither a file dialog nor a box, and the opened path becomes the
    // document's Save target.
    program->OpenFile(absolute);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Title"));
    EXPECT_EQ(f1().Document.DescriptorPath, absolute);

    TypeInto(f1().Edit1, QStringLiteral("Another title"));
    // Save writes straight into the opened file without asking for a name.
    f1().BitBtn3->click();
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    const std::string saved = ReadBytes(dir / "disc/rvt.ini");
    EXPECT_EQ(LineOf(saved, 1), "Another title");
    EXPECT_EQ(saved.substr(saved.find("\r\n")), file.substr(file.find("\r\n")));

    // The open dialog proposes the file next time, as after a pick.
    f1().BitBtn4->click();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].options.fileName, absolute);
}

TEST_F(EditorTest, FileArgumentKeepsTheBytesOfItsName) {
    // The editor runs in the scratch folder.
    for (const std::string& given : {std::string("caf\xe9.ini"), std::string("D\xfcsseldorf/rvt.ini"),
                                     dir / "caf\xe9.ini", std::string("file://") + dir.path.string() + "/caf%E9.ini"}) {
        // Expected bytes: a URI's %E9 decodes to the single byte \xe9 under the scratch folder, an
        // absolute name stays as given, and a relative one such as D\xfcsseldorf/rvt.ini is joined
        // to the scratch folder.
        const std::string expected = given.starts_with("file:") ? dir / "caf\xe9.ini"
                                     : given.starts_with('/')   ? given
                                                                : dir / given;
        const FileArgument a = Take({given});
        // localFile keeps the raw bytes, while file is their QFile::decodeName form, so names that
        // are not UTF-8 are not lost.
        EXPECT_EQ(a.localFile, expected) << given;
        EXPECT_EQ(a.file, QFile::decodeName(QByteArray::fromStdString(expected))) << given;
    }
}

TEST_F(EditorTest, FileArgumentThatCannotBeReadIsReportedAndTheEditorGoesOn) {
    // A missing file gives one Exception box and leaves the fresh texts in place. It still becomes
    // the Save target, so Save writes the fresh file under that name.
    program->OpenFile(QString::fromStdString(dir / "missing.ini"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, platform::BoxKind::Exception);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("File not found."));
    EXPECT_EQ(f1().Edit1->text(), QStringLiteral("Moviename"));
    f1().BitBtn3->click();
    EXPECT_EQ(ReadBytes(dir / "missing.ini"), kFreshFile);
}

TEST_F(EditorTest, FileArgumentsFolderIsWherePickedFilesAreStoredRelativeTo) {
    // Started in another folder, as from a file manager; a folder name that
    // is not UTF-8 shows as U+FFFD in the dialog's answer.
    for (const std::string& folder : {std::string("Sommerreise \xc3\x96sterreich"), std::string("D\xfcsseldorf")}) {
        // Each folder, one named in UTF-8 and one in Latin-1, gets a descriptor and an empty video
        // beside it.
        const std::string disc = dir / folder;
        WriteBytes(disc + "/rvt.ini", Descriptor("1", "0"));
        WriteBytes(disc + "/video/film.mp4", "");
        std::filesystem::create_directories(dir / "elsewhere");
        // Changing the process's current folder makes ../folder/rvt.ini relative to elsewhere, as
        // when a file manager starts the editor.
        std::filesystem::current_path(dir / "elsewhere");

        const FileArgument a = Take({"../" + folder + "/rvt.ini"});
        // nullopt means the file's folder was entered. A new program is then made and opened by
        // the raw local bytes, so its StartDir is that folder.
        ASSERT_EQ(EnterFileFolder(a), std::nullopt) << folder;
        program = std::make_unique<EditorProgram>();
        program->OpenLocalFile(a.localFile);
        EXPECT_EQ(doc().StartDir, disc);

        dialogs.fileAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(disc + "/video/film.mp4")));
        f1().BitBtn2->click();
        EXPECT_EQ(f1().Edit2->text(), QStringLiteral("video\\film.mp4")) << folder;
        f1().BitBtn3->click();
        EXPECT_EQ(LineOf(ReadBytes(disc + "/rvt.ini"), 2), "video\\film.mp4") << folder;
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
    }
}

TEST_F(EditorTest, FileArgumentInAFolderThatCannotBeEnteredEndsWithAnErrorBox) {
    const FileArgument a = Take({dir / "missing/rvt.ini"});
    // A folder that does not exist ends with status 1 and an Error box naming it, and the current
    // folder stays where it was.
    EXPECT_EQ(EnterFileFolder(a), 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, platform::BoxKind::Error);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
        QStringLiteral("The folder %1 of the descriptor cannot be opened: ").arg(QString::fromStdString(dir / "missing"))))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(std::filesystem::current_path(), dir.path);

    // Without FILE the editor stays where it was started.
    EXPECT_EQ(EnterFileFolder(Take({})), std::nullopt);
    EXPECT_EQ(std::filesystem::current_path(), dir.path);
}

TEST_F(EditorTest, WrongCommandLinesEndWithStatusTwo) {
    // An unknown option, two files and an empty name each end with status 2 and no file. No
    // argument at all is not an error.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"}, {"a.ini", "b.ini"}, {""}}) {
        const FileArgument a = Take(args);
        EXPECT_EQ(a.exitStatus, 2);
        EXPECT_EQ(a.file, std::nullopt);
    }
    EXPECT_EQ(Take({}).exitStatus, std::nullopt);
}

}  // namespace
}  // namespace rvt::editor::test

// RVTLauncher [DISC]: the disc folder becomes the working folder before the
// windows read anything; a folder that cannot be entered is told in a box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QUrl>
#include <vector>

#include "Support.h"
#include "launcher/Arguments.h"
#include "launcher/Form1.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::platform::BoxKind;

namespace {

// Builds the argv that main would receive: the program name first, then the arguments, then a null
// terminator. argc counts only the real entries. The strings in args own the characters and
// outlive the call.
std::optional<int> Enter(std::vector<std::string> args) {
    args.insert(args.begin(), "RVTLauncher");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return EnterDiscFolder(int(args.size()), argv.data());
}

class DiscArgument : public ::testing::TestWithParam<bool> {};

// The folder name contains a space. In the URI form, toEncoded carries it as %20, so the launcher
// must decode the URI before entering the folder.
TEST_P(DiscArgument, TheLauncherReadsTheDiscGivenAsFolderOrUri) {
    const bool asUri = GetParam();
    TempDir elsewhere;
    DiscFixture f;  // the current folder: an empty one
    const fs::path disc = elsewhere.path / "my disc";
    // The sample disc is copied away from the current folder. Its descriptor's relative paths
    // therefore resolve only if the argument really became the working folder.
    fs::copy(RVT_SAMPLE_DISC_DIR, disc, fs::copy_options::recursive);
    f.InstallCodec();

    const std::string arg =
        asUri ? QUrl::fromLocalFile(QString::fromStdString(disc.string())).toEncoded().toStdString() : disc.string();
    EXPECT_EQ(Enter({arg}), std::nullopt);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), disc));

    auto launcher = f.Start();
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
    EXPECT_EQ(launcher->Form1->Label1->text(), QStringLiteral("The Lighthouse Keeper"));
    EXPECT_TRUE(launcher->Form1->EzRgnBtn1->isEnabled());  // the covers, found by their relative paths
}

INSTANTIATE_TEST_SUITE_P(Launcher, DiscArgument, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Uri" : "Folder");
                         });

// A missing path and a path to a regular file both give exit code 1. In both cases the working
// folder is left unchanged and exactly one error box appears, whose text contains the path.
TEST(DiscArgument, AFolderThatCannotBeEnteredIsToldAndEndsTheProgram) {
    DiscFixture f;
    f.Write("rvt.ini", "here\r\n");
    for (const std::string& bad : {f.disc / "missing", f.disc / "rvt.ini"}) {
        f.fake.dialogs.boxes.clear();
        EXPECT_EQ(Enter({bad}), 1);
        EXPECT_TRUE(fs::equivalent(fs::current_path(), f.disc.path));
        ASSERT_EQ(f.fake.dialogs.boxes.size(), 1u);
        EXPECT_EQ(f.fake.dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_TRUE(f.fake.dialogs.boxes[0].text.contains(QString::fromStdString(bad))) << bad;
    }
}

// No argument means carry on, with nullopt. An unknown option or more than one argument gives exit
// code 2, with no box and no change of folder.
TEST(DiscArgument, NoArgumentKeepsTheWorkingFolderAndAWrongOneStopsQuietly) {
    DiscFixture f;
    EXPECT_EQ(Enter({}), std::nullopt);
    EXPECT_EQ(Enter({"--no-such-option"}), 2);
    EXPECT_EQ(Enter({"a", "b"}), 2);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), f.disc.path));
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
}

}  // namespace

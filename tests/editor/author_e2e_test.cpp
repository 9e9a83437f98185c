// The disc author's whole path on this machine: IniCreator opened on a
// folder's rvt.ini from another folder, the video picked through its
// dialog, Save; then rvt-disc build --iso, rvt-disc burn onto xorriso's
// stdio: pseudo-drive, and the burnt disc read back and compared with the
// folder. Under a private Xvfb managed by openbox, driven through XTest.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "XSession.h"

namespace rvt::editor::test {
namespace {

namespace fs = std::filesystem;

const char* const kMainTitle = "ZIV Idivove for 'Kelpa launching system'";
constexpr int kSaveX = 228, kSaveY = 372;   // "&Save"
constexpr int kVideoX = 224, kVideoY = 124;  // the video's "..." (BitBtn2)

struct Ran {
    int status = -1;
    std::string out;  // standard output and error
};

// Runs a command-line program to its end; its output goes through a file.
Ran Program(const std::vector<std::string>& argv, const std::string& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* f = std::freopen(log.c_str(), "w", stdout);
        if (f) ::dup2(::fileno(stdout), 2);
        std::vector<char*> v;
        for (const std::string& a : argv) v.push_back(const_cast<char*>(a.c_str()));
        v.push_back(nullptr);
        ::execv(v[0], v.data());
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadBytes(log)};
}

const char* ScratchBase() {
    fs::create_directories(RVT_X11_SCRATCH);
    return RVT_X11_SCRATCH;
}

TEST(AuthorsPath, FromAFolderOfMediaToABurntDisc) {
    rvt::test::ScopedEnv tmpdir{"TMPDIR", ScratchBase()};
    TempDir dir;
    XSession x{dir / "session"};
    ASSERT_TRUE(x.Ready()) << x.Failure();

    // The author's folder: pictures, a description and the video, with an
    // rvt.ini that names everything but the video yet.
    const fs::path sample = RVT_SAMPLE_DISC_DIR;
    const fs::path disc = dir / "Sommerreise";
    for (const char* file : {"thumb.jpg", "Covers/front.jpg", "Covers/back.gif", "description.txt"}) {
        fs::create_directories((disc / file).parent_path());
        fs::copy_file(sample / file, disc / file);
    }
    fs::create_directories(disc / "video");
    fs::copy_file(sample / "Video/lighthouse.avi", disc / "video/film.avi");
    const std::string file = (disc / "rvt.ini").string();
    // "Sommerreise – Grüße aus Österreich" in Windows-1252, as the editor writes it.
    WriteBytes(file, Lines({"Sommerreise \x96 Gr\xFC\xDF" "e aus \xD6sterreich", "", "Covers\\front.jpg",
                            "Covers\\back.gif", "thumb.jpg", "", "", "1", "1", "0", "0:01:00", "Deutsch",
                            "128 kbit/s", "R. V. Teller", "1 of 1", "description.txt"}));

    // IniCreator FILE, started elsewhere, as a file manager starts it.
    const std::string elsewhere = dir / "home";
    fs::create_directories(elsewhere);
    const std::string log = dir / "editor.log";
    pid_t editor = x.Start({"/usr/bin/env", "LC_ALL=C.UTF-8", "LANGUAGE=", RVT_INICREATOR_PATH, file}, elsewhere, log);
    const XWindow main = x.WaitReady(editor, kMainTitle);
    ASSERT_NE(main, 0u) << "the main window is not ready: " << ReadBytes(log);

    // The video through its dialog: the whole path typed into the name field.
    x.Click(main, kVideoX, kVideoY);
    const XWindow open = x.WaitReady(editor, "Open");
    ASSERT_NE(open, 0u) << "no open dialog ready";
    x.Key("ctrl+a");
    x.Type((disc / "video/film.avi").string());
    x.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return x.WindowsOf(editor, "Open").empty(); }, 20s));
    ASSERT_TRUE(WaitUntil([&] { return x.Focused(main); }, 10s)) << x.Describe(main);
    ASSERT_TRUE(x.Settled(main)) << x.Describe(main);
    x.Click(main, kSaveX, kSaveY);
    // Stored relative to the disc folder, where the launcher will look.
    const bool saved = WaitUntil([&] { return LineOf(ReadBytes(file), 2) != ""; }, 20s);
    const std::string shot = std::string(ScratchBase()) + "/authors-path.png";
    x.Screenshot(shot);
    XSession::Stop(editor);
    ASSERT_TRUE(saved) << "not saved; screen: " << shot << "\n" << ReadBytes(log);
    EXPECT_EQ(LineOf(ReadBytes(file), 2), "video\\film.avi");

    // The image: checked, built, summed up.
    const std::string iso = dir / "sommerreise.iso";
    const Ran build = Program({RVT_DISC_TOOL, "build", disc.string(), "--iso", iso}, dir / "build.log");
    std::cout << "rvt-disc build:\n" << build.out;
    ASSERT_EQ(build.status, 0) << build.out;
    EXPECT_NE(build.out.find("Label:  SOMMERREISE-GRUSSE_AUS_OSTERREIC (Joliet, as most systems show it: "
                             "\"Sommerreise \xE2\x80\x93 Gr\")"),
              std::string::npos)
        << build.out;

    // Burnt, verified, and read back as a reader of the disc would.
    const std::string drive = dir / "drive";
    const Ran burn = Program({RVT_DISC_TOOL, "burn", "--device", "stdio:" + drive, iso}, dir / "burn.log");
    std::cout << "rvt-disc burn:\n" << burn.out;
    ASSERT_EQ(burn.status, 0) << burn.out;
    const fs::path readBack = dir / "read-back";
    const Ran extract = Program({RVT_XORRISO, "-no_rc", "-osirrox", "on", "-indev", "stdio:" + drive, "-extract", "/",
                                 readBack.string()},
                                dir / "extract.log");
    ASSERT_EQ(extract.status, 0) << extract.out;
    std::size_t compared = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(disc)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = e.path().lexically_relative(disc);
        EXPECT_EQ(ReadBytes(readBack / rel), ReadBytes(e.path())) << rel;
        ++compared;
    }
    EXPECT_EQ(compared, 6u);
    for (const char* runtime : {"RVTLauncher", "autorun.sh", ".rvt/start.pack"})
        EXPECT_TRUE(fs::is_regular_file(readBack / runtime)) << runtime;
}

}  // namespace
}  // namespace rvt::editor::test

// rvt-disc check on a table of broken discs, its output forms and its
// command line; the name rules it applies.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "Support.h"
#include "disc/DiscNames.h"

namespace rvt::disc::test {
namespace {

// Runs the tool with "check" placed before the given arguments and returns its exit status and
// captured output, so each test only passes the options and the disc folder.
RunResult Check(const std::vector<QString>& args) {
    QStringList all{"check"};
    for (const QString& a : args) all << a;
    return RunProgram(QStringLiteral(RVT_DISC_TOOL), all);
}

struct Found {
    std::string file;
    std::string message;
};

// Reads the tool's JSON output: for kind "problem" it takes the "problems" array and, from each
// entry, its "file" and its "problem" text. If the output is not JSON or has no such array, the
// result is simply empty.
std::vector<Found> Findings(const RunResult& run, const char* kind) {
    std::vector<Found> found;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    const QString key = QString::fromLatin1(kind) + QLatin1Char('s');
    for (const QJsonValue& v : root.value(key).toArray())
        found.push_back({v["file"].toString().toStdString(), v[kind].toString().toStdString()});
    return found;
}

std::vector<Found> Problems(const RunResult& run) { return Findings(run, "problem"); }
std::vector<Found> Warnings(const RunResult& run) { return Findings(run, "warning"); }

// True when some finding names exactly this file and its message contains the given text; an empty
// text accepts any message for that file.
bool Has(const std::vector<Found>& found, const std::string& file, const std::string& contains) {
    return std::any_of(found.begin(), found.end(),
                       [&](const Found& p) { return p.file == file && p.message.find(contains) != std::string::npos; });
}

// Line numbers are 1-based, as in the descriptor: Replace(lines, 8, "one") sets lines[7]. The line
// must already exist in the vector.
void Replace(std::vector<std::string>& lines, std::size_t line, const std::string& value) { lines[line - 1] = value; }

// Each case starts from a freshly made good disc and breaks one thing; an empty file means the
// problem is reported against the disc folder itself.
struct BrokenDisc {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    std::string file;      // the problem's file
    std::string contains;  // a part of what it says
};

// A good disc must pass in both output forms: JSON with an empty problem list and fitsCd set, and
// text made of a single summary line.
TEST(DiscCheck, GoodDiscIsClean) {
    TempDir work;
    MakeGoodDisc(work.path);
    const RunResult json = Check({"--json", Q(work.path)});
    EXPECT_EQ(json.status, 0) << json.out << json.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_TRUE(root.value("problems").toArray().isEmpty()) << json.out;
    EXPECT_TRUE(root.value("fitsCd").toBool());

    // Text: only the size line.
    const RunResult text = Check({Q(work.path)});
    EXPECT_EQ(text.status, 0);
    // The summary starts with the disc path, then the problem count and a semicolon; a disc with
    // warnings uses a comma there instead.
    EXPECT_NE(text.out.find(work.path.string() + ": 0 problems; "), std::string::npos) << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 1) << text.out;
}

// Every case must make check exit with 1 and report a problem against the named file. Files are
// named with backslashes, as the descriptor stores them, not as they lie in the folder.
TEST(DiscCheck, FindsWhatTheLauncherStumblesOn) {
    const BrokenDisc cases[] = {
        {"no descriptor", [](const fs::path& d) { fs::remove(d / "rvt.ini"); }, "rvt.ini", "RvT.INI not found!"},
        {"number line not an integer",
         [](const fs::path& d) {
             auto lines = GoodLines();
             Replace(lines, 8, "one");
             WriteDescriptor(d, lines);
         },
         "rvt.ini", "Invalid numeric input at PlayerKind"},
        {"video missing", [](const fs::path& d) { fs::remove(d / "Video/movie.avi"); }, "Video\\movie.avi",
         "Video not found !"},
        {"video only in another letter case",
         [](const fs::path& d) { fs::rename(d / "Video/movie.avi", d / "Video/MOVIE.AVI"); }, "Video\\movie.avi",
         "other letter case"},
        {"thumbnail of an unknown kind",
         [](const fs::path& d) {
             auto lines = GoodLines();
             Replace(lines, 5, "thumb.png");
             WriteDescriptor(d, lines);
             // The thumbnail file is created so that it exists; the complaint must then be about
             // its extension alone.
             WriteBytes((d / "thumb.png").string(), "\x89PNG");
         },
         "thumb.png", "Unknown picture file extension (.png)"},
        {"thumbnail truncated",
         [](const fs::path& d) {
             const std::string jpeg = ReadBytes((d / "thumb.jpg").string());
             // Keeps the first two thirds of the good JPEG, e.g. 3000 bytes become 2000, so the
             // image starts validly but breaks off.
             WriteBytes((d / "thumb.jpg").string(), jpeg.substr(0, jpeg.size() * 2 / 3));
         },
         "thumb.jpg", "decodes only partly"},
        {"back cover not a GIF", [](const fs::path& d) { WriteBytes((d / "Covers/back.gif").string(), "GIF89a?"); },
         "Covers\\back.gif", "Invalid GIF image"},
        {"description missing", [](const fs::path& d) { fs::remove(d / "info.txt"); }, "info.txt", "no description"},
        {"other player missing",
         [](const fs::path& d) {
             auto lines = GoodLines();
             // A player kind of 3 with a player path that the disc does not have.
             Replace(lines, 6, "Player\\play.exe");
             Replace(lines, 8, "3");
             WriteDescriptor(d, lines);
         },
         "Player\\play.exe", "Player not found !"},
        {"Play opens nothing",
         [](const fs::path& d) {
             auto lines = GoodLines();
             // Player kind 2 with the rest of the good descriptor, which the check reports as a
             // Play button that opens nothing.
             Replace(lines, 8, "2");
             WriteDescriptor(d, lines);
         },
         "rvt.ini", "Play opens nothing"},
        {"video outside the disc",
         [](const fs::path& d) {
             auto lines = GoodLines();
             // The ".." climbs above the disc's root, so the path is rejected before any lookup of
             // the file.
             Replace(lines, 2, "..\\movie.avi");
             WriteDescriptor(d, lines);
         },
         "..\\movie.avi", "outside the disc"},
        {"name Joliet cannot hold",
         [](const fs::path& d) {
             auto lines = GoodLines();
             Replace(lines, 2, "Video\\what?.avi");
             WriteDescriptor(d, lines);
             fs::rename(d / "Video/movie.avi", d / "Video/what?.avi");
         },
         "Video\\what?.avi", "Joliet"},
        {"name plain ISO 9660 cannot hold",
         [](const fs::path& d) {
             auto lines = GoodLines();
             // A hyphen is allowed by Joliet but not by plain ISO 9660, as the name tests below
             // also expect.
             Replace(lines, 2, "Video\\my-movie.avi");
             WriteDescriptor(d, lines);
             fs::rename(d / "Video/movie.avi", d / "Video/my-movie.avi");
         },
         "Video\\my-movie.avi", "plain ISO 9660"},
        {"too large for a DVD",
         [](const fs::path& d) {
             // Sparse: the size counts, the blocks are not written.
             WriteBytes((d / "Video/extra.bin").string(), "");
             // 5,000,000,000 bytes is more than the check accepts for a DVD; the problem has no
             // file, so it is reported against the disc folder.
             fs::resize_file(d / "Video/extra.bin", 5'000'000'000ull);
         },
         "", "too large for a DVD"},
    };
    for (const BrokenDisc& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        const fs::path disc = work.path / "disc";
        MakeGoodDisc(disc);
        c.breakIt(disc);
        const RunResult run = Check({"--json", Q(disc)});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        // An empty expected file stands for the disc folder's own path, the form the tool uses for
        // whole-disc problems.
        const std::string file = c.file.empty() ? disc.string() : c.file;
        EXPECT_TRUE(Has(Problems(run), file, c.contains)) << run.out;
    }
}

// Codec installer faults must never fail the check: exit 0 and no problems, but a warning with the
// case's text plus "Codec Package not found !" for the same file, in JSON and in text.
TEST(DiscCheck, CodecInstallerFindingsAreOnlyWarnings) {
    const BrokenDisc cases[] = {
        {"codec installer not named",
         [](const fs::path& d) {
             auto lines = GoodLines();
             // An empty CodecSetup line with the Codec folder removed too; the warning is then
             // reported against rvt.ini.
             Replace(lines, 7, "");
             WriteDescriptor(d, lines);
             fs::remove_all(d / "Codec");
         },
         "rvt.ini", "CodecSetup is empty: "},
        {"the editor's default, not on the disc",
         [](const fs::path& d) {
             auto lines = GoodLines();
             // Names an installer that the good disc does not contain.
             Replace(lines, 7, "Codec\\Kelpa311alpha.exe");
             WriteDescriptor(d, lines);
         },
         "Codec\\Kelpa311alpha.exe", "the editor's default"},
        {"codec installer outside the disc",
         [](const fs::path& d) {
             auto lines = GoodLines();
             Replace(lines, 7, "..\\setup.exe");
             WriteDescriptor(d, lines);
         },
         "..\\setup.exe", "outside the disc"},
    };
    for (const BrokenDisc& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        MakeGoodDisc(work.path);
        c.breakIt(work.path);
        const RunResult json = Check({"--json", Q(work.path)});
        EXPECT_EQ(json.status, 0) << json.out << json.err;
        EXPECT_TRUE(Problems(json).empty()) << json.out;
        EXPECT_TRUE(Has(Warnings(json), c.file, c.contains)) << json.out;
        EXPECT_TRUE(Has(Warnings(json), c.file, "Codec Package not found !")) << json.out;

        const RunResult text = Check({Q(work.path)});
        EXPECT_EQ(text.status, 0);
        // Text warnings are written as the file, then ": warning: ".
        EXPECT_NE(text.out.find(c.file + ": warning: "), std::string::npos) << text.out;
        EXPECT_NE(text.out.find(": 0 problems, "), std::string::npos) << text.out;
    }
}

// A missing video is reported together with a hint about where the folder actually holds a file of
// that name and how the stored path went wrong.
TEST(DiscCheck, NamesAMissingFileWhereTheFolderHasIt) {
    struct Case {
        const char* name;
        std::string stored;  // line 2, the video
        std::string onDisc;  // where the folder has it
        std::string says;    // a part of the problem
    };
    const Case cases[] = {
        {"stored from the editor's start folder", "Filme\\Sommerreise\\video\\film.mp4", "video/film.mp4",
         "; the folder has \"video/film.mp4\" (stored relative to the folder IniCreator was started in; the "
         "descriptor should say \"video\\film.mp4\")"},
        {"letter case differs too", "filme\\VIDEO\\Film.mp4", "video/film.mp4",
         "the folder has \"video/film.mp4\" (stored relative to the folder IniCreator was started in"},
        {"stored whole", "/home/author/Filme/video/film.mp4", "video/film.mp4",
         "the folder has \"video/film.mp4\" (stored with its full path on the author's machine"},
        {"same name, other folder", "Video\\film.mp4", "Clips/film.mp4",
         "the folder has \"Clips/film.mp4\" (a file of that name in another folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        MakeGoodDisc(work.path);
        auto lines = GoodLines();
        Replace(lines, 2, c.stored);
        WriteDescriptor(work.path, lines);
        fs::remove(work.path / "Video/movie.avi");
        // The real file is put where the case says; a decoy of the same name goes deeper in. For
        // "Filme\Sommerreise\video\film.mp4" the folder's "video/film.mp4" matches two trailing
        // parts, the decoy only "film.mp4", so the hint must name "video/film.mp4".
        WriteBytes((work.path / c.onDisc).string(), "RIFF0000AVI LIST");
        // A file of the same name deeper in: the longer match wins.
        WriteBytes((work.path / "extras/old/film.mp4").string(), "RIFF0000AVI LIST");
        const RunResult run = Check({"--json", Q(work.path)});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(Has(Problems(run), c.stored, "VideoFile is missing: Play shows \"Video not found !\"")) << run.out;
        EXPECT_TRUE(Has(Problems(run), c.stored, c.says)) << run.out;
    }
}

TEST(DiscCheck, DisabledInformationNeedsNoDescription) {
    TempDir work;
    MakeGoodDisc(work.path);
    auto lines = GoodLines();
    Replace(lines, 10, "1");
    WriteDescriptor(work.path, lines);
    fs::remove(work.path / "info.txt");
    const RunResult run = Check({Q(work.path)});
    EXPECT_EQ(run.status, 0) << run.out;
}

// Two faults give two lines, each starting with the file as the descriptor names it, and a summary
// counting 2 problems.
TEST(DiscCheck, TextHasOneLinePerProblemNamingTheFile) {
    TempDir work;
    MakeGoodDisc(work.path);
    fs::remove(work.path / "Video/movie.avi");
    fs::remove(work.path / "info.txt");
    const RunResult run = Check({Q(work.path)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Video\\movie.avi: VideoFile is missing: Play shows \"Video not found !\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("info.txt: DescriptionFile is missing: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(": 2 problems; "), std::string::npos) << run.out;
}

// Every malformed command line must exit with 2 and print usage on stderr, while --help prints it
// on stdout with exit 0 and --version prints the name and version only.
TEST(DiscCheck, WrongUsageExitsWithTwo) {
    TempDir work;
    // A plain file and a missing path cover the two ways a check target can fail to be a folder.
    WriteBytes(work / "file", "x");
    const std::vector<QStringList> wrong = {
        {},
        {"inspect", "x"},
        {"check"},
        {"check", "a", "b"},
        {"check", "--bogus", Q(work.path)},
        {"check", Q(work / "file")},
        {"check", Q(work / "missing")},
        {"build", Q(work.path)},
        {"build", "--zisofs", Q(work.path), Q(work / "out")},
        {"build", Q(work.path), "--iso"},
        {"check", "--force", Q(work.path)},
    };
    for (const QStringList& args : wrong) {
        const RunResult run = RunProgram(QStringLiteral(RVT_DISC_TOOL), args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("Usage: rvt-disc"), std::string::npos) << args.join(' ').toStdString();
    }
    const RunResult help = RunProgram(QStringLiteral(RVT_DISC_TOOL), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: rvt-disc build", 0), 0u);
    const RunResult version = RunProgram(QStringLiteral(RVT_DISC_TOOL), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "rvt-disc " RVT_VERSION "\n");
}

// An empty problem string means the name is acceptable. Plain ISO 9660 takes 30 characters but not
// 31, rejects a dot in a folder name, a hyphen, a second dot and non-ASCII; Joliet counts
// characters, not bytes: 36 characters in 68 bytes pass, 65 do not.
TEST(DiscNames, JolietAndPlainIso9660) {
    struct C {
        std::string name;
        bool folder;
        bool joliet;
        bool iso;
    };
    const C cases[] = {
        {"movie.avi", false, true, true},
        {"Lighthouse_Keeper.AVI", false, true, true},
        {"my-movie.avi", false, true, false},
        {"two.dots.avi", false, true, false},
        {"Covers", true, true, true},
        {"Covers.d", true, true, false},
        {"a_name_of_exactly_thirty_c.avi", false, true, true},
        {"a_name_of_exactly_thirtyone.avi", false, true, false},
        {"what?.avi", false, false, false},
        {"a:b", false, false, false},
        {"K\xC3\xA4se.jpg", false, true, false},
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3"
         "\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4.jpg",
         false, true, false},  // 36 characters, 68 bytes
        {std::string(65, 'x'), false, false, false},
    };
    for (const C& c : cases) {
        EXPECT_EQ(JolietNameProblem(c.name).empty(), c.joliet) << c.name;
        EXPECT_EQ(Iso9660NameProblem(c.name, c.folder).empty(), c.iso) << c.name;
    }
}

// The volume id is upper-case ASCII of at most 32 characters: accented letters lose their marks, ß
// becomes SS, runs of other characters become one underscore, dashes one hyphen, with ends
// trimmed. The Joliet label keeps the text but cuts it to 16 characters and turns characters it
// cannot hold into underscores. An empty title falls back to RVT_DISC.
TEST(DiscNames, LabelsFromTitle) {
    const struct {
        std::string title;
        std::string id;
        std::string joliet;
    } cases[] = {
        {"The Lighthouse Keeper", "THE_LIGHTHOUSE_KEEPER", "The Lighthouse K"},
        {"  Am\xC3\xA9lie (2001)!  ", "AMELIE_2001", "Am\xC3\xA9lie (2001)!"},
        {"Am\xE9lie", "AMELIE", "Am\xC3\xA9lie"},  // Windows-1252
        // "Sommerreise – Grüße aus Österreich": ü, ß, – and Ö as people write them in ASCII.
        {"Sommerreise \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F"
         "e aus \xC3\x96sterreich",
         "SOMMERREISE-GRUSSE_AUS_OSTERREIC", "Sommerreise \xE2\x80\x93 Gr"},
        {"Sommerreise \x96 Gr\xFC\xDF" "e", "SOMMERREISE-GRUSSE", "Sommerreise \xE2\x80\x93 Gr"},  // the same in Windows-1252
        {"\xC3\x86r\xC3\xB8 \xC5\x81\xC3\xB3\x64\xC5\xBA \xC5\x92uvre", "AERO_LODZ_OEUVRE", "\xC3\x86r\xC3\xB8 \xC5\x81\xC3\xB3\x64\xC5\xBA \xC5\x92uvre"},
        {"\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80", "VOJNA_I_MIR",
         "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80"},  // Война и мир
        {"Reel 1 -- the end -", "REEL_1-THE_END", "Reel 1 -- the en"},
        {"What? A/B: C*\\D;", "WHAT_A_B_C_D", "What_ A_B_ C__D_"},
        {"Tab\there \xF0\x9F\x8E\xAC", "TAB_HERE", "Tab here _"},  // a clapperboard, beyond UCS-2
        {"", "RVT_DISC", "RVT_DISC"},
        {"???", "RVT_DISC", "___"},
        {"A very long movie title that goes on and on", "A_VERY_LONG_MOVIE_TITLE_THAT_GOE", "A very long movi"},
    };
    for (const auto& c : cases) {
        const VolumeLabels labels = VolumeLabelsFromTitle(c.title);
        EXPECT_EQ(labels.volumeId, c.id) << c.title;
        EXPECT_EQ(labels.joliet, c.joliet) << c.title;
    }
}

// Reading the labels from the descriptor's first line must give exactly what the whole title
// gives, whatever falls at the edges of the 64 KiB pieces; e.g. 65535 spaces followed by a
// two-byte é splits that character between the first and second piece.
TEST(DiscNames, LabelsReadFromTheDescriptorAsFromTheWholeTitle) {
    const std::string piece(64 * 1024, ' ');
    const std::string cases[] = {
        "The Lighthouse Keeper",
        "Am\xE9lie",
        "",
        std::string(100000, 'x'),
        // A UTF-8 "é" cut by the pieces the title is read in.
        piece.substr(1) + "\xC3\xA9x",
        // Valid UTF-8 for a long way, so Windows-1252 after all.
        "\xC3\xA9t\xC3\xA9" + piece + piece + "\xE9",
        // Only separators for a long way, then the name.
        piece + std::string(200000, '\0') + "!Late name",
        "A" + std::string(40, '-') + "B" + piece + "C",
        // Blanks inside the Joliet label's reach.
        "Ab" + piece + "cd",
        std::string(70000, '-') + "Dashes" + std::string(70000, '-'),
    };
    for (const std::string& title : cases) {
        TempDir dir;
        // A CRLF and a second line follow the title, so the reader must stop at the first line
        // end.
        WriteBytes(dir / "rvt.ini", title + "\r\nVideo\\movie.avi\r\n");
        const VolumeLabels read = VolumeLabelsFromDescriptor(dir / "rvt.ini");
        const VolumeLabels whole = VolumeLabelsFromTitle(title);
        EXPECT_EQ(read.volumeId, whole.volumeId) << title.substr(0, 40);
        EXPECT_EQ(read.joliet, whole.joliet) << title.substr(0, 40);
    }
    // A descriptor that cannot be read gives the same fallback id as an empty title.
    EXPECT_EQ(VolumeLabelsFromDescriptor("/nonexistent/rvt.ini").volumeId, "RVT_DISC");
}

// In these cases long file names keep their extension, cut to a dot and three characters, and the
// stem shrinks to fit: 70 a's plus ".avi" become 61 a's plus ".avi". Names with no extension, and
// folder names even with a dot, are cut to 64 characters.
TEST(DiscNames, JolietNames) {
    const struct {
        std::string name;
        bool folder;
        std::string joliet;
    } cases[] = {
        {"movie.avi", false, "movie.avi"},
        {"what?.avi", false, "what_.avi"},
        {"tab\tx", false, "tab_x"},
        {std::string(70, 'a') + ".avi", false, std::string(61, 'a') + ".avi"},
        {std::string(62, 'd') + ".longext", false, std::string(61, 'd') + ".lon"},
        {std::string(64, 'e') + ".x", false, std::string(63, 'e') + ".x"},
        {std::string(63, 'f') + ".x", false, std::string(63, 'f') + ".x"},
        {std::string(70, 'c'), false, std::string(64, 'c')},
        {std::string(70, 'c') + ".d", true, std::string(64, 'c')},
    };
    for (const auto& c : cases) EXPECT_EQ(JolietName(c.name, c.folder), c.joliet) << c.name;
}

}  // namespace
}  // namespace rvt::disc::test

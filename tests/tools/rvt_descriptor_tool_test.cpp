/*
 * Runs the descriptor tool as a child process on files written into a scratch folder, and compares
 * its exit status and standard output with exact or partial expectations. Tool builds and runs the
 * shell command, while Json and kEmptyAfterTitle assemble an expected JSON object. Each test
 * covers one group of inputs: typical text shapes, integer forms, display decoding, files that
 * must not be read whole, and command-line errors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <filesystem>

#include "Fixtures.h"

namespace {

struct ToolRun {
    int status;
    std::string out;
};

// The command goes through the shell, so `args` and `prefix` are pasted in unquoted. Standard
// error is discarded, so only standard output is compared.
ToolRun Tool(const std::string& args, const std::string& prefix = "") {
    const std::string cmd = prefix + RVT_DESCRIPTOR_TOOL + " " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    ToolRun r{-1, {}};
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    // Status -1 stands for an end by a signal, which no test expects.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Title first, then `rest` verbatim (so it must end in ", "), then the error object or null, and a
// line feed.
std::string Json(const std::string& title, const std::string& rest, const std::string& error) {
    return "{\"Title\": \"" + title + "\", " + rest + "\"error\": " + error + "}\n";
}

// Every field after Title at its initial value, in file order: empty texts and zero integers.
const std::string kEmptyAfterTitle =
    "\"VideoFile\": \"\", \"FrontCover\": \"\", \"BackCover\": \"\", \"Thumbnail\": \"\", \"PlayerPath\": \"\", "
    "\"CodecSetup\": \"\", \"PlayerKind\": 0, \"FullScreen\": 0, \"InfoDisabled\": 0, \"PlayLength\": \"\", "
    "\"Language\": \"\", \"AudioBitrate\": \"\", \"Director\": \"\", \"DiscNumber\": \"\", \"DescriptionFile\": \"\", ";

TEST(RvtDescriptorTool, JsonOfTypicalShapes) {
    TempDir dir;
    struct C {
        std::string bytes;
        int status;
        std::string json;
    };
    const C cases[] = {
        {"", 0, Json("", kEmptyAfterTitle, "null")},
        // LF-only: one title holding the LFs, escaped.
        {"a\nb\n", 0, Json("a\\nb\\n", kEmptyAfterTitle, "null")},
        // Windows-1252 bytes and control bytes in the title.
        {"K\xE4se\x01\x7F\"\\\r\n", 0, Json("K\xC3\xA4se\\u0001\\u007f\\\"\\\\", kEmptyAfterTitle, "null")},
        // A failing line 8: the texts before it stay, the rest at initial values.
        {"T\r\nv\r\n\r\n\r\n\r\n\r\nc\r\n3.0\r\n1\r\n", 1,
         "{\"Title\": \"T\", \"VideoFile\": \"v\", \"FrontCover\": \"\", \"BackCover\": \"\", \"Thumbnail\": \"\", "
         "\"PlayerPath\": \"\", \"CodecSetup\": \"c\", \"PlayerKind\": 0, \"FullScreen\": 0, \"InfoDisabled\": 0, "
         "\"PlayLength\": \"\", \"Language\": \"\", \"AudioBitrate\": \"\", \"Director\": \"\", \"DiscNumber\": \"\", "
         "\"DescriptionFile\": \"\", \"error\": {\"code\": 106, \"message\": \"Invalid numeric input\"}}\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, so a failed expectation names it.
        const std::string file = dir / ("case" + std::to_string(i++) + ".ini");
        WriteBytes(file, c.bytes);
        const ToolRun r = Tool("show --json " + file);
        EXPECT_EQ(r.status, c.status) << file;
        EXPECT_EQ(r.out, c.json) << file;
    }
}

TEST(RvtDescriptorTool, TextFormAndIntegersAsNumbers) {
    TempDir dir;
    WriteBytes(dir / "rvt.ini", "T\r\n\r\n\r\n\r\n\r\n\r\n\r\n$FFFFFFFF\r\n-2147483648\r\n x10 \r\n");
    const ToolRun text = Tool("show " + (dir / "rvt.ini"));
    EXPECT_EQ(text.status, 0);
    // The text form ends each field with a line feed, not the file's CR LF.
    EXPECT_NE(text.out.find("Title: T\nVideoFile: \n"), std::string::npos);
    EXPECT_NE(text.out.find("PlayerKind: -1\nFullScreen: -2147483648\nInfoDisabled: 16\n"), std::string::npos);
    const ToolRun json = Tool("show --json " + (dir / "rvt.ini"));
    EXPECT_NE(json.out.find("\"PlayerKind\": -1, \"FullScreen\": -2147483648, \"InfoDisabled\": 16,"),
              std::string::npos);
}

TEST(RvtDescriptorTool, TextFormShowsTextsAsTheLauncherDoes) {
    TempDir dir;
    // UTF-8 when the text is valid UTF-8, else Windows-1252; either way the
    // output is UTF-8.
    const std::string shown = "Sommerreise \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" "e";
    const struct {
        const char* name;
        std::string title;
    } cases[] = {
        {"cp1252.ini", "Sommerreise \x96 Gr\xFC\xDF" "e"},
        {"utf8.ini", shown},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / c.name, c.title + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\n1\r\n0\r\n\r\n\r\n\r\n" + c.title + "\r\n");
        const ToolRun r = Tool("show " + (dir / c.name));
        EXPECT_EQ(r.status, 0) << c.name;
        // Both encodings must show the same UTF-8 text, so the byte 0x96 of the Windows-1252 file
        // must become E2 80 93.
        EXPECT_TRUE(r.out.starts_with("Title: " + shown + "\n")) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find("\nDirector: " + shown + "\n"), std::string::npos) << c.name << ": " << r.out;
    }
}

TEST(RvtDescriptorTool, HostileFilesEndAtOnce) {
    TempDir dir;
    // A FIFO without a writer would block a plain open for reading; the tool must refuse it with
    // code 5 instead.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    // A link to an endless stream that is no regular file, also refused with code 5.
    std::filesystem::create_symlink("/dev/zero", dir.path / "zero.ini");
    // A short title in a huge sparse file: room for the title only.
    WriteBytes(dir / "sparse.ini", std::string(300 * 1024, 'T') + std::string(15, '\r'));
    // 64 << 30 bytes is 64 GiB; everything past the written bytes is a hole that reads as zeros.
    std::filesystem::resize_file(dir / "sparse.ini", std::uintmax_t{64} << 30);
    // A line of 64 GB of NUL bytes is more than memory holds: refused before it is read.
    WriteBytes(dir / "hole.ini", "T\r\n");
    std::filesystem::resize_file(dir / "hole.ini", std::uintmax_t{64} << 30);
    struct C {
        const char* name;
        int status;
        const char* error;
    };
    for (const C& c : {C{"fifo.ini", 1, "{\"code\": 5, \"message\": \"File access denied\"}"},
                       C{"zero.ini", 1, "{\"code\": 5, \"message\": \"File access denied\"}"},
                       C{"sparse.ini", 0, "null"}, C{"hole.ini", 1, "{\"code\": 8, \"message\": \"Out of memory\"}"}}) {
        // `timeout`: a reader waiting for a writer must fail here, not hang the suite.
        const ToolRun r = Tool("show --json " + (dir / c.name), "timeout 20 ");
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(r.out.find(std::string("\"error\": ") + c.error + "}"), std::string::npos) << c.name;
    }
}

TEST(RvtDescriptorTool, ErrorsAndUsage) {
    TempDir dir;
    const ToolRun missing = Tool("show --json " + (dir / "none.ini"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, Json("", kEmptyAfterTitle, "{\"code\": 2, \"message\": \"File not found\"}"));

    // No command, an unknown command, a missing file, an unknown format and two files are all
    // usage errors. They exit 2, unlike read failures, which exit 1.
    for (const char* args : {"", "list x", "show", "show --yaml x", "show a b"}) {
        EXPECT_EQ(Tool(args).status, 2) << args;
    }
    EXPECT_EQ(Tool("--help").status, 0);
    EXPECT_NE(Tool("--version").out.find("rvt-descriptor "), std::string::npos);

    // A file whose name starts with "-" is read after "--".
    WriteBytes(dir / "-x.ini", "Dash\r\n");
    // "--" ends the options, so "-x.ini" is taken as the file to show.
    const ToolRun dash = Tool("show -- " + (dir / "-x.ini"));
    EXPECT_EQ(dash.status, 0);
}

}  // namespace

#pragma once
// Files for the editor's tests: a scratch folder, bytes in and out, and
// descriptors in the editor's own form.
#include <initializer_list>
#include <string>

#include "testsupport/TempFiles.h"

namespace rvt::editor::test {

using rvt::test::ReadBytes;
using rvt::test::TempDir;
using rvt::test::WriteBytes;

// Sixteen lines joined with CR LF, each one ended.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// The file a fresh editor saves.
inline const std::string kFreshFile =
    Lines({"Moviename", "Video\\movie.avi", "", "", "", "", "Codec\\Kelpa311alpha.exe", "1", "1", "0", "", "",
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

}  // namespace rvt::editor::test

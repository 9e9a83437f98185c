#pragma once
// The movie descriptor: sixteen lines identified by position alone.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "descriptor/TextFile.h"

namespace rvt {

// The launcher's copy of the descriptor, fields in file order.
struct TMovieDescriptor {
    std::string Title;
    std::string VideoFile;
    std::string FrontCover;
    std::string BackCover;
    std::string Thumbnail;
    std::string PlayerPath;
    std::string CodecSetup;
    std::int32_t PlayerKind = 0;
    std::int32_t FullScreen = 0;
    std::int32_t InfoDisabled = 0;
    std::string PlayLength;
    std::string Language;
    std::string AudioBitrate;
    std::string Director;
    std::string DiscNumber;
    std::string DescriptionFile;

    bool operator==(const TMovieDescriptor&) const = default;
};

// One line of the file: its field name and where the value lives.
struct DescriptorLine {
    const char* name;
    std::variant<std::string TMovieDescriptor::*, std::int32_t TMovieDescriptor::*> field;
};
extern const std::array<DescriptorLine, 16> kDescriptorLines;

inline constexpr const char* kDescriptorFileName = "rvt.ini";

// Reads the sixteen lines into `d`, each field as soon as its line is read.
// On a failure the fields read before it keep their new values, the rest keep
// theirs, and the EInOutError passes on.
void LoadMovieDescriptor(TMovieDescriptor& d, const std::string& path = kDescriptorFileName);
void LoadMovieDescriptor(TMovieDescriptor& d, TextReader& file);
// The same reading, keeping only the text fields in `kept`: every other text
// line is read past without being held.
void LoadMovieDescriptorFields(TMovieDescriptor& d, TextReader& file,
                               std::initializer_list<std::string TMovieDescriptor::*> kept);
// The same, calling `lineRead(n)` after field n (1-based) was stored, so a
// caller can tell which field a failure stopped at.
void LoadMovieDescriptor(TMovieDescriptor& d, TextReader& file, const std::function<void(int line)>& lineRead);

// The editor's reading: as the launcher's, except that line 10 is a text.
// `lineRead(n)` runs after line n (1-based) has been stored, so the editor can
// fill its controls line by line and keep them on a failure part-way.
struct EditorDescriptor {
    TMovieDescriptor values;       // values.InfoDisabled is not read
    std::string InfoDisabledText;  // line 10 as text
};
void ReadEditorDescriptor(TextReader& file, EditorDescriptor& d, const std::function<void(int line)>& lineRead = {});

// The editor's writing: lines 1 to 7 and 11 to 16 as texts, 8 to 10 as integers.
void WriteEditorDescriptor(TextWriter& file, const TMovieDescriptor& d);
// Creates `path` safely, writes the sixteen lines and closes it.
void SaveEditorDescriptor(const std::string& path, const TMovieDescriptor& d);

// The values a freshly started editor holds.
TMovieDescriptor FreshEditorDescriptor();

}  // namespace rvt

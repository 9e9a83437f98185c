/*
 * Reads and writes the sixteen-line movie descriptor, one value per line, in the order of
 * kDescriptorLines. Each table entry pairs a name with a pointer to either a text or a 32-bit
 * number member, and every reader and writer walks the table, dispatching on which kind the entry
 * holds. Since each walk starts at the table's top, the file must be positioned at the
 * descriptor's first line.
 */
#include "descriptor/MovieDescriptor.h"

#include <algorithm>

namespace rvt {

using D = TMovieDescriptor;

// The order here is the file's line order: moving an entry changes which line fills which member,
// for reading and writing alike.
const std::array<DescriptorLine, 16> kDescriptorLines = {{
    {"Title", &D::Title},
    {"VideoFile", &D::VideoFile},
    {"FrontCover", &D::FrontCover},
    {"BackCover", &D::BackCover},
    {"Thumbnail", &D::Thumbnail},
    {"PlayerPath", &D::PlayerPath},
    {"CodecSetup", &D::CodecSetup},
    {"PlayerKind", &D::PlayerKind},
    {"FullScreen", &D::FullScreen},
    {"InfoDisabled", &D::InfoDisabled},
    {"PlayLength", &D::PlayLength},
    {"Language", &D::Language},
    {"AudioBitrate", &D::AudioBitrate},
    {"Director", &D::Director},
    {"DiscNumber", &D::DiscNumber},
    {"DescriptionFile", &D::DescriptionFile},
}};

// Same as the three-argument form with an empty callback, so no progress is reported.
void LoadMovieDescriptor(TMovieDescriptor& d, TextReader& file) { LoadMovieDescriptor(d, file, {}); }

void LoadMovieDescriptor(TMovieDescriptor& d, TextReader& file, const std::function<void(int)>& lineRead) {
    int n = 0;
    for (const auto& line : kDescriptorLines) {
        if (auto text = std::get_if<std::string D::*>(&line.field)) {
            file.ReadTextLine(d.**text);
        } else {
            d.*std::get<std::int32_t D::*>(line.field) = file.ReadNumberLine();
        }
        // lineRead receives the count of lines read so far, 1 through 16.
        if (lineRead) lineRead(++n);
    }
}

void LoadMovieDescriptorFields(TMovieDescriptor& d, TextReader& file, std::initializer_list<std::string D::*> kept) {
    for (const auto& line : kDescriptorLines) {
        if (auto text = std::get_if<std::string D::*>(&line.field)) {
            if (std::find(kept.begin(), kept.end(), *text) != kept.end())
                file.ReadTextLine(d.**text);
            else
                file.SkipTextLine();
        } else {
            // Number lines are always read, since only text members can be listed in kept; text
            // members not kept have their line skipped and keep their previous values.
            d.*std::get<std::int32_t D::*>(line.field) = file.ReadNumberLine();
        }
    }
}

void LoadMovieDescriptor(TMovieDescriptor& d, const std::string& path) {
    TextReader file = TextReader::OpenForReading(path);
    LoadMovieDescriptor(d, file);
    file.Close();
}

void ReadEditorDescriptor(TextReader& file, EditorDescriptor& d, const std::function<void(int)>& lineRead) {
    int n = 0;
    for (const auto& line : kDescriptorLines) {
        ++n;
        // The tenth line, InfoDisabled, goes as text into InfoDisabledText, and
        // values.InfoDisabled is left as it was.
        if (n == 10) {
            file.ReadTextLine(d.InfoDisabledText);
        } else if (auto text = std::get_if<std::string D::*>(&line.field)) {
            file.ReadTextLine(d.values.**text);
        } else {
            d.values.*std::get<std::int32_t D::*>(line.field) = file.ReadNumberLine();
        }
        if (lineRead) lineRead(n);
    }
}

// Writes the same sixteen lines in the same order that LoadMovieDescriptor reads them.
void WriteEditorDescriptor(TextWriter& file, const TMovieDescriptor& d) {
    for (const auto& line : kDescriptorLines) {
        if (auto text = std::get_if<std::string D::*>(&line.field)) {
            file.WriteTextLine(d.**text);
        } else {
            file.WriteNumberLine(d.*std::get<std::int32_t D::*>(line.field));
        }
    }
}

void SaveEditorDescriptor(const std::string& path, const TMovieDescriptor& d) {
    TextWriter file = TextWriter::CreateForWriting(path);
    WriteEditorDescriptor(file, d);
    file.Close();
}

TMovieDescriptor FreshEditorDescriptor() {
    // Members not set here keep the values TMovieDescriptor's construction gives them.
    TMovieDescriptor d;
    d.Title = "Moviename";
    d.VideoFile = "Video\\movie.avi";
    d.CodecSetup = "Codec\\Kelpa311alpha.exe";
    d.PlayerKind = 1;
    d.FullScreen = 1;
    d.InfoDisabled = 0;
    d.AudioBitrate = "Select Bitrate";
    d.DiscNumber = "1 of 1";
    return d;
}

}  // namespace rvt

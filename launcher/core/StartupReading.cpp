/*
 * Runs the main and covers windows' start-up steps apart from the windows and returns their
 * decisions as plain structs. Every exception is caught and stored, so the fields set before it
 * stand and the rest keep their defaults. ReadMainWindowStartup fills `d`, which later calls take
 * as input: ReadCoversWindowStartup, WhatPlayOpens and ReadMovieDescription.
 */
#include "launcher/core/StartupReading.h"

#include "descriptor/TextFile.h"
#include "launcher/core/StartupPictures.h"
#include "launcher/core/Texts.h"
#include "platform/Files.h"

namespace rvt::launcher {

void LoadThumbnail(const std::string& storedPath, QImage& target, platform::DecodeWarnings* warnings) {
    platform::LoadPicture(storedPath, target, kThumbnailBounds.size(), warnings);
}

void LoadCover(const std::string& storedPath, QImage& target, platform::DecodeWarnings* warnings) {
    platform::LoadPicture(storedPath, target, kCoverBounds.size(), warnings);
}

MainWindowStartup ReadMainWindowStartup(TMovieDescriptor& d, platform::DecodeWarnings* thumbnailWarnings) {
    MainWindowStartup start;
    try {
        // 1. The descriptor, from the current directory.
        start.descriptorFound = platform::FileExists(kDescriptorFileName);
        if (start.descriptorFound) {
            // stoppedAt names each step before it runs, so an exception leaves it pointing at the
            // step that failed.
            start.stoppedAt = StartupStop::Descriptor;
            TextReader file = TextReader::OpenForReading(platform::ResolvePath(kDescriptorFileName));
            // fieldsRead follows each stored line, so a failure part-way still reports how far
            // reading got.
            LoadMovieDescriptor(d, file, [&](int line) { start.fieldsRead = line; });
            file.Close();
        }
        // 2. Only exactly 1 disables the movie information.
        start.infoEnabled = d.InfoDisabled != 1;
        // 3. The thumbnail.
        start.stoppedAt = StartupStop::Thumbnail;
        if (platform::FileExists(d.Thumbnail)) LoadThumbnail(d.Thumbnail, start.thumbnail, thumbnailWarnings);
        // Reached only when the thumbnail step did not throw; the later steps only test files and
        // set flags.
        start.stoppedAt = StartupStop::None;
        // 4. Covers only when there is at least one.
        start.coversEnabled = platform::FileExists(d.FrontCover) || platform::FileExists(d.BackCover);
        // 5. The title; 6. the codec check.
        start.titleSet = true;
        // titleSet and codecCheckRuns stay false if anything earlier threw.
        start.codecCheckRuns = true;
    } catch (...) {
        start.error = std::current_exception();
    }
    return start;
}

CoversWindowStartup ReadCoversWindowStartup(const TMovieDescriptor& d, platform::DecodeWarnings* frontWarnings) {
    CoversWindowStartup start;
    try {
        // A front cover that throws skips the back-cover check, so backEnabled keeps its default
        // true.
        if (platform::FileExists(d.FrontCover))
            LoadCover(d.FrontCover, start.front, frontWarnings);
        else
            start.frontEnabled = false;
        // The back cover is loaded only when asked for.
        start.backEnabled = platform::FileExists(d.BackCover);
    } catch (...) {
        start.error = std::current_exception();
    }
    return start;
}

std::optional<PlayTarget> WhatPlayOpens(const TMovieDescriptor& d) {
    // The target refers to `d`'s own string, so `d` must outlive the returned value.
    if (d.PlayerKind == 1) return PlayTarget{"VideoFile", d.VideoFile, platform::OpenAs::Document, kVideoMissingText};
    if (d.PlayerKind == 3) return PlayTarget{"PlayerPath", d.PlayerPath, platform::OpenAs::Program, kPlayerMissingText};
    return std::nullopt;
}

std::optional<DescriptionText> ReadMovieDescription(const TMovieDescriptor& d, std::size_t capacity) {
    // A missing file gives nothing at all rather than an empty text with an error.
    if (!platform::FileExists(d.DescriptionFile)) return std::nullopt;
    return ReadDescription(d.DescriptionFile, capacity);
}

}  // namespace rvt::launcher

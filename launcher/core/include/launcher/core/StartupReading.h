#pragma once
// What the launcher's windows read and decide at start, without the windows:
// the main window's creation (descriptor, buttons, thumbnail, title, whether
// the codec check runs), the covers window's, what Play opens and what the
// movie information window shows. The windows apply these; rvt-disc check
// reaches its verdicts through the same functions, so the two cannot differ.
#include <QImage>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "descriptor/MovieDescriptor.h"
#include "launcher/core/DescriptionText.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"

namespace rvt::launcher {

// The step at which the main window's start-up ended early.
enum class StartupStop { None, Descriptor, Thumbnail };

// The main window's start-up, steps 1 to 5 and whether step 6 runs. An error
// ends it where it happens: what was decided before it stands, the rest keeps
// the window's initial state.
struct MainWindowStartup {
    bool descriptorFound = false;  // false: "RvT.INI not found!" is shown first
    int fieldsRead = 0;            // descriptor lines stored
    bool infoEnabled = true;       // the movie information button
    QImage thumbnail;              // null: none is shown
    bool coversEnabled = true;     // the covers button
    bool titleSet = false;         // false: the label keeps its initial text
    bool codecCheckRuns = false;   // the codec check (and its question) follows
    StartupStop stoppedAt = StartupStop::None;
    std::exception_ptr error;  // what ended it early, for the exception box
};

// Reads the descriptor from the current directory into `d` and runs the
// steps. `thumbnailWarnings`, when given, gets the decoder's notes on a
// thumbnail it could only partly decode.
MainWindowStartup ReadMainWindowStartup(TMovieDescriptor& d, platform::DecodeWarnings* thumbnailWarnings = nullptr);

// The covers window's start-up: the front cover is loaded, the back cover
// only looked for. A front cover that fails to load ends it (the back cover
// button then stays enabled).
struct CoversWindowStartup {
    QImage front;  // null: no picture shown
    bool frontEnabled = true;
    bool backEnabled = true;
    std::exception_ptr error;
};
CoversWindowStartup ReadCoversWindowStartup(const TMovieDescriptor& d,
                                            platform::DecodeWarnings* frontWarnings = nullptr);

// The pictures as the windows draw them: into `target`, which stays as it was
// on an error (the error passes on).
void LoadThumbnail(const std::string& storedPath, QImage& target, platform::DecodeWarnings* warnings = nullptr);
void LoadCover(const std::string& storedPath, QImage& target, platform::DecodeWarnings* warnings = nullptr);

// What Play opens, by PlayerKind; nothing for a kind that opens nothing.
struct PlayTarget {
    const char* field;  // the descriptor field that names it
    const std::string& storedPath;
    platform::OpenAs as;
    const char* failureText;  // shown when the open fails
};
std::optional<PlayTarget> WhatPlayOpens(const TMovieDescriptor& d);

// The description the movie information window shows: nothing when
// `DescriptionFile` names no file.
std::optional<DescriptionText> ReadMovieDescription(const TMovieDescriptor& d,
                                                    std::size_t capacity = kDescriptionCapacity);

}  // namespace rvt::launcher

#pragma once
// The movie description for the movie information window's box, and how
// much of it the box takes.
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <exception>
#include <string>

#include "platform/Translations.h"

namespace rvt::launcher {

// How much description text the box takes: line bytes plus one per line
// break. Reading stops there.
inline constexpr std::size_t kDescriptionCapacity = std::size_t{16} << 20;  // 16 MiB

// The box holds its text in blocks of at most this many characters: a block
// is laid out whole when any of it is in view, and a document of many small
// blocks is slow to fill. Lines are gathered into blocks, joined by line
// separators; a longer line is broken into blocks, at a blank where it has one.
inline constexpr qsizetype kDescriptionBlockChars = 4096;

// The description is longer than the box takes (the reading's
// rvt::EDescriptionTooLong), in the user's language.
class EDescriptionTooLong : public platform::ETranslatableError {
public:
    explicit EDescriptionTooLong(std::size_t capacity);
};

// The lines of a description file, read in file order until the end of its
// text, for the box: NUL bytes dropped, each line decoded for the screen,
// lines gathered into blocks as above (a line break inside a line shows as a
// line separator). `lines` counts the file's lines. A failure part-way keeps
// the lines read before it in `text` and the failure in `error`.
struct DescriptionText {
    QString text;
    int lines = 0;
    std::exception_ptr error;
};
DescriptionText ReadDescription(const std::string& storedPath, std::size_t capacity = kDescriptionCapacity);

}  // namespace rvt::launcher

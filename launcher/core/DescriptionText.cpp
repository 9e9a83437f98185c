/*
 * Reads a description file line by line into one text for the information box: each line loses its
 * NUL bytes, is decoded for the screen and goes to BlockBuilder, which joins lines with line
 * separators inside a block and starts a new block with a line feed. The result keeps whatever
 * text was gathered before a failure. A too-long failure from the reader is replaced by this
 * file's translatable error, and any other exception is stored as thrown.
 */
#include "launcher/core/DescriptionText.h"

#include <QCoreApplication>

#include <algorithm>
#include <string_view>

#include "descriptor/Description.h"
#include "descriptor/TextFile.h"
#include "launcher/core/DisplayText.h"
#include "platform/Files.h"

namespace rvt::launcher {

namespace {

// Appends `line` to the box's text, gathering lines into blocks of at most
// kDescriptionBlockChars characters and breaking longer lines.
class BlockBuilder {
public:
    explicit BlockBuilder(QString& text) : text_(text) {}

    void Add(QString line) {
        // Inside a line, a line feed (LF-only files) or a paragraph separator
        // would start a block of its own.
        for (QChar& c : line)
            if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) c = QChar(QChar::LineSeparator);
        // A line joins the current block only when the block, one separator and the whole line
        // fit. For example, 4000 + 1 + 95 = 4096 joins, while 4000 + 1 + 96 ends the block with
        // '\n' and resets the count.
        if (!first_) {
            const bool fits = blockChars_ + 1 + line.size() <= kDescriptionBlockChars;
            text_ += fits ? QChar(QChar::LineSeparator) : QLatin1Char('\n');
            blockChars_ = fits ? blockChars_ + 1 : 0;
        }
        first_ = false;
        qsizetype from = 0;
        // Runs only when the rest of the line overflows the room left in the block, and cuts it
        // into pieces that each end a block.
        while (line.size() - from > kDescriptionBlockChars - blockChars_) {
            // The cut is at least one character past `from`, so the loop always moves forward.
            qsizetype cut = from + std::max<qsizetype>(kDescriptionBlockChars - blockChars_, 1);
            // Prefer to break after a blank near the end of the piece.
            for (qsizetype i = cut; i > from && i > cut - 256; --i) {
                if (line.at(i - 1).isSpace()) {
                    cut = i;
                    break;
                }
            }
            // Moves the cut back one place so a surrogate pair stays in one piece, unless that
            // would leave the piece empty.
            if (cut - 1 > from && line.at(cut - 1).isHighSurrogate()) --cut;  // whole characters
            text_ += QStringView(line).mid(from, cut - from);
            text_ += QLatin1Char('\n');
            blockChars_ = 0;
            from = cut;
        }
        text_ += QStringView(line).mid(from);
        // The tail stays open as the current block, so its length counts in the next line's fit
        // check.
        blockChars_ += line.size() - from;
    }

private:
    QString& text_;
    qsizetype blockChars_ = 0;
    bool first_ = true;
};

}  // namespace

namespace {
// True only for a non-zero whole number of MiB. For example, 16 << 20 gives "16 MiB", while 1000
// stays "1000 bytes".
bool WholeMiB(std::size_t bytes) { return bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0; }
}  // namespace

EDescriptionTooLong::EDescriptionTooLong(std::size_t capacity)
    : platform::ETranslatableError(
          "rvt::launcher",
          WholeMiB(capacity)
              ? QT_TRANSLATE_NOOP("rvt::launcher",
                                  "The movie description is too long to show: the box takes at most %1 MiB of text")
              : QT_TRANSLATE_NOOP("rvt::launcher",
                                  "The movie description is too long to show: the box takes at most %1 bytes of text"),
          {QString::number(WholeMiB(capacity) ? capacity >> 20 : capacity)}) {}

DescriptionText ReadDescription(const std::string& storedPath, std::size_t capacity) {
    DescriptionText result;
    BlockBuilder blocks(result.text);
    try {
        TextReader file = TextReader::OpenForReading(platform::ResolvePath(storedPath));
        std::string kept;
        // One string is reused for every line. Lines after a failure are never seen, so `text`
        // holds only the lines before it.
        ReadDescriptionLines(file, capacity, [&](std::string_view line) {
            kept.assign(line);
            kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
            blocks.Add(DisplayText(kept));
            ++result.lines;
        });
        file.Close();
    } catch (const rvt::EDescriptionTooLong&) {
        // Shown in the user's language.
        result.error = std::make_exception_ptr(EDescriptionTooLong(capacity));
    } catch (...) {
        // Any other failure, such as an open or read error, is kept unchanged for the caller to
        // report.
        result.error = std::current_exception();
    }
    return result;
}

}  // namespace rvt::launcher

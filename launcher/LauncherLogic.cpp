/*
 * Gathers the launcher's file and process steps. It decodes descriptor text for display, finds the
 * start-up pictures and opens the movie or its player. It notes what that open started for the
 * full-screen hand-off, sends a media player window its full-screen keys and reads a description
 * file into the box's text. ReadDescription passes each line through DisplayText and then
 * BlockBuilder, which groups lines into the box's blocks.
 */
#include "launcher/LauncherLogic.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>

#include "descriptor/TextCodec.h"
#include "descriptor/TextFile.h"
#include "launcher/FullScreenHandOff.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace rvt::launcher {

QString Tr(const char* text) { return QCoreApplication::translate("rvt::launcher", text); }

QString DisplayText(const std::string& bytes) { return QString::fromStdString(rvt::DecodeForDisplay(bytes)); }

QString DisplayText(const std::string& bytes, ShownPart part) {
    // Texts up to kShownTextBytes bytes are shown whole.
    if (bytes.size() <= kShownTextBytes) return DisplayText(bytes);
    // The decoding is decided by the whole text, so a part reads as it would
    // within the whole.
    const bool utf8 = rvt::IsValidUtf8(bytes);
    // Start shows the first kShownTextBytes bytes; Middle centres that span, so a text 10 bytes
    // over the limit is shown from its sixth byte.
    std::size_t from = part == ShownPart::Start ? 0 : (bytes.size() - kShownTextBytes) / 2;
    std::size_t to = from + kShownTextBytes;
    // The start moves forward past continuation bytes and the end moves back onto the first byte
    // of a character, so both ends fall on character boundaries; at the text's end no check is
    // needed.
    if (utf8) {
        // Whole characters only: no cut through a multi-byte sequence.
        const auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80; };
        while (from < to && continuation(from)) ++from;
        while (to > from && to < bytes.size() && continuation(to)) --to;
    }
    const std::string_view shown(bytes.data() + from, to - from);
    return utf8 ? QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()))
                : QString::fromStdString(rvt::Cp1252ToUtf8(shown));
}

std::string CodecDllPath() {
    // System, not System32: that is where the codec's installer puts it.
    return platform::WindowsDirectory() + "\\System\\Kelpac32.dll";
}

bool CodecInstalled() { return platform::FileExists(CodecDllPath()); }

// A missing or unreadable descriptor gives no pictures; otherwise the thumbnail comes before the
// front cover, each only when its file exists, sized to its place on screen.
std::vector<platform::PictureRequest> StartupPictures() {
    TMovieDescriptor d;
    try {
        if (platform::FileExists(kDescriptorFileName)) {
            // Only the two paths are kept: the title may be enormous.
            TextReader file = TextReader::OpenForReading(platform::ResolvePath(kDescriptorFileName));
            LoadMovieDescriptorFields(d, file, {&TMovieDescriptor::Thumbnail, &TMovieDescriptor::FrontCover});
        }
    } catch (...) {
        // The fields read before the failure still name pictures worth decoding.
    }
    std::vector<platform::PictureRequest> pictures;
    if (platform::FileExists(d.Thumbnail)) pictures.push_back({d.Thumbnail, kThumbnailBounds.size()});
    if (platform::FileExists(d.FrontCover)) pictures.push_back({d.FrontCover, kCoverBounds.size()});
    return pictures;
}

namespace {
// Notes what a successful open started, for the full-screen hand-off.
void NoteStarted(platform::IShell& shell, PlayRecord* record) {
    // A pid of zero means the open could not tell what it started; startedUnknown then keeps the
    // hand-off waiting for a player window.
    if (!record) return;
    if (const platform::ProcessId pid = shell.LastStartedProcess())
        record->started.push_back(pid);
    else
        record->startedUnknown = true;
    // A non-empty activated name is kept so the hand-off can later ask which process owns it.
    if (std::string name = shell.LastActivatedName(); !name.empty()) record->activated.push_back(std::move(name));
}

platform::OpenOptions OpenOptionsFor(const PlayOptions& options, const char* failureText) {
    platform::OpenOptions open;
    open.start = options.start;
    // The late failure's code is dropped; the report gets the translated text of the matching
    // message.
    if (options.onLateFailure)
        open.onLateFailure = [report = options.onLateFailure, failureText](int) { report(Tr(failureText)); };
    return open;
}
}  // namespace

std::optional<QString> PlayMovie(const TMovieDescriptor& d, platform::IShell& shell, PlayRecord* record,
                                 const PlayOptions& options) {
    // The movie path is noted once per record, and only when the video file exists, as an absolute
    // path for player addresses to be compared with.
    if (record && record->moviePath.empty() && platform::FileExists(d.VideoFile)) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(platform::ResolvePath(d.VideoFile), ec);
        if (!ec) record->moviePath = absolute.string();
    }
    // Kind 1 opens the video with its associated program and kind 3 starts the configured player;
    // any other kind opens nothing and reports no error.
    if (d.PlayerKind == 1) {
        if (!ShellOpenSucceeded(shell.ShellOpen(d.VideoFile, platform::OpenAs::Document,
                                                OpenOptionsFor(options, kVideoMissingText))))
            return Tr(kVideoMissingText);
        // Only a successful open is noted.
        NoteStarted(shell, record);
    } else if (d.PlayerKind == 3) {
        if (!ShellOpenSucceeded(shell.ShellOpen(d.PlayerPath, platform::OpenAs::Program,
                                                OpenOptionsFor(options, kPlayerMissingText))))
            return Tr(kPlayerMissingText);
        NoteStarted(shell, record);
    }
    return std::nullopt;
}

// Brings the window titled kMediaPlayerTitle forward and lets pending messages run so it can take
// the keyboard. It then sends Alt+Enter, with Alt held down while Return goes down and up.
void HandOffToMediaPlayer(platform::IDesktopWindows& windows, const std::function<void()>& processMessages) {
    const platform::WindowId player = windows.FindWindowByTitle(kMediaPlayerTitle);
    windows.SetForegroundWindow(player);  // fails harmlessly when there is none
    if (processMessages) processMessages();
    if (player == 0) return;
    windows.KeybdEvent(player, platform::VK_MENU, false);
    windows.KeybdEvent(player, platform::VK_RETURN, false);
    windows.KeybdEvent(player, platform::VK_RETURN, true);
    windows.KeybdEvent(player, platform::VK_MENU, true);
}

namespace {

// Appends `line` to the box's text, gathering lines into blocks of at most
// kDescriptionBlockChars characters and breaking longer lines.
class BlockBuilder {
public:
    // Appends to the given text in place, so the builder must not outlive it.
    explicit BlockBuilder(QString& text) : text_(text) {}

    void Add(QString line) {
        // Inside a line, a line feed (LF-only files) or a paragraph separator
        // would start a block of its own.
        for (QChar& c : line)
            if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) c = QChar(QChar::LineSeparator);
        // Each line after the first joins the current block with a line separator when the line
        // and that separator fit; otherwise a line feed starts a new block.
        if (!first_) {
            const bool fits = blockChars_ + 1 + line.size() <= kDescriptionBlockChars;
            text_ += fits ? QChar(QChar::LineSeparator) : QLatin1Char('\n');
            blockChars_ = fits ? blockChars_ + 1 : 0;
        }
        first_ = false;
        qsizetype from = 0;
        // A line longer than the room left is cut into pieces, each ending its block; with no room
        // left, a cut still takes at least one character.
        while (line.size() - from > kDescriptionBlockChars - blockChars_) {
            qsizetype cut = from + std::max<qsizetype>(kDescriptionBlockChars - blockChars_, 1);
            // Prefer to break after a blank near the end of the piece.
            for (qsizetype i = cut; i > from && i > cut - 256; --i) {
                if (line.at(i - 1).isSpace()) {
                    cut = i;
                    break;
                }
            }
            // The cut - 1 > from test keeps the piece non-empty after stepping back over a high
            // surrogate.
            if (cut - 1 > from && line.at(cut - 1).isHighSurrogate()) --cut;  // whole characters
            text_ += QStringView(line).mid(from, cut - from);
            text_ += QLatin1Char('\n');
            blockChars_ = 0;
            from = cut;
        }
        text_ += QStringView(line).mid(from);
        blockChars_ += line.size() - from;
    }

private:
    QString& text_;
    qsizetype blockChars_ = 0;
    bool first_ = true;
};

}  // namespace

namespace {
bool WholeMiB(std::size_t bytes) { return bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0; }
}  // namespace

// The limit is worded in MiB when it is a whole number of them: 2097152 reads as 2 MiB, 1500000 as
// 1500000 bytes, and anything under 1 MiB is given in bytes.
EDescriptionTooLong::EDescriptionTooLong(std::size_t capacity)
    : platform::ETranslatableError(
          "rvt::launcher",
          WholeMiB(capacity)
              ? QT_TRANSLATE_NOOP("rvt::launcher",
                                  "The movie description is too long to show: the box takes at most %1 MiB of text")
              : QT_TRANSLATE_NOOP("rvt::launcher",
                                  "The movie description is too long to show: the box takes at most %1 bytes of text"),
          {QString::number(WholeMiB(capacity) ? capacity >> 20 : capacity)}) {}

// Reads the stored file line by line up to capacity. Lines are added as they come, so after a
// failure the result keeps the text read so far alongside the error instead of throwing.
DescriptionText ReadDescription(const std::string& storedPath, std::size_t capacity) {
    DescriptionText result;
    BlockBuilder blocks(result.text);
    try {
        TextReader file = TextReader::OpenForReading(platform::ResolvePath(storedPath));
        std::string kept;
        ReadDescriptionLines(file, capacity, [&](std::string_view line) {
            // One buffer is reused for every line, and NUL bytes are removed before decoding.
            kept.assign(line);
            kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
            blocks.Add(DisplayText(kept));
            ++result.lines;
        });
        // Closed inside the try, so a failure while closing is caught below as well.
        file.Close();
    } catch (const rvt::EDescriptionTooLong&) {
        // Shown in the user's language.
        result.error = std::make_exception_ptr(EDescriptionTooLong(capacity));
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

}  // namespace rvt::launcher

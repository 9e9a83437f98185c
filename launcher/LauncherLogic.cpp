#include "launcher/LauncherLogic.h"

#include <QCoreApplication>

#include <algorithm>

#include "descriptor/TextCodec.h"
#include "descriptor/TextFile.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace rvt::launcher {

QString Tr(const char* text) { return QCoreApplication::translate("rvt::launcher", text); }

QString DisplayText(const std::string& bytes) { return QString::fromStdString(rvt::DecodeForDisplay(bytes)); }

std::string CodecDllPath() {
    // System, not System32: that is where the codec's installer puts it.
    return platform::WindowsDirectory() + "\\System\\Kelpac32.dll";
}

bool CodecInstalled() { return platform::FileExists(CodecDllPath()); }

std::vector<platform::PictureRequest> StartupPictures() {
    TMovieDescriptor d;
    try {
        if (platform::FileExists(kDescriptorFileName)) LoadMovieDescriptor(d, platform::ResolvePath(kDescriptorFileName));
    } catch (...) {
        // The fields read before the failure still name pictures worth decoding.
    }
    std::vector<platform::PictureRequest> pictures;
    if (platform::FileExists(d.Thumbnail)) pictures.push_back({d.Thumbnail, kThumbnailBounds.size()});
    if (platform::FileExists(d.FrontCover)) pictures.push_back({d.FrontCover, kCoverBounds.size()});
    return pictures;
}

std::optional<QString> PlayMovie(const TMovieDescriptor& d, platform::IShell& shell) {
    if (d.PlayerKind == 1) {
        if (!ShellOpenSucceeded(shell.ShellOpen(d.VideoFile))) return Tr(kVideoMissingText);
    } else if (d.PlayerKind == 3) {
        if (!ShellOpenSucceeded(shell.ShellOpen(d.PlayerPath))) return Tr(kPlayerMissingText);
    }
    return std::nullopt;
}

void HandOffToMediaPlayer(platform::IDesktopWindows& windows, const std::function<void()>& processMessages) {
    const platform::WindowId player = windows.FindWindowByTitle(kMediaPlayerTitle);
    windows.SetForegroundWindow(player);  // fails harmlessly when there is none
    if (processMessages) processMessages();
    windows.KeybdEvent(platform::VK_MENU, false);
    windows.KeybdEvent(platform::VK_RETURN, false);
    windows.KeybdEvent(platform::VK_RETURN, true);
    windows.KeybdEvent(platform::VK_MENU, true);
}

namespace {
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
    std::string joined;  // UTF-8
    std::size_t used = 0;
    try {
        TextReader file = TextReader::OpenForReading(platform::ResolvePath(storedPath));
        std::string line;
        // A line is read before the end is tested: an empty file gives one
        // empty line, and a last line end adds no empty line after it.
        do {
            file.ReadTextLine(line);
            line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
            const std::size_t needed = line.size() + (result.lines ? 1 : 0);
            if (needed > capacity - std::min(used, capacity)) throw EDescriptionTooLong(capacity);
            used += needed;
            if (result.lines) joined += '\n';
            joined += rvt::DecodeForDisplay(line);
            ++result.lines;
        } while (!file.AtEndOfText());
        file.Close();
    } catch (...) {
        result.error = std::current_exception();
    }
    result.text = QString::fromUtf8(joined);
    return result;
}

}  // namespace rvt::launcher

#pragma once
// The player options and the two full-screen boxes, and the rules that keep
// PlayerKind and FullScreen in step with them. The main window shows this state.
#include <cstdint>

namespace rvt::editor {

enum class PlayerOption { MicroDVD, Mediaplayer, Other };

struct BoxState {
    bool enabled = false;
    bool checked = true;
    bool operator==(const BoxState&) const = default;
};

class PlayerSettings {
public:
    // Lines 8 and 9; the document gives them their start values.
    std::int32_t PlayerKind = 0;
    std::int32_t FullScreen = 0;
    PlayerOption Selected = PlayerOption::Mediaplayer;
    BoxState CheckBox1;        // "fullscreen" (MicroDVD)
    BoxState CheckBox2;        // "fullscreen (Mediap. <7)"
    bool PathEnabled = false;  // "Path:" field and its "..." button

    // The designed start of the controls: Mediaplayer selected, both boxes
    // disabled and checked.
    void Reset();

    void ApplyMediaplayerOption();
    void ApplyOtherOption();

    // The user selecting "Mediaplayer"; false (and nothing changed) when it
    // already was selected.
    bool SelectMediaplayer();
    // Selecting "Other"; only the open command gets here.
    void SelectOther();

    // A user click on a full-screen box, after the box has toggled itself.
    void FullScreenBoxClicked(BoxState& box, bool nowChecked);

    // After an open: PlayerKind and FullScreen hold the file's values; the
    // options and boxes follow them, the two values stay as read.
    void ShowOpened();
};

}  // namespace rvt::editor

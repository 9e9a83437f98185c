/*
 * The player choice behind the main window's radio buttons and check boxes. It holds the selected
 * option, the enabled and ticked state of both boxes, and whether the path field is enabled. It
 * also holds PlayerKind and FullScreen, the values the document keeps. Select methods react to
 * clicks, and ShowOpened aligns the display with loaded values.
 */
#include "editor/PlayerSettings.h"

namespace rvt::editor {

void PlayerSettings::Reset() { *this = PlayerSettings{}; }

void PlayerSettings::ApplyMediaplayerOption() {
    CheckBox1.enabled = false;
    CheckBox2.enabled = true;
    PathEnabled = false;
}

void PlayerSettings::ApplyOtherOption() {
    CheckBox1.enabled = false;
    CheckBox2.enabled = false;
    PathEnabled = true;
}

bool PlayerSettings::SelectMediaplayer() {
    if (Selected == PlayerOption::Mediaplayer) return false;
    Selected = PlayerOption::Mediaplayer;
    ApplyMediaplayerOption();
    // Mediaplayer is kind 1 and starts with FullScreen off.
    PlayerKind = 1;
    FullScreen = 0;
    // Unchecked from code: FullScreen stays as just set.
    CheckBox1.checked = false;
    CheckBox2.checked = false;
    return true;
}

void PlayerSettings::SelectOther() {
    Selected = PlayerOption::Other;
    ApplyOtherOption();
    PlayerKind = 3;
}

void PlayerSettings::FullScreenBoxClicked(BoxState& box, bool nowChecked) {
    box.checked = nowChecked;
    // FullScreen toggles whichever box was clicked and whatever its new state: 1 becomes 0, and
    // any other value becomes 1.
    FullScreen = FullScreen == 1 ? 0 : 1;
}

// Maps a loaded PlayerKind onto the display and leaves PlayerKind and FullScreen untouched. Kinds
// 1 and 2 both show Mediaplayer, with CheckBox2 ticked only when FullScreen is 1. Any other kind
// changes nothing.
void PlayerSettings::ShowOpened() {
    switch (PlayerKind) {
    case 1:
    case 2:
        if (Selected != PlayerOption::Mediaplayer) {
            Selected = PlayerOption::Mediaplayer;
            ApplyMediaplayerOption();
            CheckBox1.checked = false;
        }
        CheckBox2.checked = FullScreen == 1;
        break;
    case 3:
        if (Selected != PlayerOption::Other) {
            Selected = PlayerOption::Other;
            ApplyOtherOption();
        }
        break;
    default: break;
    }
}

}  // namespace rvt::editor

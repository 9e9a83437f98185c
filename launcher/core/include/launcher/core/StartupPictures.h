#pragma once
// The pictures the launcher's windows show from the start, and where.
#include <QRect>
#include <vector>

#include "platform/Pictures.h"

namespace rvt::launcher {

// Where the thumbnail (main window) and the covers (covers window) are drawn,
// stretched to fill.
inline constexpr QRect kThumbnailBounds{136, 48, 225, 305};
inline constexpr QRect kCoverBounds{20, 40, 393, 497};

// The pictures the windows load at start, for decoding them ahead: the
// thumbnail and the front cover as the descriptor in the current directory
// names them, when they exist. Reads the descriptor on its own and never
// raises; the windows still read it themselves and report its errors.
std::vector<platform::PictureRequest> StartupPictures();

}  // namespace rvt::launcher

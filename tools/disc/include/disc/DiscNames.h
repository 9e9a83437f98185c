#pragma once
// The name rules of the disc images rvt-disc writes: what a name becomes
// for a system that reads a disc through Joliet or plain ISO 9660 alone (no
// Rock Ridge), and the volume id made from the movie title.
#include <string>

namespace rvt::disc {

// Why `name` (one path component, UTF-8) would not come through Joliet
// unchanged ("is longer than ...", "holds ..."); empty when it would. Joliet keeps the letter case but allows at
// most 64 characters and none of * / : ; ? \ or control characters.
std::string JolietNameProblem(const std::string& name);

// The name Joliet stores for `name` before it makes names unique: each
// character Joliet does not allow becomes "_", and a name longer than 64
// characters is cut (a file keeps up to three characters of its extension).
// Two names of one folder with the same Joliet name do not both survive.
std::string JolietName(const std::string& name, bool isFolder);

// Why `name` would not come through plain ISO 9660 (level 3, as written)
// findable; empty when it would. Letter case does not matter, since the
// launcher matches names without regard to it. Allowed are letters, digits
// and "_", at most one "." in a file name and none in a folder name, and at
// most 30 characters for a file, 31 for a folder.
std::string Iso9660NameProblem(const std::string& name, bool isFolder);

// Folders nested deeper than this do not survive plain ISO 9660.
inline constexpr int kIso9660MaxDepth = 8;

// The labels of a disc image made from a movie title (descriptor bytes,
// read as the launcher reads them for the screen).
struct VolumeLabels {
    // ISO 9660: the title made ASCII (accents and special letters as people
    // write them without: "Grüße – Teil 2" gives GRUSSE-TEIL_2), upper-case
    // letters, digits, "-" and "_", at most 32 characters; "RVT_DISC" when
    // nothing of the title is left.
    std::string volumeId;
    // Joliet (UTF-8 here): the title's own characters, its first 16 (UCS-2
    // units) without blanks at its ends; those Joliet does not allow become
    // "_". The volume id when the title is empty.
    std::string joliet;
    bool operator==(const VolumeLabels&) const = default;
};

VolumeLabels VolumeLabelsFromTitle(const std::string& titleBytes);
std::string VolumeIdFromTitle(const std::string& titleBytes);

// The same for the title of the descriptor file `path`, read only as far as
// the labels need (a title may be larger than the memory). A descriptor
// that cannot be read gives the labels of what was read of its title.
VolumeLabels VolumeLabelsFromDescriptor(const std::string& path);

}  // namespace rvt::disc

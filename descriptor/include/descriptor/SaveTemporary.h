#pragma once
// The hidden files a Save writes beside the file it saves (the new bytes
// before they take the file's place, or a copy of the old bytes while a file
// is rewritten in place). Their names are made and recognised here only:
//
//   .NAME.HASH.PID.RANDOM.tmp
//
//   NAME    the saved file's name, cut to its first kSavedNameBytes bytes
//   HASH    8 lower-case hex digits of the whole name (32-bit FNV-1a), so that
//           a cut name still tells which file it belongs to
//   PID     the writing process, in decimal
//   RANDOM  8 lower-case hex digits
//
// However long the saved file's name, the temporary's stays within 255 bytes.
// Earlier versions wrote .NAME.XXXXXXXXXXXXXXXX.tmp (16 hex digits, the whole
// name, no process); those are recognised too. Anything that copies a folder
// for others (a disc build) leaves these files out.
#include <cstdint>
#include <string>
#include <string_view>

namespace rvt {

inline constexpr std::size_t kSavedNameBytes = 200;

// The temporary's name (no folder) for saving the file named `savedName`.
std::string SaveTemporaryName(std::string_view savedName, long pid, std::uint32_t random);

// Whether `fileName` (no folder) is a Save's temporary, of any file.
bool IsSaveTemporary(std::string_view fileName);

// Whether `fileName` (no folder) is a temporary of the file named `savedName`
// in the same folder.
bool IsSaveTemporaryOf(std::string_view fileName, std::string_view savedName);

// The process named in a temporary's name; 0 for the earlier form, which
// names none, and for a name that is no temporary.
long SaveTemporaryWriter(std::string_view fileName);

}  // namespace rvt

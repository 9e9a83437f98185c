#pragma once
// Input/output errors of the descriptor text files, with the numeric codes
// that the programs' messages and callers rely on.
#include <stdexcept>
#include <string>

namespace rvt {

namespace ioerr {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int SharingViolation = 32;
inline constexpr int InvalidNumericInput = 106;
inline constexpr int DiskFull = 112;
}  // namespace ioerr

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code);
    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};

// The text that goes with a code ("File not found", "I/O error 40", ...).
std::string InOutErrorText(int code);

// Maps an errno value to our code. `path` decides ENOENT between "file not
// found" (the folder exists) and "path not found" (a folder on the way is missing).
int InOutCodeFromErrno(int err, const std::string& path = {});

}  // namespace rvt

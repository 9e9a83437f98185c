/*
 * Turns POSIX errno values into ioerr codes, and those codes into message text, which EInOutError
 * carries together with the code.
 */
#include "descriptor/InOutError.h"

#include <cerrno>
#include <sys/stat.h>

namespace rvt {

std::string InOutErrorText(int code) {
    switch (code) {
    case ioerr::FileNotFound: return "File not found";
    case ioerr::PathNotFound: return "Path not found";
    case ioerr::TooManyOpenFiles: return "Too many open files";
    case ioerr::AccessDenied: return "File access denied";
    case ioerr::SharingViolation: return "Sharing violation";
    case ioerr::InvalidNumericInput: return "Invalid numeric input";
    case ioerr::DiskFull: return "Disk full";
    // Any other code, e.g. 5, reads as "I/O error 5".
    default: return "I/O error " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : std::runtime_error(InOutErrorText(code)), code_(code) {}

static bool ParentExists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // E.g. "/movie.txt" checks "/" and "a/b/c.txt" checks "a/b"; a name with no slash is taken to
    // lie in an existing folder.
    if (slash == std::string::npos) return true;  // relative name: the current folder
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int InOutCodeFromErrno(int err, const std::string& path) {
    switch (err) {
    // A missing file inside an existing folder is FileNotFound; when the folder itself is missing,
    // it is PathNotFound.
    case ENOENT: return ParentExists(path) ? ioerr::FileNotFound : ioerr::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return ioerr::PathNotFound;
    case EMFILE:
    case ENFILE: return ioerr::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ioerr::AccessDenied;
    case EWOULDBLOCK: return ioerr::SharingViolation;
    case ENOSPC:
    case EDQUOT: return ioerr::DiskFull;
    default: return err;
    }
}

}  // namespace rvt

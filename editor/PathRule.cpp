/*
 * Turns a picked absolute path into the form the editor stores. Inside the start folder it becomes
 * relative, and any result except a kept whole path gets backslashes. StartDirFrom prepares the
 * folder by dropping trailing slashes.
 */
#include "editor/PathRule.h"

#include <algorithm>

namespace rvt::editor {

namespace {

std::string WithBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace

std::string StartDirFrom(std::string cwd) {
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
    return cwd;
}

std::string PickedPath(const std::string& startDir, const std::string& picked, OutsideRule rule) {
    const std::string& s = startDir;
    const bool rootLike = !s.empty() && s.back() == '/';
    // With "/home/u", "/home/u/v/a.avi" gives "v\a.avi", but "/home/uv/a" is outside because the
    // next byte is not '/'. With root "/", "/x/y" gives "x\y".
    if (picked.starts_with(s) && (rootLike || (picked.size() > s.size() && picked[s.size()] == '/'))) {
        return WithBackslashes(picked.substr(rootLike ? s.size() : s.size() + 1));
    }
    if (rule == OutsideRule::KeepWhole) return picked;
    // BelowRoot: "/mnt/a.jpg" becomes "mnt\a.jpg".
    return WithBackslashes(picked.starts_with('/') ? picked.substr(1) : picked);
}

}  // namespace rvt::editor

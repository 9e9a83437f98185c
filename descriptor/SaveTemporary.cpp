/*
 * Names, recognises and parses the hidden temporary files written while saving, of the form
 * ".NAME.HASH.PID.RANDOM.tmp". NAME is the saved file's name cut to kSavedNameBytes, and HASH is
 * the 32-bit hash of the whole name. Parse accepts that form and an earlier ".NAME.RANDOM.tmp"
 * form with sixteen hex digits and no hash or pid; the three checks at the end all rest on it.
 */
#include "descriptor/SaveTemporary.h"

#include <cstdio>

namespace rvt {

namespace {

constexpr std::string_view kSuffix = ".tmp";

std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

bool IsHex(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return !s.empty();
}

bool IsDecimal(std::string_view s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    // No leading zero and at most ten digits, so only a positive pid as %ld prints it passes.
    return !s.empty() && s.size() <= 10 && s[0] != '0';
}

// Takes the last ".FIELD" off `s`; false when there is no dot.
bool TakeField(std::string_view& s, std::string_view& field) {
    const auto dot = s.rfind('.');
    if (dot == std::string_view::npos) return false;
    field = s.substr(dot + 1);
    s = s.substr(0, dot);
    return true;
}

struct Parsed {
    std::string_view name;  // NAME as written: whole or cut
    std::uint32_t hash = 0;
    bool hasHash = false;  // the earlier form has none
    long pid = 0;
};

bool Parse(std::string_view fileName, Parsed& out) {
    if (fileName.size() < 2 || fileName[0] != '.' || !fileName.ends_with(kSuffix)) return false;
    // E.g. ".report.txt.1a2b3c4d.4242.9e8f7a6b.tmp" leaves "report.txt.1a2b3c4d.4242.9e8f7a6b";
    // the fields then come off from the right (random, pid, hash), leaving "report.txt" as NAME.
    std::string_view rest = fileName.substr(1, fileName.size() - 1 - kSuffix.size());
    std::string_view random, pid, hash;
    if (!TakeField(rest, random) || !IsHex(random)) return false;
    if (random.size() == 16) {  // the earlier form
        if (rest.empty()) return false;
        out = Parsed{rest};
        return true;
    }
    if (random.size() != 8 || !TakeField(rest, pid) || !IsDecimal(pid) || !TakeField(rest, hash) ||
        hash.size() != 8 || !IsHex(hash) || rest.empty() || rest.size() > kSavedNameBytes)
        return false;
    out.name = rest;
    out.hash = static_cast<std::uint32_t>(std::stoul(std::string(hash), nullptr, 16));
    out.hasHash = true;
    out.pid = std::stol(std::string(pid));
    // A whole name must give its hash; a cut one cannot be checked alone.
    return rest.size() == kSavedNameBytes || NameHash(rest) == out.hash;
}

}  // namespace

std::string SaveTemporaryName(std::string_view savedName, long pid, std::uint32_t random) {
    char tail[40];
    std::snprintf(tail, sizeof tail, ".%08x.%ld.%08x", static_cast<unsigned>(NameHash(savedName)), pid,
                  static_cast<unsigned>(random));
    std::string name = ".";
    name.append(savedName.substr(0, kSavedNameBytes));
    name.append(tail);
    name.append(kSuffix);
    return name;
}

bool IsSaveTemporary(std::string_view fileName) {
    Parsed p;
    return Parse(fileName, p);
}

bool IsSaveTemporaryOf(std::string_view fileName, std::string_view savedName) {
    Parsed p;
    if (!Parse(fileName, p)) return false;
    // The earlier form has no hash, so it can match only on the whole name.
    if (!p.hasHash) return p.name == savedName;
    // For a cut name, the hash of the full savedName tells apart two names that share their first
    // kSavedNameBytes bytes.
    return p.name == savedName.substr(0, kSavedNameBytes) && p.hash == NameHash(savedName);
}

long SaveTemporaryWriter(std::string_view fileName) {
    Parsed p;
    // 0 means the file is not a temporary, or is one of the earlier form, which records no pid.
    return Parse(fileName, p) ? p.pid : 0;
}

}  // namespace rvt

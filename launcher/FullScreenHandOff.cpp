/*
 * Puts the movie's player into full screen after Play, within a time bound. Each look tries three
 * channels in turn: media players reached by name, a compositor interface handed the pids of the
 * processes Play started, and the window manager, whose client windows are ranked by signs of
 * belonging to the player. Run repeats LookOnce until a channel confirms, nothing is left to ask
 * or the deadline passes. A window confirmation is checked once more, since a player may undo it.
 * The PlayRecord is only read; matched_, the resolved activated pids and the confirmed window
 * carry state between looks.
 */
#include "launcher/FullScreenHandOff.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>

#include "platform/MediaPlayers.h"

namespace rvt::launcher {

namespace fs = std::filesystem;

namespace {

// The local path a player's URL names, as bytes; nullopt for anything else.
std::optional<std::string> LocalPath(const std::string& url) {
    // An empty address names nothing; a string that starts with a slash is taken as a path as it
    // stands, without percent-decoding.
    if (url.empty()) return std::nullopt;
    if (url[0] == '/') return url;  // some players give a bare path
    const QUrl u = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::TolerantMode);
    // Only file URLs count, whatever the letter case of their scheme; a malformed address is
    // rejected here too.
    if (!u.isValid() || u.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString host = u.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return std::nullopt;
    // Decoded to bytes, not text: a file name need not be UTF-8.
    return QByteArray::fromPercentEncoding(u.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// Resolves links and dots when the file exists; when canonical fails, for example for a missing
// file, the path is only tidied lexically, so two spellings of it can still compare equal.
std::string Normalised(const std::string& path) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    return ec ? fs::path(path).lexically_normal().string() : canonical.string();
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// An empty part matches nothing, so a movie without a file name never marks a window as having
// gained it.
bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
    return !part.empty() && QString::fromUtf8(text.data(), qsizetype(text.size()))
                                .contains(QString::fromUtf8(part.data(), qsizetype(part.size())), Qt::CaseInsensitive);
}

}  // namespace

// Records each client window's title by id at the moment of Play; without a window manager the
// snapshot is marked as not taken, which later keeps appeared false for every window.
void SnapshotWindows(platform::IDesktopWindows& windows, PlayRecord& record) {
    record.windowsAtPlay.clear();
    record.snapshotTaken = windows.WindowManagerRunning();
    if (!record.snapshotTaken) return;
    for (const platform::ClientWindow& w : windows.ClientWindows()) record.windowsAtPlay[w.id] = w.title;
}

// A non-file address or an empty movie path never matches; otherwise both sides are normalised and
// compared exactly, then without regard to case.
bool SameMovie(const std::string& playerUrl, const std::string& moviePath) {
    const auto local = LocalPath(playerUrl);
    if (!local || moviePath.empty()) return false;
    const std::string a = Normalised(*local);
    const std::string b = Normalised(moviePath);
    if (a == b) return true;
    // Discs come from systems that ignore letter case.
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// Returns the ids of the client windows that show at least one sign of being the player, best
// first. The signs rank in the tuple's order, so a window that only belongs to the MPRIS player's
// process beats one that was started, appeared and gained the file name. Among equal signs, the
// later window in the list comes first.
std::vector<platform::WindowId> RankCandidates(const std::vector<platform::ClientWindow>& windows,
                                               const RankingInput& input) {
    // With no record there is no start list, snapshot or file name, so only the MPRIS pid and the
    // activated pids can mark a window.
    static const PlayRecord kNoRecord;
    const PlayRecord& record = input.record ? *input.record : kNoRecord;
    const std::string fileName = FileNameOf(record.moviePath);
    struct Scored {
        std::tuple<bool, bool, bool, bool, std::size_t> key;  // the four signs, then the newest
        platform::WindowId id;
    };
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const platform::ClientWindow& w = windows[i];
        // Never a dialog: a first-run question must not be answered for the user.
        if (!w.normal || w.id == 0) continue;
        if (input.ownPid != 0 && w.pid == input.ownPid) continue;
        const bool playerProcess = input.mprisPid != 0 && w.pid == input.mprisPid;
        const bool startedProcess =
            w.pid != 0 && (std::find(record.started.begin(), record.started.end(), w.pid) != record.started.end() ||
                           std::find(input.activated.begin(), input.activated.end(), w.pid) != input.activated.end());
        const auto before = record.windowsAtPlay.find(w.id);
        // A window counts as new only when a snapshot exists and Play started something; otherwise
        // every unknown window would look new.
        const bool appeared = record.snapshotTaken && record.StartedAnything() && before == record.windowsAtPlay.end();
        // A window whose title already held the file name at Play does not count as having gained
        // it.
        const bool gainedName =
            ContainsIgnoringCase(w.title, fileName) &&
            !(before != record.windowsAtPlay.end() && ContainsIgnoringCase(before->second, fileName));
        if (!playerProcess && !startedProcess && !appeared && !gainedName) continue;
        scored.push_back({{playerProcess, startedProcess, appeared, gainedName, i}, w.id});
    }
    // Tuples compare element by element, so sorting by greater puts true before false and, among
    // equal signs, the higher index first.
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.key > b.key; });
    std::vector<platform::WindowId> ids;
    for (const Scored& s : scored) ids.push_back(s.id);
    return ids;
}

HandOffClock HandOffClock::Steady() {
    return {[] {
                return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
            },
            [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

FullScreenHandOff::FullScreenHandOff(platform::IMediaPlayers& players, platform::IDesktopWindows& windows,
                                     platform::ICompositorWindows& compositor, const platform::IShell& shell,
                                     const PlayRecord& record, platform::ProcessId ownPid, HandOffLimits limits,
                                     HandOffClock clock)
    : players_(players),
      windows_(windows),
      compositor_(compositor),
      shell_(shell),
      record_(record),
      ownPid_(ownPid),
      limits_(limits),
      clock_(std::move(clock)) {}

// Milliseconds to the deadline, never negative; deadline_ is set by Run, so this means something
// only once Run has started.
int FullScreenHandOff::Remaining() const { return int(std::max<std::int64_t>(0, deadline_ - clock_.nowMs())); }

// Each outside call waits at most callTimeoutMs and never past the deadline; with no time left the
// timeout is zero.
int FullScreenHandOff::CallTimeout() const { return std::min(limits_.callTimeoutMs, Remaining()); }

// When Play could not tell what it started, the player may still appear; otherwise only while one
// of the started processes runs.
bool FullScreenHandOff::StartedMayStillShow() const {
    if (record_.startedUnknown) return true;
    return std::any_of(record_.started.begin(), record_.started.end(),
                       [this](platform::ProcessId pid) { return shell_.ProcessRunning(pid); });
}

std::vector<platform::ProcessId> FullScreenHandOff::OurProcesses() {
    // An activated application owns its name once it runs; asked until then.
    if (activatedPids_.size() < record_.activated.size() && players_.Available()) {
        activatedPids_.clear();
        const std::int64_t sincePlay = clock_.nowMs() - record_.playedAtMs;
        for (const std::string& name : record_.activated) {
            if (Remaining() <= 0) break;
            const platform::ProcessId pid = players_.NameOwner(name, CallTimeout());
            if (pid == 0) continue;
            // Started for Play, not one the viewer had running: its other
            // windows are not ours. The clocks tick in 10 ms steps.
            const auto age = shell_.ProcessAgeMs(pid);
            // A process older than the time since Play, plus 20 ms for the 10 ms clock steps, was
            // already running: 3000 ms after Play, a process aged 3015 ms is kept and one aged
            // 3030 ms is not.
            if (age && *age <= sincePlay + 20) activatedPids_.push_back(pid);
        }
    }
    // The started pids come first, then the resolved activated ones.
    std::vector<platform::ProcessId> pids = record_.started;
    pids.insert(pids.end(), activatedPids_.begin(), activatedPids_.end());
    return pids;
}

// Neither an unknown pid (zero) nor the launcher itself counts as ours.
bool FullScreenHandOff::Ours(platform::ProcessId pid) {
    if (pid == 0 || pid == ownPid_) return false;
    const auto pids = OurProcesses();
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// Goes through every player name; anyPlayer reports whether any player was listed at all, and
// mprisPid gets the process of the last matched player for the window ranking.
FullScreenHandOff::Look FullScreenHandOff::AskPlayers(bool& anyPlayer, platform::ProcessId& mprisPid) {
    if (Remaining() <= 0 || !players_.Available()) return Look::Waiting;
    const std::vector<std::string> names = players_.PlayerNames(CallTimeout());
    anyPlayer = !names.empty();
    // Without a recorded movie path nothing can match, but anyPlayer has already been set, which
    // LookOnce uses when deciding whether to give up.
    if (record_.moviePath.empty()) return Look::Waiting;
    for (const std::string& name : names) {
        if (Remaining() <= 0) break;
        const auto state = players_.Query(name, CallTimeout());
        // Ours by what it plays, or by its process when it names no other
        // file (some players leave the address of what they play empty).
        if (!state) continue;
        // A player is skipped when it plays another file, or when its address gives no local path
        // and its process is not ours.
        if (!SameMovie(state->url, record_.moviePath) && (LocalPath(state->url) || !Ours(state->pid))) continue;
        matched_ = true;
        mprisPid = state->pid;
        if (state->fullscreen) return Look::PlayerConfirmed;
        // A player may say no until its window exists: asked again next time.
        if (!state->canSetFullscreen || Remaining() <= 0) continue;
        // A request counts only when the state read back says full screen; a failed call or a
        // false answer moves on to the next player.
        if (!players_.SetFullscreen(name, true, CallTimeout()) || Remaining() <= 0) continue;
        const auto back = players_.Fullscreen(name, CallTimeout());
        if (back && *back) return Look::PlayerConfirmed;
    }
    return Look::Waiting;
}

// Hands the compositor the pids Play started or activated, then waits for one of the windows it
// found to report full screen.
FullScreenHandOff::Look FullScreenHandOff::AskCompositor() {
    if (Remaining() <= 0) return Look::Waiting;
    std::vector<platform::ProcessId> pids;
    for (const platform::ProcessId pid : OurProcesses())
        if (pid != ownPid_) pids.push_back(pid);
    if (pids.empty()) return Look::Waiting;
    // Asked once: a compositor that offers its interface keeps it.
    if (!compositorAvailable_) compositorAvailable_ = compositor_.Available(CallTimeout());
    if (!*compositorAvailable_ || Remaining() <= 0) return Look::Waiting;
    const auto found = compositor_.RequestFullScreen(pids, CallTimeout());
    if (!found || found->empty()) return Look::Waiting;
    matched_ = true;
    // The player takes a moment to agree to the compositor's new state.
    const std::int64_t until = std::min(clock_.nowMs() + limits_.confirmMs, deadline_);
    for (;;) {
        for (const std::string& w : *found) {
            if (Remaining() <= 0) return Look::Waiting;
            const auto full = compositor_.IsFullScreen(w, CallTimeout());
            if (full && *full) {
                confirmedNative_ = w;
                return Look::WindowConfirmed;
            }
        }
        const std::int64_t left = until - clock_.nowMs();
        if (left <= 0) return Look::Waiting;
        clock_.sleepMs(int(std::min<std::int64_t>(limits_.confirmStepMs * 4, left)));
    }
}

// Takes the best-ranked window, asks for full screen unless it already is, and polls every
// confirmStepMs until confirmMs, capped at the deadline, runs out.
FullScreenHandOff::Look FullScreenHandOff::AskWindowManager(platform::ProcessId mprisPid) {
    RankingInput input{ownPid_, mprisPid, &record_, activatedPids_};
    const auto ranked = RankCandidates(windows_.ClientWindows(), input);
    if (ranked.empty()) return Look::Waiting;
    // Set as soon as a candidate exists, even if the request then fails, so LookOnce keeps waiting
    // rather than reporting nothing.
    matched_ = true;
    const platform::WindowId w = ranked.front();
    if (!windows_.IsFullScreen(w)) {
        if (Remaining() <= 0 || !windows_.RequestFullScreen(w)) return Look::Waiting;
        // Window managers answer within milliseconds; watch for a moment.
        const std::int64_t until = std::min(clock_.nowMs() + limits_.confirmMs, deadline_);
        for (;;) {
            const std::int64_t left = until - clock_.nowMs();
            if (left <= 0) return Look::Waiting;
            clock_.sleepMs(int(std::min<std::int64_t>(limits_.confirmStepMs, left)));
            if (windows_.IsFullScreen(w)) break;
        }
    }
    confirmedWindow_ = w;
    return Look::WindowConfirmed;
}

// Tries players, then the compositor, then the window manager; the mprisPid found among the
// players feeds the window ranking.
FullScreenHandOff::Look FullScreenHandOff::LookOnce() {
    matched_ = false;
    bool anyPlayer = false;
    platform::ProcessId mprisPid = 0;
    if (AskPlayers(anyPlayer, mprisPid) == Look::PlayerConfirmed) return Look::PlayerConfirmed;
    if (AskCompositor() == Look::WindowConfirmed) return Look::WindowConfirmed;
    // Asked each time: a window manager may have gone or come since start-up.
    const bool windowManager = Remaining() > 0 && windows_.WindowManagerRunning();
    if (windowManager && AskWindowManager(mprisPid) == Look::WindowConfirmed) return Look::WindowConfirmed;
    const bool compositor = compositorAvailable_.value_or(false);
    // Nothing is reported only when no channel matched and either none is there to ask or no
    // started process can still show a window; a compositor never asked counts as absent.
    if (!matched_ && (!(windowManager || anyPlayer || compositor) || !StartedMayStillShow())) return Look::Nothing;
    return Look::Waiting;
}

bool FullScreenHandOff::StillFullScreen() {
    if (!confirmedNative_.empty()) {
        // At least 1 ms, so the check still runs once the deadline has passed.
        const auto full = compositor_.IsFullScreen(confirmedNative_, std::max(1, CallTimeout()));
        return full && *full;
    }
    return windows_.IsFullScreen(confirmedWindow_);
}

FullScreenResult FullScreenHandOff::Run() {
    start_ = clock_.nowMs();
    deadline_ = start_ + limits_.boundMs;
    FullScreenResult result;
    for (;;) {
        const Look look = LookOnce();
        const std::int64_t now = clock_.nowMs();
        if (look == Look::PlayerConfirmed) {
            result.outcome = FullScreenOutcome::PlayerConfirmed;
            result.confirmedAfterMs = now - start_;
            return result;
        }
        if (look == Look::Nothing) {
            result.outcome = FullScreenOutcome::NothingToAsk;
            return result;
        }
        if (look == Look::WindowConfirmed) {
            // Set only while negative, so when a request is undone and later confirmed again, the
            // time of the first confirmation is kept.
            if (result.confirmedAfterMs < 0) result.confirmedAfterMs = now - start_;
            result.outcome = FullScreenOutcome::WindowConfirmed;
            // A player may undo an early request: look once more a moment later.
            if (now + limits_.recheckMs > deadline_) return result;
            clock_.sleepMs(limits_.recheckMs);
            if (StillFullScreen()) return result;
            confirmedWindow_ = 0;
            confirmedNative_.clear();
            // If time runs out after an undone confirmation, the result reports it as out of time.
            result.outcome = FullScreenOutcome::OutOfTime;
            if (Remaining() <= 0) return result;
            continue;  // undone: ask again, within the bound
        }
        // A look needs time left to ask anything.
        if (now + limits_.pollMs >= deadline_) {
            result.outcome = FullScreenOutcome::OutOfTime;
            return result;
        }
        clock_.sleepMs(limits_.pollMs);
    }
}

}  // namespace rvt::launcher

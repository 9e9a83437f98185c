#pragma once
// A non-recursive lock for the GUI thread. Everything that takes it runs on the
// one user-interface thread, so a second acquisition can only be re-entry from
// inside a holder; it is refused instead of waiting forever on ourselves.

namespace rvt::regionbutton {

class TPaintLock {
public:
    TPaintLock() = default;
    TPaintLock(const TPaintLock&) = delete;
    TPaintLock& operator=(const TPaintLock&) = delete;

    // True when the lock was free and is now held by the caller.
    [[nodiscard]] bool TryAcquire() {
        if (held_) return false;
        held_ = true;
        return true;
    }
    void Release() { held_ = false; }
    bool Held() const { return held_; }

    // Holds the lock for a scope; test it before doing the guarded work.
    class Guard {
    public:
        explicit Guard(TPaintLock& lock) : lock_(lock), owns_(lock.TryAcquire()) {}
        ~Guard() {
            if (owns_) lock_.Release();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        explicit operator bool() const { return owns_; }

    private:
        TPaintLock& lock_;
        bool owns_;
    };

private:
    bool held_ = false;
};

}  // namespace rvt::regionbutton

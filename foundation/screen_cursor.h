#pragma once

namespace zorvex {

// Shows the default arrow while a modal box runs (also over an hourglass) and gives the previous
// screen cursor back when it ends, however it ends.
class ScreenCursorGuard {
public:
    ScreenCursorGuard();
    ~ScreenCursorGuard();
    ScreenCursorGuard(const ScreenCursorGuard&) = delete;
    ScreenCursorGuard& operator=(const ScreenCursorGuard&) = delete;

private:
    bool pushed_ = false;
};

// The hourglass while a block works; the previous cursor comes back however the block ends.
class WaitCursorGuard {
public:
    WaitCursorGuard();
    ~WaitCursorGuard();
    WaitCursorGuard(const WaitCursorGuard&) = delete;
    WaitCursorGuard& operator=(const WaitCursorGuard&) = delete;

private:
    bool pushed_ = false;
};

} // namespace zorvex

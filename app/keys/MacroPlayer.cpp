#include "app/keys/MacroPlayer.h"

#include "app/keys/KeyNames.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kw {

namespace {

// The smallest timer slack for the playing thread while it plays: its sleeps end when planned
// rather than up to the default 50 microseconds (or a container's larger slack) later. The
// thread's own slack returns afterwards.
class MinimumTimerSlack {
public:
    MinimumTimerSlack() : previous_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
        prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
    }
    ~MinimumTimerSlack() {
        if (previous_ > 0) {
            prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
        }
    }
    MinimumTimerSlack(const MinimumTimerSlack&) = delete;
    MinimumTimerSlack& operator=(const MinimumTimerSlack&) = delete;

private:
    long previous_;
};

// The mouse button value of the virtual device for a mouse button's virtual key (left 1, right 2,
// middle 4); 0 for other keys.
int MouseButtonOfVirtualKey(int vk) {
    switch (vk) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    default:
        return 0;
    }
}

// Waits until `deadline`: an absolute sleep on the monotonic clock (the steady clock's) ends
// `spin` early, and the rest is spent reading the clock. An absolute deadline leaves nothing to
// drift between reading the clock and going to sleep.
void WaitUntil(std::chrono::steady_clock::time_point deadline, std::chrono::microseconds spin) {
    using namespace std::chrono;
    const auto wake = duration_cast<nanoseconds>((deadline - spin).time_since_epoch()).count();
    if (wake > 0) {
        timespec at{};
        at.tv_sec = static_cast<time_t>(wake / 1'000'000'000);
        at.tv_nsec = static_cast<long>(wake % 1'000'000'000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    while (steady_clock::now() < deadline) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace

void MacroPlayer::OnWatchedPress() {
    int expected = kLoopToggle;
    if (playingLoopType_.compare_exchange_strong(expected, 0))
        stopRequested_ = true;
}

void MacroPlayer::OnMacroKeyPress() {
    macroKeyDown_ = true;
}

void MacroPlayer::OnMacroKeyRelease() {
    macroKeyDown_ = false;
    if (playingLoopType_.load() == kLoopHeld)
        stopRequested_ = true;
}

void MacroPlayer::PlayMacro(int macroId) {
    if (!kbvirt_.FindVirtualDevice())
        return;
    MacroRecord macro;
    if (!store_.GetMacro(macroId, macro))
        return;
    playingLoopType_ = macro.loop_type;
    const MinimumTimerSlack slack;
    // Every event is timed against a deadline planned from the start, so waits do not drift.
    auto deadline = std::chrono::steady_clock::now();
    planStart_ = deadline;
    if (macro.loop_type == kLoopHeld) {
        // The key may have come up before the play started (its release found nothing to stop):
        // the pass under way then is the last.
        while (!stopRequested_ && PlayPass(macroId, deadline) && macroKeyDown_) {
        }
    } else if (macro.loop_type == kLoopToggle) {
        while (!stopRequested_ && PlayPass(macroId, deadline)) {
        }
    } else {
        for (int pass = 0; pass < macro.play_times && PlayPass(macroId, deadline); ++pass) {
        }
    }
    stopRequested_ = false;
    playingLoopType_ = 0;
}

bool MacroPlayer::PlayPass(int macroId, std::chrono::steady_clock::time_point& deadline) {
    std::vector<MacroItem> items;
    store_.ListMacroItems(macroId, items);
    bool more = true;
    for (const MacroItem& item : items) {
        const int code = KeyCodeFromVirtualKey(item.value);
        const int button = item.type != 1 ? MouseButtonOfVirtualKey(item.value) : 0;
        // Only type 2 presses; every other type, pause items included, releases.
        if (button != 0)
            kbvirt_.SetMouseButton(button, item.type == 2);
        else if (code >= 232 && code <= 249)
            kbvirt_.SetConsumer(code, item.type == 2);
        else
            kbvirt_.SetKey(code, item.type == 2);
        const auto wait = std::max(std::chrono::milliseconds(item.delay_time), kMinimumDelay);
        deadline += wait;
        // After a real stall (the worker held up far beyond a step) plan anew from now rather than
        // play the following events in a burst; ordinary wake-up lateness is caught up.
        const auto now = std::chrono::steady_clock::now();
        if (now + wait - kStallLimit > deadline)
            deadline = now + wait;
        WaitUntil(deadline, spinMargin_);
        if (stopRequested_) {
            more = false;
            break;
        }
    }
    kbvirt_.ReleaseAll();
    // A macro without events would repeat without pause: it ends after its first pass.
    return more && !items.empty();
}

} // namespace kw

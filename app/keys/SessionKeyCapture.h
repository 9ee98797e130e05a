#pragma once

// The key capture a macro recording uses in this session, chosen at every start: the key filter
// when it holds the keyboard (its keys never reach the X server or a Wayland compositor, so it is
// the only way there), else the X server (a keyboard grab with raw events), else none: a Wayland
// session without an X display and without access to the keyboard's event nodes cannot record.

#include "app/keys/KeyCapture.h"

#include <mutex>
#include <string>
#include <utility>

namespace kw {

class FilterKeyCapture;

// What the environment says about the desktop session.
struct SessionEnvironment {
    std::string display;        // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType;    // XDG_SESSION_TYPE

    static SessionEnvironment FromProcess();
    bool HasXDisplay() const { return !display.empty(); }
    bool Wayland() const { return !waylandDisplay.empty() || sessionType == "wayland"; }
};

class SessionKeyCapture : public KeyCapture {
public:
    enum class Source { Filter, X, None };

    // `filter` may be null (no key filter in this program).
    SessionKeyCapture(FilterKeyCapture* filter, KeyCapture& x, SessionEnvironment environment)
        : filter_(filter), x_(x), environment_(std::move(environment)) {}
    ~SessionKeyCapture() override;
    SessionKeyCapture(const SessionKeyCapture&) = delete;
    SessionKeyCapture& operator=(const SessionKeyCapture&) = delete;

    // The key filter's capture, once the filter runs (null: none). Not while a capture runs.
    void SetFilter(FilterKeyCapture* filter);

    // The source a start would try first.
    static Source Choose(bool filterHoldsKeyboard, const SessionEnvironment& environment);
    Source Chosen() const;
    // The source of the running capture (None when stopped).
    Source Active() const;

    bool Start(Sink sink) override;
    void Stop() override;
    bool Running() const override;
    std::string Failure() const override;
    CaptureFailure FailureKind() const override;

private:
    FilterKeyCapture* filter_ = nullptr;
    KeyCapture& x_;
    SessionEnvironment environment_;
    mutable std::mutex mutex_;
    KeyCapture* active_ = nullptr;
    Source activeSource_ = Source::None;
    std::string failure_;
    CaptureFailure kind_ = CaptureFailure::None;
};

} // namespace kw

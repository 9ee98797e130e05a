/*
 * Picks and drives one key capture per start: the key filter's capture when it holds the keyboard,
 * otherwise the X server capture when DISPLAY is set, otherwise none. All state is read and
 * changed under one mutex. active_ points at whichever capture started, so Stop, Running and the
 * failure text follow that one until Stop clears it. SetFilter may swap the filter only between
 * captures.
 */
#include "app/keys/SessionKeyCapture.h"

#include "app/keys/FilterKeyCapture.h"

#include <cstdlib>

namespace kw {

namespace {

// An unset variable reads as an empty string, which HasXDisplay and Wayland then treat as absent.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("XDG_SESSION_TYPE")};
}

SessionKeyCapture::~SessionKeyCapture() {
    Stop();
}

// Static and free of state, so Chosen and any caller holding only an environment get the same
// order that Start follows.
SessionKeyCapture::Source SessionKeyCapture::Choose(bool filterHoldsKeyboard,
                                                    const SessionEnvironment& environment) {
    if (filterHoldsKeyboard) {
        return Source::Filter;
    }
    // Under Wayland with an X display (Xwayland) the grab holds the keys while a window of the
    // X server, such as ours, has the focus; that is where recording happens.
    return environment.HasXDisplay() ? Source::X : Source::None;
}

// Ignored while a capture runs, so the filter in use is never replaced in the middle of a capture.
void SessionKeyCapture::SetFilter(FilterKeyCapture* filter) {
    std::lock_guard lock(mutex_);
    if (active_ == nullptr) {
        filter_ = filter;
    }
}

SessionKeyCapture::Source SessionKeyCapture::Chosen() const {
    std::lock_guard lock(mutex_);
    return Choose(filter_ != nullptr && filter_->Available(), environment_);
}

SessionKeyCapture::Source SessionKeyCapture::Active() const {
    std::lock_guard lock(mutex_);
    return activeSource_;
}

bool SessionKeyCapture::Start(Sink sink) {
    std::lock_guard lock(mutex_);
    if (active_ != nullptr) {
        failure_ = "a capture is running already";
        kind_ = CaptureFailure::Refused;
        return false;
    }
    failure_.clear();
    kind_ = CaptureFailure::None;
    // The filter first; when it lets go of the keyboard in between, the X server.
    if (filter_ != nullptr && filter_->Available()) {
        if (filter_->Start(sink)) {
            active_ = filter_;
            activeSource_ = Source::Filter;
            return true;
        }
        // A failed filter start leaves its reason in place. The X attempt below replaces it either
        // way, and without an X display it is what the caller sees.
        failure_ = filter_->Failure();
        kind_ = filter_->FailureKind();
    }
    if (environment_.HasXDisplay()) {
        if (x_.Start(sink)) {
            active_ = &x_;
            activeSource_ = Source::X;
            failure_.clear();
            kind_ = CaptureFailure::None;
            return true;
        }
        failure_ = x_.Failure();
        kind_ = x_.FailureKind();
        return false;
    }
    // Only an empty or no-source reason becomes the session message, so a filter's own refusal or
    // failure stays visible.
    if (kind_ == CaptureFailure::None || kind_ == CaptureFailure::NoSource) {
        failure_ = environment_.Wayland()
                       ? "a Wayland session without an X display, and the key filter holds no keyboard"
                       : "no X display, and the key filter holds no keyboard";
        kind_ = CaptureFailure::NoSource;
    }
    return false;
}

void SessionKeyCapture::Stop() {
    std::lock_guard lock(mutex_);
    if (active_ != nullptr) {
        active_->Stop();
        active_ = nullptr;
        activeSource_ = Source::None;
    }
}

bool SessionKeyCapture::Running() const {
    std::lock_guard lock(mutex_);
    return active_ != nullptr && active_->Running();
}

std::string SessionKeyCapture::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

CaptureFailure SessionKeyCapture::FailureKind() const {
    std::lock_guard lock(mutex_);
    return kind_;
}

} // namespace kw

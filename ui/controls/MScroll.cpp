/*
 * Keeps a scroll bar's state in atomics: length, position, visible length and step. Only
 * SetScrollCurrentPosEx repaints and reports.
 */
#include "ui/controls/MScroll.h"

#include "ui/framework/ControlNotify.h"

#include <algorithm>
#include <cstdint>

namespace vellum {

MScroll::MScroll(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {}

void MScroll::SetScrollMaxRange(int length) {
    range_ = std::max(0, length);
    position_ = resetOnRange_ ? 0 : std::min(position_.load(), range_.load());
}

bool MScroll::SetScrollCurrentPos(int position) {
    position = std::clamp(position, 0, range_.load());
    // exchange stores the new position and returns the old one in one step, which tells whether it
    // moved.
    return position_.exchange(position) != position;
}

bool MScroll::SetScrollCurrentPosEx(int position) {
    if (!SetScrollCurrentPos(position)) {
        return false;
    }
    UpdateControl(1, 0);
    SendMessageW(kNotifyScroll, static_cast<unsigned>(position_.load()), 0);
    return true;
}

void MScroll::SetScrollSize(int visible, int step) {
    visible_ = std::max(0, visible);
    step_ = std::max(1, step);
}

void MScroll::SetScrollInfo(int length, int position, int visible, int step) {
    // The length is set directly, without SetScrollMaxRange's reset to 0; the position is then
    // clamped to it.
    range_ = std::max(0, length);
    SetScrollCurrentPos(position);
    SetScrollSize(visible, step);
}

bool MScroll::ScrollRow(int n) {
    // In 64 bits so n * step cannot overflow: position 100, n -3 and step 10 give 70, then clamped
    // into 0..length.
    const std::int64_t target = std::int64_t{position_} + std::int64_t{n} * step_;
    return SetScrollCurrentPos(static_cast<int>(std::clamp<std::int64_t>(target, 0, range_.load())));
}

} // namespace vellum

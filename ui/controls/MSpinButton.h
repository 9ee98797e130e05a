#pragma once

// A numeric spin box: a value within a range, shown left of an up part and a down part (the right
// 18 pixels, split in two). Pressing the up or down part, Up or Down while focused, or a wheel notch
// steps the value by one within the range; while focused, digits typed (at most SetLimitLength of
// them) are taken by CalcValue on Return or when the focus leaves. Every change made through it sends
// notification 28 with wParam = the new value; the setters change the value without notifying.

#include "ui/framework/MControlFont.h"

#include <mutex>
#include <string>

namespace vellum {

class MSpinButton : public MControlFont {
public:
    static constexpr int kPartWidth = 18;

    MSpinButton(MObject* parent, unsigned id, CRect rect, int visible = 1, int enabled = 1);

    // A reversed range is put in order; the value is brought into it.
    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return minimum_; }
    int GetMaximum() const { return maximum_; }
    // Clamped to the range; returns the value set.
    int SetCurValue(int value);
    int GetCurValue() const { return value_; }
    // The most digits that can be typed (0: no limit beyond the range's).
    void SetLimitLength(int digits);
    // Takes the typed digits as the value (clamped to the range), notifying on change; returns the value.
    int CalcValue();
    std::wstring GetTyped() const;

    CRect UpPart() const;
    CRect DownPart() const;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlLButtonDown(unsigned keys, CPoint pt) override;
    int OnControlScroll(int bar, unsigned down, CPoint pt) override;
    int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
    int SetControlFocus(int focus) override;

private:
    // Sets `value` (clamped) and notifies when it changed.
    void ChangeTo(long long value);

    std::atomic<int> minimum_ = 0;
    std::atomic<int> maximum_ = 100;
    std::atomic<int> value_ = 0;
    std::atomic<int> limit_ = 0;
    std::atomic<int> focused_ = 0;
    mutable std::mutex typedLock_;
    std::wstring typed_;
};

} // namespace vellum

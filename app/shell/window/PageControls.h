#pragma once

// The controls a page made, by id: the page creates them through Add and finds them again with
// Find. The controls belong to the window's control tree; this only remembers where they are.

#include "ui/framework/MControl.h"
#include "ui/framework/MObject.h"

#include <map>
#include <type_traits>

namespace kw {

class PageControls {
public:
    // Creates a control of class T with `id` in `area` (controls that take a title get an empty one).
    template <typename T> T* Add(vellum::MControl& area, unsigned id, vellum::CRect rect) {
        T* control = nullptr;
        if constexpr (std::is_constructible_v<T, vellum::MObject*, unsigned, vellum::CRect, const wchar_t*>) {
            control = area.CreateControl<T>(id, rect, L"");
        } else {
            control = area.CreateControl<T>(id, rect);
        }
        if (control) {
            controls_[id] = control;
        }
        return control;
    }

    // Null for an id the page did not make.
    vellum::MControl* Find(unsigned id) const {
        const auto found = controls_.find(id);
        return found == controls_.end() ? nullptr : found->second;
    }

    const std::map<unsigned, vellum::MControl*>& All() const { return controls_; }

private:
    std::map<unsigned, vellum::MControl*> controls_;
};

} // namespace kw

#pragma once

// Typed creation of controls, beside the class-name factories (ControlFactory): the caller names the
// class itself, passes its constructor's arguments after (id, rect) and gets the control back as that
// class, so no call site casts. Windows and controls offer it as CreateControl<T> (control list) and
// CreateArea<T> (area list), next to their CreateControl and CreateArea by class name.

#include "ui/framework/Geometry.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace vellum {

class MControl;
class MObject;

// Builds T(parent, id, rect, args...) and hands it to `owner.AddControl(control, list)`, which takes
// ownership. Returns the control, or null when the owner refused it.
template <class T, class Owner, class... Args>
T* CreateOwnedControl(Owner& owner, MObject* parent, unsigned list, unsigned id, CRect rect, Args&&... args) {
    static_assert(std::is_base_of_v<MControl, T>, "only controls can be created");
    auto control = std::make_unique<T>(parent, id, rect, std::forward<Args>(args)...);
    T* raw = control.get();
    return owner.AddControl(std::move(control), list) ? raw : nullptr;
}

} // namespace vellum

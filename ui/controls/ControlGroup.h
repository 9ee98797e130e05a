#pragma once

// Controls that act as one choice among the siblings of the same class and group name (radio buttons,
// colour swatches): the siblings are the controls of the parent's control list, or the window's
// top-level controls when the parent is a window.

#include "ui/framework/MControl.h"

#include <functional>
#include <string>

namespace vellum::ControlGroup {

// Calls `visit` for every sibling of `self` (not `self` itself) whose class name is `className`.
void ForEachSibling(MControl& self, const wchar_t* className, const std::function<void(MControl&)>& visit);

} // namespace vellum::ControlGroup

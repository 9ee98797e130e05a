#pragma once

// Controls that act as one choice among the siblings of the same class and group name (radio buttons,
// colour swatches): the siblings are the controls of the parent's control list, or the window's
// top-level controls when the parent is a window.

#include "ui/framework/MControl.h"

#include <functional>
#include <mutex>
#include <string>

namespace vellum::ControlGroup {

// The group name of a grouped control, safe to read and set from any thread.
class Name {
public:
    void Set(const std::wstring& name) {
        std::lock_guard guard(lock_);
        name_ = name;
    }
    std::wstring Get() const {
        std::lock_guard guard(lock_);
        return name_;
    }

private:
    mutable std::mutex lock_;
    std::wstring name_;
};

// Calls `visit` for every sibling of `self` (not `self` itself) whose class name is `className`.
void ForEachSibling(MControl& self, const wchar_t* className, const std::function<void(MControl&)>& visit);

// Clears the check (SetControlCheck(0)) of every sibling of class name `className` and type T whose
// group name (GetGroupName) is `group`.
template <class T> void ClearOthers(MControl& self, const wchar_t* className, const std::wstring& group) {
    ForEachSibling(self, className, [&](MControl& sibling) {
        auto* other = dynamic_cast<T*>(&sibling);
        if (other && other->GetGroupName() == group) {
            other->SetControlCheck(0);
        }
    });
}

} // namespace vellum::ControlGroup

/*
 * Implements the owned child list. Each list holds unique_ptrs to its controls and binds its lock
 * to one process-wide recursive mutex. Add, Take, TakeAll, Clear and Snapshot each hold that mutex
 * for their whole run. Find walks the list through FindFirst and asks each control for its own
 * descendants.
 */
#include "ui/framework/ControlList.h"

#include "ui/framework/MControl.h"

#include <algorithm>

namespace vellum {

namespace {

// A function-local static, so it is created on first use and every ControlList refers to this same
// mutex.
std::recursive_mutex& TreeLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

ControlList::ControlList() : lock_(TreeLock()) {}

ControlList::~ControlList() = default;

MControl* ControlList::Add(std::unique_ptr<MControl> control) {
    MControl* raw = control.get();
    // Checked before locking, so a null control never takes the lock.
    if (!raw) {
        return nullptr;
    }
    std::lock_guard guard(lock_);
    items_.push_back(std::move(control));
    return raw;
}

std::unique_ptr<MControl> ControlList::Take(const MControl* control) {
    std::lock_guard guard(lock_);
    // Matches on pointer identity, so the control handed in must be one that this list owns.
    auto it = std::find_if(items_.begin(), items_.end(), [&](auto& c) { return c.get() == control; });
    if (it == items_.end()) {
        return nullptr;
    }
    std::unique_ptr<MControl> taken = std::move(*it);
    items_.erase(it);
    return taken;
}

std::vector<std::unique_ptr<MControl>> ControlList::TakeAll() {
    std::vector<std::unique_ptr<MControl>> taken;
    std::lock_guard guard(lock_);
    // The swap empties the list under the lock. The controls are destroyed later by whoever drops
    // the returned vector, outside this lock.
    taken.swap(items_);
    return taken;
}

void ControlList::Clear() {
    std::lock_guard guard(lock_);
    items_.clear();
}

// The raw pointers stay valid only while the list, or whoever took the controls from it, still
// owns them.
std::vector<MControl*> ControlList::Snapshot() {
    std::lock_guard guard(lock_);
    std::vector<MControl*> out;
    for (auto& c : items_) {
        out.push_back(c.get());
    }
    return out;
}

MControl* ControlList::Find(unsigned id) {
    MControl* found = nullptr;
    FindFirst([&](MControl* c) {
        // Each child is checked before its own subtree. Example: with children A and B, where A
        // has a descendant carrying `id` and B itself carries `id`, A's descendant is returned.
        found = c->GetControlID() == id ? c : c->GetControl(id);
        return found != nullptr;
    });
    return found;
}

} // namespace vellum

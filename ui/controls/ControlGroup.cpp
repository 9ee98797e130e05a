/*
 * Collects the candidate siblings from the parent control's list, or from the window manager when
 * the parent is not an MControl. It then visits only those with the same parent and class name,
 * skipping self. Without either source, nothing is visited.
 */
#include "ui/controls/ControlGroup.h"

#include "ui/framework/PaintManager.h"

namespace vellum::ControlGroup {

void ForEachSibling(MControl& self, const wchar_t* className, const std::function<void(MControl&)>& visit) {
    std::vector<MControl*> siblings;
    if (auto* parent = dynamic_cast<MControl*>(self.GetParantObject())) {
        siblings = parent->GetControls();
    } else if (PaintManager* manager = self.GetManager()) {
        siblings = manager->GetControls();
    }
    for (MControl* sibling : siblings) {
        // This check on the parent keeps controls with other parents out of the manager's list.
        if (sibling != &self && sibling->GetParantObject() == self.GetParantObject() &&
            sibling->IsClass(className)) {
            visit(*sibling);
        }
    }
}

} // namespace vellum::ControlGroup

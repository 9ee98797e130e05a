/*
 * Holds a layout's key items in order with their colours, plus an index from key code to item
 * positions. A code shared by several items colours all of them.
 */
#include "app/device/protocol/InMemoryKeyColourView.h"

namespace kw {

InMemoryKeyColourView::InMemoryKeyColourView(const std::vector<KeyItem>& keys) {
    SetKeys(keys);
}

void InMemoryKeyColourView::SetKeys(const std::vector<KeyItem>& keys) {
    std::lock_guard lock(mutex_);
    // Replacing the keys resets every colour to 0.
    items_.clear();
    positions_.clear();
    for (const KeyItem& key : keys) {
        // The position is taken before push_back, so it is the new item's index; a repeated code
        // appends a further position.
        positions_[key.code].push_back(items_.size());
        items_.push_back({key.code, 0});
    }
}

void InMemoryKeyColourView::SetKeyColor(int code, uint32_t colour) {
    std::lock_guard lock(mutex_);
    // A code that no item has is ignored.
    if (const auto found = positions_.find(code); found != positions_.end()) {
        for (size_t position : found->second) {
            items_[position].colour = colour;
        }
    }
}

void InMemoryKeyColourView::ResetAllItemsColor(uint32_t colour) {
    std::lock_guard lock(mutex_);
    for (KeyColour& item : items_) {
        item.colour = colour;
    }
}

std::vector<KeyColour> InMemoryKeyColourView::GetKeyItems() const {
    std::lock_guard lock(mutex_);
    // A copy is taken under the lock, so callers get one consistent snapshot.
    return items_;
}

} // namespace kw

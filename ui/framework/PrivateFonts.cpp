/*
 * Maps face names to font family names under one mutex. Add registers a font file with the font
 * registry and records the family it yields. Find answers from the map first, otherwise asks the
 * registry and remembers the answer. Clear forgets every entry.
 */
#include "ui/framework/PrivateFonts.h"

#include "ui/framework/FontRegistry.h"

namespace vellum {

std::wstring PrivateFonts::Add(const wchar_t* face, const wchar_t* file) {
    if (!face || !file) {
        return {};
    }
    // The registry call runs outside the lock. A later Add with the same face replaces the earlier
    // family.
    const std::wstring family = FontRegistry::AddFontFile(file);
    if (family.empty()) {
        return {};
    }
    std::lock_guard guard(lock_);
    families_[face] = family;
    return family;
}

std::wstring PrivateFonts::Find(const wchar_t* face) {
    if (!face || !*face) {
        return {};
    }
    {
        std::lock_guard guard(lock_);
        if (auto it = families_.find(face); it != families_.end()) {
            return it->second;
        }
    }
    const std::wstring family = FontRegistry::MappedFamily(face);
    std::lock_guard guard(lock_);
    // Because an empty result is stored too, later Finds for an unknown face return empty without
    // asking the registry again.
    families_[face] = family; // an empty entry remembers that there is no such font
    return family;
}

void PrivateFonts::Clear() {
    std::lock_guard guard(lock_);
    families_.clear();
}

} // namespace vellum

#pragma once

// A window's private fonts: face names registered for font files, and the installed families looked
// up by face. Any thread.

#include <map>
#include <mutex>
#include <string>

namespace vellum {

class PrivateFonts {
public:
    // Registers the font file under `face`; returns the family to draw with, empty on failure.
    std::wstring Add(const wchar_t* face, const wchar_t* file);
    // The family registered for `face`, else the installed family of that name or the one a program
    // face name maps to (remembered either way); empty when there is no such font.
    std::wstring Find(const wchar_t* face);
    void Clear();

private:
    std::mutex lock_;
    std::map<std::wstring, std::wstring> families_;
};

} // namespace vellum

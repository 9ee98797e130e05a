/*
 * Carries out the key functions the host runs itself, read from an extra row by id.
 * RunHostFunction picks by the row's type: start a program, open an address made openable by
 * AddressToOpen, type text through the clipboard and a virtual Ctrl+V, or switch the window's
 * profile and then call the apply callback. TypeText blocks its thread for the key hold and the
 * settle time.
 */
#include "app/keys/HostFunctions.h"

#include "app/device/product/AttributeNumbers.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <thread>

namespace kw {

namespace {

constexpr int kCtrl = 224;
constexpr int kV = 25;

// True only for a letter-led scheme of letters, digits, '+', '-' or '.', followed by more text
// that does not start with a digit: "mailto:a" is true, "localhost:8080" and "mailto:" are false.
bool HasScheme(const std::wstring& address) {
    // scheme ":" as in "https://…", "mailto:…", "file:…"; a "host:port" has a digit after ":".
    const size_t colon = address.find(L':');
    if (colon == std::wstring::npos || colon == 0 || !std::iswalpha(address[0]))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const wchar_t c = address[i];
        if (!std::iswalnum(c) && c != L'+' && c != L'-' && c != L'.')
            return false;
    }
    return colon + 1 < address.size() && !std::iswdigit(address[colon + 1]);
}

} // namespace

HostFunctions::HostFunctions(HostKeyStore& store, HostShell& shell, Clipboard& clipboard, Kbvirt& kbvirt,
                             HostWindow& window, std::function<void()> applyProfile)
    : store_(store), shell_(shell), clipboard_(clipboard), kbvirt_(kbvirt), window_(window),
      applyProfile_(std::move(applyProfile)) {}

std::wstring HostFunctions::AddressToOpen(const std::wstring& address) {
    if (address.empty() || HasScheme(address))
        return address;
    std::wstring result = address;
    if (result.find(L"www.") == std::wstring::npos)
        result = L"www." + result;
    return L"https://" + result;
}

void HostFunctions::RunHostFunction(int extraId) {
    KeyExtra extra;
    if (!store_.GetKeyExtra(extraId, extra))
        return;
    switch (extra.type) {
    case 8:
        shell_.StartProgram(extra.param);
        break;
    case 9:
        if (!extra.macro_desc.empty())
            shell_.OpenAddress(AddressToOpen(extra.macro_desc));
        break;
    case 10:
        if (!extra.macro_desc.empty())
            TypeText(extra.macro_desc);
        break;
    case 11: {
        // Not a profile number (no digits, negative, beyond an int): no profile to switch to.
        const auto profile = ParseNumber(extra.param, 10, 0, INT_MAX, NumberForm::Whole);
        if (!profile)
            return;
        window_.SwitchProfile(static_cast<int>(*profile));
        // The switched-to profile's keys take effect at once.
        if (applyProfile_)
            applyProfile_();
        break;
    }
    // Types other than 8 to 11 are not run by the host.
    default:
        break;
    }
}

void HostFunctions::TypeText(const std::wstring& text) {
    std::wstring previous;
    // The old text is read before the clipboard is overwritten; hadText decides at the end between
    // putting it back and clearing.
    const bool hadText = clipboard_.GetText(previous);
    if (text.empty())
        clipboard_.Clear();
    else
        clipboard_.SetText(text);

    // Ctrl goes down before V and comes up after it, with V held 100 ms, so the focused
    // application sees Ctrl+V.
    kbvirt_.SetKey(kCtrl, true);
    kbvirt_.SetKey(kV, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kbvirt_.SetKey(kV, false);
    kbvirt_.SetKey(kCtrl, false);

    // Give the application time to read the clipboard, then put back what it held.
    std::this_thread::sleep_for(pasteSettle_);
    if (hadText)
        clipboard_.SetText(previous);
    else
        clipboard_.Clear();
}

} // namespace kw

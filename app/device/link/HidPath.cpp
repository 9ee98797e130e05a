/*
 * Builds and takes apart the synthesised interface paths. SynthesiseInterfacePath puts a
 * "HID\VID_xxxx&PID_xxxx[&MI_xx]\" head in front of the native path, and NativePathOf strips that
 * head again, so a path given out by enumeration opens the same node. Path tests run on ASCII
 * upper-cased text.
 */
#include "app/device/link/HidPath.h"

#include <charconv>
#include <cstdio>

namespace kw {

std::string SynthesiseInterfacePath(uint16_t vid, uint16_t pid, int interfaceNumber,
                                    std::string_view nativePath) {
    // 40 bytes hold the longest head: "HID\VID_1209&PID_0001&MI_03\" is 28 characters plus the
    // terminator.
    char head[40];
    // A number outside 0 to 255, such as -1 for an unknown interface, leaves the "&MI_xx" part
    // out.
    if (interfaceNumber >= 0 && interfaceNumber <= 0xFF) {
        std::snprintf(head, sizeof head, "HID\\VID_%04X&PID_%04X&MI_%02X\\", vid, pid, interfaceNumber);
    } else {
        std::snprintf(head, sizeof head, "HID\\VID_%04X&PID_%04X\\", vid, pid);
    }
    return std::string(head).append(nativePath);
}

std::string NativePathOf(std::string_view path) {
    const std::string upper = UpperCaseAscii(path.substr(0, 4));
    if (upper != "HID\\") {
        return {};
    }
    // The head ends at the first backslash after "HID\". Everything after it is returned
    // unchanged, backslashes included.
    const size_t second = path.find('\\', 4);
    if (second == std::string_view::npos) {
        return {};
    }
    return std::string(path.substr(second + 1));
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool IsSecondaryInterfacePath(std::string_view path) {
    return UpperCaseAscii(path).find("&MI_03") != std::string::npos;
}

int InterfaceNumberFromPhys(std::string_view phys) {
    constexpr std::string_view kMarker = "/input";
    const size_t at = phys.rfind(kMarker);
    if (at == std::string_view::npos) {
        return -1;
    }
    const std::string_view digits = phys.substr(at + kMarker.size());
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars accepts a leading '-'; "-1" parses and is then rejected by the sign check. An
    // out-of-range value such as "input300" or "input99999999999" also gives -1, and so do
    // trailing characters ("input3x").
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < 0 ||
        number > 0xFF) {
        return -1;
    }
    return number;
}

} // namespace kw

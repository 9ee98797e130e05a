/*
 * Checks the version helpers and the names UpdateService builds. Each VersionCase pairs local and
 * remote text with the expected CompareVersions and IsNewerVersion results. The table shows
 * CompareVersions giving 1 when remote is higher, -1 when lower, 0 when equal, and 2 whenever the
 * part counts differ. IsNewerVersion instead treats the shorter version's missing parts as zeros.
 */
#include "app/update/VersionText.h"
#include "app/update/UpdateService.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct VersionCase {
    const char* local;
    const char* remote;
    int compare; // CompareVersions
    bool newer;  // IsNewerVersion
};

TEST(VersionTextTest, ComparesPartsAsNumbersAndCountsMissingPartsAsZeroForNewer) {
    const VersionCase cases[] = {
        {"1.0.1", "1.0.2", 1, true},
        {"1.0.2", "1.0.1", -1, false},
        {"1.0.1", "1.0", 2, false}, // fewer parts: not newer, though the old comparison says 2
        {"1.0", "1.0.0", 2, false}, // equal once the missing part counts as 0
        {"1.0", "1.0.1", 2, true},
        {"1.2.0", "1.10.0", 1, true}, // 10 is greater than 2
        {"1.10.0", "1.9.9", -1, false},
        {"2", "10", 1, true},
        {"1.0.0", "1.0.0", 0, false},
        {"105", "106", 1, true},
        {"10a", "106", 1, true}, // a part reads as its leading digits: 10
        {"10a", "9", -1, false},
        {"x", "1", 1, true}, // a part that is no number reads as 0
        {"0.1.0", "0.1.0.1", 2, true},
        {"99999999999999999999999", "1", -1, false}, // long parts do not wrap around
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(std::string(c.local) + " -> " + c.remote);
        // Example "1.0" vs "1.0.1": the part counts are 2 and 3, so the compare gives 2.
        // IsNewerVersion reads 1.0.0 against 1.0.1, and the last part 0 < 1 gives true.
        EXPECT_EQ(CompareVersions(c.local, c.remote), c.compare);
        EXPECT_EQ(IsNewerVersion(c.local, c.remote), c.newer);
    }
}

TEST(VersionTextTest, OnlyShortTextsOfDigitsAndDotsAreVersions) {
    // Up to 10 characters of ASCII digits and dots: 10 digits pass, 11 fail. A newline, slash,
    // letter, angle bracket or fullwidth digit fails.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},     {"1.0.2", true}, {"1234567890", true}, {"12345678901", false},
        {"", false},     {".", false},    {"1.0\n", false},     {"1.0-beta", false},
        {"../1", false}, {"1/2", false},  {"<html>", false},    {"１.0", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(IsVersionText(text), valid) << text;
    }
}

TEST(VersionTextTest, FirmwareVersionIsWrittenInLowerCaseHex) {
    // Hex in lowercase without a prefix, so 0x10A gives "10a". A negative value gives an empty
    // string.
    EXPECT_EQ(UpdateService::FirmwareVersionText(0x105), "105");
    EXPECT_EQ(UpdateService::FirmwareVersionText(0x10A), "10a");
    EXPECT_EQ(UpdateService::FirmwareVersionText(0), "0");
    EXPECT_EQ(UpdateService::FirmwareVersionText(-1), "");
}

TEST(VersionTextTest, AddressesAndNamesFollowTheService) {
    UpdateSettings settings;
    settings.softwareBase = "https://example.invalid/update/";
    settings.firmwareBase = "https://example.invalid/fw/kw104";
    const UpdateService service(settings);
    // "version" is appended to the base as it stands, so a base without a trailing slash gives
    // "kw104version". The archive address puts "//" between the base and the archive name.
    EXPECT_EQ(service.VersionAddress(UpdateKind::Software), "https://example.invalid/update/version");
    EXPECT_EQ(service.VersionAddress(UpdateKind::Firmware), "https://example.invalid/fw/kw104version");
    EXPECT_EQ(service.ArchiveAddress(UpdateKind::Software, "1.2"),
              "https://example.invalid/update///Keyboard-Software-1.2.zip");
    EXPECT_EQ(UpdateService::ProgramName(UpdateKind::Firmware, "106"), "FirmwareUpdateTool-106");
    EXPECT_EQ(UpdateService::ArchiveName(UpdateKind::Firmware, "106"), "FirmwareUpdateTool-106.zip");
}

} // namespace
} // namespace kw

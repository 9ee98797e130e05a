/*
 * Checks ZipExtractor on archives built by MakeZip: folders and files unpacked with masked modes,
 * entries refused for leaving the folder or not being plain files, planted links not followed, CRC
 * errors, damaged archives, and caps on size and entry count. Extract writes the bytes to
 * data/archive.zip and unpacks them into data/temp under a fresh temp dir. Written lists
 * everything else under that dir, so an empty list after a failure means nothing was left in the
 * target or beside it.
 */
#include "app/update/ZipExtractor.h"
#include "tests/update/UpdateTestParts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kw {
namespace {

using test::MakeZip;
using test::ZipEntry;

// An archive unpacked into <tmp>/data/temp, with <tmp>/data watched for anything written beside it.
class ZipExtractorTest : public ::testing::Test {
protected:
    std::filesystem::path Folder() const { return dir_ / "data" / "temp"; }
    std::filesystem::path Archive() const { return dir_ / "data" / "archive.zip"; }

    // The target folder is created before each extraction; limits are the defaults unless given.
    ExtractResult Extract(const std::string& bytes, ExtractLimits limits = {}) {
        std::filesystem::create_directories(Folder());
        test::WriteFile(Archive(), bytes);
        return ZipExtractor(limits).ExtractAll(Archive(), Folder());
    }
    // Everything below <tmp> apart from the archive and the temp folder itself.
    std::vector<std::string> Written() const {
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::recursive_directory_iterator(dir_.path())) {
            const auto path = item.path();
            // Only the three fixture paths are skipped, so anything inside temp or elsewhere under
            // tmp is listed.
            if (path != Archive() && path != Folder() && path != dir_ / "data") {
                found.push_back(std::filesystem::relative(path, dir_.path()).string());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    test::TempDir dir_;
};

TEST_F(ZipExtractorTest, UnpacksFilesAndFoldersWithMaskedModes) {
    const std::string big = test::NoiseBytes(100000);
    // 0104777 should become 0755, with set-uid and group/other write removed, while 0100600 keeps
    // 0600.
    const ExtractResult result = Extract(MakeZip({
        {"Keyboard-Software-2.0", "#!/bin/sh\n", 0104777}, // set-uid and world-writable are dropped
        {"docs/", "", 040755},
        {"docs/说明.txt", "中文", 0100644},
        {"lib/deep/data.bin", big, 0100600, false},
    }));
    ASSERT_TRUE(result.complete) << result.error;
    EXPECT_EQ(test::ReadFile(Folder() / "docs/说明.txt"), "中文");
    // This entry is stored uncompressed, so the stored path is checked with 100000 noise bytes.
    EXPECT_EQ(test::ReadFile(Folder() / "lib/deep/data.bin"), big);
    struct stat info {};
    ASSERT_EQ(::stat((Folder() / "Keyboard-Software-2.0").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((Folder() / "lib/deep/data.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Three files: the "docs/" folder entry is not counted.
    EXPECT_EQ(result.files.size(), 3u);
}

TEST_F(ZipExtractorTest, RefusesEntriesThatReachOutsideOrAreNotPlainFiles) {
    // An absolute path inside tmp, so anything written through it would show in Written.
    const std::string outside = (dir_ / "outside.txt").string();
    const struct {
        const char* what;
        // The mode's file-type bits: 0120000 is a symlink whose data is the target, 020000 a
        // character device, 010000 a FIFO.
        ZipEntry bad;
    } cases[] = {
        {"parent", {"../outside.txt", "x"}},
        {"parent inside", {"a/../../outside.txt", "x"}},
        {"absolute", {outside, "x"}},
        {"backslash", {"..\\outside.txt", "x"}},
        {"drive", {"C:/outside.txt", "x"}},
        {"dot", {"./a.txt", "x"}},
        {"symlink", {"link", outside, 0120777}},
        {"character device", {"dev", "", 020644}},
        {"pipe", {"fifo", "", 010644}},
    };
    // Each bad entry sits between good ones. The archive opens but extraction is incomplete with
    // an error, and an empty Written shows good.txt before it was not left either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good entry first: nothing is written, not even the entries before the bad one.
        const ExtractResult result = Extract(MakeZip({{"good.txt", "fine"}, c.bad, {"after.txt", "x"}}));
        EXPECT_TRUE(result.opened);
        EXPECT_FALSE(result.complete);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
}

TEST_F(ZipExtractorTest, LinkPlantedInTheFolderIsNotFollowed) {
    std::filesystem::create_directories(Folder());
    // victim.txt is a dangling link to outside.txt, so writing through it would create
    // outside.txt.
    std::filesystem::create_symlink(dir_ / "outside.txt", Folder() / "victim.txt");
    std::filesystem::create_directory(dir_ / "elsewhere");
    // sub links to elsewhere, so a file written through it would land in that folder.
    std::filesystem::create_directory_symlink(dir_ / "elsewhere", Folder() / "sub");
    EXPECT_FALSE(Extract(MakeZip({{"victim.txt", "x"}})).complete);
    EXPECT_FALSE(Extract(MakeZip({{"sub/file.txt", "x"}})).complete);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "outside.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "elsewhere"));
}

TEST_F(ZipExtractorTest, CrcErrorStopsAndRemovesWhatWasWritten) {
    std::string bytes =
        MakeZip({{"first.txt", "first"}, {"second.txt", "MARKER-CONTENT-0123456789", 0100644, false}});
    const size_t at = bytes.find("MARKER-CONTENT");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'N';
    const ExtractResult result = Extract(bytes);
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.complete);
    EXPECT_NE(result.error.find("CRC"), std::string::npos) << result.error;
    // first.txt, extracted before the bad entry, is removed too.
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

TEST_F(ZipExtractorTest, DamagedArchivesAreRefused) {
    const std::string good = MakeZip({{"a.txt", test::NoiseBytes(5000)}});
    // Half an archive, empty bytes and an HTML page all fail to open.
    EXPECT_FALSE(Extract(good.substr(0, good.size() / 2)).opened);
    EXPECT_FALSE(Extract("").opened);
    EXPECT_FALSE(Extract("<html>not found</html>").opened);
    EXPECT_EQ(Written(), std::vector<std::string>{});
}

TEST_F(ZipExtractorTest, TotalSizeAndEntryCountAreCapped) {
    ExtractLimits limits;
    // Two 60000-byte entries total 120000 > 100000 and are refused, while one 60000-byte entry
    // fits. A cap of 2 entries refuses three.
    limits.maxTotalBytes = 100000;
    // Zeros compress to almost nothing: the archive is small, its contents are not.
    ExtractResult result =
        Extract(MakeZip({{"a.bin", std::string(60000, '\0')}, {"b.bin", std::string(60000, '\0')}}), limits);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(Written(), std::vector<std::string>{});

    result = Extract(MakeZip({{"a.bin", std::string(60000, '\0')}}), limits);
    EXPECT_TRUE(result.complete) << result.error;

    limits.maxEntries = 2;
    EXPECT_FALSE(Extract(MakeZip({{"1", "1"}, {"2", "2"}, {"3", "3"}}), limits).complete);
}

} // namespace
} // namespace kw

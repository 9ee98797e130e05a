/*
 * Runs the keywright-cli binary as a shell command against the local HTTPS update service and
 * checks its printed output and exit status. SetUp copies the product's layouts and config into a
 * folder of the test's own, points every update address at the service, and writes the test
 * signer's public key. Run adds those folders, the service's CA file and the key to each command
 * line. Each test writes its served files straight below the server root, signing them through
 * ServeSigned when the download needs a signature.
 */
#include "tests/update/UpdateTestParts.h"

#include <gtest/gtest.h>

#include <regex>

namespace kw {
namespace {

// keywright-cli update against the local HTTPS service, with product files whose addresses lead
// there and a data folder of the test's own.
class UpdateCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Error();
        std::filesystem::create_directories(dir_ / "product");
        std::filesystem::copy(test::ProductSourceDir() / "layouts", dir_ / "product" / "layouts",
                              std::filesystem::copy_options::recursive);
        std::string config = test::ReadFile(test::ProductSourceDir() / "config.xml");
        // Only the value of the upgrade element's url attribute changes: [^"]* stops at its
        // closing quote, so the rest of config.xml stays as copied.
        config = std::regex_replace(config, std::regex("<upgrade url=\"[^\"]*\""),
                                    "<upgrade url=\"" + server_.Address("sw/") + "\"");
        test::WriteFile(dir_ / "product" / "config.xml", config);
        for (const char* layout : {"kw104.xml", "kw87.xml"}) {
            const auto path = dir_ / "product" / "layouts" / layout;
            // Group 1 keeps the firmware element up to and including url=", and the old address
            // after it is replaced by the server's fw/ folder.
            test::WriteFile(path, std::regex_replace(test::ReadFile(path),
                                                     std::regex("(<firmware [^>]*url=\")[^\"]*"),
                                                     "$1" + server_.Address("fw/")));
        }
        signer_.WriteKeyFile(dir_ / "key.pub");
    }

    std::string Run(const std::string& words, int& status) {
        std::string output;
        // Paths are single-quoted for the shell and stderr is dropped, so the returned text is
        // stdout alone and status is the command's result.
        status = test::RunCommand("XDG_DATA_HOME='" + (dir_ / "xdg").string() +
                                      "' '" KW_CLI_BINARY "' --product-dir '" + (dir_ / "product").string() +
                                      "' " + words + " --update-ca '" + server_.CaFile().string() +
                                      "' --update-key '" + (dir_ / "key.pub").string() + "' 2>/dev/null",
                                  output);
        return output;
    }
    void ServeSigned(const std::string& path, const std::string& bytes) {
        test::WriteFile(server_.Root() / path, bytes);
        test::WriteFile(server_.Root() / (path + ".sig"), signer_.Sign(bytes));
    }

    test::TempDir dir_;
    test::UpdateTestServer server_;
    test::TestSigner signer_;
};

TEST_F(UpdateCliTest, CheckReportsBothVersionsAsJson) {
    test::WriteFile(server_.Root() / "sw/version", "9.0");
    test::WriteFile(server_.Root() / "fw/version", "99999");
    int status = -1;
    const std::string out = Run("--simulate --json update check", status);
    EXPECT_EQ(status, 0) << out;
    // With --simulate the firmware side reports an installed version in hex digits; without it, as
    // in the second run, the output says that no keyboard is connected.
    EXPECT_TRUE(std::regex_search(
        out, std::regex(R"(^\{"software":\{"installed":"[0-9.]+","remote":"9.0","newer":true\},)"
                        R"("firmware":\{"installed":"[0-9a-f]+","remote":"99999","newer":true\}\}\n$)")))
        << out;

    test::WriteFile(server_.Root() / "sw/version", "0.0.1");
    const std::string older = Run("update check", status);
    EXPECT_EQ(status, 0) << older;
    EXPECT_NE(older.find("available 0.0.1\n"), std::string::npos) << older;
    EXPECT_NE(older.find("firmware: no keyboard connected"), std::string::npos) << older;
}

TEST_F(UpdateCliTest, DownloadPrintsWhereTheVerifiedProgramIsAndDoesNotStartIt) {
    const std::string marker = (dir_ / "started.txt").string();
    test::WriteFile(server_.Root() / "sw/version", "9.0");
    ServeSigned("sw/Keyboard-Software-9.0.zip",
                test::MakeZip({{"Keyboard-Software-9.0", "#!/bin/sh\ntouch '" + marker + "'\n", 0100755}}));
    int status = -1;
    const std::string out = Run("update download software", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("/temp/Keyboard-Software-9.0\n"), std::string::npos) << out;
    // Dropping the final newline leaves the whole output as one path, which must exist: the
    // archive was verified and unpacked but not started, as the absent marker shows.
    EXPECT_TRUE(std::filesystem::exists(out.substr(0, out.size() - 1)));
    EXPECT_FALSE(std::filesystem::exists(marker));

    // A signature by another key: refused, nothing unpacked.
    test::WriteFile(server_.Root() / "sw/version", "9.1");
    const std::string other = test::MakeZip({{"Keyboard-Software-9.1", "x", 0100755}});
    test::WriteFile(server_.Root() / "sw/Keyboard-Software-9.1.zip", other);
    test::WriteFile(server_.Root() / "sw/Keyboard-Software-9.1.zip.sig", test::TestSigner().Sign(other));
    EXPECT_EQ(Run("update download software", status), "");
    EXPECT_EQ(status, 1);

    // With no kind named the command fails with status 2, unlike the status 1 of a refused or
    // impossible download.
    EXPECT_EQ(Run("update download", status), "");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Run("update download firmware", status), ""); // no keyboard
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace kw

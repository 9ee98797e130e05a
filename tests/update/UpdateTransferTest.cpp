/*
 * Runs UpdateTransfer against the local HTTPS test server. It covers which addresses are accepted,
 * fetching text, download progress, failures that must leave no file, and cancelling from another
 * thread. All tests of the suite share one server. SetUpTestSuite puts a 200000-byte noise file
 * and a version file in its root, and SetUp fails each test with the server's error if it did not
 * start. The tests expect the nolength/, slow/ and trickle/ paths to deliver big.bin without a
 * length, stalled, or slowly.
 */
#include "app/update/UpdateTransfer.h"
#include "tests/update/UpdateTestParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kw {
namespace {

class UpdateTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Made once per suite, not per test, because starting it runs openssl and a Python
        // process.
        server_ = new test::UpdateTestServer();
        if (server_->Running()) {
            // Noise cannot shrink in transit, and its 200000 bytes exceed the 100000-byte caps
            // used below.
            test::WriteFile(server_->Root() / "big.bin", test::NoiseBytes(200000));
            test::WriteFile(server_->Root() / "version", "1.2.3");
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        // An ASSERT failing in SetUp keeps the test body from running, and Error() shows why.
        ASSERT_TRUE(server_->Running()) << server_->Error();
        // Trusting the test CA is what lets HTTPS succeed. A stall limit of 1 s keeps the stalled
        // case far inside the 10 s bound checked below.
        settings_.caFile = server_->CaFile().string();
        settings_.stallSeconds = 1;
    }

    static test::UpdateTestServer* server_;
    TransferSettings settings_;
    test::TempDir dir_;
};

test::UpdateTestServer* UpdateTransferTest::server_ = nullptr;

TEST_F(UpdateTransferTest, OnlyHttpsOrLoopbackHttpAddressesAreUsed) {
    // Loopback http is accepted and other http is refused. "127.0.0.1.example.org" shows the host
    // must be loopback, not merely start with loopback text.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/update/version", true},
        {"http://127.0.0.1:8080/version", true},
        {"http://localhost/version", true},
        {"http://[::1]:80/version", true},
        {"http://example.org/update/version", false},
        {"http://127.0.0.1.example.org/version", false},
        {"ftp://127.0.0.1/version", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(UpdateTransfer::AddressAllowed(address), allowed) << address;
    }
    UpdateTransfer transfer(settings_);
    // A refused address also makes FetchText fail, not only AddressAllowed.
    EXPECT_EQ(transfer.FetchText("http://example.org/version").result, kTransferFailed);
}

TEST_F(UpdateTransferTest, FetchesTextOverHttpsWithTheTestCa) {
    UpdateTransfer transfer(settings_);
    const FetchResult reply = transfer.FetchText(server_->Address("version"));
    EXPECT_EQ(reply.result, kTransferDone) << reply.error;
    EXPECT_EQ(reply.text, "1.2.3");
}

TEST_F(UpdateTransferTest, FailuresEndCleanlyWithoutAFile) {
    const struct {
        const char* what;
        std::string address;
        TransferSettings settings;
    } cases[] = {
        {"not found", server_->Address("missing.zip"), settings_},
        {"server not trusted", server_->Address("big.bin"), TransferSettings{}},
        {"too big", server_->Address("big.bin"),
         [this] {
             // The fixture's settings, including the test CA, with a cap below big.bin's 200000
             // bytes.
             TransferSettings s = settings_;
             s.maxFileBytes = 100000;
             return s;
         }()},
        {"too big without length", server_->Address("nolength/big.bin"),
         [this] {
             TransferSettings s = settings_;
             s.maxFileBytes = 100000;
             return s;
         }()},
        {"stalled", server_->Address("slow/big.bin"), settings_},
        {"nobody listening", "https://127.0.0.1:1/big.bin", settings_},
    };
    // For each case "old" is written to the path first, so the final exists check shows a failed
    // download also removes a file already there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir_ / "file.zip";
        test::WriteFile(path, "old");
        UpdateTransfer transfer(c.settings);
        std::vector<int> percents;
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        EXPECT_EQ(transfer.DownloadFile(
                      c.address, path, [&](int p) { percents.push_back(p); }, &error),
                  kTransferFailed);
        // Every failure, stalled or unreachable included, must end within 10 s rather than hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        // A failed download never reports 100 percent.
        EXPECT_TRUE(std::find(percents.begin(), percents.end(), 100) == percents.end());
        // The same failing address also fails a text fetch.
        EXPECT_EQ(transfer.FetchText(c.address).result, kTransferFailed);
    }
}

TEST_F(UpdateTransferTest, ProgressRisesFromZeroToHundred) {
    UpdateTransfer transfer(settings_);
    std::vector<int> percents;
    const auto path = dir_ / "big.bin";
    ASSERT_EQ(transfer.DownloadFile(server_->Address("trickle/big.bin"), path,
                                    [&](int p) { percents.push_back(p); }),
              kTransferDone);
    EXPECT_EQ(test::ReadFile(path), test::ReadFile(server_->Root() / "big.bin"));
    ASSERT_GT(percents.size(), 10u);
    // The first four reports are fixed at 0, 2, 8 and 10. After that the values rise strictly up
    // to 100, and more than 10 reports show that a trickled download with a length posts steps in
    // between.
    EXPECT_EQ(std::vector<int>(percents.begin(), percents.begin() + 4), (std::vector<int>{0, 2, 8, 10}));
    EXPECT_EQ(percents.back(), 100);
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_LT(percents[i - 1], percents[i]);
    }
}

TEST_F(UpdateTransferTest, WithoutALengthNothingIsPostedBetweenTenAndHundred) {
    UpdateTransfer transfer(settings_);
    std::vector<int> percents;
    const auto path = dir_ / "big.bin";
    ASSERT_EQ(transfer.DownloadFile(server_->Address("nolength/big.bin"), path,
                                    [&](int p) { percents.push_back(p); }),
              kTransferDone);
    EXPECT_EQ(test::ReadFile(path).size(), 200000u);
    // Without a length, nothing between 10 and 100 can be computed, so exactly five reports
    // arrive.
    EXPECT_EQ(percents, (std::vector<int>{0, 2, 8, 10, 100}));
}

TEST_F(UpdateTransferTest, CancelFromAnotherThreadEndsTheTransferWithoutAFile) {
    UpdateTransfer transfer(settings_);
    std::atomic<int> last{-1};
    const auto path = dir_ / "big.bin";
    std::thread canceller([&] {
        // Waits until progress passes 10, past the fixed first steps, so the cancel lands while
        // the body is being received.
        while (last.load() <= 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        transfer.Cancel();
    });
    const int result =
        transfer.DownloadFile(server_->Address("trickle/big.bin"), path, [&](int p) { last.store(p); });
    canceller.join();
    // Cancelled, never reaching 100, and leaving no partial file behind.
    EXPECT_EQ(result, kTransferCancelled);
    EXPECT_LT(last.load(), 100);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Cancelled stays cancelled until cleared.
    EXPECT_EQ(transfer.FetchText(server_->Address("version")).result, kTransferCancelled);
    // Only ClearCancel lifts the cancelled state; afterwards the same object fetches normally.
    transfer.ClearCancel();
    EXPECT_EQ(transfer.FetchText(server_->Address("version")).result, kTransferDone);
}

} // namespace
} // namespace kw

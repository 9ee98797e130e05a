/*
 * Drives UpdateService and UpdateJobs against one local HTTPS update service that lives for the
 * whole suite, through version checks, signed download, verification, unpacking, confirmation and
 * start of an installer or firmware tool. Each test serves its files below a folder named after
 * the test and points its UpdateSettings there, with its own temp data folder and key pair.
 * UpdateJobs reports through the callbacks in UpdateHooks, and the tests record what reaches them.
 * Some tests register the jobs on a LinkRig link so that they run as device jobs, one of them on a
 * DeviceWorker thread.
 */
#include "app/update/UpdateService.h"
#include "app/device/link/DeviceWorker.h"
#include "app/update/HandOver.h"
#include "app/update/UpdateJobs.h"
#include "tests/device/link/LinkRig.h"
#include "tests/update/UpdateTestParts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

using test::MakeZip;
using namespace std::chrono_literals;

// A port of 127.0.0.1 that was just free: nothing listens there.
int ClosedPort() {
    // Binding to port 0 lets the kernel choose a free loopback port, which getsockname reads back;
    // the socket is then closed, so nothing listens there. On any failure the result is 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// One HTTPS update service for the whole suite; each test gets its own data folder, key pair and
// served files below a folder of its own.
class UpdateServiceTest : public ::testing::Test {
protected:
    // A raw pointer created once per suite keeps a single server running across all tests;
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() { server_ = new test::UpdateTestServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->Running()) << server_->Error();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name becomes site_, the folder below the server root that holds this test's
        // served files, so tests sharing the server never see each other's files.
        site_ = std::string(info->name());
        std::filesystem::create_directories(server_->Root() / site_ / "sw");
        std::filesystem::create_directories(server_->Root() / site_ / "fw");
        signer_.WriteKeyFile(dir_ / "update_key.pub");
        settings_.tempFolder = dir_ / "data" / "temp";
        settings_.softwareBase = server_->Address(site_ + "/sw/");
        // The firmware base has no trailing slash: the tests serve the version at fw/kw104version
        // and the tool below fw/kw104/, so the version name is appended directly while the tool
        // sits in a folder below the base.
        settings_.firmwareBase = server_->Address(site_ + "/fw/kw104");
        settings_.localSoftwareVersion = "1.0.1";
        settings_.publicKeyFile = dir_ / "update_key.pub";
        settings_.transfer.caFile = server_->CaFile().string();
        // A one-second stall limit makes refused or silent transfers fail quickly; the
        // silent-service test raises it to keep its transfer waiting.
        settings_.transfer.stallSeconds = 1;
    }

    void Serve(const std::string& path, const std::string& bytes) {
        test::WriteFile(server_->Root() / site_ / path, bytes);
    }
    // A served software archive of `version` holding the installer, and its signature by `signer`.
    void ServeSoftware(const std::string& version, const std::string& archive,
                       const test::TestSigner* signer) {
        // The version is served with a trailing newline. A null signer serves no .sig file, as for
        // an unsigned archive.
        Serve("sw/version", version + "\n");
        Serve("sw/Keyboard-Software-" + version + ".zip", archive);
        if (signer) {
            Serve("sw/Keyboard-Software-" + version + ".zip.sig", signer->Sign(archive));
        }
    }
    std::string Installer(const std::string& marker) const {
        return "#!/bin/sh\necho started > '" + marker + "'\n";
    }
    // Everything in <tmp>/data and <tmp> other than the temp folder's own contents, the key and the
    // installer's mark.
    std::vector<std::string> OutsideTemp() const {
        // rfind at position 0 is a prefix test, so anything below data/temp/ is skipped. An empty
        // result means the update wrote nothing outside its temp folder: a ../ entry would show up
        // as data/evil.txt, and an absolute one as evil.txt.
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::recursive_directory_iterator(dir_.path())) {
            const auto relative = std::filesystem::relative(item.path(), dir_.path()).string();
            if (relative != "data" && relative != "data/temp" && relative.rfind("data/temp/", 0) != 0 &&
                relative != "update_key.pub" && relative != "started.txt") {
                found.push_back(relative);
            }
        }
        return found;
    }

    static test::UpdateTestServer* server_;
    test::TempDir dir_;
    test::TestSigner signer_;
    std::string site_;
    UpdateSettings settings_;
};

test::UpdateTestServer* UpdateServiceTest::server_ = nullptr;

TEST_F(UpdateServiceTest, SoftwareCheckTellsNewerOnlyForANewerVersion) {
    const struct {
        const char* reply;
        bool answered;
        bool newer;
    } cases[] = {
        {"1.0.2", true, true},         {"1.0.1", true, false},   {"1.0", true, false},
        {"1.0.1.0", true, false},      {"1.10", true, true},     {"", false, false},
        {"12345678901", false, false}, {"<html>", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Serve("sw/version", c.reply);
        UpdateService service(settings_);
        const VersionCheck check = service.CheckSoftware();
        EXPECT_EQ(check.answered, c.answered) << check.error;
        EXPECT_EQ(check.newer, c.newer);
        EXPECT_EQ(service.RemoteVersion(UpdateKind::Software), c.answered ? c.reply : "");
    }
}

TEST_F(UpdateServiceTest, FirmwareCheckComparesTheKeyboardsHexDigitsAsNumber) {
    Serve("fw/kw104version", "106");
    UpdateService service(settings_);
    // The keyboard's value is written in hex, and those digits are read as a decimal number: 0x105
    // gives 105 < 106, so newer, while 0x200 gives 200 > 106, so not newer.
    EXPECT_TRUE(service.CheckFirmware(0x105).newer);
    EXPECT_TRUE(service.CheckFirmware(0x10A).newer); // "10a" reads as 10
    EXPECT_FALSE(service.CheckFirmware(0x106).newer);
    EXPECT_FALSE(service.CheckFirmware(0x200).newer);
    // -1 means the keyboard has no known version: the service still answers, but nothing is
    // compared, so newer stays false.
    const VersionCheck unknown = service.CheckFirmware(-1);
    EXPECT_TRUE(unknown.answered);
    EXPECT_FALSE(unknown.newer);
    EXPECT_EQ(service.RemoteVersion(UpdateKind::Firmware), "106");

    std::filesystem::remove(server_->Root() / site_ / "fw/kw104version");
    EXPECT_FALSE(service.CheckFirmware(0x105).answered);
    EXPECT_EQ(service.RemoteVersion(UpdateKind::Firmware), ""); // cleared at the start of every check
}

TEST_F(UpdateServiceTest, SignedNewerArchiveIsDownloadedVerifiedUnpackedAndStartedAfterConfirmation) {
    const std::string marker = (dir_ / "started.txt").string();
    const std::string payload = test::NoiseBytes(300000);
    ServeSoftware(
        "2.0.0",
        MakeZip({{"Keyboard-Software-2.0.0", Installer(marker), 0100755}, {"data/payload.bin", payload}}),
        &signer_);
    UpdateService service(settings_);

    std::vector<int> percents;
    std::vector<std::filesystem::path> asked;
    int ended = 0;
    UpdateHooks hooks;
    hooks.progress = [&](UpdateKind kind, int percent) {
        EXPECT_EQ(kind, UpdateKind::Software);
        percents.push_back(percent);
    };
    hooks.confirm = [&](const std::filesystem::path& program) {
        asked.push_back(program);
        return true;
    };
    hooks.endProgram = [&] { ++ended; };
    hooks.failed = [](UpdateKind, const std::string& why) { ADD_FAILURE() << why; };
    bool marked = false;
    hooks.markNewer = [&](UpdateKind kind) { marked = kind == UpdateKind::Software; };
    UpdateJobs jobs(service, hooks);
    // One call runs the whole path: check, markNewer, download with progress, signature check,
    // unpacking into the temp folder, confirm with the installer's path and, on yes, start and
    // endProgram.
    jobs.RunSoftwareCheck();

    EXPECT_TRUE(marked);
    const auto program = settings_.tempFolder / "Keyboard-Software-2.0.0";
    ASSERT_EQ(asked, std::vector<std::filesystem::path>{program});
    EXPECT_EQ(ended, 1);
    // The payload is compared byte for byte after unpacking, so the unpacked data must match what
    // was zipped.
    EXPECT_EQ(test::ReadFile(settings_.tempFolder / "data/payload.bin"), payload);
    // The downloaded archive is deleted after unpacking, and nothing else is written outside the
    // temp folder.
    EXPECT_FALSE(std::filesystem::exists(settings_.tempFolder / "Keyboard-Software-2.0.0.zip"));
    EXPECT_EQ(OutsideTemp(), std::vector<std::string>{});
    // The installer really ran.
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(test::ReadFile(marker), "started\n");
    // Reaps every exited child without blocking, so the started installer leaves no zombie.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }

    // 0, 2, 8, 10, then rising, 100 last.
    ASSERT_GE(percents.size(), 6u);
    EXPECT_EQ(std::vector<int>(percents.begin(), percents.begin() + 4), (std::vector<int>{0, 2, 8, 10}));
    EXPECT_EQ(percents.back(), 100);
    // Each value must be strictly above the one before it, so no step is reported twice.
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_LT(percents[i - 1], percents[i]);
    }
}

TEST_F(UpdateServiceTest, NothingIsStartedWhenTheUserDeclines) {
    const std::string marker = (dir_ / "started.txt").string();
    ServeSoftware("2.0.0", MakeZip({{"Keyboard-Software-2.0.0", Installer(marker), 0100755}}), &signer_);
    UpdateService service(settings_);
    int ended = 0;
    UpdateHooks hooks;
    hooks.confirm = [](const std::filesystem::path&) { return false; };
    hooks.endProgram = [&] { ++ended; };
    UpdateJobs jobs(service, hooks);
    EXPECT_FALSE(jobs.RunDownload(UpdateKind::Software)); // asks for the version first
    EXPECT_EQ(ended, 0);
    // Declining leaves the verified installer unpacked in the temp folder; the wait below gives a
    // wrongly started installer time to leave its mark.
    EXPECT_TRUE(std::filesystem::exists(settings_.tempFolder / "Keyboard-Software-2.0.0"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(UpdateServiceTest, UntrustedOrUnsafeArchivesAreRefusedAndNothingStarts) {
    const std::string marker = (dir_ / "started.txt").string();
    const std::string outside = (dir_ / "evil.txt").string();
    const std::string good = MakeZip(
        {{"Keyboard-Software-2.0.0", Installer(marker), 0100755}, {"pad.bin", test::NoiseBytes(20000)}});
    // One byte of the installer's text is changed in the archive bytes before signing, so the
    // signature matches while the entry's contents no longer match its CRC. find relies on that
    // text appearing as-is in the archive.
    std::string crcBroken = MakeZip({{"Keyboard-Software-2.0.0", Installer(marker), 0100755, false}});
    crcBroken[crcBroken.find("echo started")] = 'E';
    const test::TestSigner stranger;

    const struct {
        const char* what;
        std::string archive;
        const test::TestSigner* signer;
        std::string served; // when not empty, served instead of the signed archive
        // Defaults to 1 GiB, far above any archive here; only the oversized case lowers it to
        // 100000, which its 200000 zero bytes exceed.
        uint64_t unpackLimit = 1ull << 30;
    } cases[] = {
        {"unsigned", good, nullptr, {}},
        {"signed by another key", good, &stranger, {}},
        {"truncated after signing", good, &signer_, good.substr(0, good.size() - 100)},
        {"truncated and signed", good.substr(0, good.size() / 2), &signer_, {}},
        {"CRC error", crcBroken, &signer_, {}},
        {"parent path",
         MakeZip({{"Keyboard-Software-2.0.0", Installer(marker), 0100755}, {"../evil.txt", "x"}}),
         &signer_,
         {}},
        {"absolute path",
         MakeZip({{"Keyboard-Software-2.0.0", Installer(marker), 0100755}, {outside, "x"}}),
         &signer_,
         {}},
        {"symlink", MakeZip({{"Keyboard-Software-2.0.0", outside, 0120777}}), &signer_, {}},
        {"oversized",
         MakeZip({{"Keyboard-Software-2.0.0", Installer(marker), 0100755},
                  {"zeros.bin", std::string(200000, '\0')}}),
         &signer_,
         {},
         100000},
        {"no installer inside", MakeZip({{"readme.txt", "x"}}), &signer_, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the temp folder and the served sw folder keeps one case's unpacked files or
        // signature from deciding the next case.
        std::filesystem::remove_all(settings_.tempFolder);
        std::filesystem::remove_all(server_->Root() / site_ / "sw");
        std::filesystem::create_directories(server_->Root() / site_ / "sw");
        ServeSoftware("2.0.0", c.archive, c.signer);
        if (!c.served.empty()) {
            Serve("sw/Keyboard-Software-2.0.0.zip", c.served);
        }
        UpdateSettings settings = settings_;
        // The case's unpack limit goes into a copy of the settings, so settings_ keeps the default
        // for later cases.
        settings.extract.maxTotalBytes = c.unpackLimit;
        UpdateService service(settings);
        int asked = 0;
        int failed = 0;
        UpdateHooks hooks;
        hooks.confirm = [&](const std::filesystem::path&) { return ++asked > 0; };
        hooks.failed = [&](UpdateKind, const std::string&) { ++failed; };
        hooks.endProgram = [] { ADD_FAILURE() << "the program would end"; };
        UpdateJobs jobs(service, hooks);
        jobs.RunSoftwareCheck();
        // Every case must fail before the question: no confirm, exactly one failed report, no
        // installer in the temp folder and nothing written outside it.
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(std::filesystem::exists(settings_.tempFolder / "Keyboard-Software-2.0.0"));
        EXPECT_EQ(OutsideTemp(), std::vector<std::string>{});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(UpdateServiceTest, FirmwareDownloadWithoutAKnownVersionRequestsNoArchive) {
    // No firmware version is served: the tool's name cannot be known.
    Serve("fw/FirmwareUpdateTool-.zip", MakeZip({{"FirmwareUpdateTool-", "x"}}));
    // The archive is served and signed under the very name an empty version would give, so only
    // the service's own refusal keeps it from being fetched.
    Serve("fw/FirmwareUpdateTool-.zip.sig", signer_.Sign(MakeZip({{"FirmwareUpdateTool-", "x"}})));
    UpdateService service(settings_);
    std::string why;
    UpdateHooks hooks;
    hooks.failed = [&](UpdateKind, const std::string& text) { why = text; };
    hooks.confirm = [](const std::filesystem::path&) { return true; };
    hooks.endProgram = [] { ADD_FAILURE() << "the program would end"; };
    UpdateJobs jobs(service, hooks);
    EXPECT_FALSE(jobs.RunDownload(UpdateKind::Firmware));
    EXPECT_FALSE(why.empty());
    // Prepare without a prior version check fails as well.
    EXPECT_FALSE(service.Prepare(UpdateKind::Firmware, nullptr).ok);
    EXPECT_FALSE(std::filesystem::exists(settings_.tempFolder / "FirmwareUpdateTool-.zip"));
    EXPECT_FALSE(std::filesystem::exists(settings_.tempFolder / "FirmwareUpdateTool-"));
}

TEST_F(UpdateServiceTest, FirmwareToolComesFromBelowTheBaseAddressAndKeepsItsVersionInItsName) {
    const std::string tool = MakeZip({{"FirmwareUpdateTool-106", "#!/bin/sh\nexit 0\n", 0100755}});
    Serve("fw/kw104version", "106");
    Serve("fw/kw104/FirmwareUpdateTool-106.zip", tool); // base + "//" + name
    Serve("fw/kw104/FirmwareUpdateTool-106.zip.sig", signer_.Sign(tool));
    UpdateService service(settings_);
    // The check stores 106 as the remote version, which Prepare needs to name the tool; the served
    // paths show that the tool is fetched from a folder below the base.
    EXPECT_TRUE(service.CheckFirmware(0x105).newer);
    const PreparedUpdate prepared = service.Prepare(UpdateKind::Firmware, nullptr);
    ASSERT_TRUE(prepared.ok) << prepared.error;
    EXPECT_EQ(prepared.program, settings_.tempFolder / "FirmwareUpdateTool-106");
}

TEST_F(UpdateServiceTest, FirmwareCheckAsksTheCurrentModelsAddress) {
    Serve("fw/kw87version", "300");
    Serve("fw/kw104version", "106");
    UpdateService service(settings_);
    std::string model = "kw87";
    UpdateHooks hooks;
    // The hook captures model by reference, so each RunFirmwareCheck reads the model of that
    // moment, and the service asks that model's address instead of settings_.firmwareBase.
    hooks.firmwareBase = [&] { return server_->Address(site_ + "/fw/" + model); };
    UpdateJobs jobs(service, hooks);
    // RunFirmwareCheck returns whether the remote version is newer: 300 > 200 for kw87 here, while
    // 106 < 200 for kw104 below.
    EXPECT_TRUE(jobs.RunFirmwareCheck(0x200));
    EXPECT_EQ(service.RemoteVersion(UpdateKind::Firmware), "300");
    model = "kw104";
    EXPECT_FALSE(jobs.RunFirmwareCheck(0x200));
    EXPECT_EQ(service.RemoteVersion(UpdateKind::Firmware), "106");
    EXPECT_FALSE(jobs.RunFirmwareCheck(-1)); // no version from the keyboard: no comparison
}

TEST_F(UpdateServiceTest, OlderFirmwareOnAConnectedKeyboardLeadsThroughTheJobsToTheTool) {
    const std::string tool = MakeZip({{"FirmwareUpdateTool-106", "#!/bin/sh\nexit 0\n", 0100755}});
    Serve("fw/kw104/FirmwareUpdateTool-106.zip", tool);
    Serve("fw/kw104/FirmwareUpdateTool-106.zip.sig", signer_.Sign(tool));
    // The simulated keyboard reports 0x105.
    for (const auto& [remote, expectTool] : {std::pair{"106", true}, std::pair{"105", false}}) {
        SCOPED_TRACE(remote);
        Serve("fw/kw104version", remote);
        UpdateService service(settings_);
        std::vector<std::filesystem::path> asked;
        int marked = 0;
        UpdateHooks hooks;
        hooks.firmwareBase = [this] { return server_->Address(site_ + "/fw/kw104"); };
        hooks.markNewer = [&](UpdateKind kind) { marked += kind == UpdateKind::Firmware; };
        // Declining keeps the tool from starting; only the path it was asked about is checked.
        hooks.confirm = [&](const std::filesystem::path& program) {
            asked.push_back(program);
            return false;
        };
        UpdateJobs jobs(service, hooks);
        test::LinkRig rig;
        jobs.Register(rig.link);
        rig.Connect(test::Cable201()); // job 13 after the connection update, then job 15 when newer
        EXPECT_EQ(rig.link.FirmwareVersion(), 0x105);
        EXPECT_EQ(marked, expectTool ? 1 : 0);
        EXPECT_EQ(asked, expectTool ? std::vector{settings_.tempFolder / "FirmwareUpdateTool-106"}
                                    : std::vector<std::filesystem::path>{});
    }
}

// Job 12 only starts the software check; the check asks the service on a thread of its own and
// marks the button, downloads and asks from there. Whatever the service does, the check ends.
TEST_F(UpdateServiceTest, TheStartCheckAsksTheServiceOffTheWorker) {
    const std::string archive = MakeZip({{"Keyboard-Software-2.0.0", "#!/bin/sh\nexit 0\n", 0100755}});
    ServeSoftware("2.0.0", archive, &signer_);
    Serve("same/version", "1.0.1");
    const struct {
        const char* name;
        std::string base;
        bool newer;
    } cases[] = {
        {"newer", settings_.softwareBase, true},
        {"same version", server_->Address(site_ + "/same/"), false},
        {"no version served", server_->Address(site_ + "/none/"), false},
        {"closed port", "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", false},
    };
    // With no listener on the closed port the connection fails outright; like the missing version
    // file and the equal version, it must end the check with no mark, no progress and no question.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(settings_.tempFolder);
        UpdateSettings settings = settings_;
        settings.softwareBase = c.base;
        UpdateService service(settings);
        // The hooks run on the check's own thread, so the records they share with the test are
        // guarded by this mutex.
        std::mutex mutex;
        std::vector<std::thread::id> marks;
        std::vector<std::filesystem::path> asked;
        int lastPercent = -1;
        UpdateHooks hooks;
        hooks.markNewer = [&](UpdateKind kind) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(kind, UpdateKind::Software);
            marks.push_back(std::this_thread::get_id());
        };
        hooks.progress = [&](UpdateKind, int percent) {
            std::lock_guard lock(mutex);
            lastPercent = percent;
        };
        hooks.confirm = [&](const std::filesystem::path& program) {
            std::lock_guard lock(mutex);
            asked.push_back(program);
            return false; // nobody pressed the button
        };
        hooks.endProgram = [] { ADD_FAILURE() << "the program would end"; };
        UpdateJobs jobs(service, hooks);
        test::LinkRig rig;
        jobs.Register(rig.link);
        rig.link.PostJob(kJobSoftwareCheck); // runs with no keyboard connected
        // One pass runs job 12, which only starts the check; no job is left pending, and
        // WaitForSoftwareCheck then blocks until the check's thread ends.
        rig.link.RunPass();
        EXPECT_EQ(rig.link.PendingJobs(), 0u);
        jobs.WaitForSoftwareCheck();
        EXPECT_FALSE(jobs.SoftwareCheckRunning());

        std::lock_guard lock(mutex);
        ASSERT_EQ(marks.size(), c.newer ? 1u : 0u);
        if (c.newer) {
            EXPECT_NE(marks[0], std::this_thread::get_id()) << "the worker's thread asked the network";
            EXPECT_EQ(lastPercent, 100);
            EXPECT_EQ(asked, std::vector{settings_.tempFolder / "Keyboard-Software-2.0.0"});
        } else {
            // -1 is the initial value, so it means no progress callback was made.
            EXPECT_EQ(lastPercent, -1);
            EXPECT_TRUE(asked.empty());
            EXPECT_FALSE(std::filesystem::exists(settings_.tempFolder / "Keyboard-Software-2.0.0.zip"));
        }
    }
}

// A service that answers with its headers and then nothing: a device job posted behind job 12 runs
// while the check still waits, and ending abandons the check instead of waiting the reply out (which
// would come, newer, after 30 s).
TEST_F(UpdateServiceTest, ASilentServiceHoldsUpNoDeviceJobAndTheEndCancelsIt) {
    Serve("sw/version", "9.9.9");
    // The slow/ prefix reaches the silent service; a 120-second stall limit keeps the transfer
    // waiting instead of failing, so only Stop can end it.
    settings_.softwareBase = server_->Address("slow/" + site_ + "/sw/");
    settings_.transfer.stallSeconds = 120;
    UpdateService service(settings_);
    std::atomic<int> marks{0};
    UpdateHooks hooks;
    hooks.markNewer = [&](UpdateKind) { ++marks; };
    UpdateJobs jobs(service, hooks);
    test::LinkRig rig;
    jobs.Register(rig.link);
    rig.Connect(test::Cable201()); // a device job needs a keyboard
    std::promise<void> ran;
    // The handler fulfils the promise when the device job runs, which lets the test wait for it
    // with a timeout.
    rig.link.SetJobHandler(kJobRefreshPages, [&](const JobContext&) { ran.set_value(); });
    // The jobs posted below run on the worker's thread with job 12 first, so the device job runs
    // in time only if job 12 returns without waiting for the reply.
    DeviceWorker worker(rig.link);
    worker.Start();

    rig.link.PostJob(kJobSoftwareCheck);
    rig.link.PostJob(kJobRefreshPages);
    ASSERT_EQ(ran.get_future().wait_for(20s), std::future_status::ready) << "the device job waited";
    EXPECT_TRUE(jobs.SoftwareCheckRunning()) << "the silent service cannot have answered";
    worker.Stop();

    // Stop must cancel the waiting transfer instead of waiting out the reply, and the newer answer
    // must never be marked.
    jobs.Stop();
    EXPECT_FALSE(jobs.SoftwareCheckRunning());
    EXPECT_EQ(marks.load(), 0);
    // Once stopped, no check starts again and the service refuses to transfer.
    EXPECT_FALSE(jobs.StartSoftwareCheck());
    EXPECT_FALSE(service.CheckSoftware().answered);
}

} // namespace
} // namespace kw

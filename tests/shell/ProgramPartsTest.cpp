// The program's device side as the composition root wires it, without a window: the virtual device
// per start mode, and the job handlers working on the model that the connection update made current.

#include "app/device/access/KeyboardAccess.h"
#include "app/device/protocol/InMemoryKeyColourView.h"
#include "app/shell/HostRouteSetup.h"
#include "app/shell/ProgramJobs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kw {
namespace {

// The in-memory route opens a simulated device whose keyboard report turns non-zero when a key is
// set and all-zero after ReleaseKeys. The disabled route has no device at all, yet its Start still
// reports success.
TEST(HostRouteSetup, TheSimulatedKeyboardPlaysIntoMemoryAndADisabledRouteHasNoDevice) {
    HostRouteSetup memory(HostRouteSetup::Mode::InMemory);
    ASSERT_NE(memory.Device(), nullptr);
    EXPECT_TRUE(memory.Start({{0x1209, 0x0001}}));
    EXPECT_TRUE(memory.Device()->IsOpen());
    memory.Device()->SetKey(4, true);
    const auto pressed = memory.Device()->KeyboardReport();
    EXPECT_TRUE(std::any_of(pressed.begin(), pressed.end(), [](uint8_t b) { return b != 0; }));
    // Keys are released through the route setup, not the device, and this clears the key set just
    // before.
    memory.ReleaseKeys();
    const auto released = memory.Device()->KeyboardReport();
    EXPECT_TRUE(std::all_of(released.begin(), released.end(), [](uint8_t b) { return b == 0; }))
        << "no key stays pressed";

    HostRouteSetup none(HostRouteSetup::Mode::Disabled);
    EXPECT_EQ(none.Device(), nullptr);
    EXPECT_TRUE(none.Start({{0x1209, 0x0001}}));
}

// What the window bridge does on the worker thread when another model becomes current.
class LoadingWindow : public WorkerWindow {
public:
    // Loads the model's definition first and then reopens the store, so the store that opens is
    // the one for the newly current model. `jobs` is filled in after construction because
    // ProgramJobs needs a KeyboardAccess, which in turn needs this window.
    explicit LoadingWindow(DeviceCatalog& catalog) : catalog_(catalog) {}
    void MakeModelCurrent(int deviceType) override {
        catalog_.LoadDeviceDefinition(deviceType);
        if (jobs) {
            jobs->OpenCurrentStore();
        }
    }
    ProgramJobs* jobs = nullptr;

private:
    DeviceCatalog& catalog_;
};

// The simulated keyboard is the mode with device type 101. Before any connection the catalog's
// current type is 201. After the first-connection job it is 101, with its layout loaded and its
// store open under dir/db, and the download-keys job then writes reports to the plugged keyboard.
TEST(ProgramJobs, AFamilyAKeyboardBecomesCurrentAndItsKeysAreDownloadedFromItsStore) {
    test::TempDir dir;
    DeviceCatalogView view;
    DeviceCatalog catalog(std::filesystem::path(KW_SOURCE_DIR) / "product", view);
    catalog.LoadProductDescription();
    KeyboardAccessOptions options;
    for (const ModeEntry& mode : catalog.Modes()) {
        // If several modes have type 101, the last one listed is used.
        if (mode.device_type == 101) {
            options.simulated = mode;
        }
    }
    ASSERT_TRUE(options.simulated);
    LoadingWindow window(catalog);
    KeyboardAccess access(catalog, options, window);
    HostRouteSetup route(HostRouteSetup::Mode::InMemory);
    ASSERT_TRUE(route.Start({}));
    LightingState lighting;
    InMemoryKeyColourView colours;
    ProgramJobs jobs(access, catalog, route.Device(), dir.path(), lighting, colours);
    window.jobs = &jobs;
    // Registers the job handlers before any job is posted, and the store is already open right
    // after this call.
    jobs.Register();
    EXPECT_TRUE(jobs.StoreOpen());
    EXPECT_EQ(catalog.CurrentDeviceType(), 201) << "the default before any connection";

    access.PlugInSimulated();
    DeviceLink& link = access.Link();
    // Runs passes on this thread until no job is pending, so jobs that handlers post in turn also
    // run before the checks.
    auto drain = [&] {
        while (link.PendingJobs() > 0) {
            link.RunPass();
        }
    };
    link.PostJob(kJobFirstConnection);
    drain();
    EXPECT_EQ(link.DeviceType(), 101);
    EXPECT_EQ(catalog.CurrentDeviceType(), 101);
    EXPECT_FALSE(catalog.Definition().matrixIndex.empty()) << "the model's layout is loaded";
    EXPECT_TRUE(jobs.StoreOpen());
    EXPECT_TRUE(std::filesystem::exists(dir / "db")) << "its store is open";

    const auto keyboards = access.Simulator()->Plugged();
    ASSERT_EQ(keyboards.size(), 1u);
    // Clears earlier reports so that any report seen afterwards comes from the download job alone.
    keyboards[0]->ClearReports();
    link.PostJob(kJobDownloadKeys);
    drain();
    EXPECT_FALSE(keyboards[0]->Reports().empty()) << "job 6 has a handler that writes to the keyboard";

    // Stops the jobs' macro playback before jobs, route and access are destroyed at the end of the
    // test.
    jobs.StopMacros();
}

} // namespace
} // namespace kw

// The lighting tab on the 104 keys of the kw104 layout, its rows in a real store in a temporary
// folder, composed into an off-screen surface:
//   a slider drag of 100 moves, as the page receives it: how many lighting jobs each drag queues
//   (the worker takes what was queued between drags);
//   painting a key in the per-key mode: the click in the view to the repainted view;
//   storing the painted keys: one transaction of a row per key and the queued colour job.

#include "app/device/link/DeviceLink.h"
#include "app/device/product/LayoutReader.h"
#include "app/lighting/page/LightingPage.h"
#include "app/store/XmlDocument.h"
#include "bench/BenchDialog.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MSlider.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/Manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace {

using namespace vellum;

// Stands in for the page's lighting queue. `jobs` keeps the jobs not yet run, in posting order.
// `posted` keeps a total per job that survives RunAll and is only reset by the caller.
struct CountingQueue : kw::LightingQueue {
    // Counts every copy of the job still waiting, so a job posted twice since the last RunAll
    // counts as 2.
    size_t Pending(int job) const override {
        return static_cast<size_t>(std::count(jobs.begin(), jobs.end(), job));
    }
    void Post(int job) override {
        jobs.push_back(job);
        ++posted[job];
    }
    // The worker takes every queued job; job 7 reads its row as it starts.
    void RunAll(kw::LightingState& state) {
        for (const int job : jobs) {
            // Only the lighting download job changes the state. Every other job is dropped unrun.
            if (job == kw::kJobDownloadLighting) {
                // Clamped at zero: if more download jobs run than were counted as waiting,
                // lightingWaiting stays at 0 instead of going negative.
                state.lightingWaiting = std::max(0, state.lightingWaiting.load() - 1);
                state.modeSent = true;
            }
        }
        // Emptied after the pass, so the next RunAll and Pending see only jobs posted since this
        // point.
        jobs.clear();
    }
    std::vector<int> jobs;
    std::map<int, long long> posted;
};

// Every message is answered with true, as if confirmed, and no menu callback is ever called. This
// lets the page run without any dialog.
struct SilentPrompts : kw::PagePrompts {
    bool Message(const std::wstring&, const std::wstring&, bool) override { return true; }
    void Menu(const std::vector<kw::PromptMenuEntry>&, std::function<void(int)>) override {}
};

// A 1280x800 off-screen dialog holding the lighting page, with the layout's keys added and a
// connection reported. The members the page holds references to are declared before `page`, so
// they already exist when it is built.
struct LightingRig : bench::BenchDialog {
    LightingRig() : BenchDialog(1280, 800) {
        Manager::SetProgramFolder(KW_PRODUCT_SOURCE_DIR);
        kw::XmlDocument doc;
        // If the file does not load or has no device.info element, `layout` keeps only the values
        // set below and the page gets no keys.
        if (doc.Load(Manager::GetProgramFolder() / "layouts" / "kw104.xml") && doc.FindElem(L"device.info") &&
            doc.IntoElem()) {
            kw::ReadKeyboardElement(doc, layout);
        }
        // The kw104 layout's lighting element.
        layout.defaultMode = 1;
        layout.defaultBrightness = 4;
        layout.defaultSpeed = 2;
        layout.brightnessMax = 4;
        layout.speedMax = 4;
        layout.lightModes = {
            {L"1001", 1, 0x031}, {L"1003", 3, 0x047}, {L"1006", 5, 0x100}, {L"1010", 7, 0x801}};
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/kw-lighting-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // A freshly made, empty folder, so every rig starts with no stored rows.
        store.OpenStore(folder, L"KW-104");
        page.SetLayout(&layout);
        area = dialog.CreateArea<CArea>(9000, CRect(120, 120, 1256, 796));
        page.Build(dialog, *area);
        // Cleared first so the view holds exactly the layout's keys.
        page.ClearKeys();
        page.SetPicture(layout.picture);
        for (const kw::KeyItem& key : layout.keys) {
            page.AddKey(key);
        }
        // The connection may queue jobs. The RunAll below drains them so each benchmark starts
        // with an empty queue.
        page.OnConnection({kw::ConnectionState::Connected, 0, 101});
        queue.RunAll(state);
    }
    ~LightingRig() {
        store.Close();
        std::filesystem::remove_all(folder);
    }
    // Returns the mode of the first entry whose attribute shares any bit with `bit`, or 0 when no
    // entry does.
    int ModeWith(int bit) const {
        for (const kw::LightModeEntry& entry : layout.lightModes) {
            if (entry.attribute & bit) {
                return entry.mode;
            }
        }
        return 0;
    }
    void Compose() { BenchDialog::Compose(page.Keyboard()->GetRect()); }

    kw::DeviceDefinition layout;
    std::filesystem::path folder;
    kw::ConfigStore store;
    kw::LightingState state;
    CountingQueue queue;
    SilentPrompts prompts;
    kw::LightingPage page{store, state, queue, prompts};
    CArea* area = nullptr;
};

void BM_LightingSliderDrag(benchmark::State& state) {
    LightingRig rig;
    // After selecting the mode the queue is drained and the totals cleared, so the counter sees
    // only jobs posted by the drags.
    rig.page.SelectMode(rig.ModeWith(kw::kLightSpeed));
    rig.queue.RunAll(rig.state);
    rig.queue.posted.clear();
    auto* slider = dynamic_cast<MSlider*>(rig.page.Control(kw::LightingPage::kSpeedSlider));
    long long drags = 0;
    for (auto _ : state) {
        for (int move = 0; move < 100; ++move) {
            // Positions cycle 1, 2, 3, 4, staying within speedMax.
            const int position = 1 + move % 4;
            slider->SetProgress(position);
            rig.page.OnNotify(kw::LightingPage::kSpeedSlider, kNotifyScroll, static_cast<unsigned>(position),
                              0);
        }
        // The click ends the drag: 100 scroll moves plus this click give the 101 moves per drag.
        rig.page.OnNotify(kw::LightingPage::kSpeedSlider, kNotifyClick, 4, 0);
        ++drags;
        // Drained once per drag, so Pending during the next drag sees only that drag's own jobs.
        rig.queue.RunAll(rig.state);
    }
    // Clamped to at least 1, so a run with no iterations divides by 1 instead of 0.
    state.counters["jobs_per_drag"] = static_cast<double>(rig.queue.posted[kw::kJobDownloadLighting]) /
                                      static_cast<double>(std::max(1LL, drags));
    state.counters["moves_per_drag"] = 101;
}
BENCHMARK(BM_LightingSliderDrag)->Unit(benchmark::kMillisecond);

void BM_LightingPaintKeyToView(benchmark::State& state) {
    LightingRig rig;
    rig.page.SelectMode(rig.ModeWith(kw::kLightPerKey));
    KeyboardCtrl* view = rig.page.Keyboard();
    const std::vector<KeyInfo> keys = view->GetKeyItems();
    const CRect r = view->GetRect();
    const CPoint origin = view->GetPictureOrigin();
    rig.Compose();
    std::size_t next = 0;
    for (auto _ : state) {
        const CRect key = keys[next].rect;
        // A key's centre in dialog coordinates. For example, with the view at (120,120), picture
        // origin (5,5) and key (10,20,50,60), the point is (155,165).
        const CPoint p(r.left + origin.x + (key.left + key.right) / 2,
                       r.top + origin.y + (key.top + key.bottom) / 2);
        // The hover comes first, then the press and release. The next iteration moves to the next
        // key in order, wrapping around.
        view->OnControlMouseMove(0, p);
        view->OnControlLButtonDown(1, p);
        view->OnControlLButtonUp(0, p);
        rig.Compose();
        benchmark::DoNotOptimize(rig.buffer);
        next = (next + 1) % keys.size();
    }
    state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_LightingPaintKeyToView)->Unit(benchmark::kMicrosecond);

void BM_LightingStorePaintedKeys(benchmark::State& state) {
    LightingRig rig;
    rig.page.SelectMode(rig.ModeWith(kw::kLightPerKey));
    // Drains the jobs from selecting the mode, so each iteration's RunAll runs only the save's
    // jobs.
    rig.queue.RunAll(rig.state);
    for (auto _ : state) {
        rig.page.SavePaintedKeys();
        rig.queue.RunAll(rig.state);
    }
    state.counters["keys"] = static_cast<double>(rig.layout.keys.size());
}
BENCHMARK(BM_LightingStorePaintedKeys)->Unit(benchmark::kMillisecond);

} // namespace

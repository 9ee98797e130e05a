// The keyboard view with the 104 keys of the kw104 layout over its picture, composed into an off-screen
// surface: a full repaint in the key-colour mode after one key's colour changed, and one step of the
// light preview's animation (the tick that advances a frame and the repaint that follows).

#include "app/device/product/LayoutReader.h"
#include "app/store/XmlDocument.h"
#include "bench/BenchDialog.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/framework/Manager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vellum;

// The number of preview frames: the light data holds kFrames bytes for each key.
constexpr int kFrames = 24;

struct KeyboardDialog : bench::BenchDialog {
    KeyboardDialog() : BenchDialog(1060, 360) {
        Manager::SetProgramFolder(KW_PRODUCT_SOURCE_DIR);
        kw::DeviceDefinition layout;
        kw::XmlDocument doc;
        // The layout is read only when the file loads and device.info is found and entered.
        // Otherwise the view is built from layout as it was constructed.
        if (doc.Load(Manager::GetProgramFolder() / "layouts" / "kw104.xml") && doc.FindElem(L"device.info") &&
            doc.IntoElem()) {
            kw::ReadKeyboardElement(doc, layout);
        }
        // The view sits 10 pixels in from the dialog's corner, at the picture's size, and Compose
        // repaints only this rectangle.
        rect = CRect(10, 10, 10 + layout.picture.width, 10 + layout.picture.height);
        view = dialog.CreateControl<KeyboardCtrl>(1, rect, 1);
        view->SetKeyboardImage(layout.picture.image);
        view->SetWidthAndHeight(layout.picture.width, layout.picture.height);
        for (const kw::KeyItem& key : layout.keys) {
            view->AddKeyItem(key.name, key.desc, static_cast<unsigned long>(key.code),
                             CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
        }
    }
    void Compose() { BenchDialog::Compose(rect); }

    CRect rect;
    KeyboardCtrl* view = nullptr;
};

void BM_KeyboardColoursFullRepaint(benchmark::State& state) {
    KeyboardDialog d;
    KeyboardCtrl* view = d.view;
    const std::vector<KeyInfo> keys = view->GetKeyItems();
    // Gives every key its own colour before timing starts, so the colour mode has per-key colours
    // to draw. For example, key 1 gets RGB(37, 91, 53).
    for (std::size_t i = 0; i < keys.size(); ++i) {
        view->SetKeyColor(keys[i].keyCode, RGB(i * 37 % 256, i * 91 % 256, i * 53 % 256));
    }
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeColours);
    // This first compose happens outside the timed loop, so each timed repaint follows exactly one
    // colour change.
    d.Compose();
    std::size_t next = 0;
    unsigned shade = 0;
    for (auto _ : state) {
        // Each iteration recolours the next key in turn, going back to the first after the last,
        // with a red value that cycles through 256 shades.
        view->SetKeyColor(keys[next].keyCode, RGB(shade & 0xFF, 0x80, 0x40));
        view->UpdateControl(1, 0);
        d.Compose();
        benchmark::DoNotOptimize(d.buffer);
        next = (next + 1) % keys.size();
        ++shade;
    }
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["renders"] = view->GetRenderCount();
}
BENCHMARK(BM_KeyboardColoursFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_KeyboardPreviewStep(benchmark::State& state) {
    KeyboardDialog d;
    KeyboardCtrl* view = d.view;
    const int count = view->GetKeyCount();
    // One byte per key for each frame: with 104 keys that is 2496 bytes, filled with a repeating i
    // * 7 pattern.
    std::vector<unsigned char> data(static_cast<std::size_t>(count) * kFrames);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 7 % 256);
    }
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    view->SetLightModeData(data.data(), static_cast<int>(data.size()));
    view->SetLightSpeed(4); // a frame every tick
    d.Compose();
    for (auto _ : state) {
        // The tick and the compose that follows it are timed together as one preview step.
        view->OnControlTimer();
        d.Compose();
        benchmark::DoNotOptimize(d.buffer);
    }
    state.counters["keys"] = count;
    state.counters["renders"] = view->GetRenderCount();
}
BENCHMARK(BM_KeyboardPreviewStep)->Unit(benchmark::kMicrosecond);

} // namespace

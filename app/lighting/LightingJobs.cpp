/*
 * Runs the lighting work that reaches the keyboard: job 7 reads the selected mode's row from the
 * store and sends it through the protocol of the device type, job 8 sends the stored colours of
 * the selected custom slot, and the frame streamer sends a frame from the music or screen colour
 * source. What it reads comes from the shared LightingState atomics, which the user-interface
 * thread writes. The two colour sources are guarded by sourceMutex_ because they are set from any
 * thread and read by the worker.
 */
#include "app/lighting/LightingJobs.h"

#include "app/device/protocol/KeyColourDownload.h"
#include "app/device/protocol/KeyboardProtocol.h"
#include "app/device/protocol/MusicLevel.h"

namespace kw {

namespace {

constexpr uint32_t kMusicViewColour = 0xFFFF00;

} // namespace

void LightingJobs::Register(DeviceLink& link) {
    link.SetJobHandler(kJobDownloadLighting,
                       [this](const JobContext& context) { SendLighting(context.deviceType); });
    link.SetJobHandler(kJobDownloadKeyColours,
                       [this](const JobContext& context) { SendKeyColours(context.deviceType); });
    link.SetFrameStreamer([this] { StreamFrame(); });
}

bool LightingJobs::SendLighting(int deviceType) {
    // This job reads the row now: a change from here on needs a job of its own.
    int waiting = state_.lightingWaiting.load();
    // Takes one off the waiting count, never below 0; on failure compare_exchange_weak reloads
    // `waiting`, so a concurrent change is retried with the fresh value. Because the count drops
    // before the row is read, a change stored after this point finds no waiting job and queues
    // another: with 2 waiting, this job leaves 1.
    while (waiting > 0 && !state_.lightingWaiting.compare_exchange_weak(waiting, waiting - 1)) {
    }
    LightRecord row;
    if (store_.GetLightMode(LightingState::kProfile, state_.selectedMode.load(), row) != RowRead::Found) {
        return false;
    }
    const auto protocol = KeyboardProtocol::ForDeviceType(deviceType, hid_, clock_);
    return protocol && protocol->SendLightMode(row, state_.selector.load(), state_.modeSent);
}

bool LightingJobs::SendKeyColours(int deviceType) {
    // The per-key colour reports belong to family A; other keyboards would take them for
    // something else.
    if (!IsFamilyA(deviceType)) {
        return false;
    }
    std::vector<KeyLightRecord> rows;
    // Colours that cannot be read are not sent as no colours: the keyboard keeps its own.
    if (store_.ListKeyLights(KeyColourDownload::kLightSet + state_.selector.load(), rows) < 0) {
        return false;
    }
    KeyColourDownload download(hid_, clock_);
    return download.Send(KeyColourDownload::BuildBlock(rows, layout_.colourIndex));
}

FrameStreamer::Outcome LightingJobs::StreamFrame() {
    const int bits = state_.featureBits.load();
    if ((bits & (kLightMusic | kLightScreen)) == 0) {
        return FrameStreamer::Outcome::Dark;
    }
    FrameStreamer::CellColour source;
    {
        std::lock_guard lock(sourceMutex_);
        // With both bits set the music source wins; the function is copied under the lock so a
        // setter can replace it while a frame streams.
        source = (bits & kLightMusic) != 0 ? musicColour_ : screenColour_;
    }
    if (!source) {
        return FrameStreamer::Outcome::Dark;
    }
    return streamer_.StreamFrame(layout_, source, view_);
}

bool LightingJobs::SelectCustomLight(int deviceType) {
    if (!HasCustomLightChannel(deviceType)) {
        return false;
    }
    LightRecord row;
    const int selector = state_.selector.load();
    std::vector<KeyLightRecord> colours;
    // Both reads must succeed before anything is sent or shown.
    if (store_.GetLightMode(LightingState::kProfile, state_.selectedMode.load(), row) != RowRead::Found ||
        store_.ListKeyLights(KeyColourDownload::kLightSet + selector, colours) < 0) {
        return false;
    }
    const auto protocol = KeyboardProtocol::ForDeviceType(deviceType, hid_, clock_);
    const bool sent = protocol && protocol->SelectCustomLight(row, selector);
    // Keys with no stored colour show 0, and the view is updated even when sending failed.
    view_.ResetAllItemsColor(0);
    for (const KeyLightRecord& colour : colours) {
        view_.SetKeyColor(colour.key_code, static_cast<uint32_t>(colour.key_rgb));
    }
    view_.UpdateControl();
    return sent;
}

bool LightingJobs::SendMusicLevel(std::optional<int16_t> sample, bool lightingPageShown) {
    if (!lightingPageShown || (state_.featureBits.load() & kLightMusic) == 0) {
        return false;
    }
    view_.ResetAllItemsColor(kMusicViewColour);
    return MusicLevel::Send(hid_, state_.musicMode.load(),
                            MusicLevel::Level(sample, state_.sensitivity.load()));
}

void LightingJobs::SetMusicColourSource(FrameStreamer::CellColour source) {
    std::lock_guard lock(sourceMutex_);
    musicColour_ = std::move(source);
}

void LightingJobs::SetScreenColourSource(FrameStreamer::CellColour source) {
    std::lock_guard lock(sourceMutex_);
    screenColour_ = std::move(source);
}

} // namespace kw

#pragma once

// The lighting tab: the model's lighting modes in a list, the selected mode's parameters (brightness,
// speed, direction, colours, area colours) shown as its feature bits say, and the keyboard view that
// previews the effect or, in the per-key mode, takes the colours the user paints on the keys.
//
// Every change is written to the mode's row at once and sent by the worker (LightingEditor decides
// when a job is queued). A write that fails leaves the controls showing what the store holds, and the
// user is told once, until a write succeeds again. Everything runs on the window's thread.
//
// In the music mode a keyboard that takes light frames shows the music picture: the page keeps
// the stored music layer (foreground and background effect, amplitude, background brightness),
// hands it to the music picture and runs the picture while the mode is applied and the page is
// shown. A keyboard of types 200 to 299 animates by itself from the sound level: the page then
// shows its music mode, sensitivity and level interval instead.

#include "app/device/product/ProductTypes.h"
#include "app/keys/page/PagePrompts.h"
#include "app/lighting/LightingEditor.h"
#include "app/lighting/MusicControl.h"
#include "app/lighting/MusicLayer.h"
#include "app/lighting/page/ViewColours.h"
#include "app/shell/window/KeyboardViewTarget.h"
#include "app/shell/window/Page.h"
#include "app/shell/window/PageControls.h"

#include <functional>
#include <map>

namespace vellum {
class CColorButton;
class CCheckButton;
class CRadioButton;
class CTextButton;
class CirclePalette;
class DListBox;
class KeyboardCtrl;
class MComboBox;
class MControl;
class MDialog;
class MEdit;
class MSlider;
class MText;
} // namespace vellum

namespace kw {

class LightingPage : public Page, public KeyboardViewTarget {
public:
    // Control ids.
    static constexpr unsigned kModeList = 71;
    static constexpr unsigned kKeyboard = 72;
    static constexpr unsigned kBrightnessSlider = 75;
    static constexpr unsigned kSpeedSlider = 77;
    static constexpr unsigned kLeft = 79;
    static constexpr unsigned kRight = 80;
    static constexpr unsigned kUp = 81;
    static constexpr unsigned kDown = 82;
    static constexpr unsigned kSetAFirst = 84; // 84 colourful, 85-91 the basic colours
    static constexpr unsigned kSetBFirst = 93; // 93 black, 94-100 the basic colours
    static constexpr unsigned kSlotList = 101;
    static constexpr unsigned kSlotButton = 102;
    static constexpr unsigned kSwatch = 103;
    static constexpr unsigned kColourful = 104;
    static constexpr unsigned kWheel = 107;
    static constexpr unsigned kRedSlider = 111;   // 111-113 red, green, blue
    static constexpr unsigned kRedEdit = 114;     // 114-116
    static constexpr unsigned kPresetFirst = 117; // 117-125
    // The music layer (each after its label): 126-133.
    static constexpr unsigned kForegroundList = 127;
    static constexpr unsigned kAmplitudeSlider = 129;
    static constexpr unsigned kBackgroundList = 131;
    static constexpr unsigned kBackgroundBrightnessSlider = 133;
    // The device music settings (each after its label): 134-139.
    static constexpr unsigned kMusicModeList = 135;
    static constexpr unsigned kSensitivitySlider = 137;
    static constexpr unsigned kIntervalList = 139;
    static constexpr unsigned kAreaLabelFirst = 148; // area n: label 148 + 8(n-1), buttons after it
    static constexpr unsigned kFillAll = 196;

    // The seven basic colours in button order.
    static constexpr uint32_t kBasicColours[7] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                  0xFF00FF, 0xFFFF00, 0xFFFFFF};

    // `store`, `state`, `queue` and `prompts` outlive the page.
    LightingPage(ConfigStore& store, LightingState& state, LightingQueue& queue, PagePrompts& prompts);
    ~LightingPage() override;

    // The current model's layout (the catalog's, which the worker reloads in place before the
    // connection update that names the model). Before the page is built.
    void SetLayout(const DeviceDefinition* layout) { layout_ = layout; }
    // Selects the custom slot on the keyboard (device types below 200); none: nothing is sent.
    void SetSlotSender(std::function<void()> sender) { slotSender_ = std::move(sender); }
    // The music picture the page switches and sets; none: the page keeps only the stored layer.
    void SetMusicControl(MusicControl* music) { music_ = music; }
    // The view's colours for the worker and the audio thread.
    KeyColourView& Colours() { return colours_; }

    // Page
    void Build(vellum::MDialog& dialog, vellum::MControl& area) override;
    void ReloadTexts() override;
    long OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void OnConnection(const ConnectionView& connection) override;
    void OnShown(bool shown) override;

    // KeyboardViewTarget
    void ClearKeys() override;
    void SetPicture(const KeyboardPicture& picture) override;
    void AddKey(const KeyItem& key) override;

    // The rows of the model's modes (created where missing), the list, and the active mode applied.
    void FillModeList();
    // A click on the list item of `mode`.
    void SelectMode(int mode);
    void SetBrightness(int position);
    void SetSpeed(int position);
    void SetDirection(bool right);
    void SetColourIndex(int index);
    // `user`: a click on the box; otherwise the box was unchecked by a picked colour.
    void SetColourful(bool user);
    // A colour from the wheel, the R/G/B controls (`source`: the control it came from) or a preset.
    void PickColour(uint32_t colour, unsigned source = 0);
    // An R/G/B edit's text changed: clamped to 0-255 and taken.
    void EditChanged(unsigned id);
    void SetAreaColour(int area, int colour);
    // The painted keys of the view become the selected slot's colours and are sent.
    void SavePaintedKeys();
    // The keys inside a frame drawn on the view take the paint colour.
    void PaintFramedKeys();
    // Every key takes the paint colour.
    void FillAllKeys();
    void SelectCustomSlot(int slot);

    // The music layer row (created when missing) shown by the controls and handed to the music
    // picture.
    void LoadMusicSettings();
    // Music layer changes: stored, then handed to the music picture. A write that fails leaves
    // the controls and the picture on the stored row and is reported like the other writes.
    void SetForegroundType(int type);
    void SetAmplitude(int position); // the gain is five times the position
    void SetBackgroundType(int type);
    void SetBackgroundBrightness(int percent);
    // Device music settings (types 200 to 299).
    void SetDeviceMusicMode(int mode);
    void SetSensitivity(int position); // sensitivity = position / 50
    void SetLevelInterval(int milliseconds);
    const MusicLayer& Layer() const { return musicLayer_; }

    int FeatureBits() const { return state_.featureBits.load(); }
    vellum::MControl* Control(unsigned id) const;
    vellum::KeyboardCtrl* Keyboard() const { return keyboard_; }
    vellum::DListBox* List() const { return list_; }
    LightingEditor& Editor() { return editor_; }

private:
    // Shows the row's mode: the groups its feature bits name, with the row's values.
    void ApplyMode(const LightRecord& row);
    void ApplyPerKey(const LightRecord& row);
    void ShowAreaButtons(const LightRecord& row);
    void ShowColourControls(uint32_t colour, unsigned source);
    void ApplyColour(uint32_t colour);
    void Preview(const LightRecord& row);
    void LoadSlotColours(int slot);
    // A change's result: on failure the controls show the stored row again and the user is told
    // once.
    void Stored(ModeChange result, const LightRecord& row);
    void ShowStored();
    void ShowMusicLayer(const MusicLayerRecord& row);
    void PlaceMusicControls(bool columnAFree);
    void FillMusicLists();
    void ChangeMusicLayer(const std::function<void(MusicLayerRecord&)>& edit);
    void TakeDeviceMusicSettings();
    void UpdateMusicRunning();
    void SetVisible(unsigned first, unsigned last, bool visible);
    void Check(unsigned id, bool check);
    template <typename T>
    T* Add(vellum::MControl& area, unsigned id, int left, int top, int right, int bottom);

    LightingState& state_;
    PagePrompts& prompts_;
    LightingEditor editor_;
    ViewColours colours_;
    MusicLayer musicLayer_;
    MusicControl* music_ = nullptr;
    const DeviceDefinition* layout_ = nullptr;
    std::function<void()> slotSender_;
    int columnC_ = 0; // left edge of the last column of the parameters
    int deviceType_ = 0;
    int connectionKind_ = 0;
    bool failureShown_ = false;
    bool updating_ = false; // the page itself sets controls: their notifications are not changes
    bool shown_ = false;
    unsigned timer_ = 0;
    uint32_t paint_ = 0x0000FF; // the colour a click gives a key in the per-key mode

    vellum::MDialog* dialog_ = nullptr;
    vellum::KeyboardCtrl* keyboard_ = nullptr;
    vellum::DListBox* list_ = nullptr;
    PageControls controls_;
};

} // namespace kw

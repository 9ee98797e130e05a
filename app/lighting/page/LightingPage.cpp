/*
 * Builds the lighting page and drives it. Build creates each control once under a fixed id, and
 * ApplyMode then shows, hides and fills them according to the feature bits of the selected mode's
 * row. OnNotify routes each control event to a setter, which edits the stored row through editor_
 * or the music layer through musicLayer_. Stored then restores the controls after a failure and
 * warns once per run of failures. updating_ stays raised while the page moves controls itself, so
 * the notifications this causes are ignored. The keyboard view previews the mode, shows the
 * per-key colours of the chosen slot, or switches to the music picture.
 */
#include "app/lighting/page/LightingPage.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/product/AttributeNumbers.h"
#include "app/device/protocol/KeyColourDownload.h"
#include "app/lighting/AreaColours.h"
#include "app/shell/Language.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/CTextButton.h"
#include "ui/controls/CirclePalette.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MSlider.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MDialog.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <span>
#include <thread>
#include <type_traits>

namespace kw {

using namespace vellum;

namespace {

// Texts of the page.
constexpr int kTextBrightness = 82;
constexpr int kTextSpeed = 83;
constexpr int kTextDirection = 85;
constexpr int kTextSlot = 86;
constexpr int kTextApply = 87;
constexpr int kTextColour = 89;
constexpr int kTextColourful = 90;
constexpr int kTextFreeColour = 91;
constexpr int kTextFirstArea = 541;
constexpr int kTextTitle = 550;
constexpr int kTextNotSaved = 551;
constexpr int kTextNoKeyColours = 552;
constexpr int kTextFillAll = 553;
constexpr int kTextEffect = 100; // the foreground effect and the device music mode
constexpr int kTextLayer = 101;
constexpr int kTextAmplitude = 102;
constexpr int kTextSensitivity = 103;
constexpr int kTextBackground = 104; // the background effect and the level interval
constexpr int kTextBackgroundBrightness = 105;

// Other controls.
constexpr unsigned kBackground = 70;
constexpr unsigned kPanel = 73;
constexpr unsigned kBrightnessLabel = 74;
constexpr unsigned kSpeedLabel = 76;
constexpr unsigned kDirectionLabel = 78;
constexpr unsigned kSetALabel = 83;
constexpr unsigned kSetBLabel = 92;
constexpr unsigned kFreeLabel = 105;
constexpr unsigned kFreePanel = 106;
constexpr unsigned kRgbLabelFirst = 108;
constexpr unsigned kForegroundLabel = 126;
constexpr unsigned kAmplitudeLabel = 128;
constexpr unsigned kBackgroundLabel = 130;
constexpr unsigned kBackgroundBrightnessLabel = 132;
constexpr unsigned kMusicModeLabel = 134;
constexpr unsigned kSensitivityLabel = 136;
constexpr unsigned kIntervalLabel = 138;
// SetVisible covers every id from the first to the last, so any control whose id falls in this
// range is shown and hidden with the music layer.
constexpr unsigned kFirstMusicLayerControl = kForegroundLabel;
constexpr unsigned kLastMusicLayerControl = LightingPage::kBackgroundBrightnessSlider;
// In ApplyMode the device music group runs from here through kSensitivitySlider.
constexpr unsigned kFirstDeviceMusicControl = kMusicModeLabel;

// The effects of the music layer lists: the item's text and the layer type it stands for.
struct MusicItem {
    int text;
    int data;
};
// Each pair is a text id and the layer type it stores. The combo item carries the type as its
// data, so the order of the pairs only sets the order shown.
constexpr MusicItem kForegroundItems[] = {{106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}, {111, 1},
                                          {112, 2}, {113, 3},  {114, 4},  {115, 5},  {118, 7}};
constexpr MusicItem kBackgroundItems[] = {{117, 0}, {111, 1}, {112, 2},  {113, 3},  {114, 4},  {118, 7},
                                          {115, 5}, {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}};
constexpr MusicItem kMusicModeItems[] = {{120, 1}, {121, 2}};
// Milliseconds, which also serve as the item data of the interval list.
constexpr int kLevelIntervals[] = {33, 66, 99};
// The amplitude slider runs from 0 to kAmplitudeMax, and the stored gain is the position times
// kGainPerStep: the start position 60 stores 300, and the top, 200, stores 1000.
constexpr int kAmplitudeStart = 60;
constexpr int kAmplitudeMax = 200;
constexpr int kGainPerStep = 5;
// Sensitivity is the position divided by kSensitivityPerStep: the start position 100 gives 2.0,
// and the top, 200, gives 4.0.
constexpr int kSensitivityStart = 100;
constexpr int kSensitivityMax = 200;
constexpr float kSensitivityPerStep = 50.0f;

// The slots are numbered 1 to 3 in the slot list and 0 to 2 in state_.selector.
constexpr int kSlotCount = 3;
// The period of the dialog timer that runs while the page is shown.
constexpr unsigned kTickMs = 40;
// Frames in the wave preview; WaveFrames keeps one byte per key per frame.
constexpr int kPreviewFrames = 24;

// Where the page places its parts (window coordinates): the keyboard where the layout puts it, the
// mode list below it on the left, the parameters in three columns beside the list.
constexpr CRect kKeyboardRect(119, 150, 1161, 482);
constexpr int kTop = 496;
constexpr int kBottom = 772;
constexpr int kListLeft = 120;
constexpr int kListRight = 296;
constexpr int kPanelLeft = 313;
constexpr int kColumnA = 330; // brightness, speed, direction, custom slot
constexpr int kColumnAWidth = 240;
constexpr int kColumnB = 600;      // swatch, colourful box, colour sets; areas 1, 3, 5
constexpr int kColumnCWidth = 330; // free colour; areas 2, 4, 6: the last column, at the right edge
constexpr int kSwatchSide = 30;
constexpr int kSwatchStep = 35;
constexpr int kDirectionSide = 36;

// Each area takes 8 ids: its label, then its colour buttons at label + 1 + colour index. For
// example, the label of area 3 is kAreaLabelFirst + 16.
constexpr unsigned AreaLabel(int area) {
    return LightingPage::kAreaLabelFirst + 8 * static_cast<unsigned>(area - 1);
}

bool IsBetween(unsigned id, unsigned first, unsigned last) {
    return id >= first && id <= last;
}

// The colour of a colour-set button: 84 is the colourful effect, 93 black, the rest basic colours.
uint32_t SetColour(int index, bool setB, bool& colourful) {
    colourful = !setB && index == 0;
    if (index <= 0) {
        return setB ? 0 : 0xFFFFFF;
    }
    return LightingPage::kBasicColours[std::min(index, 7) - 1];
}

// Preview frames of a moving effect: a crest of light running across the keyboard.
std::vector<unsigned char> WaveFrames(const std::vector<KeyInfo>& keys) {
    // width is the rightmost key edge, at least 1, so the division below never divides by zero.
    int width = 1;
    for (const KeyInfo& key : keys) {
        width = std::max(width, static_cast<int>(key.rect.right));
    }
    // The bytes of frame f start at f times the key count, one byte per key in the order of the
    // list.
    std::vector<unsigned char> data(keys.size() * kPreviewFrames);
    for (int f = 0; f < kPreviewFrames; ++f) {
        const double crest = double(f) / kPreviewFrames;
        for (size_t i = 0; i < keys.size(); ++i) {
            // x and the crest are both fractions of the width. d is their distance around a loop,
            // so a key at 0.95 lies 0.1 from a crest at 0.05, and the crest wraps from the right
            // edge to the left.
            const double x = (keys[i].rect.left + keys[i].rect.right) / 2.0 / width;
            double d = std::fabs(x - crest);
            d = std::min(d, 1.0 - d);
            // Light falls by three times the distance: 255 at d 0, about 178 at d 0.1, and the
            // floor of 32 from about d 0.29 on.
            data[f * keys.size() + i] =
                static_cast<unsigned char>(std::clamp(255.0 * (1.0 - 3.0 * d), 32.0, 255.0));
        }
    }
    return data;
}

} // namespace

LightingPage::LightingPage(ConfigStore& store, LightingState& state, LightingQueue& queue,
                           PagePrompts& prompts)
    : state_(state), prompts_(prompts), editor_(store, state, queue), musicLayer_(store) {}

LightingPage::~LightingPage() {
    // Clears the view pointer handed over in Build, so colours_ keeps no pointer to the keyboard
    // control once the page is gone.
    colours_.SetView(nullptr);
}

MControl* LightingPage::Control(unsigned id) const {
    return controls_.Find(id);
}

template <typename T>
T* LightingPage::Add(MControl& area, unsigned id, int left, int top, int right, int bottom) {
    return controls_.Add<T>(area, id, CRect(left, top, right, bottom));
}

void LightingPage::Build(MDialog& dialog, MControl& area) {
    dialog_ = &dialog;
    // Column C and the panel are placed from the area's right edge: column C starts kColumnCWidth
    // to the left of it.
    const int panelRight = area.GetRect().right;
    const int columnC = panelRight - kColumnCWidth;
    if (auto* panel = Add<CArea>(area, kPanel, kPanelLeft, kTop, panelRight, kBottom)) {
        panel->SetColor(ARGBToColorRef(palette::kRaised));
    }
    Add<CArea>(area, kBackground, 0, 0, 0, 0);

    // The keyboard starts in the preview mode, animated, and colours_ is given it as its view.
    keyboard_ = Add<KeyboardCtrl>(area, kKeyboard, kKeyboardRect.left, kKeyboardRect.top, kKeyboardRect.right,
                                  kKeyboardRect.bottom);
    if (keyboard_) {
        keyboard_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
        keyboard_->SetAnimate(true);
        colours_.SetView(keyboard_);
    }
    list_ = Add<DListBox>(area, kModeList, kListLeft, kTop, kListRight, kBottom);
    if (list_) {
        list_->SetImage(L"icon/icon_circle.png", 2);
        list_->SetHoverColor(palette::kRaisedHover);
        list_->SetSelectColor(palette::kPressedFace);
        list_->SetFontWidth(13);
        list_->SetTextColor(palette::kText);
    }

    auto label = [&](unsigned id, int left, int top, int right, int bottom) {
        if (auto* text = Add<MText>(area, id, left, top, right, bottom)) {
            text->SetFontWidth(13);
            text->SetTextColor(palette::kTextSecondary);
            text->EnableVCenter(1);
        }
    };
    auto slider = [&](unsigned id, int left, int top, int right, int bottom, int minimum, int maximum) {
        if (auto* control = Add<MSlider>(area, id, left, top, right, bottom)) {
            control->SetImage(L"img_slider_back.png", 1);
            control->SetThumbImage(L"img_thumb.png");
            control->SetFontWidth(12);
            control->SetTextColor(palette::kTextSecondary);
            control->SetMinProgress(minimum);
            control->SetMaxProgress(maximum);
        }
    };
    auto swatch = [&](unsigned id, int left, int top, uint32_t colour, const wchar_t* group) {
        if (auto* button = Add<CColorButton>(area, id, left, top, left + kSwatchSide, top + kSwatchSide)) {
            button->SetColor(COLORREF(colour));
            button->SetGroupName(group);
            button->SetVisibleBorder(colour == 0);
        }
    };

    // Column A: brightness, speed, direction; the custom slot in the per-key mode.
    const int aRight = kColumnA + kColumnAWidth;
    label(kBrightnessLabel, kColumnA, kTop + 6, aRight, kTop + 28);
    // Brightness and speed start with a range of 1 to 4; ApplyMode replaces the maximum with the
    // layout's whenever a layout is present.
    slider(kBrightnessSlider, kColumnA, kTop + 28, aRight, kTop + 60, 1, 4);
    label(kSpeedLabel, kColumnA, kTop + 72, aRight, kTop + 94);
    slider(kSpeedSlider, kColumnA, kTop + 94, aRight, kTop + 126, 1, 4);
    label(kDirectionLabel, kColumnA, kTop + 138, aRight, kTop + 160);
    const struct {
        unsigned id;
        const wchar_t* image;
        const wchar_t* group;
        int slot;
    } directions[] = {{kLeft, L"btn_direction_left.png", L"IDC_LIGHT_STC_DIRECTION1", 0},
                      {kRight, L"btn_direction_right.png", L"IDC_LIGHT_STC_DIRECTION1", 1},
                      {kUp, L"btn_direction_top.png", L"IDC_LIGHT_STC_DIRECTION2", 0},
                      {kDown, L"btn_direction_bottom.png", L"IDC_LIGHT_STC_DIRECTION2", 1}};
    for (const auto& direction : directions) {
        // Left and right take slots 0 and 1, and so do up and down; each pair forms a radio group
        // of its own.
        const int left = kColumnA + direction.slot * (kDirectionSide + 12);
        if (auto* button = Add<CRadioButton>(area, direction.id, left, kTop + 164, left + kDirectionSide,
                                             kTop + 164 + kDirectionSide)) {
            button->SetImage(direction.image, 8);
            button->SetGroupName(direction.group);
        }
    }
    // The slot list and the fill button share the top of column A with the brightness label;
    // ApplyMode shows them only for the per-key bit.
    if (auto* slots = Add<MComboBox>(area, kSlotList, kColumnA, kTop + 6, kColumnA + 150, kTop + 38)) {
        slots->SetImage(L"img_combobox.png", 4);
        slots->SetFontWidth(14);
        slots->SetTextColor(palette::kText);
    }
    Add<CTextButton>(area, kSlotButton, kColumnA + 160, kTop + 6, aRight, kTop + 38);
    // The fill button covers the place of the slot button and is 10 pixels wider; ApplyMode always
    // hides the slot button.
    if (auto* fill = Add<CTextButton>(area, kFillAll, kColumnA + 160, kTop + 6, aRight + 10, kTop + 38)) {
        fill->SetFontWidth(14);
        fill->SetTextButtonColor(palette::kAccent, palette::kAccentHover, palette::kAccentPressed,
                                 palette::kTextDisabled);
    }

    // Column B: the current colour and the colourful box, the two colour sets.
    swatch(kSwatch, kColumnB, kTop + 4, 0x0000FF, L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    if (auto* box = Add<CCheckButton>(area, kColourful, kColumnB + 44, kTop + 8, kColumnB + 270, kTop + 30)) {
        box->SetImage(L"btn_checkbox.png", 8);
        box->SetFontWidth(13);
        box->SetTextColor(palette::kText);
    }
    // Set A and set B share their label's place and their button places; ApplyMode shows set B
    // only when set A is hidden.
    label(kSetALabel, kColumnB, kTop + 44, kColumnB + 270, kTop + 68);
    label(kSetBLabel, kColumnB, kTop + 44, kColumnB + 270, kTop + 68);
    // SetColour's colourful flag is not used here; instead, button 0 of set A gets its own image
    // below.
    for (int i = 0; i < 8; ++i) {
        const int left = kColumnB + i * kSwatchStep;
        bool colourful = false;
        swatch(kSetAFirst + i, left, kTop + 72, SetColour(i, false, colourful), L"IDC_LIGHT_STC_COLORS");
        swatch(kSetBFirst + i, left, kTop + 72, SetColour(i, true, colourful), L"IDC_LIGHT_STC_COLORSS");
    }
    if (auto* colourful = dynamic_cast<CColorButton*>(Control(kSetAFirst))) {
        colourful->SetImage(L"btn_colorful.png", 1);
    }

    // Column C: the free colour.
    label(kFreeLabel, columnC, kTop + 4, panelRight - 16, kTop + 28);
    if (auto* panel = Add<CArea>(area, kFreePanel, columnC, kTop + 32, panelRight - 8, kBottom - 8)) {
        panel->SetColor(ARGBToColorRef(palette::kRaised));
    }
    if (auto* wheel = Add<CirclePalette>(area, kWheel, columnC + 8, kTop + 40, columnC + 139, kTop + 171)) {
        wheel->SetImage(L"img_circlepalette.png", 1);
    }
    const wchar_t* rgb[] = {L"R", L"G", L"B"};
    for (unsigned i = 0; i < 3; ++i) {
        const int top = kTop + 44 + static_cast<int>(i) * 40;
        if (auto* text = Add<MText>(area, kRgbLabelFirst + i, columnC + 152, top, columnC + 168, top + 32)) {
            text->SetTitle(rgb[i]);
            text->SetFontWidth(13);
            text->SetTextColor(palette::kTextSecondary);
            text->EnableVCenter(1);
        }
        // The R, G and B sliders and edits have consecutive ids from kRedSlider and kRedEdit, and
        // colour i is byte i of the value, with red in the lowest byte.
        slider(kRedSlider + i, columnC + 170, top, panelRight - 70, top + 32, 0, 255);
        if (auto* control = dynamic_cast<MSlider*>(Control(kRedSlider + i))) {
            control->SetShowText(0); // the edit beside it shows the value
        }
        if (auto* edit =
                Add<MEdit>(area, kRedEdit + i, panelRight - 64, top + 2, panelRight - 16, top + 30)) {
            edit->SetImage(L"img_edit.png", 4);
            edit->SetNumberOnly(1);
            edit->SetLimitText(3);
            edit->SetFontWidth(13);
            edit->SetTextColor(palette::kText);
        }
    }
    // Presets 0 and 8 are black, with the first seven basic colours between them; OnNotify maps a
    // click to the same values.
    const uint32_t presets[] = {0,
                                kBasicColours[0],
                                kBasicColours[1],
                                kBasicColours[2],
                                kBasicColours[3],
                                kBasicColours[4],
                                kBasicColours[5],
                                kBasicColours[6],
                                0};
    for (unsigned i = 0; i < 9; ++i) {
        swatch(kPresetFirst + i, columnC + 8 + static_cast<int>(i) * kSwatchStep, kTop + 190, presets[i],
               L"IDC_LIGHT_STC_DEFAULTCOLOR");
    }

    // The areas: 1, 3, 5 in column B, 2, 4, 6 in column C.
    for (int area6 = 1; area6 <= kAreaCount; ++area6) {
        // Odd areas go in column B and even ones in column C, two to a row, with rows 84 pixels
        // apart: area 4 sits in column C at kTop + 88.
        const int left = (area6 % 2 == 1) ? kColumnB : columnC;
        const int top = kTop + 4 + ((area6 - 1) / 2) * 84;
        label(AreaLabel(area6), left, top, left + 250, top + 24);
        for (int k = 0; k < kAreaColourCount; ++k) {
            // The buttons of each area form a radio group named by the area's number, and colour k
            // of every area starts as basic colour k.
            const std::wstring group = L"IDC_LIGHT_CUSTOM_STC_AREA" + std::to_wstring(area6);
            swatch(AreaLabel(area6) + 1 + static_cast<unsigned>(k), left + k * kSwatchStep, top + 30,
                   kBasicColours[k], group.c_str());
        }
    }

    // The music layer: the foreground in column B, the background in column C (one column further
    // left when the mode leaves column A free, see PlaceMusicControls); the device music settings
    // in the same places (a keyboard has one kind or the other).
    auto combo = [&](unsigned id, int left, int top, int right) {
        if (auto* list = Add<MComboBox>(area, id, left, top, right, top + 32)) {
            list->SetImage(L"img_combobox.png", 4);
            list->SetFontWidth(14);
            list->SetTextColor(palette::kText);
        }
    };
    // Three groups: the foreground over column B, the background over column C and the device
    // music over column B; the interval list is placed after them in column C.
    const struct {
        unsigned label, list, sliderLabel, slider;
        int left, sliderMax, sliderStart;
    } musicColumns[] = {
        {kForegroundLabel, kForegroundList, kAmplitudeLabel, kAmplitudeSlider, kColumnB, kAmplitudeMax,
         kAmplitudeStart},
        {kBackgroundLabel, kBackgroundList, kBackgroundBrightnessLabel, kBackgroundBrightnessSlider, columnC,
         100, 100},
        {kMusicModeLabel, kMusicModeList, kSensitivityLabel, kSensitivitySlider, kColumnB, kSensitivityMax,
         kSensitivityStart},
    };
    for (const auto& column : musicColumns) {
        const int right = column.left + kColumnAWidth;
        label(column.label, column.left, kTop + 6, right, kTop + 28);
        combo(column.list, column.left, kTop + 30, right);
        label(column.sliderLabel, column.left, kTop + 74, right, kTop + 96);
        slider(column.slider, column.left, kTop + 96, right, kTop + 128, 0, column.sliderMax);
        if (auto* control = dynamic_cast<MSlider*>(Control(column.slider))) {
            // Starting positions: amplitude 60, background brightness 100 and sensitivity 100,
            // each on a slider from 0 to its maximum.
            control->SetProgress(column.sliderStart);
        }
    }
    label(kIntervalLabel, columnC, kTop + 6, columnC + kColumnAWidth, kTop + 28);
    combo(kIntervalList, columnC, kTop + 30, columnC + kColumnAWidth);
    // Kept for PlaceMusicControls, which moves the groups back to this column when column A is in
    // use.
    columnC_ = columnC;

    // The colour controls start on the wheel's colour, and updating_ keeps these moves from being
    // taken as the user's.
    updating_ = true;
    if (auto* wheel = dynamic_cast<CirclePalette*>(Control(kWheel))) {
        ShowColourControls(wheel->GetSelectColor().Value(), 0);
    }
    updating_ = false;
    ReloadTexts();
    // An empty row has no feature bits, so every mode control is hidden and musicRunning is set to
    // false.
    ApplyMode(LightRecord{}); // nothing but the list and the view until a mode is applied
}

void LightingPage::ReloadTexts() {
    const struct {
        unsigned id;
        int text;
    } texts[] = {{kBrightnessLabel, kTextBrightness},
                 {kSpeedLabel, kTextSpeed},
                 {kDirectionLabel, kTextDirection},
                 {kSetALabel, kTextColour},
                 {kSetBLabel, kTextColour},
                 {kColourful, kTextColourful},
                 {kFreeLabel, kTextFreeColour},
                 {kSlotButton, kTextApply},
                 {kFillAll, kTextFillAll},
                 {kForegroundLabel, kTextEffect},
                 {kAmplitudeLabel, kTextAmplitude},
                 {kBackgroundLabel, kTextBackground},
                 {kBackgroundBrightnessLabel, kTextBackgroundBrightness},
                 {kMusicModeLabel, kTextEffect},
                 {kSensitivityLabel, kTextSensitivity},
                 {kIntervalLabel, kTextBackground}};
    for (const auto& text : texts) {
        // Only controls of type MControlFont take a title; a missing id is skipped.
        if (auto* control = dynamic_cast<MControlFont*>(Control(text.id))) {
            control->SetTitle(LoadText(text.text).c_str());
        }
    }
    for (int area = 1; area <= kAreaCount; ++area) {
        if (auto* control = dynamic_cast<MText*>(Control(AreaLabel(area)))) {
            control->SetTitle(LoadText(kTextFirstArea + area - 1).c_str());
        }
    }
    if (keyboard_) {
        keyboard_->SetTitle(LoadText(kTextTitle).c_str());
    }
    if (auto* slots = dynamic_cast<MComboBox*>(Control(kSlotList))) {
        // A selector below 0 shows slot 1 in the list.
        const int chosen = std::max(0, state_.selector.load());
        slots->DelAllItems();
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            slots->AddItem((LoadText(kTextSlot) + L" " + std::to_wstring(slot)).c_str(), slot);
        }
        slots->SetCurSel(chosen);
    }
    // Each music list keeps its chosen data across the refill.
    FillMusicLists();
    // The mode names are texts too.
    if (list_ && list_->GetItemCount() > 0) {
        FillModeList();
    }
}

void LightingPage::OnConnection(const ConnectionView& connection) {
    // Any other state leaves the page as it was.
    if (connection.state != ConnectionState::Connected) {
        return;
    }
    // The store and the layout are the connected model's; they are read again on every update.
    deviceType_ = connection.deviceType;
    connectionKind_ = connection.connectionKind;
    if (layout_) {
        editor_.SetModel(*layout_, deviceType_);
    }
    // The music settings first, so that the music mode starts the picture with them.
    LoadMusicSettings();
    FillModeList();
}

void LightingPage::OnShown(bool shown) {
    shown_ = shown;
    // The picture is switched before the dialog check, so it follows shown_ even when the page has
    // no dialog.
    UpdateMusicRunning();
    if (!dialog_) {
        return;
    }
    // The preview moves with the window's animation tick, which runs only while the page shows.
    if (shown && timer_ == 0) {
        // A timer_ of 0 means no timer is running; the returned id is kept so the timer can be
        // killed when the page hides.
        timer_ = dialog_->SetMTimer(kTickMs);
    } else if (!shown && timer_ != 0) {
        dialog_->KillMTimer(timer_);
        timer_ = 0;
    }
}

void LightingPage::ClearKeys() {
    if (keyboard_) {
        keyboard_->ClearItem();
        keyboard_->UpdateControl();
    }
}

void LightingPage::SetPicture(const KeyboardPicture& picture) {
    if (!keyboard_) {
        return;
    }
    constexpr int kMargin = 6;
    // The view is kMargin wider on both sides and taller at the bottom than the picture; its top
    // stays at the picture's y.
    keyboard_->SetRect(CRect(picture.xpos - kMargin, picture.ypos, picture.xpos + picture.width + kMargin,
                             picture.ypos + picture.height + kMargin));
    keyboard_->SetKeyboardImage(picture.image);
    keyboard_->SetWidthAndHeight(picture.width, picture.height);
    keyboard_->UpdateControl();
}

void LightingPage::AddKey(const KeyItem& key) {
    if (keyboard_) {
        // A key with no description shows its name in both places.
        keyboard_->AddKeyItem(key.name, key.desc.empty() ? key.name : key.desc,
                              static_cast<unsigned long>(key.code),
                              CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
    }
}

long LightingPage::OnNotify(unsigned id, unsigned code, unsigned /*wParam*/, long lParam) {
    // Notifications caused by the page's own updates are reported as handled and have no effect.
    if (updating_) {
        return 1;
    }
    const bool click = code == kNotifyClick;
    // Sliders act on both a click and a scroll.
    const bool moved = click || code == kNotifyScroll;
    auto position = [this](unsigned slider) {
        auto* control = dynamic_cast<MSlider*>(Control(slider));
        return control ? control->GetProgress() : 0;
    };
    if (id == kModeList) {
        if (click && list_ && list_->GetCurSel() >= 0) {
            SelectMode(static_cast<int>(list_->GetItemData(list_->GetCurSel())));
        }
    } else if (id == kKeyboard) {
        // Key clicks and frame selections are acted on only in the per-key mode; in other modes
        // they are swallowed.
        if ((FeatureBits() & kLightPerKey) != 0) {
            if (code == KeyboardCtrl::kNotifyClick) {
                SavePaintedKeys();
            } else if (code == KeyboardCtrl::kNotifyFrameSelected) {
                PaintFramedKeys();
            }
        }
    } else if (id == kBrightnessSlider && moved) {
        SetBrightness(position(id));
    } else if (id == kSpeedSlider && moved) {
        SetSpeed(position(id));
    } else if ((id == kLeft || id == kRight) && click) {
        SetDirection(id == kRight);
    } else if (IsBetween(id, kSetAFirst, kSetAFirst + 7) && click) {
        SetColourIndex(static_cast<int>(id - kSetAFirst));
    } else if (IsBetween(id, kSetBFirst, kSetBFirst + 7) && click) {
        SetColourIndex(static_cast<int>(id - kSetBFirst));
    } else if (id == kSlotList) {
        if (auto* slots = dynamic_cast<MComboBox*>(Control(kSlotList));
            slots && (click || code == kNotifyPress)) {
            // The item data is the slot number, 1 to 3, so the call receives 0 to 2.
            SelectCustomSlot(static_cast<int>(slots->GetCurData()) - 1);
        }
    } else if (id == kColourful && click) {
        SetColourful(true);
    } else if (id == kWheel && code == kNotifyColorChanged) {
        if (auto* wheel = dynamic_cast<CirclePalette*>(Control(kWheel))) {
            PickColour(wheel->GetSelectColor().Value(), kWheel);
        }
    } else if (IsBetween(id, kRedSlider, kRedSlider + 2) && moved) {
        // The slider's edit follows; the colour is the three edits'.
        updating_ = true;
        if (auto* edit = dynamic_cast<MEdit*>(Control(id - kRedSlider + kRedEdit))) {
            edit->SetEditText(std::to_wstring(position(id)).c_str());
        }
        updating_ = false;
        uint32_t colour = 0;
        for (unsigned i = 0; i < 3; ++i) {
            // Byte i of the colour comes from slider i: R 255, G 128 and B 0 give 0x0080FF.
            colour |= static_cast<uint32_t>(position(kRedSlider + i)) << (8 * i);
        }
        PickColour(colour, id);
    } else if (IsBetween(id, kRedEdit, kRedEdit + 2) && code == kNotifyTextChanged) {
        EditChanged(id);
    } else if (IsBetween(id, kPresetFirst, kPresetFirst + 8) && click) {
        if (auto* button = dynamic_cast<CColorButton*>(Control(id))) {
            const unsigned index = id - kPresetFirst;
            // Presets 0 and 8 give black, and index 1 to 7 gives basic colour index − 1.
            PickColour(index == 0 || index == 8 ? 0 : kBasicColours[index - 1], id);
            (void)button;
        }
    } else if (IsBetween(id, kAreaLabelFirst, AreaLabel(kAreaCount) + 7) && click) {
        // offset / 8 is the area minus 1 and offset % 8 − 1 is the colour: offset 19 is area 3,
        // colour 2. Multiples of 8 are labels and are ignored.
        const unsigned offset = id - kAreaLabelFirst;
        if (offset % 8 != 0) {
            SetAreaColour(static_cast<int>(offset / 8) + 1, static_cast<int>(offset % 8) - 1);
        }
    } else if (id == kFillAll && click) {
        FillAllKeys();
    } else if (id == kForegroundList || id == kBackgroundList || id == kMusicModeList ||
               id == kIntervalList) {
        auto* list = dynamic_cast<MComboBox*>(Control(id));
        // A list acts on a click or a press while an item is chosen; its data is the layer type,
        // the music mode or the interval.
        if (list && list->GetCurSel() >= 0 && (click || code == kNotifyPress)) {
            const int data = static_cast<int>(list->GetCurData());
            if (id == kForegroundList) {
                SetForegroundType(data);
            } else if (id == kBackgroundList) {
                SetBackgroundType(data);
            } else if (id == kMusicModeList) {
                SetDeviceMusicMode(data);
            } else {
                SetLevelInterval(data);
            }
        }
    } else if (id == kAmplitudeSlider && moved) {
        SetAmplitude(position(id));
    } else if (id == kBackgroundBrightnessSlider && moved) {
        SetBackgroundBrightness(position(id));
    } else if (id == kSensitivitySlider && moved) {
        SetSensitivity(position(id));
    } else {
        // Other ids inside the page's id range count as handled; ids outside it go back to the
        // caller unhandled.
        return IsBetween(id, kModeList, kFillAll) ? 1 : 0;
    }
    (void)lParam;
    return 1;
}

void LightingPage::FillModeList() {
    if (!list_ || !editor_.Layout()) {
        return;
    }
    editor_.CreateRows();
    std::vector<LightRecord> rows;
    // The list is rebuilt with updating_ raised, so any notification sent during the rebuild is
    // ignored.
    updating_ = true;
    list_->DeleteAllItems();
    if (editor_.ListRows(rows)) {
        for (const LightRecord& row : rows) {
            // The pure music mode needs the cable: its levels travel as feature reports.
            if (connectionKind_ != 0 && connectionKind_ != -1 && row.config_func == kLightMusic) {
                continue;
            }
            // The row's name holds a decimal text id, and the item data is the mode number.
            list_->AddItem(LoadText(ParseDecimal(row.name)).c_str(), row.mode);
        }
    }
    const int active = editor_.ActiveMode();
    int shown = -1;
    // The last item whose data matches the active mode is selected; with no match, −1 leaves
    // nothing selected.
    for (int i = 0; i < list_->GetItemCount(); ++i) {
        if (list_->GetItemData(i) == active) {
            shown = i;
        }
    }
    list_->SetCurSel(shown);
    updating_ = false;
    list_->UpdateControl();
    LightRecord row;
    // When the active mode is listed and its row can be read, the row's bits become the page's
    // feature bits. Otherwise the bits are cleared and every mode control is hidden.
    if (shown >= 0) {
        state_.selectedMode = active;
        if (editor_.ReadSelected(row)) {
            state_.featureBits = row.config_func;
            ApplyMode(row);
            return;
        }
    }
    state_.featureBits = 0;
    ApplyMode(LightRecord{});
}

void LightingPage::SelectMode(int mode) {
    if (!editor_.Layout()) {
        return;
    }
    LightRecord current;
    int bits = 0;
    // The mode's attribute in the layout decides, through SendsOnSelect, whether selecting it also
    // sends to the device. A mode missing from the layout gives 0.
    for (const LightModeEntry& entry : editor_.Layout()->lightModes) {
        if (entry.mode == mode) {
            bits = entry.attribute;
        }
    }
    LightRecord row;
    const ModeChange result = editor_.SelectMode(mode, row, {}, LightingEditor::SendsOnSelect(bits));
    if (result == ModeChange::NoSuchMode) {
        return; // the page keeps its state
    }
    // On failure, Stored redraws the controls from the store and warns once.
    if (result == ModeChange::Failed) {
        Stored(result, row);
        return;
    }
    // A successful selection clears the warning flag, so the next failure is reported again.
    failureShown_ = false;
    ApplyMode(row);
    // For device types that NumbersDirectionsFromOne accepts, a music mode takes its mode,
    // sensitivity and interval from the controls as they stand.
    if ((row.config_func & kLightMusic) != 0 && NumbersDirectionsFromOne(deviceType_)) {
        TakeDeviceMusicSettings();
    }
}

// Every setter ends here. Stored clears the warning flag and NoSuchMode is ignored; any other
// result reloads the row and warns only on the first failure of a run.
void LightingPage::Stored(ModeChange result, const LightRecord& row) {
    if (result == ModeChange::Stored) {
        failureShown_ = false;
        return;
    }
    if (result == ModeChange::NoSuchMode) {
        return;
    }
    // The controls show what the store holds; the user hears of it once, not at every move.
    (void)row;
    ShowStored();
    if (!failureShown_) {
        failureShown_ = true;
        prompts_.Message(LoadText(kTextTitle), LoadText(kTextNotSaved), false);
    }
}

void LightingPage::ShowStored() {
    LightRecord row;
    if (editor_.ReadSelected(row)) {
        ApplyMode(row);
    }
}

void LightingPage::SetVisible(unsigned first, unsigned last, bool visible) {
    // Every id from first through last; ids without a control are skipped.
    for (unsigned id = first; id <= last; ++id) {
        if (MControl* control = Control(id)) {
            control->SetVisible(visible ? 1 : 0);
        }
    }
}

// A check button is tried first, then a colour button; any other control is left alone.
void LightingPage::Check(unsigned id, bool check) {
    if (auto* radio = dynamic_cast<CCheckButton*>(Control(id))) {
        radio->SetCheck(check ? 1 : 0);
    } else if (auto* button = dynamic_cast<CColorButton*>(Control(id))) {
        button->SetCheck(check ? 1 : 0);
    }
}

void LightingPage::ApplyMode(const LightRecord& row) {
    // updating_ stays raised while the controls are set, so their notifications never write back
    // into the store.
    updating_ = true;
    const int bits = row.config_func;
    if (keyboard_) {
        keyboard_->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    }
    auto slider = [this](unsigned id, int value, int maximum) {
        if (auto* control = dynamic_cast<MSlider*>(Control(id))) {
            // A maximum of 0, as when there is no layout, keeps the slider's present maximum.
            if (maximum > 0) {
                control->SetMaxProgress(maximum);
            }
            control->SetProgress(value);
        }
    };
    const DeviceDefinition* layout = editor_.Layout();
    const bool areas = (bits & kLightAreaColours) != 0;

    SetVisible(kBrightnessLabel, kBrightnessSlider, bits & kLightBrightness);
    // Without the bit, the slider is set to 0 as well as hidden.
    slider(kBrightnessSlider, (bits & kLightBrightness) ? row.brightness : 0,
           layout ? layout->brightnessMax : 0);
    SetVisible(kSpeedLabel, kSpeedSlider, bits & kLightSpeed);
    // In the area mode the speed's high nibble holds an area colour.
    const int speed = areas ? (row.speed & 0x0F) : row.speed;
    slider(kSpeedSlider, (bits & kLightSpeed) ? speed : 0, layout ? layout->speedMax : 0);
    if (keyboard_) {
        keyboard_->SetLightSpeed(speed);
    }
    SetVisible(kDirectionLabel, kDirectionLabel, bits & (kLightDirectionLeftRight | kLightDirectionUpDown));
    SetVisible(kLeft, kRight, bits & kLightDirectionLeftRight);
    SetVisible(kUp, kDown, bits & kLightDirectionUpDown);
    if (bits & kLightDirectionLeftRight) {
        // The left button is checked when the row's direction equals the device type's left value;
        // any other value checks right.
        Check(row.direction == LeftDirection(deviceType_) ? kLeft : kRight, true);
    }
    if (bits & kLightDirectionUpDown) {
        // Direction 2 checks up, and any other value checks down.
        Check(row.direction == 2 ? kUp : kDown, true);
    }

    SetVisible(kSwatch, kColourful, bits & kLightColourSwatch);
    if (bits & kLightColourSwatch) {
        if (auto* swatch = dynamic_cast<CColorButton*>(Control(kSwatch))) {
            swatch->SetColor(COLORREF(static_cast<uint32_t>(row.color_value)));
        }
        Check(kColourful, row.colorful == 1);
    }
    const bool free = (bits & (kLightFreeColour | kLightPerKey)) != 0;
    SetVisible(kFreeLabel, kPresetFirst + 8, free);
    if (free) {
        // A colourful row puts the free colour controls on 0x0000FF instead of its stored value.
        ShowColourControls(row.colorful == 1 ? 0x0000FF : static_cast<uint32_t>(row.color_value), 0);
    }
    SetVisible(kSetALabel, kSetAFirst + 7, bits & kLightColourSetA);
    SetVisible(kSetBLabel, kSetBFirst + 7, (bits & kLightColourSetB) && !(bits & kLightColourSetA));
    if (bits & kLightColourSetA) {
        // The stored index is clamped to 0 to 7, so an index out of range still checks a button.
        Check(kSetAFirst + static_cast<unsigned>(std::clamp(row.colorindex, 0, 7)), true);
    } else if (bits & kLightColourSetB) {
        Check(kSetBFirst + static_cast<unsigned>(std::clamp(row.colorindex, 0, 7)), true);
    }

    SetVisible(kAreaLabelFirst, AreaLabel(kAreaCount) + 7, areas);
    if (areas) {
        ShowAreaButtons(row);
    }

    const bool perKey = (bits & kLightPerKey) != 0;
    // The slot's button has no action of its own: it stays hidden.
    SetVisible(kSlotList, kSlotList, perKey);
    SetVisible(kSlotButton, kSlotButton, false);
    SetVisible(kFillAll, kFillAll, perKey);
    updating_ = false;
    // The view is filled after updating_ drops: the per-key mode loads the slot's key colours, and
    // every other mode gets a preview.
    if (perKey) {
        ApplyPerKey(row);
    } else {
        if (keyboard_) {
            keyboard_->EnableFrameSelect(0);
        }
        Preview(row);
    }
    // The music picture for keyboards that take light frames, the device's own music settings
    // for types 200 to 299.
    const bool music = (bits & kLightMusic) != 0;
    const bool deviceMusic = NumbersDirectionsFromOne(deviceType_);
    // A mode of the music alone leaves column A free: the music controls move one column left.
    PlaceMusicControls(
        (bits & (kLightBrightness | kLightSpeed | kLightDirectionLeftRight | kLightDirectionUpDown)) == 0);
    SetVisible(kFirstMusicLayerControl, kLastMusicLayerControl, music && !deviceMusic);
    // The level interval keeps its 33 ms: its list is made but not shown (its label would read
    // "Background").
    SetVisible(kFirstDeviceMusicControl, kSensitivitySlider, music && deviceMusic);
    SetVisible(kIntervalLabel, kIntervalList, false);
    // musicRunning is the shared flag that UpdateMusicRunning combines with shown_; device music
    // modes leave it false.
    state_.musicRunning = music && !deviceMusic;
    state_.screenRunning = (bits & kLightScreen) != 0;
    UpdateMusicRunning();
    // Music and screen modes switch the view to its music mode after the preview set up above.
    if (keyboard_ && (bits & (kLightMusic | kLightScreen)) != 0) {
        keyboard_->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
    }
}

void LightingPage::ShowAreaButtons(const LightRecord& row) {
    for (int area = 1; area <= kAreaCount; ++area) {
        // AreaColour gives the index of the area's colour, whose button sits at the area's label +
        // 1 + index.
        Check(AreaLabel(area) + 1 + static_cast<unsigned>(AreaColour(row, area)), true);
    }
}

void LightingPage::Preview(const LightRecord& row) {
    if (!keyboard_) {
        return;
    }
    const int bits = row.config_func;
    uint32_t colour = static_cast<uint32_t>(row.color_value);
    bool colourful = row.colorful == 1;
    // With no swatch, the colour comes from the index into set A, or set B when set A is absent;
    // otherwise the stored colour is used. A mode with neither a swatch nor a free colour previews
    // as colourful.
    if (!(bits & kLightColourSwatch) && (bits & (kLightColourSetA | kLightColourSetB))) {
        colour = SetColour(row.colorindex, !(bits & kLightColourSetA), colourful);
    } else if (!(bits & (kLightColourSwatch | kLightFreeColour))) {
        colourful = true;
    }
    keyboard_->SetLightModeColor(colourful ? 1 : 0, COLORREF(colour));
    // A moving effect runs across the keyboard at the mode's speed; a still one shows at full light.
    if (bits & kLightSpeed) {
        // The frames are computed from the key list as the view holds it now.
        const std::vector<unsigned char> frames = WaveFrames(keyboard_->GetKeyItems());
        keyboard_->SetLightModeData(frames.data(), static_cast<int>(frames.size()));
    } else {
        keyboard_->SetLightModeData(nullptr, 0);
    }
}

void LightingPage::ApplyPerKey(const LightRecord& row) {
    if (!keyboard_) {
        return;
    }
    keyboard_->SetKeyboardCtrlMode(KeyboardCtrl::kModeColours);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    keyboard_->EnableFrameSelect(1);
    keyboard_->ResetAllItemsColor(COLORREF(0));
    // The selected slot's key colours are drawn over the cleared keys.
    LoadSlotColours(state_.selector.load());
    if (auto* swatch = dynamic_cast<CColorButton*>(Control(kSwatch))) {
        swatch->SetColor(COLORREF(static_cast<uint32_t>(row.color_value)));
    }
    // paint_ is the colour that framed and filled keys take; a colourful row paints in 0x0000FF.
    paint_ = row.colorful == 1 ? 0x0000FF : static_cast<uint32_t>(row.color_value);
    ShowColourControls(paint_, 0);
    keyboard_->SetCustomColor(COLORREF(paint_));
}

void LightingPage::LoadSlotColours(int slot) {
    if (!keyboard_) {
        return;
    }
    std::vector<KeyLightRecord> colours;
    // Keys start black, so keys with no stored colour in the slot show black, and so does every
    // key when the list cannot be read.
    keyboard_->ResetAllItemsColor(COLORREF(0));
    if (editor_.ListKeyColours(slot, colours)) {
        for (const KeyLightRecord& colour : colours) {
            keyboard_->SetKeyColor(static_cast<unsigned long>(colour.key_code),
                                   COLORREF(static_cast<uint32_t>(colour.key_rgb)));
        }
    }
    keyboard_->UpdateControl();
}

void LightingPage::ShowColourControls(uint32_t colour, unsigned source) {
    // updating_ is restored rather than cleared, so a caller that had already raised it keeps it
    // raised.
    const bool was = updating_;
    updating_ = true;
    for (unsigned i = 0; i < 3; ++i) {
        const int value = static_cast<int>((colour >> (8 * i)) & 0xFF);
        // The control that caused the change is skipped, so the value being typed or dragged is
        // not overwritten; a source that matches none of the six updates them all.
        if (source != kRedEdit + i) {
            if (auto* edit = dynamic_cast<MEdit*>(Control(kRedEdit + i))) {
                edit->SetEditText(std::to_wstring(value).c_str());
            }
        }
        if (source != kRedSlider + i) {
            if (auto* slider = dynamic_cast<MSlider*>(Control(kRedSlider + i))) {
                slider->SetProgress(value);
            }
        }
    }
    updating_ = was;
}

void LightingPage::SetBrightness(int position) {
    LightRecord row;
    Stored(editor_.Change([position](LightRecord& edit) { edit.brightness = position; }, row), row);
}

void LightingPage::SetSpeed(int position) {
    LightRecord row;
    const bool areas = (FeatureBits() & kLightAreaColours) != 0;
    const ModeChange result = editor_.Change(
        [position, areas](LightRecord& edit) {
            // In the area mode only the low nibble changes: a stored 0x52 with position 3 becomes
            // 0x53, keeping the high nibble.
            edit.speed = areas ? (edit.speed & 0xF0) | (position & 0x0F) : position;
        },
        row);
    // The view's speed follows only a change that was stored.
    if (result == ModeChange::Stored && keyboard_) {
        keyboard_->SetLightSpeed(position);
    }
    Stored(result, row);
}

void LightingPage::SetDirection(bool right) {
    // The stored value for each direction depends on the device type.
    const int value = right ? RightDirection(deviceType_) : LeftDirection(deviceType_);
    LightRecord row;
    Stored(editor_.Change([value](LightRecord& edit) { edit.direction = value; }, row), row);
}

void LightingPage::SetColourIndex(int index) {
    LightRecord row;
    const ModeChange result = editor_.Change([index](LightRecord& edit) { edit.colorindex = index; }, row);
    if (result == ModeChange::Stored) {
        Preview(row);
    }
    Stored(result, row);
}

void LightingPage::PickColour(uint32_t colour, unsigned source) {
    ShowColourControls(colour, source);
    ApplyColour(colour);
    auto* box = dynamic_cast<CCheckButton*>(Control(kColourful));
    // A picked colour ends the colourful effect: the box is unchecked quietly, then
    // SetColourful(false) stores the change without resetting the colour, because user is false.
    if (box && box->GetCheck() && (FeatureBits() & kLightColourSwatch)) {
        updating_ = true;
        box->SetCheck(0);
        updating_ = false;
        SetColourful(false);
    }
}

void LightingPage::ApplyColour(uint32_t colour) {
    if (auto* swatch = dynamic_cast<CColorButton*>(Control(kSwatch))) {
        swatch->SetColor(COLORREF(colour));
    }
    const bool perKey = (FeatureBits() & kLightPerKey) != 0;
    // In the per-key mode the colour becomes paint_, the colour painted on keys from now on, and
    // no preview follows.
    if (perKey && keyboard_) {
        paint_ = colour;
        keyboard_->SetCustomColor(COLORREF(colour));
    }
    LightRecord row;
    const ModeChange result = editor_.Change(
        [colour](LightRecord& edit) {
            edit.color_value = static_cast<int>(colour);
            edit.colorful = 0; // a picked colour ends the colourful effect
        },
        row, !perKey);
    if (result == ModeChange::Stored && !perKey) {
        Preview(row);
    }
    Stored(result, row);
}

void LightingPage::SetColourful(bool user) {
    auto* box = dynamic_cast<CCheckButton*>(Control(kColourful));
    // The box's state after the click decides; a missing box counts as unchecked.
    const bool checked = box && box->GetCheck() != 0;
    LightRecord row;
    const ModeChange result = editor_.Change(
        [checked, user](LightRecord& edit) {
            edit.colorful = checked ? 1 : 0;
            if (!checked && user) {
                edit.color_value = 0x0000FF; // a click that ends the colourful effect starts from red
            }
        },
        row);
    if (result == ModeChange::Stored) {
        // Leaving the colourful effect shows the stored colour in the colour controls and the
        // swatch.
        if (!checked) {
            ShowColourControls(static_cast<uint32_t>(row.color_value), 0);
            if (auto* swatch = dynamic_cast<CColorButton*>(Control(kSwatch))) {
                swatch->SetColor(COLORREF(static_cast<uint32_t>(row.color_value)));
            }
        }
        if (!(FeatureBits() & kLightPerKey)) {
            Preview(row);
        }
    }
    Stored(result, row);
}

void LightingPage::EditChanged(unsigned id) {
    auto* edit = dynamic_cast<MEdit*>(Control(id));
    if (!edit) {
        return;
    }
    // Invalid input reads as 0; the value is kept within 0-255.
    const std::wstring text = edit->GetEditText();
    // "300" reads as 300 and is clamped to 255, while "abc" reads as 0.
    const long read = std::wcstol(text.c_str(), nullptr, 10);
    const int value = static_cast<int>(std::clamp(read, 0L, 255L));
    updating_ = true;
    // What the edit shows is the number taken (an emptied edit is left to the typing).
    if (!text.empty() && text != std::to_wstring(value)) {
        edit->SetEditText(std::to_wstring(value).c_str());
    }
    if (auto* slider = dynamic_cast<MSlider*>(Control(id - kRedEdit + kRedSlider))) {
        slider->SetProgress(value);
    }
    updating_ = false;
    uint32_t colour = 0;
    // The colour is rebuilt from all three edits; an empty or missing edit gives 0 for its byte.
    for (unsigned i = 0; i < 3; ++i) {
        auto* field = dynamic_cast<MEdit*>(Control(kRedEdit + i));
        const long part = field ? std::wcstol(field->GetEditText().c_str(), nullptr, 10) : 0;
        colour |= static_cast<uint32_t>(std::clamp(part, 0L, 255L)) << (8 * i);
    }
    PickColour(colour, id);
}

void LightingPage::SetAreaColour(int area, int colour) {
    LightRecord row;
    const ModeChange result =
        editor_.Change([area, colour](LightRecord& edit) { kw::SetAreaColour(edit, area, colour); }, row);
    Stored(result, row);
}

void LightingPage::SavePaintedKeys() {
    if (!keyboard_ || !(FeatureBits() & kLightPerKey)) {
        return;
    }
    std::vector<KeyItem> keys;
    std::map<int, int> painted;
    // Every key's current colour in the view is collected by key code, so the whole keyboard is
    // passed on, not only the keys that changed; a repeated code keeps its last colour.
    for (const KeyInfo& key : keyboard_->GetKeyItems()) {
        KeyItem item;
        item.code = static_cast<int>(key.keyCode);
        keys.push_back(item);
        painted[item.code] = static_cast<int>(key.color.Value());
    }
    std::vector<KeyLightRecord> rows;
    switch (editor_.StoreKeyColours(keys, painted, rows)) {
    case KeyColoursChange::Stored:
        failureShown_ = false;
        break;
    case KeyColoursChange::NotTaken:
        // The keyboard keeps its own colours; the view shows the stored ones again.
        LoadSlotColours(state_.selector.load());
        // Unlike the failure message, this one is shown every time.
        prompts_.Message(LoadText(kTextTitle), LoadText(kTextNoKeyColours), false);
        break;
    case KeyColoursChange::Failed:
        LoadSlotColours(state_.selector.load());
        if (!failureShown_) {
            failureShown_ = true;
            prompts_.Message(LoadText(kTextTitle), LoadText(kTextNotSaved), false);
        }
        break;
    }
}

void LightingPage::PaintFramedKeys() {
    if (!keyboard_) {
        return;
    }
    for (const KeyInfo& key : keyboard_->GetKeyItems()) {
        // Checked keys are the ones inside the frame selection; their checks are cleared before
        // the colours are saved.
        if (key.check) {
            keyboard_->SetKeyColor(key.keyCode, COLORREF(paint_));
        }
    }
    keyboard_->ResetAllItemCheck(0);
    SavePaintedKeys();
}

void LightingPage::FillAllKeys() {
    if (!keyboard_ || !(FeatureBits() & kLightPerKey)) {
        return;
    }
    // Every key takes paint_, and then the whole keyboard is saved.
    keyboard_->ResetAllItemsColor(COLORREF(paint_));
    SavePaintedKeys();
}

void LightingPage::SelectCustomSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    LightRecord row;
    // A slot is taken only while the selected mode's row can be read.
    if (!editor_.ReadSelected(row)) {
        return;
    }
    state_.selector = slot;
    // The slot is recorded in state_ before the sender is called and before the slot's colours are
    // loaded.
    if (slotSender_ && HasCustomLightChannel(deviceType_)) {
        slotSender_();
    }
    LoadSlotColours(slot);
}

void LightingPage::FillMusicLists() {
    const bool was = updating_;
    updating_ = true;
    auto fill = [this](unsigned id, std::span<const MusicItem> items, long keep) {
        auto* list = dynamic_cast<MComboBox*>(Control(id));
        if (!list) {
            return;
        }
        list->DelAllItems();
        for (const MusicItem& item : items) {
            list->AddItem(LoadText(item.text).c_str(), item.data);
        }
        // Item 0 is chosen first, then SelectData moves the choice to the item that carries keep.
        list->SetCurSel(0);
        list->SelectData(keep);
    };
    auto current = [this](unsigned id, long otherwise) {
        auto* list = dynamic_cast<MComboBox*>(Control(id));
        // A list that has a choice keeps it across the refill; otherwise the given default is
        // used: the first item, or the state's music mode or interval.
        return list && list->GetCurSel() >= 0 ? list->GetCurData() : otherwise;
    };
    fill(kForegroundList, kForegroundItems, current(kForegroundList, kForegroundItems[0].data));
    fill(kBackgroundList, kBackgroundItems, current(kBackgroundList, kBackgroundItems[0].data));
    fill(kMusicModeList, kMusicModeItems, current(kMusicModeList, state_.musicMode.load()));
    if (auto* list = dynamic_cast<MComboBox*>(Control(kIntervalList))) {
        const long keep = current(kIntervalList, state_.pollInterval.load());
        list->DelAllItems();
        for (const int interval : kLevelIntervals) {
            // Items read like "33ms", with the milliseconds as their data.
            list->AddItem((std::to_wstring(interval) + L"ms").c_str(), interval);
        }
        list->SetCurSel(0);
        list->SelectData(keep);
    }
    updating_ = was;
}

void LightingPage::LoadMusicSettings() {
    // The controls start from their first items and start positions; a stored row replaces them.
    ShowMusicLayer(MusicLayerRecord{0, 0, L"", 0, kForegroundItems[0].data, kAmplitudeStart * kGainPerStep,
                                    kBackgroundItems[0].data, 100});
    // The defaults above give a gain of 300, which is the start position 60 times 5, and a
    // background brightness of 100.
    const bool rgb = layout_ && layout_->rgbKeyboard;
    // Load receives the keyboard's rgb flag and a default name, the layer text followed by " 1"; a
    // failed load leaves the controls on the defaults.
    if (!musicLayer_.Load(rgb, LoadText(kTextLayer) + L" 1")) {
        return; // the picture keeps its settings
    }
    ShowMusicLayer(musicLayer_.Row());
    // When a picture is attached, it gets the settings of the stored row.
    if (music_) {
        music_->SetMusicSettings(MusicLayer::Settings(musicLayer_.Row()));
    }
}

void LightingPage::ShowMusicLayer(const MusicLayerRecord& row) {
    const bool was = updating_;
    updating_ = true;
    auto select = [this](unsigned id, int data) {
        if (auto* list = dynamic_cast<MComboBox*>(Control(id))) {
            list->SetCurSel(0);
            list->SelectData(data);
        }
    };
    auto place = [this](unsigned id, int value) {
        if (auto* slider = dynamic_cast<MSlider*>(Control(id))) {
            slider->SetProgress(value);
        }
    };
    select(kForegroundList, row.foremode);
    select(kBackgroundList, row.backmode);
    // The stored gain is turned back into a slider position: 300 shows as 60.
    place(kAmplitudeSlider, row.fore_amplitude / kGainPerStep);
    place(kBackgroundBrightnessSlider, row.backb_right);
    updating_ = was;
}

void LightingPage::ChangeMusicLayer(const std::function<void(MusicLayerRecord&)>& edit) {
    if (musicLayer_.Change(edit)) {
        failureShown_ = false;
    } else {
        // The controls and the picture stay on what the store holds; the user hears of it once.
        if (musicLayer_.Loaded()) {
            ShowMusicLayer(musicLayer_.Row());
        }
        if (!failureShown_) {
            failureShown_ = true;
            prompts_.Message(LoadText(kTextTitle), LoadText(kTextNotSaved), false);
        }
        return;
    }
    // The picture follows only a change that was stored.
    if (music_) {
        music_->SetMusicSettings(MusicLayer::Settings(musicLayer_.Row()));
    }
}

void LightingPage::SetForegroundType(int type) {
    ChangeMusicLayer([type](MusicLayerRecord& row) { row.foremode = type; });
}

void LightingPage::SetAmplitude(int position) {
    // Position 60 stores 300, and positions beyond 200 are held at 1000.
    const int gain = std::clamp(position, 0, kAmplitudeMax) * kGainPerStep;
    ChangeMusicLayer([gain](MusicLayerRecord& row) { row.fore_amplitude = gain; });
}

void LightingPage::SetBackgroundType(int type) {
    ChangeMusicLayer([type](MusicLayerRecord& row) { row.backmode = type; });
}

void LightingPage::SetBackgroundBrightness(int percent) {
    const int brightness = std::clamp(percent, 0, 100);
    ChangeMusicLayer([brightness](MusicLayerRecord& row) { row.backb_right = brightness; });
}

void LightingPage::SetDeviceMusicMode(int mode) {
    // Kept in state_ only; nothing is written to the store.
    state_.musicMode = mode;
}

void LightingPage::SetSensitivity(int position) {
    // Position 100 gives 2.0; only state_ changes.
    state_.sensitivity = static_cast<float>(std::clamp(position, 0, kSensitivityMax)) / kSensitivityPerStep;
}

void LightingPage::SetLevelInterval(int milliseconds) {
    // Data 0 is ignored, so the previous interval stays.
    if (milliseconds != 0) {
        state_.pollInterval = milliseconds;
    }
}

void LightingPage::TakeDeviceMusicSettings() {
    // Reads the three device music controls as they stand, so a newly selected music mode starts
    // with what they show; the interval list is hidden but still read.
    if (auto* list = dynamic_cast<MComboBox*>(Control(kMusicModeList)); list && list->GetCurSel() >= 0) {
        SetDeviceMusicMode(static_cast<int>(list->GetCurData()));
    }
    if (auto* slider = dynamic_cast<MSlider*>(Control(kSensitivitySlider))) {
        SetSensitivity(slider->GetProgress());
    }
    if (auto* list = dynamic_cast<MComboBox*>(Control(kIntervalList)); list && list->GetCurSel() >= 0) {
        SetLevelInterval(static_cast<int>(list->GetCurData()));
    }
}

void LightingPage::UpdateMusicRunning() {
    // The picture is drawn only while someone looks at it: the worker sends light frames only
    // while the page is shown.
    if (music_) {
        music_->SetMusicEnabled(state_.musicRunning.load() && shown_);
    }
}

void LightingPage::PlaceMusicControls(bool columnAFree) {
    // When column A is free, the foreground and device music groups move to column A and the
    // background and interval to column B; otherwise they return to columns B and C.
    const int first = columnAFree ? kColumnA : kColumnB;
    const int second = columnAFree ? kColumnB : columnC_;
    const struct {
        unsigned first, last;
        int left;
    } groups[] = {{kForegroundLabel, kAmplitudeSlider, first},
                  {kBackgroundLabel, kBackgroundBrightnessSlider, second},
                  {kMusicModeLabel, kSensitivitySlider, first},
                  {kIntervalLabel, kIntervalList, second}};
    for (const auto& group : groups) {
        for (unsigned id = group.first; id <= group.last; ++id) {
            if (MControl* control = Control(id)) {
                CRect rect = control->GetRect();
                // Only the horizontal position changes; the width, the top and the bottom stay as
                // they are.
                rect.right = group.left + rect.Width();
                rect.left = group.left;
                control->SetRect(rect);
            }
        }
    }
}

} // namespace kw

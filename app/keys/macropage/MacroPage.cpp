/*
 * Runs the macro page: the list of macros on the left, the selected macro's events with an
 * insertion panel in the middle, and its play, delay and repeat settings with the record buttons
 * on the right. The macro data lives in book_, which reads and writes the store. Each edit is
 * saved at once, then host_.ApplyProfile runs so keys that play a macro use the change. The one
 * capture_ serves two uses in turn: a recording driven through recording_, and a single key for
 * the insertion box, marked by capturingKey_. Each start stops the other. Captured keys reach the
 * page through post_, and self_ lets those posted calls find the page only while it lives.
 */
#include "app/keys/macropage/MacroPage.h"

#include "app/exchange/ProfileExchange.h"
#include "app/keys/KeyNames.h"
#include "app/shell/Language.h"
#include "base/TextConvert.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/CRecordList.h"
#include "ui/controls/CTextButton.h"
#include "ui/controls/ControlPalette.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MText.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/MDialog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kw {

using namespace vellum;

namespace {

// Texts of the macro page.
constexpr int kTextCopy = 31;
constexpr int kTextRename = 33;
constexpr int kTextDelete = 312;
constexpr int kTextNew = 311;
constexpr int kTextMeasured = 317, kTextNone = 318, kTextFixed = 319;
constexpr int kTextStart = 321, kTextStop = 322;
constexpr int kTextUp = 326, kTextDown = 327;
constexpr int kTextSave = 329;
constexpr int kTextNameRefused = 330;
constexpr int kTextMacroWord = 331;
constexpr int kTextTimes = 342, kTextWhileHeld = 343, kTextUntilPressed = 344;
constexpr int kTextForbidden = 621;
constexpr int kTextPlayTimes = 345, kTextDelays = 346, kTextRepeat = 347;
constexpr int kTextNoCapture = 348, kTextStoreFailed = 349, kTextPressKeys = 350;
constexpr int kTextKeyDown = 351, kTextKeyUp = 352, kTextNameTaken = 353;
constexpr int kTextNoSource = 354;
constexpr int kTextImport = 26, kTextExport = 27;
constexpr int kTextExportTitle = 355, kTextImportTitle = 356, kTextExported = 357, kTextExportFailed = 358,
              kTextImported = 359, kTextImportFailed = 360, kTextExportFilter = 361, kTextImportFilter = 362;
constexpr int kTextNoMacroToExport = 540;
constexpr int kTextNoChooser = 158;
constexpr int kTextAfterSelection = 302, kTextAtEnd = 303;
constexpr int kTextKeyKind = 304, kTextMouseKind = 305, kTextDelayKind = 306;
constexpr int kTextLeftButton = 307, kTextMiddleButton = 308, kTextRightButton = 309;
constexpr int kTextInsert = 310, kTextInsertDelay = 325;
constexpr int kTextInsertTitle = 363, kTextNoKeyToInsert = 364, kTextDelayRange = 367;
constexpr int kTextHeadName = 368, kTextHeadKind = 369, kTextHeadDelay = 370;
constexpr int kTextPressKeyForBox = 373;

// Window coordinates of the three columns.
constexpr int kTop = 150;
constexpr int kBottom = 772;
constexpr int kListLeft = 120, kListRight = 330;
constexpr int kButtonSide = 32, kButtonGap = 4;
constexpr int kEventsLeft = 350;
// The event column ends where a row's delay column ends, plus a 10-pixel margin, and the settings
// column starts 30 pixels to its right.
constexpr int kEventsRight = kEventsLeft + CRecordList::kDelayLeft + CRecordList::kDelayWidth + 10;
constexpr int kSettingsLeft = kEventsRight + 30, kSettingsRight = 1160;
constexpr int kRowHeight = 32;

// Ids of the framed background panels behind each column and behind the insertion panel.
constexpr unsigned kListBack = 196, kEventsBack = 197, kSettingsBack = 227, kInsertBack = 235;
// The insertion panel under the event list.
constexpr int kInsertHeight = 92;
constexpr int kHeadHeight = 30;
// Where combo 200 puts inserted events.
constexpr long kInsertAfterSelection = 1, kInsertAtEnd = 2;

// Whole seconds plus nanoseconds cut down to microseconds; recording_ takes it as the moment a
// recording stops.
std::chrono::microseconds MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::microseconds(now.tv_nsec / 1000);
}

// Accepts only one to six digits, so std::stoi can never overflow or throw: "250" gives 250, while
// "", "-5", "12a" and "1234567" all give the fallback.
int Number(const std::wstring& text, int fallback) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), iswdigit)) {
        return fallback;
    }
    return std::stoi(text);
}

} // namespace

// self_ holds a pointer to this page, which posted capture callbacks reach only through a
// weak_ptr.
MacroPage::MacroPage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts, KeyCapture& capture,
                     FileChooser& files, Poster post)
    : store_(store), host_(host), prompts_(prompts), capture_(capture), files_(files), post_(std::move(post)),
      book_(store, LoadText(kTextMacroWord)), self_(std::make_shared<MacroPage*>(this)) {}

// The capture stops first so no sink runs into a page being torn down, and clearing *self_ makes
// any call already posted find no page.
MacroPage::~MacroPage() {
    capture_.Stop();
    *self_ = nullptr;
}

MControl* MacroPage::Control(unsigned id) const {
    return controls_.Find(id);
}

template <typename T>
T* MacroPage::Add(MControl& area, unsigned id, int left, int top, int right, int bottom) {
    return controls_.Add<T>(area, id, CRect(left, top, right, bottom));
}

void MacroPage::Build(MDialog& /*dialog*/, MControl& area) {
    // Puts a raised, framed panel on the given rectangle; a control that Add could not create is
    // left out.
    auto back = [&](unsigned id, int left, int top, int right, int bottom) {
        if (auto* panel = Add<CArea>(area, id, left, top, right, bottom)) {
            panel->SetColor(ARGBToColorRef(palette::kRaised));
            panel->SetFrame(1, palette::kBorder, 1);
        }
    };
    // The macro column: its buttons, the list under them.
    const struct {
        unsigned id;
        const wchar_t* image;
    } buttons[] = {{kAddButton, L"imgbtn_add.png"},       {kDeleteButton, L"imgbtn_del.png"},
                   {kCopyButton, L"imgbtn_copy.png"},     {kRenameButton, L"imgbtn_edit.png"},
                   {kImportButton, L"imgbtn_import.png"}, {kExportButton, L"imgbtn_export.png"}};
    // Six buttons share the column's width.
    constexpr int kListButtonGap = (kListRight - kListLeft - 6 * kButtonSide) / 5;
    // With the list 210 pixels wide and six 32-pixel buttons, the gap is (210 - 192) / 5 = 3
    // pixels after integer division.
    int left = kListLeft;
    for (const auto& look : buttons) {
        if (auto* button =
                Add<CImageButton>(area, look.id, left, kTop, left + kButtonSide, kTop + kButtonSide)) {
            button->SetImage(look.image, 4);
        }
        left += kButtonSide + kListButtonGap;
    }
    // The lists start 8 pixels below the button row: 150 + 32 + 8 = 190.
    const int listTop = kTop + kButtonSide + 8;
    back(kListBack, kListLeft, listTop, kListRight, kBottom);
    list_ = Add<DListBox>(area, kList, kListLeft, listTop, kListRight, kBottom);
    if (list_) {
        list_->SetImage(L"icon/icon_circle.png", 2);
        list_->SetEditImage(L"img_edit.png", 4);
        list_->SetHoverColor(palette::kRaisedHover);
        list_->SetSelectColor(palette::kPressedFace);
        list_->SetFontWidth(13);
        list_->SetTextColor(palette::kText);
        list_->EnableShowEdit(1);
    }

    // The event column: the move and delete buttons and Save above the list.
    const struct {
        unsigned id;
        const wchar_t* image;
    } eventButtons[] = {{kUpButton, L"btn_record_up.png"},
                        {kDownButton, L"btn_record_down.png"},
                        {kDeleteEventButton, L"btn_record_del.png"}};
    left = kEventsLeft;
    for (const auto& look : eventButtons) {
        if (auto* button =
                Add<CImageButton>(area, look.id, left, kTop, left + kButtonSide, kTop + kButtonSide)) {
            button->SetImage(look.image, 4);
        }
        left += kButtonSide + kButtonGap;
    }
    if (auto* save =
            Add<CTextButton>(area, kSaveButton, kEventsRight - 120, kTop, kEventsRight, kTop + kButtonSide)) {
        save->SetFontWidth(14);
    }
    // The event list stops above the insertion panel at 772 - 92 - 8 = 672, and the panel starts 8
    // pixels below, at 680.
    const int eventsBottom = kBottom - kInsertHeight - 8;
    back(kEventsBack, kEventsLeft, listTop, kEventsRight, eventsBottom);
    // The column headings over the rows' three columns.
    const int rowsLeft = kEventsLeft + 4;
    const struct {
        unsigned id;
        int left, width;
    } heads[] = {{kHeadName, CRecordList::kTextLeft, CRecordList::kTextWidth},
                 {kHeadKind, CRecordList::kKindLeft, CRecordList::kKindWidth},
                 {kHeadDelay, CRecordList::kDelayLeft, CRecordList::kDelayWidth}};
    // Each heading uses the same offsets CRecordList uses for its row columns, so the titles line
    // up with the cells.
    for (const auto& head : heads) {
        if (auto* text = Add<MText>(area, head.id, rowsLeft + head.left, listTop + 4,
                                    rowsLeft + head.left + head.width, listTop + 4 + kHeadHeight)) {
            text->SetFontWidth(13);
            text->SetTextColor(palette::kTextSecondary);
            text->EnableVCenter(1);
            text->SetAlignment(kAlignCenter);
        }
    }
    events_ = Add<CRecordList>(area, kEvents, rowsLeft, listTop + 4 + kHeadHeight, kEventsRight - 4,
                               eventsBottom - 4);
    if (events_) {
        events_->EnableEditDelay(1);
    }

    // The insertion panel: the kind and its insert buttons, then the value and where it goes.
    const int insertTop = eventsBottom + 8;
    back(kInsertBack, kEventsLeft, insertTop, kEventsRight, kBottom);
    // With the panel at 680, the two rows sit at 690 and 730.
    const int rowA = insertTop + 10, rowB = insertTop + 50;
    int kindLeft = kEventsLeft + 12;
    // Three 92-pixel radio buttons in one group, placed 96 pixels apart.
    for (unsigned id : {kInsertKeyKind, kInsertMouseKind, kInsertDelayKind}) {
        if (auto* button = Add<CRadioButton>(area, id, kindLeft, rowA, kindLeft + 92, rowA + 30)) {
            button->SetImage(L"btn_radiobox.png", 8);
            button->SetGroupName(L"MACRO_EVENT");
            button->SetFontWidth(13);
            button->SetTextColor(palette::kText);
        }
        kindLeft += 96;
    }
    if (auto* insert =
            Add<CTextButton>(area, kInsertButton, kEventsRight - 112, rowA, kEventsRight - 12, rowA + 32)) {
        insert->SetFontWidth(14);
    }
    if (auto* pause = Add<CImageButton>(area, kInsertDelayButton, kEventsRight - 152, rowA,
                                        kEventsRight - 120, rowA + 32)) {
        pause->SetImage(L"btn_record_time.png", 4);
    }
    // The key edit, the delay edit and the mouse combo share one rectangle; ShowInsertKind shows
    // only the one that matches the checked kind.
    const int valueLeft = kEventsLeft + 12, valueRight = kEventsLeft + 212;
    if (auto* key = Add<MEdit>(area, kInsertKey, valueLeft, rowB, valueRight, rowB + 30)) {
        key->SetImage(L"img_edit.png", 4);
        key->SetLimitText(60);
        key->SetFontWidth(13);
        key->SetTextColor(palette::kText);
    }
    if (auto* delay = Add<MEdit>(area, kInsertDelay, valueLeft, rowB, valueRight, rowB + 30)) {
        delay->SetImage(L"img_edit.png", 4);
        delay->SetNumberOnly(1);
        delay->SetLimitText(4);
        delay->SetFontWidth(13);
        delay->SetTextColor(palette::kText);
        // The delay edit starts at 10, and digits only with a limit of 4 keep its text at no more
        // than 9999.
        delay->SetEditText(L"10");
    }
    for (unsigned id : {kInsertMouse, kInsertWhere}) {
        const int comboLeft = id == kInsertMouse ? valueLeft : valueRight + 10;
        const int comboRight = id == kInsertMouse ? valueRight : kEventsRight - 12;
        if (auto* combo = Add<MComboBox>(area, id, comboLeft, rowB, comboRight, rowB + 30)) {
            combo->SetImage(L"img_combobox.png", 4);
            combo->SetFontWidth(13);
            combo->SetTextColor(palette::kText);
        }
    }

    // The settings column.
    back(kSettingsBack, kSettingsLeft, kTop, kSettingsRight, kBottom);
    const int x = kSettingsLeft + 16;
    const int right = kSettingsRight - 16;
    auto label = [&](unsigned id, int top) {
        if (auto* text = Add<MText>(area, id, x, top, right, top + 24)) {
            text->SetFontWidth(13);
            text->SetTextColor(palette::kTextSecondary);
            text->EnableVCenter(1);
        }
    };
    auto radio = [&](unsigned id, int top, const wchar_t* group) {
        if (auto* button = Add<CRadioButton>(area, id, x, top, right, top + 26)) {
            button->SetImage(L"btn_radiobox.png", 8);
            button->SetGroupName(group);
            button->SetFontWidth(13);
            button->SetTextColor(palette::kText);
        }
    };
    auto edit = [&](unsigned id, int left, int top, int width, int limit) {
        if (auto* field = Add<MEdit>(area, id, left, top, left + width, top + 30)) {
            field->SetImage(L"img_edit.png", 4);
            field->SetNumberOnly(1);
            field->SetLimitText(limit);
            field->SetFontWidth(13);
            field->SetTextColor(palette::kText);
        }
    };
    // Each group moves the next one down past its label and rows: 162 for play times, 238 for
    // delays, 404 for repeat and 544 for the buttons.
    int top = kTop + 12;
    label(kPlayTimesLabel, top);
    edit(kPlayTimes, x, top + 28, 80, 2);
    top += 76;
    label(kDelayLabel, top);
    radio(kDelayMeasured, top + 28, L"DELAY_TIME");
    radio(kDelayNone, top + 58, L"DELAY_TIME");
    radio(kDelayFixed, top + 88, L"DELAY_TIME");
    edit(kFixedDelay, x + 24, top + 118, 100, 4);
    top += 166;
    label(kLoopLabel, top);
    radio(kLoopTimes, top + 28, L"LOOP_TYPE");
    radio(kLoopWhileHeld, top + 58, L"LOOP_TYPE");
    radio(kLoopUntilPressed, top + 88, L"LOOP_TYPE");
    top += 140;
    // Start and Stop share one rectangle; Stop starts hidden, and the two swap while a recording
    // runs.
    for (unsigned id : {kStartButton, kStopButton}) {
        if (auto* button = Add<CTextButton>(area, id, x, top, right, top + 40)) {
            button->SetFontWidth(15);
            button->SetTextButtonColor(palette::kAccent, palette::kAccentHover, palette::kAccentPressed,
                                       palette::kTextDisabled);
        }
    }
    if (auto* stop = Control(kStopButton)) {
        stop->SetVisible(0);
    }
    if (auto* note = Add<MText>(area, kCaptureNote, x, top + 50, right, kBottom - 12)) {
        note->SetFontWidth(13);
        note->SetTextColor(palette::kTextSecondary);
        note->EnableMultiLine(1);
    }
    // Titles and combo items are filled in before the list loads, since LoadMacro selects within
    // the combo boxes.
    ReloadTexts();
    LoadMacroList();
}

void MacroPage::ReloadTexts() {
    const struct {
        unsigned id;
        int text;
    } titles[] = {{kPlayTimesLabel, kTextPlayTimes},
                  {kDelayLabel, kTextDelays},
                  {kLoopLabel, kTextRepeat},
                  {kDelayMeasured, kTextMeasured},
                  {kDelayNone, kTextNone},
                  {kDelayFixed, kTextFixed},
                  {kLoopTimes, kTextTimes},
                  {kLoopWhileHeld, kTextWhileHeld},
                  {kLoopUntilPressed, kTextUntilPressed},
                  {kStartButton, kTextStart},
                  {kStopButton, kTextStop},
                  {kSaveButton, kTextSave},
                  {kHeadName, kTextHeadName},
                  {kHeadKind, kTextHeadKind},
                  {kHeadDelay, kTextHeadDelay},
                  {kInsertKeyKind, kTextKeyKind},
                  {kInsertMouseKind, kTextMouseKind},
                  {kInsertDelayKind, kTextDelayKind},
                  {kInsertButton, kTextInsert}};
    for (const auto& title : titles) {
        // The cast skips ids that Build could not create and any control without a title.
        if (auto* control = dynamic_cast<MControlFont*>(Control(title.id))) {
            control->SetTitle(LoadText(title.text).c_str());
        }
    }
    const struct {
        unsigned id;
        int text;
    } tips[] = {{kAddButton, kTextNew},
                {kDeleteButton, kTextDelete},
                {kCopyButton, kTextCopy},
                {kRenameButton, kTextRename},
                {kUpButton, kTextUp},
                {kDownButton, kTextDown},
                {kDeleteEventButton, kTextDelete},
                {kImportButton, kTextImport},
                {kExportButton, kTextExport},
                {kInsertDelayButton, kTextInsertDelay}};
    for (const auto& tip : tips) {
        if (auto* button = dynamic_cast<CImageButton*>(Control(tip.id))) {
            button->SetTooltip(LoadText(tip.text).c_str());
        }
    }
    if (events_) {
        events_->SetKindTexts(LoadText(kTextKeyDown), LoadText(kTextKeyUp));
    }
    // The combo boxes keep their choice across a language change.
    const struct {
        unsigned id;
        std::vector<std::pair<int, long>> items;
        long chosen;
    } combos[] = {
        {kInsertWhere,
         {{kTextAfterSelection, kInsertAfterSelection}, {kTextAtEnd, kInsertAtEnd}},
         kInsertAfterSelection},
        {kInsertMouse,
         {{kTextLeftButton, kVkLeftButton},
          {kTextMiddleButton, kVkMiddleButton},
          {kTextRightButton, kVkRightButton}},
         kVkLeftButton},
    };
    for (const auto& combo : combos) {
        if (auto* box = dynamic_cast<MComboBox*>(Control(combo.id))) {
            // A box that already has items keeps its chosen data across the refill, while an empty
            // one gets the default. Data no longer among the items falls back to the first item.
            const long chosen = box->GetCount() > 0 ? box->GetCurData() : combo.chosen;
            box->DelAllItems();
            for (const auto& [text, data] : combo.items) {
                box->AddItem(LoadText(text).c_str(), data);
            }
            if (box->SelectData(chosen) < 0) {
                box->SetCurSel(0);
            }
        }
    }
    // Only a real language change renames macros, since the word used in default names changes.
    // The list is reloaded unless a recording runs, because a reload clears the event list the
    // recording fills.
    if (LanguageId() != languageId_ && list_) {
        languageId_ = LanguageId();
        book_.SetMacroWord(LoadText(kTextMacroWord));
        if (!recording_.Active()) {
            LoadMacroList();
        }
    }
}

void MacroPage::OnConnection(const ConnectionView& connection) {
    // The store is the connected model's; another model brings another list.
    if (connection.state == ConnectionState::Connected && connection.deviceType != deviceType_ &&
        !recording_.Active()) {
        // deviceType_ remembers which model's list is shown, so reconnecting the same model leaves
        // the page as it is.
        deviceType_ = connection.deviceType;
        LoadMacroList();
    }
}

void MacroPage::OnShown(bool shown) {
    if (!shown && recording_.Active()) {
        StopRecording(); // never keep the keyboard captured behind another tab
    }
    if (!shown) {
        StopKeyCapture();
    }
}

// Returns 1 for every id the page handles, whatever the code, and 0 for any other id.
long MacroPage::OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) {
    switch (id) {
    case kList:
        if (code == kNotifyPress || code == kNotifyClick) {
            const int macro = SelectedMacro();
            // A macro is loaded on press or click only when no recording is filling the event
            // list.
            if (macro > 0 && !recording_.Active()) {
                LoadMacro(macro);
            }
        } else if (code == kNotifyEditEnded) {
            // lParam carries the index of the row whose edit ended.
            FinishRename(static_cast<int>(lParam));
        }
        return 1;
    case kAddButton:
        AddMacro();
        return 1;
    case kDeleteButton:
        DeleteSelectedMacro();
        return 1;
    case kCopyButton:
        CopyMacro();
        return 1;
    case kRenameButton:
        StartRename();
        return 1;
    case kImportButton:
        ImportMacro();
        return 1;
    case kExportButton:
        ExportMacro();
        return 1;
    case kInsertKeyKind:
    case kInsertMouseKind:
    case kInsertDelayKind:
        ShowInsertKind();
        return 1;
    case kInsertKey:
        // The key box captures a key only while it is being edited.
        if (code == kNotifyEditStarted) {
            StartKeyCapture();
        } else if (code == kNotifyEditEnded) {
            StopKeyCapture();
        }
        return 1;
    case kInsertButton:
        InsertEvent();
        return 1;
    case kInsertDelayButton:
        InsertDelay();
        return 1;
    case kPlayTimes:
    case kDelayMeasured:
    case kDelayNone:
    case kDelayFixed:
    case kLoopTimes:
    case kLoopWhileHeld:
    case kLoopUntilPressed:
        // Any settings control keeps the fixed-delay edit usable only while the fixed radio is
        // checked, then saves all the settings.
        if (auto* fixed = Control(kFixedDelay)) {
            auto* radio = dynamic_cast<CRadioButton*>(Control(kDelayFixed));
            fixed->SetEnabled(radio && radio->GetCheck() ? 1 : 0);
        }
        SaveSettings();
        return 1;
    case kStartButton:
        StartRecording();
        return 1;
    case kStopButton:
        StopRecording();
        return 1;
    case kUpButton:
        MoveEvent(-1);
        return 1;
    case kDownButton:
        MoveEvent(1);
        return 1;
    case kDeleteEventButton:
        DeleteEvent();
        return 1;
    case kEvents:
        if (code == kNotifyEditEnded) {
            SaveEvents();
        }
        return 1;
    case kSaveButton:
        SaveEvents();
        return 1;
    default:
        (void)wParam;
        return 0;
    }
}

// Macro ids are positive; 0 stands for no list, no selection, or a row without an id.
int MacroPage::SelectedMacro() const {
    if (!list_) {
        return 0;
    }
    const long data = list_->GetCurData();
    return data > 0 ? static_cast<int>(data) : 0;
}

// Stop and the capture note are left alone, since a recording disables everything else but must
// still be stoppable.
void MacroPage::EnableControls(bool enabled) {
    for (const auto& [id, control] : controls_.All()) {
        if (id != kStopButton && id != kCaptureNote) {
            control->SetEnabled(enabled ? 1 : 0);
        }
    }
    if (auto* fixed = Control(kFixedDelay)) {
        auto* radio = dynamic_cast<CRadioButton*>(Control(kDelayFixed));
        // The fixed-delay edit follows its radio even when everything else is enabled.
        fixed->SetEnabled(enabled && radio && radio->GetCheck() ? 1 : 0);
    }
    // Import makes a macro: it stays possible without one.
    if (auto* import = Control(kImportButton)) {
        import->SetEnabled(1);
    }
    if (list_) {
        list_->InvalidateRect(nullptr, 0);
    }
}

// Each result maps to its own message text, any other failure uses the store-failure text, and Ok
// shows nothing.
void MacroPage::ShowFailure(MacroResult result) {
    int text = kTextStoreFailed;
    switch (result) {
    case MacroResult::Ok:
        return;
    case MacroResult::EmptyName:
        text = kTextNameRefused;
        break;
    case MacroResult::ForbiddenWord:
        text = kTextForbidden;
        break;
    case MacroResult::DuplicateName:
        text = kTextNameTaken;
        break;
    default:
        break;
    }
    // Every failure is shown under the rename title.
    prompts_.Message(LoadText(kTextRename), LoadText(text), false);
}

void MacroPage::LoadMacroList() {
    if (!list_) {
        return;
    }
    // The selection is read before the rows are deleted, so a reload keeps the same macro selected
    // when it still exists.
    const int keep = SelectedMacro();
    list_->DeleteAllItems();
    if (events_) {
        events_->DeleteAllItems();
    }
    // When the store cannot be read, or when it holds no macros, only Add stays enabled.
    if (book_.Load() != MacroResult::Ok) {
        EnableControls(false);
        if (auto* add = Control(kAddButton)) {
            add->SetEnabled(1);
        }
        return;
    }
    for (const MacroRecord& macro : book_.Macros()) {
        // Each row shows the display name built from the stored name, the language and the macro
        // word, and carries the macro id as its data.
        list_->AddItem(MacroBook::DisplayName(macro.name, LanguageId(), LoadText(kTextMacroWord)).c_str(),
                       macro.macro_id);
    }
    if (book_.Macros().empty()) {
        EnableControls(false);
        if (auto* add = Control(kAddButton)) {
            add->SetEnabled(1);
        }
        return;
    }
    // An index below 0 from FindItemData becomes the first row.
    const int index = std::max(0, list_->FindItemData(keep));
    list_->SetCurSel(index);
    EnableControls(true);
    LoadMacro(SelectedMacro());
}

void MacroPage::LoadMacro(int macro) {
    // An unknown id or a missing event list leaves the page as it is.
    const MacroRecord* record = book_.Find(macro);
    if (!events_ || !record) {
        return;
    }
    events_->DeleteAllItems();
    if (auto* times = dynamic_cast<MEdit*>(Control(kPlayTimes))) {
        times->SetEditText(std::to_wstring(record->play_times).c_str());
    }
    // Stored delay type 3 checks the fixed radio, 2 checks the none radio, and any other value
    // checks measured.
    const unsigned delayRadio = record->delay_type == 3   ? kDelayFixed
                                : record->delay_type == 2 ? kDelayNone
                                                          : kDelayMeasured;
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(delayRadio))) {
        radio->SetCheck(1);
    }
    if (auto* fixed = dynamic_cast<MEdit*>(Control(kFixedDelay))) {
        // A macro without a fixed delay shows 10 in the disabled edit, so checking fixed starts
        // from that value.
        fixed->SetEditText(std::to_wstring(record->delay_type == 3 ? record->delay_time : 10).c_str());
        fixed->SetEnabled(record->delay_type == 3 ? 1 : 0);
    }
    // The insertion controls start over: a key, none captured yet, at the end.
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(kInsertKeyKind))) {
        radio->SetCheck(1);
    }
    if (auto* key = dynamic_cast<MEdit*>(Control(kInsertKey))) {
        key->SetEditText(L"");
    }
    // insertKey_ 0 means no key has been captured, and InsertEvent refuses a key insertion until
    // one is.
    insertKey_ = 0;
    insertKeyName_.clear();
    if (auto* where = dynamic_cast<MComboBox*>(Control(kInsertWhere))) {
        where->SetCurSel(0);
    }
    ShowInsertKind();
    // Loop type 16 checks while held, 32 checks until pressed, and any other value checks times.
    const unsigned loopRadio = record->loop_type == 16   ? kLoopWhileHeld
                               : record->loop_type == 32 ? kLoopUntilPressed
                                                         : kLoopTimes;
    if (auto* radio = dynamic_cast<CRadioButton*>(Control(loopRadio))) {
        radio->SetCheck(1);
    }
    std::vector<MacroItem> items;
    // When the events cannot be read, the settings stay loaded and the event list stays empty.
    if (book_.Events(macro, items) != MacroResult::Ok) {
        ShowFailure(MacroResult::StoreFailed);
        return;
    }
    for (const MacroItem& item : items) {
        events_->AddString(item.desc, item.type, item.value, item.delay_time);
    }
    // No event starts selected, so an insertion after the selection goes to the end until a row is
    // picked.
    events_->SetCurSel(-1);
    events_->InvalidateRect(nullptr, 0);
}

// book_.Add reports the new id; the appended row shows the stored name and becomes the selection.
void MacroPage::AddMacro() {
    int added = 0;
    const MacroResult result = book_.Add(&added);
    if (result != MacroResult::Ok) {
        ShowFailure(result);
        return;
    }
    const MacroRecord* record = book_.Find(added);
    list_->AddItem(MacroBook::DisplayName(record->name, LanguageId(), LoadText(kTextMacroWord)).c_str(),
                   added);
    list_->SetCurData(added);
    EnableControls(true);
    LoadMacro(added);
}

void MacroPage::DeleteSelectedMacro() {
    const int macro = SelectedMacro();
    if (macro <= 0) {
        return;
    }
    // The row index is taken before the delete, so both the row to remove and the one to select
    // next are found by position.
    const int index = list_->GetCurSel();
    const MacroResult result = book_.Delete(macro);
    if (result != MacroResult::Ok) {
        ShowFailure(result);
        return;
    }
    list_->DeleteItem(index);
    events_->DeleteAllItems();
    host_.ApplyProfile(); // keys that played it have lost their function
    if (list_->GetItemCount() == 0) {
        EnableControls(false);
        if (auto* add = Control(kAddButton)) {
            add->SetEnabled(1);
        }
        return;
    }
    // The row above the deleted one is selected, or the first row when the first was deleted.
    list_->SetCurSel(std::max(0, index - 1));
    LoadMacro(SelectedMacro());
}

void MacroPage::CopyMacro() {
    const int macro = SelectedMacro();
    if (macro <= 0) {
        return;
    }
    int pasted = 0;
    // The copy is appended, and the original stays selected.
    const MacroResult result = book_.Paste(macro, &pasted);
    if (result != MacroResult::Ok) {
        ShowFailure(result);
        return;
    }
    const MacroRecord* record = book_.Find(pasted);
    list_->AddItem(MacroBook::DisplayName(record->name, LanguageId(), LoadText(kTextMacroWord)).c_str(),
                   pasted);
    list_->InvalidateRect(nullptr, 0);
}

void MacroPage::StartRename() {
    if (list_ && SelectedMacro() > 0) {
        list_->ShowEdit();
    }
}

void MacroPage::FinishRename(int index) {
    // An index out of range, such as -1, is ignored.
    if (!list_ || index < 0 || index >= list_->GetItemCount()) {
        return;
    }
    const int macro = static_cast<int>(list_->GetItemData(index));
    // The typed text is read back from the row and stored through book_.Rename.
    const std::wstring name = list_->GetItemText(index);
    const MacroResult result = book_.Rename(macro, name);
    if (result != MacroResult::Ok) {
        // A refused name is reported, and the row is still rewritten below.
        ShowFailure(result);
    }
    // The stored name, whatever was typed.
    if (const MacroRecord* record = book_.Find(macro)) {
        list_->ModifyItemString(
            index, MacroBook::DisplayName(record->name, LanguageId(), LoadText(kTextMacroWord)).c_str());
    }
}

// Starts from the stored record so fields the page does not show keep their values. Play times
// falls back to 1 and the fixed delay to 10 when their text is not a number.
MacroRecord MacroPage::SettingsFromControls() const {
    MacroRecord settings;
    if (const MacroRecord* record = book_.Find(SelectedMacro())) {
        settings = *record;
    }
    auto checked = [&](unsigned id) {
        auto* radio = dynamic_cast<CRadioButton*>(Control(id));
        return radio && radio->GetCheck();
    };
    if (auto* times = dynamic_cast<MEdit*>(Control(kPlayTimes))) {
        settings.play_times = Number(times->GetEditText(), 1);
    }
    // Fixed wins over none, and none over measured, if more than one radio reads as checked.
    settings.delay_type = checked(kDelayFixed) ? 3 : checked(kDelayNone) ? 2 : 1;
    if (auto* fixed = dynamic_cast<MEdit*>(Control(kFixedDelay))) {
        settings.delay_time = Number(fixed->GetEditText(), 10);
    }
    settings.loop_type = checked(kLoopUntilPressed) ? 32 : checked(kLoopWhileHeld) ? 16 : 0;
    return settings;
}

void MacroPage::SaveSettings() {
    if (SelectedMacro() <= 0) {
        return;
    }
    MacroRecord stored;
    const MacroResult result = book_.SaveSettings(SettingsFromControls(), &stored);
    if (result != MacroResult::Ok) {
        ShowFailure(result);
        return;
    }
    // The edits show what was stored (play times and the fixed delay corrected into range).
    if (auto* times = dynamic_cast<MEdit*>(Control(kPlayTimes)); times && !times->IsEditing()) {
        times->SetEditText(std::to_wstring(stored.play_times).c_str());
    }
    if (auto* fixed = dynamic_cast<MEdit*>(Control(kFixedDelay));
        fixed && stored.delay_type == 3 && !fixed->IsEditing()) {
        fixed->SetEditText(std::to_wstring(stored.delay_time).c_str());
    }
    // ApplyProfile runs after each successful save so keys that play the macro use the new
    // settings.
    host_.ApplyProfile();
}

// Stores every row as shown, in order, under the selected macro; returns true only when that
// succeeds.
bool MacroPage::SaveEvents() {
    const int macro = SelectedMacro();
    if (macro <= 0 || !events_) {
        return false;
    }
    std::vector<MacroItem> items;
    for (const RecordItem& row : events_->GetRecordItems()) {
        MacroItem item;
        item.desc = row.text;
        item.type = row.type;
        item.value = row.value;
        item.delay_time = row.delay;
        items.push_back(item);
    }
    const MacroResult result = book_.SaveEvents(macro, items);
    if (result != MacroResult::Ok) {
        ShowFailure(result);
        return false;
    }
    host_.ApplyProfile();
    return true;
}

void MacroPage::MoveEvent(int step) {
    if (!events_ || SelectedMacro() <= 0) {
        return;
    }
    const int index = events_->GetCurSel();
    const int other = index + step;
    // Moving the first row up or the last row down does nothing: for index 0 and step -1, other is
    // -1.
    if (index < 0 || other < 0 || other >= events_->GetItemCount()) {
        return;
    }
    events_->SwapItem(index, other);
    events_->SetCurSel(other);
    events_->InvalidateRect(nullptr, 0);
    // A move is stored at once, as is a deletion below.
    SaveEvents();
}

void MacroPage::DeleteEvent() {
    if (!events_ || SelectedMacro() <= 0) {
        return;
    }
    const int index = events_->GetCurSel();
    if (index < 0) {
        return;
    }
    events_->DeleteItem(index);
    // The row now at the deleted position is selected, or the new last row; deleting the only row
    // leaves -1, so nothing is selected.
    events_->SetCurSel(std::min(index, events_->GetItemCount() - 1));
    events_->InvalidateRect(nullptr, 0);
    SaveEvents();
}

void MacroPage::ShowNoCapture() {
    if (auto* note = dynamic_cast<MText*>(Control(kCaptureNote))) {
        // Without any source the session itself is the reason; otherwise another program holds the keys.
        const bool noSource = capture_.FailureKind() == CaptureFailure::NoSource;
        note->SetTitle(LoadText(noSource ? kTextNoSource : kTextNoCapture).c_str());
        note->InvalidateRect(nullptr, 0);
    }
}

// Refused without a selected macro or while a recording runs. The key-box capture is stopped first
// because both uses share capture_.
bool MacroPage::StartRecording() {
    if (SelectedMacro() <= 0 || recording_.Active()) {
        return false;
    }
    StopKeyCapture();
    const MacroRecord settings = MacroBook::Corrected(SettingsFromControls());
    // recording_ starts with the corrected delay type and fixed delay before the capture does, so
    // the first key finds it active.
    recording_.Start(settings.delay_type, settings.delay_time);
    std::weak_ptr<MacroPage*> page = self_;
    // The sink copies the key into a call handed to post_ instead of touching the page; the posted
    // call runs only if the page still exists.
    const bool started = capture_.Start([page, post = post_](const CapturedKey& key) {
        post([page, key] {
            if (auto self = page.lock(); self && *self) {
                (*self)->OnCaptured(key);
            }
        });
    });
    auto* note = dynamic_cast<MText*>(Control(kCaptureNote));
    if (!started) {
        // A capture that fails to start ends the recording at once with its steps unused, and the
        // note tells why.
        recording_.Stop(MonotonicNow());
        ShowNoCapture();
        return false;
    }
    if (note) {
        // The note asks for keys only once the capture has really started.
        note->SetTitle(LoadText(kTextPressKeys).c_str());
    }
    EnableControls(false);
    if (auto* start = Control(kStartButton)) {
        // Start is hidden and Stop appears; Stop is enabled explicitly because EnableControls
        // never touches it.
        start->SetVisible(0);
    }
    if (auto* stop = Control(kStopButton)) {
        stop->SetVisible(1);
        stop->SetEnabled(1);
    }
    events_->SetEnabled(1); // it shows the recording as it grows
    events_->InvalidateRect(nullptr, 0);
    return true;
}

// recording_ decides whether a key becomes a step; a key it ignores yields nothing.
void MacroPage::OnCaptured(const CapturedKey& key) {
    if (auto step = recording_.OnKey(key)) {
        ApplyStep(*step);
    }
}

void MacroPage::ApplyStep(const RecordStep& step) {
    if (!events_) {
        return;
    }
    // A row's delay is known only when the next key arrives, so the previous row gets its delay
    // now and the new row starts at 0.
    if (step.previousDelay) {
        events_->UpdateDelayTime(*step.previousDelay);
    }
    events_->AddString(step.event.desc, step.event.type, step.event.value, 0);
    events_->InvalidateRect(nullptr, 0);
}

void MacroPage::StopRecording() {
    if (!recording_.Active()) {
        return;
    }
    // The capture stops before the recording so no key lands after the final steps are added.
    capture_.Stop();
    for (const RecordStep& step : recording_.Stop(MonotonicNow())) {
        ApplyStep(step);
    }
    if (auto* start = Control(kStartButton)) {
        start->SetVisible(1);
    }
    if (auto* stop = Control(kStopButton)) {
        stop->SetVisible(0);
    }
    if (auto* note = dynamic_cast<MText*>(Control(kCaptureNote))) {
        note->SetTitle(L"");
    }
    EnableControls(true);
    // Settings and events are saved once the controls are enabled again and the final steps are in
    // the list.
    SaveSettings();
    SaveEvents();
}

void MacroPage::ExportMacro() {
    const int macro = SelectedMacro();
    if (macro <= 0) {
        // Without a selected macro, export explains why instead of opening the chooser.
        prompts_.Message(LoadText(kTextExportTitle), LoadText(kTextNoMacroToExport), false);
        return;
    }
    const MacroRecord* record = book_.Find(macro);
    const std::wstring shown =
        record ? MacroBook::DisplayName(record->name, LanguageId(), LoadText(kTextMacroWord)) : L"";
    // The file name offered is the macro's shown name with .xml added.
    const FileChoice choice =
        files_.ChooseSave(LoadText(kTextExportTitle), LoadText(kTextExportFilter), L"*.xml", shown + L".xml");
    // An unavailable chooser gets its own message before the Chosen check.
    if (choice.status == FileChoice::Status::Unavailable) {
        prompts_.Message(LoadText(kTextExportTitle), LoadText(kTextNoChooser), false);
    }
    if (!choice.Chosen()) {
        return;
    }
    // The export goes through ProfileExchange on the store with the macro word, and its detail
    // text is added to the failure message.
    const ExchangeResult result =
        ProfileExchange(store_, LoadText(kTextMacroWord)).ExportMacro(macro, choice.path);
    if (!result.Ok()) {
        prompts_.Message(LoadText(kTextExportTitle),
                         LoadText(kTextExportFailed) + L"\n" + FromUtf8(result.detail), false);
        return;
    }
    prompts_.Message(LoadText(kTextExportTitle), LoadText(kTextExported) + L"\n" + WideFromPath(choice.path),
                     false);
}

void MacroPage::ImportMacro() {
    // Nothing happens while a recording runs.
    if (recording_.Active()) {
        return;
    }
    const FileChoice choice =
        files_.ChooseOpen(LoadText(kTextImportTitle), LoadText(kTextImportFilter), L"*.xml");
    if (choice.status == FileChoice::Status::Unavailable) {
        prompts_.Message(LoadText(kTextImportTitle), LoadText(kTextNoChooser), false);
    }
    if (!choice.Chosen()) {
        return;
    }
    const ExchangeResult result = ProfileExchange(store_, LoadText(kTextMacroWord)).ImportMacro(choice.path);
    if (!result.Ok()) {
        prompts_.Message(LoadText(kTextImportTitle),
                         LoadText(kTextImportFailed) + L"\n" + FromUtf8(result.detail), false);
        return;
    }
    // The new macro joins the list unselected; the selected one stays as it is shown.
    if (book_.Load() != MacroResult::Ok) {
        ShowFailure(MacroResult::StoreFailed);
        return;
    }
    if (const MacroRecord* record = book_.Find(result.macro)) {
        list_->AddItem(MacroBook::DisplayName(record->name, LanguageId(), LoadText(kTextMacroWord)).c_str(),
                       result.macro);
        // When the import is the only macro, it is also selected, the controls are enabled and its
        // events are loaded.
        if (list_->GetItemCount() == 1) {
            list_->SetCurSel(0);
            EnableControls(true);
            LoadMacro(result.macro);
        }
        list_->InvalidateRect(nullptr, 0);
    }
    prompts_.Message(LoadText(kTextImportTitle), LoadText(kTextImported), false);
}

// The key kind is the answer when neither the mouse radio nor the delay radio is checked.
int MacroPage::CheckedInsertKind() const {
    for (unsigned id : {kInsertMouseKind, kInsertDelayKind}) {
        if (auto* radio = dynamic_cast<CRadioButton*>(Control(id)); radio && radio->GetCheck()) {
            return static_cast<int>(id);
        }
    }
    return static_cast<int>(kInsertKeyKind);
}

void MacroPage::ShowInsertKind() {
    const unsigned kind = static_cast<unsigned>(CheckedInsertKind());
    const struct {
        unsigned field;
        unsigned kind;
    } fields[] = {
        {kInsertKey, kInsertKeyKind}, {kInsertMouse, kInsertMouseKind}, {kInsertDelay, kInsertDelayKind}};
    for (const auto& field : fields) {
        if (auto* control = Control(field.field)) {
            control->SetVisible(field.kind == kind ? 1 : 0);
        }
    }
    // Leaving the key kind ends a key-box capture still waiting for a press.
    if (kind != kInsertKeyKind) {
        StopKeyCapture();
    }
}

bool MacroPage::StartKeyCapture() {
    // Already capturing counts as success; during a recording the key box never captures, and
    // false is returned.
    if (capturingKey_ || recording_.Active()) {
        return capturingKey_;
    }
    std::weak_ptr<MacroPage*> page = self_;
    if (!capture_.Start([page, post = post_](const CapturedKey& key) {
            post([page, key] {
                if (auto self = page.lock(); self && *self) {
                    (*self)->OnKeyForBox(key);
                }
            });
        })) {
        ShowNoCapture();
        return false;
    }
    // Set only after a successful start, so StopKeyCapture never stops a capture it did not start.
    capturingKey_ = true;
    if (auto* note = dynamic_cast<MText*>(Control(kCaptureNote))) {
        note->SetTitle(LoadText(kTextPressKeyForBox).c_str());
        note->InvalidateRect(nullptr, 0);
    }
    return true;
}

void MacroPage::StopKeyCapture() {
    if (!capturingKey_) {
        return;
    }
    // The flag is cleared before the capture stops, so a key already posted to OnKeyForBox is
    // dropped.
    capturingKey_ = false;
    capture_.Stop();
    if (auto* note = dynamic_cast<MText*>(Control(kCaptureNote))) {
        note->SetTitle(L"");
        note->InvalidateRect(nullptr, 0);
    }
}

void MacroPage::OnKeyForBox(const CapturedKey& key) {
    // The first press is the key; its release and later keys are not wanted.
    if (!capturingKey_ || !key.press || MacroRecording::Ignored(key.virtualKey)) {
        return;
    }
    const NamedVirtualKey named = MacroRecording::EventName(key.virtualKey, nullptr);
    insertKey_ = named.vk;
    insertKeyName_ = named.name;
    // The capture ends at the first accepted press, and the box's editing is closed so it shows
    // the key's name.
    StopKeyCapture();
    if (auto* box = dynamic_cast<MEdit*>(Control(kInsertKey))) {
        box->HideEdit();
        box->SetEditText(insertKeyName_.c_str());
        box->InvalidateRect(nullptr, 0);
    }
}

bool MacroPage::InsertRows(const std::vector<RecordItem>& rows) {
    if (!events_ || SelectedMacro() <= 0 || recording_.Active()) {
        return false;
    }
    auto* where = dynamic_cast<MComboBox*>(Control(kInsertWhere));
    const bool afterSelection = where && where->GetCurData() == kInsertAfterSelection;
    const int selected = events_->GetCurSel();
    // Rows go after the selected row when that option is chosen and a row is selected, and at the
    // end otherwise. With row 4 selected, two rows land at 5 and 6, and row 6 ends up selected.
    int at = afterSelection && selected >= 0 ? selected + 1 : events_->GetItemCount();
    for (const RecordItem& row : rows) {
        // Each next row goes right after the index InsertString returned for the last one.
        at = events_->InsertString(at, row.text, row.type, row.value, row.delay) + 1;
    }
    events_->SetCurSel(at - 1);
    events_->InvalidateRect(nullptr, 0);
    return SaveEvents();
}

bool MacroPage::InsertEvent() {
    if (SelectedMacro() <= 0 || recording_.Active()) {
        return false;
    }
    const auto kind = static_cast<unsigned>(CheckedInsertKind());
    if (kind == kInsertDelayKind) {
        return InsertDelay();
    }
    if (kind == kInsertMouseKind) {
        auto* button = dynamic_cast<MComboBox*>(Control(kInsertMouse));
        // Only the three button values the combo offers are accepted; a missing combo gives 0 and
        // inserts nothing.
        const int vk = button ? static_cast<int>(button->GetCurData()) : 0;
        if (vk != kVkLeftButton && vk != kVkMiddleButton && vk != kVkRightButton) {
            return false;
        }
        const std::wstring name = button->GetItemText(button->GetCurSel());
        // A mouse insertion is two rows for the same button, type 2 then type 3, each with the
        // default fixed delay.
        return InsertRows({{name, 2, vk, MacroRecording::kDefaultFixedDelay, {}},
                           {name, 3, vk, MacroRecording::kDefaultFixedDelay, {}}});
    }
    if (insertKey_ == 0) {
        prompts_.Message(LoadText(kTextInsertTitle), LoadText(kTextNoKeyToInsert), false);
        return false;
    }
    return InsertRows({{insertKeyName_, 2, insertKey_, MacroRecording::kDefaultFixedDelay, {}},
                       {insertKeyName_, 3, insertKey_, MacroRecording::kDefaultFixedDelay, {}}});
}

bool MacroPage::InsertDelay() {
    if (SelectedMacro() <= 0 || recording_.Active()) {
        return false;
    }
    auto* field = dynamic_cast<MEdit*>(Control(kInsertDelay));
    // Text that is not a number reads as 0 and is refused with the range message, as is any value
    // above kMaxInsertDelay.
    const int delay = field ? Number(field->GetEditText(), 0) : 0;
    if (delay < 1 || delay > kMaxInsertDelay) {
        prompts_.Message(LoadText(kTextInsertTitle), LoadText(kTextDelayRange), false);
        return false;
    }
    // A pure pause: it releases nothing that is held and waits its delay.
    return InsertRows({{LoadText(kTextDelayKind), 1, 0, delay, {}}});
}

} // namespace kw

#pragma once

// The macros tab: the list of macros with its buttons (add, delete, copy, rename), the playback
// settings (play times, how delays are recorded, the repeat mode), recording from the keyboard
// into the event list, and the editing of the events (delays, move, delete, save).
//
// The rules are MacroBook's and MacroRecording's; the page shows their results. Recording takes
// its keys from a KeyCapture, which swallows them while it runs; the keys arrive on the capture's
// thread and are handed to the user-interface thread through `post`. Every store failure is
// shown to the user, and a list entry appears only for what was stored.
//
// Single events can be inserted into the list as well: a key (captured from the keyboard into the
// key box), a mouse button (a press and a release each) or a pause, after the selected event or at
// the end. Macros are exported to and imported from exchange files through a FileChooser.

#include "app/exchange/FileChooser.h"
#include "app/keys/KeyCapture.h"
#include "app/keys/MacroRecording.h"
#include "app/keys/page/KeyPageHost.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/window/Page.h"
#include "app/shell/window/PageControls.h"
#include "app/store/MacroBook.h"
#include "ui/controls/RecordItem.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vellum {
class CRecordList;
class DListBox;
class MComboBox;
class MControl;
} // namespace vellum

namespace kw {

class MacroPage : public Page {
public:
    static constexpr unsigned kList = 198;
    static constexpr unsigned kAddButton = 208, kDeleteButton = 209, kCopyButton = 210, kRenameButton = 213;
    static constexpr unsigned kImportButton = 211, kExportButton = 212;
    static constexpr unsigned kPlayTimesLabel = 199, kPlayTimes = 214;
    static constexpr unsigned kDelayLabel = 215, kDelayMeasured = 216, kDelayNone = 217, kDelayFixed = 218,
                              kFixedDelay = 222;
    static constexpr unsigned kLoopLabel = 223, kLoopTimes = 219, kLoopWhileHeld = 220,
                              kLoopUntilPressed = 221;
    static constexpr unsigned kStartButton = 224, kStopButton = 225;
    static constexpr unsigned kCaptureNote = 226;
    static constexpr unsigned kUpButton = 229, kDownButton = 230, kDeleteEventButton = 231;
    static constexpr unsigned kEvents = 236, kSaveButton = 237;
    // Inserting events: where (after the selection or at the end), which kind (key, mouse button,
    // pause) with its value (the captured key, the button, the milliseconds), and the insert
    // buttons (the chosen kind; a pause).
    static constexpr unsigned kInsertWhere = 200;
    static constexpr unsigned kInsertKeyKind = 201, kInsertMouseKind = 202, kInsertDelayKind = 203;
    static constexpr unsigned kInsertKey = 204, kInsertDelay = 205, kInsertMouse = 206;
    static constexpr unsigned kInsertButton = 207, kInsertDelayButton = 228;
    // The event list's column headings.
    static constexpr unsigned kHeadName = 232, kHeadKind = 233, kHeadDelay = 234;
    // Mouse buttons as events: the virtual keys of the left, right and middle buttons.
    static constexpr int kVkLeftButton = 1, kVkRightButton = 2, kVkMiddleButton = 4;
    static constexpr int kMaxInsertDelay = 9999;

    using Poster = std::function<void(std::function<void()>)>;

    MacroPage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts, KeyCapture& capture,
              FileChooser& files, Poster post);
    ~MacroPage() override;

    void Build(vellum::MDialog& dialog, vellum::MControl& area) override;
    void ReloadTexts() override;
    long OnNotify(unsigned id, unsigned code, unsigned wParam, long lParam) override;
    void OnConnection(const ConnectionView& connection) override;
    void OnShown(bool shown) override;

    void LoadMacroList();
    void LoadMacro(int macro);
    void AddMacro();
    void DeleteSelectedMacro();
    // Adds a copy of the selected macro with its events.
    void CopyMacro();
    void StartRename();
    void FinishRename(int index);
    void SaveSettings();
    // Stores the event list as the selected macro's events; false (and the user told) on failure.
    bool SaveEvents();
    void MoveEvent(int step);
    void DeleteEvent();
    // Starts recording into the event list; false when the keys cannot be captured here.
    bool StartRecording();
    // Stops recording, releases held keys and stores the settings and the events.
    void StopRecording();
    bool Recording() const { return recording_.Active(); }

    // Writes the selected macro to a file the user chooses; tells the result.
    void ExportMacro();
    // Reads a macro file as a new macro, appended to the list (not selected); tells the result.
    void ImportMacro();

    // Shows the value field of the checked kind (key box, mouse button or delay).
    void ShowInsertKind();
    // Starts capturing one key into the key box; it ends with that key or when the box closes.
    bool StartKeyCapture();
    void StopKeyCapture();
    bool CapturingKey() const { return capturingKey_; }
    // The key the key box holds (0 when none).
    int InsertKeyValue() const { return insertKey_; }
    // Inserts the checked kind of event; false (and the user told) when its value is missing or
    // out of range, or it cannot be stored.
    bool InsertEvent();
    // Inserts a pause of the delay field's milliseconds.
    bool InsertDelay();

    int SelectedMacro() const;
    vellum::DListBox* List() const { return list_; }
    vellum::CRecordList* Events() const { return events_; }

private:
    template <typename T>
    T* Add(vellum::MControl& area, unsigned id, int left, int top, int right, int bottom);
    vellum::MControl* Control(unsigned id) const;
    void EnableControls(bool enabled);
    void ShowFailure(MacroResult result);
    void OnCaptured(const CapturedKey& key);
    void OnKeyForBox(const CapturedKey& key);
    void ShowNoCapture();
    // Inserts rows at the place combo 200 chooses, selects the last and stores the events.
    bool InsertRows(const std::vector<vellum::RecordItem>& rows);
    int CheckedInsertKind() const;
    void ApplyStep(const RecordStep& step);
    MacroRecord SettingsFromControls() const;

    ConfigStore& store_;
    KeyPageHost& host_;
    PagePrompts& prompts_;
    KeyCapture& capture_;
    FileChooser& files_;
    Poster post_;
    MacroBook book_;
    MacroRecording recording_;
    // Cleared when the page goes: keys posted by the capture before it stopped find it gone.
    std::shared_ptr<MacroPage*> self_;
    int languageId_ = 0;
    int deviceType_ = 0;
    bool capturingKey_ = false;
    int insertKey_ = 0;
    std::wstring insertKeyName_;

    PageControls controls_;
    vellum::DListBox* list_ = nullptr;
    vellum::CRecordList* events_ = nullptr;
};

} // namespace kw

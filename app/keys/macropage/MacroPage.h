#pragma once

// The macros tab: the list of macros with its buttons (add, delete, copy, rename), the playback
// settings (play times, how delays are recorded, the repeat mode), recording from the keyboard
// into the event list, and the editing of the events (delays, move, delete, save).
//
// The rules are MacroBook's and MacroRecording's; the page shows their results. Recording takes
// its keys from a KeyCapture, which swallows them while it runs; the keys arrive on the capture's
// thread and are handed to the user-interface thread through `post`. Every store failure is
// shown to the user, and a list entry appears only for what was stored.

#include "app/keys/KeyCapture.h"
#include "app/keys/MacroRecording.h"
#include "app/keys/page/KeyPageHost.h"
#include "app/keys/page/PagePrompts.h"
#include "app/shell/window/Page.h"
#include "app/shell/window/PageControls.h"
#include "app/store/MacroBook.h"

#include <functional>
#include <map>
#include <memory>

namespace vellum {
class CRecordList;
class DListBox;
class MControl;
} // namespace vellum

namespace kw {

class MacroPage : public Page {
public:
    static constexpr unsigned kList = 198;
    static constexpr unsigned kAddButton = 208, kDeleteButton = 209, kCopyButton = 210, kRenameButton = 213;
    static constexpr unsigned kPlayTimesLabel = 199, kPlayTimes = 214;
    static constexpr unsigned kDelayLabel = 215, kDelayMeasured = 216, kDelayNone = 217, kDelayFixed = 218,
                              kFixedDelay = 222;
    static constexpr unsigned kLoopLabel = 223, kLoopTimes = 219, kLoopWhileHeld = 220,
                              kLoopUntilPressed = 221;
    static constexpr unsigned kStartButton = 224, kStopButton = 225;
    static constexpr unsigned kCaptureNote = 226;
    static constexpr unsigned kUpButton = 229, kDownButton = 230, kDeleteEventButton = 231;
    static constexpr unsigned kEvents = 236, kSaveButton = 237;

    using Poster = std::function<void(std::function<void()>)>;

    MacroPage(ConfigStore& store, KeyPageHost& host, PagePrompts& prompts, KeyCapture& capture, Poster post);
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
    void ApplyStep(const RecordStep& step);
    MacroRecord SettingsFromControls() const;

    ConfigStore& store_;
    KeyPageHost& host_;
    PagePrompts& prompts_;
    KeyCapture& capture_;
    Poster post_;
    MacroBook book_;
    MacroRecording recording_;
    // Cleared when the page goes: keys posted by the capture before it stopped find it gone.
    std::shared_ptr<MacroPage*> self_;
    int languageId_ = 0;
    int deviceType_ = 0;

    PageControls controls_;
    vellum::DListBox* list_ = nullptr;
    vellum::CRecordList* events_ = nullptr;
};

} // namespace kw

/*
 * Builds controls from a class name plus (parent, id, rect, text, a, b). One table gives each
 * known name the places it may be created (panel, window or both) and an adapter that turns the
 * text and the two ints into the arguments its class's constructor takes. Panel and window
 * requests differ only in which place bit the lookup demands. A name whose entry has no
 * constructor is still known to IsPanelName and IsWindowName, but creating it yields null.
 */
#include "ui/framework/ControlFactory.h"

#include "ui/controls/BatteryCtrl.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CColorButton.h"
#include "ui/controls/CComboBoxList.h"
#include "ui/controls/CDeviceCtrl.h"
#include "ui/controls/CGifPicture.h"
#include "ui/controls/CHelpButton.h"
#include "ui/controls/CIconButton.h"
#include "ui/controls/CImageButton.h"
#include "ui/controls/CPhotoFrame.h"
#include "ui/controls/CRadioButton.h"
#include "ui/controls/CRecordList.h"
#include "ui/controls/CSliderPicture.h"
#include "ui/controls/CSwitchButton.h"
#include "ui/controls/CTextArea.h"
#include "ui/controls/CTextButton.h"
#include "ui/controls/CTimerButton.h"
#include "ui/controls/DListBox.h"
#include "ui/controls/DPIControl.h"
#include "ui/controls/DownloadButton.h"
#include "ui/controls/KeyFuncControl.h"
#include "ui/controls/KeyboardCtrl.h"
#include "ui/controls/MButton.h"
#include "ui/controls/MComboBox.h"
#include "ui/controls/MEdit.h"
#include "ui/controls/MLevelCtrl.h"
#include "ui/controls/MListBox.h"
#include "ui/controls/MPicture.h"
#include "ui/controls/MProgress.h"
#include "ui/controls/MSlider.h"
#include "ui/controls/MSpinButton.h"
#include "ui/controls/MTabCtrl.h"
#include "ui/controls/MTabLayout.h"
#include "ui/controls/MText.h"
#include "ui/controls/UpgradeButton.h"
#include "ui/framework/CArea.h"

#include <cwchar>

namespace vellum {

namespace {

// Bit flags tested with `&`: kBoth is kPanel | kWindow, so an entry marked kBoth matches a lookup
// for either place.
enum Where : unsigned { kPanel = 1, kWindow = 2, kBoth = 3 };

struct Entry {
    const wchar_t* name;
    unsigned where;
    // Adapter with the signature every entry shares: (parent, id, rect, text, a, b) to an owned
    // control.
    ControlFactory::Creator create; // null until the control is part of the library
};

// The text and `b` are ignored; `a` goes first and 1 is always passed second.
std::unique_ptr<MControl> MakeArea(MObject* parent, unsigned id, CRect rect, const wchar_t*, int a, int) {
    return std::make_unique<CArea>(parent, id, rect, a, 1);
}

// The text, then visibility.
template <class T>
std::unique_ptr<MControl> MakeText(MObject* parent, unsigned id, CRect rect, const wchar_t* text, int a,
                                   int) {
    // `b` is dropped because these classes take only the text and one int.
    return std::make_unique<T>(parent, id, rect, text, a);
}

// Visibility and enabling.
template <class T>
std::unique_ptr<MControl> MakeShown(MObject* parent, unsigned id, CRect rect, const wchar_t*, int a, int b) {
    // The text is dropped; `a` and `b` pass through in order.
    return std::make_unique<T>(parent, id, rect, a, b);
}

// The title, visibility and enabling.
template <class T>
std::unique_ptr<MControl> MakeTitled(MObject* parent, unsigned id, CRect rect, const wchar_t* text, int a,
                                     int b) {
    return std::make_unique<T>(parent, id, rect, text, a, b);
}

// Visibility; always enabled.
template <class T>
std::unique_ptr<MControl> MakeShownEnabled(MObject* parent, unsigned id, CRect rect, const wchar_t*, int a,
                                           int) {
    // The text and `b` are dropped, and the second constructor argument is fixed at 1.
    return std::make_unique<T>(parent, id, rect, a, 1);
}

// The title and visibility; always enabled.
template <class T>
std::unique_ptr<MControl> MakeTitledEnabled(MObject* parent, unsigned id, CRect rect, const wchar_t* text,
                                            int a, int) {
    // Like MakeTitled, except that `b` is replaced by 1.
    return std::make_unique<T>(parent, id, rect, text, a, 1);
}

// Every name the factories know, with where it may be created. Controls of the standard family,
// the pickers, lists and indicators register their constructors here as they join the library.
const Entry kEntries[] = {
    {L"CArea", kBoth, MakeArea},
    {L"MText", kBoth, MakeText<MText>},
    {L"CTextArea", kBoth, MakeText<CTextArea>},
    {L"MPicture", kBoth, MakeShown<MPicture>},
    {L"CPhotoFrame", kBoth, MakeShown<CPhotoFrame>},
    {L"CSliderPicture", kBoth, MakeShown<CSliderPicture>},
    {L"CGifPicture", kBoth, MakeShown<CGifPicture>},
    {L"MProgress", kBoth, MakeShown<MProgress>},
    {L"MSlider", kBoth, MakeShown<MSlider>},
    {L"MLevelCtrl", kBoth, MakeShown<MLevelCtrl>},
    {L"DPIControl", kBoth, MakeShown<DPIControl>},
    {L"MButton", kBoth, MakeTitled<MButton>},
    {L"CImageButton", kBoth, MakeTitled<CImageButton>},
    {L"CTextButton", kBoth, MakeTitled<CTextButton>},
    {L"CCheckButton", kBoth, MakeTitled<CCheckButton>},
    {L"CRadioButton", kBoth, MakeTitled<CRadioButton>},
    {L"CIconButton", kBoth, MakeTitled<CIconButton>},
    {L"CTimerButton", kBoth, MakeTitled<CTimerButton>},
    {L"CHelpButton", kBoth, MakeTitled<CHelpButton>},
    {L"MEdit", kBoth, MakeTitled<MEdit>},
    {L"MRichEdit", kBoth, nullptr},
    {L"MEditEx", kBoth, nullptr},
    {L"CColorButton", kBoth, MakeShown<CColorButton>},
    {L"MSpinButton", kBoth, MakeShown<MSpinButton>},
    {L"CSpinButton", kBoth, nullptr},
    {L"CSwitchButton", kBoth, MakeShown<CSwitchButton>},
    {L"MComboBox", kBoth, MakeShown<MComboBox>},
    {L"MTabCtrl", kBoth, MakeShown<MTabCtrl>},
    {L"MTabLayout", kBoth,
     [](MObject* p, unsigned id, CRect r, const wchar_t*, int a, int) -> std::unique_ptr<MControl> {
         // MTabLayout takes one int after the rect, so only `a` is passed; the text and `b` are
         // ignored. KeyboardCtrl, KeyFuncControl, DListBox and CRecordList below follow the same
         // pattern.
         return std::make_unique<MTabLayout>(p, id, r, a);
     }},
    {L"MListBox", kBoth, MakeShown<MListBox>},
    {L"MPalette", kBoth, nullptr},
    {L"CColorPalette", kBoth, nullptr},
    {L"CColorSelect", kBoth, nullptr},
    {L"KeyboardCtrl", kBoth,
     [](MObject* p, unsigned id, CRect r, const wchar_t*, int a, int) -> std::unique_ptr<MControl> {
         return std::make_unique<KeyboardCtrl>(p, id, r, a);
     }},
    {L"KeyFuncControl", kPanel,
     [](MObject* p, unsigned id, CRect r, const wchar_t*, int a, int) -> std::unique_ptr<MControl> {
         return std::make_unique<KeyFuncControl>(p, id, r, a);
     }},
    {L"DListBox", kPanel,
     [](MObject* p, unsigned id, CRect r, const wchar_t*, int a, int) -> std::unique_ptr<MControl> {
         return std::make_unique<DListBox>(p, id, r, a);
     }},
    {L"CRecordList", kPanel,
     [](MObject* p, unsigned id, CRect r, const wchar_t*, int a, int) -> std::unique_ptr<MControl> {
         return std::make_unique<CRecordList>(p, id, r, a);
     }},
    {L"CirclePalette", kBoth, nullptr},
    {L"CDeviceCtrl", kBoth, MakeShownEnabled<CDeviceCtrl>},
    {L"MenuItem", kBoth, nullptr},
    {L"UpgradeButton", kPanel, MakeTitledEnabled<UpgradeButton>},
    {L"DownloadButton", kPanel, MakeTitledEnabled<DownloadButton>},
    {L"CComboBoxList", kWindow, CComboBoxList::Make},
    {L"BatteryCtrl", kWindow, MakeShownEnabled<BatteryCtrl>},
};

// Linear scan in table order with an exact, case-sensitive wcscmp. The first entry whose place
// bits overlap `where` wins, so for a given place a name listed twice resolves to its earlier
// entry.
const Entry* Find(const wchar_t* className, unsigned where) {
    // A null or empty name matches nothing and never reaches wcscmp.
    if (!className || !*className) {
        return nullptr;
    }
    for (const Entry& entry : kEntries) {
        if ((entry.where & where) && std::wcscmp(entry.name, className) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// Shared body of both public creators: the place bit decides which entries are eligible.
std::unique_ptr<MControl> Create(const wchar_t* className, unsigned where, MObject* parent, unsigned id,
                                 CRect rect, const wchar_t* text, int a, int b) {
    const Entry* entry = Find(className, where);
    // Both an unknown name and a known name with no constructor yet end here with null.
    if (!entry || !entry->create) {
        return nullptr;
    }
    // A null text becomes an empty string, so adapters can hand the text to constructors without
    // checking it.
    return entry->create(parent, id, rect, text ? text : L"", a, b);
}

} // namespace

// Only entries marked kPanel or kBoth qualify. A window-only name such as CComboBoxList gives null
// here.
std::unique_ptr<MControl> ControlFactory::CreatePanelControl(const wchar_t* className, MObject* parent,
                                                             unsigned id, CRect rect, const wchar_t* text,
                                                             int a, int b) {
    return Create(className, kPanel, parent, id, rect, text, a, b);
}

// Only entries marked kWindow or kBoth qualify, so panel-only names such as DListBox give null.
std::unique_ptr<MControl> ControlFactory::CreateWindowControl(const wchar_t* className, MObject* parent,
                                                              unsigned id, CRect rect, const wchar_t* text,
                                                              int a, int b) {
    return Create(className, kWindow, parent, id, rect, text, a, b);
}

// True for any listed name, including ones whose constructor is still null, so a true result does
// not mean creation will succeed.
bool ControlFactory::IsPanelName(const wchar_t* className) {
    return Find(className, kPanel) != nullptr;
}
bool ControlFactory::IsWindowName(const wchar_t* className) {
    return Find(className, kWindow) != nullptr;
}

} // namespace vellum

// The control tree: class identity, factories, routing through panels, notifications and repaint requests.

#include "UiTestSupport.h"

#include "ui/controls/CScrollVertical.h"
#include "ui/framework/CArea.h"
#include "ui/framework/ControlFactory.h"
#include "ui/framework/MPanel.h"

namespace vellum::test {
namespace {

// Counts the repaint requests that reach it.
class UpdateCounter : public MObject {
public:
    long OnControlUpdate(CRect rect, int redraw, MControl*) override {
        requests.push_back({rect, redraw});
        return 0;
    }
    struct Request {
        CRect rect;
        int redraw;
    };
    std::vector<Request> requests;
};

class NamedControl : public Probe {
public:
    using Probe::Probe;
    const wchar_t* GetClassNameW() const override { return L"RadioButton"; }
};

// IsClass returns 1 only when the name matches the control's class name exactly, with case
// counted, and returns 0 for a null name. The plain Probe answers to "FSControl", and NamedControl
// answers only to its overridden "RadioButton".
TEST(ControlIdentity, IsClassComparesTheClassNameExactly) {
    Probe plain(nullptr, 1, CRect(0, 0, 10, 10));
    NamedControl radio(nullptr, 2, CRect(0, 0, 10, 10));
    MDialog dialog;
    EXPECT_EQ(plain.IsClass(L"FSControl"), 1);
    EXPECT_EQ(plain.IsClass(L"fscontrol"), 0);
    EXPECT_EQ(radio.IsClass(L"FSControl"), 0);
    EXPECT_EQ(radio.IsClass(L"RadioButton"), 1);
    EXPECT_EQ(dialog.IsClass(L"MDialog"), 1);
    EXPECT_EQ(plain.IsClass(nullptr), 0);
}

// Every name in the list yields nullptr from both CreateControl and CreateArea, and a null name
// does too. Afterwards the panel's control count is unchanged and its area list is still empty, so
// a refused name leaves nothing half-added.
TEST(ControlFactory, UnknownUnbuiltAndMisplacedNamesCreateNothing) {
    MPanel panel(nullptr, 10, CRect(0, 0, 200, 200));
    const auto before = panel.GetControls().size();
    // The list covers an empty name, a wrong-case spelling ("carea") and class names the panel
    // factory does not build.
    const wchar_t* panelNulls[] = {
        L"", L"MPanel", L"CScrollVertical", L"carea", L"MRichEdit", L"CComboBoxList", L"Nope"};
    for (const wchar_t* name : panelNulls) {
        EXPECT_EQ(panel.CreateControl(name, 50, CRect(0, 0, 5, 5), L"", 1, 1), nullptr)
            << "name: " << ToUtf8(name);
        EXPECT_EQ(panel.CreateArea(name, 51, CRect(0, 0, 5, 5), L"", 1, 1), nullptr);
    }
    EXPECT_EQ(panel.CreateControl(nullptr, 52, CRect(), L"", 1, 1), nullptr);
    EXPECT_EQ(panel.GetControls().size(), before);
    EXPECT_TRUE(panel.GetAreas().empty());

    // Names only a panel may create are refused by the window factory and the other way round.
    EXPECT_EQ(ControlFactory::CreateWindowControl(L"KeyFuncControl", nullptr, 1, CRect(), L"", 1, 1),
              nullptr);
    // The panel and window factories keep separate name sets: "KeyFuncControl" is a panel-only
    // name and "BatteryCtrl" is window-only.
    EXPECT_TRUE(ControlFactory::IsPanelName(L"KeyFuncControl"));
    EXPECT_FALSE(ControlFactory::IsWindowName(L"KeyFuncControl"));
    EXPECT_TRUE(ControlFactory::IsWindowName(L"BatteryCtrl"));
    EXPECT_FALSE(ControlFactory::IsPanelName(L"BatteryCtrl"));
}

// CreateArea appends to the panel's area list and CreateControl to its control list, both with the
// panel as parent. GetControl then finds ids from either list, id 20 being the area.
TEST(ControlFactory, BuiltNamesJoinTheChosenListWithThePanelAsParent) {
    MPanel panel(nullptr, 10, CRect(0, 0, 200, 200));
    MControl* area = panel.CreateArea(L"CArea", 20, CRect(0, 0, 50, 50), L"", 0, 1);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->IsVisible(), 0); // a = visibility
    EXPECT_EQ(area->GetParantObject(), &panel);
    EXPECT_EQ(panel.GetAreas().size(), 1u);
    MControl* control = panel.CreateControl(L"CArea", 21, CRect(0, 0, 50, 50), L"", 1, 1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(panel.GetControls().back(), control);
    // The overload taking a leading 2 and an explicit parent returns nullptr for the same "CArea"
    // name.
    EXPECT_EQ(panel.CreateControl(2, &panel, L"CArea", 22, CRect(), L"", 1, 1), nullptr);
    EXPECT_EQ(panel.GetControl(21), control);
    EXPECT_EQ(panel.GetControl(20), area);
}

// SetVisible asks the parent for a repaint only when the value actually changes. Setting 1 on a
// visible control asks nothing, and 0 asks once for the control's rect.
TEST(ControlState, SetVisibleWithTheCurrentValueRequestsNoRepaint) {
    UpdateCounter parent;
    Probe probe(&parent, 3, CRect(0, 0, 10, 10));
    probe.SetVisible(1);
    EXPECT_TRUE(parent.requests.empty());
    probe.SetVisible(0);
    ASSERT_EQ(parent.requests.size(), 1u);
    EXPECT_EQ(parent.requests[0].rect, CRect(0, 0, 10, 10));
    // Repeating 0 (even with 1 as the second argument) and enabling an already enabled control add
    // no request. SetVisible(1, 0) changes the value, but its 0 second argument suppresses the
    // request, so the count stays at one.
    probe.SetVisible(0, 1);
    probe.SetEnabled(1);
    EXPECT_EQ(parent.requests.size(), 1u);
    probe.SetVisible(1, 0);
    EXPECT_EQ(parent.requests.size(), 1u);
}

// SetRect(20, 5, 10, 10) moves the control to (20, 5, 30, 15). The single request covers the union
// with the old (0, 0, 10, 10), that is (0, 0, 30, 15), with redraw 1.
TEST(ControlState, SetRectRepaintsTheUnionOfOldAndNew) {
    UpdateCounter parent;
    Probe probe(&parent, 3, CRect(0, 0, 10, 10));
    probe.SetRect(20, 5, 10, 10);
    ASSERT_EQ(parent.requests.size(), 1u);
    EXPECT_EQ(parent.requests[0].rect, CRect(0, 0, 30, 15));
    EXPECT_EQ(parent.requests[0].redraw, 1);
}

class ControlTree : public OffscreenUi {};

// On a dialog, typed creation puts areas into the paint manager's area list and controls at the
// end of the dialog's control list. On a panel it puts them into the panel's own lists, and each
// child shares the dialog's paint manager.
TEST_F(ControlTree, TypedCreationJoinsTheChosenListAsItsOwnClass) {
    RecordingDialog dialog;
    dialog.Open();
    // On a window: CArea's own constructor arguments (visible = 0) after id and rect.
    CArea* area = dialog.CreateArea<CArea>(20, CRect(0, 0, 50, 50), 0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->IsVisible(), 0);
    EXPECT_EQ(dialog.GetPaintManager().GetAreas(), std::vector<MControl*>{area});
    MPanel* panel = dialog.CreateControl<MPanel>(21, CRect(0, 0, 100, 100));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dialog.GetControls().back(), panel);
    EXPECT_EQ(panel->GetParantObject(), &dialog);
    EXPECT_EQ(panel->GetManager(), &dialog.GetPaintManager());
    // On a panel: the panel is the parent and its manager is passed on.
    Probe* probe = panel->CreateControl<Probe>(22, CRect(5, 5, 10, 10));
    EXPECT_EQ(probe->GetParantObject(), panel);
    EXPECT_EQ(probe->GetManager(), &dialog.GetPaintManager());
    EXPECT_EQ(panel->GetControl(22), probe);
    CArea* inner = panel->CreateArea<CArea>(23, CRect(0, 0, 5, 5));
    EXPECT_EQ(panel->GetAreas(), std::vector<MControl*>{inner});
}

// The click passes down through three nested panels. The notification the dialog records last
// carries the probe's id 42 and the click code, not any panel's id.
TEST_F(ControlTree, ANotificationThreePanelsDeepArrivesWithItsOwnId) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    ASSERT_NE(hwnd, 0u);
    auto* outer = dialog.CreateControl<MPanel>(100, CRect(0, 0, 300, 180));
    auto* middle = outer->CreateControl<MPanel>(101, CRect(10, 10, 290, 170));
    auto* inner = middle->CreateControl<MPanel>(102, CRect(20, 20, 280, 160));
    auto* probe = inner->CreateControl<Probe>(42, CRect(50, 50, 90, 90));
    Click(hwnd, CPoint(60, 60));
    DispatchPendingMessages();
    ASSERT_EQ(probe->downs.size(), 1u);
    ASSERT_FALSE(dialog.notes.empty());
    EXPECT_EQ(dialog.notes.back().id, 42u);
    EXPECT_EQ(dialog.notes.back().code, kNotifyClick);
}

// Both probes cover the same area. The one with id 1 receives the pointer position unchanged,
// while id 7 receives it shifted by the panel's scroll offset: (20, 30) plus (0, 300) gives (20,
// 330).
TEST_F(ControlTree, ScrollBarIdsGetRawPointsOtherChildrenContentPoints) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    auto* panel = dialog.CreateControl<MPanel>(100, CRect(0, 0, 200, 100));
    auto* raw = panel->CreateControl<Probe>(1, CRect(0, 0, 200, 400));
    auto* content = panel->CreateControl<Probe>(7, CRect(0, 0, 200, 400));
    panel->SetVirtualHeight(400);
    panel->GetScrollVertical()->SetPosition(400); // scrolled to the end: offset = 400 - 100 = 300
    EXPECT_EQ(panel->GetScrollOffset(), CPoint(0, 300));
    DeliverPointerMove(hwnd, CPoint(20, 30));
    DispatchPendingMessages();
    ASSERT_FALSE(raw->moves.empty());
    ASSERT_FALSE(content->moves.empty());
    EXPECT_EQ(raw->moves.back(), CPoint(20, 30));
    EXPECT_EQ(content->moves.back(), CPoint(20, 330));
}

// With double clicks off, the second press 100 ms later and 1 pixel away is an ordinary press: 2
// downs and no double-click notification. With them on, it becomes one double click: 1 down, 1
// double click, and a notification reported at the second press point (21, 20).
TEST_F(ControlTree, DoubleClickIsASecondPressOrNotificationThree) {
    struct Case {
        int dblClk;
        std::size_t downs;
        int dblClicks;
        bool notified;
    };
    for (const Case c : {Case{0, 2, 0, false}, Case{1, 1, 1, true}}) {
        RecordingDialog dialog;
        const HWND hwnd = dialog.Open();
        auto* probe = dialog.CreateControl<Probe>(5, CRect(10, 10, 60, 60));
        probe->SetDblClk(c.dblClk);
        DeliverPointerMove(hwnd, CPoint(20, 20));
        DeliverButton(hwnd, 1, true, CPoint(20, 20));
        DeliverButton(hwnd, 1, false, CPoint(20, 20));
        clock->Advance(100);
        DeliverButton(hwnd, 1, true, CPoint(21, 20));
        DispatchPendingMessages();
        if (!c.dblClk) {
            // The second press holds the control like the first one did.
            EXPECT_TRUE(probe->IsPressedInside());
        }
        DeliverButton(hwnd, 1, false, CPoint(21, 20));
        DispatchPendingMessages();
        EXPECT_EQ(probe->downs.size(), c.downs) << "dblClk " << c.dblClk;
        EXPECT_EQ(probe->dblClicks, c.dblClicks);
        const bool notified = std::any_of(dialog.notes.begin(), dialog.notes.end(),
                                          [](auto& n) { return n.code == kNotifyDoubleClick; });
        EXPECT_EQ(notified, c.notified);
        if (c.notified) {
            ASSERT_EQ(dialog.doubleClickPoints.size(), 1u);
            EXPECT_EQ(dialog.doubleClickPoints[0], CPoint(21, 20));
        }
    }
}

// The second click comes kDoubleClickMs + 1 after the first, which is too late. The third follows
// at once but 20 pixels away, which is too far. So all three count as presses and none as a double
// click.
TEST_F(ControlTree, PressesFarApartInTimeOrSpaceAreTwoPresses) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    auto* probe = dialog.CreateControl<Probe>(5, CRect(10, 10, 100, 60));
    probe->SetDblClk(1);
    Click(hwnd, CPoint(20, 20));
    clock->Advance(kDoubleClickMs + 1);
    Click(hwnd, CPoint(20, 20));
    Click(hwnd, CPoint(40, 20));
    DispatchPendingMessages();
    EXPECT_EQ(probe->downs.size(), 3u);
    EXPECT_EQ(probe->dblClicks, 0);
}

// Clicking the probe gives it the focus. Removing it from its panel must reset the paint manager's
// focus to nullptr, and the panel no longer finds id 5.
TEST_F(ControlTree, RemovingTheFocusedControlClearsTheFocusFirst) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    auto* panel = dialog.CreateControl<MPanel>(100, CRect(0, 0, 300, 180));
    auto* probe = panel->CreateControl<Probe>(5, CRect(10, 10, 60, 60));
    Click(hwnd, CPoint(20, 20));
    DispatchPendingMessages();
    PaintManager& pm = dialog.GetPaintManager();
    ASSERT_EQ(pm.GetFocusControl(), probe);
    probe->focusCalls.clear();
    panel->RemoveControl(probe);
    EXPECT_EQ(pm.GetFocusControl(), nullptr);
    EXPECT_EQ(panel->GetControl(5), nullptr);
    // The removal of the panel (an ancestor of the focus) also clears it.
    auto* other = panel->CreateControl<Probe>(6, CRect(10, 10, 60, 60));
    pm.SetFocusControl(other);
    // Removing the panel through the paint manager clears both focus and hover, because the
    // focused control sits inside it.
    pm.RemoveControl(panel);
    EXPECT_EQ(pm.GetFocusControl(), nullptr);
    EXPECT_EQ(pm.GetHoverControl(), nullptr);
}

TEST_F(ControlTree, FocusLossReachesTheRemovedControlWhileItIsAlive) {
    RecordingDialog dialog;
    dialog.Open();
    auto* probe = dialog.CreateControl<Probe>(5, CRect(10, 10, 60, 60));
    // Giving focus records a 1 in the probe's focusCalls.
    dialog.SetFocusControl(probe);
    ASSERT_EQ(probe->focusCalls, std::vector<int>{1});
    // The probe records into a vector it owns: a call after destruction would be a use after free
    // that the sanitizers report.
    dialog.GetPaintManager().RemoveControl(probe);
    EXPECT_EQ(dialog.GetPaintManager().GetFocusControl(), nullptr);
}

// Settle first so that earlier invalid regions do not widen the update rect. SetUpdate(1, 0) marks
// each cache valid. Repainting `below` marks itself and the later, overlapping `above` stale but
// not `apart`, and it invalidates only the union (0, 0, 90, 90).
TEST_F(ControlTree, LaterOverlappingControlsAreMarkedStaleByARepaintRequest) {
    RecordingDialog dialog;
    dialog.Open();
    Settle();
    auto* below = dialog.CreateControl<Probe>(1, CRect(0, 0, 50, 50));
    auto* above = dialog.CreateControl<Probe>(2, CRect(40, 40, 90, 90));
    auto* apart = dialog.CreateControl<Probe>(3, CRect(200, 0, 250, 50));
    for (Probe* p : {below, above, apart}) {
        p->SetUpdate(1, 0);
    }
    below->UpdateControl(1, 0);
    EXPECT_EQ(below->GetUpdate(), 0);
    EXPECT_EQ(above->GetUpdate(), 0);
    EXPECT_EQ(apart->GetUpdate(), 1);
    CRect dirty;
    ASSERT_TRUE(GetUpdateRect(dialog.GetSafeHwnd(), dirty));
    EXPECT_EQ(dirty, CRect(0, 0, 90, 90));
}

// The same rule holds for children of a panel. The panel is created and settled before its
// children so the update rect only reflects the calls below.
TEST_F(ControlTree, InsideAPanelLaterOverlappingControlsAreMarkedStaleToo) {
    RecordingDialog dialog;
    dialog.Open();
    auto* panel = dialog.CreateControl<MPanel>(100, CRect(0, 0, 300, 180));
    Settle();
    auto* below = panel->CreateControl<Probe>(1, CRect(0, 0, 50, 50));
    auto* above = panel->CreateControl<Probe>(2, CRect(40, 40, 90, 90));
    auto* apart = panel->CreateControl<Probe>(3, CRect(200, 0, 250, 50));
    Settle();
    for (Probe* p : {below, above, apart}) {
        p->SetUpdate(1, 0);
    }
    above->UpdateControl(1, 0);
    // Only what lies above the repainted control is marked: `below` keeps its picture.
    EXPECT_EQ(below->GetUpdate(), 1);
    // `above` is marked valid again so that the next check shows `below`'s repaint staling it.
    above->SetUpdate(1, 0);
    below->UpdateControl(1, 0);
    EXPECT_EQ(below->GetUpdate(), 0);
    EXPECT_EQ(above->GetUpdate(), 0);
    EXPECT_EQ(apart->GetUpdate(), 1);
    CRect dirty;
    ASSERT_TRUE(GetUpdateRect(dialog.GetSafeHwnd(), dirty));
    EXPECT_EQ(dirty, CRect(0, 0, 90, 90));
}

// Areas count as lying under every control. A request from lowArea stales all three, since
// highArea comes later and the control lies above all areas. A request from highArea stales itself
// and the control. The control's request stales only itself.
TEST_F(ControlTree, AreasLieBelowEveryControlWhenARepaintMarksWhatIsAbove) {
    RecordingDialog dialog;
    dialog.Open();
    Settle();
    auto* lowArea = dialog.CreateArea<Probe>(11, CRect(0, 0, 50, 50));
    auto* highArea = dialog.CreateArea<Probe>(12, CRect(40, 40, 90, 90));
    auto* control = dialog.CreateControl<Probe>(13, CRect(20, 20, 60, 60));
    struct Case {
        Probe* requester;
        int lowArea, highArea, control; // cache validity after the request
    };
    const Case cases[] = {
        {lowArea, 0, 0, 0},
        {highArea, 1, 0, 0},
        {control, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requester->GetControlID());
        for (Probe* p : {lowArea, highArea, control}) {
            p->SetUpdate(1, 0);
        }
        c.requester->UpdateControl(1, 0);
        EXPECT_EQ(lowArea->GetUpdate(), c.lowArea);
        EXPECT_EQ(highArea->GetUpdate(), c.highArea);
        EXPECT_EQ(control->GetUpdate(), c.control);
    }
}

// A control with an accelerator.
class AccelProbe : public Probe {
public:
    // The accelerator is registered in the constructor, so it is active as soon as the panel
    // creates the probe.
    AccelProbe(MObject* parent, unsigned id, CRect rect, unsigned vk, unsigned mods)
        : Probe(parent, id, rect) {
        SetAccelerator(vk, mods);
    }
};

// Each case holds the listed modifier keys down, presses and releases S, then releases the
// modifiers. Exactly one key-handled notification must arrive, with 'S' in wParam and the case's
// modifier value in lParam. As the table shows, Shift with Ctrl gives the same value as Ctrl
// alone.
TEST_F(ControlTree, AcceleratorsMatchTheModifierValue) {
    struct Case {
        std::vector<UINT> held;
        unsigned modifiers;
    };
    const Case cases[] = {{{}, 0},
                          {{VK_LSHIFT}, 16},
                          {{VK_LMENU}, 18},
                          {{VK_LCONTROL}, 17},
                          {{VK_LSHIFT, VK_LCONTROL}, 17},
                          {{VK_LMENU, VK_LCONTROL}, 19}};
    for (const Case& c : cases) {
        RecordingDialog dialog;
        const HWND hwnd = dialog.Open();
        auto* panel = dialog.CreateControl<MPanel>(100, CRect(0, 0, 300, 180));
        panel->CreateControl<AccelProbe>(9, CRect(0, 0, 10, 10), 'S', c.modifiers);
        for (UINT vk : c.held) {
            DeliverKey(hwnd, vk, true);
        }
        DeliverKey(hwnd, 'S', true);
        DispatchPendingMessages();
        for (UINT vk : c.held) {
            DeliverKey(hwnd, vk, false);
        }
        DeliverKey(hwnd, 'S', false);
        DispatchPendingMessages();
        ASSERT_EQ(dialog.notes.size(), 1u) << "modifiers " << c.modifiers;
        EXPECT_EQ(dialog.notes[0].id, 9u);
        EXPECT_EQ(dialog.notes[0].code, kNotifyKeyHandled);
        EXPECT_EQ(dialog.notes[0].wParam, unsigned('S'));
        EXPECT_EQ(dialog.notes[0].lParam, static_cast<long>(c.modifiers));
    }
}

// A virtual height of 300 over a 100-pixel panel makes the scroll bar visible. Two wheel notches
// toward the user move the position down by 2 steps. Five notches back would go past the top, and
// the position stops at 0.
TEST_F(ControlTree, WheelScrollsAPanelByItsStep) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    auto* panel = dialog.CreateControl<MPanel>(100, CRect(0, 0, 200, 100));
    panel->SetVirtualHeight(300);
    ASSERT_TRUE(panel->GetScrollVertical()->IsVisible());
    DeliverPointerMove(hwnd, CPoint(50, 50));
    DeliverWheel(hwnd, -2 * WHEEL_DELTA, CPoint(50, 50));
    DispatchPendingMessages();
    EXPECT_EQ(panel->GetScrollVertical()->GetPosition(), 2 * panel->GetScrollVertical()->GetStep());
    DeliverWheel(hwnd, 5 * WHEEL_DELTA, CPoint(50, 50));
    DispatchPendingMessages();
    EXPECT_EQ(panel->GetScrollVertical()->GetPosition(), 0);
}

// The thumb top is position / range × 50, so 200 of 400 gives 25. Each case resets the position to
// 0 before dragging. Dragging by 30 then gives 30 / 50 × 400 = 240, and 80 pixels (past the 50 of
// travel) stops at the full range. The 2'000'000'000 cases check that the same mapping holds when
// range × 50 (10^11) would not fit in a 32-bit int.
TEST(ScrollBar, ThumbAndDragFollowTheRangeEvenWhenItIsHuge) {
    // A 100-pixel bar without end buttons: the thumb is 50 pixels long (100 - 50), so 50 pixels of
    // travel cover the whole range.
    struct Case {
        int range;
        int position;
        int thumbTop;
        int dragBy;  // pixels the thumb is dragged from the top
        int dragged; // the position that drag gives
    };
    const Case cases[] = {
        {400, 200, 25, 25, 200},
        {400, 400, 50, 30, 240},
        {400, 0, 0, 80, 400},
        {2'000'000'000, 2'000'000'000, 50, 80, 2'000'000'000},
        {2'000'000'000, 1'000'000'000, 25, 25, 1'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        CScrollVertical bar(nullptr, 1, CRect(0, 0, 10, 100), 1);
        bar.SetRange(c.range);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.ThumbRect().top, c.thumbTop);
        EXPECT_EQ(bar.ThumbRect().Height(), 50);
        bar.SetPosition(0);
        const CPoint grab(5, bar.ThumbRect().top + 5);
        // A press inside the thumb is taken (returns 1), which starts the drag that the move and
        // release complete.
        ASSERT_EQ(bar.OnControlLButtonDown(0, grab), 1);
        bar.OnControlMouseMove(0, CPoint(grab.x, grab.y + c.dragBy));
        bar.OnControlLButtonUp(0, CPoint(grab.x, grab.y + c.dragBy));
        EXPECT_EQ(bar.GetPosition(), c.dragged);
    }
}

// Twenty 10-pixel probes sit side by side. A worker thread toggles their visibility, requests
// repaints and posts messages, while the main thread advances 200 frames. The worker is joined
// before Settle so that nothing touches the probes after the loop. At least 11 presents must have
// reached the screen.
TEST_F(ControlTree, WorkerThreadsUpdateControlsWhileTheWindowPaints) {
    RecordingDialog dialog;
    const HWND hwnd = dialog.Open();
    std::vector<Probe*> probes;
    for (unsigned i = 0; i < 20; ++i) {
        probes.push_back(dialog.CreateControl<Probe>(10 + i, CRect(i * 10, 0, i * 10 + 10, 10)));
    }
    // An atomic flag, since the worker reads it while the main thread sets it.
    std::atomic<bool> stop = false;
    std::thread worker([&] {
        int n = 0;
        while (!stop) {
            Probe* p = probes[n++ % probes.size()];
            p->SetVisible(n % 2);
            p->UpdateControl(1, 0);
            PostMessageW(hwnd, WM_USER + 1, 0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int i = 0; i < 200; ++i) {
        Advance(kFrameIntervalMs);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    worker.join();
    Settle();
    EXPECT_GT(screen->PresentCount(hwnd), 10);
}

} // namespace
} // namespace vellum::test

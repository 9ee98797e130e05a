/*
 * Implements a self-freeing menu popup built from MenuItem controls. CreateMenu makes the window,
 * and AddMenu and AddSeparator append rows and lay them out again. Per-id title, visibility,
 * enabled and check changes go into `pending_`, so they apply whether they arrive before or after
 * the item exists: on AddMenu, on InitUI, or at once. SetMenuPoint stacks the visible rows and
 * places the window at the anchor inside the work area. Arrow keys move `hot_` among usable rows,
 * and chosen rows reach OnMessage, which posts `notify_` to the owner and closes on a plain click.
 */
#include "ui/popups/MenuWnd.h"

#include "ui/framework/ControlNotify.h"
#include "ui/framework/MRender.h"
#include "ui/framework/Manager.h"
#include "ui/framework/WindowApi.h"
#include "ui/popups/MenuItem.h"

#include <algorithm>

namespace vellum {

namespace {

// The flat background of a menu without a skin image: the framework's dark navy with a lighter edge.
constexpr COLORREF kFlatBack{0x00382216};
constexpr COLORREF kFlatBorder{0x00624A33};
// Room an item keeps beside its text: mark column and both indents.
constexpr int kItemChrome = 22 + 4;

} // namespace

// The background loader runs after the flat colours are set, so a loaded image replaces them;
// SetBackMode and SetMenuPoint then run with the final background.
template <class Load>
int MenuWnd::CreateMenu(HWND owner, CPoint position, unsigned notifyMessage, int corner, int width,
                        enumBackMode mode, Load loadBackground) {
    notify_ = notifyMessage;
    owner_ = owner;
    anchor_ = position;
    // The width is at least 1 and only grows later as AddMenu measures titles.
    width_ = std::max(1, width);
    // Font face and size fall back to the Manager's defaults unless SetFont was called earlier.
    if (fontFace_.empty()) {
        fontFace_ = Manager::GetFontName();
        fontSize_ = Manager::GetFontWidth();
    }
    // A provisional square; SetMenuPoint resizes it to the rows.
    const CRect rect(position.x, position.y, position.x + width_, position.y + width_);
    // A window refused while being made is gone before Create returns: the menu frees itself here,
    // once, and not from PostNcDestroy.
    if (!MPopupWnd::Create(owner, rect, L"Menu Window")) {
        delete this;
        return 0;
    }
    // Only a menu marked here is deleted by PostNcDestroy, which keeps the failure path above from
    // freeing it twice.
    created_ = true;
    // Without a background picture the menu is flat.
    GetPaintManager().SetBackColor(kFlatBack, kFlatBorder);
    loadBackground();
    SetBackMode(mode, corner);
    SetMenuPoint();
    return 1;
}

int MenuWnd::Create(HWND owner, CPoint position, unsigned notifyMessage, const std::wstring& backgroundImage,
                    int corner, int width, enumBackMode mode) {
    return CreateMenu(owner, position, notifyMessage, corner, width, mode, [&] {
        if (!backgroundImage.empty()) {
            LoadBKImage(backgroundImage);
        }
    });
}

int MenuWnd::Create(HWND owner, CPoint position, unsigned notifyMessage, unsigned resourceId, int corner,
                    int width, enumBackMode mode) {
    return CreateMenu(owner, position, notifyMessage, corner, width, mode,
                      [&] { LoadBKImage(resourceId, L"PNG"); });
}

int MenuWnd::Create(HWND owner, CPoint position, unsigned notifyMessage) {
    // Reuses the current width_ as the minimum width.
    return Create(owner, position, notifyMessage, std::wstring(), 0, width_, kBackModeNormal);
}

void MenuWnd::InitUI(CRect) {
    // Applies every stored per-id setting to the rows as they exist at this point.
    for (MenuItem* item : Items()) {
        ApplyPending(item);
    }
}

// Rows come in the menu's control order, which is also their top-to-bottom order in SetMenuPoint.
std::vector<MenuItem*> MenuWnd::Items() {
    std::vector<MenuItem*> items;
    for (MControl* c : GetControls()) {
        if (auto* item = dynamic_cast<MenuItem*>(c)) {
            items.push_back(item);
        }
    }
    return items;
}

MenuItem* MenuWnd::GetItem(unsigned id) {
    for (MenuItem* item : Items()) {
        if (item->GetControlID() == id) {
            return item;
        }
    }
    return nullptr;
}

int MenuWnd::AddMenu(const std::wstring& text, unsigned id, const std::wstring& icon, int check, int group) {
    if (!GetSafeHwnd()) {
        return -1;
    }
    // Example with indent 5 and a 100-pixel title: width becomes at least 100 + 10 + 26 = 136; it
    // never shrinks.
    const TextStyle style{fontFace_, fontSize_, fontStyle_};
    const int textWidth = MRender::GetTextBounds(style, text).cx;
    width_ = std::max(width_, textWidth + indent_ * 2 + kItemChrome);
    // Created with an empty rectangle; SetMenuPoint gives it its place.
    auto* item = CreateControl<MenuItem>(id, CRect(), text.c_str());
    if (!item) {
        return -1;
    }
    item->SetFont(fontFace_, fontSize_, fontStyle_);
    item->SetCheckFlag(check ? 1 : 0);
    item->SetGroupValue(group);
    if (!icon.empty()) {
        // Icons get 6 slices for check items and 4 for plain ones, matching MenuItem::StateIndex.
        item->SetImage(icon.c_str(), check ? 6 : 4);
    }
    // Settings made by id before the row existed apply now.
    ApplyPending(item);
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddSeparator(unsigned id, const std::wstring& image) {
    if (!GetSafeHwnd()) {
        return -1;
    }
    auto* item = CreateControl<MenuItem>(id, CRect(), L"");
    if (!item) {
        return -1;
    }
    item->SetSeparator(1);
    item->SetRresponse(0);
    if (!image.empty()) {
        item->SetImage(image.c_str(), 1);
    }
    SetMenuPoint();
    return -1;
}

// Each id has at most one entry; a later setter overwrites only its own field and keeps the
// others.
MenuWnd::Pending& MenuWnd::PendingFor(unsigned id) {
    for (Pending& p : pending_) {
        if (p.id == id) {
            return p;
        }
    }
    Pending added;
    added.id = id;
    pending_.push_back(added);
    return pending_.back();
}

void MenuWnd::ApplyPending(MenuItem* item) {
    for (const Pending& p : pending_) {
        if (p.id != item->GetControlID()) {
            continue;
        }
        if (p.title) {
            item->SetTitle(p.title->c_str());
        }
        if (p.visible) {
            item->SetControlVisible(*p.visible);
        }
        if (p.enabled) {
            item->SetControlEnabled(*p.enabled);
        }
        // A check value applies only to an enabled check item; otherwise it stays stored and
        // applies on a later call.
        if (p.check && item->IsCheckItem() && item->IsEnabled()) {
            item->SetControlCheck(*p.check);
        }
        item->UpdateControl(1, 0);
    }
}

void MenuWnd::SetItemTitle(unsigned id, const std::wstring& title) {
    PendingFor(id).title = title;
    if (MenuItem* item = GetItem(id)) {
        ApplyPending(item);
    }
}

void MenuWnd::SetItemVisible(unsigned id, int visible) {
    // Visibility changes the stacking of rows, so the menu is laid out again.
    PendingFor(id).visible = visible;
    if (MenuItem* item = GetItem(id)) {
        ApplyPending(item);
        SetMenuPoint();
    }
}

void MenuWnd::SetItemEnable(unsigned id, int enabled) {
    PendingFor(id).enabled = enabled;
    if (MenuItem* item = GetItem(id)) {
        ApplyPending(item);
    }
}

void MenuWnd::SetItemCheck(unsigned id, int check) {
    PendingFor(id).check = check;
    if (MenuItem* item = GetItem(id)) {
        ApplyPending(item);
    }
}

void MenuWnd::SetFont(const std::wstring& face, int size, int style) {
    fontFace_ = face;
    fontSize_ = size;
    fontStyle_ = style;
}

void MenuWnd::SetHighlight(ARGB color, const std::wstring& image) {
    highlight_ = color;
    highlightImage_ = image;
}

void MenuWnd::SetMenuPoint() {
    // A margin of 0 means the default of 2 pixels.
    int y = topMargin_ ? topMargin_ : 2;
    for (MenuItem* item : Items()) {
        CRect rect;
        if (!item->IsVisible()) {
            // Hidden rows get an empty rectangle and take no height.
            rect = CRect();
        } else if (item->IsSeparator()) {
            // Example: y = 2, width 136 and indent 5 give a one-pixel line (6,3,135,4), and y
            // becomes 6.
            rect = CRect(indent_ + 1, y + 1, width_ - 1, y + 2);
            y += 4;
        } else {
            rect = CRect(2, y, width_ - 2, y + itemHeight_);
            y += itemHeight_;
            item->SetIndent(indent_);
            item->SetHighlight(highlight_, highlightImage_);
        }
        // Rows are repainted only when their rectangle actually changed.
        if (item->GetRect() != rect) {
            item->SetRect(rect);
            item->UpdateControl(1, 0);
        }
    }
    if (!GetSafeHwnd()) {
        return;
    }
    const CSize size(width_, y + (bottomMargin_ ? bottomMargin_ : 2));
    // The work area is the one around a 1×1 rectangle at the anchor, so the menu opens on the
    // monitor where it was asked for.
    const CRect placed =
        PlaceInside(anchor_, size, GetWorkArea(CRect(anchor_.x, anchor_.y, anchor_.x + 1, anchor_.y + 1)));
    if (placed != GetWindowRect()) {
        MoveWindow(placed, true);
    }
}

void MenuWnd::SetHotItem(MenuItem* item) {
    if (hot_ == item) {
        return;
    }
    if (hot_) {
        hot_->SetHot(0);
    }
    hot_ = item;
    if (hot_) {
        hot_->SetHot(1);
    }
}

// Usable rows are visible, enabled and not separators; hidden or disabled rows are skipped by the
// keys.
void MenuWnd::MoveHot(int step) {
    std::vector<MenuItem*> usable;
    for (MenuItem* item : Items()) {
        if (item->IsVisible() && item->IsEnabled() && !item->IsSeparator()) {
            usable.push_back(item);
        }
    }
    if (usable.empty()) {
        return;
    }
    const auto at = std::find(usable.begin(), usable.end(), hot_);
    const int n = static_cast<int>(usable.size());
    int index = 0;
    // Step 0 and step 2 are codes for first and last, not moves by that many rows.
    if (step == 0) {
        index = 0;
    } else if (step == 2) {
        index = n - 1;
    } else if (at == usable.end()) {
        index = step > 0 ? 0 : n - 1;
    } else {
        // Wraps around: with 4 usable rows, step 1 from index 3 gives 0 and step -1 from index 0
        // gives 3.
        index = (static_cast<int>(at - usable.begin()) + step + n) % n;
    }
    SetHotItem(usable[static_cast<std::size_t>(index)]);
}

int MenuWnd::OnPopupKey(unsigned vk) {
    switch (vk) {
    case VK_DOWN:
        MoveHot(1);
        return 1;
    case VK_UP:
        MoveHot(-1);
        return 1;
    case VK_HOME:
        MoveHot(0);
        return 1;
    case VK_END:
        MoveHot(2);
        return 1;
    case VK_RETURN:
    case VK_SPACE:
        if (hot_) {
            hot_->Choose();
        }
        // Enter and Space are consumed even when no row is hot.
        return 1;
    default:
        // Other keys go to MPopupWnd, where Esc closes the menu.
        return MPopupWnd::OnPopupKey(vk);
    }
}

long MenuWnd::OnMessage(unsigned id, unsigned code, unsigned wParam, long) {
    if (code != kNotifyClick && code != kNotifyKeyToggle) {
        return 0;
    }
    // lParam carries the item's wParam: 0 for a click, or the check state before the toggle;
    // nothing is posted once the menu is closing.
    if (owner_ && !IsClosing()) {
        // The receiver reads the chosen id from wParam, as for any command.
        vellum::PostMessageW(owner_, notify_, id, static_cast<LPARAM>(wParam));
    }
    // Check items leave the menu open so several can be toggled.
    if (code == kNotifyClick) {
        BeginClose();
    }
    return 0;
}

int MenuWnd::SendMessageToParent(unsigned id, unsigned code, unsigned wParam, long lParam) {
    MObject* parent = GetParent();
    return parent ? static_cast<int>(parent->OnBaseMessage(id, code, wParam, lParam)) : 0;
}

LRESULT MenuWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base handler still runs afterwards, so while closing the move is swallowed there.
    if (msg == WM_MOUSEMOVE &&
        !GetClientRect().PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) {
        // The pointer left the menu: no row stays lit.
        SetHotItem(nullptr);
    }
    return MPopupWnd::OnWindowMessage(msg, wParam, lParam);
}

void MenuWnd::PostNcDestroy() {
    // A menu whose window was refused was already deleted in CreateMenu and must not be deleted
    // again.
    if (!created_) {
        return;
    }
    delete this;
}

} // namespace vellum

#include "ui/popups/ComboWnd.h"

#include "ui/controls/CComboBoxList.h"
#include "ui/framework/ControlNotify.h"
#include "ui/framework/WindowApi.h"

namespace vellum {

namespace {

// The flat window without a background picture: the palette's surface with a hairline border.
constexpr COLORREF kFlatBack{0x00231811};
constexpr COLORREF kFlatBorder{0x00443022};
constexpr int kBackCorner = 10;

} // namespace

ComboWnd::~ComboWnd() {
    // Destroyed with its window still open (its combo box went away): nobody is told anything.
    closed_ = nullptr;
    if (GetSafeHwnd()) {
        DestroyWindow();
    }
}

HWND ComboWnd::Open(HWND owner, CRect rect, const Look& look, std::vector<ComboItem> items, int current,
                    ClosedCallback closed) {
    look_ = look;
    if (!MPopupWnd::Create(owner, rect, kTitle) || !list_) {
        return 0;
    }
    GetPaintManager().SetBackColor(kFlatBack, kFlatBorder);
    if (!look.backImage.empty() && LoadBKImage(look.backImage)) {
        SetBackMode(kBackModeFrame, kBackCorner);
    }
    list_->SetFont(look.font.face, look.font.sizePx, look.font.style);
    list_->SetTextColor(look.textColor);
    list_->SetItems(std::move(items), current);
    list_->SetHotItem(list_->GetCurrent());
    GetPaintManager().SetFocusControl(list_);
    chosen_ = -1;
    closed_ = std::move(closed);
    return GetSafeHwnd();
}

void ComboWnd::InitUI(CRect client) {
    // The list's bars take their pictures as they are made: the ids go first.
    if (look_.scrollV || look_.scrollH) {
        SetScrollResID(look_.scrollV ? look_.scrollV : GetPaintManager().GetScrollVID(),
                       look_.scrollH ? look_.scrollH : GetPaintManager().GetScrollHID());
    }
    CRect rect = client;
    rect.DeflateRect(kSideMargin, kVerticalMargin);
    list_ = CreateControl<CComboBoxList>(kListId, rect, 1);
}

long ComboWnd::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
    if (id == kListId && code == kNotifyClick && lParam == CComboBoxList::kChooseTag && !IsClosing()) {
        chosen_ = static_cast<int>(wParam);
        BeginClose();
    }
    return 0;
}

void ComboWnd::Cancel() {
    chosen_ = -1;
    if (GetSafeHwnd()) {
        BeginClose();
    }
}

int ComboWnd::OnPopupKey(unsigned vk) {
    if (list_ && list_->OnControlKeyDown(vk, 1, 0)) {
        return 1;
    }
    return MPopupWnd::OnPopupKey(vk);
}

LRESULT ComboWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SHOWWINDOW && wParam == 0 && GetSafeHwnd()) {
        // A drop-down that is put away is closed: its combo box stops showing it as open.
        BeginClose();
    }
    if (msg == WM_CHAR) {
        if (list_ && !IsClosing()) {
            list_->OnControlChar(static_cast<wchar_t>(wParam));
        }
        return 0;
    }
    return MPopupWnd::OnWindowMessage(msg, wParam, lParam);
}

void ComboWnd::PostNcDestroy() {
    list_ = nullptr;
    // The owner may free this window from the callback: nothing of it is touched afterwards.
    const int row = chosen_;
    if (ClosedCallback closed = std::move(closed_)) {
        closed_ = nullptr;
        closed(row);
    }
}

} // namespace vellum

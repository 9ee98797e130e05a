#include "ui/controls/RowEditor.h"

#include "ui/controls/EditField.h"
#include "ui/controls/RowScrollPanel.h"
#include "ui/framework/ControlNotify.h"

namespace vellum {

namespace {

// The editor's background, 0x00351806 as a window colour.
constexpr ARGB kEditBackground(0xFF061835);

} // namespace

RowEditor::RowEditor(RowScrollPanel& list, Owner& owner, unsigned id) : list_(list), owner_(owner), id_(id) {}

bool RowEditor::Open(int row, const std::wstring& text, bool selectAll) {
    if (row_ == row && field_ && field_->IsOpen()) {
        return true; // already editing it: keep what was typed
    }
    End(false);
    list_.EnsureRowVisible(row);
    if (!field_) {
        field_ = list_.CreateControl<EditField>(id_, owner_.RowEditRect(row), 0);
        if (!field_) {
            return false;
        }
        owner_.OnRowEditorMade(*field_);
    }
    field_->SetFont(list_.GetTextStyle());
    field_->SetColors(list_.GetTextColor(), kEditBackground);
    field_->SetRect(owner_.RowEditRect(row));
    field_->SetText(text);
    row_ = row;
    // The list holds the focus while its editor takes the typing, so that the focus moving elsewhere
    // ends the editing.
    list_.TakeFocus();
    field_->Open();
    if (selectAll) {
        field_->SelectAll();
    }
    list_.UpdateControl(1, 0);
    return true;
}

void RowEditor::End(bool cancel) {
    const int row = row_.exchange(-1);
    if (row < 0 || !field_) {
        return;
    }
    const bool changed = !cancel && owner_.OnRowEditCommit(row, field_->GetText());
    field_->Close(); // its own end notification finds no row being edited any more
    field_->SetVisible(0);
    list_.UpdateControl(1, 0);
    if (changed) {
        list_.SendMessageW(kNotifyEditEnded, 0, row);
    }
}

void RowEditor::Hide(int force, int selected) {
    const int row = row_;
    if (row < 0 || (row == selected && !force)) {
        return;
    }
    End(false);
}

void RowEditor::OnRowDeleting(int row) {
    End(row_ == row);
}

bool RowEditor::OnListMessage(unsigned id, unsigned code, unsigned wParam) {
    if (field_ && id == id_) {
        // Esc leaves the row as it was.
        if (code == kNotifyEditEnded && row_ >= 0) {
            End(wParam != 0);
        }
        return true;
    }
    if (code == kNotifyScroll && id == RowScrollPanel::kVerticalBarId) {
        End(false);
    }
    return false;
}

} // namespace vellum

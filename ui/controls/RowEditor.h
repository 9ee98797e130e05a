#pragma once

// An EditField opened over one row of a RowScrollPanel to change that row in place: what ListBoxBase
// (a row's text) and CRecordList (a row's delay) share. The list holds one and routes to it.
//
// Open shows the editor over a row, scrolled into view, with the list holding the focus while the
// editor takes the typing. The editing ends by the editor itself (Enter, Esc, a press elsewhere, the
// focus moving on), by the list's bar moving (OnListMessage), or by the list (End, Hide). Ending keeps
// the typed text unless cancelled: the owner's OnRowEditCommit stores it, and a row that changed is
// reported to the list's owner with notification 29, lParam = the row.

#include "ui/framework/Geometry.h"

#include <atomic>
#include <string>

namespace vellum {

class EditField;
class RowScrollPanel;

class RowEditor {
public:
    // What the list tells its editor.
    class Owner {
    public:
        virtual ~Owner() = default;
        // The editor's box over `row` in window coordinates (asked once the row is in view).
        virtual CRect RowEditRect(int row) const = 0;
        // Stores the text typed for `row`; true when the row changed.
        virtual bool OnRowEditCommit(int row, const std::wstring& text) = 0;
        // The editor has just been made: settings it keeps from then on.
        virtual void OnRowEditorMade(EditField&) {}
    };

    // `list` is the control the editor becomes a child of, with child id `id`.
    RowEditor(RowScrollPanel& list, Owner& owner, unsigned id);
    RowEditor(const RowEditor&) = delete;
    RowEditor& operator=(const RowEditor&) = delete;

    // The row being edited, -1 for none.
    int GetRow() const { return row_; }
    // The editor (null until first opened).
    EditField* GetField() const { return field_; }

    // Opens the editor over `row` showing `text` (all of it selected with `selectAll`). An editor open on
    // another row ends first, keeping its text; one already open on `row` stays as it is, with what was
    // typed. True when open.
    bool Open(int row, const std::wstring& text, bool selectAll = false);
    // Ends the editing: stores the typed text and reports a change unless `cancel`.
    void End(bool cancel);
    // Ends the editing, keeping the text, unless it is on `selected` and `force` is 0.
    void Hide(int force, int selected);
    // `row` is about to be deleted: editing it is dropped, editing another row ends as the rows move.
    void OnRowDeleting(int row);
    // A notification to the list from one of its children: the editor's end is handled here (true, the
    // list takes it no further), the bar moving ends the editing (false, the list goes on with it).
    bool OnListMessage(unsigned id, unsigned code, unsigned wParam);

private:
    RowScrollPanel& list_;
    Owner& owner_;
    const unsigned id_;
    EditField* field_ = nullptr; // a child on the list's control list, made on first use
    std::atomic<int> row_ = -1;
};

} // namespace vellum

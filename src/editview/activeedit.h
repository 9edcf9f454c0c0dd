#pragma once
// The active edit window as the document's commands see it: the editing state of one
// edit view with what its frame adds (the numeric point table) and its repaint. The
// program's form wraps the edit view the command chain names as active; tests give
// their own.

#include "document/chardata.h"

#include <memory>

class CKanvelDoc;
class CKanvelView;

class KvActiveEdit {
public:
    virtual ~KvActiveEdit() = default;
    virtual CKanvelDoc& Doc() = 0;
    // The edit window's editing state (its current character, undo history, box).
    virtual CViewData& ViewData() = 0;
    CCharData& Char() { return ViewData().m_charData; }
    // Records one undo step of the current character, which marks it modified.
    virtual void PushUndoSnapshot() = 0;
    virtual void Repaint() = 0;
    virtual void FocusView() {}
    virtual void UpdateToolCursor() {}
    // The numeric point table: its cell editor committed and closed; its scroll range
    // and picture refreshed (committing the editor first with commitEdit); whether the
    // editor is open; a Delete key handed to the editor.
    virtual void CommitGridEdit() {}
    virtual void RefreshGrid(bool commitEdit) { (void)commitEdit; }
    virtual bool IsGridCellEditing() const { return false; }
    virtual void SimulateGridDeleteKey() {}
    // The point the view's last press, popup menu or double click addressed (-1: none).
    virtual int TargetPointIndex() const { return -1; }
    // When the frame shows the numeric point table: its pending edit committed, the
    // point's row scrolled into view and the cell editor opened on its X cell; true.
    // False (nothing done) without a table.
    virtual bool EditPointInGrid(int index)
    {
        (void)index;
        return false;
    }
};

// The edit window of a view (its frame's services through the view's host).
std::unique_ptr<KvActiveEdit> EditOfView(CKanvelView& view);
// The active view of the command chain when it is an edit view of doc; else null.
CKanvelView* ActiveEditView(const CKanvelDoc& doc);
// EditOfView of ActiveEditView(doc), or none.
std::unique_ptr<KvActiveEdit> ActiveEditOf(CKanvelDoc& doc);

#pragma once
// The font document's edit commands that act on the active edit window: select all,
// select none, delete, delete contour, undo and redo, with their update handlers, and
// the functions other commands reuse (unselect all, delete one point, the fully
// selected contour test, the automatic switch to the rotate tool).
//
// Every command reaches its glyph through a KvActiveEdit: the active edit window of
// the document with its editing state, its numeric point table and its repaint. The
// program's form is built on the active outline child frame; tests give their own.
// An edit finishes the same way everywhere (FinishEdit): the glyph is marked
// modified, one undo snapshot of the changed character is taken, the drag copies are
// emptied, the view is repainted and the table refreshed. Selection changes alone
// take no snapshot.
//
// The outline operations underneath are plain functions on a point array and keep
// every contour well-formed: each surviving contour starts with a contour-start
// point and ends with a contour-end point, and a contour left with fewer than three
// points is removed whole.

#include "document/chardata.h"
#include "platform/ui/commandtarget.h"

#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
class CKanvelDoc;
class KvFontDocument;

// --- Outline operations ------------------------------------------------------------

// No points, or the last point ends a contour (no contour is being drawn).
bool IsOutlineClosed(const std::vector<CGlyphPoint>& points);
// At least one contour whose points are all selected.
bool HasFullySelectedContour(const std::vector<CGlyphPoint>& points);
// Deletes every selected point. Contours whose start is selected first begin at their
// first unselected on-curve point; a contour keeping at least three points loses only
// its selected points (its first remaining point takes the start flag, made on-curve
// when the start itself went, and its last the end flag when the end went); a contour
// that would keep fewer goes whole. True when anything was deleted.
bool DeleteSelectedPoints(std::vector<CGlyphPoint>& points);
// Removes every contour holding at least one selected point. True when any went.
bool DeleteContoursWithSelection(std::vector<CGlyphPoint>& points);
// Deletes one point by the same rules (a contour of three points or fewer goes
// whole). InvalidArgumentException for an index outside the array.
void DeletePointAt(std::vector<CGlyphPoint>& points, int index);

// --- The active edit window ------------------------------------------------------------

class KvActiveEdit {
public:
    virtual ~KvActiveEdit() = default;
    virtual CKanvelDoc& Doc() = 0;
    // The edit window's editing state (its current character, undo history, box).
    virtual CViewData& ViewData() = 0;
    CCharData& Char() { return ViewData().m_charData; }
    // Records one undo step of the current character.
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

// The active edit window of the document: its active outline child frame (the MDI
// child that is active), or none.
std::unique_ptr<KvActiveEdit> ActiveEditOf(KvFontDocument& document);
// The edit window of a child frame.
std::unique_ptr<KvActiveEdit> EditOfFrame(CChildFrame& frame);

// --- Commands ------------------------------------------------------------------------------

// Glyph and document modified, one undo snapshot after the change, drag copies
// emptied, repaint, table refreshed.
void FinishEdit(KvActiveEdit& edit);
// Clears the selection; when anything was selected the box is invalidated, the view
// repainted and the table refreshed.
void UnselectAllPoints(KvActiveEdit& edit);
// The rotate and skew tool, when the selection box is valid and has width and height.
void OnToolRotateSlant(KvActiveEdit& edit);
// Deletes the point (as the eraser and the point popup do); nothing is marked and no
// snapshot taken: the caller finishes the edit.
void DeletePoint(KvActiveEdit& edit, int index);

void OnEditSelectAll(KvActiveEdit& edit);
void OnEditUnselect(KvActiveEdit& edit);
void OnEditDelete(KvActiveEdit& edit);
void OnEditDelContour(KvActiveEdit& edit);
void OnEditUndo(KvActiveEdit& edit);
void OnEditRedo(KvActiveEdit& edit);
// The point popup's delete: the target point alone, as one undoable edit.
void OnPopupDeletePoint(KvActiveEdit& edit, int targetIndex);

// Enabling of the commands (nothing to act on: disabled).
bool CanSelectAll(KvActiveEdit& edit);
bool CanUnselect(KvActiveEdit& edit);
bool CanDelete(KvActiveEdit& edit);
bool CanUndo(KvActiveEdit& edit);
bool CanRedo(KvActiveEdit& edit);

// The commands bound to their ids, on the edit window the provider names when asked
// (none: every command disabled).
class KvDocEditCommands final : public KvCommandMap {
public:
    using EditProvider = std::function<std::unique_ptr<KvActiveEdit>()>;
    explicit KvDocEditCommands(EditProvider provider);

private:
    void Bind(int id, void (*command)(KvActiveEdit&), bool (*enabled)(KvActiveEdit&));
    EditProvider m_provider;
};

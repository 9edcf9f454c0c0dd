#pragma once
// The font document's edit commands that act on the active edit window: select all,
// select none, delete, delete contour, undo and redo, with their update handlers, and
// the functions other commands reuse (unselect all, delete one point, the fully
// selected contour test, the automatic switch to the rotate tool).
//
// Every command reaches its glyph through a KvActiveEdit (editview/activeedit.h): the
// active edit window of the document with its editing state, its numeric point table
// and its repaint. The program's form is the active edit view; tests give their own.
// An edit finishes the same way everywhere (FinishEdit): the glyph is marked
// modified, one undo snapshot of the changed character is taken, the drag copies are
// emptied, the view is repainted and the table refreshed. Selection changes alone
// take no snapshot.
//
// The outline operations underneath are the plain functions of
// document/pointdeletion.h.

#include "document/chardata.h"
#include "document/pointdeletion.h"
#include "editview/activeedit.h"
#include "framework/commandtarget.h"

#include <functional>
#include <memory>
#include <vector>

class CKanvelDoc;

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

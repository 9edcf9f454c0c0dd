#pragma once
// What the edit view needs of the window around it: the child frame's title and code
// bar, the main frame's status panes, the frame's view history, the toolbar button
// size kind and end-user-defined-character mode, and the report of a failure that
// reached an event handler. The application shell installs one per view
// (CKanvelView::SetHost); without one, nothing is shown and failures go to the
// program's message host.

#include "editview/viewtitle.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class KvEditViewHost {
public:
    virtual ~KvEditViewHost() = default;

    // The child frame's window text (set only when it differs) and the four code-bar
    // fields 1003..1006.
    virtual void SetFrameTitleAndCodeBar(const KvViewTitleTexts& texts) { (void)texts; }
    // Status-bar panes 2 and 3 (the pointer position readout).
    virtual void SetStatusPaneTexts(const QString& text1, const QString& text2)
    {
        (void)text1;
        (void)text2;
    }
    // The frame's view history gets the character shown.
    virtual void AddViewHistory(int32_t code, int32_t variationSelector, int32_t codeType, int32_t vertical)
    {
        (void)code;
        (void)variationSelector;
        (void)codeType;
        (void)vertical;
    }
    // The main frame's running toolbar button size kind (0..3): it picks the handle icons.
    virtual int ToolbarButtonSizeKind() const { return 0; }
    // The main frame edits end-user-defined characters (the fit then uses the em).
    virtual bool IsEudcMode() const { return false; }
    // The document's font was made by this program's new-font command.
    virtual bool IsOwnFontDocument() const { return false; }
    // The numeric point table of the view's frame: its cell editor committed and
    // closed; its scroll range and picture refreshed (committing the editor first with
    // commitEdit); whether the editor is open; a Delete key handed to the editor; a
    // point's row scrolled into view with the editor opened on its X cell (false,
    // nothing done, when the frame shows no table).
    virtual void CommitGridEdit() {}
    virtual void RefreshGrid(bool commitEdit) { (void)commitEdit; }
    virtual bool IsGridCellEditing() const { return false; }
    virtual void SimulateGridDeleteKey() {}
    virtual bool EditPointInGrid(int index)
    {
        (void)index;
        return false;
    }
    // The M key: the character table is brought forward (made when there is none,
    // showing the character when it is made).
    virtual void ShowCharTable(int32_t code, int32_t codeType)
    {
        (void)code;
        (void)codeType;
    }
    // Files dropped on the view, after its frame was made the active one.
    virtual void OpenDroppedFiles(const QStringList& paths) { (void)paths; }
    // A failure caught at an event handler, with the text to show.
    virtual void ReportError(const QString& text);
};

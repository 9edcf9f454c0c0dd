#pragma once
// What the font document (which has no widget) needs of the main window around it:
// the main frame's life and current document, end-user-defined-character mode, the
// title, commands and messages to the frame, the character table, the recent-file
// list, and the edit windows. The user interface installs a frame; without one
// (tests, batch work, developer tools) the defaults below describe a program with no
// main frame: no window is active, the main frame is not in end-user-defined-
// character mode, and nothing is shown.
//
// The document's other neighbours have interfaces of their own: the script host
// (document/documentautomation.h), the other running instances
// (platform/otherinstances.h), the installed fonts and EUDC links
// (platform/fontresources.h), the screen (platform/screenmetrics.h), and message
// boxes, progress and dialogs (platform/host.h).

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CKanvelDoc;

// The message the main frame follows to show the document's current character.
inline constexpr uint32_t kMsgShownCharChanged = 0x467;

// A tool window that belongs to one document (the related-characters window, the
// glyph preview). Destroying the object destroys the window.
class KvDocumentWindow {
public:
    virtual ~KvDocumentWindow() = default;
    // Asks the window to close, as a click on its close box would.
    virtual void Close() = 0;
    // Repaints the window from the document (the font it draws with may have changed).
    virtual void Invalidate() {}
};

// The file check's progress dialog while the check runs.
class KvFileCheckProgress {
public:
    virtual ~KvFileCheckProgress() = default;
    // The code being checked (in the font's native code type) and the position, 0..100.
    virtual void SetPosition(uint32_t code, int percent) = 0;
    // Handles the events waiting now (the dialog's Cancel among them); false once the
    // application is quitting, which ends the check.
    virtual bool Pump() { return true; }
};

class KvDocumentFrame {
public:
    virtual ~KvDocumentFrame() = default;

    // --- The main frame's life ---
    // Whether the main frame exists (it does not during start-up and shutdown).
    virtual bool HasMainFrame() const { return false; }
    // Whether the main frame's character-table window exists.
    virtual bool IsCharTableWndOpen() const { return false; }
    virtual void CloseCharTableWnd() {}
    // Clears the main frame's pointer to its current font document when it is doc.
    virtual void ClearCurrentDocument(CKanvelDoc* doc) { (void)doc; }
    // Leaves end-user-defined-character mode: EUDC mode off, the linked typeface's
    // display name and face name emptied, the new-gaiji-font flag cleared.
    virtual void ResetEudcState() {}

    // --- Main frame ---
    // Whether the main frame's active child window already shows a document.
    virtual bool HoldsActiveDocument() const { return false; }
    // Makes doc the main frame's current font document.
    virtual void SetCurrentDocument(CKanvelDoc* doc) { (void)doc; }
    // Puts the path at the top of the File menu's recent-file list.
    virtual void AddToRecentFileList(const QString& path) { (void)path; }
    virtual QString MainWindowTitle() const { return {}; }
    virtual void SetMainWindowTitle(const QString& title) { (void)title; }
    // Runs View > 文字一覧 once the events waiting now are handled: the character table
    // opens with the font when it was open at the last exit.
    virtual void PostShowCharTable() {}
    // Runs work for the document once the main window's first picture is on the
    // screen (at once when it already is, or when there is no main window), unless
    // the document has gone by then: for what start-up need not wait for.
    virtual void RunAfterFirstFrame(CKanvelDoc& doc, std::function<void()> work)
    {
        (void)doc;
        work();
    }
    virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
    }
    virtual void RefreshZoomBox() {}
    // The font's installed face changed (installed, removed or installed again from a
    // save): the character-table window, when it is open, looks it up again and
    // repaints.
    virtual void InvalidateCharTableWnd() {}
    // Retitles the character-table window, when it is open and shows doc, from the
    // document's face name (its names have changed).
    virtual void RetitleCharTableWnd(const CKanvelDoc& doc) { (void)doc; }
    // Gives the character-table window, when it is open, a character created in the font.
    virtual void AddCreatedCharToCharTable(uint32_t code, int32_t codeType) { (void)code; (void)codeType; }

    // --- End-user-defined-character mode ---
    virtual bool IsEudcMode() const { return false; }
    // Switches into end-user-defined-character mode.
    virtual void EnterEudcMode() {}
    // The typeface the edited gaiji font is linked to: the name shown and the face
    // name under which its characters are displayed.
    virtual void SetLinkedTypeface(const QString& displayName, const QString& faceName)
    {
        (void)displayName;
        (void)faceName;
    }
    // Display name of the linked typeface in end-user-defined-character mode.
    virtual QString EudcDisplayName() const { return {}; }
    // Whether, in end-user-defined-character mode, a gaiji font has just been created.
    virtual bool IsNewGaijiFontCreated() const { return false; }
    // The typeface under which a font linked for every typeface is shown; empty when
    // none fits.
    virtual QString ChooseTypefaceForEudcLink() { return {}; }

    // --- Edit windows ---
    // The view-state index of the active child window's outline view of doc; -1 when
    // the active child is not an outline window of doc (or there is none).
    virtual int32_t ActiveViewIndex(const CKanvelDoc& doc) const { (void)doc; return -1; }
    // The view-state index of the outline edit view the main frame finds for doc when
    // the active child is of another kind (the main frame's redrawing is off while it
    // looks, and the previously active child is activated again); -1 when none.
    virtual int32_t FindOutlineViewIndex(const CKanvelDoc& doc) { (void)doc; return -1; }
    // Refreshes the numeric point table of the active child window when it is shown
    // (scroll range, then repaint); with commitEdit the table's in-place edit is
    // applied between the two.
    virtual void RefreshGridView(bool commitEdit) { (void)commitEdit; }

    // --- File check ---
    // Starts doc's file check on the main frame: the main window disabled, the main
    // frame's check-running flag set, the wait cursor, and the modeless progress
    // dialog, whose Cancel asks doc to stop (RequestFileCheckCancel). Destroying the
    // object returned undoes all of it. Without a main frame nothing is shown (null).
    virtual std::unique_ptr<KvFileCheckProgress> BeginFileCheck(CKanvelDoc& doc)
    {
        (void)doc;
        return nullptr;
    }
};

// The frame in use: the installed one, else one with the defaults above.
KvDocumentFrame& CurrentDocumentFrame();
// Installs a frame (nullptr restores the defaults); returns the previous one.
KvDocumentFrame* SetDocumentFrame(KvDocumentFrame* frame);

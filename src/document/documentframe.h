#pragma once
// What the font document (which has no widget) needs of the windows around it, the
// application and the other running instances of the program. The user interface
// installs a frame; without one (tests, batch work, developer tools) the defaults
// below describe a program with no main frame: no other instance holds the file, no
// window is active, no script is running, the font is neither installed nor linked as
// end-user-defined characters, and nothing is shown.

#include "document/valuetypes.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class CKanvelDoc;

// One end-user-defined-character link: the typeface it belongs to and its font file.
struct KvEudcLink {
    QString m_strTypeface;     // "SystemDefaultEUDCFont" for the link that serves every typeface
    QString m_strFilePath;
};

// The message the main frame follows to show the document's current character.
inline constexpr uint32_t kMsgShownCharChanged = 0x467;
// View > character table (show or hide).
inline constexpr int kCmdViewCharTable = 32892;

// A tool window that belongs to one document (the related-characters window, the
// glyph preview). Destroying the object destroys the window.
class KvDocumentWindow {
public:
    virtual ~KvDocumentWindow() = default;
    // Asks the window to close, as a click on its close box would.
    virtual void Close() = 0;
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
    // Empties the path in this instance's shared open-file block.
    virtual void ClearSharedOpenFilePath() {}
    // The screen's vertical resolution in dots per inch.
    virtual int ScreenDpiY() const { return 96; }

    // --- Other instances ---
    // When another running instance has this file open: restores its main window if
    // minimised, brings it to the front and returns true.
    virtual bool BringInstanceWithFileToFront(const QString& path) { (void)path; return false; }
    // Whether the main frame's active child window already shows a document.
    virtual bool HoldsActiveDocument() const { return false; }
    // Starts another instance of the program with the file as its argument.
    virtual bool StartInstanceWithFile(const QString& path);
    // Writes the path into this instance's shared open-file block.
    virtual void SetSharedOpenFilePath(const QString& path) { (void)path; }
    // Whether another running instance has this file open.
    virtual bool IsFileOpenInOtherInstance(const QString& path) const { (void)path; return false; }
    // Puts the path at the top of the File menu's recent-file list.
    virtual void AddToRecentFileList(const QString& path) { (void)path; }

    // --- Main frame ---
    // Makes doc the main frame's current font document.
    virtual void SetCurrentDocument(CKanvelDoc* doc) { (void)doc; }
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
    virtual QString MainWindowTitle() const { return {}; }
    virtual void SetMainWindowTitle(const QString& title) { (void)title; }
    virtual void PostCommand(int commandId) { (void)commandId; }
    virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
    }
    virtual void RefreshZoomBox() {}
    // Gives the character-table window, when it is open, a character created in the font.
    virtual void AddCreatedCharToCharTable(uint32_t code, int32_t codeType) { (void)code; (void)codeType; }
    // A notice with an OK button, a warning icon and the check box "次回から表示しない";
    // returns whether the box was ticked.
    virtual bool ShowNoticeWithDontShowAgain(const QString& caption, const QString& text)
    {
        (void)caption;
        (void)text;
        return false;
    }

    // --- Installed fonts and end-user-defined-character links ---
    virtual std::vector<CInstalledFont> InstalledFonts() { return {}; }
    virtual std::vector<KvEudcLink> EudcLinks() { return {}; }
    // The typeface under which a font linked for every typeface is shown; empty when
    // none fits.
    virtual QString ChooseTypefaceForEudcLink() { return {}; }
    // Turns the display of end-user-defined characters off (while their font file is
    // rewritten) and on again.
    virtual void EnableEudc(bool enable) { (void)enable; }
    // Takes an installed font out of use, and back into use, by the file name the
    // installed-font list stores; true when done.
    virtual bool RemoveFontResource(const QString& fileName) { (void)fileName; return false; }
    virtual bool AddFontResource(const QString& fileName) { (void)fileName; return false; }
    // Tells every window that the installed fonts changed.
    virtual void BroadcastFontChange() {}

    // --- Automation ---
    // Whether the document being built is opened through automation.
    virtual bool IsAutomationCall() const { return false; }
    // Keeps the application alive while a script holds a document; each lock is
    // released once.
    virtual void LockAutomation() {}
    virtual void UnlockAutomation() {}
    // The collection member a script asked for: a full name (string), a member index
    // (integer), or anything else (refused). Read only while a script opens a document.
    virtual QVariant AutomationFontMember() const { return {}; }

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
};

// The frame in use: the installed one, else one with the defaults above.
KvDocumentFrame& CurrentDocumentFrame();
// Installs a frame (nullptr restores the defaults); returns the previous one.
KvDocumentFrame* SetDocumentFrame(KvDocumentFrame* frame);

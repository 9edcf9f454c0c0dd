#pragma once
// What the font document needs of the windows around it, declared here so that the
// document (which has no widget) can ask for it: the main frame's state that the
// document resets when the last document goes, the application's automation state,
// the screen, and the tool windows that belong to one document (the related-
// characters window and the glyph preview). The user interface installs the shell;
// without one (tests, batch work without a main frame) the document behaves as if
// no main frame existed.

#include <QString>

class CKanvelDoc;

// A tool window that belongs to one document. Destroying the object destroys the window.
class KvDocumentWindow {
public:
    virtual ~KvDocumentWindow() = default;
    // Asks the window to close, as a click on its close box would.
    virtual void Close() = 0;
};

class KvDocumentShell {
public:
    virtual ~KvDocumentShell() = default;

    // Whether the main frame exists (it does not during start-up and shutdown).
    virtual bool HasMainFrame() const = 0;
    // Whether the main frame's character-table window exists.
    virtual bool IsCharTableWndOpen() const = 0;
    // Closes the character-table window.
    virtual void CloseCharTableWnd() = 0;
    // Clears the main frame's pointer to its current font document when it is doc.
    virtual void ClearCurrentDocument(CKanvelDoc* doc) = 0;
    // Leaves end-user-defined-character mode: EUDC mode off, the linked typeface's
    // display name and face name emptied, the new-gaiji-font flag cleared.
    virtual void ResetEudcState() = 0;
    // Empties the path in this instance's shared open-file block.
    virtual void ClearSharedOpenFilePath() = 0;

    // Whether the document being built is opened through automation.
    virtual bool IsAutomationCall() const = 0;
    // Keeps the application alive while a script holds a document; each lock is
    // released once.
    virtual void LockAutomation() = 0;
    virtual void UnlockAutomation() = 0;

    // The screen's vertical resolution in dots per inch.
    virtual int ScreenDpiY() const = 0;
};

// The shell in use, nullptr when none is installed.
KvDocumentShell* CurrentDocumentShell();
// Installs a shell (nullptr removes it); returns the previous one.
KvDocumentShell* SetDocumentShell(KvDocumentShell* shell);

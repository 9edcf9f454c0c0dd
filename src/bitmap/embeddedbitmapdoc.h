#pragma once
// CEmbeddedBitmapDoc: the document of the embedded-bitmap window. It holds no data of
// its own: the bitmaps it shows belong to the main frame's current font document
// (its per-glyph records, see document/embeddedbitmapdata.h), and its Save and Save
// As save that font document.
//
// What it needs of the program around it (the main frame, the font document's own
// commands and marks) comes through KvEmbeddedBitmapDocHost, which the shell
// implements; tests give a scripted one.

#include <optional>

class CKanvelDoc;

class KvEmbeddedBitmapDocHost {
public:
    virtual ~KvEmbeddedBitmapDocHost() = default;

    // The main frame's current font document; null when there is none.
    virtual CKanvelDoc* CurrentFontDocument() = 0;
    // The main frame's flag that a gaiji font is being created.
    virtual bool IsGaijiCreation() const = 0;
    // The font document's marks: made by this program, and to be closed without asking.
    virtual bool IsMadeByThisProgram(const CKanvelDoc& doc) const = 0;
    virtual bool IsCloseWithoutAsking(const CKanvelDoc& doc) const = 0;
    virtual void ClearCloseWithoutAsking(CKanvelDoc& doc) = 0;
    // The font document's Save command (the framework's save: the embedded-bitmap
    // editor's selection is committed first, then the font written with EBLC and EBDT
    // rebuilt from the edited bitmaps).
    virtual void RunFontSave(CKanvelDoc& doc) = 0;
    // The font document's Save As; true when it converted the document (the font now
    // stands for a file of its own).
    virtual bool RunFontSaveAs(CKanvelDoc& doc) = 0;
    // Refreshes the glyph preview window of the document.
    virtual void UpdatePreviewWnd(CKanvelDoc& doc) = 0;
    // The font document's update handlers of Save and Save As: whether the command is
    // enabled.
    virtual bool UpdateFontSave(CKanvelDoc& doc) = 0;
    virtual bool UpdateFontSaveAs(CKanvelDoc& doc) = 0;
};

class CEmbeddedBitmapDoc {
public:
    explicit CEmbeddedBitmapDoc(KvEmbeddedBitmapDocHost& host) : m_host(host) {}
    virtual ~CEmbeddedBitmapDoc() = default;

    // Save: the current font document, under the font document's own conditions
    // (made by this program; not an installed font while saving those is off; not
    // marked to close without asking). The temporary installation is renewed and the
    // preview refreshed afterwards.
    void OnFileSave();
    // Save As: not while a gaiji font is created, and only for a font made by this
    // program.
    void OnFileSaveAs();
    // The font document's update handlers; nothing (the item untouched) without a
    // current font document.
    std::optional<bool> OnUpdateFileSave();
    std::optional<bool> OnUpdateFileSaveAs();
    // Routes a command id: true when this document handled it.
    bool OnCommand(int id);

    // The window's document is saved through the font document; it keeps nothing.
    void Serialize() {}

private:
    KvEmbeddedBitmapDocHost& m_host;
};

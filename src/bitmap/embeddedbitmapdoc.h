#pragma once
// CEmbeddedBitmapDoc: the document of the embedded-bitmap window. It holds no data of
// its own: the bitmaps it shows belong to the main frame's current font document
// (its per-glyph records, see document/embeddedbitmapdata.h), and its Save and Save
// As save that font document.
//
// What it needs of the program around it (the main frame, the font document's own
// commands) comes through KvEmbeddedBitmapDocHost, which the shell
// implements; tests give a scripted one.

#include <optional>

class CKanvelDoc;

class KvEmbeddedBitmapDocHost {
public:
    virtual ~KvEmbeddedBitmapDocHost() = default;

    // The main frame's current font document; null when there is none.
    virtual CKanvelDoc* CurrentFontDocument() = 0;
    // The font document's Save and Save As commands as its outline window runs them,
    // with their conditions, questions and messages (the embedded-bitmap editor's
    // selection is committed first, then the font written with EBLC and EBDT rebuilt
    // from the edited bitmaps; the temporary installation and the preview follow).
    virtual void RunFontSave(CKanvelDoc& doc) = 0;
    virtual void RunFontSaveAs(CKanvelDoc& doc) = 0;
    // The font document's update handlers of Save and Save As: whether the command is
    // enabled.
    virtual bool UpdateFontSave(CKanvelDoc& doc) = 0;
    virtual bool UpdateFontSaveAs(CKanvelDoc& doc) = 0;
};

class CEmbeddedBitmapDoc {
public:
    explicit CEmbeddedBitmapDoc(KvEmbeddedBitmapDocHost& host) : m_host(host) {}
    virtual ~CEmbeddedBitmapDoc() = default;

    // Save and Save As: those of the current font document, as its outline window
    // has them, whatever made the font.
    void OnFileSave();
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

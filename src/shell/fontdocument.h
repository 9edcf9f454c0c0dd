#pragma once
// The outline document as the document templates hold it: the font document of the
// core (CKanvelDoc) with its place in the command chain.

#include "commands/charinfosheet.h"
#include "commands/optionsheet.h"
#include "framework/commandtarget.h"
#include "framework/doctemplate.h"

#include <memory>
#include <vector>

class CKanvelDoc;

class KvFontDocument final : public KvDocument, public KvCommandMap {
public:
    KvFontDocument();
    ~KvFontDocument() override;

    bool OnOpenDocument(const QString& path) override;
    // A new font after the new-font wizard; with a font already open here, a new
    // instance makes it and this document is dropped.
    bool OnNewDocument() override;
    QString GetPathName() const override;
    bool SaveModified() override;
    KvCommandTarget* CommandTarget() override { return this; }

    CKanvelDoc& Doc() { return *m_pDoc; }

    // The document's command groups come first, then the commands bound here.
    bool OnCommand(int id) override;
    bool OnUpdate(KvCmdUI& ui) override;

    // 編集 > オプション: the sheet, and what its 適用 and OK hand to the main frame.
    void OnEditOptions();
    void ApplyPendingOptions();
    KvOptionSheetMemory& OptionSheetMemory() { return m_options; }
    // 設定 > 文字情報, and what its 適用 and OK hand to the main frame.
    void OnCharInfo();
    void ApplyPendingCharMetrics();

private:
    std::unique_ptr<CKanvelDoc> m_pDoc;
    KvOptionSheetMemory m_options;
    KvCharInfoMemory m_charInfo;
    std::vector<std::unique_ptr<KvCommandTarget>> m_commandSets;   // act on the document's active edit window
};

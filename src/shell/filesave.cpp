/*
 * Binds Save, Save As and the CSV export of a font document, and carries out the export. Both
 * saves first commit the floating selections of the embedded-bitmap windows, so that their pixels
 * are part of what is written, and refresh the preview only when the save reports success.
 */
#include "shell/filesave.h"

#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "interchange/csvfiledialog.h"
#include "platform/host.h"
#include "shell/childframeembbmp.h"
#include "shell/outlinewindows.h"

#include <QApplication>
#include <QFileInfo>

namespace {

class KvFileSaveCommands final : public KvCommandMap {
public:
    explicit KvFileSaveCommands(CKanvelDoc& doc)
    {
        // The handlers keep this pointer, so the document has to outlive the command set.
        CKanvelDoc* document = &doc;
        On(kvcmd::kFileSave,
           [document] {
               CommitEmbeddedBitmapSelections(*document);
               if (document->OnFileSave())
                   UpdatePreviewWnd(*document);
           },
           [document](KvCmdUI& ui) { ui.Enable(!document->IsFileSaveRefused() && document->IsModified()); });
        On(kvcmd::kFileSaveAs,
           [document] {
               CommitEmbeddedBitmapSelections(*document);
               if (document->OnFileSaveAs())
                   UpdatePreviewWnd(*document);
           },
           [document](KvCmdUI& ui) {
               ui.Enable(!CurrentDocumentFrame().IsEudcMode() && document->IsSavable());
           });
        On(kvcmd::kFileExportCsv, [document] { OnFileExportCsv(*document, nullptr); });
    }
};

} // namespace

std::unique_ptr<KvCommandTarget> MakeFileSaveCommands(CKanvelDoc& doc)
{
    return std::make_unique<KvFileSaveCommands>(doc);
}

QString OverwriteQuestion(const QString& path)
{
    return path + QStringLiteral("\nこのﾌｧｲﾙはすでに存在します。\n上書きしますか?");
}

void OnFileExportCsv(CKanvelDoc& doc, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    CCSVFileDialog dialog(QString(), QStringLiteral("CSVﾌｧｲﾙ (*.csv);;すべてのﾌｧｲﾙ (*)"), QStringLiteral("csv"), parent);
    dialog.setObjectName(QStringLiteral("ExportCsvDialog"));
    // The command asks itself, after the dialog has closed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The box starts unticked at every export; its last state is not remembered.
    dialog.m_bSaveWidths = 0;
    const QString path = dialog.Choose();
    if (path.isEmpty())
        return;
    // The question comes up only for a file that exists. Any answer but Yes ends the command with
    // nothing written.
    if (QFileInfo::exists(path)
        && CurrentHost().MessageBox(OverwriteQuestion(path), KvHost::Buttons::YesNo, KvHost::Icon::Question)
               != KvHost::IdYes)
        return;
    doc.WritePointsCsvFile(path, dialog.m_bSaveWidths != 0);
}

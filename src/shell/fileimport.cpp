#include "shell/fileimport.h"

#include "chartable/chartablewnd.h"
#include "commands/doccommands.h"
#include "document/kanveldoc.h"
#include "document/pointdeletion.h"
#include "editview/activeedit.h"
#include "framework/commandids.h"
#include "interchange/importemffiledlg.h"
#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"
#include "platform/settingsstore.h"
#include "shell/chartablehost.h"

#include <QApplication>
#include <QFileDialog>

namespace {

const QString kSliderPosName = QStringLiteral("ImportEmfFileDlgSliderPos");

bool ReadIntoGlyph(CKanvelDoc& doc, KvImportKind kind, const QString& path, double tolerance, bool showMessages)
{
    switch (kind) {
    case KvImportKind::PointCsv:
        return doc.ReadPointsCsvFile(path, showMessages);
    case KvImportKind::Metafile:
        return ConvertEnhMetafileToPoints(doc, path, tolerance, showMessages);
    case KvImportKind::Svg:
        return ImportSvgFile(doc, path, tolerance, showMessages);
    }
    return false;
}

// The open dialog's result: the chosen path, empty when cancelled.
QString ChooseCsvFile(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ImportCsvDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSVﾌｧｲﾙ (*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString ChooseVectorFile(KvImportKind kind, QWidget* parent, uint32_t& sliderPos)
{
    const bool svg = kind == KvImportKind::Svg;
    const QString filter = svg ? QStringLiteral("SVGﾌｧｲﾙ (*.svg);;すべてのﾌｧｲﾙ (*)")
                               : QStringLiteral("拡張ﾒﾀﾌｧｲﾙ (*.emf);;すべてのﾌｧｲﾙ (*)");
    CImportEmfFileDlg dialog(filter, svg ? QStringLiteral("svg") : QStringLiteral("emf"), parent);
    dialog.setObjectName(svg ? QStringLiteral("ImportSvgDialog") : QStringLiteral("ImportEmfDialog"));
    dialog.m_nSliderPos = sliderPos;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    sliderPos = dialog.m_nSliderPos;
    return dialog.selectedFiles().front();
}

} // namespace

uint32_t ImportSliderPosition()
{
    uint32_t position = 8;
    RegReadDWORD(kvsettings::kSectionSettings, kSliderPosName, position);
    return position;
}

void StoreImportSliderPosition(uint32_t position)
{
    RegWriteDWORD(kvsettings::kSectionSettings, kSliderPosName, position);
}

bool ImportFileIntoActiveGlyph(CKanvelDoc& doc, KvImportKind kind, const QString& path, double tolerance,
                               bool showMessages)
{
    if (!ReadIntoGlyph(doc, kind, path, tolerance, showMessages))
        return false;
    if (std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(doc)) {
        edit->Repaint();
        if (doc.m_prefs.bAutoOnRetouchRotate)
            OnToolRotateSlant(*edit);
    }
    if (CCharTableWnd* table = CurrentCharTable())
        table->update();
    return true;
}

void OnFileImport(CKanvelDoc& doc, KvImportKind kind, QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    if (kind == KvImportKind::PointCsv) {
        const QString path = ChooseCsvFile(parent);
        if (!path.isEmpty())
            ImportFileIntoActiveGlyph(doc, kind, path, 0.0, true);
        return;
    }
    uint32_t sliderPos = ImportSliderPosition();
    const QString path = ChooseVectorFile(kind, parent, sliderPos);
    if (path.isEmpty())
        return;
    StoreImportSliderPosition(sliderPos);
    ImportFileIntoActiveGlyph(doc, kind, path, double(sliderPos) / 10.0, true);
}

namespace {

class KvFileImportCommands final : public KvCommandMap {
public:
    explicit KvFileImportCommands(CKanvelDoc& doc)
    {
        CKanvelDoc* document = &doc;
        // A file's contours are added whole: not while a contour is being drawn.
        const auto whileOutlineClosed = [document](KvCmdUI& ui) {
            const std::unique_ptr<KvActiveEdit> edit = ActiveEditOf(*document);
            ui.Enable(edit && IsOutlineClosed(edit->Char().m_arrPoints));
        };
        const std::pair<int, KvImportKind> imports[] = {
            {kvcmd::kFileImportCsv, KvImportKind::PointCsv},
            {kvcmd::kFileImportEmf, KvImportKind::Metafile},
            {kvcmd::kFileImportSvg, KvImportKind::Svg},
        };
        for (const auto& [id, kind] : imports)
            On(id, [document, kind = kind] { OnFileImport(*document, kind, nullptr); }, whileOutlineClosed);
    }
};

} // namespace

std::unique_ptr<KvCommandTarget> MakeFileImportCommands(CKanvelDoc& doc)
{
    return std::make_unique<KvFileImportCommands>(doc);
}

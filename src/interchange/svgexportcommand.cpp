// The SVG export command.

#include "interchange/svgexportcommand.h"

#include "interchange/svgexport.h"

#include <QFileDialog>

bool RunSvgExportCommand(const CKanvelDoc& doc, const CCharData& character, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SvgExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDefaultSuffix(QStringLiteral("svg"));
    dialog.setNameFilters({QStringLiteral("SVGﾌｧｲﾙ (*.svg)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return ExportGlyphSvg(doc, character, dialog.selectedFiles().front(), true);
}

// The SVG export command.

#include "interchange/svgexportcommand.h"

#include "framework/filedialog.h"
#include "interchange/svgexport.h"

bool RunSvgExportCommand(const CKanvelDoc& doc, const CCharData& character, QWidget* parent)
{
    KvFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SvgExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("svg"));
    dialog.setNameFilters({QStringLiteral("SVGﾌｧｲﾙ (*.svg)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    const QString path = dialog.Choose();
    // Cancel leaves no path, so this returns before ExportGlyphSvg is called and nothing is
    // written. The caller gets the same false as for a failed export and cannot tell the two
    // apart.
    if (path.isEmpty())
        return false;
    return ExportGlyphSvg(doc, character, path, true);
}

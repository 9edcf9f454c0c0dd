/*
 * On release, closes the traced lasso polygon, converts it to font units and has the cutter split
 * the glyph along it. The cutter fills the view's two drag arrays, and a positive result leaves
 * the piece there with its points selected, ready for the select tool. Ini switches can replace
 * the polygon with a built-in one, alter the cut or dump the polygon to a text file.
 */
#include "editview/cutselecttool.h"

#include "editview/edittoolcontext.h"
#include "editview/toolgeometry.h"
#include "geometry/lassocut.h"
#include "platform/apppaths.h"
#include "platform/host.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QSaveFile>

namespace {

const char* const kCutSection = "DoCutGlyphFreeSelect";

// The last argument is the fallback, so a switch missing from the ini counts as off.
int CutSetting(const char* key)
{
    return GetIniInt(QString::fromLatin1(kCutSection), QString::fromLatin1(key), 0);
}

// The built-in test polygon of the cut-select diagnostics.
const std::vector<KvPoint> kProgramMouseData = {{89, 33}, {89, 636}, {356, 403}};

} // namespace

void KvCutSelectTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    QPainterPath path;
    // The loop spans x 2.5 to 14.5 and y 2 to 10; the tail below starts just outside its lower
    // left.
    path.addEllipse(QPointF(8.5, 6), 6, 4);
    d.Path(path, kRed, Qt::transparent, 1.1);
    d.Line(4, 9, 3, 14.5, kRed, 1.1);
    d.Text(QRectF(6, 2, 6, 8), QStringLiteral("字"), kInk, 5, false);
}

void KvCutSelectTool::WriteMouseDataFile(const std::vector<QPoint>& polygon)
{
    QString folder;
    if (!GetSpecialFolderPath(5, folder) || folder.isEmpty())
        return;
    QByteArray text = "POINT g_ptDoCutGlyphFreeSelectMouseData[] = {\n";
    for (size_t i = 0; i < polygon.size(); ++i) {
        text += QByteArray::number(polygon[i].x()) + ',' + QByteArray::number(polygon[i].y()) + ',';
        // Breaks the row after indexes 10, 20 and so on, so the first row holds eleven points and
        // later ones ten.
        if (i != 0 && i % 10 == 0)
            text += '\n';
    }
    text += "};\n\n";
    QDir().mkpath(folder);
    // QSaveFile replaces an earlier dump only at commit, so a write that fails midway leaves the
    // old file whole.
    QSaveFile file(folder + QStringLiteral("/Kanvelマウスデータ.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return;   // a diagnostic aid: a folder that cannot be written is skipped
    file.write(text);
    file.commit();
}

void KvCutSelectTool::FreehandRelease(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CViewData& view = ctx.ViewData();
    CCharData& chr = view.m_charData;
    if (IsWithinEditRange(pos.snapped.x(), pos.snapped.y())) {
        AddReleasePoint(pos.logical);
        if (!m_polygon.empty()) {
            std::vector<KvPoint> polygon = FontPolygon(ctx.Zoom());
            const bool debug = CutSetting("Debug") != 0;
            if (debug && CutSetting("UseProgramMouseData"))
                polygon = kProgramMouseData;
            // Captures by reference and runs only when a dump is wanted, so it gives the polygon
            // really used for the cut, the built-in one included.
            auto asPoints = [&polygon] {
                std::vector<QPoint> pts;
                for (const KvPoint& p : polygon)
                    pts.emplace_back(p.x, p.y);
                return pts;
            };
            bool written = false;
            if (debug && CutSetting("AlwaysWriteMouseData")) {
                WriteMouseDataFile(asPoints());
                written = true;
            }
            KvLassoCutOptions options;
            options.debug = debug;
            // With Debug at 0 both curve options stay false, whatever their own keys say.
            options.noMouseToCurve = debug && CutSetting("NoMouseToCurve");
            options.mouseCurveAdd = debug && CutSetting("MouseCurveAdd");
            // Points still floating from an earlier operation must not mix with the new piece.
            view.m_arrPreDragPoints.clear();
            view.m_arrDragPoints.clear();
            CCutGlyphFreeSelect cutter;
            const int rc =
                cutter.DoCutGlyphFreeSelect(chr.m_arrPoints, polygon, view.m_arrDragPoints, view.m_arrPreDragPoints, options);
            // Negative is a failure and positive a cut piece; zero shows no message and selects
            // nothing.
            if (rc < 0) {
                CurrentHost().MessageBox(
                    QStringLiteral("グリフの切り出しに失敗しました。再度選択し直してください。"), KvHost::Buttons::Ok);
                // Skipped when the same polygon was already dumped before the cut.
                if (!written && CutSetting("WriteMouseData"))
                    WriteMouseDataFile(asPoints());
                // Nothing floats after a failed cut.
                view.m_arrDragPoints.clear();
                view.m_arrPreDragPoints.clear();
            } else if (rc > 0) {
                for (CGlyphPoint& p : view.m_arrDragPoints)
                    p.flags |= kPointSelected;
            }
        }
    }
    // Reached on each path, so a release outside the edit range cuts nothing but still ends the
    // tool.
    ctx.Repaint();
    m_polygon.clear();
    chr.m_nToolMode = kToolSelect;
}

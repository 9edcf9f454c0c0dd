/*
 * Lists the bitmap editor's paint tools in one constant table and finds rows in it by tool or by
 * command id. Each row ties a tool to its command, button texts, cursor, options panel and a
 * function that creates its class. The lookups go through the shared helpers of the tool box, so
 * the table is the only place that names the concrete tool classes.
 */
#include "bitmap/bitmaptooltable.h"

#include "bitmap/bitmapcurvetool.h"
#include "bitmap/bitmapfilltool.h"
#include "bitmap/bitmapfreehandtool.h"
#include "bitmap/bitmappolygontool.h"
#include "bitmap/bitmapselecttool.h"
#include "bitmap/bitmapshapetool.h"
#include "bitmap/bitmaptexttool.h"
#include "bitmap/bmptoolpanel.h"
#include "bitmap/bitmapzoomtool.h"
#include "framework/commandids.h"

namespace {

// Gives each tool class a plain function of the same signature, which the row's make pointer can
// hold. The caller owns the new tool; the tool keeps a reference to the context, which must
// outlive it.
template <class Tool>
std::unique_ptr<KvBitmapTool> MakeBitmapTool(KvBitmapToolContext& context)
{
    return std::make_unique<Tool>(context);
}

} // namespace

std::span<const KvBitmapToolRow> BitmapToolTable()
{
    using namespace kvbmpcmd;
    using T = KvBmpTool;
    constexpr Qt::CursorShape kCross = Qt::CrossCursor;
    // The eraser and the brush show their stamp instead of a cursor.
    constexpr Qt::CursorShape kStamp = Qt::BlankCursor;
    // Static, because the returned span only points at the rows. Their order has to follow the
    // numbers of KvBmpTool and is also the order of the tool bar.
    static const KvBitmapToolRow kTools[] = {
        {T::FreeSelect, kFreeSelect, "自由選択", "◌", kCross, nullptr, true, &MakeBitmapTool<KvBitmapFreeSelectTool>},
        {T::RectSelect, kRectSelect, "選択", "⬚", kCross, nullptr, true, &MakeBitmapTool<KvBitmapRectSelectTool>},
        {T::Eraser, kEraser, "消しゴム", "▭", kStamp, &kEraserSizePanel, false, &MakeBitmapTool<KvBitmapEraserTool>},
        {T::Fill, kFill, "塗りつぶし", "▼", Qt::PointingHandCursor, nullptr, false, &MakeBitmapTool<KvBitmapFillTool>},
        {T::Pen, kPen, "ペン", "✎", kCross, &kLineWidthPanel, false, &MakeBitmapTool<KvBitmapPenTool>},
        {T::Brush, kBrush, "ブラシ", "✐", kStamp, &kBrushPanel, false, &MakeBitmapTool<KvBitmapBrushTool>},
        {T::Line, kLine, "直線", "╲", kCross, &kLineWidthPanel, false, &MakeBitmapTool<KvBitmapLineTool>},
        {T::Curve, kCurve, "曲線", "∿", kCross, &kLineWidthPanel, false, &MakeBitmapTool<KvBitmapCurveTool>},
        {T::Rectangle, kRectangle, "四角形", "□", kCross, &kFillStylePanel, false,
         &MakeBitmapTool<KvBitmapRectangleTool>},
        {T::Polygon, kPolygon, "多角形", "⬠", kCross, &kFillStylePanel, false, &MakeBitmapTool<KvBitmapPolygonTool>},
        {T::Ellipse, kEllipse, "楕円", "○", kCross, &kFillStylePanel, false, &MakeBitmapTool<KvBitmapEllipseTool>},
        {T::Text, kText, "テキスト", "A", Qt::IBeamCursor, nullptr, false, &MakeBitmapTool<KvBitmapTextTool>},
        {T::Zoom, kZoom, "拡大と縮小", "⌕", kCross, &kZoomPanel, false, &MakeBitmapTool<KvBitmapZoomTool>},
    };
    return kTools;
}

const KvBitmapToolRow& BitmapToolRow(KvBmpTool tool)
{
    // Every tool has its row: the table is complete by construction (a test walks it).
    return *ToolRowOf(BitmapToolTable(), tool);
}

// Gives nullptr for an id that is no paint tool's, so callers must test the result, unlike that of
// BitmapToolRow.
const KvBitmapToolRow* BitmapToolOfCommand(int commandId) { return ToolRowOfCommand(BitmapToolTable(), commandId); }

/*
 * Builds the static table that ties each tool id to its command, text, cursor, flags and factory,
 * and finds a row by its tool.
 */
#include "bitmap/embeddedbitmaptooltable.h"

#include "bitmap/embeddedbitmapselecttool.h"
#include "bitmap/embeddedbitmapstroketool.h"
#include "framework/commandids.h"

namespace {

// Gives the tool classes one factory signature, so a plain function pointer fits in the row.
template <class Tool>
std::unique_ptr<KvEmbeddedBitmapTool> MakeEmbeddedBitmapTool(KvEmbeddedBitmapToolContext& context)
{
    return std::make_unique<Tool>(context);
}

} // namespace

std::span<const KvEmbBmpToolRow> EmbeddedBitmapToolTable()
{
    using T = KvEmbBmpTool;
    // The flags read editPopup, dropsSelection, inks. Static storage keeps the returned span
    // valid.
    static const KvEmbBmpToolRow kTools[] = {
        {T::Select, kvembcmd::kSelect, "選択", {}, true, false, false,
         &MakeEmbeddedBitmapTool<KvEmbeddedBitmapSelectTool>},
        {T::Pen, kvembcmd::kPen, "ペン", kPenCursorImage, false, true, true,
         &MakeEmbeddedBitmapTool<KvEmbeddedBitmapPenTool>},
        {T::Eraser, kvembcmd::kEraser, "消しゴム", kEraserCursorImage, false, true, false,
         &MakeEmbeddedBitmapTool<KvEmbeddedBitmapEraserTool>},
    };
    return kTools;
}

const KvEmbBmpToolRow& EmbeddedBitmapToolRow(KvEmbBmpTool tool)
{
    // Every tool has its row: the table is complete by construction (a test walks it).
    return *ToolRowOf(EmbeddedBitmapToolTable(), tool);
}

/*
 * Holds one constant row per edit-view tool and answers questions about tools by searching those
 * rows. The lookups walk the table from the top and hand out pointers or references into it, with
 * a null pointer (or, from ToolTraits, an empty set of traits) when nothing matches. The trait
 * questions build on each other: IsTemporaryTool asks ToolHas, which asks ToolTraits, which finds
 * the row through ToolOfMode. EnterTemporaryTool is the one function here that changes a
 * character: it writes the current and the previous tool mode.
 */
#include "editview/tooltable.h"

#include "editview/alignhorizontaltool.h"
#include "editview/alignverticaltool.h"
#include "editview/cutselecttool.h"
#include "editview/ellipsetool.h"
#include "editview/erasertool.h"
#include "editview/gluetool.h"
#include "editview/guidelinetool.h"
#include "editview/insertoffcurvepointtool.h"
#include "editview/insertoncurvepointtool.h"
#include "editview/knifetool.h"
#include "editview/lassotool.h"
#include "editview/linetool.h"
#include "editview/measuretool.h"
#include "editview/offcurvepointtool.h"
#include "editview/oncurvepointtool.h"
#include "editview/penciltool.h"
#include "editview/polygontool.h"
#include "editview/rectangletool.h"
#include "editview/rotateskewtool.h"
#include "editview/scrolltool.h"
#include "editview/selecttool.h"
#include "editview/thickpenciltool.h"
#include "editview/zoomtool.h"
#include "framework/commandids.h"
#include "framework/cursorimages.h"

namespace {

using namespace kvtoolcmd;
using Rule = KvToolSwitchRule;
using Enabled = KvToolAvailability;
using Click = KvToolRightClick;
using Traits = KvToolTraits;

// The drawing bars.
constexpr int kBar1 = kvcmd::kIdwDrawToolBar1;
constexpr int kBar2 = kvcmd::kIdwDrawToolBar2;

// Cursor images (hot spots: the centre of a cross or of a lens, the tip of a pencil or
// a knife).
constexpr KvToolCursor kHoverCursor{0, 0, 0};   // chosen by what lies under the pointer
// A 32 × 32 image has no middle pixel: 15, 15 is the upper left of the four around its centre, and
// the 16, 16 of kScrollCursor is the lower right.
constexpr KvToolCursor kCrossCursor{264, 15, 15};
constexpr KvToolCursor kAlignVerticalCursor{273, 15, 15};
constexpr KvToolCursor kAlignHorizontalCursor{272, 15, 15};
// Shown by the pencil and the thick pencil. Id and hot spot come from the image record, so a
// change made there reaches this table; the eraser's cursor works the same way.
constexpr KvToolCursor kPencilCursor{kPenCursorImage.id, kPenCursorImage.hotX, kPenCursorImage.hotY};
constexpr KvToolCursor kInsertCursor{260, 15, 15};
constexpr KvToolCursor kEraserCursor{kEraserCursorImage.id, kEraserCursorImage.hotX, kEraserCursorImage.hotY};
constexpr KvToolCursor kZoomCursor{268, 12, 12};
constexpr KvToolCursor kScrollCursor{267, 16, 16};
// Shared by the lasso and the cut-select tool. The hot spot lies near the lower left corner, as y
// counts downwards in the image.
constexpr KvToolCursor kLassoCursor{293, 3, 29};
constexpr KvToolCursor kKnifeCursor{357, 2, 30};
constexpr KvToolCursor kGlueCursor{358, 3, 30};

} // namespace

// Row order decides the menu, while button places decide the bars, so the two can differ: the
// eraser follows the measure tool here, yet its place 52 puts it after the insertion tools at 50
// and 51. Fields left out at the end of a row take the defaults of KvToolInfo, so a right click
// with the eraser does nothing. The zoom row has command 0, no text, no icon and no button, and
// code that walks the table must allow for these.
std::span<const KvToolInfo> ToolTable()
{
    // In the order of the drawing-tool menu (Ctrl+Shift with the mnemonic's letter).
    static const KvToolInfo kTools[] = {
        {kToolSelect, kSelect, "選択(&A)\tCtrl+Shift+A", kHoverCursor, &KvSelectTool::DrawIcon, {kBar1, 10},
         nullptr, Rule::Select, Enabled::ContourClosed, &MakeTool<KvSelectTool>, Click::SelectPopup,
         Traits{.allowsAligning = true, .staysOnEscape = true, .showsPlaceholder = true}},
        {kToolOnCurvePoint, kOnCurvePoint, "オンカーブ点(&E)\tCtrl+Shift+E", kCrossCursor,
         &KvOnCurvePointTool::DrawIcon, {kBar1, 20}, nullptr, Rule::Plain, Enabled::Always,
         &MakeTool<KvOnCurvePointTool>, Click::CompleteContour},
        {kToolOffCurvePoint, kOffCurvePoint, "オフカーブ点(&F)\tCtrl+Shift+F", kCrossCursor,
         &KvOffCurvePointTool::DrawIcon, {kBar1, 21}, nullptr, Rule::OffCurve, Enabled::ContourOpen,
         &MakeTool<KvOffCurvePointTool>, Click::CompleteContour},
        {kToolRectangle, kRectangle, "長方形(&I)\tCtrl+Shift+I", kCrossCursor, &KvRectangleTool::DrawIcon,
         {kBar1, 30}, &KvRectangleTool::Palette(), Rule::Shape, Enabled::OutlineClosed, &MakeTool<KvRectangleTool>},
        {kToolEllipse, kEllipse, "楕円(&J)\tCtrl+Shift+J", kCrossCursor, &KvEllipseTool::DrawIcon, {kBar1, 31},
         &KvEllipseTool::Palette(), Rule::Shape, Enabled::OutlineClosed, &MakeTool<KvEllipseTool>},
        {kToolLine, kLine, "直線(&G)\tCtrl+Shift+G", kCrossCursor, &KvLineTool::DrawIcon, {kBar1, 32}, nullptr,
         Rule::Plain, Enabled::Always, &MakeTool<KvLineTool>, Click::CompleteContour},
        {kToolPolygon, kPolygon, "多角形(&H)\tCtrl+Shift+H", kCrossCursor, &KvPolygonTool::DrawIcon, {kBar1, 33},
         nullptr, Rule::Plain, Enabled::Always, &MakeTool<KvPolygonTool>, Click::CompleteContourEndingGesture},
        {kToolAlignVertical, kAlignVertical, "縦方向点揃え(&U)\tCtrl+Shift+U", kAlignVerticalCursor,
         &KvAlignVerticalTool::DrawIcon, {kBar2, 10}, nullptr, Rule::Alignment, Enabled::Alignment,
         &MakeTool<KvAlignVerticalTool>, Click::Nothing, Traits{.allowsAligning = true}},
        {kToolAlignHorizontal, kAlignHorizontal, "横方向点揃え(&T)\tCtrl+Shift+T", kAlignHorizontalCursor,
         &KvAlignHorizontalTool::DrawIcon, {kBar2, 11}, nullptr, Rule::Alignment, Enabled::Alignment,
         &MakeTool<KvAlignHorizontalTool>, Click::Nothing, Traits{.allowsAligning = true}},
        {kToolPencil, kPencil, "鉛筆(&K)\tCtrl+Shift+K", kPencilCursor, &KvPencilTool::DrawIcon, {kBar1, 40},
         nullptr, Rule::Plain, Enabled::Always, &MakeTool<KvPencilTool>, Click::CompleteContourContinuing},
        {kToolThickPencil, kThickPencil, "太鉛筆(&L)\tCtrl+Shift+L", kPencilCursor, &KvThickPencilTool::DrawIcon,
         {kBar1, 41}, nullptr, Rule::Plain, Enabled::OutlineClosed, &MakeTool<KvThickPencilTool>, Click::Nothing,
         Traits{.thickPenWindow = true}},
        {kToolInsertOnCurvePoint, kInsertOnCurvePoint, "オンカーブ点の挿入(&M)\tCtrl+Shift+M", kInsertCursor,
         &KvInsertOnCurvePointTool::DrawIcon, {kBar1, 50}, nullptr, Rule::Plain, Enabled::HasClosedContour,
         &MakeTool<KvInsertOnCurvePointTool>, Click::Nothing, Traits{.endsOnDelete = true}},
        {kToolInsertOffCurvePoint, kInsertOffCurvePoint, "オフカーブ点の挿入(&N)\tCtrl+Shift+N", kInsertCursor,
         &KvInsertOffCurvePointTool::DrawIcon, {kBar1, 51}, nullptr, Rule::Plain, Enabled::HasClosedContour,
         &MakeTool<KvInsertOffCurvePointTool>, Click::Nothing, Traits{.endsOnDelete = true}},
        {kToolGuideLine, kGuideLine, "補助線(&P)\tCtrl+Shift+P", kCrossCursor, &KvGuideLineTool::DrawIcon,
         {kBar1, 60}, nullptr, Rule::Remembering, Enabled::Always, &MakeTool<KvGuideLineTool>, Click::Nothing,
         Traits{.temporary = true}},
        {kToolMeasure, kMeasure, "物差し(&Q)\tCtrl+Shift+Q", kCrossCursor, &KvMeasureTool::DrawIcon, {kBar1, 61},
         nullptr, Rule::Remembering, Enabled::Always, &MakeTool<KvMeasureTool>, Click::Nothing,
         Traits{.temporary = true, .showsCoordinates = true}},
        {kToolEraser, kEraser, "消しゴム(&O)\tCtrl+Shift+O", kEraserCursor, &KvEraserTool::DrawIcon, {kBar1, 52},
         nullptr, Rule::Plain, Enabled::HasClosedContour, &MakeTool<KvEraserTool>},
        {kToolScroll, kScroll, "スクロール(&D)\tCtrl+Shift+D", kScrollCursor, &KvScrollTool::DrawIcon, {kBar1, 70},
         nullptr, Rule::Scroll, Enabled::Always, &MakeTool<KvScrollTool>, Click::Nothing,
         Traits{.temporary = true, .allowsAligning = true}},
        {kToolLasso, kLasso, "なげなわ(&B)\tCtrl+Shift+B", kLassoCursor, &KvLassoTool::DrawIcon, {kBar2, 20},
         nullptr, Rule::Lasso, Enabled::ContourClosed, &MakeTool<KvLassoTool>, Click::Nothing,
         Traits{.allowsAligning = true}},
        {kToolCutSelect, kCutSelect, "切り取り選択(&C)\tCtrl+Shift+C", kLassoCursor, &KvCutSelectTool::DrawIcon,
         {kBar2, 21}, nullptr, Rule::CutSelect, Enabled::ContourClosed, &MakeTool<KvCutSelectTool>},
        {kToolKnife, kKnife, "ナイフ(&S)\tCtrl+Shift+S", kKnifeCursor, &KvKnifeTool::DrawIcon, {kBar2, 30}, nullptr,
         Rule::Plain, Enabled::HasClosedContour, &MakeTool<KvKnifeTool>},
        {kToolGlue, kGlue, "接着剤(&R)\tCtrl+Shift+R", kGlueCursor, &KvGlueTool::DrawIcon, {kBar2, 31}, nullptr,
         Rule::Plain, Enabled::TwoContours, &MakeTool<KvGlueTool>},
        {kToolRotateSkew, kRotateSkew, "回転・斜体変形(&Z)\tCtrl+Shift+Z", kHoverCursor, &KvRotateSkewTool::DrawIcon,
         {kBar2, 40}, nullptr, Rule::RotateSkew, Enabled::SelectionBox, &MakeTool<KvRotateSkewTool>,
         Click::RotateSkewPopup,
         Traits{.allowsAligning = true, .endsOnDelete = true, .endsOnUnselect = true, .showsTransformCentre = true}},
        // No command or button chooses the zoom tool: the view's zoom-in does.
        {kToolZoom, 0, nullptr, kZoomCursor, nullptr, {}, nullptr, Rule::Plain, Enabled::Always,
         &MakeTool<KvZoomTool>, Click::Nothing, Traits{.temporary = true, .chosenByZoomIn = true}},
    };
    // The array is static, so the span and the row pointers taken from it stay valid after the
    // return. It is built on the first call, which is also when the Palette() functions of the
    // rectangle and the ellipse run; their rows keep the addresses of what those return.
    return kTools;
}

const KvToolInfo* ToolOfMode(int32_t mode)
{
    // Modes are compared and not used as an index, so a row can move within the menu without its
    // mode value changing.
    for (const KvToolInfo& t : ToolTable()) {
        if (t.mode == mode)
            return &t;
    }
    return nullptr;
}

const KvToolInfo* ToolOfCommand(int commandId)
{
    // The zoom row carries command 0 to say that no command chooses it. Without this test, a
    // search for 0 would find that row and pass it off as the tool of a real command.
    if (commandId == 0)
        return nullptr;
    for (const KvToolInfo& t : ToolTable()) {
        if (t.commandId == commandId)
            return &t;
    }
    return nullptr;
}

const KvToolPalette* PaletteOfCommand(int commandId, int32_t* style)
{
    for (const KvToolInfo& t : ToolTable()) {
        if (!t.palette)
            continue;
        for (size_t i = 0; i < t.palette->commandIds.size(); ++i) {
            if (t.palette->commandIds[i] == commandId) {
                // The index within commandIds is the style, so the id at index 3 gives style 3. A
                // caller that needs just the palette passes null, and when no palette holds the
                // id, *style keeps its old value.
                if (style)
                    *style = int32_t(i);
                return t.palette;
            }
        }
    }
    return nullptr;
}

const KvToolCursor* ToolCursorOfId(int cursorId)
{
    // Id 0 marks a tool that picks its cursor by what lies under the pointer, such as the select
    // tool in the first row. Letting 0 through would return that row's placeholder as if it were
    // an image.
    if (cursorId == 0)
        return nullptr;
    for (const KvToolInfo& t : ToolTable()) {
        // Several rows can show the same image, as the drawing tools do with the cross. They are
        // filled from the same constant, so the first match has the right hot spot for the others
        // too.
        if (t.cursor.id == cursorId)
            return &t.cursor;
    }
    return nullptr;
}

const KvToolTraits& ToolTraits(int32_t mode)
{
    // The function returns a reference, so the fallback must outlive the call. Its flags are all
    // false by default: a mode without a row reads as a tool with no traits, and callers need no
    // null test.
    static const KvToolTraits kNone;
    const KvToolInfo* tool = ToolOfMode(mode);
    return tool ? tool->traits : kNone;
}

bool ToolHas(int32_t mode, bool KvToolTraits::*trait)
{
    // The pointer to member names the flag to read: with &KvToolTraits::showsCoordinates the
    // answer is true for kToolMeasure and false for kToolLine.
    return ToolTraits(mode).*trait;
}

const KvToolInfo* ToolWith(bool KvToolTraits::*trait)
{
    // The first row with the flag wins, so the answer is unique just for a trait that a single row
    // sets, such as chosenByZoomIn or thickPenWindow. Asked for temporary, it gives the guide
    // line, although other rows have that flag as well.
    for (const KvToolInfo& t : ToolTable()) {
        if (t.traits.*trait)
            return &t;
    }
    return nullptr;
}

bool IsTemporaryTool(int32_t mode)
{
    return ToolHas(mode, &KvToolTraits::temporary);
}

bool EnterTemporaryTool(CCharData& character, int32_t mode)
{
    // Whether the new mode is itself temporary is not tested here; the caller must pass one that
    // is.
    if (character.m_nToolMode == mode)
        return false;
    // From select, entering measure stores select as the previous tool. Entering scroll next finds
    // measure to be temporary and leaves select stored, so the way back leads to select. This step
    // must come before the assignment below, which overwrites the mode it reads.
    if (!IsTemporaryTool(character.m_nToolMode))
        character.m_nPrevToolMode = character.m_nToolMode;
    character.m_nToolMode = mode;
    return true;
}

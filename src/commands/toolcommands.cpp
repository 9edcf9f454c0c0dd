/*
 * Switches the drawing tool of the active edit window and keeps menu items, cursor and palettes in
 * step with it. The tool table gives each command a mode, a switching rule and an availability.
 * Running a command applies the rule to the character data and gets back flags that tell the
 * window what to refresh or unselect. Updating a command works out its enabled and checked state,
 * and may itself change the tool when the points to align are gone. Shape direction commands write
 * their choice into the field named by their palette.
 */
#include "commands/toolcommands.h"

#include "document/documentframe.h"
#include "document/toolmode.h"
#include "editview/selectionops.h"
#include "editview/shapecontours.h"
#include "editview/thickpenwnd.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"

#include <QMainWindow>

#include <algorithm>

namespace {

using namespace kvtoolcmd;
using Rule = KvToolSwitchRule;
using Enabled = KvToolAvailability;

// The empty test must come first, as back() on an empty array is undefined. Only the last point is
// looked at.
bool HasClosedContour(const std::vector<CGlyphPoint>& points)
{
    return !points.empty() && points.back().IsContourEnd();
}

int CountContourEnds(const std::vector<CGlyphPoint>& points)
{
    return int(std::count_if(points.begin(), points.end(), [](const CGlyphPoint& p) { return p.IsContourEnd(); }));
}

// A box of no width or no height is refused: with left and right both 10, for example, the tool is
// unavailable even though the box is valid.
bool RotateToolAvailable(const CViewData& v)
{
    return v.m_bSelBoxValid && v.m_nSelLeft != v.m_nSelRight && v.m_nSelTop != v.m_nSelBottom;
}

void ClearDragCopies(CViewData& view)
{
    view.m_arrDragPoints.clear();
    view.m_arrPreDragPoints.clear();
}

} // namespace

int32_t ToolModeOfCommand(int commandId)
{
    const KvToolInfo* tool = ToolOfCommand(commandId);
    return tool ? tool->mode : -1;
}

// Finds which member of CCharData holds the direction for this command, as a pointer to member,
// and the number to put there. Both outputs stay untouched when it returns false, that is for a
// command without a palette or a palette without a style field.
bool ShapeDirectionOfCommand(int commandId, int32_t CCharData::*& field, int32_t& style)
{
    int32_t at = 0;
    const KvToolPalette* palette = PaletteOfCommand(commandId, &at);
    if (!palette || !palette->style)
        return false;
    field = palette->style;
    style = at;
    return true;
}

KvToolSwitch ApplyPlainToolRule(CCharData& c, int32_t mode)
{
    // Compared before the mode is overwritten: the first choice of a tool gives repeat 0, choosing
    // the same tool again gives 1.
    c.m_bToolRepeat = c.m_nToolMode == mode ? 1 : 0;
    c.m_nToolMode = mode;
    return {true, false, true};
}

// EnterTemporaryTool makes the switch and tells whether the tool was entered. If it was not,
// repeat is set to 1 and the third flag returned is false.
KvToolSwitch ApplyRememberingToolRule(CCharData& c, int32_t mode)
{
    const bool entered = EnterTemporaryTool(c, mode);
    c.m_bToolRepeat = entered ? 0 : 1;
    return {true, false, entered};
}

// Treats the mode and the repeat flag as the remembering rule does, but returns false as its first
// flag.
KvToolSwitch ApplyScrollToolRule(CCharData& c, int32_t mode)
{
    const bool entered = EnterTemporaryTool(c, mode);
    c.m_bToolRepeat = entered ? 0 : 1;
    return {false, false, entered};
}

// Leaves m_bToolRepeat as it is, where the lasso rule resets it.
KvToolSwitch ApplySelectToolRule(CCharData& c, int32_t mode)
{
    c.m_nToolMode = mode;
    return {false, false, true};
}

KvToolSwitch ApplyLassoToolRule(CCharData& c, int32_t mode)
{
    c.m_bToolRepeat = 0;
    c.m_nToolMode = mode;
    return {false, false, true};
}

// Asks for the selection to be dropped only on entering from another tool; choosing the tool again
// keeps both the selection and the repeat flag.
KvToolSwitch ApplyCutSelectToolRule(CCharData& c, int32_t mode)
{
    KvToolSwitch s{false, false, true};
    if (c.m_nToolMode != mode) {
        c.m_bToolRepeat = 0;
        s.unselectAll = true;
    }
    c.m_nToolMode = mode;
    return s;
}

KvToolSwitch ApplyAlignmentToolRule(CCharData& c, int32_t mode, bool hasSelection)
{
    // Without selected points there is nothing to align, so the current tool stays.
    if (!hasSelection)
        return {};
    c.m_nToolMode = mode;
    return {false, true, true};
}

// Looks up the tool's rule and applies it to the character data alone; the window work is left to
// RunTool, which acts on the flags returned. An unknown command changes nothing.
KvToolSwitch ApplyToolCommand(CCharData& c, int commandId, bool hasSelection)
{
    const KvToolInfo* tool = ToolOfCommand(commandId);
    if (!tool)
        return {};
    const int32_t mode = tool->mode;
    switch (tool->rule) {
    case Rule::Select:
        return ApplySelectToolRule(c, mode);
    case Rule::OffCurve: {
        KvToolSwitch s = ApplyPlainToolRule(c, mode);
        c.m_bToolRepeat = 0;   // a second choice does not keep it: completing goes on with on-curve points
        return s;
    }
    case Rule::Shape: {
        KvToolSwitch s = ApplyPlainToolRule(c, mode);
        // The view decides the winding again; the shape is drawn from a corner.
        c.m_bShapeDirectionChosen = 0;
        // A shape tool may have no palette, or a palette without a style field; otherwise the
        // direction goes back to 0 each time the tool is chosen.
        if (tool->palette && tool->palette->style)
            c.*tool->palette->style = 0;
        return s;
    }
    case Rule::Alignment:
        return ApplyAlignmentToolRule(c, mode, hasSelection);
    case Rule::Remembering:
        return ApplyRememberingToolRule(c, mode);
    case Rule::Scroll:
        return ApplyScrollToolRule(c, mode);
    case Rule::Lasso:
        return ApplyLassoToolRule(c, mode);
    case Rule::CutSelect:
        return ApplyCutSelectToolRule(c, mode);
    // RunTool handles this rule before it gets here, so no mode is set.
    case Rule::RotateSkew:
        return {};
    case Rule::Plain:
        break;
    }
    return ApplyPlainToolRule(c, mode);
}

// More than a query: in the alignment case it can write m_nToolMode, so the caller has to compare
// the mode before and after.
KvToolUpdate ToolCommandUpdate(CCharData& c, const CViewData& view, int commandId, bool hasSelection)
{
    const KvToolInfo* tool = ToolOfCommand(commandId);
    const int32_t mode = tool ? tool->mode : -1;
    const std::vector<CGlyphPoint>& points = c.m_arrPoints;
    KvToolUpdate u;
    u.checked = c.m_nToolMode == mode;
    if (!tool)
        return u;
    switch (tool->availability) {
    case Enabled::Always:
        u.enabled = true;
        break;
    case Enabled::ContourClosed:
        u.enabled = c.m_bContourClosed != 0;
        break;
    case Enabled::ContourOpen:
        u.enabled = c.m_bContourClosed == 0;
        break;
    case Enabled::OutlineClosed:
        u.enabled = IsOutlineClosed(points);
        break;
    case Enabled::HasClosedContour:
        u.enabled = HasClosedContour(points);
        break;
    case Enabled::TwoContours:
        // The last point must be a contour end as well, so two finished contours followed by an
        // open one leave the tool disabled.
        u.enabled = HasClosedContour(points) && CountContourEnds(points) >= 2;
        break;
    case Enabled::SelectionBox:
        u.enabled = RotateToolAvailable(view);
        break;
    case Enabled::Alignment:
        if (c.m_nToolMode == mode) {
            // While the alignment tool is in use, both states follow the selection; losing it also
            // sends the user back to the select tool.
            u.enabled = u.checked = hasSelection;
            if (!hasSelection)
                c.m_nToolMode = kToolSelect;   // the points to align are gone
        } else {
            // From the tools that let the points be aligned (the other alignment among them).
            u.enabled = hasSelection && ToolHas(c.m_nToolMode, &KvToolTraits::allowsAligning);
            u.checked = false;
        }
        break;
    }
    return u;
}

// ===== The command group ==========================================================================

KvToolCommands::KvToolCommands(EditProvider provider, std::function<QWidget*()> mainFrame)
    : m_provider(std::move(provider)), m_mainFrame(std::move(mainFrame))
{
    for (const KvToolInfo& tool : ToolTable()) {
        const int id = tool.commandId;
        // An entry with id 0 has no command to bind, and skipping it also passes over its palette.
        if (id == 0)
            continue;
        On(
            id, [this, id] { RunTool(id); }, [this, id](KvCmdUI& ui) { UpdateTool(id, ui); });
        if (!tool.palette)
            continue;
        // Each lambda keeps its own copy of the id, since the loop variable is gone by the time a
        // command runs.
        for (const int direction : tool.palette->commandIds)
            On(
                direction, [this, direction] { RunDirection(direction); },
                [this, direction](KvCmdUI& ui) { UpdateDirection(direction, ui); });
    }
}

// The frame is looked up at each use, not at construction; the cast gives null if the document
// frame is not a widget.
KvToolCommands::KvToolCommands(EditProvider provider)
    : KvToolCommands(std::move(provider), [] { return dynamic_cast<QWidget*>(&CurrentDocumentFrame()); })
{
}

void KvToolCommands::RunTool(int id)
{
    std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
    if (!edit)
        return;
    CViewData& view = edit->ViewData();
    CCharData& c = view.m_charData;
    const KvToolInfo* tool = ToolOfCommand(id);
    // Rotating works through a call of its own and returns before any tool switch, so the flags
    // below do not apply to it.
    if (tool && tool->rule == Rule::RotateSkew) {
        OnToolRotateSlant(*edit);
        return;
    }
    // Taken before the switch, because the alignment rule depends on it and the flags may clear
    // the selection afterwards.
    const bool hasSelection = KvSelectionOps::HasSelectedPoints(c.m_arrPoints);
    const KvToolSwitch s = ApplyToolCommand(c, id, hasSelection);
    if (s.changed)
        edit->UpdateToolCursor();
    if (s.invalidateBox)
        view.m_bSelBoxValid = 0;
    if (s.unselectAll) {
        // The drag copies go together with the selection, so neither outlasts the other.
        UnselectAllPoints(*edit);
        ClearDragCopies(view);
    }
    edit->Repaint();
    if (tool && tool->traits.thickPenWindow && m_mainFrame)
        OpenThickPenWnd(m_mainFrame());
}

void KvToolCommands::UpdateTool(int id, KvCmdUI& ui)
{
    std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
    if (!edit) {
        ui.Enable(false);
        return;
    }
    CViewData& view = edit->ViewData();
    CCharData& c = view.m_charData;
    // Remembered because ToolCommandUpdate may fall back to the select tool; the cursor and the
    // view are then refreshed below.
    const int32_t before = c.m_nToolMode;
    const KvToolUpdate u = ToolCommandUpdate(c, view, id, KvSelectionOps::HasSelectedPoints(c.m_arrPoints));
    ui.Enable(u.enabled);
    ui.SetCheck(u.checked);
    if (c.m_nToolMode != before) {
        edit->UpdateToolCursor();
        edit->Repaint();
    }
    QWidget* frame = m_mainFrame ? m_mainFrame() : nullptr;
    if (!frame)
        return;
    const KvToolInfo* tool = ToolOfCommand(id);
    if (tool && tool->traits.thickPenWindow) {
        // Only shows or hides a window that already exists; opening one is left to RunTool.
        if (FindThickPenWnd(frame))
            ShowThickPenWnd(frame, c.m_nToolMode == tool->mode);
    } else if (tool && tool->palette) {
        // The direction palette goes away once a direction has been chosen from it, or
        // when another tool is in use.
        if (c.m_nToolMode != tool->mode || c.m_bShapeDirectionChosen) {
            // The palette is found by its window id as object name, among the direct children of
            // the frame only. It may not exist yet, hence the null test.
            auto* palette =
                frame->findChild<QWidget*>(QString::number(tool->palette->windowId), Qt::FindDirectChildrenOnly);
            if (palette && palette->isVisible())
                palette->hide();
        }
    }
}

void KvToolCommands::RunDirection(int id)
{
    std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
    int32_t CCharData::*field = nullptr;
    int32_t style = 0;
    if (!edit || !ShapeDirectionOfCommand(id, field, style))
        return;
    CViewData& view = edit->ViewData();
    CCharData& c = view.m_charData;
    // Choosing a shape tool resets this flag and the direction to 0. Setting it here makes the
    // next UpdateTool hide the palette.
    c.m_bShapeDirectionChosen = 1;
    c.*field = style;
    c.m_bToolRepeat = 0;
    UnselectAllPoints(*edit);
    ClearDragCopies(view);
    edit->Repaint();
}

void KvToolCommands::UpdateDirection(int id, KvCmdUI& ui)
{
    (void)id;
    // The edit is asked for only to see whether there is one and is released at once; which
    // direction is meant makes no difference.
    ui.Enable(m_provider && m_provider() != nullptr);
}

#include "commands/toolcommands.h"

#include "document/documentframe.h"
#include "document/toolmode.h"
#include "editview/selectionops.h"
#include "editview/shapecontours.h"
#include "editview/thickpenwnd.h"
#include "framework/commandids.h"

#include <QMainWindow>

#include <algorithm>
#include <array>

namespace {

using namespace kvtoolcmd;

struct ToolEntry {
    int id;
    int32_t mode;
};
constexpr std::array<ToolEntry, 22> kTools{{
    {kSelect, kToolSelect},
    {kOnCurvePoint, kToolOnCurvePoint},
    {kOffCurvePoint, kToolOffCurvePoint},
    {kRectangle, kToolRectangle},
    {kEllipse, kToolEllipse},
    {kLine, kToolLine},
    {kPolygon, kToolPolygon},
    {kAlignVertical, kToolAlignVertical},
    {kAlignHorizontal, kToolAlignHorizontal},
    {kPencil, kToolPencil},
    {kThickPencil, kToolThickPencil},
    {kInsertOnCurvePoint, kToolInsertOnCurvePoint},
    {kInsertOffCurvePoint, kToolInsertOffCurvePoint},
    {kGuideLine, kToolGuideLine},
    {kMeasure, kToolMeasure},
    {kEraser, kToolEraser},
    {kScroll, kToolScroll},
    {kLasso, kToolLasso},
    {kCutSelect, kToolCutSelect},
    {kKnife, kToolKnife},
    {kGlue, kToolGlue},
    {kRotateSkew, kToolRotateSkew},
}};

// The palettes' buttons, style 0 … 7 in order.
constexpr std::array<int, 8> kRectangleDirections{32869, 32874, 32870, 32875, 32871, 32876, 32873, 32877};
constexpr std::array<int, 8> kEllipseDirections{32868, 32889, 32886, 32890, 32887, 32891, 32888, 32879};

bool HasClosedContour(const std::vector<CGlyphPoint>& points)
{
    return !points.empty() && points.back().IsContourEnd();
}

int CountContourEnds(const std::vector<CGlyphPoint>& points)
{
    return int(std::count_if(points.begin(), points.end(), [](const CGlyphPoint& p) { return p.IsContourEnd(); }));
}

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
    for (const ToolEntry& e : kTools)
        if (e.id == commandId)
            return e.mode;
    return -1;
}

bool ShapeDirectionOfCommand(int commandId, bool& ellipse, int32_t& style)
{
    for (int i = 0; i < 8; ++i) {
        if (kRectangleDirections[size_t(i)] == commandId || kEllipseDirections[size_t(i)] == commandId) {
            ellipse = kEllipseDirections[size_t(i)] == commandId;
            style = i;
            return true;
        }
    }
    return false;
}

KvToolSwitch ApplyPlainToolRule(CCharData& c, int32_t mode)
{
    c.m_bToolRepeat = c.m_nToolMode == mode ? 1 : 0;
    c.m_nToolMode = mode;
    return {true, false, true};
}

KvToolSwitch ApplyRememberingToolRule(CCharData& c, int32_t mode)
{
    const int32_t old = c.m_nToolMode;
    if (old == mode) {
        c.m_bToolRepeat = 1;
        return {true, false, false};
    }
    c.m_bToolRepeat = 0;
    // The other temporary tools are not remembered: leaving them goes back to the
    // tool used before them.
    const bool excluded = old == kToolZoom || old == kToolScroll
                          || (mode == kToolGuideLine ? old == kToolMeasure : old == kToolGuideLine);
    if (!excluded)
        c.m_nPrevToolMode = old;
    c.m_nToolMode = mode;
    return {true, false, true};
}

KvToolSwitch ApplyScrollToolRule(CCharData& c)
{
    const int32_t old = c.m_nToolMode;
    if (old == kToolScroll) {
        c.m_bToolRepeat = 1;
        return {};
    }
    c.m_bToolRepeat = 0;
    if (old != kToolGuideLine && old != kToolMeasure && old != kToolZoom)
        c.m_nPrevToolMode = old;
    c.m_nToolMode = kToolScroll;
    return {false, false, true};
}

KvToolSwitch ApplySelectToolRule(CCharData& c)
{
    c.m_nToolMode = kToolSelect;
    return {false, false, true};
}

KvToolSwitch ApplyLassoToolRule(CCharData& c)
{
    c.m_bToolRepeat = 0;
    c.m_nToolMode = kToolLasso;
    return {false, false, true};
}

KvToolSwitch ApplyCutSelectToolRule(CCharData& c)
{
    KvToolSwitch s{false, false, true};
    if (c.m_nToolMode != kToolCutSelect) {
        c.m_bToolRepeat = 0;
        s.unselectAll = true;
    }
    c.m_nToolMode = kToolCutSelect;
    return s;
}

KvToolSwitch ApplyAlignmentToolRule(CCharData& c, int32_t mode, bool hasSelection)
{
    if (!hasSelection)
        return {};
    c.m_nToolMode = mode;
    return {false, true, true};
}

KvToolSwitch ApplyToolCommand(CCharData& c, int commandId, bool hasSelection)
{
    const int32_t mode = ToolModeOfCommand(commandId);
    switch (mode) {
    case kToolSelect:
        return ApplySelectToolRule(c);
    case kToolOffCurvePoint: {
        KvToolSwitch s = ApplyPlainToolRule(c, mode);
        c.m_bToolRepeat = 0;   // a second choice does not keep it: completing goes on with on-curve points
        return s;
    }
    case kToolRectangle:
    case kToolEllipse: {
        KvToolSwitch s = ApplyPlainToolRule(c, mode);
        // The view decides the winding again; the shape is drawn from a corner.
        c.m_bShapeDirectionChosen = 0;
        (mode == kToolRectangle ? c.m_nRectStyle : c.m_nEllipseStyle) = 0;
        return s;
    }
    case kToolAlignVertical:
    case kToolAlignHorizontal:
        return ApplyAlignmentToolRule(c, mode, hasSelection);
    case kToolGuideLine:
    case kToolMeasure:
        return ApplyRememberingToolRule(c, mode);
    case kToolScroll:
        return ApplyScrollToolRule(c);
    case kToolLasso:
        return ApplyLassoToolRule(c);
    case kToolCutSelect:
        return ApplyCutSelectToolRule(c);
    case kToolRotateSkew:
    case -1:
        return {};
    default:
        return ApplyPlainToolRule(c, mode);
    }
}

KvToolUpdate ToolCommandUpdate(CCharData& c, const CViewData& view, int commandId, bool hasSelection)
{
    const int32_t mode = ToolModeOfCommand(commandId);
    const std::vector<CGlyphPoint>& points = c.m_arrPoints;
    KvToolUpdate u;
    u.checked = c.m_nToolMode == mode;
    switch (mode) {
    case kToolSelect:
    case kToolLasso:
    case kToolCutSelect:
        u.enabled = c.m_bContourClosed != 0;
        break;
    case kToolOffCurvePoint:
        u.enabled = c.m_bContourClosed == 0;
        break;
    case kToolRectangle:
    case kToolEllipse:
    case kToolThickPencil:
        u.enabled = IsOutlineClosed(points);
        break;
    case kToolInsertOnCurvePoint:
    case kToolInsertOffCurvePoint:
    case kToolEraser:
    case kToolKnife:
        u.enabled = HasClosedContour(points);
        break;
    case kToolGlue:
        u.enabled = HasClosedContour(points) && CountContourEnds(points) >= 2;
        break;
    case kToolRotateSkew:
        u.enabled = RotateToolAvailable(view);
        break;
    case kToolAlignVertical:
    case kToolAlignHorizontal: {
        const int32_t other = mode == kToolAlignVertical ? kToolAlignHorizontal : kToolAlignVertical;
        if (c.m_nToolMode == mode) {
            u.enabled = u.checked = hasSelection;
            if (!hasSelection)
                c.m_nToolMode = kToolSelect;   // the points to align are gone
        } else {
            const int32_t m = c.m_nToolMode;
            u.enabled = hasSelection
                        && (m == kToolSelect || m == kToolLasso || m == other || m == kToolRotateSkew
                            || m == kToolScroll);
            u.checked = false;
        }
        break;
    }
    default:
        u.enabled = mode >= 0;
        break;
    }
    return u;
}

// ===== The command group ==========================================================================

KvToolCommands::KvToolCommands(EditProvider provider, std::function<QWidget*()> mainFrame)
    : m_provider(std::move(provider)), m_mainFrame(std::move(mainFrame))
{
    for (const ToolEntry& e : kTools) {
        const int id = e.id;
        On(
            id, [this, id] { RunTool(id); }, [this, id](KvCmdUI& ui) { UpdateTool(id, ui); });
    }
    for (const auto* ids : {&kRectangleDirections, &kEllipseDirections}) {
        for (const int id : *ids)
            On(
                id, [this, id] { RunDirection(id); }, [this, id](KvCmdUI& ui) { UpdateDirection(id, ui); });
    }
}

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
    if (id == kRotateSkew) {
        OnToolRotateSlant(*edit);
        return;
    }
    const bool hasSelection = KvSelectionOps::HasSelectedPoints(c.m_arrPoints);
    const KvToolSwitch s = ApplyToolCommand(c, id, hasSelection);
    if (s.changed)
        edit->UpdateToolCursor();
    if (s.invalidateBox)
        view.m_bSelBoxValid = 0;
    if (s.unselectAll) {
        UnselectAllPoints(*edit);
        ClearDragCopies(view);
    }
    edit->Repaint();
    if (id == kThickPencil && m_mainFrame)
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
    if (id == kThickPencil) {
        if (FindThickPenWnd(frame))
            ShowThickPenWnd(frame, c.m_nToolMode == kToolThickPencil);
    } else if (id == kRectangle || id == kEllipse) {
        // The direction palette goes away once a direction has been chosen from it, or
        // when another tool is in use.
        const int32_t own = id == kRectangle ? kToolRectangle : kToolEllipse;
        if (c.m_nToolMode != own || c.m_bShapeDirectionChosen) {
            const int paletteId = id == kRectangle ? kvcmd::kIdwSubToolBar1 : kvcmd::kIdwSubToolBar2;
            auto* palette = frame->findChild<QWidget*>(QString::number(paletteId), Qt::FindDirectChildrenOnly);
            if (palette && palette->isVisible())
                palette->hide();
        }
    }
}

void KvToolCommands::RunDirection(int id)
{
    std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
    bool ellipse = false;
    int32_t style = 0;
    if (!edit || !ShapeDirectionOfCommand(id, ellipse, style))
        return;
    CViewData& view = edit->ViewData();
    CCharData& c = view.m_charData;
    c.m_bShapeDirectionChosen = 1;
    (ellipse ? c.m_nEllipseStyle : c.m_nRectStyle) = style;
    c.m_bToolRepeat = 0;
    UnselectAllPoints(*edit);
    ClearDragCopies(view);
    edit->Repaint();
}

void KvToolCommands::UpdateDirection(int id, KvCmdUI& ui)
{
    (void)id;
    ui.Enable(m_provider && m_provider() != nullptr);
}

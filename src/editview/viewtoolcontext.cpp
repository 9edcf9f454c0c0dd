/*
 * Answers the edit tools' questions and requests by passing them on to a CKanvelView. Plain
 * getters and commands go straight through, while the capture, the overlay, the zoom and the
 * double-click test add steps of their own. Feedback is drawn in two stages: RefreshOverlay
 * renders the picture and copies it to the overlay, then DrawOnOverlay paints on that copy and
 * sends it to the window. The view's own AskShapeSize stands at the end, with the dialogs that the
 * context's method of the same name leads to.
 */
#include "editview/viewtoolcontext.h"

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/shapesizedlg.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "geometry/dbpoint.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <memory>

CKanvelDoc& KvViewToolContext::Document() const { return m_view.m_doc; }

CViewData& KvViewToolContext::ViewData() const { return m_view.ViewData(); }

const KvViewMapping& KvViewToolContext::Mapping() const { return m_view.m_mapping; }

double KvViewToolContext::Zoom() const { return m_view.Zoom(); }

KvHitTester KvViewToolContext::HitTester() const { return m_view.HitTester(); }

KvHandleSizes KvViewToolContext::HandleSizes() const
{
    KvHandleSizes z;
    z.pointTolX = m_view.m_nPointTolX;
    z.pointTolY = m_view.m_nPointTolY;
    z.markerTolX = m_view.m_nMarkerTolX;
    z.markerTolY = m_view.m_nMarkerTolY;
    z.halfX = m_view.m_nHandleHalfX;
    z.halfY = m_view.m_nHandleHalfY;
    z.offsetX = m_view.m_nHandleOffX;
    z.offsetY = m_view.m_nHandleOffY;
    z.distX = m_view.m_nHandleDistX;
    z.distY = m_view.m_nHandleDistY;
    z.iconW = m_view.m_nHandleIconW;
    z.iconH = m_view.m_nHandleIconH;
    return z;
}

QSize KvViewToolContext::ScreenDpi() const { return QSize(m_view.m_nDpiX, m_view.m_nDpiY); }

QSize KvViewToolContext::ClientSize() const { return m_view.viewport()->size(); }

KvLogicalRect KvViewToolContext::ClientLogicalRect() const { return m_view.ClientLogicalRect(); }

QSize KvViewToolContext::RulerSize() const { return QSize(m_view.m_nRulerWidth, m_view.m_nRulerHeight); }

bool KvViewToolContext::RulersShown() const { return m_view.bDispScale != 0; }

bool KvViewToolContext::GridShown() const { return m_view.bDispGridLine != 0; }

bool KvViewToolContext::GuidesShown() const { return m_view.m_bShowGuides != 0; }

bool KvViewToolContext::BoundingBoxShown() const { return m_view.IsBoundingBoxShown(); }

bool KvViewToolContext::ToolContinues() const { return m_view.bPaletteToolContinue != 0; }

// A reference to the view's own list, so a tool edits the guides in place. Nothing here repaints;
// the tool asks for that separately.
std::vector<CGuideLine>& KvViewToolContext::VerticalGuides() { return m_view.m_arrVertGuides; }

std::vector<CGuideLine>& KvViewToolContext::HorizontalGuides() { return m_view.m_arrHorzGuides; }

void KvViewToolContext::TakeCapture()
{
    m_view.TakeCapture();
    // Notes which tool was active when the capture began. A later assignment to m_activeTool alone
    // does not change it.
    m_view.m_gestureTool = m_view.m_activeTool;
}

void KvViewToolContext::ReleaseCapture() { m_view.GiveBackCapture(); }

bool KvViewToolContext::HasCapture() const { return m_view.m_mouse.capture; }

void KvViewToolContext::CommitEdit() { m_view.CommitEdit(); }

void KvViewToolContext::CommitSelectionChange() { m_view.CommitSelectionChange(); }

void KvViewToolContext::PushUndoSnapshot() { m_view.PushUndoSnapshot(m_view.CurrentChar()); }

void KvViewToolContext::RefreshPointTable() { RefreshActiveGridView(); }

void KvViewToolContext::Repaint() { m_view.viewport()->update(); }

void KvViewToolContext::RepaintPointMarker(QPoint fontPoint) { m_view.InvalidatePointMarker(fontPoint.x(), fontPoint.y()); }

void KvViewToolContext::RepaintLastCurveRun() { m_view.InvalidateLastCurveRun(); }

bool KvViewToolContext::RefreshOverlay()
{
    // The picture has to be rendered before it is copied, or the overlay would show the state
    // before the last change. A null overlay gives false, and DrawOnOverlay then returns without
    // calling its callback.
    m_view.RenderPicture();
    m_view.CopyPictureToOverlay();
    return !m_view.m_overlay.isNull();
}

void KvViewToolContext::DrawOnOverlay(const std::function<void(KvCanvas&)>& draw, Clip clip)
{
    if (m_view.m_overlay.isNull())
        return;
    {
        // The canvas has a block of its own so that it is destroyed, and done with the overlay,
        // before the overlay is sent to the window.
        KvCanvas canvas(m_view.m_overlay);
        canvas.SetViewportOrigin(m_view.m_mapping.ViewportOrigin());
        // Clip::Rulers always cuts the rulers out and Clip::RulersWhenShown does so only while
        // bDispScale is set. With Clip::None the callback may draw over the ruler area too.
        if (clip == Clip::Rulers || (clip == Clip::RulersWhenShown && m_view.bDispScale))
            m_view.ClipOutRulers(canvas);
        // The callback runs before this function returns, so it may capture the caller's locals by
        // reference.
        draw(canvas);
    }
    m_view.BlitOverlayToWindow();
}

void KvViewToolContext::DrawMeasurement(KvCanvas& canvas, QPoint from, QPoint to,
                                        const std::vector<CGlyphPoint>& outline)
{
    m_view.DrawLineMeasurement(canvas, CDBPoint(from.x(), from.y()), CDBPoint(to.x(), to.y()), outline, true, true,
                               true, false);
}

void KvViewToolContext::UpdateCursor() { m_view.SetToolCursor(); }

void KvViewToolContext::SetCursor(int cursorId) { m_view.SetViewCursor(cursorId); }

int KvViewToolContext::HoverCursorId() const { return m_view.m_nHoverCursorId; }

void KvViewToolContext::SetHoverCursorId(int cursorId) { m_view.m_nHoverCursorId = cursorId; }

void KvViewToolContext::ShowCursorPosition(QPoint fontPoint) { m_view.ShowCursorPosition(fontPoint.x(), fontPoint.y()); }

int KvViewToolContext::TargetPoint() const { return m_view.m_nTargetPoint; }

void KvViewToolContext::SetTargetPoint(int index) { m_view.m_nTargetPoint = index; }

void KvViewToolContext::SetTargetGuides(int vertical, int horizontal) { m_view.SetTargetGuides(vertical, horizontal); }

void KvViewToolContext::StartPan(QPoint device) { m_view.StartPan(device); }

void KvViewToolContext::PanTo(QPoint device) { m_view.PanTo(device); }

void KvViewToolContext::ZoomTo(double zoom, QPoint scroll)
{
    // A zoom asked for by a tool ends the fit-to-window mode.
    m_view.m_bFitToWindow = false;
    m_view.m_mapping.SetRulersShown(m_view.bDispScale != 0);
    m_view.m_mapping.SetZoom(zoom);
    // The scroll position is set after the zoom because it is measured in pixels of the new zoom,
    // as KvZoomTool::ZoomToFrame works it out.
    m_view.SetScrollPosition(scroll.x(), scroll.y());
    m_view.viewport()->update();
}

std::vector<double>& KvViewToolContext::ZoomHistory() { return m_view.m_arrZoomHistory; }

std::optional<QSize> KvViewToolContext::AskShapeSize(KvShapeKind shape, QSize initial)
{
    return m_view.AskShapeSize(shape, initial);
}

void KvViewToolContext::EditGuideProperties() { m_view.OnGuideLineProperties(); }

void KvViewToolContext::EditTransformCentre() { m_view.OnTransformCentre(); }

// Goes through the command router instead of calling the view, so whatever is bound to the command
// handles it.
void KvViewToolContext::EditTargetPointNumerically() { CommandRouter().Execute(kvcmd::kPopupNumericInput); }

QWidget* KvViewToolContext::Window() const { return m_view.window(); }

uint32_t KvViewToolContext::Ticks() const { return m_view.Ticks(); }

// Tests and records the press in one call, so it must be called once per press: a repeated call
// would take the same press for its own predecessor. Quick presses at one spot give false, true,
// false, true.
bool KvViewToolContext::IsSecondPressOfDoubleClick(QPoint logical)
{
    KvMouseState& st = m_view.m_mouse;
    const uint32_t now = m_view.Ticks();
    const QPoint d = logical - st.lastPress;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
    // 0x00000010 is 32 ticks. pressSeen keeps the first press from being compared with a position
    // and time that were never recorded.
    const bool second = st.pressSeen && uint32_t(now - st.lastPressTick) < uint32_t(hints->mouseDoubleClickInterval())
                        && d.manhattanLength() <= hints->mouseDoubleClickDistance();
    // A third press starts afresh.
    st.pressSeen = !second;
    st.lastPress = logical;
    st.lastPressTick = now;
    return second;
}

void KvViewToolContext::ForwardPress(const KvToolEvent& event)
{
    // The active tool is looked up at the moment of the call, so a press passed on after a tool
    // change reaches the new tool. With no active tool the event is dropped.
    if (KvEditTool* tool = m_view.ActiveTool())
        tool->Press(event);
}

// ===== The view's own side of the dialogs ==========================================================

std::optional<QSize> CKanvelView::AskShapeSize(KvShapeKind shape, QSize initial)
{
    // An asker set on the view replaces the dialogs, and its answer is returned unchanged, nullopt
    // included.
    if (m_shapeSizeAsker)
        return m_shapeSizeAsker(shape, initial);
    std::unique_ptr<KvShapeSizeDlg> dlg;
    if (shape == KvShapeKind::Rectangle)
        dlg = std::make_unique<CRectSizeDlg>(this);
    else
        dlg = std::make_unique<CCircleSizeDlg>(this);
    // The dialog's fields get unsigned values, so initial must not be negative.
    dlg->m_nWidth = uint32_t(initial.width());
    dlg->m_nHeight = uint32_t(initial.height());
    if (dlg->DoModal() != QDialog::Accepted)
        return std::nullopt;
    return QSize(int(dlg->m_nWidth), int(dlg->m_nHeight));
}

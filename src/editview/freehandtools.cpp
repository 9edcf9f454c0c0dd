// The freehand tools: pencils, eraser, lasso, cut select, knife, glue, zoom and scroll.
//
// The geometry behind them is plain code beside the view: the stroke fit and the
// thick-stroke outline (geometry/pencilfit.h), the lasso cut (geometry/lassocut.h),
// the knife and the glue (geometry/knifeglue.h) and the opening of a contour
// (geometry/contouropen.h). Here the mouse is turned into their input and their
// result into one undo step.

#include "editview/kanvelview.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "document/pointdeletion.h"
#include "editview/selectionops.h"
#include "editview/thickpenwnd.h"
#include "editview/toolgeometry.h"
#include "geometry/contouropen.h"
#include "geometry/knifeglue.h"
#include "geometry/lassocut.h"
#include "geometry/pencilfit.h"
#include "geometry/region.h"
#include "platform/apppaths.h"
#include "platform/host.h"
#include "platform/numbers.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

const char* const kCutSection = "DoCutGlyphFreeSelect";

// The default passed is 0, so a switch missing from the settings counts as off.
int CutSetting(const char* key)
{
    return GetIniInt(QString::fromLatin1(kCutSection), QString::fromLatin1(key), 0);
}

bool IsSelected(const CGlyphPoint& p) { return p.flags & kPointSelected; }

KvSnapWindow SnapWindowOf(const CKanvelView& view)
{
    return KvSnapWindow{view.m_nPointTolX, view.m_nPointTolY, view.Zoom()};
}

// The built-in test polygon of the cut-select diagnostics.
const std::vector<KvPoint> kProgramMouseData = {{89, 33}, {89, 636}, {356, 403}};

} // namespace

// ===== Shared steps =============================================================================

bool CKanvelView::EndsByContinuation() const
{
    // Both sides are reduced to bool before they are compared, so that two different nonzero
    // values still count as equal. Setting on with repeat 0 keeps the tool; setting on with repeat
    // 1, or both off, ends it.
    return (bPaletteToolContinue != 0) == (CurrentChar().m_bToolRepeat != 0);
}

// Returns the index of the point hit, or a negative number. The anchor is left at the snapped
// point in font units, which suits the knife and glue; the pencils and the lasso tools overwrite
// it with the logical point afterwards, because their strokes are kept in logical pixels.
int CKanvelView::FreehandCommonPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CViewData& view = ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    m_mouse.anchor = m_mouse.current = pos.snapped;
    bool redraw = false;
    if (!view.m_arrDragPoints.empty()) {
        // Any press of another tool discards the floating piece.
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        m_bDragCopyReplace = false;
        redraw = true;
    }
    const int hit = HitTestPoint(pos.logical, m_nPointTolX, m_nPointTolY);
    // Pressing a point that is already selected leaves the selection alone, as does Shift or Ctrl.
    // The test for a negative hit comes first because it guards the index into points.
    if (!shift && !ctrl && (hit < 0 || !IsSelected(points[size_t(hit)]))) {
        if (KvSelectionOps::HasSelectedPoints(points)) {
            ClearPointSelection();
            redraw = true;
        }
        view.m_bSelBoxValid = 0;
    }
    if (redraw) {
        viewport()->update();
        CommitSelectionChange();
    }
    return hit;
}

// Readiness follows the overlay itself: while there is none the flag stays false, and the next
// segment tries again.
void CKanvelView::PrepareStrokeOverlay()
{
    RenderPicture();
    CopyPictureToOverlay();
    m_mouse.freehand.overlayReady = !m_overlay.isNull();
}

// One segment of a stroke or lasso, inverted on the overlay and shown at once.
void CKanvelView::DrawStrokeSegment(QPoint from, QPoint to)
{
    // Only the first segment of a gesture copies the picture. Copying it again for a later one
    // would wipe the part of the stroke already drawn.
    if (!m_mouse.freehand.overlayReady)
        PrepareStrokeOverlay();
    if (m_overlay.isNull())
        return;
    {
        // The inner block ends the canvas's life before the overlay is shown, so that no drawing
        // is still open on the image when it is copied to the window.
        KvCanvas canvas(m_overlay);
        canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
        if (bDispScale)
            ClipOutRulers(canvas);
        canvas.SelectPen(kBlackPen);
        // Inverting keeps the line visible on dark and light ground alike; where a stroke crosses
        // itself the pixels turn back.
        canvas.SetRop2(KvRop2::Not);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
    }
    BlitOverlayToWindow();
}

// The knife's or glue's line (font units) on a fresh copy of the picture.
void CKanvelView::ShowToolLine(QPoint fromFont, QPoint toFont)
{
    ShowOverlayFeedback([&](KvCanvas& canvas) { DrawBandLine(canvas, fromFont.x(), fromFont.y(), toFont.x(), toFont.y()); },
                        true);
}

// The zoom tool's dotted frame from the anchor to corner (logical points).
void CKanvelView::ShowZoomFrame(QPoint corner)
{
    ShowOverlayFeedback(
        [&](KvCanvas& canvas) {
            canvas.SelectPen(KvPen{KvPenStyle::Dot, 0, 0x000000});
            canvas.SetRop2(KvRop2::XorPen);
            canvas.SelectBrush(kHollowBrush);
            const QPoint a = m_mouse.anchor;
            // Logical y grows upwards, so the top of the frame is the larger y and the bottom the
            // smaller one.
            DrawRectFrame(canvas, std::min(a.x(), corner.x()), std::max(a.y(), corner.y()),
                          std::max(a.x(), corner.x()), std::min(a.y(), corner.y()));
            m_mouse.freehand.frameShown = true;
        },
        false);
}

bool CKanvelView::KnifeCut(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points) const
{
    // The leading :: reaches the free function of the geometry code, which this member's own name
    // hides inside the class. The same holds for the two wrappers below.
    return ::KnifeCut(x1, y1, x2, y2, points, SnapWindowOf(*this));
}

bool CKanvelView::GlueContours(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points) const
{
    return ::GlueContours(x1, y1, x2, y2, points, SnapWindowOf(*this));
}

bool CKanvelView::OpenContourAlongLine(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points) const
{
    return ::OpenContourAlongLine(x1, y1, x2, y2, points, SnapWindowOf(*this));
}

// Writes the polygon as the text of a C array. A line breaks after index 10, 20 and so on, so the
// first row holds eleven points and the following ones ten.
void CKanvelView::WriteMouseDataFile(const std::vector<QPoint>& polygon)
{
    QString folder;
    if (!GetSpecialFolderPath(5, folder) || folder.isEmpty())
        return;
    QByteArray text = "POINT g_ptDoCutGlyphFreeSelectMouseData[] = {\n";
    for (size_t i = 0; i < polygon.size(); ++i) {
        text += QByteArray::number(polygon[i].x()) + ',' + QByteArray::number(polygon[i].y()) + ',';
        if (i != 0 && i % 10 == 0)
            text += '\n';
    }
    text += "};\n\n";
    QDir().mkpath(folder);
    // QSaveFile replaces the target only at commit, so a write that fails midway leaves an earlier
    // file as it was.
    QSaveFile file(folder + QStringLiteral("/Kanvelマウスデータ.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return;   // a diagnostic aid: a folder that cannot be written is skipped
    file.write(text);
    file.commit();
}

// ===== Entry points ===============================================================================

void CKanvelView::FreehandToolPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    // Sets up the gesture for the current tool mode; move and release carry on from the anchor,
    // the buffers and the capture left here. Zoom and scroll skip the common press, so they keep
    // the selection and a floating piece.
    CCharData& chr = CurrentChar();
    KvFreehandState& fh = m_mouse.freehand;
    fh.overlayReady = false;
    fh.frameShown = false;
    switch (chr.m_nToolMode) {
    case kToolPencil:
    case kToolThickPencil:
        FreehandCommonPress(pos, modifiers);
        m_mouse.anchor = m_mouse.current = pos.logical;
        // The stroke is replaced, not extended, which also clears whatever an earlier gesture left
        // behind when its release returned early.
        fh.stroke.assign(1, KvStrokePoint{pos.logical.x(), pos.logical.y()});
        TakeCapture();
        return;
    case kToolEraser: {
        const int hit = FreehandCommonPress(pos, modifiers);
        fh.eraserDeleted = false;
        if (hit >= 0) {
            DeletePointAt(chr.m_arrPoints, hit);
            fh.eraserDeleted = true;
            viewport()->update();
        }
        TakeCapture();
        return;
    }
    case kToolZoom:
        m_mouse.anchor = m_mouse.current = pos.logical;
        TakeCapture();
        return;
    case kToolScroll:
        SetViewCursor(274);
        // Panning is measured in device coordinates, because the logical point under a resting
        // pointer changes as the view scrolls.
        m_mouse.anchor = m_mouse.current = m_mouse.lastDevice;
        m_mouse.panScrollStart = QPoint(m_mapping.ScrollX(), m_mapping.ScrollY());
        TakeCapture();
        return;
    case kToolLasso:
    case kToolCutSelect:
        FreehandCommonPress(pos, modifiers);
        m_mouse.anchor = m_mouse.current = pos.logical;
        // The buffer starts empty, so a click without movement gives the release no polygon, and
        // it then selects or cuts nothing.
        fh.polygon.clear();
        TakeCapture();
        return;
    case kToolKnife:
    case kToolGlue:
        FreehandCommonPress(pos, modifiers);
        TakeCapture();
        return;
    default:
        return;
    }
}

void CKanvelView::FreehandToolMove(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    KvFreehandState& fh = m_mouse.freehand;
    const int mode = CurrentChar().m_nToolMode;
    // Without the capture no gesture is running, and moves are ignored. The eraser alone may start
    // one here; it deletes nothing yet, the next move does.
    if (!m_mouse.capture) {
        // The eraser erases along a drag that began elsewhere.
        if (mode == kToolEraser && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            fh.eraserDeleted = false;
            TakeCapture();
        }
        return;
    }
    switch (mode) {
    case kToolPencil:
    case kToolThickPencil:
        // Repeated positions are dropped: they would add points of zero length to the stroke.
        if (pos.logical != m_mouse.current) {
            fh.stroke.push_back({pos.logical.x(), pos.logical.y()});
            DrawStrokeSegment(m_mouse.current, pos.logical);
            m_mouse.current = pos.logical;
        }
        return;
    case kToolEraser:
        EraseUnder(pos.logical);
        return;
    case kToolZoom:
        ShowZoomFrame(pos.logical);
        m_mouse.current = pos.logical;
        return;
    case kToolScroll:
        PanTo(m_mouse.lastDevice);
        return;
    case kToolLasso:
    case kToolCutSelect:
        if (pos.logical != m_mouse.current) {
            fh.polygon.push_back(pos.logical);
            DrawStrokeSegment(m_mouse.current, pos.logical);
            m_mouse.current = pos.logical;
        }
        return;
    case kToolKnife:
    case kToolGlue: {
        ShowCursorPosition(pos.snapped.x(), pos.snapped.y());
        QPoint point = pos.snapped;
        // With Shift the line is bent to one of eight directions from the anchor. The release
        // repeats this step, so both must stay alike for the cut to follow the line shown.
        if (modifiers & Qt::ShiftModifier)
            point = SnapToEightDirections(m_mouse.anchor.x(), m_mouse.anchor.y(), point.x(), point.y());
        ShowToolLine(m_mouse.anchor, point);
        return;
    }
    default:
        return;
    }
}

void CKanvelView::FreehandToolRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    // A release without the capture belongs to no gesture of these tools. Past this check each
    // branch has to give the capture back, either here or in the function it calls.
    if (!m_mouse.capture)
        return;
    switch (CurrentChar().m_nToolMode) {
    case kToolPencil:
        PencilRelease(pos);
        break;
    case kToolThickPencil:
        ThickPencilRelease(pos);
        break;
    case kToolEraser: {
        GiveBackCapture();
        CCharData& chr = CurrentChar();
        // The mode is changed before CommitEdit, so the commit already sees the tool that follows.
        // The second check, after it, ends the eraser when the outline has become empty even
        // though the rule would keep it.
        if (EndsByContinuation())
            chr.m_nToolMode = kToolSelect;
        if (m_mouse.freehand.eraserDeleted) {
            CommitEdit();
            if (chr.m_nToolMode == kToolEraser && chr.m_arrPoints.empty())
                chr.m_nToolMode = kToolSelect;
        }
        m_mouse.freehand.eraserDeleted = false;
        break;
    }
    case kToolZoom:
        GiveBackCapture();
        ZoomToFrame(pos.logical);
        break;
    case kToolScroll: {
        GiveBackCapture();
        CCharData& chr = CurrentChar();
        // Scrolling returns to the tool used before it. If that was scroll as well, going back
        // would never leave the mode, so select is taken.
        if (EndsByContinuation())
            chr.m_nToolMode = chr.m_nPrevToolMode == kToolScroll ? kToolSelect : chr.m_nPrevToolMode;
        viewport()->update();
        break;
    }
    case kToolLasso:
        LassoRelease(pos, modifiers);
        break;
    case kToolCutSelect:
        CutSelectRelease(pos);
        break;
    case kToolKnife:
    case kToolGlue:
        KnifeGlueRelease(pos, modifiers);
        break;
    default:
        GiveBackCapture();
        break;
    }
    // The picture may have changed with the edit, so the next gesture has to start from a new
    // copy.
    m_mouse.freehand.overlayReady = false;
    m_mouse.freehand.frameShown = false;
}

void CKanvelView::FreehandToolDoubleClick(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
    CCharData& chr = CurrentChar();
    if (chr.m_nToolMode != kToolPencil)
        return;
    // Completes the contour being drawn.
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    if (points.empty() || points.back().IsContourEnd())
        return;
    // A negative start means no contour was found. At least three points are needed to close: with
    // five points and the start at index 3 only two belong to the contour, and nothing happens.
    const int start = FindLastContourStart(points);
    if (start < 0 || int(points.size()) - start < 3)
        return;
    points.back().flags |= kPointContourEnd;
    chr.m_bContourClosed = 1;
    KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
    CommitEdit();
}

// ===== Pencils =====================================================================================

void CKanvelView::PencilRelease(const KvPointerPos& pos)
{
    GiveBackCapture();
    KvFreehandState& fh = m_mouse.freehand;
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    // An end point outside the edit range drops the whole stroke, with no points added and no
    // commit.
    if (!IsWithinEditRange(pos.snapped.x(), pos.snapped.y())) {
        viewport()->update();
        return;
    }
    if (pos.logical != m_mouse.current) {
        fh.stroke.push_back({pos.logical.x(), pos.logical.y()});
        m_mouse.current = pos.logical;
    }
    // This and the hit test below look at the outline before the stroke is added. The flag decides
    // whether the fitted points begin a new contour or extend the open one.
    const bool noOpenContour = points.empty() || points.back().IsContourEnd();
    bool closed = false;
    const int hit = HitTestPoint(pos.logical, m_nPointTolX, m_nPointTolY);
    const int lastStart = FindLastContourStart(points);
    // Ending on the first point of the open contour closes it, provided the contour already has
    // three points.
    if (hit >= 0 && lastStart >= 0 && int(points.size()) - lastStart >= 3 && hit == lastStart && !noOpenContour) {
        closed = true;
    } else if (noOpenContour && std::abs(pos.logical.x() - m_mouse.anchor.x()) <= 5
               && std::abs(pos.logical.y() - m_mouse.anchor.y()) <= 5) {
        // A new stroke closes on itself when it ends within 5 logical pixels of its start on both
        // axes and has run at least 10 in all. From (100, 100) to (104, 97) the offsets are 4 and
        // 3, so a loop closes, while a short jitter of the hand, below 10, stays open.
        double length = 0;
        for (size_t i = 1; i < fh.stroke.size(); ++i)
            length += std::hypot(double(fh.stroke[i].x - fh.stroke[i - 1].x), double(fh.stroke[i].y - fh.stroke[i - 1].y));
        closed = length >= 10;
    }
    const QPoint anchorLogical = m_mouse.anchor;
    std::vector<CGlyphPoint> fitted = FitStrokeToFontPoints(fh.stroke, Zoom());
    fh.stroke.clear();
    bool completed = false;
    if (closed && !fitted.empty()) {
        // The last fitted point lies at or near the contour's start, and the closing edge already
        // leads there, so it is left out. If nothing remains, the end mark goes on the point the
        // outline already had.
        fitted.pop_back();
        if (fitted.empty() && !points.empty()) {
            points.back().flags |= kPointContourEnd;   // the stroke only closed the open contour
            completed = true;
        }
    }
    if (!fitted.empty()) {
        chr.m_bContourClosed = 0;
        CGlyphPoint& first = fitted.front();
        bool skipFirst = false;
        if (noOpenContour) {
            first.flags = uint16_t((first.flags | kPointContourStart) & ~kPointContourEnd);
        } else {
            first.flags = uint16_t(first.flags & ~kPointContourStart);
            // A stroke that starts on the open contour's last point continues it.
            skipFirst = HitTestPoint(anchorLogical, m_nPointTolX, m_nPointTolY) == int(points.size()) - 1;
        }
        if (fitted.size() >= 2) {
            CGlyphPoint& last = fitted.back();
            if (closed) {
                last.flags |= kPointContourEnd;
                completed = true;
            } else {
                last.flags = uint16_t(last.flags & ~kPointContourEnd);
            }
        }
        // Whatever marks the fit put on inner points are removed, so that only the first point can
        // start the contour and only the last can end it. An extra mark would split the stroke
        // into several contours.
        for (size_t k = 0; k < fitted.size(); ++k) {
            if (k == 0 && skipFirst)
                continue;
            CGlyphPoint p = fitted[k];
            if (k > 0)
                p.flags = uint16_t(p.flags & ~kPointContourStart);
            if (k + 1 < fitted.size())
                p.flags = uint16_t(p.flags & ~kPointContourEnd);
            points.push_back(p);
        }
    }
    if (completed) {
        chr.m_bContourClosed = 1;
        KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
    }
    CommitEdit();
}

void CKanvelView::ThickPencilRelease(const KvPointerPos& pos)
{
    GiveBackCapture();
    KvFreehandState& fh = m_mouse.freehand;
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    bool changed = false;
    // The thick stroke adds a whole outline of its own, so it waits until the last contour is
    // ended; otherwise the new points would follow on from an unfinished one.
    if (IsWithinEditRange(pos.snapped.x(), pos.snapped.y()) && (points.empty() || points.back().IsContourEnd())) {
        if (pos.logical != m_mouse.current)
            fh.stroke.push_back({pos.logical.x(), pos.logical.y()});
        const std::vector<CGlyphPoint> line = FitStrokeToFontPoints(fh.stroke, Zoom());
        // The thick-pen window's choice; its default until the window has been opened.
        const int chosen = GetPenThickness(window());
        // A negative choice stands for a window not yet opened, and the view's own index is used.
        // The width is worked out from the font's units per em.
        const int32_t width = ThickPenHalfWidth(chosen >= 0 ? chosen : m_nThickPenIndex, m_doc.m_head.unitsPerEm);
        std::vector<CGlyphPoint> outline;
        if (FitFreehandStroke(line, outline, width, m_doc.m_head.unitsPerEm)) {
            points.insert(points.end(), outline.begin(), outline.end());
            changed = true;
        }
    }
    fh.stroke.clear();
    KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
    // Only an outline that was really added makes an undo step. Otherwise a repaint is enough to
    // remove the stroke from the screen.
    if (changed)
        CommitEdit();
    else
        viewport()->update();
}

// ===== Eraser =======================================================================================

void CKanvelView::EraseUnder(QPoint logical)
{
    std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
    // The hit test runs again after each deletion because the indices have moved and another point
    // may lie within the tolerance. The loop relies on DeletePointAt taking the hit point out; if
    // it stayed, the loop would not end.
    for (int hit = HitTestPoint(logical, m_nPointTolX, m_nPointTolY); hit >= 0;
         hit = HitTestPoint(logical, m_nPointTolX, m_nPointTolY)) {
        DeletePointAt(points, hit);
        m_mouse.freehand.eraserDeleted = true;
        viewport()->update();
    }
}

// ===== Zoom ===========================================================================================

void CKanvelView::ZoomToFrame(QPoint corner)
{
    CCharData& chr = CurrentChar();
    QSize client = viewport()->size();
    int cw = client.width(), ch = client.height();
    // The rulers cover part of the viewport, so the frame has to fit into what they leave free.
    if (bDispScale) {
        cw -= m_nRulerWidth;
        ch -= m_nRulerHeight;
    }
    const QPoint a = m_mouse.anchor;
    const int w = std::abs(corner.x() - a.x()), h = std::abs(corner.y() - a.y());
    const double oldZoom = Zoom();
    m_arrZoomHistory.push_back(oldZoom);
    // A frame under 2 pixels both ways counts as a click and doubles the zoom. Otherwise the
    // smaller ratio wins, so that the whole frame fits: in an 800 by 600 area a 200 by 100 frame
    // gives 4 and 6, and zoom 0.5 becomes 2. The lower bound of 1 avoids a division by zero for a
    // flat frame.
    double zoom = w < 2 && h < 2 ? oldZoom * 2 : oldZoom * std::min(double(cw) / std::max(w, 1), double(ch) / std::max(h, 1));
    // Cut down to hundredths, so 1.239 becomes 1.23, before the limits are applied.
    zoom = double(int(zoom * 100)) / 100;
    zoom = std::min(zoom, m_mapping.MaxZoom());
    zoom = std::max(zoom, m_mapping.MinZoom());
    // The frame's left and top in device coordinates, less the rulers.
    const QPoint topLeft = m_mapping.LogicalToDevice(QPoint(std::min(a.x(), corner.x()), std::max(a.y(), corner.y())));
    const int dx = topLeft.x() - (bDispScale ? m_nRulerWidth : 0);
    const int dy = topLeft.y() - (bDispScale ? m_nRulerHeight : 0);
    // Taken from the zoom after rounding and limits, not from the ratio asked for, so that the
    // scroll position matches the scale really shown.
    const double k = zoom / oldZoom;
    // The frame's place in the scrolled picture is scaled up, then moved back by half the space
    // left over, which centres it. With dx 100, scroll 50, k 4, cw 1000 and w 200, this is 600
    // less 100, or 500. After a click w is close to 0, and the clicked point lands in the middle.
    const int scrollX = int((dx + m_mapping.ScrollX()) * k) - int((cw - w * k) * 0.5);
    const int scrollY = int((dy + m_mapping.ScrollY()) * k) - int((ch - h * k) * 0.5);
    m_bFitToWindow = false;
    m_mapping.SetRulersShown(bDispScale != 0);
    // The zoom is set before the scroll position, which was computed for the new scale.
    m_mapping.SetZoom(zoom);
    SetScrollPosition(scrollX, scrollY);
    viewport()->update();
    chr.m_nToolMode = chr.m_nPrevToolMode == kToolZoom ? kToolSelect : chr.m_nPrevToolMode;
}

// ===== Lasso and cut select =============================================================================

void CKanvelView::LassoRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    GiveBackCapture();
    KvFreehandState& fh = m_mouse.freehand;
    CViewData& view = ViewData();
    CCharData& chr = view.m_charData;
    if (IsWithinEditRange(pos.snapped.x(), pos.snapped.y())) {
        if (pos.logical != m_mouse.current)
            fh.polygon.push_back(pos.logical);
        // Selecting only adds here; an earlier selection was already cleared by the press, unless
        // Shift or Ctrl was held or the press hit a selected point.
        if (!fh.polygon.empty()) {
            std::vector<KvPoint> font;
            // Dividing by the zoom turns logical pixels into font units: at zoom 0.5, pixel 100 is
            // unit 200.
            for (const QPoint& p : fh.polygon)
                font.push_back({kvnum::Round(p.x() / Zoom()), kvnum::Round(p.y() / Zoom())});
            // With the winding rule, an area the lasso circles twice in the same direction stays
            // inside; an even-odd rule would leave a hole there.
            const KvRegion region = KvRegion::FromPolygon(font, KvFillRule::Winding);
            // Ctrl is tested before Alt and wins when both are held. Without either, single points
            // are selected instead of contours.
            if (modifiers & Qt::ControlModifier) {
                SelectContoursTouchingRegion(region);
            } else if (IsAltHeld(modifiers)) {
                SelectContoursInsideRegion(region);
            } else {
                for (CGlyphPoint& p : chr.m_arrPoints) {
                    if (region.Contains(p.x, p.y))
                        p.flags |= kPointSelected;
                }
            }
            CommitSelectionChange();
            KvSelectionEditor editor = Selection();
            if (editor.ComputeSelectionBox())
                editor.ResetTransformCentre();
            // The box counts as valid only when the selection has an extent, so this follows the
            // computation above.
            if (editor.HasSelectionExtent())
                view.m_bSelBoxValid = 1;
        }
    }
    viewport()->update();
    fh.polygon.clear();
    chr.m_nToolMode = kToolSelect;   // the lasso ends after one use
    // Comes after the return to the select tool, so that this assignment cannot undo a mode the
    // command sets.
    if (m_doc.m_prefs.bAutoOnRetouchRotate)
        OnToolRotateSlant();
}

void CKanvelView::CutSelectRelease(const KvPointerPos& pos)
{
    GiveBackCapture();
    KvFreehandState& fh = m_mouse.freehand;
    CViewData& view = ViewData();
    CCharData& chr = view.m_charData;
    if (IsWithinEditRange(pos.snapped.x(), pos.snapped.y())) {
        if (pos.logical != m_mouse.current)
            fh.polygon.push_back(pos.logical);
        if (!fh.polygon.empty()) {
            std::vector<KvPoint> polygon;
            for (const QPoint& p : fh.polygon) {
                const KvPoint q{kvnum::Round(p.x() / Zoom()), kvnum::Round(p.y() / Zoom())};
                // At high zoom neighbouring pixels fall on the same font unit: at zoom 4, pixels
                // 100 and 101 both give 25. Such repeats are skipped, since they would put edges
                // of zero length into the cut polygon.
                if (polygon.empty() || !(polygon.back() == q))
                    polygon.push_back(q);
            }
            const bool debug = CutSetting("Debug") != 0;
            if (debug && CutSetting("UseProgramMouseData"))
                polygon = kProgramMouseData;
            // Captures the polygon by reference, so a file written later shows the polygon really
            // used, including the built-in test one.
            auto asPoints = [&polygon] {
                std::vector<QPoint> pts;
                for (const KvPoint& p : polygon)
                    pts.emplace_back(p.x, p.y);
                return pts;
            };
            // Remembers that the data is already on disk, so a failed cut does not write the same
            // file again.
            bool written = false;
            if (debug && CutSetting("AlwaysWriteMouseData")) {
                WriteMouseDataFile(asPoints());
                written = true;
            }
            KvLassoCutOptions options;
            options.debug = debug;
            options.noMouseToCurve = debug && CutSetting("NoMouseToCurve");
            options.mouseCurveAdd = debug && CutSetting("MouseCurveAdd");
            // Both buffers are outputs of the cut and are emptied first, so that no points of an
            // earlier piece mix with the new one.
            view.m_arrPreDragPoints.clear();
            view.m_arrDragPoints.clear();
            CCutGlyphFreeSelect cutter;
            const int rc =
                cutter.DoCutGlyphFreeSelect(chr.m_arrPoints, polygon, view.m_arrDragPoints, view.m_arrPreDragPoints, options);
            // A negative result is a failure and is reported; a positive one leaves points in the
            // drag buffer, which are marked selected. Zero passes without a message.
            if (rc < 0) {
                CurrentHost().MessageBox(
                    QStringLiteral("グリフの切り出しに失敗しました。再度選択し直してください。"), KvHost::Buttons::Ok);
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
    viewport()->update();
    fh.polygon.clear();
    chr.m_nToolMode = kToolSelect;
}

// ===== Knife and glue ==================================================================================

void CKanvelView::KnifeGlueRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    GiveBackCapture();
    CCharData& chr = CurrentChar();
    QPoint point = pos.snapped;
    if (modifiers & Qt::ShiftModifier)
        point = SnapToEightDirections(m_mouse.anchor.x(), m_mouse.anchor.y(), point.x(), point.y());
    const QPoint a = m_mouse.anchor;
    if (chr.m_nToolMode == kToolKnife) {
        // The continuation rule runs before the cut, because opening a contour below picks the
        // on-curve point tool, and a later call could overwrite that choice.
        KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
        // Opening a contour is tried only when the line made no cut. Each success commits once, so
        // one gesture gives at most one undo step.
        if (KnifeCut(a.x(), a.y(), point.x(), point.y(), chr.m_arrPoints)) {
            CommitEdit();
        } else if (OpenContourAlongLine(a.x(), a.y(), point.x(), point.y(), chr.m_arrPoints)) {
            // The opened contour is continued with the on-curve point tool.
            chr.m_bContourClosed = 0;
            chr.m_nToolMode = kToolOnCurvePoint;
            CommitEdit();
        }
        viewport()->update();
        return;
    }
    if (GlueContours(a.x(), a.y(), point.x(), point.y(), chr.m_arrPoints))
        CommitEdit();
    viewport()->update();
    // Counts the ended contours after the glue. With fewer than two the glue tool gives way to
    // select, even when the continuation rule would keep it.
    const auto ends = std::count_if(chr.m_arrPoints.begin(), chr.m_arrPoints.end(),
                                    [](const CGlyphPoint& p) { return p.IsContourEnd(); });
    if (EndsByContinuation() || ends < 2)
        chr.m_nToolMode = kToolSelect;
}

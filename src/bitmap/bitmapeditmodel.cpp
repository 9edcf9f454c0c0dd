#include "bitmap/bitmapeditmodel.h"

#include "geometry/region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// --- Undo pictures ------------------------------------------------------------

void KvBitmapUndoList::Push(const CDib& picture)
{
    m_pictures.resize(size_t(m_index + 1));
    m_pictures.push_back(picture);
    if (int(m_pictures.size()) > kMaxPictures)
        m_pictures.erase(m_pictures.begin());
    m_index = int(m_pictures.size()) - 1;
}

void KvBitmapUndoList::ReplaceLast(const CDib& picture)
{
    if (!m_pictures.empty())
        m_pictures.back() = picture;
}

void KvBitmapUndoList::Reset(const CDib& picture)
{
    m_pictures.clear();
    m_pictures.push_back(picture);
    m_index = 0;
}

bool KvBitmapUndoList::Undo(CDib& picture)
{
    if (!CanUndo())
        return false;
    --m_index;
    picture = m_pictures[size_t(m_index)];
    return true;
}

bool KvBitmapUndoList::Redo(CDib& picture)
{
    if (!CanRedo())
        return false;
    ++m_index;
    picture = m_pictures[size_t(m_index)];
    return true;
}

// --- Zoom ---------------------------------------------------------------------

namespace KvBitmapZoom {

int Next(int zoom)
{
    for (int level : kLevels)
        if (level > zoom)
            return level;
    return kLevels.front();
}

int Previous(int zoom)
{
    for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
        if (*it < zoom)
            return *it;
    return kLevels.back();
}

int FromComboIndex(int index, int current)
{
    if (index < 0 || index >= kComboCount)
        return current;
    return kLevels[size_t(kComboCount - 1 - index)];
}

int ComboIndex(int zoom)
{
    for (int i = 0; i < kComboCount; ++i)
        if (kLevels[size_t(i)] == zoom)
            return kComboCount - 1 - i;
    return -1;
}

int ClampScroll(int wanted, int client, int total)
{
    if (total < wanted + client)
        wanted = total - client;
    return std::max(0, wanted);
}

int ScrollKeepingCentre(int centreUnzoomed, int newZoom, int client, int total)
{
    return ClampScroll(newZoom * centreUnzoomed / 100 - client / 2, client, total);
}

int ScrollToPoint(int scroll, int device, int oldZoom, int newZoom, int client, int total)
{
    return ClampScroll(int(int64_t(scroll + device) * newZoom / oldZoom) - client / 2, client, total);
}

}   // namespace KvBitmapZoom

// --- Stamps ---------------------------------------------------------------------

const std::array<int, 3>& BrushSizes(KvBrushKind kind)
{
    static constexpr std::array<int, 3> kCircle{7, 4, 1}, kSquare{8, 5, 2}, kDiagonal{10, 7, 3};
    switch (kind) {
    case KvBrushKind::Circle:
        return kCircle;
    case KvBrushKind::Square:
        return kSquare;
    default:
        return kDiagonal;
    }
}

KvStamp BrushStamp(KvBrushKind kind, int size)
{
    KvStamp stamp;
    stamp.size = std::clamp(size, 1, 16);
    const int n = stamp.size;
    switch (kind) {
    case KvBrushKind::Circle:
        if (n == 4) {
            stamp.rows = {0b0110, 0b1111, 0b1111, 0b0110};
        } else if (n == 7) {
            // Rows of 3, 5, 7, 7, 7, 5, 3 centred pixels.
            stamp.rows = {0b0011100, 0b0111110, 0b1111111, 0b1111111, 0b1111111, 0b0111110, 0b0011100};
        } else {
            stamp = KvStamp::Disc(n);
        }
        break;
    case KvBrushKind::Square:
        stamp = KvStamp::Square(n);
        break;
    case KvBrushKind::Rising:   // bottom-left to top-right
        for (int i = 0; i < n; ++i)
            stamp.rows[size_t(i)] = uint16_t(1u << i);
        break;
    case KvBrushKind::Falling:   // top-left to bottom-right
        for (int i = 0; i < n; ++i)
            stamp.rows[size_t(i)] = uint16_t(1u << (n - 1 - i));
        break;
    }
    return stamp;
}

KvStamp EraserStamp(int size) { return KvStamp::Square(size); }

// --- The editor ----------------------------------------------------------------

namespace {

// Shift: the end point on the nearest of the eight directions from the start.
QPoint SnapBitmapLine(QPoint from, QPoint to)
{
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    if (dx == 0 || dy == 0)
        return to;
    const double angle = std::atan2(double(dy), double(dx)) * 180.0 / std::numbers::pi;
    const double a = std::abs(angle);
    if (a < 22.5 || a >= 157.5)
        return {to.x(), from.y()};
    if (a >= 67.5 && a < 112.5)
        return {from.x(), to.y()};
    const int m = std::max(std::abs(dx), std::abs(dy));
    return {from.x() + (dx > 0 ? m : -m), from.y() + (dy > 0 ? m : -m)};
}

}   // namespace

KvBitmapEditModel::KvBitmapEditModel(KvBitmapPictures& pictures) : m_pictures(pictures) {}

void KvBitmapEditModel::SetTool(KvBmpTool tool)
{
    CommitPendingEdits();
    m_tool = tool;
    if (tool == KvBmpTool::Polygon) {
        m_vertices.clear();
        m_polygonIdle = true;
    }
}

bool KvBitmapEditModel::InsideImage(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < m_pictures.image.Width() && p.y() < m_pictures.image.AbsHeight();
}

bool KvBitmapEditModel::OverFloatingSelection(QPoint logical) const
{
    if (!m_floating || (m_tool != KvBmpTool::FreeSelect && m_tool != KvBmpTool::RectSelect))
        return false;
    const QRect logicalRect(QPoint(ToLogical(m_selection.left()), ToLogical(m_selection.top())),
                            QPoint(ToLogical(m_selection.right() + 1) - 1, ToLogical(m_selection.bottom() + 1) - 1));
    return logicalRect.contains(logical);
}

QPoint KvBitmapEditModel::SnapLine(QPoint from, QPoint to, bool shift) const
{
    return shift ? SnapBitmapLine(from, to) : to;
}

QPoint KvBitmapEditModel::SquareCorner(QPoint to, bool shift) const
{
    if (!shift)
        return to;
    const int dx = to.x() - m_press.x(), dy = to.y() - m_press.y();
    const int m = std::min(std::abs(dx), std::abs(dy));
    return {m_press.x() + (dx < 0 ? -m : m), m_press.y() + (dy < 0 ? -m : m)};
}

void KvBitmapEditModel::BeginPreview()
{
    m_preview = m_pictures.image;
    m_previewShown = true;
}

bool KvBitmapEditModel::Press(QPoint logical, KvBmpMouse mouse)
{
    if (m_locked || m_capture || m_pictures.image.IsEmpty())
        return false;
    const QPoint p = ToImage(logical);
    const bool selecting = m_tool == KvBmpTool::FreeSelect || m_tool == KvBmpTool::RectSelect;
    const bool overSelection = OverFloatingSelection(logical);
    if (!selecting && !InsideImage(p))
        return false;
    if (m_tool == KvBmpTool::Zoom)
        return false;   // the view changes the zoom and its scrolling
    m_press = logical;
    m_white = mouse.right && !selecting;
    const int width = m_lineWidth;
    switch (m_tool) {
    case KvBmpTool::FreeSelect:
    case KvBmpTool::RectSelect:
        if (overSelection) {
            m_moving = true;
            m_moveStart = m_selection;
        } else {
            if (m_floating)
                PasteFloatingSelection(m_pictures.image);
            m_floating = false;
            m_rubberBand = true;
            m_lasso = m_tool == KvBmpTool::FreeSelect;
            m_selection = QRect(p, p);
            if (m_lasso)
                m_lassoPoints.assign(1, p);
        }
        break;
    case KvBmpTool::Eraser:
        KvMonoPainter(m_pictures.image).Stamp(EraserStamp(m_eraserSize), p.x(), p.y(), false);
        m_previous = p;
        break;
    case KvBmpTool::Fill:
        if (DrawingBlack())
            m_pictures.image.FloodFillBlack(p.x(), p.y());
        else
            m_pictures.image.FloodFillWhite(p.x(), p.y());
        PushUndo();
        m_white = false;
        return false;
    case KvBmpTool::Pen:
        KvMonoPainter(m_pictures.image).Line(p, p, width, DrawingBlack());
        m_previous = p;
        break;
    case KvBmpTool::Brush:
        KvMonoPainter(m_pictures.image).Stamp(CurrentBrushStamp(), p.x(), p.y(), DrawingBlack());
        m_previous = p;
        break;
    case KvBmpTool::Line:
        BeginPreview();
        KvMonoPainter(m_preview).Line(p, p, width, DrawingBlack());
        break;
    case KvBmpTool::Rectangle:
    case KvBmpTool::Ellipse:
        BeginPreview();
        break;
    case KvBmpTool::Curve:
        BeginPreview();
        if (m_curvePhase == 0)
            m_curve = {p, p, p, p};
        else if (m_curvePhase == 1)
            m_curve[1] = m_curve[2] = p;
        else
            m_curve[2] = p;
        DrawCurve(m_preview);
        break;
    case KvBmpTool::Polygon:
        BeginPreview();
        if (m_polygonIdle) {
            m_vertices.assign(1, p);
            m_lastVertex = logical;
            m_polygonIdle = false;
        } else {
            DrawPolylinePreview(ToImage(SnapLine(m_lastVertex, logical, mouse.shift)));
        }
        break;
    case KvBmpTool::Text:
        CommitTextBox();
        m_lasso = false;
        m_rubberBand = true;
        m_selection = QRect(p, p);
        break;
    case KvBmpTool::Zoom:
        break;
    }
    m_capture = true;
    return true;
}

void KvBitmapEditModel::Drag(QPoint logical, KvBmpMouse mouse)
{
    if (!m_capture)
        return;
    const QPoint p = ToImage(logical);
    const QPoint pressImage = ToImage(m_press);
    const int width = m_lineWidth;
    switch (m_tool) {
    case KvBmpTool::FreeSelect:
    case KvBmpTool::RectSelect:
        if (m_moving) {
            const QPoint offset = ToImage(logical - m_press);
            m_selection = m_moveStart.translated(offset);
        } else if (m_tool == KvBmpTool::RectSelect) {
            m_selection = QRect(pressImage, p).normalized();
        } else {
            m_lassoPoints.push_back(p);
        }
        break;
    case KvBmpTool::Eraser:
        KvMonoPainter(m_pictures.image).StampAlongLine(EraserStamp(m_eraserSize), m_previous, p, false, false);
        m_previous = p;
        break;
    case KvBmpTool::Pen:
        KvMonoPainter(m_pictures.image).Line(m_previous, p, width, DrawingBlack());
        m_previous = p;
        break;
    case KvBmpTool::Brush:
        KvMonoPainter(m_pictures.image).StampAlongLine(CurrentBrushStamp(), m_previous, p, DrawingBlack(), true);
        m_previous = p;
        break;
    case KvBmpTool::Line:
        BeginPreview();
        KvMonoPainter(m_preview).Line(pressImage, ToImage(SnapLine(m_press, logical, mouse.shift)), width,
                                      DrawingBlack());
        break;
    case KvBmpTool::Rectangle:
    case KvBmpTool::Ellipse: {
        BeginPreview();
        const QPoint corner = ToImage(SquareCorner(logical, mouse.shift));
        KvMonoPainter painter(m_preview);
        if (m_tool == KvBmpTool::Rectangle)
            painter.Rectangle(pressImage, corner, width, DrawingBlack(), m_fill);
        else
            painter.Ellipse(pressImage, corner, width, DrawingBlack(), m_fill);
        break;
    }
    case KvBmpTool::Curve:
        BeginPreview();
        if (m_curvePhase == 0)
            m_curve[2] = m_curve[3] = ToImage(SnapLine(m_press, logical, mouse.shift));
        else if (m_curvePhase == 1)
            m_curve[1] = m_curve[2] = p;
        else
            m_curve[2] = p;
        DrawCurve(m_preview);
        break;
    case KvBmpTool::Polygon:
        if (!m_polygonIdle) {
            BeginPreview();
            DrawPolylinePreview(ToImage(SnapLine(m_lastVertex, logical, mouse.shift)));
        }
        break;
    case KvBmpTool::Text:
        m_selection = QRect(pressImage, p).normalized();
        break;
    case KvBmpTool::Fill:
    case KvBmpTool::Zoom:
        break;
    }
}

void KvBitmapEditModel::Release(QPoint logical, KvBmpMouse mouse)
{
    if (!m_capture)
        return;
    m_capture = false;
    const QPoint p = ToImage(logical);
    const QPoint pressImage = ToImage(m_press);
    const int width = m_lineWidth;
    switch (m_tool) {
    case KvBmpTool::FreeSelect:
    case KvBmpTool::RectSelect:
        if (m_moving) {
            m_moving = false;
            CDib withSelection = m_pictures.image;
            PasteFloatingSelection(withSelection);
            // The first move of a lifted selection is one undo step; later moves
            // of the same selection only change where that step puts it.
            if (m_firstMove) {
                m_firstMove = false;
                m_pictures.undo.Push(withSelection);
            } else {
                m_pictures.undo.ReplaceLast(withSelection);
            }
        } else if (m_tool == KvBmpTool::RectSelect) {
            m_rubberBand = false;
            LiftRectangle(logical);
        } else {
            m_rubberBand = false;
            LiftLasso();
        }
        break;
    case KvBmpTool::Eraser:
    case KvBmpTool::Pen:
    case KvBmpTool::Brush:
        PushUndo();
        break;
    case KvBmpTool::Line:
        KvMonoPainter(m_pictures.image)
            .Line(pressImage, ToImage(SnapLine(m_press, logical, mouse.shift)), width, DrawingBlack());
        EndPreview();
        PushUndo();
        break;
    case KvBmpTool::Rectangle:
    case KvBmpTool::Ellipse: {
        const QPoint corner = ToImage(SquareCorner(logical, mouse.shift));
        KvMonoPainter painter(m_pictures.image);
        if (m_tool == KvBmpTool::Rectangle)
            painter.Rectangle(pressImage, corner, width, DrawingBlack(), m_fill);
        else
            painter.Ellipse(pressImage, corner, width, DrawingBlack(), m_fill);
        EndPreview();
        PushUndo();
        break;
    }
    case KvBmpTool::Curve:
        if (m_curvePhase < 2)
            ++m_curvePhase;
        else
            CommitCurve();
        break;
    case KvBmpTool::Polygon: {
        if (m_vertices.empty())
            break;
        const QPoint first(ToLogical(m_vertices.front().x()), ToLogical(m_vertices.front().y()));
        if (std::abs(logical.x() - first.x()) < 5 && std::abs(logical.y() - first.y()) < 5) {
            ClosePolygon();
        } else {
            const QPoint snapped = SnapLine(m_lastVertex, logical, mouse.shift);
            m_vertices.push_back(ToImage(snapped));
            m_lastVertex = snapped;
            BeginPreview();
            KvMonoPainter(m_preview).Polyline(m_vertices, width, DrawingBlack());
        }
        break;
    }
    case KvBmpTool::Text:
        m_rubberBand = false;
        m_selection = TextBoxRect(m_press, logical, m_textLineHeight);
        m_textBox = !m_selection.isEmpty();
        break;
    case KvBmpTool::Fill:
    case KvBmpTool::Zoom:
        break;
    }
    (void)p;
    m_white = false;
}

void KvBitmapEditModel::DoubleClick(QPoint logical, KvBmpMouse mouse)
{
    if (m_locked || m_tool != KvBmpTool::Polygon || m_vertices.size() < 2)
        return;
    m_white = mouse.right;
    m_vertices.push_back(ToImage(logical));
    ClosePolygon();
    m_white = false;
}

void KvBitmapEditModel::DrawPolylinePreview(QPoint extra)
{
    std::vector<QPoint> points = m_vertices;
    points.push_back(extra);
    KvMonoPainter(m_preview).Polyline(points, m_lineWidth, DrawingBlack());
}

void KvBitmapEditModel::ClosePolygon()
{
    if (m_vertices.size() < 2)
        return;
    KvMonoPainter(m_pictures.image).Polygon(m_vertices, m_lineWidth, DrawingBlack(), m_fill);
    PushUndo();
    m_vertices.clear();
    m_polygonIdle = true;
    EndPreview();
}

void KvBitmapEditModel::DrawCurve(CDib& target) const
{
    KvMonoPainter(target).Bezier(m_curve, m_lineWidth, DrawingBlack());
}

void KvBitmapEditModel::CommitCurve()
{
    DrawCurve(m_pictures.image);
    EndPreview();
    PushUndo();
    m_curvePhase = 0;
}

void KvBitmapEditModel::LiftRectangle(QPoint releaseLogical)
{
    if (std::abs(releaseLogical.x() - m_press.x()) < 2 || std::abs(releaseLogical.y() - m_press.y()) < 2)
        return;
    const CDib& image = m_pictures.image;
    QRect r = QRect(ToImage(m_press), ToImage(releaseLogical)).normalized();
    // Intersected as half-open rectangles with the picture less its last row and
    // column, then read as inclusive: the classic selection's extent.
    const int left = std::max(r.left(), 0), top = std::max(r.top(), 0);
    const int right = std::min(r.right(), image.Width() - 1), bottom = std::min(r.bottom(), image.AbsHeight() - 1);
    if (left >= right || top >= bottom)
        return;
    m_selection = QRect(QPoint(left, top), QPoint(right, bottom));
    // The selection picture takes its header (size aside) from the picture.
    if (m_pictures.selection.IsEmpty())
        m_pictures.selection = image;
    m_pictures.selection.CopyRectFrom(image, left, top, right - left + 1, bottom - top + 1);
    KvMonoPainter(m_pictures.image).Rectangle({left, top}, {right + 1, bottom + 1}, 1, false, KvShapeFill::Solid);
    m_floating = true;
    m_firstMove = true;
    m_lasso = false;
}

void KvBitmapEditModel::LiftLasso()
{
    if (m_lassoPoints.size() < 3)
        return;
    CDib& image = m_pictures.image;
    std::vector<KvPoint> vertices;
    vertices.reserve(m_lassoPoints.size());
    for (const QPoint& p : m_lassoPoints)
        vertices.push_back({p.x(), p.y()});
    const KvRegion region = KvRegion::FromPolygon(vertices, KvFillRule::Alternate);
    int32_t x0, y0, x1, y1;
    region.Bounds(x0, y0, x1, y1);
    const int left = std::max(0, x0), top = std::max(0, y0);
    const int right = std::min(image.Width(), x1) - 1, bottom = std::min(image.AbsHeight(), y1) - 1;
    if (region.IsEmpty() || right < left || bottom < top)
        return;
    if (m_pictures.selection.IsEmpty())
        m_pictures.selection = image;
    if (!CopyDibRegion(image, m_pictures.selection, region))
        return;
    m_selection = QRect(QPoint(left, top), QPoint(right, bottom));
    m_lassoMask = m_pictures.selection;
    m_lassoMask.Clear();
    const bool maskZeroDark = m_lassoMask.IsZeroDark();
    const bool zeroDark = image.IsZeroDark();
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (region.Contains(x, y)) {
                m_lassoMask.SetBlack(x - left, y - top, maskZeroDark);
                image.SetWhite(x, y, zeroDark);
            }
    m_floating = true;
    m_firstMove = true;
    m_lasso = true;
}

bool KvBitmapEditModel::PasteFloatingSelection(CDib& target) const
{
    const CDib& selection = m_pictures.selection;
    if (!m_floating || selection.IsEmpty() || target.IsEmpty() || selection.BitCount() != 1 || target.BitCount() != 1)
        return false;
    const bool selZeroDark = selection.IsZeroDark(), targetZeroDark = target.IsZeroDark();
    const bool useMask = m_lasso && m_lassoMask.Width() == selection.Width()
                         && m_lassoMask.AbsHeight() == selection.AbsHeight();
    const bool maskZeroDark = useMask && m_lassoMask.IsZeroDark();
    for (int i = 0; i < selection.AbsHeight(); ++i) {
        const int y = m_selection.top() + i;
        if (y < 0 || y >= target.AbsHeight())
            continue;
        for (int j = 0; j < selection.Width(); ++j) {
            const int x = m_selection.left() + j;
            if (x < 0 || x >= target.Width())
                continue;
            if (selection.IsBlack(j, i, selZeroDark))
                target.SetBlack(x, y, targetZeroDark);
            else if (!m_transparent && (!m_lasso || (useMask && m_lassoMask.IsBlack(j, i, maskZeroDark))))
                target.SetWhite(x, y, targetZeroDark);
        }
    }
    return true;
}

void KvBitmapEditModel::CommitPendingEdits()
{
    if (!m_polygonIdle) {
        if (m_vertices.size() >= 2) {
            ClosePolygon();
        } else {
            // A polygon of one vertex cannot be closed: it is dropped with its
            // preview rather than left half made.
            m_vertices.clear();
            m_polygonIdle = true;
            EndPreview();
        }
    }
    if (m_curvePhase != 0)
        CommitCurve();
    CommitTextBox();
    if (m_floating)
        PasteFloatingSelection(m_pictures.image);
    m_floating = false;
    m_moving = false;
}

void KvBitmapEditModel::FinishEditsAndSelectRect()
{
    m_floating = false;   // dropped, not pasted
    CommitPendingEdits();
    m_tool = KvBmpTool::RectSelect;
}

void KvBitmapEditModel::SelectAll()
{
    CDib& image = m_pictures.image;
    if (image.IsEmpty())
        return;
    m_floating = true;
    m_firstMove = true;
    m_lasso = false;
    m_selection = QRect(0, 0, image.Width(), image.AbsHeight());
    m_pictures.selection = image;
    image.Clear();
}

void KvBitmapEditModel::FloatPastedSelection()
{
    CDib& image = m_pictures.image;
    const CDib& selection = m_pictures.selection;
    if (selection.IsEmpty() || image.IsEmpty())
        return;
    if (selection.Width() > image.Width() || selection.AbsHeight() > image.AbsHeight())
        image.ResizeCanvas(std::max(image.Width(), selection.Width()),
                           std::max(image.AbsHeight(), selection.AbsHeight()));
    const int top = std::max(0, image.AbsHeight() - selection.AbsHeight());
    m_selection = QRect(0, top, selection.Width(), selection.AbsHeight());
    m_floating = true;
    m_firstMove = true;
    m_lasso = false;
    CDib withSelection = image;
    PasteFloatingSelection(withSelection);
    m_pictures.undo.Push(withSelection);
}

QRect KvBitmapEditModel::TextBoxRect(QPoint pressLogical, QPoint releaseLogical, int lineHeight) const
{
    const CDib& image = m_pictures.image;
    QRect r = QRect(ToImage(pressLogical), ToImage(releaseLogical)).normalized();
    int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (bottom - top < lineHeight)
        top = std::max(0, bottom - lineHeight);
    if (right - left < lineHeight)
        right = left + lineHeight;
    // The text is copied into the picture over this rectangle: every edge stays on
    // the picture, so no row or column beyond it is ever written.
    left = std::clamp(left, 0, image.Width() - 1);
    right = std::clamp(right, left, image.Width() - 1);
    top = std::clamp(top, 0, image.AbsHeight() - 1);
    bottom = std::clamp(bottom, top, image.AbsHeight() - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void KvBitmapEditModel::CommitTextBox()
{
    if (!m_textBox)
        return;
    m_textBox = false;
    if (m_tool != KvBmpTool::Text || !m_textRenderer)
        return;
    if (m_textRenderer(m_pictures.image, m_selection, m_transparent))
        PushUndo();
}

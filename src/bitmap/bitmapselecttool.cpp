/*
 * Runs the selection gesture for both selection tools: a press either grabs the floating selection
 * to move it or puts it down and starts a new outline. Drags then shift the rectangle or call the
 * derived tool's Extend, and the release stores the move or calls Lift. Lift takes the pixels out
 * of the picture into the selection picture and marks them as floating. It pushes no undo picture;
 * that waits for the end of a move.
 */
#include "bitmap/bitmapselecttool.h"

#include "geometry/region.h"

#include <algorithm>
#include <cstdlib>

bool KvBitmapSelectTool::Press(const KvBitmapToolEvent& event)
{
    KvBitmapToolContext& c = Context();
    KvBitmapSelection& selection = c.Selection();
    m_press = event.logical;
    if (c.OverFloatingSelection(event.logical)) {
        m_moving = true;
        // Every drag shifts this rectangle by the whole distance from the press, so rounding does
        // not add up: at 200 %, three drags of one unit make 1 pixel, whereas converted singly
        // each would give 0.
        m_moveStart = selection.rect;
        return true;
    }
    // The old selection is stamped while its flag is still set, because PasteFloatingSelection
    // does nothing without it.
    if (selection.floating)
        c.PasteFloatingSelection(c.Picture());
    selection.floating = false;
    selection.rubberBand = true;
    selection.lasso = IsLasso();
    selection.rect = QRect(event.image, event.image);
    if (selection.lasso)
        selection.lassoPoints.assign(1, event.image);
    return true;
}

void KvBitmapSelectTool::Drag(const KvBitmapToolEvent& event)
{
    if (m_moving)
        Context().Selection().rect = m_moveStart.translated(Context().ToImage(event.logical - m_press));
    else
        Extend(event);
}

void KvBitmapSelectTool::Release(const KvBitmapToolEvent& event)
{
    KvBitmapToolContext& c = Context();
    KvBitmapSelection& selection = c.Selection();
    if (!m_moving) {
        selection.rubberBand = false;
        Lift(event);
        return;
    }
    m_moving = false;
    // The selection is stamped into a copy for the undo list; the picture stays without it while
    // it floats.
    CDib withSelection = c.Picture();
    c.PasteFloatingSelection(withSelection);
    // The first move of a lifted selection is one undo step; later moves of the same
    // selection only change where that step puts it.
    if (selection.firstMove) {
        selection.firstMove = false;
        c.PushUndo(withSelection);
    } else {
        c.ReplaceLastUndo(withSelection);
    }
}

void KvBitmapRectSelectTool::Extend(const KvBitmapToolEvent& event)
{
    // Normalised, so the outline can be dragged in any direction from the press.
    Context().Selection().rect = QRect(Context().ToImage(PressLogical()), event.image).normalized();
}

void KvBitmapRectSelectTool::Lift(const KvBitmapToolEvent& event)
{
    KvBitmapToolContext& c = Context();
    const QPoint press = PressLogical(), release = event.logical;
    // A band under 2 logical units in either direction counts as a click and selects nothing.
    if (std::abs(release.x() - press.x()) < 2 || std::abs(release.y() - press.y()) < 2)
        return;
    CDib& image = c.Picture();
    const QRect r = QRect(c.ToImage(press), c.ToImage(release)).normalized();
    // Intersected as half-open rectangles with the picture less its last row and
    // column, then read as inclusive: the classic selection's extent.
    const int left = std::max(r.left(), 0), top = std::max(r.top(), 0);
    const int right = std::min(r.right(), image.Width() - 1), bottom = std::min(r.bottom(), image.AbsHeight() - 1);
    if (left >= right || top >= bottom)
        return;
    KvBitmapSelection& selection = c.Selection();
    selection.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    // The selection picture takes its header (size aside) from the picture.
    CDib& lifted = c.SelectionPicture();
    if (lifted.IsEmpty())
        lifted = image;
    // Both edges are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    lifted.CopyRectFrom(image, left, top, right - left + 1, bottom - top + 1);
    // Whitens the lifted area, and must follow the copy, which reads the same pixels.
    KvMonoPainter(image).Rectangle({left, top}, {right + 1, bottom + 1}, 1, false, KvShapeFill::Solid);
    selection.floating = true;
    selection.firstMove = true;
    selection.lasso = false;
}

void KvBitmapFreeSelectTool::Extend(const KvBitmapToolEvent& event)
{
    Context().Selection().lassoPoints.push_back(event.image);
}

void KvBitmapFreeSelectTool::Lift(const KvBitmapToolEvent&)
{
    KvBitmapToolContext& c = Context();
    KvBitmapSelection& selection = c.Selection();
    // Fewer than three points enclose no area.
    if (selection.lassoPoints.size() < 3)
        return;
    CDib& image = c.Picture();
    std::vector<KvPoint> vertices;
    vertices.reserve(selection.lassoPoints.size());
    for (const QPoint& p : selection.lassoPoints)
        vertices.push_back({p.x(), p.y()});
    // With the alternate rule, parts that a self-crossing outline encloses twice are left out.
    const KvRegion region = KvRegion::FromPolygon(vertices, KvFillRule::Alternate);
    int32_t x0, y0, x1, y1;
    region.Bounds(x0, y0, x1, y1);
    const int left = std::max(0, x0), top = std::max(0, y0);
    // The region's far bounds are exclusive: bounds 10 to 20 give columns 10 to 19, or 10 to 14 on
    // a picture 15 wide.
    const int right = std::min(image.Width(), x1) - 1, bottom = std::min(image.AbsHeight(), y1) - 1;
    if (region.IsEmpty() || right < left || bottom < top)
        return;
    CDib& lifted = c.SelectionPicture();
    if (lifted.IsEmpty())
        lifted = image;
    // On failure the picture still has all its pixels, since whitening comes later.
    if (!CopyDibRegion(image, lifted, region))
        return;
    selection.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    CDib& mask = selection.lassoMask;
    // Copying the lifted picture gives the mask the same size, which PasteFloatingSelection
    // requires before it uses the mask.
    mask = lifted;
    mask.Clear();
    const bool maskZeroDark = mask.IsZeroDark();
    const bool zeroDark = image.IsZeroDark();
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (region.Contains(x, y)) {
                // The mask counts from the rectangle's corner: with left 10, picture column 12 is
                // mask column 2. Marking it black lets an opaque paste restore the white pixels
                // inside the outline and leave those outside alone.
                mask.SetBlack(x - left, y - top, maskZeroDark);
                image.SetWhite(x, y, zeroDark);
            }
    selection.floating = true;
    selection.firstMove = true;
    selection.lasso = true;
}

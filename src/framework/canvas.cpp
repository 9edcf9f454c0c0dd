/*
 * Draws on a QImage with a selected pen, brush, font, colours and raster operation. Logical points
 * first pass through LPtoDP; methods that take device rectangles or paths skip that step. Thin
 * lines and plain rectangles are then written straight into the pixel memory, while wide pens,
 * curves, ellipses, polygons, text and images go through a QPainter on the same image. The two
 * ways must agree on clip and raster operation, so the clip is kept twice and ApplyRop gives the
 * painter the current operation. The pixel memory must stay in place as long as the canvas lives.
 */
#include "framework/canvas.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <vector>

QColor KvColorFromRef(KvColorRef ref)
{
    // Red is in the lowest byte: 0x000000FF is pure red.
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

KvColorRef KvRgb(int r, int g, int b)
{
    // Each part is cut to eight bits, so that a value of 256 becomes 0 instead of spilling into
    // the next colour. KvRgb(1, 2, 3) gives 0x030201.
    return KvColorRef(r & 0xFF) | (KvColorRef(g & 0xFF) << 8) | (KvColorRef(b & 0xFF) << 16);
}

namespace {

// A dotted cosmetic pen: this many pixels on, then as many off, along the line.
constexpr int kDotRun = 1;

QRgb ToRgb(KvColorRef ref)
{
    // Red and blue change places and alpha becomes 0xFF: 0x00332211 turns into 0xFF112233.
    return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

} // namespace

KvCanvas::KvCanvas(QImage& image) : m_image(image)
{
    // The pixel writers treat the memory as 32-bit QRgb values, so an image in another layout is
    // converted in place first.
    if (m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32_Premultiplied
        && !m_image.isNull())
        m_image.convertTo(QImage::Format_RGB32);
    // Fetched after the conversion, which may replace the pixel memory. bits() also detaches the
    // image, so the pointer and the painter made below work on the same unshared pixels.
    m_bits = m_image.bits();
    m_stride = m_image.bytesPerLine();
    m_imageRect = m_image.rect();
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_font = m_painter->font();
}

KvCanvas::~KvCanvas()
{
    // A painter has to finish while the image it paints on still exists.
    m_painter->end();
}

// Positions are summed wide and held to kMaxCanvasCoordinate, so that numbers from a
// file far off the picture stay far off it instead of wrapping round onto it.
static int ClampCanvasCoordinate(int64_t v)
{
    return int(std::clamp<int64_t>(v, -kMaxCanvasCoordinate, kMaxCanvasCoordinate));
}

QPoint KvCanvas::LPtoDP(QPoint p) const
{
    // With the y axis up and the origin at (100, 200), the logical point (10, 30) lands on (110,
    // 170). DPtoLP takes it back to (10, 30), as long as neither way was clamped.
    const int64_t x = int64_t(m_origin.x()) + p.x();
    const int64_t y = m_yUp ? int64_t(m_origin.y()) - p.y() : int64_t(m_origin.y()) + p.y();
    return {ClampCanvasCoordinate(x), ClampCanvasCoordinate(y)};
}

QPoint KvCanvas::DPtoLP(QPoint p) const
{
    const int64_t x = int64_t(p.x()) - m_origin.x();
    const int64_t y = m_yUp ? int64_t(m_origin.y()) - p.y() : int64_t(p.y()) - m_origin.y();
    return {ClampCanvasCoordinate(x), ClampCanvasCoordinate(y)};
}

QRect KvCanvas::LogicalRectToDevice(int x1, int y1, int x2, int y2) const
{
    const QPoint a = LPtoDP({x1, y1});
    const QPoint b = LPtoDP({x2, y2});
    // The corners may come in either order, and a y-up mapping swaps top and bottom, so they are
    // sorted after mapping. The far edges are exclusive: x from 10 to 20 gives width 10, the
    // pixels 10 to 19.
    const int l = std::min(a.x(), b.x());
    const int r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    const int bt = std::max(a.y(), b.y());
    return QRect(l, t, r - l, bt - t);
}

void KvCanvas::SetClipRect(const QRect& device)
{
    m_painter->setClipRect(device);
    // Cutting the clip to the image lets PutPixel and FillDeviceRect protect the pixel memory with
    // this one rectangle. The painter gets the same clip for its own drawing, and a new clip
    // replaces the old one.
    m_clip = device.intersected(m_image.rect());
    m_clipped = true;
}

void KvCanvas::ClearClip()
{
    m_painter->setClipping(false);
    // m_clip keeps its old value; m_clipped alone decides whether it counts.
    m_clipped = false;
}

KvPen KvCanvas::SelectPen(const KvPen& pen)
{
    // The previous pen goes back to the caller, who can select it again when done. The setters
    // below work the same way.
    return std::exchange(m_pen, pen);
}

KvBrush KvCanvas::SelectBrush(const KvBrush& brush)
{
    return std::exchange(m_brush, brush);
}

KvRop2 KvCanvas::SetRop2(KvRop2 rop)
{
    return std::exchange(m_rop, rop);
}

KvBkMode KvCanvas::SetBkMode(KvBkMode mode)
{
    return std::exchange(m_bkMode, mode);
}

KvColorRef KvCanvas::SetBkColor(KvColorRef color)
{
    return std::exchange(m_bkColor, color);
}

KvColorRef KvCanvas::SetTextColor(KvColorRef color)
{
    return std::exchange(m_textColor, color);
}

uint32_t KvCanvas::SetTextAlign(uint32_t align)
{
    return std::exchange(m_textAlign, align);
}

KvFillMode KvCanvas::SetPolyFillMode(KvFillMode mode)
{
    return std::exchange(m_fillMode, mode);
}

QFont KvCanvas::SelectFont(const QFont& font)
{
    return std::exchange(m_font, font);
}

int KvCanvas::SetEscapement(int tenthsOfDegree)
{
    return std::exchange(m_escapement, tenthsOfDegree);
}

QPainter::CompositionMode KvCanvas::CompositionFor(KvRop2 rop) const
{
    // CopyPen leaves the switch for the ordinary painting mode below it.
    switch (rop) {
    case KvRop2::Not:
        return QPainter::RasterOp_NotDestination;
    case KvRop2::XorPen:
        return QPainter::RasterOp_SourceXorDestination;
    case KvRop2::NotXorPen:
        return QPainter::RasterOp_NotSourceXorDestination;
    case KvRop2::CopyPen:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

QPen KvCanvas::QtPen() const
{
    if (m_pen.style == KvPenStyle::Null)
        return QPen(Qt::NoPen);
    QPen pen(KvColorFromRef(m_pen.color));
    // Width 0 is Qt's one-pixel pen. Being cosmetic, wider pens keep their width in device pixels
    // under any transform.
    pen.setWidth(m_pen.width <= 1 ? 0 : m_pen.width);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (m_pen.style == KvPenStyle::Dot)
        pen.setDashPattern({qreal(kDotRun), qreal(kDotRun)});
    return pen;
}

QBrush KvCanvas::QtBrush() const
{
    if (m_brush.style == KvBrushStyle::Hollow)
        return QBrush(Qt::NoBrush);
    return QBrush(KvColorFromRef(m_brush.color));
}

// --- Pixel writes: lines and rectangle edges go straight into the image, so that the
// edge rules are exact and a raster operation touches each pixel once.

void KvCanvas::PutPixel(int x, int y, QRgb color, KvRop2 rop)
{
    // Inline bounds test: this runs once per pixel of every line and dot.
    const QRect& clip = m_clipped ? m_clip : m_imageRect;
    // right() and bottom() are the last pixels inside, hence the strict comparisons. An empty clip
    // has right() below left() and so refuses every pixel.
    if (x < clip.left() || x > clip.right() || y < clip.top() || y > clip.bottom())
        return;
    QRgb* line = reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride);
    QRgb& d = line[x];
    // The operations work on the colour bits and set alpha back to 0xFF, so the image stays
    // opaque. XorPen with white turns 0xFF112233 into 0xFFEEDDCC, and a second pass restores it.
    // NotXorPen is the opposite: white leaves a pixel as it is and black inverts it.
    switch (rop) {
    case KvRop2::CopyPen:
        d = color;
        break;
    case KvRop2::Not:
        d = 0xFF000000u | ~d;
        break;
    case KvRop2::XorPen:
        d = 0xFF000000u | ((d ^ color) & 0x00FFFFFFu);
        break;
    case KvRop2::NotXorPen:
        d = 0xFF000000u | (~(d ^ color) & 0x00FFFFFFu);
        break;
    }
}

void KvCanvas::FillDeviceRect(QRect r, QRgb color, KvRop2 rop)
{
    // Clipping first keeps the direct std::fill below inside the image, as it does no test per
    // pixel.
    r = r.intersected(m_clipped ? m_clip : m_imageRect);
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_stride);
        if (rop == KvRop2::CopyPen) {
            // One is added because right() is itself a pixel to fill, while std::fill stops before
            // its end.
            std::fill(line + r.left(), line + r.right() + 1, color);
        } else {
            for (int x = r.left(); x <= r.right(); ++x)
                PutPixel(x, y, color, rop);
        }
    }
}

void KvCanvas::DeviceLine(QPoint a, QPoint b, bool lastPixel)
{
    if (m_pen.style == KvPenStyle::Null)
        return;
    if (m_pen.width > 1) {
        // Wide pens are geometric: the painter draws them.
        QPainter::CompositionMode saved{};
        // The old mode must be put back after drawing, or later painter calls would inherit the
        // raster operation.
        ApplyRop(saved);
        m_painter->setPen(QtPen());
        m_painter->drawLine(a, b);
        m_painter->setCompositionMode(saved);
        return;
    }
    // A line wholly to one side of the picture puts no pixel on it: not walked.
    const QRect area = m_clipped ? m_clip : m_imageRect;
    if ((a.x() < area.left() && b.x() < area.left()) || (a.x() > area.right() && b.x() > area.right()) ||
        (a.y() < area.top() && b.y() < area.top()) || (a.y() > area.bottom() && b.y() > area.bottom()))
        return;
    // A line reaching far beyond the picture is cut to it first, so that the walk
    // below stays as long as the picture is wide; lines of ordinary drawings are
    // walked whole, pixel for pixel as before.
    constexpr int kFarOff = 1 << 16;
    // Lines within 65536 pixels of the picture keep their exact pixel pattern, since cutting one
    // rounds its ends and can shift its steps slightly.
    const QRect near = area.adjusted(-kFarOff, -kFarOff, kFarOff, kFarOff);
    if (!near.contains(a) || !near.contains(b)) {
        // The cut is made two pixels outside the area, so a cut end, and the last pixel possibly
        // left out there, is not visible.
        const QRectF box = QRectF(area).adjusted(-2, -2, 2, 2);
        const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
        double t0 = 0.0, t1 = 1.0;
        // One entry each for the left, right, top and bottom side: the point a + t × (dx, dy) is
        // inside a side while t × p ≤ q. For an area 100 pixels wide from 0 and a level line from
        // x = -100000 to 100000, the left side gives t0 = 99998 / 200000 = 0.49999 and the right
        // side t1 = 100102 / 200000 = 0.50051, so the line is cut to x = -2 to 102.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            // The line runs parallel to this side: it is either wholly outside, or the side does
            // not limit it. This also avoids a division by zero.
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return;
                continue;
            }
            const double r = q[i] / p[i];
            // A negative p means the line enters across this side, so the latest entry counts;
            // otherwise it leaves, and the earliest exit counts.
            if (p[i] < 0.0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        // It would leave before it has entered, as a line passing a corner does.
        if (t0 > t1)
            return;
        // Both ends are computed from the old a, which is why a is overwritten only afterwards.
        const QPoint from(int(std::lround(a.x() + t0 * dx)), int(std::lround(a.y() + t0 * dy)));
        const QPoint to(int(std::lround(a.x() + t1 * dx)), int(std::lround(a.y() + t1 * dy)));
        a = from;
        b = to;
    }
    const QRgb color = ToRgb(m_pen.color);
    const bool dotted = m_pen.style == KvPenStyle::Dot;
    // Bresenham from a towards b; b itself only when lastPixel.
    int x = a.x(), y = a.y();
    // dy is kept negative, so that one error value serves both axes. From (0, 0) to (3, 1), err
    // starts at 2 and the walk visits (0, 0), (1, 0), (2, 1) and (3, 1), the last drawn only with
    // lastPixel.
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    for (int step = 0;; ++step) {
        const bool atEnd = x == b.x() && y == b.y();
        // A line whose ends coincide therefore draws nothing unless lastPixel is set.
        if (atEnd && !lastPixel)
            break;
        // The dots count steps from a, so the pattern starts anew with every line.
        if (!dotted || (step / kDotRun) % 2 == 0)
            PutPixel(x, y, color, m_rop);
        if (atEnd)
            break;
        // Both tests use the value from before the step; when both hold, the walk moves
        // diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void KvCanvas::LineTo(int x, int y)
{
    // The end pixel is left to the next line, which starts there. In a chain of thin lines each
    // joint is thus touched once, which matters for the XOR operations.
    DeviceLine(LPtoDP(m_pos), LPtoDP({x, y}), false);
    // Kept in logical units and moved even when a null pen drew nothing.
    m_pos = {x, y};
}

void KvCanvas::ApplyRop(QPainter::CompositionMode& saved)
{
    saved = m_painter->compositionMode();
    m_painter->setCompositionMode(CompositionFor(m_rop));
}

void KvCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRect r = LogicalRectToDevice(x1, y1, x2, y2);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const bool hasPen = m_pen.style != KvPenStyle::Null;
    // With a pen, the fill keeps one pixel away from each edge so that the border is not hit
    // twice: a 10 × 10 rectangle gets an 8 × 8 fill. Without one it covers 9 × 9.
    if (m_brush.style != KvBrushStyle::Hollow) {
        // Without a pen the fill stops one pixel short of the right and bottom edges.
        QRect fill = hasPen ? r.adjusted(1, 1, -1, -1) : r.adjusted(0, 0, -1, -1);
        if (!fill.isEmpty())
            FillDeviceRect(fill, ToRgb(m_brush.color), m_rop);
    }
    if (!hasPen)
        return;
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    if (m_pen.style == KvPenStyle::Solid && m_pen.width <= 1) {
        // Each edge pixel once, so that a raster operation applied twice restores.
        const QRgb color = ToRgb(m_pen.color);
        // The top and bottom rows own the corners; the sides run only between them and exist from
        // a height of three pixels on.
        FillDeviceRect(QRect(QPoint(l, t), QPoint(rr, t)), color, m_rop);
        if (b > t)
            FillDeviceRect(QRect(QPoint(l, b), QPoint(rr, b)), color, m_rop);
        if (b - t >= 2) {
            FillDeviceRect(QRect(QPoint(l, t + 1), QPoint(l, b - 1)), color, m_rop);
            if (rr > l)
                FillDeviceRect(QRect(QPoint(rr, t + 1), QPoint(rr, b - 1)), color, m_rop);
        }
        return;
    }
    // Each side leaves its end corner to the side that starts there, so the four must follow one
    // another round the rectangle.
    DeviceLine({l, t}, {rr, t}, false);
    DeviceLine({rr, t}, {rr, b}, false);
    DeviceLine({rr, b}, {l, b}, false);
    DeviceLine({l, b}, {l, t}, false);
}

void KvCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const QRect r = LogicalRectToDevice(x1, y1, x2, y2);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPainter::CompositionMode saved{};
    ApplyRop(saved);
    m_painter->setPen(QtPen());
    m_painter->setBrush(QtBrush());
    // The painter's aliased ellipse covers width + 1 pixels: the right and bottom
    // edges are left out by taking one less.
    m_painter->drawEllipse(QRect(r.left(), r.top(), std::max(0, r.width() - 1), std::max(0, r.height() - 1)));
    m_painter->setCompositionMode(saved);
}

void KvCanvas::Polygon(std::span<const QPoint> points)
{
    if (points.size() < 2)
        return;
    QPolygon polygon;
    polygon.reserve(qsizetype(points.size()));
    // The painter carries no mapping of its own, so the points are converted here.
    for (const QPoint& p : points)
        polygon << LPtoDP(p);
    QPainter::CompositionMode saved{};
    ApplyRop(saved);
    m_painter->setPen(QtPen());
    m_painter->setBrush(QtBrush());
    // The modes differ where a figure overlaps itself: the middle of a five-pointed star is filled
    // by Winding and left empty by the odd-even rule.
    m_painter->drawPolygon(polygon, m_fillMode == KvFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    m_painter->setCompositionMode(saved);
}

void KvCanvas::FillRect(int x1, int y1, int x2, int y2, const KvBrush& brush)
{
    if (brush.style == KvBrushStyle::Hollow)
        return;
    // Ignores the selected brush and raster operation. It covers the whole half-open rectangle,
    // one row and column more than Rectangle does without a pen.
    FillDeviceRect(LogicalRectToDevice(x1, y1, x2, y2), ToRgb(brush.color), KvRop2::CopyPen);
}

void KvCanvas::DrawPathAntialiased(const QPainterPath& devicePath, KvColorRef color, bool fill, double penWidth)
{
    if (devicePath.isEmpty())
        return;
    // Antialiasing, pen and brush all change below; without the restore, later shapes would get
    // soft edges.
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = KvColorFromRef(color);
    if (fill) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(c);
        m_painter->drawPath(devicePath);
    }
    if (penWidth > 0)
        m_painter->strokePath(devicePath, QPen(c, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    m_painter->restore();
}

void KvCanvas::PolyDraw(std::span<const QPoint> points, std::span<const uint8_t> types, bool fill)
{
    // Points without a type, or types without a point, are ignored.
    const size_t n = std::min(points.size(), types.size());
    if (n == 0)
        return;
    QPainterPath path;
    // The figure may begin with a line or curve, which then starts at the current position.
    path.moveTo(LPtoDP(m_pos));
    // Straight figures are stroked by the pixel writer (exact ends); curves make the
    // stroke go through the painter as a whole path.
    bool hasCurves = false;
    for (size_t i = 0; i < n; ++i) {
        // The close flag shares the byte with the kind of point and is removed before comparing.
        const uint8_t type = types[i] & ~kDrawCloseFigure;
        const QPoint p = LPtoDP(points[i]);
        if (type == kDrawMoveTo) {
            path.moveTo(p);
        } else if (type == kDrawLineTo) {
            path.lineTo(p);
        } else if (type == kDrawBezierTo && i + 2 < n) {
            path.cubicTo(p, LPtoDP(points[i + 1]), LPtoDP(points[i + 2]));
            hasCurves = true;
            // Two more points are used up here and the third by the loop. The close flag tested
            // below is therefore that of the curve's end point.
            i += 2;
        } else {
            continue;   // a Bézier without its three points ends nothing
        }
        if (types[i] & kDrawCloseFigure)
            path.closeSubpath();
    }
    // The last point given becomes the current position, even when it was skipped or its figure
    // was closed.
    m_pos = points[n - 1];
    path.setFillRule(m_fillMode == KvFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);

    QPainter::CompositionMode saved{};
    ApplyRop(saved);
    if (fill && m_brush.style != KvBrushStyle::Hollow) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(QtBrush());
        m_painter->drawPath(path);
    }
    // The fill's mode ends here because the straight segments below do not use the painter when
    // thin; the curve branch sets it again for itself.
    m_painter->setCompositionMode(saved);
    if (m_pen.style == KvPenStyle::Null)
        return;
    if (hasCurves || m_pen.width > 1) {
        ApplyRop(saved);
        m_painter->setPen(QtPen());
        m_painter->setBrush(Qt::NoBrush);
        m_painter->strokePath(path, QtPen());
        m_painter->setCompositionMode(saved);
        return;
    }
    // Polylines: each segment without its last pixel, as LineTo draws them.
    for (int e = 0; e < path.elementCount(); ++e) {
        const QPainterPath::Element el = path.elementAt(e);
        // Closing a subpath adds a line back to its start, so closing edges are drawn here too. A
        // move-to draws nothing and only serves as the previous point of the next segment.
        if (el.isLineTo() && e > 0) {
            const QPainterPath::Element prev = path.elementAt(e - 1);
            DeviceLine(QPoint(int(prev.x), int(prev.y)), QPoint(int(el.x), int(el.y)), false);
        }
    }
}

void KvCanvas::TextOut(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return;
    const QPoint at = LPtoDP({x, y});
    const QFontMetrics metrics(m_font);
    const int width = metrics.horizontalAdvance(text);
    // Offsets of the text box's top-left corner from the reference point, in the
    // text's own direction.
    int dx = 0;
    // The whole mask is compared, so that a value sharing only some of its bits does not count as
    // centred.
    if ((m_textAlign & kTextAlignCenter) == kTextAlignCenter)
        dx = -width / 2;
    else if (m_textAlign & kTextAlignRight)
        dx = -width;
    int dyTop = 0;
    // With an ascent of 12 and a height of 15, baseline alignment moves the box up by 12 and
    // bottom alignment by 15. Otherwise the reference point is at its top.
    if ((m_textAlign & kTextAlignBaseline) == kTextAlignBaseline)
        dyTop = -metrics.ascent();
    else if (m_textAlign & kTextAlignBottom)
        dyTop = -metrics.height();

    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Moving the origin to the reference point first makes the text turn about that point.
    m_painter->translate(at);
    // The angle runs counter-clockwise in logical space: on a y-up mapping that is
    // clockwise on the screen.
    if (m_escapement != 0)
        m_painter->rotate(m_yUp ? m_escapement / 10.0 : -m_escapement / 10.0);
    m_painter->setFont(m_font);
    const QRect box(dx, dyTop, width, metrics.height());
    // Filled before the text is drawn and under the same rotation, so the background turns with
    // it.
    if (m_bkMode == KvBkMode::Opaque)
        m_painter->fillRect(box, KvColorFromRef(m_bkColor));
    m_painter->setPen(KvColorFromRef(m_textColor));
    // drawText expects the baseline, which lies one ascent below the box's top. With baseline
    // alignment the sum is 0.
    m_painter->drawText(QPoint(dx, dyTop + metrics.ascent()), text);
    m_painter->restore();
}

void KvCanvas::BitBlt(const QRect& device, const QImage& source)
{
    QPainter::CompositionMode saved = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    // The same rectangle picks the pixels in the source, so source and canvas must share one
    // coordinate system.
    m_painter->drawImage(device.topLeft(), source, device);
    m_painter->setCompositionMode(saved);
}

void KvCanvas::DrawImage(const QRect& device, const QImage& image)
{
    QPainter::CompositionMode saved = m_painter->compositionMode();
    // Transparent parts of the image let the picture below show through, unlike in BitBlt.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QRect target = device;
    if (target.height() < 0) {
        m_painter->save();
        m_painter->translate(0, 2 * target.top() + target.height());
        m_painter->scale(1, -1);
        target.setHeight(-target.height());
        m_painter->drawImage(target, image);
        m_painter->restore();
    } else {
        m_painter->drawImage(target, image);
    }
    m_painter->setCompositionMode(saved);
}

void KvCanvas::DrawPixmap(const QRect& device, const QPixmap& pixmap)
{
    QPainter::CompositionMode saved = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->drawPixmap(device, pixmap);
    m_painter->setCompositionMode(saved);
}

void KvCanvas::StretchBlt(int x, int y, int width, int height, const QImage& image, KvRop3 rop)
{
    // A null image would also make the scale below divide by zero.
    if (image.isNull() || width == 0 || height == 0)
        return;
    const QPoint from = LPtoDP({x, y});
    // Mapping both corners keeps the direction: on a y-up mapping the second one lies higher, the
    // vertical scale becomes negative and the image is mirrored.
    const QPoint to = LPtoDP({x + width, y + height});
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    // In the combining modes some source colours leave the picture alone: white for SrcAnd and
    // MergePaint, black for SrcPaint and SrcInvert.
    switch (rop) {
    case KvRop3::SrcCopy:
        mode = QPainter::CompositionMode_Source;
        break;
    case KvRop3::SrcAnd:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case KvRop3::SrcPaint:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case KvRop3::SrcInvert:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case KvRop3::MergePaint:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case KvRop3::NotSrcCopy:
        mode = QPainter::RasterOp_NotSource;
        break;
    }
    // Raster operations read every bit of the source, alpha included: an opaque
    // source keeps the back buffer opaque.
    const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // An image 8 pixels wide drawn over 32 gets a factor of 4.
    const QTransform transform(double(to.x() - from.x()) / source.width(), 0, 0,
                               double(to.y() - from.y()) / source.height(), from.x(), from.y());
    m_painter->save();
    // Smoothing would mix neighbouring colours and so produce bit patterns the source does not
    // have.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setCompositionMode(mode);
    m_painter->setTransform(transform);
    m_painter->drawImage(QPoint(0, 0), source);
    m_painter->restore();
}

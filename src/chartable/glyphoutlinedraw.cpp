#include "chartable/glyphoutlinedraw.h"

#include "chartable/screendpi.h"
#include "editview/outlinepath.h"

#include <cstring>

namespace {

// The outline lists are built at this many steps per font unit, so that the cubic
// control points keep their fraction.
constexpr double kListZoom = 8.0;

void AppendList(QPainterPath& path, const KvDrawList& list, double x0, double y0, double f)
{
    auto map = [&](QPoint p) { return QPointF(x0 + p.x() * f, y0 - p.y() * f); };
    const size_t n = std::min(list.points.size(), list.types.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t type = list.types[i] & ~kDrawCloseFigure;
        if (type == kDrawMoveTo) {
            path.moveTo(map(list.points[i]));
        } else if (type == kDrawLineTo) {
            path.lineTo(map(list.points[i]));
        } else if (type == kDrawBezierTo && i + 2 < n) {
            path.cubicTo(map(list.points[i]), map(list.points[i + 1]), map(list.points[i + 2]));
            i += 2;
        } else {
            continue;
        }
        if (list.types[i] & kDrawCloseFigure)
            path.closeSubpath();
    }
}

} // namespace

KvGlyphCellPaths BuildGlyphCellPaths(const std::vector<CGlyphPoint>& points, double x, double y, int ascent,
                                     int descent, int size)
{
    KvGlyphCellPaths paths;
    paths.filled.setFillRule(Qt::WindingFill);
    const int em = ascent + descent;
    if (points.empty() || em == 0)
        return paths;   // no scale can be taken from an empty em box
    const int m = CScreenDpi::ScaleY(2);
    const double f = double(size - 2 * m) / em;
    paths.scale = f;
    const double unit = f / kListZoom;
    const KvOutlineLists lists = BuildOutlineLists(points, kListZoom, false);
    AppendList(paths.filled, lists.closed, x, y + ascent * f, unit);
    AppendList(paths.open, lists.open, x, y + ascent * f, unit);
    return paths;
}

void DrawGlyphOutline(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, double x, double y, int ascent,
                      int descent, int size, KvColorRef color)
{
    const KvGlyphCellPaths paths = BuildGlyphCellPaths(points, x, y, ascent, descent, size);
    canvas.DrawPathAntialiased(paths.filled, color, true, 1.0);
    canvas.DrawPathAntialiased(paths.open, color, false, 1.0);
}

QImage RenderGlyphCellImage(const std::vector<CGlyphPoint>& points, int ascent, int descent, int size,
                            KvColorRef color)
{
    const int margin = GlyphCellImageMargin(size);
    const int side = std::max(1, size) + 2 * margin;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));   // transparent
    KvCanvas canvas(image);
    canvas.SetYUp(false);
    DrawGlyphOutline(canvas, points, margin, margin, ascent, descent, size, color);
    return image;
}

#include "editview/rubberband.h"

#include "editview/toolgeometry.h"
#include "platform/numbers.h"

#include <algorithm>

namespace {

// The dotted figures combine with the picture by exclusive or. A black pen would
// leave the picture as it is (x xor 0 = x): the dots are white, so each one inverts
// the pixel under it and a second drawing puts it back.
constexpr KvPen kDottedXorPen{KvPenStyle::Dot, 0, 0xFFFFFF};
constexpr KvColorRef kCrosshairGridColour = 0x808080;
constexpr KvColorRef kCrosshairColour = 0xC0C0C0;

int L(double zoom, int32_t v) { return kvnum::Round(v * zoom); }

// Selects a pen and a raster operation for one figure; puts both back when it goes.
class FigureState {
public:
    FigureState(KvCanvas& canvas, const KvPen& pen, KvRop2 rop)
        : m_canvas(canvas), m_oldPen(canvas.SelectPen(pen)), m_oldRop(canvas.SetRop2(rop))
    {
    }
    ~FigureState()
    {
        m_canvas.SetRop2(m_oldRop);
        m_canvas.SelectPen(m_oldPen);
    }
    FigureState(const FigureState&) = delete;
    FigureState& operator=(const FigureState&) = delete;

private:
    KvCanvas& m_canvas;
    KvPen m_oldPen;
    KvRop2 m_oldRop;
};

} // namespace

namespace KvRubberBand {

void DrawBandLine(KvCanvas& canvas, double zoom, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FigureState state(canvas, kBlackPen, KvRop2::Not);
    canvas.MoveTo(L(zoom, x1), L(zoom, y1));
    canvas.LineTo(L(zoom, x2), L(zoom, y2));
}

void DrawBandRect(KvCanvas& canvas, double zoom, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FigureState state(canvas, kBlackPen, KvRop2::Not);
    canvas.SelectBrush(kHollowBrush);
    // The same four sides whatever the corners' order: normalise first, so that each
    // side is drawn in one direction and the excluded last pixels are the same.
    DrawRectFrame(canvas, L(zoom, std::min(x1, x2)), L(zoom, std::max(y1, y2)), L(zoom, std::max(x1, x2)),
                  L(zoom, std::min(y1, y2)));
}

void DrawBandEllipse(KvCanvas& canvas, double zoom, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FigureState state(canvas, kBlackPen, KvRop2::Not);
    canvas.SelectBrush(kHollowBrush);
    const int l = L(zoom, std::min(x1, x2)), r = L(zoom, std::max(x1, x2));
    const int b = L(zoom, std::min(y1, y2)), t = L(zoom, std::max(y1, y2));
    canvas.Ellipse(l, b - 1, r + 1, t);
}

void DrawBandQuad(KvCanvas& canvas, double zoom, const std::array<QPoint, 4>& corners)
{
    FigureState state(canvas, kDottedXorPen, KvRop2::XorPen);
    canvas.SelectBrush(kHollowBrush);
    canvas.MoveTo(L(zoom, corners[0].x()), L(zoom, corners[0].y()));
    for (size_t i = 1; i <= corners.size(); ++i) {
        const QPoint& p = corners[i % corners.size()];
        canvas.LineTo(L(zoom, p.x()), L(zoom, p.y()));
    }
}

void DrawBoxBand(KvCanvas& canvas, double zoom, int32_t boxLeft, int32_t boxBottom, int32_t x, int32_t y)
{
    FigureState state(canvas, kDottedXorPen, KvRop2::XorPen);
    canvas.SelectBrush(kHollowBrush);
    DrawRectFrame(canvas, L(zoom, std::min(boxLeft, x)), L(zoom, std::max(boxBottom, y)), L(zoom, std::max(boxLeft, x)),
                  L(zoom, std::min(boxBottom, y)));
}

void DrawCrosshair(KvCanvas& canvas, double zoom, int32_t x, int32_t y, const QRect& deviceClient, bool gridShown)
{
    const KvPen pen{KvPenStyle::Solid, 0, gridShown ? kCrosshairGridColour : kCrosshairColour};
    const KvPen old = canvas.SelectPen(pen);
    const QPoint topLeft = canvas.DPtoLP(deviceClient.topLeft());
    const QPoint bottomRight = canvas.DPtoLP(deviceClient.bottomRight() + QPoint(1, 1));
    const int lx = L(zoom, x), ly = L(zoom, y);
    canvas.MoveTo(topLeft.x(), ly);
    canvas.LineTo(bottomRight.x(), ly);
    canvas.MoveTo(lx, topLeft.y());
    canvas.LineTo(lx, bottomRight.y());
    canvas.SelectPen(old);
}

} // namespace KvRubberBand

void FillOutlinePath(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    std::vector<QPoint> pts;
    std::vector<uint8_t> types;
    const int count = int(points.size());
    int start = 0;
    QPoint current;
    for (int i = 0; i < count; ++i) {
        const CGlyphPoint& p = points[size_t(i)];
        if (p.IsContourStart())
            start = i;
        const QPoint q(p.x, p.y);
        if (p.IsOnCurve()) {
            pts.push_back(q);
            types.push_back(p.IsContourStart() ? kDrawMoveTo : kDrawLineTo);
            current = q;
        } else {
            const bool last = p.IsContourEnd() || i + 1 >= count;
            const CGlyphPoint& n = points[size_t(last ? start : i + 1)];
            const QPoint nq(n.x, n.y);
            const QPoint end = n.IsOnCurve() ? nq : QPoint((q.x() + nq.x()) / 2, (q.y() + nq.y()) / 2);
            if (types.empty() || p.IsContourStart()) {
                // A contour starting off-curve begins where its first curve ends (the
                // piece before it is left out: this fill is an estimate).
                pts.push_back(end);
                types.push_back(kDrawMoveTo);
                current = end;
                continue;
            }
            pts.push_back((current + 2 * q) / 3);
            pts.push_back((end + 2 * q) / 3);
            pts.push_back(end);
            types.insert(types.end(), {kDrawBezierTo, kDrawBezierTo, kDrawBezierTo});
            current = end;
        }
        if (p.IsContourEnd())
            types.back() |= kDrawCloseFigure;
    }
    const KvPen oldPen = canvas.SelectPen(kBlackPen);
    const KvBrush oldBrush = canvas.SelectBrush(kBlackBrush);
    const KvFillMode oldMode = canvas.SetPolyFillMode(KvFillMode::Winding);
    canvas.PolyDraw(pts, types, true);
    canvas.SetPolyFillMode(oldMode);
    canvas.SelectBrush(oldBrush);
    canvas.SelectPen(oldPen);
}

#include "editview/outlinepath.h"

#include "framework/canvas.h"
#include "platform/numbers.h"

#include <algorithm>

namespace {

struct DPoint {
    double x;
    double y;
};

DPoint Scaled(const CGlyphPoint& p, double zoom)
{
    return {p.x * zoom, p.y * zoom};
}

DPoint Mid(DPoint a, DPoint b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

QPoint Rounded(DPoint p)
{
    return {kvnum::Round(p.x), kvnum::Round(p.y)};
}

// Appends the quadratic (p, q, e) as its cubic.
void AddQuadratic(KvDrawList& list, DPoint p, DPoint q, DPoint e)
{
    list.Add(Rounded({(2 * q.x + p.x) / 3, (2 * q.y + p.y) / 3}), kDrawBezierTo);
    list.Add(Rounded({(2 * q.x + e.x) / 3, (2 * q.y + e.y) / 3}), kDrawBezierTo);
    list.Add(Rounded(e), kDrawBezierTo);
}

struct Contour {
    size_t start;
    size_t end;      // inclusive
    bool closed;     // ends on a point with the end flag
};

// The contours in array order. A run that reaches the next start flag or the end of
// the array without an end flag is open (the contour still being drawn).
std::vector<Contour> SplitContours(const std::vector<CGlyphPoint>& points)
{
    std::vector<Contour> contours;
    size_t i = 0;
    while (i < points.size()) {
        const size_t s = i;
        size_t e = s;
        bool closed = false;
        for (;;) {
            if (points[e].IsContourEnd()) {
                closed = true;
                break;
            }
            if (e + 1 >= points.size() || points[e + 1].IsContourStart())
                break;
            ++e;
        }
        contours.push_back({s, e, closed});
        i = e + 1;
    }
    return contours;
}

bool AllSelected(const std::vector<CGlyphPoint>& points, size_t s, size_t e)
{
    for (size_t i = s; i <= e; ++i) {
        if (!(points[i].flags & kPointSelected))
            return false;
    }
    return true;
}

// One contour's figure.
void AddContour(KvDrawList& list, const std::vector<CGlyphPoint>& pts, const Contour& c, double zoom)
{
    const size_t s = c.start, e = c.end;
    // The points after the figure's start, in drawing order, and where the figure
    // closes.
    std::vector<size_t> order;
    DPoint start;
    if (pts[s].IsOnCurve() || !c.closed) {
        start = Scaled(pts[s], zoom);
        for (size_t i = s + 1; i <= e; ++i)
            order.push_back(i);
    } else if (pts[e].IsOnCurve()) {
        // Off-curve first point: the figure starts on the on-curve last point.
        start = Scaled(pts[e], zoom);
        for (size_t i = s; i < e; ++i)
            order.push_back(i);
    } else {
        start = Mid(Scaled(pts[e], zoom), Scaled(pts[s], zoom));
        for (size_t i = s; i <= e; ++i)
            order.push_back(i);
    }
    list.Add(Rounded(start), kDrawMoveTo);
    const size_t figureFirst = list.points.size() - 1;

    DPoint pen = start;
    for (size_t k = 0; k < order.size(); ++k) {
        const CGlyphPoint& p = pts[order[k]];
        if (p.IsOnCurve()) {
            pen = Scaled(p, zoom);
            list.Add(Rounded(pen), kDrawLineTo);
            continue;
        }
        const DPoint q = Scaled(p, zoom);
        DPoint end;
        if (k + 1 < order.size()) {
            const CGlyphPoint& n = pts[order[k + 1]];
            if (n.IsOnCurve()) {
                end = Scaled(n, zoom);
                ++k;   // the curve's end point is consumed
            } else {
                end = Mid(q, Scaled(n, zoom));
            }
        } else if (c.closed) {
            end = start;   // back to where the figure began (on-curve or implied)
        } else {
            break;         // an open run ending on a control point: no curve yet
        }
        AddQuadratic(list, pen, q, end);
        pen = end;
    }
    if (c.closed) {
        // A one-point contour draws nothing: its move stays a move.
        if (list.points.size() - 1 > figureFirst)
            list.types.back() |= kDrawCloseFigure;
    }
}

} // namespace

size_t ContourEndIndex(const std::vector<CGlyphPoint>& points, size_t start)
{
    for (size_t i = start; i < points.size(); ++i) {
        if (points[i].IsContourEnd())
            return i;
    }
    return points.empty() ? 0 : points.size() - 1;
}

KvOutlineLists BuildOutlineLists(const std::vector<CGlyphPoint>& points, double zoom, bool skipSelectedContours)
{
    KvOutlineLists lists;
    for (const Contour& c : SplitContours(points)) {
        if (skipSelectedContours && AllSelected(points, c.start, c.end))
            continue;
        AddContour(c.closed ? lists.closed : lists.open, points, c, zoom);
    }
    return lists;
}

KvDrawList BuildSelectedSegments(const std::vector<CGlyphPoint>& points, double zoom)
{
    KvDrawList list;
    for (const Contour& c : SplitContours(points)) {
        const size_t n = c.end - c.start + 1;
        // Segments run from on-curve point to on-curve point; a contour without one
        // has no segment of its own.
        size_t first = n;
        for (size_t k = 0; k < n; ++k) {
            if (points[c.start + k].IsOnCurve()) {
                first = k;
                break;
            }
        }
        if (first == n)
            continue;
        const bool whole = AllSelected(points, c.start, c.end);
        bool inFigure = false;
        size_t a = first;
        size_t walked = 0;
        while (walked < n) {
            // The segment from a to the next on-curve point b (wrapping when closed).
            std::vector<size_t> run{c.start + a};
            size_t b = a;
            bool reached = false;
            while (walked < n) {
                ++walked;
                b = (b + 1) % n;
                if (!c.closed && b == 0)
                    break;   // an open run does not wrap
                run.push_back(c.start + b);
                if (points[c.start + b].IsOnCurve()) {
                    reached = true;
                    break;
                }
            }
            if (!reached && !(c.closed && b == first))
                break;
            bool selected = true;
            for (size_t idx : run)
                selected = selected && (points[idx].flags & kPointSelected);
            if (!selected) {
                inFigure = false;
            } else {
                DPoint pen = Scaled(points[run.front()], zoom);
                if (!inFigure)
                    list.Add(Rounded(pen), kDrawMoveTo);
                inFigure = true;
                if (run.size() == 2) {
                    pen = Scaled(points[run.back()], zoom);
                    list.Add(Rounded(pen), kDrawLineTo);
                } else {
                    for (size_t k = 1; k + 1 < run.size(); ++k) {
                        const DPoint q = Scaled(points[run[k]], zoom);
                        const DPoint next = Scaled(points[run[k + 1]], zoom);
                        const DPoint end = (k + 2 == run.size()) ? next : Mid(q, next);
                        AddQuadratic(list, pen, q, end);
                        pen = end;
                    }
                }
            }
            a = b;
            if (c.closed && a == first)
                break;
        }
        if (whole && c.closed && inFigure && !list.types.empty())
            list.types.back() |= kDrawCloseFigure;
        inFigure = false;
    }
    return list;
}

#include "geometry/lassocut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/contourpath.h"
#include "geometry/overlapremoval.h"
#include "geometry/quadsegment.h"
#include "geometry/solvers.h"
#include "geometry/tracefit.h"
#include "platform/numbers.h"

namespace {

// The lasso's shift: irrational fractions of a font unit, so that no lasso vertex
// falls exactly on an outline edge or in line with two integer points.
const double kShiftX = 1e-4 * std::numbers::sqrt2;
const double kShiftY = 1e-4 * std::numbers::sqrt3;

// A vertex of a boundary with the edge that leaves it: a line to the next vertex, or
// a quadratic with control point (cx, cy).
struct Node {
    double x = 0, y = 0;
    bool curve = false;
    double cx = 0, cy = 0;
    int crossing = -1;   // crossing id when the vertex is a crossing
};
using Boundary = std::vector<Node>;   // closed: the last node's edge ends at the first

// One output point.
struct OutPoint {
    double x, y;
    bool on;
};

struct Crossing {
    int outlineContour, outlineNode;
    double outlineParam;
    int lassoContour, lassoNode;
    double lassoParam;
    double x, y;
    bool alive = true;
};

// The contours of an integer outline as boundaries of nodes (implied on-curve points
// made explicit).
Boundary ContourNodes(const std::vector<CGlyphPoint>& pts, int s, int e)
{
    Boundary b;
    const int n = e - s + 1;
    auto p = [&](int k) -> const CGlyphPoint& { return pts[size_t(s + ((k % n) + n) % n)]; };
    int f = 0;
    while (f < n && !p(f).IsOnCurve())
        ++f;
    Node start;
    int k0;
    if (f < n) {
        start.x = p(f).x;
        start.y = p(f).y;
        k0 = f + 1;
    } else {
        // Only control points: the contour starts at the middle of the last and first.
        start.x = (double(p(n - 1).x) + p(0).x) / 2.0;
        start.y = (double(p(n - 1).y) + p(0).y) / 2.0;
        f = 0;
        k0 = 0;
    }
    b.push_back(start);
    const int stop = f < n && p(f).IsOnCurve() ? f + n : n;
    for (int k = k0; k < stop;) {
        const CGlyphPoint& q = p(k);
        if (q.IsOnCurve()) {
            b.push_back({double(q.x), double(q.y)});
            ++k;
            continue;
        }
        Node& from = b.back();
        from.curve = true;
        from.cx = q.x;
        from.cy = q.y;
        const CGlyphPoint& nx = p(k + 1);
        if (k + 1 >= stop)
            break;   // the curve ends at the start node
        if (nx.IsOnCurve()) {
            b.push_back({double(nx.x), double(nx.y)});
            k += 2;
        } else {
            b.push_back({(double(q.x) + nx.x) / 2.0, (double(q.y) + nx.y) / 2.0});
            ++k;
        }
    }
    // The node pushed last may repeat the start (a closing on-curve point).
    if (b.size() > 1 && !b.back().curve && b.back().x == start.x && b.back().y == start.y)
        b.pop_back();
    return b;
}

std::vector<std::pair<int, int>> ContourRanges(const std::vector<CGlyphPoint>& pts)
{
    std::vector<std::pair<int, int>> r;
    int s = -1;
    for (int i = 0; i < int(pts.size()); ++i) {
        if (pts[size_t(i)].IsContourStart())
            s = i;
        if (pts[size_t(i)].IsContourEnd() && s >= 0) {
            r.emplace_back(s, i);
            s = -1;
        }
    }
    return r;
}

// Winding contribution of one edge for a ray from (px, py) towards +x: edges are
// split where they turn in y, and each monotone piece counts with its lower end in
// and its upper end out.
int EdgeWinding(double x0, double y0, const Node& from, double x2, double y2, double px, double py)
{
    auto lineWinding = [&](double ax, double ay, double bx, double by) {
        if (ay == by)
            return 0;
        const bool up = by > ay;
        const double lo = up ? ay : by, hi = up ? by : ay;
        if (py < lo || py >= hi)
            return 0;
        const double x = ax + (py - ay) * (bx - ax) / (by - ay);
        return x > px ? (up ? 1 : -1) : 0;
    };
    if (!from.curve)
        return lineWinding(x0, y0, x2, y2);
    const double x1 = from.cx, y1 = from.cy;
    // Monotone pieces.
    double ts[3] = {0, 0, 1};
    int count = 2;
    ts[1] = 1;
    const double den = y0 - 2 * y1 + y2;
    if (den != 0) {
        const double t = (y0 - y1) / den;
        if (t > 0 && t < 1) {
            ts[1] = t;
            ts[2] = 1;
            count = 3;
        }
    }
    int w = 0;
    for (int piece = 0; piece + 1 < count; ++piece) {
        const double ta = ts[piece], tb = ts[piece + 1];
        const double ya = QuadCoordAt(y0, y1, y2, ta), yb = QuadCoordAt(y0, y1, y2, tb);
        if (ya == yb)
            continue;
        const bool up = yb > ya;
        const double lo = up ? ya : yb, hi = up ? yb : ya;
        if (py < lo || py >= hi)
            continue;
        // y(t) = py within [ta, tb].
        const double a = y0 - 2 * y1 + y2, b = 2 * (y1 - y0), c = y0 - py;
        double r1 = 0, r2 = 0, t = -1;
        const int roots = SolveQuadratic(a, b, c, r1, r2);
        const double tol = 1e-9;
        if (roots >= 1 && r1 >= ta - tol && r1 <= tb + tol)
            t = r1;
        else if (roots >= 2 && r2 >= ta - tol && r2 <= tb + tol)
            t = r2;
        if (t < 0) {
            // Bisection on the monotone piece when the solver misses (flat pieces).
            double l = ta, h = tb;
            for (int it = 0; it < 60; ++it) {
                const double m = (l + h) / 2;
                const double ym = QuadCoordAt(y0, y1, y2, m);
                if ((ym < py) == up)
                    l = m;
                else
                    h = m;
            }
            t = (l + h) / 2;
        }
        const double x = QuadCoordAt(x0, x1, x2, std::clamp(t, 0.0, 1.0));
        if (x > px)
            w += up ? 1 : -1;
    }
    return w;
}

int Winding(const std::vector<Boundary>& boundaries, double px, double py)
{
    int w = 0;
    for (const Boundary& b : boundaries) {
        const size_t n = b.size();
        for (size_t i = 0; i < n; ++i) {
            const Node& a = b[i];
            const Node& z = b[(i + 1) % n];
            w += EdgeWinding(a.x, a.y, a, z.x, z.y, px, py);
        }
    }
    return w;
}

// The middle of the edge leaving node i.
void EdgeMiddle(const Boundary& b, size_t i, double& x, double& y)
{
    const Node& a = b[i];
    const Node& z = b[(i + 1) % b.size()];
    if (a.curve)
        QuadPointAt(a.x, a.y, a.cx, a.cy, z.x, z.y, 0.5, x, y);
    else {
        x = (a.x + z.x) / 2;
        y = (a.y + z.y) / 2;
    }
}

// Crossings of the edge leaving outline node a (to z) with the lasso segment s → e:
// parameters on both, the lasso's half-open.
void EdgeCrossings(const Node& a, const Node& z, const Node& s, const Node& e, std::vector<std::array<double, 4>>& hits)
{
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double dd = dx * dx + dy * dy;
    if (dd == 0)
        return;
    auto cross = [](double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; };
    if (!a.curve) {
        const double rx = z.x - a.x, ry = z.y - a.y;
        const double den = cross(rx, ry, dx, dy);
        if (den == 0)
            return;
        const double qx = s.x - a.x, qy = s.y - a.y;
        const double t = cross(qx, qy, dx, dy) / den;
        const double u = cross(qx, qy, rx, ry) / den;
        if (t >= 0 && t < 1 && u >= 0 && u < 1)
            hits.push_back({t, u, a.x + t * rx, a.y + t * ry});
        return;
    }
    // Quick reject by boxes.
    const double minX = std::min({a.x, a.cx, z.x}), maxX = std::max({a.x, a.cx, z.x});
    const double minY = std::min({a.y, a.cy, z.y}), maxY = std::max({a.y, a.cy, z.y});
    if (std::max(s.x, e.x) < minX || std::min(s.x, e.x) > maxX || std::max(s.y, e.y) < minY
        || std::min(s.y, e.y) > maxY)
        return;
    const double ax = a.x - 2 * a.cx + z.x, ay = a.y - 2 * a.cy + z.y;
    const double bx = 2 * (a.cx - a.x), by = 2 * (a.cy - a.y);
    const double cx = a.x - s.x, cy = a.y - s.y;
    double r[2] = {0, 0};
    const int roots = SolveQuadratic(cross(ax, ay, dx, dy), cross(bx, by, dx, dy), cross(cx, cy, dx, dy), r[0], r[1]);
    double found[2];
    int nf = 0;
    for (int k = 0; k < roots; ++k) {
        const double t = r[k];
        if (!(t >= 0 && t < 1))
            continue;
        double x = 0, y = 0;
        QuadPointAt(a.x, a.y, a.cx, a.cy, z.x, z.y, t, x, y);
        const double u = ((x - s.x) * dx + (y - s.y) * dy) / dd;
        if (u >= 0 && u < 1 && (nf == 0 || found[0] != t)) {
            found[nf++] = t;
            hits.push_back({t, u, x, y});
        }
    }
}

// A boundary with every crossing inserted as a node, curves split at them. params
// per original node: (param, crossing id), any order.
Boundary SplitBoundary(const Boundary& b, std::vector<std::vector<std::pair<double, int>>>& params)
{
    Boundary out;
    const size_t n = b.size();
    for (size_t i = 0; i < n; ++i) {
        const Node& a = b[i];
        const Node& z = b[(i + 1) % n];
        auto& ps = params[i];
        std::sort(ps.begin(), ps.end());
        // A crossing at the node itself makes the node the crossing.
        size_t first = 0;
        Node start = a;
        if (!ps.empty() && ps[0].first == 0.0) {
            start.crossing = ps[0].second;
            first = 1;
        }
        if (!a.curve) {
            start.curve = false;
            out.push_back(start);
            for (size_t k = first; k < ps.size(); ++k) {
                Node c;
                c.x = a.x + ps[k].first * (z.x - a.x);
                c.y = a.y + ps[k].first * (z.y - a.y);
                c.crossing = ps[k].second;
                out.push_back(c);
            }
            continue;
        }
        std::vector<double> ts;
        for (size_t k = first; k < ps.size(); ++k)
            ts.push_back(ps[k].first);
        if (ts.empty()) {
            out.push_back(start);
            continue;
        }
        std::vector<tagDBPOINT> parts;
        SplitQuadSegmentAtParams(a.x, a.y, a.cx, a.cy, z.x, z.y, ts, parts);
        // Pieces j: points 2j, 2j+1, 2j+2.
        start.cx = parts[1].x;
        start.cy = parts[1].y;
        out.push_back(start);
        for (size_t j = 1; j <= ts.size(); ++j) {
            Node c;
            c.x = parts[2 * j].x;
            c.y = parts[2 * j].y;
            c.curve = true;
            c.cx = parts[2 * j + 1].x;
            c.cy = parts[2 * j + 1].y;
            c.crossing = ps[first + j - 1].second;
            out.push_back(c);
        }
    }
    return out;
}

// The points of the run leaving node i up to the next crossing node, that node
// included (the run's own start excluded).
std::vector<OutPoint> RunPoints(const Boundary& b, size_t i, size_t& endNode)
{
    std::vector<OutPoint> pts;
    const size_t n = b.size();
    size_t k = i;
    for (size_t steps = 0; steps < n; ++steps) {
        const Node& a = b[k];
        const size_t next = (k + 1) % n;
        if (a.curve)
            pts.push_back({a.cx, a.cy, false});
        pts.push_back({b[next].x, b[next].y, true});
        k = next;
        if (b[k].crossing >= 0)
            break;
    }
    endNode = k;
    return pts;
}

// The fitted points between the ends of the mouse track from track[first] to
// track[last]: the fitter's inner points, or none when it leaves the track straight.
std::vector<OutPoint> FitSpan(const std::vector<OutPoint>& track, size_t first, size_t last)
{
    BmpChain chain, fitted;
    for (size_t k = first; k <= last; ++k) {
        const CBmpPoint q(kvnum::TruncateToInt16(track[k].x), kvnum::TruncateToInt16(track[k].y), kPointOnCurve);
        if (chain.empty() || chain.back().x != q.x || chain.back().y != q.y)
            chain.push_back(q);
    }
    std::vector<OutPoint> inner;
    if (chain.size() < 3) {
        // Too short to fit: the track as it is.
        for (size_t k = first + 1; k < last; ++k)
            inner.push_back(track[k]);
        return inner;
    }
    FitCurveToPointChain(chain, fitted);
    for (size_t k = 1; k + 1 < fitted.size(); ++k)
        inner.push_back({double(fitted[k].x), double(fitted[k].y), fitted[k].IsOnCurve()});
    return inner;
}

// How far the track's point q lies from the path start, inner points (on-curve and
// control points of quadratic splines), end.
double SquaredDistanceToPath(const OutPoint& start, const std::vector<OutPoint>& inner, const OutPoint& end,
                             const OutPoint& q)
{
    std::vector<OutPoint> path;
    path.reserve(inner.size() + 2);
    path.push_back(start);
    path.insert(path.end(), inner.begin(), inner.end());
    path.push_back(end);
    double best = std::numeric_limits<double>::infinity();
    auto segment = [&](const tagDBPOINT& a, const tagDBPOINT& b) {
        best = std::min(best, SquaredDistanceToSegment(a, b, {q.x, q.y}));
    };
    std::vector<tagDBPOINT> flat;
    tagDBPOINT pen{start.x, start.y};
    for (size_t k = 1; k < path.size(); ++k) {
        const OutPoint& p = path[k];
        if (p.on) {
            segment(pen, {p.x, p.y});
            pen = {p.x, p.y};
            continue;
        }
        const OutPoint& n = path[std::min(k + 1, path.size() - 1)];
        const tagDBPOINT to = n.on ? tagDBPOINT{n.x, n.y} : tagDBPOINT{(p.x + n.x) / 2, (p.y + n.y) / 2};
        FlattenQuadSegment(pen.x, pen.y, p.x, p.y, to.x, to.y, 16, flat);
        for (size_t f = 0; f + 1 < flat.size(); ++f)
            segment(flat[f], flat[f + 1]);
        pen = to;
        if (n.on)
            ++k;
    }
    return best;
}

// Appends to out the smoothed track after track[first] up to track[last] (that point
// itself last). The fitter is made for dense mouse tracks: where the mouse jumped, its
// curves can cut a corner of the track off altogether. A track point farther than this
// from the fitted path is kept as a corner, and the two sides are fitted on their own.
constexpr double kLassoFitTolerance = 8.0;   // font units

void FitTrack(const std::vector<OutPoint>& track, size_t first, size_t last, std::vector<OutPoint>& out)
{
    if (last - first >= 2) {
        const std::vector<OutPoint> inner = FitSpan(track, first, last);
        size_t worst = 0;
        double worstDistance = kLassoFitTolerance * kLassoFitTolerance;
        for (size_t k = first + 1; k < last; ++k) {
            const double d = SquaredDistanceToPath(track[first], inner, track[last], track[k]);
            if (d > worstDistance) {
                worstDistance = d;
                worst = k;
            }
        }
        if (worst != 0) {
            FitTrack(track, first, worst, out);
            FitTrack(track, worst, last, out);
            return;
        }
        out.insert(out.end(), inner.begin(), inner.end());
    }
    out.push_back(track[last]);
}

// The run of lasso points after start, up to its crossing, smoothed into curves.
void FitRun(const OutPoint& start, std::vector<OutPoint>& run)
{
    if (run.size() < 2)
        return;
    std::vector<OutPoint> track;
    track.reserve(run.size() + 1);
    track.push_back(start);
    track.insert(track.end(), run.begin(), run.end());
    run.clear();
    FitTrack(track, 0, track.size() - 1, run);
}

// Appends a contour of rounded points (consecutive repeats dropped); fewer than three
// points are not a contour.
void AppendContour(const std::vector<OutPoint>& pts, std::vector<CGlyphPoint>& out)
{
    std::vector<CGlyphPoint> c;
    for (const OutPoint& p : pts) {
        const CGlyphPoint q(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), uint16_t(p.on ? kPointOnCurve : 0));
        if (!c.empty() && c.back().x == q.x && c.back().y == q.y && c.back().flags == q.flags)
            continue;
        c.push_back(q);
    }
    while (c.size() > 1 && c.back().x == c.front().x && c.back().y == c.front().y && c.back().flags == c.front().flags)
        c.pop_back();
    // The contour starts on-curve.
    const auto firstOn = std::find_if(c.begin(), c.end(), [](const CGlyphPoint& p) { return p.IsOnCurve(); });
    if (firstOn == c.end() || c.size() < 3)
        return;
    std::rotate(c.begin(), firstOn, c.end());
    c.front().flags |= kPointContourStart;
    c.back().flags |= kPointContourEnd;
    out.insert(out.end(), c.begin(), c.end());
}

std::vector<OutPoint> BoundaryPoints(const Boundary& b, bool reversed)
{
    std::vector<OutPoint> pts;
    for (const Node& a : b) {
        pts.push_back({a.x, a.y, true});
        if (a.curve)
            pts.push_back({a.cx, a.cy, false});
    }
    if (reversed) {
        std::reverse(pts.begin(), pts.end());
        std::rotate(pts.begin(), pts.end() - 1, pts.end());
    }
    return pts;
}

} // namespace

bool CheckContourFlags(const std::vector<CGlyphPoint>& points)
{
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
        const CGlyphPoint& p = points[size_t(i)];
        if (!p.IsContourStart())
            continue;
        if (i > 0 && !points[size_t(i - 1)].IsContourEnd())
            return false;
        if (!p.IsOnCurve())
            return false;
        int e = i;
        while (e < n && !points[size_t(e)].IsContourEnd())
            ++e;
        if (e >= n || e - i + 1 < 3)
            return false;
    }
    return n == 0 || points.back().IsContourEnd();
}

int CCutGlyphFreeSelect::DoCutGlyphFreeSelect(const std::vector<CGlyphPoint>& outline, const std::vector<KvPoint>& lasso,
                                              std::vector<CGlyphPoint>& piece, std::vector<CGlyphPoint>& remainder,
                                              const KvLassoCutOptions& options)
{
    m_nSerial = 0;
    const bool noCurve = options.debug && options.noMouseToCurve;
    if (options.debug && options.mouseCurveAdd) {
        for (size_t i = 0; i < lasso.size(); ++i) {
            uint16_t flags = kPointOnCurve;
            if (i == 0)
                flags |= kPointContourStart;
            if (i + 1 == lasso.size())
                flags |= kPointContourEnd;
            piece.emplace_back(kvnum::RoundToInt16(lasso[i].x), kvnum::RoundToInt16(lasso[i].y), flags);
        }
        return kLassoCutDone;
    }
    if (outline.empty() || lasso.size() <= 2)
        return kLassoCutNothing;

    // Contours that meet the lasso's area are cut; the others stay as they are. A
    // one-point contour (a marker) and a contour still being drawn are kept too.
    const KvRegion lassoRegion = KvRegion::FromPolygon(lasso, KvFillRule::Winding);
    std::vector<CGlyphPoint> work, openTail;
    {
        const auto ranges = ContourRanges(outline);
        int covered = 0;
        for (const auto& [s, e] : ranges) {
            for (int k = covered; k < s; ++k)
                openTail.push_back(outline[size_t(k)]);
            covered = e + 1;
            if (s == e) {
                remainder.push_back(outline[size_t(s)]);
                continue;
            }
            const bool meets = lassoRegion.IsEmpty() || !CreateContourRegion(outline, s, e).Intersected(lassoRegion).IsEmpty();
            auto& target = meets ? work : remainder;
            target.insert(target.end(), outline.begin() + s, outline.begin() + e + 1);
        }
        for (int k = covered; k < int(outline.size()); ++k)
            openTail.push_back(outline[size_t(k)]);
    }
    auto finish = [&](int result) {
        remainder.insert(remainder.end(), openTail.begin(), openTail.end());
        return result;
    };
    if (work.empty())
        return finish(kLassoCutNothing);

    // Both boundaries with their filled side on the right.
    std::vector<CGlyphPoint> glyph;
    if (RemoveOverlappingContours(work, glyph) < 0 || glyph.empty())
        glyph = work;
    FixContourDirections(glyph);
    std::vector<CGlyphPoint> lassoPoints;
    for (size_t i = 0; i < lasso.size(); ++i) {
        const CGlyphPoint p(kvnum::RoundToInt16(lasso[i].x), kvnum::RoundToInt16(lasso[i].y), uint16_t(kPointOnCurve));
        if (!lassoPoints.empty() && lassoPoints.back().x == p.x && lassoPoints.back().y == p.y)
            continue;
        lassoPoints.push_back(p);
    }
    while (lassoPoints.size() > 1 && lassoPoints.back().x == lassoPoints.front().x
           && lassoPoints.back().y == lassoPoints.front().y)
        lassoPoints.pop_back();
    if (lassoPoints.size() < 3)
        return finish(kLassoCutNothing);
    lassoPoints.front().flags |= kPointContourStart;
    lassoPoints.back().flags |= kPointContourEnd;
    std::vector<CGlyphPoint> lassoClean;
    if (RemoveOverlappingContours(lassoPoints, lassoClean) < 0 || lassoClean.empty())
        lassoClean = lassoPoints;
    FixContourDirections(lassoClean);

    std::vector<Boundary> outlineB, lassoB;
    for (const auto& [s, e] : ContourRanges(glyph)) {
        if (e > s)
            outlineB.push_back(ContourNodes(glyph, s, e));
    }
    for (const auto& [s, e] : ContourRanges(lassoClean)) {
        if (e - s < 2)
            continue;
        Boundary b = ContourNodes(lassoClean, s, e);
        for (Node& v : b) {
            v.x += kShiftX;
            v.y += kShiftY;
        }
        lassoB.push_back(std::move(b));
    }
    if (lassoB.empty())
        return finish(kLassoCutNothing);

    // Crossings.
    std::vector<Crossing> crossings;
    std::vector<std::vector<std::vector<std::pair<double, int>>>> outlineParams(outlineB.size()), lassoParams(lassoB.size());
    for (size_t c = 0; c < outlineB.size(); ++c)
        outlineParams[c].resize(outlineB[c].size());
    for (size_t l = 0; l < lassoB.size(); ++l)
        lassoParams[l].resize(lassoB[l].size());
    std::vector<std::array<double, 4>> hits;
    for (size_t c = 0; c < outlineB.size(); ++c) {
        const Boundary& ob = outlineB[c];
        for (size_t i = 0; i < ob.size(); ++i) {
            const Node& a = ob[i];
            const Node& z = ob[(i + 1) % ob.size()];
            for (size_t l = 0; l < lassoB.size(); ++l) {
                const Boundary& lb = lassoB[l];
                for (size_t j = 0; j < lb.size(); ++j) {
                    hits.clear();
                    EdgeCrossings(a, z, lb[j], lb[(j + 1) % lb.size()], hits);
                    for (const auto& h : hits) {
                        const int id = int(crossings.size());
                        crossings.push_back({int(c), int(i), h[0], int(l), int(j), h[1], h[2], h[3]});
                        outlineParams[c][i].emplace_back(h[0], id);
                        lassoParams[l][j].emplace_back(h[1], id);
                    }
                }
            }
        }
    }
    m_nSerial = int32_t(crossings.size());

    // Contours and lasso contours without crossings.
    std::vector<bool> outlineCrossed(outlineB.size(), false), lassoCrossed(lassoB.size(), false);
    for (const Crossing& x : crossings) {
        outlineCrossed[size_t(x.outlineContour)] = true;
        lassoCrossed[size_t(x.lassoContour)] = true;
    }
    std::vector<CGlyphPoint> newPiece, newRest;
    for (size_t c = 0; c < outlineB.size(); ++c) {
        if (outlineCrossed[c])
            continue;
        double mx = 0, my = 0;
        EdgeMiddle(outlineB[c], 0, mx, my);
        const bool inside = Winding(lassoB, mx, my) != 0;
        AppendContour(BoundaryPoints(outlineB[c], false), inside ? newPiece : newRest);
    }
    for (size_t l = 0; l < lassoB.size(); ++l) {
        if (lassoCrossed[l])
            continue;
        const Boundary& lb = lassoB[l];
        int votes = 0;
        for (const Node& v : lb)
            votes += Winding(outlineB, v.x, v.y) != 0 ? 1 : -1;
        if (votes <= 0)
            continue;
        // A lasso inside the black: the piece is its shape, the remainder gets it as a hole.
        std::vector<OutPoint> pts = BoundaryPoints(lb, false);
        if (!noCurve) {
            std::vector<OutPoint> run(pts.begin() + 1, pts.end());
            run.push_back(pts.front());
            FitRun(pts.front(), run);
            pts.assign(1, pts.front());
            pts.insert(pts.end(), run.begin(), run.end() - 1);
        }
        AppendContour(pts, newPiece);
        std::vector<OutPoint> rev(pts.rbegin(), pts.rend());
        AppendContour(rev, newRest);
    }

    if (!crossings.empty()) {
        std::vector<Boundary> outlineS(outlineB.size()), lassoS(lassoB.size());
        for (size_t c = 0; c < outlineB.size(); ++c)
            outlineS[c] = SplitBoundary(outlineB[c], outlineParams[c]);
        for (size_t l = 0; l < lassoB.size(); ++l)
            lassoS[l] = SplitBoundary(lassoB[l], lassoParams[l]);

        // Where each crossing sits in the two split lists.
        struct Place {
            int contour = -1;
            int node = -1;
        };
        std::vector<Place> inOutline(crossings.size()), inLasso(crossings.size());
        for (size_t c = 0; c < outlineS.size(); ++c) {
            for (size_t i = 0; i < outlineS[c].size(); ++i) {
                if (outlineS[c][i].crossing >= 0)
                    inOutline[size_t(outlineS[c][i].crossing)] = {int(c), int(i)};
            }
        }
        for (size_t l = 0; l < lassoS.size(); ++l) {
            for (size_t i = 0; i < lassoS[l].size(); ++i) {
                if (lassoS[l][i].crossing >= 0)
                    inLasso[size_t(lassoS[l][i].crossing)] = {int(l), int(i)};
            }
        }
        // Sides of every edge: outline edges inside the lasso, lasso edges inside the glyph.
        auto classify = [](const std::vector<Boundary>& lists, const std::vector<Boundary>& other) {
            std::vector<std::vector<int8_t>> side(lists.size());
            for (size_t c = 0; c < lists.size(); ++c) {
                side[c].resize(lists[c].size());
                for (size_t i = 0; i < lists[c].size(); ++i) {
                    double mx = 0, my = 0;
                    EdgeMiddle(lists[c], i, mx, my);
                    side[c][i] = Winding(other, mx, my) != 0 ? 1 : -1;
                }
            }
            return side;
        };
        const auto outlineSide = classify(outlineS, lassoB);
        const auto lassoSide = classify(lassoS, outlineB);
        // A crossing where neither boundary changes sides only touches: it is no crossing.
        for (size_t k = 0; k < crossings.size(); ++k) {
            const Place o = inOutline[k], l = inLasso[k];
            if (o.contour < 0 || l.contour < 0) {
                crossings[k].alive = false;
                continue;
            }
            const auto& os = outlineSide[size_t(o.contour)];
            const auto& ls = lassoSide[size_t(l.contour)];
            const size_t on = os.size(), ln = ls.size();
            const bool outlineTurns = os[size_t(o.node)] != os[(size_t(o.node) + on - 1) % on];
            const bool lassoTurns = ls[size_t(l.node)] != ls[(size_t(l.node) + ln - 1) % ln];
            if (!outlineTurns || !lassoTurns) {
                crossings[k].alive = false;
                outlineS[size_t(o.contour)][size_t(o.node)].crossing = -1;
                lassoS[size_t(l.contour)][size_t(l.node)].crossing = -1;
            }
        }
        // The lasso's runs, fitted once and shared by both outputs.
        std::vector<std::vector<OutPoint>> lassoRun(crossings.size());
        std::vector<int> lassoRunEnd(crossings.size(), -1);
        std::vector<bool> lassoRunInside(crossings.size(), false);
        std::vector<int> lassoRunInto(crossings.size(), -1);   // the crossing whose run ends at this one
        std::vector<bool> alive(crossings.size());
        for (size_t k = 0; k < crossings.size(); ++k)
            alive[k] = crossings[k].alive;
        for (size_t k = 0; k < crossings.size(); ++k) {
            if (!alive[k])
                continue;
            const Place l = inLasso[k];
            const Boundary& lb = lassoS[size_t(l.contour)];
            size_t endNode = 0;
            std::vector<OutPoint> run = RunPoints(lb, size_t(l.node), endNode);
            const int end = lb[endNode].crossing;
            if (end < 0)
                return finish(kLassoCutFailed);
            lassoRunInside[k] = lassoSide[size_t(l.contour)][size_t(l.node)] > 0;
            if (!noCurve && lassoRunInside[k])
                FitRun({lb[size_t(l.node)].x, lb[size_t(l.node)].y, true}, run);
            lassoRun[k] = std::move(run);
            lassoRunEnd[k] = end;
            lassoRunInto[size_t(end)] = int(k);
        }
        // Walk: the piece takes outline runs inside the lasso and lasso runs forward;
        // the remainder takes outline runs outside it and the lasso runs backwards.
        for (int pass = 0; pass < 2; ++pass) {
            const bool cut = pass == 0;
            std::vector<bool> used(crossings.size(), false);
            for (size_t start = 0; start < crossings.size(); ++start) {
                if (!alive[start] || used[start])
                    continue;
                std::vector<OutPoint> contour;
                int at = int(start);
                contour.push_back({crossings[start].x, crossings[start].y, true});
                size_t guard = 0;
                do {
                    if (used[size_t(at)] || ++guard > 2 * crossings.size() + 2)
                        return finish(kLassoCutFailed);
                    used[size_t(at)] = true;
                    const Place o = inOutline[size_t(at)];
                    const int8_t side = outlineSide[size_t(o.contour)][size_t(o.node)];
                    if ((side > 0) == cut) {
                        size_t endNode = 0;
                        const Boundary& ob = outlineS[size_t(o.contour)];
                        std::vector<OutPoint> run = RunPoints(ob, size_t(o.node), endNode);
                        contour.insert(contour.end(), run.begin(), run.end());
                        at = ob[endNode].crossing;
                    } else if (cut) {
                        if (!lassoRunInside[size_t(at)])
                            return finish(kLassoCutFailed);
                        const auto& run = lassoRun[size_t(at)];
                        contour.insert(contour.end(), run.begin(), run.end());
                        at = lassoRunEnd[size_t(at)];
                    } else {
                        const int from = lassoRunInto[size_t(at)];
                        if (from < 0 || !lassoRunInside[size_t(from)])
                            return finish(kLassoCutFailed);
                        const auto& run = lassoRun[size_t(from)];
                        // Backwards: the run's points before its end, reversed, then its start.
                        for (size_t k = run.size() - 1; k-- > 0;)
                            contour.push_back(run[k]);
                        contour.push_back({crossings[size_t(from)].x, crossings[size_t(from)].y, true});
                        at = from;
                    }
                    if (at < 0 || !alive[size_t(at)])
                        return finish(kLassoCutFailed);
                } while (at != int(start));
                contour.pop_back();   // the start again
                AppendContour(contour, cut ? newPiece : newRest);
            }
        }
    }

    if (newPiece.empty()) {
        // Nothing of the glyph lies inside the lasso.
        remainder.insert(remainder.end(), work.begin(), work.end());
        return finish(kLassoCutNothing);
    }
    RemoveDuplicateOnCurvePoints(newPiece);
    RemoveDuplicateOnCurvePoints(newRest);
    if (!CheckContourFlags(newPiece) || !CheckContourFlags(newRest))
        return finish(kLassoCutFailed);
    FixContourDirections(newPiece);
    FixContourDirections(newRest);
    piece.insert(piece.end(), newPiece.begin(), newPiece.end());
    remainder.insert(remainder.end(), newRest.begin(), newRest.end());
    return finish(kLassoCutDone);
}

#include "chartable/glyphraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Curves are cut into lines until they stray from the curve by at most this many
// pixels.
constexpr double kFlatness = 0.05;
// Corners that turn by less than this (the sine of about 20°) leave a gap in the
// pen's band too small to show (under a twentieth of a pixel): they get no joint.
constexpr double kJoinTurn = 0.34;
// Mitred corners reach at most this many half pen widths from the corner; sharper
// corners are bevelled.
constexpr double kMiterLimit = 2.0;

bool IsFinite(double v)
{
    return std::isfinite(v);
}

// Floor and ceiling of values known to be at least 0 and far below the int range
// (grid coordinates): plain conversions, much cheaper than the library's rounding.
inline int FloorPos(double v)
{
    return int(v);
}
inline int CeilPos(double v)
{
    const int i = int(v);
    return i + (double(i) < v ? 1 : 0);
}

} // namespace

void KvGlyphRasterizer::AddQuad(Pt p0, Pt c, Pt p1)
{
    const double ddx = p0.x - 2 * c.x + p1.x, ddy = p0.y - 2 * c.y + p1.y;
    const double dd2 = ddx * ddx + ddy * ddy;
    // Most curves of a small glyph are flat enough for one chord. Below this bound
    // (dd under 0.39 of the 0.4 that needs a second chord) the square roots would give
    // n = 1 whatever their rounding, so they are left out: glyphs of the strikes and
    // table cells are made by the thousand.
    constexpr double kOneChordBound = 0.15;
    static_assert(8 * kFlatness == 0.4, "the bound assumes the flatness of 0.05");
    if (dd2 < kOneChordBound) {
        m_points.push_back(p1);
        return;
    }
    const double dd = std::sqrt(dd2);
    // A quadratic cut into n chords strays by dd / (8 n²).
    int n = int(std::ceil(std::sqrt(dd / (8 * kFlatness))));
    n = std::clamp(n, 1, 256);
    const double step = 1.0 / n;
    for (int i = 1; i < n; ++i) {
        const double t = i * step, u = 1 - t;
        m_points.push_back({u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
    }
    m_points.push_back(p1);
}

void KvGlyphRasterizer::Flatten(std::span<const CGlyphPoint> pts, double originX, double originY, double scale)
{
    m_points.clear();
    m_polys.clear();
    auto at = [&](size_t i) { return Pt{originX + pts[i].x * scale, originY - pts[i].y * scale}; };
    auto mid = [](Pt a, Pt b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    size_t s = 0;
    while (s < pts.size()) {
        // The contour: from s to the first end flag, or to the point before the next
        // start flag or the array's end (then it is still being drawn: open).
        size_t e = s;
        bool closed = false;
        for (;;) {
            if (pts[e].IsContourEnd()) {
                closed = true;
                break;
            }
            if (e + 1 >= pts.size() || pts[e + 1].IsContourStart())
                break;
            ++e;
        }
        const size_t next = e + 1;
        // Where the figure starts and the points that follow, in drawing order.
        size_t from = s + 1, to = e + 1;   // [from, to)
        Pt start;
        if (pts[s].IsOnCurve() || !closed) {
            start = at(s);
        } else if (pts[e].IsOnCurve()) {
            start = at(e);
            from = s;
            to = e;
        } else {
            start = mid(at(e), at(s));
            from = s;
        }
        const size_t first = m_points.size();
        m_points.push_back(start);
        Pt pen = start;
        for (size_t k = from; k < to; ++k) {
            if (pts[k].IsOnCurve()) {
                pen = at(k);
                m_points.push_back(pen);
                continue;
            }
            const Pt q = at(k);
            Pt end;
            if (k + 1 < to) {
                if (pts[k + 1].IsOnCurve()) {
                    end = at(k + 1);
                    ++k;
                } else {
                    end = mid(q, at(k + 1));
                }
            } else if (closed) {
                end = start;
            } else {
                break;   // an open run that ends on a control point has no curve yet
            }
            AddQuad(pen, q, end);
            pen = end;
        }
        const size_t count = m_points.size() - first;
        if (count >= 2)
            m_polys.push_back({first, count, closed});
        else
            m_points.resize(first);
        s = next;
    }
}

// One straight edge inside the grid's rows and columns [0, width]: each row it
// crosses gets the area to the right of the edge added to the accumulation of the
// pixel where that area begins to grow; the running sum along the row then gives
// every pixel's signed coverage.
void KvGlyphRasterizer::AddEdge(std::vector<float>& acc, double x0, double y0, double x1, double y1) const
{
    if (y0 == y1)
        return;
    double dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    if (y1 <= 0 || y0 >= m_height)
        return;
    const double dxdy = (x1 - x0) / (y1 - y0);
    const int rowFirst = y0 <= 0 ? 0 : FloorPos(y0);
    const int rowEnd = std::min(m_height, CeilPos(y1));
    if (x0 == x1) {
        // Upright edges, the most common in the strokes of CJK glyphs: the same two
        // pixels of every row, the whole row height but at the ends.
        const int il = FloorPos(x0);
        const float right = float(x0 - il);
        float* line = acc.data() + size_t(rowFirst) * size_t(m_stride) + size_t(il);
        for (int row = rowFirst; row < rowEnd; ++row, line += m_stride) {
            const double dy = std::min<double>(row + 1, y1) - std::max<double>(row, y0);
            const float d = float(dy * dir);
            line[0] += d - d * right;
            line[1] += d * right;
        }
        return;
    }
    double x = x0 + (rowFirst > y0 ? (rowFirst - y0) * dxdy : 0.0);
    for (int row = rowFirst; row < rowEnd; ++row) {
        const double ya = std::max<double>(row, y0), yb = std::min<double>(row + 1, y1);
        const double dy = yb - ya;
        const double xnext = x + dxdy * dy;
        const double d = dy * dir;
        float* line = acc.data() + size_t(row) * size_t(m_stride);
        const double xl = std::min(x, xnext), xr = std::max(x, xnext);
        const int il = FloorPos(xl);
        const double xlFloor = il;
        const int ir = CeilPos(xr);
        if (ir <= il + 1) {
            // Inside one pixel column: the area right of the edge's middle.
            const double xm = 0.5 * (x + xnext) - xlFloor;
            line[il] += float(d - d * xm);
            line[il + 1] += float(d * xm);
        } else {
            const double s = 1.0 / (xr - xl);
            const double fl = xl - xlFloor;
            const double a0 = 0.5 * s * (1 - fl) * (1 - fl);
            const double fr = xr - ir + 1;
            const double am = 0.5 * s * fr * fr;
            line[il] += float(d * a0);
            if (ir == il + 2) {
                line[il + 1] += float(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - fl);
                line[il + 1] += float(d * (a1 - a0));
                for (int i = il + 2; i < ir - 1; ++i)
                    line[i] += float(d * s);
                const double a2 = a1 + (ir - il - 3) * s;
                line[ir - 1] += float(d * (1 - a2 - am));
            }
            line[ir] += float(d * am);
        }
        x = xnext;
    }
}

// An edge in grid coordinates clipped to the columns: the parts left of the grid run
// down its left side (they cover every pixel of their rows), the parts right of it
// down the spare column (they cover nothing).
void KvGlyphRasterizer::AddEdgeClipped(std::vector<float>& acc, double x0, double y0, double x1, double y1) const
{
    if (m_inside) {
        AddEdge(acc, x0, y0, x1, y1);
        return;
    }
    const double right = m_width;
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (lo >= 0 && hi <= right) {
        AddEdge(acc, x0, y0, x1, y1);
        return;
    }
    // Cut at x = 0 and x = width, then clamp each piece.
    double cuts[4] = {0, 1, 1, 1};
    int n = 1;
    if (x0 != x1) {
        for (double edgeX : {0.0, right}) {
            const double t = (edgeX - x0) / (x1 - x0);
            if (t > 0 && t < 1)
                cuts[n++] = t;
        }
    }
    if (n == 3 && cuts[1] > cuts[2])
        std::swap(cuts[1], cuts[2]);
    cuts[n] = 1;
    for (int i = 0; i < n; ++i) {
        const double ta = cuts[i], tb = cuts[i + 1];
        if (tb <= ta)
            continue;
        double xa = x0 + (x1 - x0) * ta, xb = x0 + (x1 - x0) * tb;
        const double ya = y0 + (y1 - y0) * ta, yb = y0 + (y1 - y0) * tb;
        xa = std::clamp(xa, 0.0, right);
        xb = std::clamp(xb, 0.0, right);
        AddEdge(acc, xa, ya, xb, yb);
    }
}

// A convex polygon of the pen, added with positive winding whichever way its points
// run, so that overlapping pieces of the stroke add up instead of cancelling.
void KvGlyphRasterizer::AddPolygon(std::vector<float>& acc, const Pt* pts, int count) const
{
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0)
        return;
    for (int i = 0; i < count; ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % count];
        if (area > 0)
            AddEdgeClipped(acc, a.x, a.y, b.x, b.y);
        else
            AddEdgeClipped(acc, b.x, b.y, a.x, a.y);
    }
}

void KvGlyphRasterizer::Stroke(const Poly& poly, double hw)
{
    // The figure's distinct points (a closed figure's repeated start dropped), without
    // steps of no length.
    const Pt* src = m_points.data() + poly.first;
    m_band.clear();
    for (size_t i = 0; i < poly.count; ++i) {
        if (m_band.empty() || std::abs(src[i].x - m_band.back().x) + std::abs(src[i].y - m_band.back().y) > 1e-9)
            m_band.push_back(src[i]);
    }
    size_t n = m_band.size();
    if (poly.closed && n >= 2 && std::abs(m_band[0].x - m_band[n - 1].x) + std::abs(m_band[0].y - m_band[n - 1].y) <= 1e-9)
        --n;
    if (n < 2)
        return;
    const Pt* p = m_band.data();
    const size_t segments = poly.closed ? n : n - 1;
    m_dirs.resize(segments);
    for (size_t i = 0; i < segments; ++i) {
        const Pt a = p[i], b = p[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        m_dirs[i] = {dx / len, dy / len};
    }
    // The band runs as one piece through gentle corners: its two sides are the lines
    // hw either side, meeting at the mitre points of each corner. At a sharp corner
    // the piece ends square, the next one begins, and a joint fills the outer gap.
    auto gentle = [&](const Pt& d1, const Pt& d2) { return d1.x * d2.x + d1.y * d2.y > 0.5; };   // under 60°
    // Where a closed figure's band starts: after a sharp corner when it has one, so
    // that no piece has to wrap around.
    size_t startSeg = 0;
    bool ring = poly.closed;
    if (poly.closed) {
        for (size_t i = 0; i < segments; ++i) {
            if (!gentle(m_dirs[(i + segments - 1) % segments], m_dirs[i])) {
                startSeg = i;
                ring = false;
                break;
            }
        }
    }
    auto offsetAt = [&](size_t seg, bool atEnd, const Pt* other, double side) {
        // The point hw to one side of a segment's start or end; with the neighbouring
        // direction, the mitre point of the two sides.
        const Pt& d = m_dirs[seg];
        const Pt v = atEnd ? p[(seg + 1) % n] : p[seg];
        Pt nrm{-d.y, d.x};
        if (other) {
            const Pt& e = *other;
            const Pt sum{nrm.x - e.y, nrm.y + e.x};
            const double len2 = sum.x * sum.x + sum.y * sum.y;
            nrm = {sum.x * 2 / len2, sum.y * 2 / len2};
        }
        return Pt{v.x + side * nrm.x * hw, v.y + side * nrm.y * hw};
    };
    if (ring) {
        // A closed figure with no sharp corner: two rings, the outer one way round and
        // the inner one the other way.
        m_sideA.clear();
        m_sideB.clear();
        for (size_t i = 0; i < segments; ++i) {
            const Pt& prev = m_dirs[(i + segments - 1) % segments];
            m_sideA.push_back(offsetAt(i, false, &prev, 1));
            m_sideB.push_back(offsetAt(i, false, &prev, -1));
        }
        for (size_t i = 0; i < segments; ++i) {
            const Pt& a = m_sideA[i];
            const Pt& b = m_sideA[(i + 1) % segments];
            AddEdgeClipped(m_stroke, b.x, b.y, a.x, a.y);
            const Pt& c = m_sideB[i];
            const Pt& d = m_sideB[(i + 1) % segments];
            AddEdgeClipped(m_stroke, c.x, c.y, d.x, d.y);
        }
        return;
    }
    size_t k = 0;
    while (k < segments) {
        // One piece: segments first .. last of gentle corners.
        const size_t first = (startSeg + k) % segments;
        size_t count = 1;
        while (k + count < segments && gentle(m_dirs[(first + count - 1) % segments], m_dirs[(first + count) % segments]))
            ++count;
        m_sideA.clear();
        m_sideB.clear();
        for (size_t j = 0; j < count; ++j) {
            const size_t seg = (first + j) % segments;
            const Pt* prev = j > 0 ? &m_dirs[(seg + segments - 1) % segments] : nullptr;
            m_sideA.push_back(offsetAt(seg, false, prev, 1));
            m_sideB.push_back(offsetAt(seg, false, prev, -1));
        }
        const size_t last = (first + count - 1) % segments;
        m_sideA.push_back(offsetAt(last, true, nullptr, 1));
        m_sideB.push_back(offsetAt(last, true, nullptr, -1));
        // Round the piece: side B forward, across the end, side A back, across the
        // start (the winding every part of the pen shares).
        for (size_t j = 0; j + 1 < m_sideB.size(); ++j)
            AddEdgeClipped(m_stroke, m_sideB[j].x, m_sideB[j].y, m_sideB[j + 1].x, m_sideB[j + 1].y);
        AddEdgeClipped(m_stroke, m_sideB.back().x, m_sideB.back().y, m_sideA.back().x, m_sideA.back().y);
        for (size_t j = m_sideA.size() - 1; j > 0; --j)
            AddEdgeClipped(m_stroke, m_sideA[j].x, m_sideA[j].y, m_sideA[j - 1].x, m_sideA[j - 1].y);
        AddEdgeClipped(m_stroke, m_sideA.front().x, m_sideA.front().y, m_sideB.front().x, m_sideB.front().y);
        k += count;
        // The joint at the sharp corner after this piece.
        if (k < segments || poly.closed) {
            const size_t next = (last + 1) % segments;
            if (poly.closed || k < segments)
                AddJoinAt(p[next], m_dirs[last], m_dirs[next], hw);
        }
    }
}

// The outer corner between two pieces of the band: mitred, or bevelled when the
// mitre would reach too far.
void KvGlyphRasterizer::AddJoinAt(Pt v, Pt d1, Pt d2, double hw)
{
    const double cross = d1.x * d2.y - d1.y * d2.x;
    if (std::abs(cross) < kJoinTurn && d1.x * d2.x + d1.y * d2.y > 0)
        return;   // nearly straight on
    if (std::abs(cross) < 1e-12)
        return;   // a turn back leaves no gap to fill
    const double side = cross > 0 ? -1 : 1;
    const Pt n1{-d1.y, d1.x}, n2{-d2.y, d2.x};
    const Pt a{v.x + side * n1.x * hw, v.y + side * n1.y * hw};
    const Pt b{v.x + side * n2.x * hw, v.y + side * n2.y * hw};
    const Pt sum{n1.x + n2.x, n1.y + n2.y};
    const double sumLen2 = sum.x * sum.x + sum.y * sum.y;
    if (sumLen2 > 1e-12 && 2.0 / std::sqrt(sumLen2) <= kMiterLimit) {
        const double k = side * 2 * hw / sumLen2;
        const Pt corner[4] = {v, a, {v.x + sum.x * k, v.y + sum.y * k}, b};
        AddPolygon(m_stroke, corner, 4);
    } else {
        const Pt corner[3] = {v, a, b};
        AddPolygon(m_stroke, corner, 3);
    }
}

// A closed contour filled grown by hw: every corner moves out to where the two
// sides moved out meet (outside says which side of the direction of travel, left
// normal +1 or -1, is outside). A sharp outer corner is bevelled; a sharp inner one
// keeps its meeting point, held within the mitre limit.
void KvGlyphRasterizer::FillGrown(const Poly& poly, double hw, double outside)
{
    const Pt* src = m_points.data() + poly.first;
    m_band.clear();
    for (size_t i = 0; i < poly.count; ++i) {
        if (m_band.empty() || std::abs(src[i].x - m_band.back().x) + std::abs(src[i].y - m_band.back().y) > 1e-9)
            m_band.push_back(src[i]);
    }
    size_t n = m_band.size();
    if (n >= 2 && std::abs(m_band[0].x - m_band[n - 1].x) + std::abs(m_band[0].y - m_band[n - 1].y) <= 1e-9)
        --n;
    if (n < 2)
        return;
    m_dirs.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Pt a = m_band[i], b = m_band[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        m_dirs[i] = {dx / len, dy / len};
    }
    m_sideA.clear();
    for (size_t i = 0; i < n; ++i) {
        const Pt& d1 = m_dirs[(i + n - 1) % n];
        const Pt& d2 = m_dirs[i];
        const Pt v = m_band[i];
        const Pt n1{-d1.y * outside, d1.x * outside}, n2{-d2.y * outside, d2.x * outside};
        const Pt sum{n1.x + n2.x, n1.y + n2.y};
        const double len2 = sum.x * sum.x + sum.y * sum.y;
        const double cross = d1.x * d2.y - d1.y * d2.x;
        const bool outerCorner = cross * outside < 0;
        if (len2 > 1e-12 && 2.0 / std::sqrt(len2) <= kMiterLimit) {
            const double k = 2 * hw / len2;
            m_sideA.push_back({v.x + sum.x * k, v.y + sum.y * k});
        } else if (outerCorner || len2 <= 1e-12) {
            m_sideA.push_back({v.x + n1.x * hw, v.y + n1.y * hw});
            m_sideA.push_back({v.x + n2.x * hw, v.y + n2.y * hw});
        } else {
            const double k = kMiterLimit * hw / std::sqrt(len2);
            m_sideA.push_back({v.x + sum.x * k, v.y + sum.y * k});
        }
    }
    const size_t m = m_sideA.size();
    for (size_t i = 0; i < m; ++i) {
        const Pt& a = m_sideA[i];
        const Pt& b = m_sideA[(i + 1) % m];
        AddEdgeClipped(m_fill, a.x, a.y, b.x, b.y);
    }
}

void KvGlyphRasterizer::Rasterise(double penWidth, const KvPixelRect& bounds, KvGlyphMask& out)
{
    out.width = out.height = 0;
    out.alpha.clear();
    if (m_polys.empty() || bounds.width <= 0 || bounds.height <= 0)
        return;
    double hw = penWidth > 0 ? penWidth / 2 : 0;
    // The ink's box: the points (curves stay inside their control polygons, which the
    // flattened points follow) and the pen around them.
    double minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const Pt& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double reach = hw * kMiterLimit + 1;
    const int left = std::max(bounds.left, int(std::floor(std::max(minX - reach, -1e6))));
    const int top = std::max(bounds.top, int(std::floor(std::max(minY - reach, -1e6))));
    const int right = std::min(bounds.left + bounds.width, int(std::ceil(std::min(maxX + reach, 1e6))));
    const int bottom = std::min(bounds.top + bounds.height, int(std::ceil(std::min(maxY + reach, 1e6))));
    if (right <= left || bottom <= top)
        return;
    m_left = left;
    m_top = top;
    m_width = right - left;
    m_height = bottom - top;
    m_stride = m_width + 2;
    const size_t cells = size_t(m_stride) * size_t(m_height);
    m_fill.assign(cells, 0.0f);
    if (hw > 0)
        m_stroke.assign(cells, 0.0f);
    // Into grid coordinates. When the whole ink lies inside the grid no edge needs
    // cutting at its sides.
    for (Pt& p : m_points) {
        p.x -= left;
        p.y -= top;
    }
    m_inside = minX - reach >= left && maxX + reach <= right;
    // The closed contours are filled. With a pen, the fill and the band the pen
    // draws along them make the filled region grown by half the pen width: each
    // contour is filled moved outward by that much (away from the filled side, which
    // the outline's overall direction tells), which costs a third of filling the
    // contour and the band's two sides. Open contours only get the band.
    bool anyClosed = false, anyOpen = false;
    double area = 0;
    for (const Poly& poly : m_polys) {
        if (!poly.closed) {
            anyOpen = true;
            continue;
        }
        anyClosed = true;
        // Only the grown fill needs the direction.
        if (hw <= 0)
            continue;
        const Pt* p = m_points.data() + poly.first;
        for (size_t i = 0; i < poly.count; ++i) {
            const Pt& a = p[i];
            const Pt& b = p[i + 1 < poly.count ? i + 1 : 0];
            area += a.x * b.y - b.x * a.y;
        }
    }
    for (const Poly& poly : m_polys) {
        if (!poly.closed)
            continue;
        if (hw > 0) {
            FillGrown(poly, hw, area > 0 ? -1.0 : 1.0);
            continue;
        }
        const Pt* p = m_points.data() + poly.first;
        for (size_t i = 0; i < poly.count; ++i) {
            const Pt& a = p[i];
            const Pt& b = p[i + 1 < poly.count ? i + 1 : 0];
            AddEdgeClipped(m_fill, a.x, a.y, b.x, b.y);
        }
    }
    if (hw > 0 && anyOpen) {
        for (const Poly& poly : m_polys) {
            if (!poly.closed)
                Stroke(poly, hw);
        }
    }
    if (!anyOpen)
        hw = 0;   // nothing in the band buffer
    out.left = left;
    out.top = top;
    out.width = m_width;
    out.height = m_height;
    out.alpha.assign(size_t(m_width) * size_t(m_height), 0);
    bool inked = false;
    for (int y = 0; y < m_height; ++y) {
        const float* f = m_fill.data() + size_t(y) * size_t(m_stride);
        const float* s = hw > 0 ? m_stroke.data() + size_t(y) * size_t(m_stride) : nullptr;
        uint8_t* dst = out.alpha.data() + size_t(y) * size_t(m_width);
        float sumF = 0, sumS = 0;
        for (int x = 0; x < m_width; ++x) {
            sumF += f[x];
            float a = anyClosed ? std::min(1.0f, std::abs(sumF)) : 0.0f;
            if (s) {
                sumS += s[x];
                const float b = std::min(1.0f, std::abs(sumS));
                a = a + b - a * b;
            }
            const int v = int(a * 255.0f + 0.5f);
            dst[x] = uint8_t(v);
            inked = inked || v != 0;
        }
    }
    if (!inked) {
        out.width = out.height = 0;
        out.alpha.clear();
    }
}

void KvGlyphRasterizer::Render(std::span<const CGlyphPoint> points, double originX, double originY, double scale,
                               double penWidth, const KvPixelRect& bounds, KvGlyphMask& out)
{
    out.width = out.height = 0;
    out.alpha.clear();
    if (points.empty() || !IsFinite(scale) || scale <= 0 || !IsFinite(originX) || !IsFinite(originY))
        return;
    Flatten(points, originX, originY, scale);
    Rasterise(penWidth, bounds, out);
}

void KvGlyphRasterizer::RenderFigures(const std::vector<Figure>& figures, double penWidth, const KvPixelRect& bounds,
                                      KvGlyphMask& out)
{
    m_points.clear();
    m_polys.clear();
    for (const Figure& f : figures) {
        const size_t first = m_points.size();
        for (size_t i = 0; i + 1 < f.xy.size(); i += 2) {
            if (IsFinite(f.xy[i]) && IsFinite(f.xy[i + 1]))
                m_points.push_back({f.xy[i], f.xy[i + 1]});
        }
        const size_t count = m_points.size() - first;
        if (count >= 2)
            m_polys.push_back({first, count, f.closed});
        else
            m_points.resize(first);
    }
    Rasterise(penWidth, bounds, out);
}

void BlendGlyphMask(uint8_t* bits, int bytesPerLine, int imageWidth, int imageHeight, const KvPixelRect& clip,
                    const KvGlyphMask& mask, int dx, int dy, uint32_t colorRef)
{
    if (mask.empty() || mask.alpha.size() < size_t(mask.width) * size_t(mask.height))
        return;
    BlendGlyphAlpha(bits, bytesPerLine, imageWidth, imageHeight, clip, mask.alpha.data(),
                    {mask.left, mask.top, mask.width, mask.height}, dx, dy, colorRef);
}

void BlendGlyphAlpha(uint8_t* bits, int bytesPerLine, int imageWidth, int imageHeight, const KvPixelRect& clip,
                     const uint8_t* alphaBits, const KvPixelRect& rect, int dx, int dy, uint32_t colorRef)
{
    if (!bits || !alphaBits || rect.width <= 0 || rect.height <= 0)
        return;
    const int left = rect.left + dx, top = rect.top + dy;
    const int x0 = std::max({0, clip.left, left});
    const int y0 = std::max({0, clip.top, top});
    const int x1 = std::min({imageWidth, clip.left + clip.width, left + rect.width});
    const int y1 = std::min({imageHeight, clip.top + clip.height, top + rect.height});
    if (x1 <= x0 || y1 <= y0)
        return;
    const uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
    const uint32_t solid = 0xFF000000u | (r << 16) | (g << 8) | b;
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + size_t(y) * size_t(bytesPerLine));
        const uint8_t* a = alphaBits + size_t(y - top) * size_t(rect.width) + size_t(x0 - left);
        for (int x = x0; x < x1; ++x, ++a) {
            const uint32_t alpha = *a;
            if (alpha == 0)
                continue;
            if (alpha == 255) {
                row[x] = solid;
                continue;
            }
            const uint32_t d = row[x];
            const uint32_t inv = 255 - alpha;
            const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            const uint32_t nr = (r * alpha + dr * inv + 127) / 255;
            const uint32_t ng = (g * alpha + dg * inv + 127) / 255;
            const uint32_t nb = (b * alpha + db * inv + 127) / 255;
            row[x] = 0xFF000000u | (nr << 16) | (ng << 8) | nb;
        }
    }
}

#include "geometry/tracefit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "geometry/bsplinefit.h"
#include "geometry/quadsegment.h"
#include "platform/numbers.h"

namespace {

constexpr uint16_t kAnyBreak = kBmpMarkStraightBreak | kBmpMarkCurvedBreak;
constexpr uint16_t kAnyMark = kAnyBreak | kBmpMarkFittedControl;

// A fit reads at most this many samples of a span.
constexpr size_t kMaxSpanSamples = 100;

int64_t SquaredDistance(const CGlyphPoint& a, const CGlyphPoint& b)
{
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

int64_t SquaredDistance(const ShortPoint& a, const ShortPoint& b)
{
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The samples of the span from point i to point e: every point, or for a span of
// more than 100 points its start, 98 points spread over it and its end.
std::vector<ShortPoint> SpanSamples(const BmpChain& chain, size_t i, size_t e)
{
    std::vector<ShortPoint> samples;
    const size_t k = e - i + 1;
    samples.push_back({chain[i].x, chain[i].y});
    if (k > kMaxSpanSamples) {
        size_t last = i;
        for (size_t s = 1; s <= 98; ++s) {
            const size_t index = i + (s * k) / 100;
            if (index == last || index >= e)
                continue;
            samples.push_back({chain[index].x, chain[index].y});
            last = index;
        }
    } else {
        for (size_t j = i + 1; j < e; ++j)
            samples.push_back({chain[j].x, chain[j].y});
    }
    samples.push_back({chain[e].x, chain[e].y});
    return samples;
}

CBmpPoint ControlPoint(const ShortPoint& p, uint16_t flags, uint16_t marks)
{
    CBmpPoint c(p.x, p.y, flags);
    c.marks = marks;
    return c;
}

// One of the 16 directions of the chord (dx, dy); 0 for a chord without movement.
int ChordCode(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    if (dy == 0)
        return dx > 0 ? 1 : 9;
    if (dx == 0)
        return dy > 0 ? 5 : 13;
    if (dx > 0 && dy > 0)
        return dx > dy ? 2 : dx == dy ? 3 : 4;
    if (dx < 0 && dy > 0)
        return dy > -dx ? 6 : dy == -dx ? 7 : 8;
    if (dx < 0 && dy < 0)
        return dy > dx ? 10 : dx == dy ? 11 : 12;
    return dx < -dy ? 14 : dx == -dy ? 15 : 16;   // dx > 0, dy < 0
}

// Watches the sign of one coordinate's steps: a reversal is a non-zero step whose
// sign is opposite to the last non-zero one (and, when firstCounts, the first one).
struct DirectionWatch {
    int last = 0;
    bool Step(int d, bool firstCounts)
    {
        if (d == 0)
            return false;
        const int s = Sign(d);
        const bool reversal = last == 0 ? firstCounts : s != last;
        last = s;
        return reversal;
    }
};

} // namespace

void ComputeChainDeltas(BmpChain& chain)
{
    const size_t n = chain.size();
    for (size_t i = 0; i < n; ++i) {
        const CBmpPoint& prev = chain[i == 0 ? n - 1 : i - 1];
        chain[i].dx = kvnum::LowInt16(int32_t(chain[i].x) - prev.x);
        chain[i].dy = kvnum::LowInt16(int32_t(chain[i].y) - prev.y);
    }
}

void SquareDiagonalCorners(BmpChain& chain, BmpChain& result)
{
    const size_t n = chain.size();
    BmpChain out;
    if (n <= 3) {
        out = chain;
    } else {
        out.reserve(n + n / 4);
        bool insertedFirst = false;
        CBmpPoint front;
        for (size_t i = 0; i < n; ++i) {
            const CBmpPoint& c = chain[i];
            // The two points after it, round the closed chain (no division per point).
            const size_t inext = i + 1 < n ? i + 1 : i + 1 - n;
            const size_t iafter = i + 2 < n ? i + 2 : i + 2 - n;
            const CBmpPoint& next = chain[inext];
            const CBmpPoint& after = chain[iafter];
            const int s0x = c.dx, s0y = c.dy, s1x = next.dx, s1y = next.dy, s2x = after.dx, s2y = after.dy;
            CBmpPoint p = c;
            p.flags = kPointOnCurve;
            out.push_back(p);
            int ix = 0, iy = 0;
            bool insert = true;
            if (s0x == 1 && s0y == 0 && s1x == 1 && s1y == 1 && s2x == 0 && s2y == 1)
                ix = 1;
            else if (s0x == -1 && s0y == 0 && s1x == -1 && s1y == -1 && s2x == 0 && s2y == -1)
                ix = -1;
            else if (s0x == 0 && s0y == 1 && s1x == -1 && s1y == 1 && s2x == -1 && s2y == 0)
                iy = 1;
            else if (s0x == 0 && s0y == -1 && s1x == 1 && s1y == -1 && s2x == 1 && s2y == 0)
                iy = -1;
            else
                insert = false;
            if (!insert)
                continue;
            CBmpPoint q(kvnum::LowInt16(int32_t(c.x) + ix), kvnum::LowInt16(int32_t(c.y) + iy), kPointOnCurve);
            if (i == n - 1) {
                // The corner after the last point lies between it and the first: it
                // opens the contour.
                front = q;
                insertedFirst = true;
            } else {
                out.push_back(q);
            }
        }
        if (insertedFirst)
            out.insert(out.begin(), front);
    }
    if (!out.empty()) {
        for (CBmpPoint& p : out)
            p.flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
        out.front().flags |= kPointContourStart;
        out.back().flags |= kPointContourEnd;
    }
    chain.clear();
    result.insert(result.end(), out.begin(), out.end());
}

namespace {

// The middle value of five, by comparisons alone (no sort): of the larger of the two
// pairs' smaller values and the smaller of their larger values, the one nearest the
// fifth value.
int16_t MedianOfFive(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e)
{
    const int16_t low = std::max(std::min(a, b), std::min(c, d));
    const int16_t high = std::min(std::max(a, b), std::max(c, d));
    return std::max(std::min(e, low), std::min(std::max(e, low), high));
}

} // namespace

void SmoothPointChain(BmpChain& chain)
{
    const size_t n = chain.size();
    if (n < 5)
        return;
    const BmpChain original = chain;
    for (size_t k = 2; k + 3 <= n; ++k) {
        const CBmpPoint* w = &original[k - 2];
        chain[k].x = MedianOfFive(w[0].x, w[1].x, w[2].x, w[3].x, w[4].x);
        chain[k].y = MedianOfFive(w[0].y, w[1].y, w[2].y, w[3].y, w[4].y);
    }
    // Consecutive equal points, removed from the end towards the start: keep the
    // first of each run.
    BmpChain kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || chain[i].x != chain[i - 1].x || chain[i].y != chain[i - 1].y)
            kept.push_back(chain[i]);
    chain.swap(kept);
}

void MarkBreakPoints(BmpChain& chain, int lineLimit)
{
    const size_t n = chain.size();
    if (n == 0)
        return;
    const int limit = std::max(lineLimit, 1);
    chain[0].marks |= kBmpMarkStraightBreak;
    chain[0].runH = chain[0].runV = 0;
    DirectionWatch watchX, watchY;

    // The chord scan from the latest break d is incremental: its result for point i
    // extends the one for i - 1 unless d moved, which restarts it.
    size_t d = 0;
    size_t scanFrom = 0, scanNext = 0;
    int codes[3] = {0, 0, 0};
    int codeCount = 0;
    auto restartScan = [&] {
        scanFrom = scanNext = d;
        codeCount = 0;
    };
    restartScan();

    for (size_t i = 1; i < n; ++i) {
        CBmpPoint& p = chain[i];
        const bool horizontal = p.dx != 0 && p.dy == 0;
        const bool vertical = p.dx == 0 && p.dy != 0;
        const bool reversalX = watchX.Step(p.dx, true);
        const bool reversalY = watchY.Step(p.dy, true);
        if (reversalX || reversalY) {
            chain[i - 1].marks |= kBmpMarkStraightBreak;
            p.runH = horizontal ? 1 : 0;
            p.runV = vertical ? 1 : 0;
            d = i - 1;
            restartScan();
            continue;
        }
        // Chords of two steps from the latest break: a fourth direction met means the
        // contour has turned too far for one span.
        if (scanFrom != d)
            restartScan();
        while (scanNext + 2 < i) {
            const size_t j = scanNext++;
            const int code = ChordCode(chain[j + 2].x - chain[j].x, chain[j + 2].y - chain[j].y);
            if (code == 0)
                continue;   // keeps the previous code
            if (std::find(codes, codes + codeCount, code) != codes + codeCount)
                continue;
            if (codeCount < 3) {
                codes[codeCount++] = code;
                continue;
            }
            chain[j].marks |= kBmpMarkStraightBreak;
            d = j;
            restartScan();
            break;
        }
        // Horizontal and vertical runs.
        const CBmpPoint& prev = chain[i - 1];
        if (p.dx != 0 && p.dy != 0) {
            if (prev.runH >= limit || prev.runV >= limit) {
                chain[i - 1].marks |= kBmpMarkStraightBreak;
                d = i - 1;
            }
            p.runH = p.runV = 0;
        } else if (horizontal) {
            p.runH = uint16_t(std::min<int>(prev.runH + 1, 0xFFFF));
            p.runV = 0;
            if (prev.runV > 0)
                chain[i - 1].marks |= kBmpMarkStraightBreak;   // a corner
            else if (p.runH == limit)
                chain[i - p.runH].marks |= kBmpMarkStraightBreak;
        } else if (vertical) {
            p.runV = uint16_t(std::min<int>(prev.runV + 1, 0xFFFF));
            p.runH = 0;
            if (prev.runH > 0)
                chain[i - 1].marks |= kBmpMarkStraightBreak;
            else if (p.runV == limit)
                chain[i - p.runV].marks |= kBmpMarkStraightBreak;
        } else {
            p.runH = prev.runH;
            p.runV = prev.runV;
        }
    }

    ClassifyBreakSpans(chain);
}

namespace {

// The convex hull of the points added so far. The farthest of a set of points from
// a line is a corner of the set's hull, and a pixel chain that stays near one line
// has a hull of few corners: the distance test of a straight span reads those
// corners instead of every point before it.
class ChainPointHull {
public:
    void Clear() { m_corners.clear(); }

    void Add(int64_t x, int64_t y)
    {
        const Corner q{x, y};
        switch (m_corners.size()) {
        case 0:
            m_corners.push_back(q);
            return;
        case 1:
            if (q.x != m_corners[0].x || q.y != m_corners[0].y)
                m_corners.push_back(q);
            return;
        case 2:
            AddToSegment(q);
            return;
        default:
            InsertOutside(q);
        }
    }

    // The largest |a * x + b * y + c| over the points added; 0 without points.
    int64_t LargestAbsLinear(int64_t a, int64_t b, int64_t c) const
    {
        int64_t largest = 0;
        for (const Corner& p : m_corners)
            largest = std::max(largest, std::abs(a * p.x + b * p.y + c));
        return largest;
    }

private:
    struct Corner {
        int64_t x;
        int64_t y;
    };

    static int64_t Cross(const Corner& o, const Corner& a, const Corner& b)
    {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    }

    // Adds q to a hull with an inside (three corners or more, counterclockwise, none
    // on a straight edge). The edges q sees or lies in line with form one run; their
    // inner corners give way to q. A point inside or on the boundary changes nothing.
    void InsertOutside(const Corner& q)
    {
        const size_t n = m_corners.size();
        m_sides.resize(n);
        bool outside = false;
        for (size_t i = 0; i < n; ++i) {
            m_sides[i] = Cross(m_corners[i], m_corners[i + 1 == n ? 0 : i + 1], q);
            outside = outside || m_sides[i] < 0;
        }
        if (!outside)
            return;
        // The first edge of the run: one that faces q after one that does not. The
        // run cannot take in every edge, as q lies outside.
        size_t first = 0;
        while (!(m_sides[first] <= 0 && m_sides[first == 0 ? n - 1 : first - 1] > 0))
            ++first;
        size_t last = first;
        for (size_t next = last + 1 == n ? 0 : last + 1; m_sides[next] <= 0; next = next + 1 == n ? 0 : next + 1)
            last = next;
        // Keep the corners from the one after the run's last edge round to the run's
        // first corner, then q.
        m_points.clear();
        for (size_t i = last + 1 == n ? 0 : last + 1;; i = i + 1 == n ? 0 : i + 1) {
            m_points.push_back(m_corners[i]);
            if (i == first)
                break;
        }
        m_points.push_back(q);
        m_corners.swap(m_points);
    }

    // Adds q to a hull that is the segment between its two corners: in line with
    // it, q may move one of its ends; off it, the hull becomes a triangle,
    // counterclockwise. Straight pixel runs keep their hull a segment point after
    // point.
    void AddToSegment(const Corner& q)
    {
        const Corner a = m_corners[0], b = m_corners[1];
        const int64_t side = Cross(a, b, q);
        if (side == 0) {
            const int64_t along = (q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y);
            const int64_t length2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            if (along < 0)
                m_corners[0] = q;
            else if (along > length2)
                m_corners[1] = q;
            return;
        }
        if (side > 0)
            m_corners.push_back(q);
        else
            m_corners.insert(m_corners.begin() + 1, q);
    }

    std::vector<Corner> m_corners;
    std::vector<Corner> m_points;   // room for the new corners, kept between insertions
    std::vector<int64_t> m_sides;   // which side of each edge the point added lies on
};

} // namespace

void ClassifyBreakSpans(BmpChain& chain)
{
    // A break stays the start of a straight span while every point up to the next
    // break lies within about 1.4 pixels of the chords from it; otherwise it starts
    // a curved span. The points between the break and the chord's end are held as
    // their hull, so each chord is measured against its corners alone.
    const size_t n = chain.size();
    ChainPointHull between;
    size_t e = 0;
    bool current = false;
    for (size_t j = 0; j < n; ++j) {
        if (chain[j].marks & kBmpMarkStraightBreak) {
            e = j;
            current = true;
            between.Clear();
            continue;
        }
        if (!current)
            continue;
        if (j - 1 > e)
            between.Add(chain[j - 1].x, chain[j - 1].y);
        const int64_t xe = chain[e].x, ye = chain[e].y, xj = chain[j].x, yj = chain[j].y;
        const int64_t o = (ye - yj) * (ye - yj) + (xj - xe) * (xj - xe);
        if (o == 0)
            continue;
        const int64_t t = between.LargestAbsLinear(ye - yj, xj - xe, yj * xe - ye * xj);
        if (t * t >= 2 * o) {   // t² / o > 1 in integers, without a division
            chain[e].marks = uint16_t((chain[e].marks & ~kBmpMarkStraightBreak) | kBmpMarkCurvedBreak);
            current = false;
        }
    }
}

void FitMarkedSpans(const BmpChain& chain, BmpChain& result, int curvePoints)
{
    const size_t n = chain.size();
    const int a = std::clamp(curvePoints, 1, kMaxBSplineControlPoints - 2);
    size_t i = 0;
    while (i < n) {
        const CBmpPoint& p = chain[i];
        if (p.marks & kBmpMarkStraightBreak) {
            result.push_back(p);
            ++i;
            continue;
        }
        if (!(p.marks & kBmpMarkCurvedBreak)) {
            ++i;
            continue;
        }
        size_t e = i + 1;
        while (e < n - 1 && !(chain[e].marks & kAnyBreak))
            ++e;
        if (e >= n) {   // a curved break at the very end: nothing to fit
            result.push_back(p);
            break;
        }
        int count = a + 2;
        const size_t k = e - i + 1;
        if (size_t(count) >= k) {
            // Too short to fit: its points are the outline. They are marked so that
            // they are kept (unmarked, they would be dropped with the pixel steps
            // between breaks, cutting the span to a chord).
            for (size_t j = i; j < e; ++j) {
                result.push_back(chain[j]);
                result.back().marks |= kBmpMarkStraightBreak;
            }
            i = e;
            continue;
        }
        const std::vector<ShortPoint> samples = SpanSamples(chain, i, e);
        const int64_t c2 = SquaredDistance(samples.front(), samples.back());
        if (count >= 6) {
            if (c2 < 144)
                count -= 3;
            else if (c2 < 625)
                count = a;
            else if (c2 < 2500)
                count -= 1;
        } else if (count == 5) {
            if (c2 < 625)
                count = a;
            else if (c2 < 2500)
                count -= 1;
        } else if (count == 4) {
            if (c2 < 2500)
                count -= 1;
        }
        count = std::max(count, kBSplineOrder);
        std::vector<ShortPoint> controls;
        result.push_back(p);
        if (FitBSplineToShortPoints(samples, count, controls)) {
            for (size_t c = 1; c + 1 < controls.size(); ++c)
                result.push_back(ControlPoint(controls[c], 0, kBmpMarkFittedControl));
        }
        i = e;
    }
}

void CollectKeptPoints(BmpChain& chain, BmpChain& result)
{
    const size_t first = result.size();
    for (size_t i = 0; i < chain.size(); ++i) {
        CBmpPoint p = chain[i];
        if (!(p.marks & kAnyMark))
            continue;
        p.flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
        if (i == 0)
            p.flags = kPointOnCurve | kPointContourStart;
        result.push_back(p);
    }
    if (result.size() > first)
        result.back().flags |= kPointContourEnd;
    chain.clear();
}

void TraceBoundaryToContour(BmpChain& chain, BmpChain& result, int lineLimit, int curvePoints, bool simplifyOnly)
{
    ComputeChainDeltas(chain);
    BmpChain work;
    SquareDiagonalCorners(chain, work);
    if (simplifyOnly) {
        result.insert(result.end(), work.begin(), work.end());
        return;
    }
    if (work.size() < 3)
        return;
    SmoothPointChain(work);
    ComputeChainDeltas(work);
    // Close the chain: its first point again at the end.
    work.back().flags &= uint16_t(~kPointContourEnd);
    CBmpPoint closing = work.front();
    closing.flags = uint16_t((closing.flags & ~kPointContourStart) | kPointContourEnd);
    closing.dx = kvnum::LowInt16(int32_t(closing.x) - work.back().x);
    closing.dy = kvnum::LowInt16(int32_t(closing.y) - work.back().y);
    work.push_back(closing);
    MarkBreakPoints(work, lineLimit);
    FitMarkedSpans(work, chain, curvePoints);
    work.clear();
    CollectKeptPoints(chain, result);
}

void AppendScaledBmpPoints(const BmpChain& source, std::vector<CGlyphPoint>& target, double scale, int dx, int dy)
{
    target.reserve(target.size() + source.size());
    for (const CBmpPoint& p : source)
        target.emplace_back(kvnum::RoundToInt16(double(dx) + double(kvnum::Round(p.x * scale))),
                            kvnum::RoundToInt16(double(dy) + double(kvnum::Round(p.y * scale))), p.flags);
}

// ---- Freehand chains ----

void MarkCurveBreaks(BmpChain& chain)
{
    const int count = int(chain.size());
    if (count == 0)
        return;
    chain[0].marks |= kBmpMarkCurvedBreak;
    DirectionWatch watchX, watchY;
    for (int j = 1; j < count; ++j) {
        const bool rx = watchX.Step(chain[j].dx, false);
        const bool ry = watchY.Step(chain[j].dy, false);
        if (rx || ry)
            chain[j - 1].marks |= kBmpMarkCurvedBreak;
    }

    // Means over five points, and the slope of the chord between the means five
    // points either side.
    std::vector<double> mx(size_t(count), 0.0), my(size_t(count), 0.0);
    for (int c = 2; c + 3 <= count; ++c) {
        double sx = 0, sy = 0;
        for (int k = c - 2; k <= c + 2; ++k) {
            sx += chain[size_t(k)].x;
            sy += chain[size_t(k)].y;
        }
        mx[size_t(c)] = sx / 5.0;
        my[size_t(c)] = sy / 5.0;
    }
    std::vector<double> slope(size_t(count), 0.0), change(size_t(count), 0.0);
    double previous = 0.0;
    for (int m = 7; m + 8 <= count; ++m) {
        const double ddx = mx[size_t(m + 5)] - mx[size_t(m - 5)];
        const double ddy = my[size_t(m + 5)] - my[size_t(m - 5)];
        double s;
        if (std::fabs(ddx) >= 0.000001)
            s = ddy / ddx;
        else if (std::fabs(ddy) < 0.000001)
            s = previous;
        else
            s = ddy > 0 ? 32767.0 : -32768.0;
        change[size_t(m)] = m == 7 ? 0.0 : s - previous;
        slope[size_t(m)] = s;
        previous = s;
    }

    // Inflections: the slope's change keeps one sign for more than ten points, then
    // the other.
    int state = 0, p = 0, q = 0, z = 0;
    auto reset = [&] { p = q = z = 0; };
    auto other = [&] {
        if (z > 4)
            reset();
        else
            ++z;
    };
    for (int e = 7; e + 8 <= count; ++e) {
        const double c = change[size_t(e)];
        const bool rise = c > 0.01, fall = c < -0.01;
        if (state == 0) {
            if (rise) {
                if (++p > 10) {
                    reset();
                    state = 1;
                }
            } else if (fall) {
                if (++q > 10) {
                    reset();
                    state = 2;
                }
            } else {
                other();
            }
        } else if (state == 1) {
            if (fall) {
                if (++q > 10) {
                    chain[size_t(e)].marks |= kBmpMarkCurvedBreak;
                    reset();
                    state = 2;
                }
            } else if (rise) {
                if (p > 4)
                    reset();
                else
                    ++p;
            } else {
                other();
            }
        } else {
            if (rise) {
                if (++p > 10) {
                    chain[size_t(e)].marks |= kBmpMarkCurvedBreak;
                    reset();
                    state = 1;
                }
            } else if (fall) {
                if (q > 4)
                    reset();
                else
                    ++q;
            } else {
                other();
            }
        }
    }

    // Corners: steady slopes on both sides that differ by more than 1.
    auto near = [&](int at, double ref) { return std::fabs(slope[size_t(at)] - ref) <= 0.2; };
    for (int h = 28; h + 29 <= count; ++h) {
        const double o = slope[size_t(h - 20)];
        const double t = slope[size_t(h + 20)];
        bool steady = true;
        for (int at : {h - 21, h - 19, h - 18, h - 9, h - 8, h - 7, h - 6})
            steady = steady && near(at, o);
        for (int at : {h + 6, h + 7, h + 8, h + 18, h + 19, h + 21})
            steady = steady && near(at, t);
        if (!steady || std::fabs(o - t) <= 1.0)
            continue;
        for (int u = h; u <= h + 8; ++u) {
            if (std::fabs(slope[size_t(u)] - o) > 1.0) {
                chain[size_t(u)].marks |= kBmpMarkCurvedBreak;
                h = u + 20;   // the loop's step continues after u + 20
                break;
            }
        }
    }

    // Breaks closer than 12 units to the last kept one go.
    size_t kept = 0;
    for (size_t i = 1; i < chain.size(); ++i) {
        if (!(chain[i].marks & kBmpMarkCurvedBreak))
            continue;
        if (SquaredDistance(chain[i], chain[kept]) <= 288)
            chain[i].marks &= uint16_t(~kBmpMarkCurvedBreak);
        else
            kept = i;
    }
}

namespace {

// The largest distance of the inner samples from the fitted curve: one quadratic
// segment for three control points, two joined at the midpoint of the middle ones
// for four. Samples without a foot on their segment are not counted.
double FitError(const std::vector<ShortPoint>& samples, const std::vector<ShortPoint>& c)
{
    double worst = 0.0;
    auto measure = [&](double x0, double y0, double x1, double y1, double x2, double y2, const ShortPoint& s,
                       double& t) {
        double d = 0.0;
        const bool found = QuadPointDistance(x0, y0, x1, y1, x2, y2, s.x, s.y, d, t);
        if (found)
            worst = std::max(worst, d);
        return found;
    };
    if (c.size() == 3) {
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            double t = 0.0;
            measure(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, samples[i], t);
        }
        return worst;
    }
    const double midX = (c[1].x + c[2].x) / 2.0, midY = (c[1].y + c[2].y) / 2.0;
    bool first = true;
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        double t = 0.0;
        if (first) {
            if (!measure(c[0].x, c[0].y, c[1].x, c[1].y, midX, midY, samples[i], t) && t >= 1.0)
                first = false;
        } else {
            measure(midX, midY, c[2].x, c[2].y, c[3].x, c[3].y, samples[i], t);
        }
    }
    return worst;
}

} // namespace

void FitBreakSpans(const BmpChain& chain, BmpChain& result)
{
    const size_t n = chain.size();
    for (size_t i = 0; i < n; ++i) {
        const CBmpPoint& p = chain[i];
        if (p.marks & kBmpMarkStraightBreak) {
            result.push_back(p);
            continue;
        }
        if (!(p.marks & kBmpMarkCurvedBreak))
            continue;
        size_t e = i + 1;
        while (e < n - 1 && !(chain[e].marks & kAnyBreak))
            ++e;
        if (e >= n)
            e = n - 1;
        const bool lastSpan = e == n - 1;
        auto onCurve = [](const CBmpPoint& from) {
            CBmpPoint q = from;
            q.flags |= kPointOnCurve;
            q.marks = kBmpMarkStraightBreak;
            return q;
        };
        if (e == i) {
            result.push_back(onCurve(p));
            continue;
        }
        const std::vector<ShortPoint> samples = SpanSamples(chain, i, e);
        const int64_t c2 = SquaredDistance(samples.front(), samples.back());
        std::vector<ShortPoint> controls;
        bool fitted = false;
        for (int count = 3;; ++count) {
            if (c2 <= 64 || size_t(count) >= samples.size())
                break;
            if (!FitBSplineToShortPoints(samples, count, controls))
                break;
            if (count == 5 || FitError(samples, controls) < 2.0) {
                fitted = true;
                break;
            }
        }
        if (!fitted) {
            // A straight piece.
            result.push_back(onCurve(p));
            if (lastSpan && SquaredDistance(p, chain[e]) >= 16)
                result.push_back(onCurve(chain[e]));
            continue;
        }
        CBmpPoint start = p;
        start.flags |= kPointOnCurve;
        result.push_back(start);
        for (size_t c = 1; c + 1 < controls.size(); ++c)
            result.push_back(ControlPoint(controls[c], 0, kBmpMarkFittedControl));
        if (lastSpan)
            result.push_back(ControlPoint(controls.back(), kPointOnCurve, kBmpMarkStraightBreak));
    }
}

void FitCurveToPointChain(BmpChain& chain, BmpChain& result)
{
    if (chain.size() == 1) {
        result = chain;
        return;
    }
    if (chain.empty())
        return;
    ComputeChainDeltas(chain);
    MarkCurveBreaks(chain);
    FitBreakSpans(chain, result);
    chain.clear();
}

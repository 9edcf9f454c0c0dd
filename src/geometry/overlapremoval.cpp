#include "geometry/overlapremoval.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/contourpath.h"
#include "geometry/overlapclassify.h"
#include "geometry/quadsegment.h"
#include "geometry/region.h"
#include "geometry/tolerances.h"
#include "platform/numbers.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Corners sharper or straighter than this count as cusps or straight lines.
constexpr double kCornerTolerance = kPi / 1800.0;   // 0.1°
// Curves doubling back onto the line before them are cut where the line meets them
// within this distance.
constexpr double kOnCurveTolerance = 0.005;
// Split pieces shorter than this lose their control point.
constexpr double kTinyPiece = 5e-5;
// Crossing records this close form a loop that may be flat.
constexpr double kLoopPoint = 5e-6;
constexpr double kFlatLoopHeight = 5e-6;
// The second merge of on-curve records, once the elements are classified, is coarser
// than the first (kNearPointFontUnits): a ten-thousandth of a font unit, still far
// below the whole units the result is rounded to.
constexpr double kClassifiedMergeFontUnits = 1e-4;

// Contour ranges [first, last] of an integer outline, cut at the end flags. Points
// after the last end flag belong to no contour.
std::vector<std::pair<int, int>> ContoursByEndFlag(const std::vector<CGlyphPoint>& outline)
{
    std::vector<std::pair<int, int>> ranges;
    int first = 0;
    for (int i = 0; i < int(outline.size()); ++i) {
        if (outline[size_t(i)].IsContourEnd()) {
            ranges.emplace_back(first, i);
            first = i + 1;
        }
    }
    return ranges;
}

bool SamePlace(const CGlyphPoint& a, const CGlyphPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// Deletes the collected indices of the contour [first, last] (highest first, each
// once), or the whole contour when fewer than three points would remain.
// `collected` counts every collected entry, repeats included.
void DeleteFromContour(std::vector<CGlyphPoint>& outline, int first, int last, std::vector<int> indices)
{
    if (indices.empty())
        return;
    const int count = last - first + 1;
    if (count - int(indices.size()) < 3) {
        outline.erase(outline.begin() + first, outline.begin() + last + 1);
        return;
    }
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int i : indices)
        outline.erase(outline.begin() + i);
}

// After deletions: the contour's first point carries the start flag and its last the
// end flag, and no other point carries either.
void MarkContourEnds(std::vector<CGlyphPoint>& outline, int first, int last)
{
    for (int i = first; i <= last; ++i)
        outline[size_t(i)].flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
    outline[size_t(first)].flags |= kPointContourStart;
    outline[size_t(last)].flags |= kPointContourEnd;
}

double CornerDifference(double ax, double ay, double bx, double by, double cx, double cy)
{
    return std::fabs(std::atan2(ay - by, ax - bx) - std::atan2(cy - by, cx - bx));
}

bool CollinearWithin(double ax, double ay, double bx, double by, double cx, double cy, double g)
{
    if (SamePoint(ax, ay, bx, by) || SamePoint(bx, by, cx, cy) || SamePoint(ax, ay, cx, cy))
        return true;
    double d = CornerDifference(ax, ay, bx, by, cx, cy);
    if (d > kPi)
        d -= kPi;
    return d < g || (kPi - g < d && d < kPi + g);
}

tagDBPOINT Mid(const CDBGlyphPoint& a, const CDBGlyphPoint& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

// Turns a contour so that it begins with an on-curve point; a contour of off-curve
// points only gets the implied point between its last and first point. Then the
// first point carries the start flag and the last the end flag.
void BeginWithOnCurvePoint(std::vector<CDBGlyphPoint>& contour)
{
    if (contour.empty())
        return;
    const auto on = std::find_if(contour.begin(), contour.end(), [](const CDBGlyphPoint& p) { return p.IsOnCurve(); });
    if (on == contour.end()) {
        const tagDBPOINT m = Mid(contour.back(), contour.front());
        contour.insert(contour.begin(), CDBGlyphPoint(m.x, m.y, kPointOnCurve));
    } else if (on != contour.begin()) {
        std::rotate(contour.begin(), on, contour.end());
    }
    for (CDBGlyphPoint& p : contour)
        p.flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
    contour.front().flags |= kPointOnCurve | kPointContourStart;
    contour.back().flags |= kPointContourEnd;
}

bool CoincideRecords(const CIntersectPoint& a, const CIntersectPoint& b, double tol)
{
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// Contour ranges of a crossing list, by the end flags.
std::vector<std::pair<int, int>> ListContours(const CrossingList& list)
{
    std::vector<std::pair<int, int>> ranges;
    int first = 0;
    for (int i = 0; i < int(list.size()); ++i) {
        if (list[size_t(i)].IsContourEnd()) {
            ranges.emplace_back(first, i);
            first = i + 1;
        }
    }
    if (first < int(list.size()))
        ranges.emplace_back(first, int(list.size()) - 1);
    return ranges;
}

// Erases one record, handing a contour start or end mark to its neighbour.
void EraseRecord(CrossingList& list, int i)
{
    const uint16_t flags = list[size_t(i)].flags;
    if ((flags & kPointContourEnd) && i > 0)
        list[size_t(i) - 1].flags |= kPointContourEnd;
    if ((flags & kPointContourStart) && i + 1 < int(list.size()))
        list[size_t(i) + 1].flags |= kPointOnCurve | kPointContourStart;
    list.erase(list.begin() + i);
}

CIntersectPoint NewRecord(double x, double y, uint16_t flags, CrossingSerialCounter& serials)
{
    CIntersectPoint r(x, y, flags);
    r.serial = serials.Next();
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Integer clean-up

void RemoveDuplicateOnCurvePoints(std::vector<CGlyphPoint>& outline)
{
    const auto ranges = ContoursByEndFlag(outline);
    for (auto c = ranges.rbegin(); c != ranges.rend(); ++c) {
        const int s = c->first, e = c->second;
        std::vector<int> del;
        auto next = [&](int i) { return i == e ? s : i + 1; };
        for (int i = e; i >= s; --i) {
            const int j = next(i), k = next(j);
            CGlyphPoint& pi = outline[size_t(i)];
            const CGlyphPoint& pj = outline[size_t(j)];
            const CGlyphPoint& pk = outline[size_t(k)];
            if (i != j && j != k && SamePlace(pi, pj) && SamePlace(pj, pk) && pi.IsOnCurve() && !pj.IsOnCurve()
                && pk.IsOnCurve()) {
                // A curve of no length.
                if (k == s) {
                    del.push_back(j);
                    del.push_back(i);
                    if (i - 1 > s)
                        outline[size_t(i) - 1].flags |= kPointContourEnd;
                } else {
                    if (pj.IsContourEnd() || pk.IsContourEnd())
                        pi.flags |= kPointContourEnd;
                    del.push_back(j);
                    del.push_back(k);
                }
            } else if (i != j && SamePlace(pi, pj) && pi.IsOnCurve() && pj.IsOnCurve()) {
                if (j == s) {
                    // The end point repeats the start.
                    del.push_back(i);
                    if (i - 1 > s)
                        outline[size_t(i) - 1].flags |= kPointContourEnd;
                } else {
                    if (pj.IsContourEnd())
                        pi.flags |= kPointContourEnd;
                    del.push_back(j);
                }
            }
        }
        DeleteFromContour(outline, s, e, del);
    }
}

void RemoveDegenerateOffCurvePoints(std::vector<CGlyphPoint>& outline)
{
    const auto ranges = ContoursByEndFlag(outline);
    for (auto c = ranges.rbegin(); c != ranges.rend(); ++c) {
        const int s = c->first, e = c->second;
        if (e - s + 1 < 3)
            continue;
        std::vector<int> del;
        for (int i = e; i >= s; --i) {
            const CGlyphPoint& p = outline[size_t(i)];
            const CGlyphPoint& prev = outline[size_t(i == s ? e : i - 1)];
            const CGlyphPoint& next = outline[size_t(i == e ? s : i + 1)];
            if (!p.IsOnCurve() && prev.IsOnCurve() && next.IsOnCurve() && (SamePlace(p, prev) || SamePlace(p, next)))
                del.push_back(i);
        }
        const int before = int(outline.size());
        DeleteFromContour(outline, s, e, del);
        const int removed = before - int(outline.size());
        if (removed > 0 && removed < e - s + 1)
            MarkContourEnds(outline, s, e - removed);
    }
}

void RemoveZeroLengthCurves(std::vector<CGlyphPoint>& outline)
{
    const auto ranges = ContoursByEndFlag(outline);
    for (auto c = ranges.rbegin(); c != ranges.rend(); ++c) {
        const int s = c->first, e = c->second;
        if (e - s + 1 < 4)
            continue;
        auto next = [&](int i) { return i == e ? s : i + 1; };
        std::vector<int> del;
        for (int i0 = e; i0 >= s; --i0) {
            const int i1 = next(i0), i2 = next(i1), i3 = next(i2);
            const CGlyphPoint &p0 = outline[size_t(i0)], &p1 = outline[size_t(i1)], &p2 = outline[size_t(i2)],
                              &p3 = outline[size_t(i3)];
            if (!(p0.IsOnCurve() && !p1.IsOnCurve() && !p2.IsOnCurve() && p3.IsOnCurve()))
                continue;
            if (!(SamePlace(p0, p1) && SamePlace(p1, p2) && SamePlace(p2, p3)))
                continue;
            del.push_back(i1);
            del.push_back(i2);
            if (i3 != s)
                del.push_back(i3);
            else if (i0 == s)
                del.push_back(i0);
        }
        const int before = int(outline.size());
        DeleteFromContour(outline, s, e, del);
        const int removed = before - int(outline.size());
        if (removed > 0 && removed < e - s + 1)
            MarkContourEnds(outline, s, e - removed);
    }
}

// ---------------------------------------------------------------------------
// Normalisation

bool IsCuspAt(double ax, double ay, double bx, double by, double cx, double cy)
{
    // The angle between the two directions, in [0, π]: a cusp when it is almost 0.
    const double d = CornerDifference(ax, ay, bx, by, cx, cy);
    return std::min(d, 2.0 * kPi - d) < kCornerTolerance;
}

bool IsCollinearAt(double ax, double ay, double bx, double by, double cx, double cy)
{
    return CollinearWithin(ax, ay, bx, by, cx, cy, kCornerTolerance);
}

bool IsCollinearWithin(double ax, double ay, double bx, double by, double cx, double cy, double degrees)
{
    return CollinearWithin(ax, ay, bx, by, cx, cy, degrees * kPi / 180.0);
}

void NormalizeContour(std::vector<CDBGlyphPoint>& contour)
{
    BeginWithOnCurvePoint(contour);
    auto deletePoint = [&](int i) {
        if (contour.size() - 1 < 3) {
            contour.clear();
            return;
        }
        contour.erase(contour.begin() + i);
        BeginWithOnCurvePoint(contour);
    };
    for (;;) {
        const int n = int(contour.size());
        if (n == 0)
            return;
        bool applied = false;
        for (int i = n - 1; i >= 0 && !applied; --i) {
            CDBGlyphPoint& c = contour[size_t(i)];
            const CDBGlyphPoint& p = contour[size_t((i - 1 + n) % n)];
            CDBGlyphPoint& nx = contour[size_t((i + 1) % n)];
            const bool hasN2 = n >= 4;
            const CDBGlyphPoint& n2 = contour[size_t((i + 2) % n)];
            if (p.IsOnCurve() && nx.IsOnCurve() && IsCollinearAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                deletePoint(i);
                applied = true;
            } else if (!p.IsOnCurve() && !c.IsOnCurve() && nx.IsOnCurve() && IsCuspAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                const tagDBPOINT m = Mid(p, c);
                c.x = m.x, c.y = m.y, c.flags |= kPointOnCurve;
                applied = true;
            } else if (!c.IsOnCurve() && !nx.IsOnCurve() && IsCuspAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                const tagDBPOINT m = Mid(c, nx);
                c.x = m.x, c.y = m.y, c.flags |= kPointOnCurve;
                applied = true;
            } else if (p.IsOnCurve() && !c.IsOnCurve() && !nx.IsOnCurve()
                       && IsCollinearAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                const tagDBPOINT m = Mid(c, nx);
                c.x = m.x, c.y = m.y, c.flags |= kPointOnCurve;
                applied = true;
            } else if (p.IsOnCurve() && c.IsOnCurve() && !nx.IsOnCurve() && hasN2
                       && IsCuspAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                // The curve leaving c doubles back along the line arriving at c.
                if (IsCollinearWithin(c.x, c.y, nx.x, nx.y, n2.x, n2.y, 1.5)) {
                    deletePoint(i);
                    applied = true;
                } else {
                    const tagDBPOINT e = n2.IsOnCurve() ? tagDBPOINT{n2.x, n2.y} : Mid(nx, n2);
                    double t = 0.0;
                    if (IsPointOnQuadSegment(c.x, c.y, nx.x, nx.y, e.x, e.y, p.x, p.y, kOnCurveTolerance, &t)) {
                        std::vector<tagDBPOINT> five;
                        SplitQuadSegmentAtParams(c.x, c.y, nx.x, nx.y, e.x, e.y, {t}, five);
                        nx.x = five[3].x;
                        nx.y = five[3].y;
                        deletePoint(i);
                        applied = true;
                    }
                }
            }
        }
        if (!applied)
            return;
    }
}

void NormalizeOutlineContours(const DBOutline& working, DBOutline& normalized)
{
    if (working.empty() || !working.back().IsContourEnd())
        return;
    size_t first = 0;
    for (size_t i = 0; i < working.size(); ++i) {
        if (!working[i].IsContourEnd())
            continue;
        std::vector<CDBGlyphPoint> contour(working.begin() + std::ptrdiff_t(first), working.begin() + std::ptrdiff_t(i) + 1);
        NormalizeContour(contour);
        normalized.insert(normalized.end(), contour.begin(), contour.end());
        first = i + 1;
    }
}

// ---------------------------------------------------------------------------
// Crossing list stages

void SplitCurvesAtCrossings(const CrossingList& list, CrossingList& out, CrossingSerialCounter& serials)
{
    out.reserve(out.size() + list.size());
    std::vector<const CIntersectPoint*> crossings;
    std::vector<double> params;
    std::vector<tagDBPOINT> pts;
    for (const auto& [s, e] : ListContours(list)) {
        const size_t begin = out.size();
        tagDBPOINT pen{list[size_t(s)].x, list[size_t(s)].y};
        bool penImplied = false;
        int i = s;
        while (i <= e) {
            const CIntersectPoint& r = list[size_t(i)];
            if (r.IsOnCurve()) {
                out.push_back(r);
                pen = {r.x, r.y};
                penImplied = false;
                ++i;
                continue;
            }
            int j = i + 1;
            crossings.clear();
            while (j <= e && list[size_t(j)].IsCrossing())
                crossings.push_back(&list[size_t(j++)]);
            if (crossings.empty()) {
                out.push_back(r);
                const CIntersectPoint& next = list[size_t(i == e ? s : i + 1)];
                pen = next.IsOnCurve() ? tagDBPOINT{next.x, next.y} : tagDBPOINT{(r.x + next.x) / 2.0, (r.y + next.y) / 2.0};
                penImplied = !next.IsOnCurve();
                ++i;
                continue;
            }
            // The curve pen, r, end is cut at its crossings.
            tagDBPOINT end{};
            bool endIsFirst = false;
            int resume = j;
            if (j <= e) {
                const CIntersectPoint& next = list[size_t(j)];
                if (next.IsOnCurve()) {
                    end = {next.x, next.y};
                    resume = j + 1;   // replaced by a new record at the end of the pieces
                } else {
                    end = {(r.x + next.x) / 2.0, (r.y + next.y) / 2.0};
                }
            } else {
                end = {list[size_t(s)].x, list[size_t(s)].y};
                endIsFirst = true;
            }
            if (penImplied)
                out.push_back(NewRecord(pen.x, pen.y, kPointOnCurve, serials));
            params.clear();
            for (const CIntersectPoint* c : crossings)
                params.push_back(c->ownParam);
            pts.clear();
            SplitQuadSegmentAtParams(pen.x, pen.y, r.x, r.y, end.x, end.y, params, pts);
            size_t nextCrossing = 0;
            for (size_t k = 1; k < pts.size(); ++k) {
                if (k % 2 == 1) {
                    const tagDBPOINT& a = pts[k - 1];
                    const tagDBPOINT& b = pts[k + 1];
                    if (!(std::fabs(a.x - b.x) < kTinyPiece && std::fabs(a.y - b.y) < kTinyPiece))
                        out.push_back(NewRecord(pts[k].x, pts[k].y, 0, serials));
                } else if (k + 1 < pts.size()) {
                    out.push_back(*crossings[nextCrossing++]);
                } else if (!endIsFirst) {
                    out.push_back(NewRecord(end.x, end.y, kPointOnCurve, serials));
                }
            }
            pen = end;
            penImplied = false;
            i = resume;
        }
        if (out.size() > begin) {
            for (size_t k = begin; k < out.size(); ++k)
                out[k].flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
            out[begin].flags |= kPointContourStart;
            out.back().flags |= kPointContourEnd;
        }
    }
}

namespace {

// All points within kFlatLoopHeight of the line from the first point to the one
// farthest from it.
bool IsFlat(const std::vector<tagDBPOINT>& pts)
{
    size_t far = 0;
    double farDist = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double d = std::hypot(pts[i].x - pts[0].x, pts[i].y - pts[0].y);
        if (d > farDist) {
            farDist = d;
            far = i;
        }
    }
    if (far == 0)
        return true;   // all at one place
    const double ux = (pts[far].x - pts[0].x) / farDist, uy = (pts[far].y - pts[0].y) / farDist;
    double lo = 0.0, hi = 0.0;
    for (const tagDBPOINT& p : pts) {
        const double h = ux * (p.y - pts[0].y) - uy * (p.x - pts[0].x);
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    return hi - lo <= kFlatLoopHeight;
}

// Deletes records (highest index first, each once), handing contour marks on.
void EraseRecords(CrossingList& list, std::vector<int> indices)
{
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int i : indices) {
        if (i >= 0 && i < int(list.size()))
            EraseRecord(list, i);
    }
}

} // namespace

void RemoveFlatLoops(CrossingList& list)
{
    bool anyDeleted = false;
    auto ranges = ListContours(list);
    for (int c = int(ranges.size()) - 1; c >= 0; --c) {
        if (c >= int(ranges.size()))
            c = int(ranges.size()) - 1;
        if (c < 0)
            break;
        const int s = ranges[size_t(c)].first, e = ranges[size_t(c)].second;
        std::vector<int> del;
        for (int b = e; b >= s; --b) {
            const int f = b == e ? s : b + 1;
            const CIntersectPoint& rb = list[size_t(b)];
            const CIntersectPoint& rf = list[size_t(f)];
            if (!rb.IsCrossing() || !rf.IsCrossing() || !CoincideRecords(rb, rf, kLoopPoint))
                continue;
            const int w = rf.partnerIndex, v = rb.partnerIndex;
            if (w < 0 || v < 0 || w >= int(list.size()) || v >= int(list.size()))
                continue;
            const int lo = std::min(v, w), hi = std::max(v, w);
            bool crossesContour = false;
            for (int k = lo; k < hi && !crossesContour; ++k)
                crossesContour = list[size_t(k)].IsContourEnd();
            if (crossesContour)
                continue;
            std::vector<int> candidates;
            if (hi - lo - 1 <= 3) {
                for (int k = lo; k <= hi; ++k)
                    candidates.push_back(k);
            } else {
                // The short way round: from lo back to the contour's start and from hi
                // on to its end.
                const int cs = FindRecordContourStart(list, lo);
                const int ce = FindRecordContourEnd(list, hi);
                if ((lo - cs) + (ce - hi) > 3)
                    continue;
                for (int k = lo; k >= cs; --k)
                    candidates.push_back(k);
                for (int k = hi; k <= ce; ++k)
                    candidates.push_back(k);
            }
            std::vector<tagDBPOINT> pts;
            for (int k : candidates)
                pts.push_back({list[size_t(k)].x, list[size_t(k)].y});
            if (!IsFlat(pts))
                continue;
            del.push_back(f);
            for (int k : candidates) {
                if (k != v)
                    del.push_back(k);
            }
        }
        if (!del.empty()) {
            EraseRecords(list, del);
            anyDeleted = true;
            // Partner indices and contour bounds moved with the deletions.
            LinkCrossingPartners(list);
            ranges = ListContours(list);
        }
    }
    if (!anyDeleted)
        return;
    const auto after = ListContours(list);
    for (auto it = after.rbegin(); it != after.rend(); ++it) {
        if (it->second - it->first + 1 <= 2)
            list.erase(list.begin() + it->first, list.begin() + it->second + 1);
    }
    LinkCrossingPartners(list);
}

void MergeCoincidentOnCurveRecords(CrossingList& list, double tolerance)
{
    int cursor = int(list.size()) - 1;
    while (cursor >= 0) {
        int e = cursor;
        const int s = FindRecordContourStart(list, e);
        if (e > s && list[size_t(e)].IsOnCurve() && list[size_t(s)].IsOnCurve()
            && CoincideRecords(list[size_t(e)], list[size_t(s)], tolerance) && !list[size_t(e)].IsCrossing()) {
            list.erase(list.begin() + e);
            --e;
            if (e > s)
                list[size_t(e)].flags |= kPointContourEnd;
        }
        for (int a = e - 1; a >= s; --a) {
            CIntersectPoint& ra = list[size_t(a)];
            CIntersectPoint& rn = list[size_t(a) + 1];
            if (!ra.IsOnCurve() || !rn.IsOnCurve() || !CoincideRecords(ra, rn, tolerance))
                continue;
            if (rn.IsCrossing() && ra.IsCrossing())
                continue;
            if (rn.IsCrossing()) {
                if (ra.IsContourStart())
                    rn.flags |= kPointContourStart;
                list.erase(list.begin() + a);
            } else {
                if (rn.IsContourEnd())
                    ra.flags |= kPointContourEnd;
                list.erase(list.begin() + a + 1);
            }
            --e;
        }
        if (e - s + 1 < 3)
            list.erase(list.begin() + s, list.begin() + e + 1);
        cursor = s - 1;
    }
}

bool BuildClassifiedCrossingList(const DBOutline& normalized, CrossingList& list, CrossingSerialCounter& serials)
{
    bool found = false;
    {
        // Each list is dropped once the next is made from it: on a tangle of
        // self-crossing contours they run to millions of records.
        CrossingList second;
        {
            CrossingList first;
            found = CollectContourCrossings(normalized, first, serials);
            InsertCrossingsIntoContours(first, normalized, second);
        }
        SplitCurvesAtCrossings(second, list, serials);
    }
    LinkCrossingPartners(list);
    RemoveFlatLoops(list);
    MergeCoincidentOnCurveRecords(list, kNearPointFontUnits);
    ClassifyContourElements(list);
    SmoothElementClasses(list);
    MergeCoincidentOnCurveRecords(list, kClassifiedMergeFontUnits);
    LinkCrossingPartners(list);
    return found;
}

// ---------------------------------------------------------------------------
// The pipeline

namespace {

// The area check works on cells of 8 × 8 font units: fine enough to see a lost or
// added stroke or hole, coarse enough to cost little next to the removal itself.
constexpr int32_t kAreaCheckCellUnits = 8;
// Cells of difference with all their neighbours differing too mean a real difference
// in area: the rounding of crossing points to whole units and the chords of the check
// move an edge by far less than a cell, which flips at most a one-cell band along it.
constexpr int32_t kAreaCheckMarginCells = 1;

// The outline as polygons in check cells: each quadratic cut into chords that stray
// from it by well under a cell.
KvRegion NonZeroFill(const std::vector<CGlyphPoint>& outline)
{
    KvPath path;
    auto cell = [](double v) { return int32_t(std::floor(v / kAreaCheckCellUnits + 0.5)); };
    std::vector<tagDBPOINT> chords;
    for (const auto& [s, e] : ContoursByEndFlag(outline)) {
        const int n = e - s + 1;
        auto at = [&, s = s](int k) -> const CGlyphPoint& { return outline[size_t(s + (k % n + n) % n)]; };
        // Begin at an on-curve point (fonts may begin a contour with a control point),
        // or at the implied point when there is none.
        int first = 0;
        while (first < n && !at(first).IsOnCurve())
            ++first;
        tagDBPOINT pen = first < n ? tagDBPOINT{double(at(first).x), double(at(first).y)}
                                   : tagDBPOINT{(at(0).x + at(1).x) / 2.0, (at(0).y + at(1).y) / 2.0};
        if (first == n)
            first = 0;
        path.MoveTo(cell(pen.x), cell(pen.y));
        for (int k = 1; k <= n; ++k) {
            const CGlyphPoint& p = at(first + k);
            if (p.IsOnCurve()) {
                pen = {double(p.x), double(p.y)};
                path.LineTo(cell(pen.x), cell(pen.y));
                continue;
            }
            const CGlyphPoint& q = at(first + k + 1);
            const tagDBPOINT end = q.IsOnCurve() ? tagDBPOINT{double(q.x), double(q.y)}
                                                 : tagDBPOINT{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
            // A quadratic cut into m chords strays at most |P0 − 2P1 + P2| / (4m²).
            const double bend = std::hypot(pen.x - 2.0 * p.x + end.x, pen.y - 2.0 * p.y + end.y);
            const int m = std::clamp(int(std::ceil(std::sqrt(bend / kAreaCheckCellUnits))), 1, 64);
            FlattenQuadSegment(pen.x, pen.y, p.x, p.y, end.x, end.y, m, chords);
            for (size_t c = 1; c < chords.size(); ++c)
                path.LineTo(cell(chords[c].x), cell(chords[c].y));
            pen = end;
            if (q.IsOnCurve())
                ++k;   // the curve's end point is drawn already
        }
        path.CloseFigure();
    }
    return KvRegion::FromPath(path, KvFillRule::Winding);
}

} // namespace

bool OutlinesFillAlike(const std::vector<CGlyphPoint>& a, const std::vector<CGlyphPoint>& b)
{
    return NonZeroFill(a).Xored(NonZeroFill(b)).Shrunk(kAreaCheckMarginCells).IsEmpty();
}

int RemoveOverlappingContours(const std::vector<CGlyphPoint>& source, std::vector<CGlyphPoint>& destination)
{
    if (!source.empty() && !source.back().IsContourEnd()) {
        // Outside the outline conventions (an unfinished contour at the end): nothing
        // here could be trusted, so the outline stays as it was.
        destination.insert(destination.end(), source.begin(), source.end());
        return kOverlapMalformed;
    }
    std::vector<CGlyphPoint> cleaned(source);
    RemoveDegenerateOffCurvePoints(cleaned);
    RemoveDuplicateOnCurvePoints(cleaned);
    const size_t cleanedCount = cleaned.size();

    // One-point contours have no area to merge: they are kept as they are.
    std::vector<CGlyphPoint> markers;
    DBOutline working;
    working.reserve(cleaned.size());
    for (const auto& [s, e] : ContoursByEndFlag(cleaned)) {
        if (s == e) {
            markers.push_back(cleaned[size_t(s)]);
            continue;
        }
        for (int i = s; i <= e; ++i)
            working.emplace_back(cleaned[size_t(i)]);
    }

    DBOutline normalized;
    NormalizeOutlineContours(working, normalized);
    CrossingSerialCounter serials;
    CrossingList list;
    const bool found = BuildClassifiedCrossingList(normalized, list, serials);
    std::vector<CDBGlyphPoint> rejoined;
    RejoinKeptPieces(list, rejoined);

    std::vector<CGlyphPoint> result;
    result.reserve(rejoined.size() + markers.size());
    for (const CDBGlyphPoint& p : rejoined)
        result.emplace_back(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), uint16_t(p.flags & 0xFFFFu));
    RemoveDegenerateOffCurvePoints(result);
    RemoveDuplicateOnCurvePoints(result);
    if (!(result == cleaned) && !OutlinesFillAlike(cleaned, result)) {
        destination.insert(destination.end(), source.begin(), source.end());
        return kOverlapFailed;
    }
    result.insert(result.end(), markers.begin(), markers.end());
    destination.insert(destination.end(), result.begin(), result.end());

    if (found)
        return kOverlapChanged;
    return result.size() != cleanedCount ? kOverlapChanged : kOverlapUnchanged;
}

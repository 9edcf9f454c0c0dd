#include "geometry/overlapremoval.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/contourpath.h"
#include "geometry/overlapclassify.h"
#include "geometry/overlapunion.h"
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

// After deletions: the contour's first point carries the start flag and its last the
// end flag, and no other point carries either.
void MarkContourEnds(std::vector<CGlyphPoint>& outline, int first, int last)
{
    for (int i = first; i <= last; ++i)
        outline[size_t(i)].flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
    outline[size_t(first)].flags |= kPointContourStart;
    outline[size_t(last)].flags |= kPointContourEnd;
}

// The deletions of a clean-up, contour by contour, made in one pass over the outline
// at the end rather than erasing point by point. The clean-ups look at one contour at
// a time and deletions in one contour do not move the points of those before it, so
// the contours may be cleaned on the points as they were and cut afterwards.
class ContourDeletions {
public:
    explicit ContourDeletions(std::vector<CGlyphPoint>& outline) : m_outline(outline), m_gone(outline.size(), 0) {}

    // The collected indices of the contour [first, last] go, or the whole contour when
    // fewer than three points would remain (`indices` counts every collected entry,
    // repeats included). With markEnds, a contour that lost some of its points gets
    // its start and end flags on its new first and last point.
    void Delete(int first, int last, const std::vector<int>& indices, bool markEnds)
    {
        if (indices.empty())
            return;
        if (last - first + 1 - int(indices.size()) < 3) {
            std::fill(m_gone.begin() + first, m_gone.begin() + last + 1, 1);
            return;
        }
        for (const int i : indices)
            m_gone[size_t(i)] = 1;
        if (markEnds)
            m_marked.emplace_back(first, last);
    }

    void Apply()
    {
        std::sort(m_marked.begin(), m_marked.end());
        size_t to = 0, marked = 0;
        for (size_t i = 0; i < m_outline.size(); ++i) {
            const bool firstOfMarked = marked < m_marked.size() && int(i) == m_marked[marked].first;
            const size_t contourTo = to;
            if (!m_gone[i])
                m_outline[to++] = m_outline[i];
            if (!firstOfMarked)
                continue;
            for (++i; int(i) <= m_marked[marked].second; ++i) {
                if (!m_gone[i])
                    m_outline[to++] = m_outline[i];
            }
            --i;
            MarkContourEnds(m_outline, int(contourTo), int(to) - 1);
            ++marked;
        }
        m_outline.resize(to);
    }

private:
    std::vector<CGlyphPoint>& m_outline;
    std::vector<uint8_t> m_gone;
    std::vector<std::pair<int, int>> m_marked;
};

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
    ContourDeletions deletions(outline);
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
        deletions.Delete(s, e, del, false);
    }
    deletions.Apply();
}

void RemoveDegenerateOffCurvePoints(std::vector<CGlyphPoint>& outline)
{
    const auto ranges = ContoursByEndFlag(outline);
    ContourDeletions deletions(outline);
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
        deletions.Delete(s, e, del, true);
    }
    deletions.Apply();
}

void RemoveZeroLengthCurves(std::vector<CGlyphPoint>& outline)
{
    const auto ranges = ContoursByEndFlag(outline);
    ContourDeletions deletions(outline);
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
        deletions.Delete(s, e, del, true);
    }
    deletions.Apply();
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
    // The rules are tried from the last point to the first, the first that applies is
    // carried out, and the trial starts again from the last point, until no rule
    // applies. A rule looks at a point and its neighbours only (the one before it, the
    // two after it), so after a change only the points within two places of it need
    // trying again: every other point was tried since its neighbours last changed, and
    // nothing applied. The trial therefore goes down from where the last one stopped,
    // after the points that changed above that place. The points are kept in a ring,
    // so that removing one costs nothing, and written back in order at the end.
    BeginWithOnCurvePoint(contour);
    const int total = int(contour.size());
    int count = total;
    if (count == 0)
        return;
    std::vector<int> next(static_cast<size_t>(count)), prev(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        next[size_t(k)] = (k + 1) % count;
        prev[size_t(k)] = (k + count - 1) % count;
    }
    int head = 0;
    auto at = [&](int k) -> CDBGlyphPoint& { return contour[size_t(k)]; };
    // The place of a point counted from the first one.
    auto place = [&](int k) { return (k - head + total) % total; };
    int top = prev[size_t(head)];   // not tried yet: the points from here down to the first; −1 none
    std::vector<int> again;         // points above `top` to try again first
    for (;;) {
        int changed = -1, removed = -1;
        auto tryAt = [&](int i) {
            CDBGlyphPoint& c = at(i);
            const CDBGlyphPoint& p = at(prev[size_t(i)]);
            CDBGlyphPoint& nx = at(next[size_t(i)]);
            const bool hasN2 = count >= 4;
            const CDBGlyphPoint& n2 = at(next[size_t(next[size_t(i)])]);
            if (p.IsOnCurve() && nx.IsOnCurve() && IsCollinearAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                removed = i;
            } else if (!p.IsOnCurve() && !c.IsOnCurve() && nx.IsOnCurve() && IsCuspAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                const tagDBPOINT m = Mid(p, c);
                c.x = m.x, c.y = m.y, c.flags |= kPointOnCurve;
                changed = i;
            } else if (!c.IsOnCurve() && !nx.IsOnCurve() && IsCuspAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                const tagDBPOINT m = Mid(c, nx);
                c.x = m.x, c.y = m.y, c.flags |= kPointOnCurve;
                changed = i;
            } else if (p.IsOnCurve() && !c.IsOnCurve() && !nx.IsOnCurve()
                       && IsCollinearAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                const tagDBPOINT m = Mid(c, nx);
                c.x = m.x, c.y = m.y, c.flags |= kPointOnCurve;
                changed = i;
            } else if (p.IsOnCurve() && c.IsOnCurve() && !nx.IsOnCurve() && hasN2
                       && IsCuspAt(p.x, p.y, c.x, c.y, nx.x, nx.y)) {
                // The curve leaving c doubles back along the line arriving at c.
                if (IsCollinearWithin(c.x, c.y, nx.x, nx.y, n2.x, n2.y, 1.5)) {
                    removed = i;
                } else {
                    const tagDBPOINT e = n2.IsOnCurve() ? tagDBPOINT{n2.x, n2.y} : Mid(nx, n2);
                    double t = 0.0;
                    if (IsPointOnQuadSegment(c.x, c.y, nx.x, nx.y, e.x, e.y, p.x, p.y, kOnCurveTolerance, &t)) {
                        std::vector<tagDBPOINT> five;
                        SplitQuadSegmentAtParams(c.x, c.y, nx.x, nx.y, e.x, e.y, {t}, five);
                        nx.x = five[3].x;
                        nx.y = five[3].y;
                        removed = i;
                    }
                }
            }
            return removed >= 0 || changed >= 0;
        };
        // The points to try again first, from the last; those tried without effect
        // are done with, the rest wait for the next trial.
        std::sort(again.begin(), again.end(), [&](int a, int b) { return place(a) > place(b); });
        again.erase(std::unique(again.begin(), again.end()), again.end());
        int i = -1;
        size_t tried = 0;
        while (tried < again.size() && i < 0) {
            if (tryAt(again[tried]))
                i = again[tried];
            ++tried;
        }
        again.erase(again.begin(), again.begin() + std::ptrdiff_t(i < 0 ? tried : tried - 1));
        if (i < 0 && top >= 0) {
            for (int k = top;; k = prev[size_t(k)]) {
                if (tryAt(k)) {
                    i = k;
                    top = k;   // the points above it have been tried
                    break;
                }
                if (k == head) {
                    top = -1;
                    break;
                }
            }
        }
        if (i < 0)
            break;
        // The points whose neighbourhood changed: two places either side.
        const int near[] = {prev[size_t(prev[size_t(i)])], prev[size_t(i)], next[size_t(i)], next[size_t(next[size_t(i)])]};
        const bool hadN2 = count >= 4;
        if (removed >= 0) {
            if (count - 1 < 3) {
                contour.clear();
                return;
            }
            next[size_t(prev[size_t(i)])] = next[size_t(i)];
            prev[size_t(next[size_t(i)])] = prev[size_t(i)];
            --count;
            again.erase(std::remove(again.begin(), again.end(), i), again.end());
            if (top == i)
                top = i == head ? -1 : prev[size_t(i)];
            if (i == head) {
                // The next on-curve point becomes the first (the point before i is one).
                head = next[size_t(i)];
                while (!at(head).IsOnCurve())
                    head = next[size_t(head)];
                top = -1;
            }
        } else {
            again.push_back(i);
        }
        if (hadN2 && count < 4) {
            // The rule that needs four points no longer applies anywhere.
            again.clear();
            top = prev[size_t(head)];
            continue;
        }
        for (const int k : near) {
            if (k != i && (top < 0 || place(k) > place(top)))
                again.push_back(k);
        }
        if (top >= 0 && place(i) <= place(top))
            again.erase(std::remove(again.begin(), again.end(), i), again.end());
    }
    std::vector<CDBGlyphPoint> kept;
    kept.reserve(size_t(count));
    for (int k = head, n = 0; n < count; k = next[size_t(k)], ++n)
        kept.push_back(contour[size_t(k)]);
    contour.swap(kept);
    BeginWithOnCurvePoint(contour);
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

// The records of a crossing list with deletions made in place of erasures: each record
// keeps its index, the dead ones are skipped. The answers are those the list would
// give with the dead records erased (and every erasure handing the contour marks on
// as EraseRecord does), at a cost that does not grow with the list: neighbours are
// linked, partners are found by serial, and the contour ends between two records are
// counted in a tree.
class LiveRecords {
public:
    explicit LiveRecords(CrossingList& list) : m_list(list), m_n(int(list.size()))
    {
        m_alive.assign(size_t(m_n), 1);
        m_prev.resize(size_t(m_n));
        m_next.resize(size_t(m_n));
        for (int i = 0; i < m_n; ++i) {
            m_prev[size_t(i)] = i - 1;
            m_next[size_t(i)] = i + 1 < m_n ? i + 1 : -1;
        }
        m_first = m_n > 0 ? 0 : -1;
        m_last = m_n - 1;
        m_ends.assign(size_t(m_n) + 1, 0);
        for (int i = 0; i < m_n; ++i) {
            if (list[size_t(i)].IsContourEnd())
                AddEnd(i, 1);
        }
        // Records by serial: a record's partner is the first other live one of its serial.
        m_bySerial.resize(size_t(m_n));
        for (int i = 0; i < m_n; ++i)
            m_bySerial[size_t(i)] = {list[size_t(i)].serial, i};
        std::sort(m_bySerial.begin(), m_bySerial.end());
        m_serialAt.resize(size_t(m_n));
        for (int k = 0; k < m_n; ++k)
            m_serialAt[size_t(m_bySerial[size_t(k)].second)] = k;
    }

    bool Alive(int i) const { return m_alive[size_t(i)] != 0; }
    int Next(int i) const { return m_next[size_t(i)]; }
    int Previous(int i) const { return m_prev[size_t(i)]; }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    bool AnyDeleted() const { return m_deleted; }

    // The partner index as the list would hold it: as given until the first deletion,
    // then as LinkCrossingPartners links the list that is left.
    int Partner(int i) const
    {
        if (!m_deleted)
            return m_list[size_t(i)].partnerIndex;
        const int32_t serial = m_list[size_t(i)].serial;
        int k = m_serialAt[size_t(i)];
        while (k > 0 && m_bySerial[size_t(k) - 1].first == serial)
            --k;
        for (; k < m_n && m_bySerial[size_t(k)].first == serial; ++k) {
            const int j = m_bySerial[size_t(k)].second;
            if (j != i && Alive(j))
                return j;
        }
        return -1;
    }

    // Whether a live record in [lo, hi) carries the end flag.
    bool AnyEndIn(int lo, int hi) const { return EndsBefore(hi) - EndsBefore(lo) > 0; }

    // The live records from `from` on (towards `to`, which is at or after it) while at
    // most `limit` lie strictly between; false when more do.
    bool Within(int from, int to, int limit) const
    {
        if (from == to)
            return true;
        int between = 0;
        for (int k = Next(from); k != to; k = Next(k)) {
            if (k < 0 || ++between > limit)
                return false;
        }
        return true;
    }

    // Erases the records (each once, highest first) as they would be erased from the
    // list: a contour end mark goes to the record before, a start mark to the one
    // after. Returns the records erased.
    std::vector<int> Erase(std::vector<int> indices)
    {
        std::sort(indices.begin(), indices.end(), std::greater<int>());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (const int i : indices) {
            if (i < 0 || i >= m_n || !Alive(i))
                continue;
            const uint16_t flags = m_list[size_t(i)].flags;
            if ((flags & kPointContourEnd) && m_prev[size_t(i)] >= 0)
                SetEnd(m_prev[size_t(i)]);
            if ((flags & kPointContourStart) && m_next[size_t(i)] >= 0)
                m_list[size_t(m_next[size_t(i)])].flags |= kPointOnCurve | kPointContourStart;
            Kill(i);
        }
        return indices;
    }

    // Drops the dead records from the list.
    void Compact()
    {
        size_t to = 0;
        for (int i = 0; i < m_n; ++i) {
            if (Alive(i))
                m_list[to++] = std::move(m_list[size_t(i)]);
        }
        m_list.resize(to);
    }

    // Drops the record without handing its marks on.
    void Kill(int i)
    {
        if (!Alive(i))
            return;
        if (m_list[size_t(i)].IsContourEnd())
            AddEnd(i, -1);
        m_alive[size_t(i)] = 0;
        m_deleted = true;
        const int p = m_prev[size_t(i)], n = m_next[size_t(i)];
        (p >= 0 ? m_next[size_t(p)] : m_first) = n;
        (n >= 0 ? m_prev[size_t(n)] : m_last) = p;
    }

private:
    void SetEnd(int i)
    {
        if (!m_list[size_t(i)].IsContourEnd()) {
            m_list[size_t(i)].flags |= kPointContourEnd;
            AddEnd(i, 1);
        }
    }
    // A Fenwick tree of the live records with the end flag.
    void AddEnd(int i, int delta)
    {
        for (size_t k = size_t(i) + 1; k < m_ends.size(); k += k & (~k + 1))
            m_ends[k] += delta;
    }
    int EndsBefore(int i) const
    {
        int sum = 0;
        for (size_t k = size_t(i); k > 0; k -= k & (~k + 1))
            sum += m_ends[k];
        return sum;
    }

    CrossingList& m_list;
    int m_n;
    std::vector<uint8_t> m_alive;
    std::vector<int> m_prev, m_next;
    int m_first = -1, m_last = -1;
    bool m_deleted = false;
    std::vector<int> m_ends;
    std::vector<std::pair<int32_t, int>> m_bySerial;
    std::vector<int> m_serialAt;
};

} // namespace

void RemoveFlatLoops(CrossingList& list)
{
    LiveRecords live(list);
    const int n = int(list.size());
    // The contours as ListContours gives them, with the index of each record's: a
    // contour keeps its records' range, losing the dead ones, until none is left.
    std::vector<std::pair<int, int>> ranges = ListContours(list);
    std::vector<int> contourOf(size_t(n), 0);
    std::vector<int> liveCount(ranges.size(), 0);
    for (size_t c = 0; c < ranges.size(); ++c) {
        for (int i = ranges[c].first; i <= ranges[c].second; ++i)
            contourOf[size_t(i)] = int(c);
        liveCount[c] = ranges[c].second - ranges[c].first + 1;
    }
    std::vector<int> contours(ranges.size());   // the contours not emptied, in order
    for (size_t c = 0; c < contours.size(); ++c)
        contours[c] = int(c);
    auto bounds = [&](int contour) {
        int s = ranges[size_t(contour)].first, e = ranges[size_t(contour)].second;
        while (!live.Alive(s))
            ++s;
        while (!live.Alive(e))
            --e;
        return std::pair{s, e};
    };
    for (int c = int(contours.size()) - 1; c >= 0; --c) {
        if (c >= int(contours.size()))
            c = int(contours.size()) - 1;
        if (c < 0)
            break;
        const auto [s, e] = bounds(contours[size_t(c)]);
        std::vector<int> del;
        for (int b = e;; b = live.Previous(b)) {
            const int f = b == e ? s : live.Next(b);
            const CIntersectPoint& rb = list[size_t(b)];
            const CIntersectPoint& rf = list[size_t(f)];
            if (rb.IsCrossing() && rf.IsCrossing() && CoincideRecords(rb, rf, kLoopPoint)) {
                const int w = live.Partner(f), v = live.Partner(b);
                if (w >= 0 && v >= 0 && w < n && v < n && live.Alive(w) && live.Alive(v)) {
                    const int lo = std::min(v, w), hi = std::max(v, w);
                    std::vector<int> candidates;
                    bool take = !live.AnyEndIn(lo, hi);
                    if (take && live.Within(lo, hi, 3)) {
                        for (int k = lo; k != hi; k = live.Next(k))
                            candidates.push_back(k);
                        candidates.push_back(hi);
                    } else if (take) {
                        // The short way round: from lo back to the contour's start and
                        // from hi on to its end, at most three records besides them.
                        std::vector<int> back{lo}, on{hi};
                        for (int k = lo; !(list[size_t(k)].IsContourStart()) && take;) {
                            k = live.Previous(k);
                            if (k < 0)
                                break;   // no start before: the list's first record
                            back.push_back(k);
                            take = back.size() + on.size() <= 5;
                        }
                        for (int k = hi; !(list[size_t(k)].IsContourEnd()) && take;) {
                            k = live.Next(k);
                            if (k < 0)
                                break;   // no end after: the list's last record
                            on.push_back(k);
                            take = back.size() + on.size() <= 5;
                        }
                        candidates = back;
                        candidates.insert(candidates.end(), on.begin(), on.end());
                    }
                    if (take) {
                        std::vector<tagDBPOINT> pts;
                        for (int k : candidates)
                            pts.push_back({list[size_t(k)].x, list[size_t(k)].y});
                        if (IsFlat(pts)) {
                            del.push_back(f);
                            for (int k : candidates) {
                                if (k != v)
                                    del.push_back(k);
                            }
                        }
                    }
                }
            }
            if (b == s)
                break;
        }
        if (del.empty())
            continue;
        // A contour whose records all went is gone from the list, and the ones after
        // it move up.
        bool emptied = false;
        for (const int i : live.Erase(del))
            emptied = --liveCount[size_t(contourOf[size_t(i)])] == 0 || emptied;
        if (emptied)
            std::erase_if(contours, [&](int k) { return liveCount[size_t(k)] == 0; });
    }
    if (!live.AnyDeleted())
        return;
    // Contours left with one or two records enclose nothing.
    for (const int k : contours) {
        if (liveCount[size_t(k)] > 2)
            continue;
        for (int i = ranges[size_t(k)].first; i <= ranges[size_t(k)].second; ++i)
            live.Kill(i);
    }
    live.Compact();
    LinkCrossingPartners(list);
}

void MergeCoincidentOnCurveRecords(CrossingList& list, double tolerance)
{
    // Contour by contour from the last, each contour's records from its end to its
    // start. The kept records are written back to front at the list's end, each over
    // records already read (list[kept] is the record after the one looked at), and the
    // list is cut once at the end, rather than erased from record by record.
    size_t kept = list.size();
    int cursor = int(list.size()) - 1;
    while (cursor >= 0) {
        const int e = cursor;
        const int s = FindRecordContourStart(list, e);
        int last = e;
        if (e > s && list[size_t(e)].IsOnCurve() && list[size_t(s)].IsOnCurve()
            && CoincideRecords(list[size_t(e)], list[size_t(s)], tolerance) && !list[size_t(e)].IsCrossing()) {
            --last;   // the end repeats the start
            if (last > s)
                list[size_t(last)].flags |= kPointContourEnd;
        }
        const size_t contourEnd = kept;
        list[--kept] = list[size_t(last)];
        for (int a = last - 1; a >= s; --a) {
            CIntersectPoint ra = list[size_t(a)];
            CIntersectPoint& rn = list[kept];
            if (!ra.IsOnCurve() || !rn.IsOnCurve() || !CoincideRecords(ra, rn, tolerance)
                || (rn.IsCrossing() && ra.IsCrossing())) {
                list[--kept] = ra;
            } else if (rn.IsCrossing()) {
                if (ra.IsContourStart())
                    rn.flags |= kPointContourStart;   // ra goes
            } else {
                if (rn.IsContourEnd())
                    ra.flags |= kPointContourEnd;
                rn = ra;   // rn goes, ra takes its place
            }
        }
        if (contourEnd - kept < 3)
            kept = contourEnd;   // fewer than three records enclose nothing
        cursor = s - 1;
    }
    list.erase(list.begin(), list.begin() + std::ptrdiff_t(kept));
}

CrossingSearch BuildClassifiedCrossingList(const DBOutline& normalized, CrossingList& list,
                                           CrossingSerialCounter& serials, size_t maxCrossings)
{
    CrossingSearch found = CrossingSearch::None;
    {
        // Each list is dropped once the next is made from it: on a tangle of
        // self-crossing contours they run to millions of records.
        CrossingList second;
        {
            CrossingList first;
            found = CollectContourCrossingsUpTo(normalized, first, serials, maxCrossings);
            if (found == CrossingSearch::TooMany)
                return found;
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

namespace {

// Removes on-curve points that lie on the straight line between their two on-curve
// neighbours, exactly, contour by contour, until none is left.
void RemoveStraightRunPoints(std::vector<CGlyphPoint>& outline)
{
    std::vector<CGlyphPoint> out;
    out.reserve(outline.size());
    for (const auto& [s, e] : ContoursByEndFlag(outline)) {
        std::vector<CGlyphPoint> c(outline.begin() + s, outline.begin() + e + 1);
        for (bool again = true; again && c.size() >= 3;) {
            again = false;
            for (size_t k = 0; k < c.size() && c.size() >= 3; ++k) {
                const CGlyphPoint& p = c[(k + c.size() - 1) % c.size()];
                const CGlyphPoint& q = c[k];
                const CGlyphPoint& r = c[(k + 1) % c.size()];
                if (!p.IsOnCurve() || !q.IsOnCurve() || !r.IsOnCurve())
                    continue;
                const int64_t ux = q.x - p.x, uy = q.y - p.y, vx = r.x - q.x, vy = r.y - q.y;
                if (ux * vy - uy * vx != 0 || ux * vx + uy * vy <= 0)
                    continue;
                c.erase(c.begin() + ptrdiff_t(k));
                again = true;
                --k;
            }
        }
        if (c.size() < 3)
            continue;
        for (CGlyphPoint& p : c)
            p.flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
        c.front().flags |= kPointContourStart;
        c.back().flags |= kPointContourEnd;
        out.insert(out.end(), c.begin(), c.end());
    }
    outline.swap(out);
}

} // namespace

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
    std::vector<CGlyphPoint> markers, areas;
    areas.reserve(cleaned.size());
    for (const auto& [s, e] : ContoursByEndFlag(cleaned)) {
        if (s == e)
            markers.push_back(cleaned[size_t(s)]);
        else
            areas.insert(areas.end(), cleaned.begin() + s, cleaned.begin() + e + 1);
    }

    std::vector<CDBGlyphPoint> united;
    const NonZeroUnion u = UniteNonZero(areas, kMaxOverlapCrossings, united);
    if (u.result == NonZeroUnionResult::TooManyCrossings) {
        destination.insert(destination.end(), source.begin(), source.end());
        return kOverlapTooComplex;
    }
    if (u.result != NonZeroUnionResult::Done) {
        destination.insert(destination.end(), source.begin(), source.end());
        return kOverlapFailed;
    }

    std::vector<CGlyphPoint> result;
    result.reserve(united.size() + markers.size());
    for (const CDBGlyphPoint& p : united)
        result.emplace_back(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), uint16_t(p.flags & 0xFFFFu));
    RemoveDegenerateOffCurvePoints(result);
    RemoveDuplicateOnCurvePoints(result);
    RemoveStraightRunPoints(result);
    if (!(result == areas) && !OutlinesFillAlike(areas, result)) {
        destination.insert(destination.end(), source.begin(), source.end());
        return kOverlapFailed;
    }
    result.insert(result.end(), markers.begin(), markers.end());
    destination.insert(destination.end(), result.begin(), result.end());

    if (u.cut)
        return kOverlapChanged;
    return result.size() != cleanedCount ? kOverlapChanged : kOverlapUnchanged;
}

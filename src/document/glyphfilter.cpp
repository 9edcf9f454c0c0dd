#include "document/glyphfilter.h"

#include "platform/codepage932.h"
#include "platform/host.h"
#include "platform/pluginlibrary.h"

namespace {

// One contour of an outline: points [first, last]; complete when its last point
// carries the end mark.
struct FilterContourSpan {
    size_t first = 0;
    size_t last = 0;
    bool complete = false;
};

// The contours in order. A point before the first contour start is a contour of its
// own that is never complete. A contour runs from its start to the first later point
// with the end mark; a start met before that end leaves it unfinished.
std::vector<FilterContourSpan> SplitFilterContours(const std::vector<CGlyphPoint>& points)
{
    std::vector<FilterContourSpan> spans;
    size_t i = 0;
    while (i < points.size()) {
        FilterContourSpan span;
        span.first = i;
        size_t j = i;
        if (points[i].IsContourStart()) {
            j = i + 1;
            while (j < points.size() && !points[j].IsContourEnd() && !points[j].IsContourStart())
                ++j;
            if (j < points.size() && points[j].IsContourEnd() && !points[j].IsContourStart()) {
                span.last = j;
                span.complete = true;
                spans.push_back(span);
                i = j + 1;
                continue;
            }
            span.last = j - 1;
        } else {
            // Stray points up to the next start.
            while (j + 1 < points.size() && !points[j + 1].IsContourStart())
                ++j;
            span.last = j;
        }
        spans.push_back(span);
        i = span.last + 1;
    }
    return spans;
}

int16_t ImpliedMidpoint(int16_t a, int16_t b)
{
    return int16_t((int32_t(a) + int32_t(b)) / 2);
}

} // namespace

std::vector<CGlyphPoint> RotateContoursToOnCurveStart(const std::vector<CGlyphPoint>& points)
{
    std::vector<CGlyphPoint> out;
    out.reserve(points.size() + 4);
    for (const FilterContourSpan& span : SplitFilterContours(points)) {
        if (!span.complete || span.last - span.first < 2 || points[span.first].IsOnCurve()) {
            out.insert(out.end(), points.begin() + std::ptrdiff_t(span.first),
                       points.begin() + std::ptrdiff_t(span.last) + 1);
            continue;
        }
        const size_t n = span.last - span.first + 1;
        constexpr uint16_t kContourMarks = kPointContourStart | kPointContourEnd;
        std::vector<CGlyphPoint> ring;
        ring.reserve(n + 1);
        size_t onCurve = n;
        for (size_t k = 0; k < n; ++k) {
            if (points[span.first + k].IsOnCurve()) {
                onCurve = k;
                break;
            }
        }
        if (onCurve < n) {
            for (size_t k = 0; k < n; ++k)
                ring.push_back(points[span.first + (onCurve + k) % n]);
        } else {
            // Every point off the curve: the curve passes through the midpoint of the
            // last and the first.
            const CGlyphPoint& a = points[span.last];
            const CGlyphPoint& b = points[span.first];
            ring.emplace_back(ImpliedMidpoint(a.x, b.x), ImpliedMidpoint(a.y, b.y), kPointOnCurve);
            for (size_t k = 0; k < n; ++k)
                ring.push_back(points[span.first + k]);
        }
        for (CGlyphPoint& p : ring)
            p.flags = uint16_t(p.flags & ~kContourMarks);
        ring.front().flags |= kPointContourStart;
        ring.back().flags |= kPointContourEnd;
        out.insert(out.end(), ring.begin(), ring.end());
    }
    return out;
}

KvFilterPacking PackFilterOutline(const std::vector<CGlyphPoint>& input, bool withSelection)
{
    const std::vector<CGlyphPoint> points = RotateContoursToOnCurveStart(input);
    KvFilterPacking packing;
    packing.sent.reserve(points.size());
    for (const FilterContourSpan& span : SplitFilterContours(points)) {
        // Fewer than three points, or no end yet: kept out of the run.
        if (!span.complete || span.last - span.first < 2) {
            packing.kept.insert(packing.kept.end(), points.begin() + std::ptrdiff_t(span.first),
                                points.begin() + std::ptrdiff_t(span.last) + 1);
            continue;
        }
        for (size_t i = span.first; i <= span.last; ++i) {
            const CGlyphPoint& p = points[i];
            uint16_t flags = i == span.first ? uint16_t(FLT_PT_START | FLT_PT_ONCURVE) : uint16_t(0);
            if (p.IsOnCurve())
                flags |= FLT_PT_ONCURVE;
            if (withSelection && p.IsSelected())
                flags |= FLT_PT_SELECTED;
            packing.sent.push_back(FLT_POINT{p.x, p.y, flags});
        }
    }
    return packing;
}

std::vector<FLT_POINT> PackFilterPoints(const std::vector<CGlyphPoint>& points, bool withSelection)
{
    return PackFilterOutline(points, withSelection).sent;
}

bool IsFilterResultUsable(const FLT_POINT* points, int count)
{
    if (!points || count < 3)
        return false;
    // The first point starts a contour whatever its flags; each later start, and the
    // last point, must lie at least two positions after the current start.
    int start = 0;
    for (int i = 1; i < count; ++i) {
        if ((points[i].flags & FLT_PT_START) || i == count - 1) {
            if (i - start < 2)
                return false;
            start = i;
        }
    }
    return true;
}

std::vector<CGlyphPoint> UnpackFilterPoints(const FLT_POINT* points, int count, bool withSelection)
{
    std::vector<CGlyphPoint> out;
    if (!points || count <= 0)
        return out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const FLT_POINT& r = points[i];
        uint16_t flags = 0;
        if (i == 0) {
            flags = kPointContourStart | kPointOnCurve;
        } else {
            if (r.flags & FLT_PT_START) {
                out.back().flags |= kPointContourEnd;
                flags = kPointContourStart | kPointOnCurve;
            }
            if (r.flags & FLT_PT_ONCURVE)
                flags |= kPointOnCurve;
        }
        if (withSelection && (r.flags & FLT_PT_SELECTED))
            flags |= kPointSelected;
        out.emplace_back(r.x, r.y, flags);
    }
    out.back().flags |= kPointContourEnd;
    return out;
}

void ShowFilterErrorMessage(const PluginLibrary& library)
{
    if (!library.GetLastErrorMessage())
        return;
    const char* message = library.GetLastErrorMessage()();
    if (!message || !*message)
        return;
    CurrentHost().MessageBox(Cp932ToUnicodeLossy(QByteArrayView(message)), KvHost::Buttons::Ok,
                             KvHost::Icon::Warning);
}

KvFilterOutcome ConvertOutlineWithFilter(const PluginLibrary& library, const KvFilterMetrics& m,
                                         std::vector<CGlyphPoint>& points, bool withSelection)
{
    if (!library.IsLoaded() || !library.Convert())
        return KvFilterOutcome::NotRun;
    const KvFilterPacking packing = PackFilterOutline(points, withSelection);
    FLT_POINT* result = nullptr;
    int resultCount = 0;
    if (library.Convert()(m.unitsPerEm, m.ascent, m.descent, m.advance,
                          packing.sent.empty() ? nullptr : packing.sent.data(), int(packing.sent.size()), &result,
                          &resultCount)
        == 0) {
        ShowFilterErrorMessage(library);
        return KvFilterOutcome::Failed;
    }
    if (resultCount < 0 || !IsFilterResultUsable(result, resultCount))
        return KvFilterOutcome::Dropped;
    // Copied before the filter frees its array (on its next run or its shutdown).
    std::vector<CGlyphPoint> outline = UnpackFilterPoints(result, resultCount, withSelection);
    outline.insert(outline.end(), packing.kept.begin(), packing.kept.end());
    points = std::move(outline);
    return KvFilterOutcome::Applied;
}

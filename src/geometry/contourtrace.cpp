#include "geometry/contourtrace.h"

#include <new>
#include <unordered_map>

namespace {

// The eight step directions: code 1..8 → (dx, drow) and the neighbour's mask bit.
struct Direction {
    int dx;
    int drow;
    uint16_t bit;
};
constexpr Direction kDirections[9] = {
    {0, 0, 0},
    {0, +1, kMaskAbove},     {-1, +1, kMaskAboveLeft}, {-1, 0, kMaskLeft},  {-1, -1, kMaskBelowLeft},
    {0, -1, kMaskBelow},     {+1, -1, kMaskBelowRight}, {+1, 0, kMaskRight}, {+1, +1, kMaskAboveRight},
};

// Directions counted cyclically in 1..8.
constexpr int Wrap(int d) { return ((d - 1) % 8 + 8) % 8 + 1; }

// Does the mask let a boundary start here? Each pattern is a black pixel whose left
// neighbour is white, in one of the configurations where a boundary leaves it.
bool IsStartMask(uint16_t m)
{
    return (m & 0x1C7) == 0x041 || (m & 0x1A7) == 0x021 || (m & 0x197) == 0x011 || (m & 0x1C1) == 0x141 ||
           ((m & 0x121) == 0x121 && (m & 0x080) == 0) || (m & 0x093) == 0x013;
}

// The longest side whose coordinates still fit the 16-bit points of a contour.
constexpr int kMaxTraceSide = 32767;

} // namespace

bool CFontBmpInfo::BuildNeighbourMasks(const MonoBitmapView& picture)
{
    m_masks.clear();
    const size_t count = size_t(m_width) * size_t(m_height);
    try {
        m_masks.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int w = m_width;
    const int h = m_height;
    auto black = [&](int x, int row) { return x >= 0 && x < w && row >= 0 && row < h && picture.IsBlack(x, row); };
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            uint16_t m = 0;
            if (black(x, row))
                m |= kMaskSelf;
            for (int d = 1; d <= 8; ++d)
                if (black(x + kDirections[d].dx, row + kDirections[d].drow))
                    m |= kDirections[d].bit;
            m_masks[size_t(row) * size_t(w) + size_t(x)] = m;
        }
    }
    m_scan = 0;
    return true;
}

int64_t CFontBmpInfo::FindStartPixel()
{
    const int64_t count = int64_t(m_masks.size());
    for (; m_scan < count; ++m_scan) {
        uint16_t& m = m_masks[size_t(m_scan)];
        if (m & kMaskVisited)
            continue;
        m |= kMaskVisited;
        if (IsStartMask(m))
            return m_scan++;
    }
    return -1;
}

int CFontBmpInfo::NextDirection(uint16_t mask, int state) const
{
    if (state == 0) {
        for (int d : {2, 1, 8})
            if (mask & kDirections[d].bit)
                return d;
        return -1;
    }
    for (int offset : {+2, +1, 0, -1, -2, -3}) {
        const int d = Wrap(state + offset);
        if (mask & kDirections[d].bit)
            return d;
    }
    return Wrap(state - 4);   // the way back
}

int64_t CFontBmpInfo::Neighbour(int64_t pixel, int direction) const
{
    return pixel + kDirections[direction].dx + int64_t(kDirections[direction].drow) * m_width;
}

int64_t CFontBmpInfo::NextBoundaryStep(int64_t pixel, int& state) const
{
    const int d = NextDirection(m_masks[size_t(pixel)], state);
    if (d < 0)
        return -1;
    state = d;
    return Neighbour(pixel, d);
}

void CFontBmpInfo::TraceAllContours(bool progress, const std::function<void()>& pump)
{
    // Contours are kept apart while tracing so that one traced twice from two starts
    // can be dropped without moving the others; they are joined at the end.
    struct Contour {
        std::vector<CGlyphPoint> points;
        bool removed = false;
    };
    std::vector<Contour> contours;
    std::unordered_map<int64_t, size_t> startOf;   // start pixel → contour
    m_raw.clear();
    const int w = m_width;
    auto point = [w](int64_t pixel, uint16_t flags) {
        return CGlyphPoint(int16_t(pixel % w), int16_t(pixel / w), flags);
    };
    // Steps are counted over the whole trace, not per contour: a picture of many
    // small specks must let events through (and a cancel act) as often as one long
    // boundary does.
    uint32_t steps = 0;
    for (;;) {
        const int64_t start = FindStartPixel();
        if (start < 0)
            break;
        m_masks[size_t(start)] |= kMaskStart;
        startOf[start] = contours.size();
        contours.push_back({});
        Contour& current = contours.back();
        current.points.push_back(point(start, kPointOnCurve | kPointContourStart));
        int state = 0;
        int64_t pixel = start;
        for (;;) {
            if (m_cancel)
                return;   // the partial contours are discarded by the caller
            if (progress && ++steps % 100 == 0 && pump)
                pump();
            const int64_t next = NextBoundaryStep(pixel, state);
            if (next < 0)
                break;
            if (m_observer)
                m_observer->DrawTraceStep(int(pixel % w), int(pixel / w), int(next % w), int(next / w));
            if (next == start)
                break;
            if (m_masks[size_t(next)] & kMaskStart) {
                // An earlier contour started here: when it went on the way this one
                // will, it is the same boundary traced from another start.
                int lookState = state;
                const int64_t after = NextBoundaryStep(next, lookState);
                const auto found = startOf.find(next);
                if (after >= 0 && found != startOf.end()) {
                    Contour& earlier = contours[found->second];
                    if (!earlier.removed && earlier.points.size() > 1 &&
                        earlier.points[1].x == int16_t(after % w) && earlier.points[1].y == int16_t(after / w)) {
                        earlier.removed = true;
                        earlier.points.clear();
                        earlier.points.shrink_to_fit();
                        startOf.erase(found);
                    }
                }
            }
            m_masks[size_t(next)] |= kMaskVisited;
            current.points.push_back(point(next, kPointOnCurve));
            pixel = next;
        }
        current.points.back().flags |= kPointContourEnd;
    }
    for (const Contour& c : contours)
        if (!c.removed)
            m_raw.insert(m_raw.end(), c.points.begin(), c.points.end());
}

void CFontBmpInfo::DropShortContours()
{
    m_kept.clear();
    size_t contourStart = 0;
    auto dropIfShort = [&] {
        if (m_kept.size() - contourStart < 3)
            m_kept.resize(contourStart);
    };
    for (const CGlyphPoint& p : m_raw) {
        if (p.IsContourStart()) {
            dropIfShort();
            contourStart = m_kept.size();
        }
        m_kept.push_back(p);
    }
    dropIfShort();
}

bool CFontBmpInfo::TraceContours(const MonoBitmapView& picture, bool progress, const std::function<void()>& pump)
{
    m_cancel = false;
    m_width = picture.width;
    m_height = picture.height;
    m_kept.clear();
    m_raw.clear();
    if (m_width == 0 || m_height == 0 || m_width < 0 || m_height < 0 || m_width > kMaxTraceSide ||
        m_height > kMaxTraceSide || uint64_t(m_width) * uint64_t(m_height) > kMaxImagePixels || !picture.bits) {
        // An empty picture has no contours; one beyond the 16-bit coordinates of the
        // points, over the pixel budget (or without bits) cannot be traced.
        const bool empty = (m_width == 0 || m_height == 0) && m_width >= 0 && m_height >= 0;
        m_masks.clear();
        m_width = m_height = 0;
        return empty;
    }
    if (!BuildNeighbourMasks(picture))
        return false;
    TraceAllContours(progress, pump);
    if (m_cancel)
        return false;
    DropShortContours();
    return true;
}

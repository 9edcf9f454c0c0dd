#include "geometry/contourtrace.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// Reverses the bit order inside each byte of the value.
constexpr uint64_t ReverseBitsInBytes(uint64_t v)
{
    v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
    v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
    return ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// The longest side whose coordinates still fit the 16-bit points of a contour.
constexpr int kMaxTraceSide = 32767;

} // namespace

bool CFontBmpInfo::BuildNeighbourMasks(const MonoBitmapView& picture)
{
    const int w = m_width;
    const int h = m_height;
    m_rowWords = (size_t(w) + 2 + kWordBits - 1) / kWordBits;
    const size_t planeWords = m_rowWords * (size_t(h) + 2);
    try {
        m_black.assign(planeWords, 0);
        m_visited.assign(planeWords, 0);
        m_starts.assign(planeWords, 0);
    } catch (const std::bad_alloc&) {
        m_black.clear();
        m_visited.clear();
        m_starts.clear();
        return false;
    }
    // The picture's rows hold the leftmost pixel in a byte's top bit; the planes hold
    // it in a word's lowest bit, so that a shift by one moves to the next pixel.
    const size_t rowBytes = (size_t(w) + 7) / 8;
    const size_t sourceWords = (size_t(w) + kWordBits - 1) / kWordBits;
    const Word invert = picture.blackBit == 0 ? ~Word(0) : 0;
    const Word lastMask = w % kWordBits == 0 ? ~Word(0) : (Word(1) << (w % kWordBits)) - 1;
    for (int row = 0; row < h; ++row) {
        const uint8_t* source = picture.bits + size_t(row) * picture.stride;
        Word* target = m_black.data() + (size_t(row) + 1) * m_rowWords;
        for (size_t k = 0; k < sourceWords; ++k) {
            const size_t first = k * 8;
            const size_t count = std::min<size_t>(8, rowBytes - first);
            Word u = 0;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&u, source + first, count);
                u = ReverseBitsInBytes(u);
            } else {
                for (size_t i = 0; i < count; ++i)
                    u |= Word(ReverseBitsInBytes(source[first + i])) << (8 * i);
            }
            u ^= invert;
            if (k + 1 == sourceWords)
                u &= lastMask;
            target[k] |= u << 1;
            if (k + 1 < m_rowWords)
                target[k + 1] |= u >> (kWordBits - 1);
        }
    }
    m_scan = 0;
    return true;
}

uint16_t CFontBmpInfo::NeighbourMask(size_t bit) const
{
    const size_t rowBits = m_rowWords * kWordBits;
    // Pixels x - 1, x, x + 1 of the row holding the given bit as the low three bits.
    // They may straddle two words, but never the end of a padded row.
    auto three = [this](size_t from) {
        const size_t word = from / kWordBits;
        const unsigned offset = unsigned(from % kWordBits);
        Word v = m_black[word] >> offset;
        if (offset > unsigned(kWordBits - 3))
            v |= m_black[word + 1] << (kWordBits - offset);
        return unsigned(v & 7);
    };
    const unsigned below = three(bit - rowBits - 1);
    const unsigned same = three(bit - 1);
    const unsigned above = three(bit + rowBits - 1);
    uint16_t m = 0;
    if (same & 2)
        m |= kMaskSelf;
    if (below & 2)
        m |= kMaskBelow;
    if (below & 4)
        m |= kMaskBelowRight;
    if (same & 4)
        m |= kMaskRight;
    if (above & 4)
        m |= kMaskAboveRight;
    if (above & 2)
        m |= kMaskAbove;
    if (above & 1)
        m |= kMaskAboveLeft;
    if (same & 1)
        m |= kMaskLeft;
    if (below & 1)
        m |= kMaskBelowLeft;
    return m;
}

void CFontBmpInfo::KeepOnlyKeptContours()
{
    std::vector<Word>().swap(m_black);
    std::vector<Word>().swap(m_visited);
    std::vector<Word>().swap(m_starts);
    std::vector<CGlyphPoint>().swap(m_raw);
    m_rowWords = 0;
}

uint16_t CFontBmpInfo::Mask(int x, int row) const
{
    const int64_t pixel = int64_t(row) * m_width + x;
    const size_t bit = PaddedBit(pixel);
    uint16_t m = NeighbourMask(bit);
    if (pixel < m_scan || TestBit(m_visited, bit))
        m |= kMaskVisited;
    if (TestBit(m_starts, bit))
        m |= kMaskStart;
    return m;
}

int64_t CFontBmpInfo::FindStartPixel()
{
    // Every start pattern is a black pixel whose left neighbour is white: the words
    // give those at once, and only they need their whole neighbourhood read.
    const int64_t count = int64_t(m_width) * m_height;
    while (m_scan < count) {
        const int row = int(m_scan / m_width);
        const int fromX = int(m_scan - int64_t(row) * m_width);
        const size_t rowStart = (size_t(row) + 1) * m_rowWords;
        const Word* black = m_black.data() + rowStart;
        const Word* visited = m_visited.data() + rowStart;
        const size_t fromBit = size_t(fromX) + 1;
        for (size_t k = fromBit / kWordBits; k < m_rowWords; ++k) {
            const Word leftBlack = (black[k] << 1) | (k > 0 ? black[k - 1] >> (kWordBits - 1) : 0);
            Word candidates = black[k] & ~leftBlack & ~visited[k];
            if (k == fromBit / kWordBits)
                candidates &= ~Word(0) << (fromBit % kWordBits);
            while (candidates) {
                const size_t bit = k * kWordBits + size_t(std::countr_zero(candidates));
                candidates &= candidates - 1;
                if (IsStartMask(NeighbourMask(rowStart * kWordBits + bit))) {
                    const int64_t pixel = int64_t(row) * m_width + int64_t(bit) - 1;
                    SetBit(m_visited, rowStart * kWordBits + bit);
                    m_scan = pixel + 1;
                    return pixel;
                }
            }
        }
        m_scan = int64_t(row + 1) * m_width;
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
    const int d = NextDirection(NeighbourMask(PaddedBit(pixel)), state);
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
        SetBit(m_starts, PaddedBit(start));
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
            const size_t nextBit = PaddedBit(next);
            if (TestBit(m_starts, nextBit)) {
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
            SetBit(m_visited, nextBit);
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
        m_black.clear();
        m_visited.clear();
        m_starts.clear();
        m_rowWords = 0;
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

#pragma once
// The outline of one glyph of the document's glyph store. A glyph read from the font
// file keeps its points in the document's point arena, one block beside the others,
// so that decoding a whole font makes no allocation per glyph; an outline committed
// from an edit window (or assigned in any other way) has storage of its own. Either
// way the points are read-only here: an edit replaces the whole outline.
//
// A copy of an outline in the arena shares its block, which is valid until the
// document's arena is reset (when another font is opened into the document); undo
// snapshots and edit windows hold plain point arrays and never point into it.

#include "geometry/glyphpoint.h"
#include "platform/largebuffer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

class GlyphPoints {
public:
    using value_type = CGlyphPoint;
    using size_type = size_t;
    using const_iterator = const CGlyphPoint*;
    using iterator = const CGlyphPoint*;

    GlyphPoints() = default;
    GlyphPoints(std::vector<CGlyphPoint> points) : m_own(std::move(points)) {}   // NOLINT: an outline is its points
    GlyphPoints(std::initializer_list<CGlyphPoint> points) : m_own(points) {}

    // Storage of its own holding these points.
    GlyphPoints& operator=(const std::vector<CGlyphPoint>& points);
    GlyphPoints& operator=(std::vector<CGlyphPoint>&& points);
    GlyphPoints& operator=(std::initializer_list<CGlyphPoint> points);
    // A copy of points in a block of arena.
    void AssignInArena(LargeBufferArena& arena, std::span<const CGlyphPoint> points);
    // Points that already lie in the document's arena (decoded there), shared as they are.
    void AssignArenaBlock(std::span<const CGlyphPoint> points);
    void clear();

    size_t size() const { return m_arenaData ? m_arenaSize : m_own.size(); }
    bool empty() const { return size() == 0; }
    const CGlyphPoint* data() const { return m_arenaData ? m_arenaData : m_own.data(); }
    const CGlyphPoint* begin() const { return data(); }
    const CGlyphPoint* end() const { return data() + size(); }
    const CGlyphPoint& operator[](size_t i) const { return data()[i]; }
    std::span<const CGlyphPoint> Span() const { return {data(), size()}; }
    operator std::span<const CGlyphPoint>() const { return Span(); }   // NOLINT: an outline is its points
    std::vector<CGlyphPoint> ToVector() const { return {begin(), end()}; }
    bool InArena() const { return m_arenaData != nullptr; }

    friend bool operator==(const GlyphPoints& a, const GlyphPoints& b);
    friend bool operator==(const GlyphPoints& a, const std::vector<CGlyphPoint>& b);

private:
    const CGlyphPoint* m_arenaData = nullptr;   // the block in the arena; none for own storage
    size_t m_arenaSize = 0;
    std::vector<CGlyphPoint> m_own;
};

// How large the first buffer of a font's point arena is made, from its glyf table's
// length: decoded points take six bytes where the file packs them into one to three,
// and buffer space not touched costs no memory.
inline constexpr size_t PointArenaSizeForGlyf(size_t glyfLength)
{
    return glyfLength > (size_t(1) << 36) ? size_t(1) << 38 : 3 * glyfLength;
}

/*
 * Switches an outline between points it owns in a vector and a block in an arena that it merely
 * refers to. A non-null m_arenaData decides which of the two readers see, so each assignment here
 * fills one side and resets the other.
 */
#include "document/glyphpoints.h"

#include <algorithm>
#include <cstring>

GlyphPoints& GlyphPoints::operator=(const std::vector<CGlyphPoint>& points)
{
    m_own = points;
    // While this pointer is set, size() and data() ignore m_own, and the new points would stay
    // hidden.
    m_arenaData = nullptr;
    m_arenaSize = 0;
    return *this;
}

GlyphPoints& GlyphPoints::operator=(std::vector<CGlyphPoint>&& points)
{
    m_own = std::move(points);
    m_arenaData = nullptr;
    m_arenaSize = 0;
    return *this;
}

GlyphPoints& GlyphPoints::operator=(std::initializer_list<CGlyphPoint> points)
{
    m_own.assign(points);
    m_arenaData = nullptr;
    m_arenaSize = 0;
    return *this;
}

void GlyphPoints::AssignInArena(LargeBufferArena& arena, std::span<const CGlyphPoint> points)
{
    // Frees m_own before the copy below, so points must not view this object's own vector.
    clear();
    if (points.empty())
        return;
    void* block = arena.Allocate(points.size_bytes(), alignof(CGlyphPoint));
    std::memcpy(block, points.data(), points.size_bytes());
    m_arenaData = static_cast<const CGlyphPoint*>(block);
    m_arenaSize = points.size();
}

void GlyphPoints::AssignArenaBlock(std::span<const CGlyphPoint> points)
{
    clear();
    if (points.empty())
        return;
    m_arenaData = points.data();
    m_arenaSize = points.size();
}

void GlyphPoints::clear()
{
    // Own storage is given back: a glyph cleared to be read again goes to the arena.
    std::vector<CGlyphPoint>().swap(m_own);
    m_arenaData = nullptr;
    m_arenaSize = 0;
}

bool operator==(const GlyphPoints& a, const GlyphPoints& b)
{
    // Lengths count too, and storage does not: an arena outline equals an owned one with equal
    // points.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const GlyphPoints& a, const std::vector<CGlyphPoint>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

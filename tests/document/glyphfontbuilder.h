#pragma once
// Small fonts whose glyf the tests write point by point: simple glyphs from
// contours, composite glyphs from component records, laid out with loca, hmtx (one
// side bearing per glyph) and a cmap that maps 'A', 'B', ... to glyphs 1, 2, ...

#include "testfontbuilder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace glyphfont {

using testfont::Bytes;

struct Pt {
    int16_t x;
    int16_t y;
    bool on;
};
using Contour = std::vector<Pt>;
// The point kinds, as contours are listed: {x, y, on}.
inline constexpr bool on = true;
inline constexpr bool off = false;

inline void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}

// A simple glyph: flags without repeats, every coordinate a 16-bit delta. The header's
// xMin is given (the outline is placed at the hmtx side bearing from it); the other
// box values are 0. endPts replaces the end points the contours give.
inline Bytes SimpleGlyph(const std::vector<Contour>& contours, int16_t xMin = 0,
                         std::optional<std::vector<uint16_t>> endPts = std::nullopt,
                         const Bytes& instructions = {})
{
    Bytes b;
    Put16(b, uint16_t(endPts ? endPts->size() : contours.size()));
    Put16(b, uint16_t(xMin));
    for (int i = 0; i < 3; ++i)
        Put16(b, 0);
    std::vector<uint16_t> ends;
    int n = 0;
    for (const Contour& c : contours) {
        n += int(c.size());
        ends.push_back(uint16_t(n - 1));
    }
    if (endPts)
        ends = *endPts;
    for (uint16_t e : ends)
        Put16(b, e);
    Put16(b, uint16_t(instructions.size()));
    b.insert(b.end(), instructions.begin(), instructions.end());
    for (const Contour& c : contours)
        for (const Pt& p : c)
            b.push_back(p.on ? 0x01 : 0x00);
    int16_t prev = 0;
    for (const Contour& c : contours)
        for (const Pt& p : c) {
            Put16(b, uint16_t(p.x - prev));
            prev = p.x;
        }
    prev = 0;
    for (const Contour& c : contours)
        for (const Pt& p : c) {
            Put16(b, uint16_t(p.y - prev));
            prev = p.y;
        }
    return b;
}

struct Component {
    uint16_t glyph;
    int16_t dx = 0;
    int16_t dy = 0;
    uint16_t flags = 0x0001 | 0x0002;      // arguments are 16-bit x and y offsets
    std::vector<int16_t> transform = {};   // 1, 2 or 4 values of 2.14; the flag follows the count
};

// A composite glyph; MORE_COMPONENTS is set on every component but the last. With
// instructions, WE_HAVE_INSTRUCTIONS is set on the last one and the program follows.
inline Bytes CompositeGlyph(const std::vector<Component>& components, int16_t xMin = 0,
                            std::optional<Bytes> instructions = std::nullopt)
{
    Bytes b;
    Put16(b, 0xFFFF);   // numberOfContours -1
    Put16(b, uint16_t(xMin));
    for (int i = 0; i < 3; ++i)
        Put16(b, 0);
    for (size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        uint16_t flags = c.flags;
        if (c.transform.size() == 1)
            flags |= 0x0008;
        else if (c.transform.size() == 2)
            flags |= 0x0040;
        else if (c.transform.size() == 4)
            flags |= 0x0080;
        if (i + 1 < components.size())
            flags |= 0x0020;
        else if (instructions)
            flags |= 0x0100;
        Put16(b, flags);
        Put16(b, c.glyph);
        if (flags & 0x0001) {
            Put16(b, uint16_t(c.dx));
            Put16(b, uint16_t(c.dy));
        } else {
            b.push_back(uint8_t(int8_t(c.dx)));
            b.push_back(uint8_t(int8_t(c.dy)));
        }
        for (int16_t t : c.transform)
            Put16(b, uint16_t(t));
    }
    if (instructions) {
        Put16(b, uint16_t(instructions->size()));
        b.insert(b.end(), instructions->begin(), instructions->end());
    }
    return b;
}

// hmtx with one long metric per glyph: advance 1000, the given side bearing.
inline Bytes HmtxWithSideBearings(const std::vector<int16_t>& lsbs)
{
    Bytes b;
    for (int16_t lsb : lsbs) {
        Put16(b, 1000);
        Put16(b, uint16_t(lsb));
    }
    return b;
}

// The tables of a font whose glyph i is glyphs[i] (an empty entry: no data) with side
// bearing lsbs[i] (0 when not given). Glyph data are padded to 4 bytes; loca is long
// unless indexToLocFormat is 0. 'A' + i - 1 maps to glyph i.
inline std::vector<testfont::Table> GlyphFontTables(const std::vector<Bytes>& glyphs, std::vector<int16_t> lsbs = {},
                                                    int16_t indexToLocFormat = 1)
{
    using namespace testfont;
    const uint16_t numGlyphs = uint16_t(glyphs.size());
    lsbs.resize(numGlyphs, 0);
    Bytes glyf;
    Bytes loca;
    auto putOffset = [&](size_t offset) {
        if (indexToLocFormat == 0)
            Put16(loca, uint16_t(offset / 2));
        else
            Put32(loca, uint32_t(offset));
    };
    for (const Bytes& g : glyphs) {
        putOffset(glyf.size());
        glyf.insert(glyf.end(), g.begin(), g.end());
        while (glyf.size() % 4 != 0)
            glyf.push_back(0);
    }
    putOffset(glyf.size());
    return {
        {Tag("cmap"), Cmap({{3, 1, CmapFormat4(0x41, uint16_t(numGlyphs - 1))}})},
        {Tag("glyf"), glyf},
        {Tag("head"), Head(indexToLocFormat)},
        {Tag("hhea"), Hhea(numGlyphs)},
        {Tag("hmtx"), HmtxWithSideBearings(lsbs)},
        {Tag("loca"), loca},
        {Tag("maxp"), Maxp(numGlyphs)},
    };
}

inline Bytes GlyphFont(const std::vector<Bytes>& glyphs, std::vector<int16_t> lsbs = {}, int16_t indexToLocFormat = 1)
{
    return testfont::BuildSfnt(GlyphFontTables(glyphs, std::move(lsbs), indexToLocFormat));
}

} // namespace glyphfont

#pragma once
// EBLC and EBDT tables built byte by byte by the tests (not by the program's writer):
// strikes of index subtables in any of the five index formats, with images in image
// formats 1, 2, 5, 6 and 7. Together with testfontbuilder.h's tables they make small
// fonts FreeType renders, so the program's reading is checked against it; what a
// fresh document reads back from a saved font checks the program's writing.

#include "testfontbuilder.h"

#include "document/kanveldoc.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace bitmapfont {

using testfont::Bytes;

struct Glyph {
    uint16_t id = 0;
    int width = 0, height = 0, bearingX = 0, bearingY = 0, advance = 0;
    std::vector<uint8_t> pixels;   // width x height, one byte per pixel, row after row

    // A glyph with a pattern of its id in it.
    static Glyph Pattern(uint16_t id, int width, int height, int bearingX, int bearingY, int advance)
    {
        Glyph g{id, width, height, bearingX, bearingY, advance, {}};
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                g.pixels.push_back(uint8_t(((r * 3 + c * 5 + id) % 7) < 3 || r == c));
        return g;
    }
};

struct SubTable {
    uint16_t indexFormat = 1;
    uint16_t imageFormat = 7;
    uint16_t first = 0, last = 0;
    std::vector<Glyph> glyphs;   // the glyphs with images, ascending; formats 2 and 5: all of one size and metrics
};

struct Strike {
    uint8_t ppem = 16;
    int8_t flags = 1;
    std::vector<SubTable> subTables;
    // The strike's line metrics (ascender, descender); unset: ppem - ppem / 8 and -(ppem / 8).
    std::optional<std::pair<int8_t, int8_t>> lineMetrics = std::nullopt;
    // Bits per pixel the strike declares (its images are still written one bit deep).
    uint8_t bitDepth = 1;
};

inline void AppendBits(Bytes& out, const Glyph& g, bool bitAligned)
{
    if (bitAligned) {
        Bytes bits(size_t((g.width * g.height + 7) / 8), 0);
        for (size_t i = 0; i < g.pixels.size(); ++i)
            if (g.pixels[i])
                bits[i / 8] |= uint8_t(0x80 >> (i % 8));
        out.insert(out.end(), bits.begin(), bits.end());
        return;
    }
    const int rowBytes = (g.width + 7) / 8;
    for (int r = 0; r < g.height; ++r) {
        Bytes row(size_t(rowBytes), 0);
        for (int c = 0; c < g.width; ++c)
            if (g.pixels[size_t(r * g.width + c)])
                row[size_t(c / 8)] |= uint8_t(0x80 >> (c % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

inline Bytes BigMetrics(const Glyph& g, int ppem)
{
    return {uint8_t(g.height), uint8_t(g.width), uint8_t(int8_t(g.bearingX)), uint8_t(int8_t(g.bearingY)),
            uint8_t(g.advance), uint8_t(int8_t(-(g.width / 2))), 0, uint8_t(ppem)};
}

inline Bytes Image(const Glyph& g, uint16_t imageFormat, int ppem)
{
    Bytes out;
    switch (imageFormat) {
    case 1:
    case 2:
        out = {uint8_t(g.height), uint8_t(g.width), uint8_t(int8_t(g.bearingX)), uint8_t(int8_t(g.bearingY)),
               uint8_t(g.advance)};
        AppendBits(out, g, imageFormat == 2);
        break;
    case 5:
        AppendBits(out, g, true);
        break;
    default:
        out = BigMetrics(g, ppem);
        AppendBits(out, g, imageFormat == 7);
        break;
    }
    return out;
}

// EBLC and EBDT for the strikes.
inline std::pair<Bytes, Bytes> Build(const std::vector<Strike>& strikes)
{
    BinaryWriter ebdt;
    ebdt.u32(0x00020000);
    // Subtable bodies first (they need the images' places), then the layout.
    std::vector<std::vector<Bytes>> bodies(strikes.size());
    for (size_t s = 0; s < strikes.size(); ++s) {
        for (const SubTable& sub : strikes[s].subTables) {
            BinaryWriter b;
            b.u16(sub.indexFormat);
            b.u16(sub.imageFormat);
            const uint32_t imageDataOffset = uint32_t(ebdt.size());
            b.u32(imageDataOffset);
            std::vector<uint32_t> offsets;
            std::vector<uint16_t> ids;
            uint32_t imageSize = 0;
            if (sub.indexFormat == 1 || sub.indexFormat == 3) {
                size_t next = 0;
                for (uint32_t g = sub.first; g <= sub.last; ++g) {
                    offsets.push_back(uint32_t(ebdt.size()) - imageDataOffset);
                    if (next < sub.glyphs.size() && sub.glyphs[next].id == g)
                        ebdt.bytes(Image(sub.glyphs[next++], sub.imageFormat, strikes[s].ppem));
                }
                offsets.push_back(uint32_t(ebdt.size()) - imageDataOffset);
            } else {
                for (const Glyph& g : sub.glyphs) {
                    offsets.push_back(uint32_t(ebdt.size()) - imageDataOffset);
                    ids.push_back(g.id);
                    const Bytes image = Image(g, sub.imageFormat, strikes[s].ppem);
                    imageSize = uint32_t(image.size());
                    ebdt.bytes(image);
                }
                offsets.push_back(uint32_t(ebdt.size()) - imageDataOffset);
            }
            switch (sub.indexFormat) {
            case 1:
                for (uint32_t o : offsets)
                    b.u32(o);
                break;
            case 3:
                for (uint32_t o : offsets)
                    b.u16(uint16_t(o));
                b.padTo4();
                break;
            case 2:
                b.u32(imageSize);
                b.bytes(BigMetrics(sub.glyphs.front(), strikes[s].ppem));
                break;
            case 4:
                b.u32(uint32_t(ids.size()));
                for (size_t i = 0; i < offsets.size(); ++i) {
                    b.u16(i < ids.size() ? ids[i] : 0);
                    b.u16(uint16_t(offsets[i]));
                }
                break;
            case 5:
                b.u32(imageSize);
                b.bytes(BigMetrics(sub.glyphs.front(), strikes[s].ppem));
                b.u32(uint32_t(ids.size()));
                for (uint16_t id : ids)
                    b.u16(id);
                b.padTo4();
                break;
            }
            bodies[s].push_back(b.release());
        }
    }

    BinaryWriter eblc;
    eblc.u32(0x00020000);
    eblc.u32(uint32_t(strikes.size()));
    uint32_t at = 8 + 48 * uint32_t(strikes.size());
    for (size_t s = 0; s < strikes.size(); ++s) {
        const Strike& st = strikes[s];
        uint32_t size = 8 * uint32_t(st.subTables.size());
        for (const Bytes& b : bodies[s])
            size += uint32_t(b.size());
        eblc.u32(at);
        eblc.u32(size);
        eblc.u32(uint32_t(st.subTables.size()));
        eblc.u32(0);
        for (int line = 0; line < 2; ++line) {
            const std::pair<int8_t, int8_t> metrics =
                st.lineMetrics.value_or(std::pair<int8_t, int8_t>(int8_t(st.ppem - st.ppem / 8), int8_t(-(st.ppem / 8))));
            eblc.i8(metrics.first);    // ascender
            eblc.i8(metrics.second);   // descender
            eblc.u8(st.ppem);                         // widthMax
            eblc.i8(1);
            eblc.i8(0);
            eblc.i8(0);
            for (int i = 0; i < 6; ++i)
                eblc.i8(0);
        }
        uint16_t first = 0xFFFF, last = 0;
        for (const SubTable& sub : st.subTables) {
            first = std::min(first, sub.first);
            last = std::max(last, sub.last);
        }
        eblc.u16(first);
        eblc.u16(last);
        eblc.u8(st.ppem);
        eblc.u8(st.ppem);
        eblc.u8(st.bitDepth);
        eblc.i8(st.flags);
        at += size;
    }
    for (size_t s = 0; s < strikes.size(); ++s) {
        uint32_t offset = 8 * uint32_t(strikes[s].subTables.size());
        for (size_t i = 0; i < strikes[s].subTables.size(); ++i) {
            eblc.u16(strikes[s].subTables[i].first);
            eblc.u16(strikes[s].subTables[i].last);
            eblc.u32(offset);
            offset += uint32_t(bodies[s][i].size());
        }
        for (const Bytes& b : bodies[s])
            eblc.bytes(b);
    }
    return {eblc.release(), ebdt.release()};
}

// A font of numGlyphs empty outlines carrying the strikes.
inline Bytes Font(const std::vector<Strike>& strikes, uint16_t numGlyphs, std::vector<testfont::Table>* tablesOut = nullptr)
{
    std::vector<testfont::Table> tables = testfont::MinimalFont(numGlyphs);
    auto [eblc, ebdt] = Build(strikes);
    testfont::SetTable(tables, testfont::Tag("EBDT"), std::move(ebdt));
    testfont::SetTable(tables, testfont::Tag("EBLC"), std::move(eblc));
    if (tablesOut)
        *tablesOut = tables;
    return testfont::BuildSfnt(tables);
}

// Two strikes with images of glyphs 1 and 2: 12 pixels declaring two bits per pixel
// (grey levels), then 16 pixels of one bit.
inline std::vector<Strike> GreyThenMonoStrikes()
{
    const SubTable glyphs{1, 7, 1, 2, {Glyph::Pattern(1, 8, 10, 1, 10, 10), Glyph::Pattern(2, 8, 10, 1, 10, 10)}};
    Strike grey{12, 1, {glyphs}};
    grey.bitDepth = 2;
    return {grey, Strike{16, 1, {glyphs}}};
}

// The image of a glyph in a strike as a fresh document reads the saved file; empty
// when the glyph has none there.
inline std::vector<uint8_t> SavedImage(const QString& file, uint16_t glyph, int32_t strike)
{
    CKanvelDoc again;
    if (!again.OnOpenDocument(file))
        return {};
    CEmbeddedBitmapData data;
    if (!again.GetEBDTDataSub(glyph, strike, data))
        return {};
    return data.Bitmap();
}

} // namespace bitmapfont

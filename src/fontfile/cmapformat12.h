#pragma once
// cmap format 12: sequential groups over the whole Unicode range.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

struct sfnt_cmap_Format12_Group {
    uint32_t startCharCode = 0;
    uint32_t endCharCode = 0;
    uint32_t startGlyphID = 0;         // glyph of startCharCode; the next codes take the next glyphs
};

struct sfnt_cmap_Format12 {
    uint16_t format = 12;
    uint16_t reserved = 0;
    uint32_t length = 0;
    uint32_t language = 0;
    uint32_t numGroups = 0;
    std::vector<sfnt_cmap_Format12_Group> groups;

    static constexpr uint16_t kNoGlyph = 0xFFFF;
    static constexpr uint32_t kLastUnicode = 0x10FFFF;

    // subtable runs from the subtable's start to the end of cmap. Throws
    // FontFormatError when the groups do not fit.
    static sfnt_cmap_Format12 Parse(BinaryReader subtable);
    // Appends the subtable with every held group; length and numGroups are written
    // for the groups held.
    void Serialize(BinaryWriter& out) const;

    // The glyph of code through the groups, kNoGlyph when no group covers it. The
    // groups are searched by halving on their start codes (sorted in valid fonts), and
    // the group found and its two neighbours are tried; a glyph id that comes out as
    // 0xFFFF in 16 bits counts as none. No groups: kNoGlyph.
    uint16_t Lookup(uint32_t code) const;

    // Calls visit(code, glyph) for every code of the groups, each once however the
    // groups overlap or how large they claim to be: groups in order of their start
    // (sorted groups of a sound font keep their cmap order), each clipped to the codes
    // after the previous ones and to the Unicode range. glyph is the low 16 bits of
    // the group's glyph id for the code, as the file gives it (0xFFFF included).
    template <typename Visit>
    void ForEachMapping(Visit&& visit) const
    {
        std::vector<sfnt_cmap_Format12_Group> sorted = groups;
        std::stable_sort(sorted.begin(), sorted.end(), [](const sfnt_cmap_Format12_Group& a, const sfnt_cmap_Format12_Group& b) {
            return a.startCharCode < b.startCharCode;
        });
        uint64_t next = 0;   // first code no group has visited
        for (const sfnt_cmap_Format12_Group& g : sorted) {
            const uint64_t first = std::max<uint64_t>(g.startCharCode, next);
            const uint64_t last = std::min<uint64_t>(g.endCharCode, kLastUnicode);
            for (uint64_t code = first; code <= last; ++code)
                visit(uint32_t(code), uint16_t(g.startGlyphID + uint32_t(code - g.startCharCode)));   // modulo 65536
            next = std::max<uint64_t>(next, last + 1);
        }
    }

    // The same codes in the order the file lists its groups: visit(code, glyph) for
    // every code of every group, a code that an earlier group already listed left out
    // (so a code reaches the glyph of the first group that lists it, and the work stays
    // bounded by the Unicode range however many groups claim it), each group clipped to
    // the Unicode range, a group that ends before it starts skipped. For a sound font,
    // whose groups are sorted and apart, this is ForEachMapping; for one with unsorted
    // groups it keeps the file's order, which decides among codes of one glyph.
    template <typename Visit>
    void ForEachMappingInFileOrder(Visit&& visit) const
    {
        if (GroupsAscendApart()) {
            // No code is listed twice: every group is visited whole, without the
            // bookkeeping of runs below (thousands of tree nodes for a large font).
            for (const sfnt_cmap_Format12_Group& g : groups) {
                if (g.startCharCode > g.endCharCode || g.startCharCode > kLastUnicode)
                    continue;
                const uint32_t groupLast = std::min(g.endCharCode, kLastUnicode);
                for (uint32_t code = g.startCharCode; code <= groupLast; ++code)
                    visit(code, uint16_t(g.startGlyphID + (code - g.startCharCode)));   // modulo 65536
            }
            return;
        }
        std::map<uint32_t, uint32_t> listed;   // first → last of the code runs visited, apart and not touching
        for (const sfnt_cmap_Format12_Group& g : groups) {
            if (g.startCharCode > g.endCharCode || g.startCharCode > kLastUnicode)
                continue;
            const uint32_t groupLast = std::min(g.endCharCode, kLastUnicode);
            uint32_t first = g.startCharCode;
            uint32_t last = groupLast;
            auto visitRun = [&](uint32_t from, uint32_t to) {
                for (uint32_t code = from; code <= to; ++code)
                    visit(code, uint16_t(g.startGlyphID + (code - g.startCharCode)));   // modulo 65536
            };
            // The runs this group meets or touches: the codes between them are new, and
            // the runs merge with the group into one.
            auto it = listed.upper_bound(first);
            if (it != listed.begin() && std::prev(it)->second + 1 >= first)
                --it;
            uint32_t next = first;   // first code of the group not yet looked at
            while (it != listed.end() && it->first <= last + 1) {
                if (it->first > next)
                    visitRun(next, it->first - 1);
                next = std::max(next, it->second + 1);
                first = std::min(first, it->first);
                last = std::max(last, it->second);
                it = listed.erase(it);
            }
            visitRun(next, groupLast);
            listed.emplace(first, last);
        }
    }

    // Whether every group that lists a code (not inverted, starting within the Unicode
    // range) starts after the last code of the one before it: then no code is listed
    // twice and the file's order is the order of the codes.
    bool GroupsAscendApart() const
    {
        bool any = false;
        uint32_t previousLast = 0;
        for (const sfnt_cmap_Format12_Group& g : groups) {
            if (g.startCharCode > g.endCharCode || g.startCharCode > kLastUnicode)
                continue;
            if (any && g.startCharCode <= previousLast)
                return false;
            any = true;
            previousLast = std::min(g.endCharCode, kLastUnicode);
        }
        return true;
    }
};

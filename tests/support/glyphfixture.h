#pragma once
// The text fixtures of real glyph outlines that tools/dump_glyph_outlines.py writes
// into tests/geometry/data: a "glyph CODE NAME" line, one "x y flags" line per point,
// "end". Plain C++, so that the benchmarks read them too.

#include "geometry/glyphpoint.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct FixtureGlyph {
    std::string code;   // "U+6C38"
    std::string name;
    std::vector<CGlyphPoint> points;
};

// The glyphs of a fixture file; none when it cannot be read.
inline std::vector<FixtureGlyph> ReadGlyphFixture(const std::string& path)
{
    std::vector<FixtureGlyph> glyphs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "glyph") {
            glyphs.emplace_back();
            words >> glyphs.back().code >> glyphs.back().name;
        } else if (first != "end" && !glyphs.empty()) {
            int x = std::stoi(first), y = 0, f = 0;
            words >> y >> f;
            glyphs.back().points.emplace_back(int16_t(x), int16_t(y), uint16_t(f));
        }
    }
    return glyphs;
}

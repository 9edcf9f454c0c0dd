// gen_roundtrip_seeds [FOLDER]: writes the seed corpus of the round-trip fuzz target
// (tests/fuzz/corpus_roundtrip by default) from the tests' font builders. Run by
// hand after changing it; the seeds are committed. Each seed is a few hundred bytes:
// the fuzzer grows them, and the replay in CI stays quick.

#include "glyphfontbuilder.h"

#include <cstdio>
#include <string>

namespace {

constexpr bool on = true;
constexpr bool off = false;

using glyphfont::Bytes;
using glyphfont::Component;
using glyphfont::CompositeGlyph;
using glyphfont::SimpleGlyph;

bool WriteSeed(const std::string& folder, const char* name, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

// Glyph 1 a triangle, glyph 2 a square, glyph 3 empty.
std::vector<Bytes> PlainGlyphs()
{
    return {{},
            SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}}),
            SimpleGlyph({{{10, 10, on}, {60, 10, on}, {60, 60, on}, {10, 60, on}}}, 10),
            {}};
}

// Two contours with quadratic control points (one contour begins off the curve),
// and a composite of both glyphs: moved, and scaled by one half.
std::vector<Bytes> CurvedAndCompositeGlyphs()
{
    return {{},
            SimpleGlyph({{{100, 0, on}, {300, 0, off}, {300, 200, on}, {100, 200, off}},
                         {{150, 50, off}, {250, 50, on}, {250, 150, off}, {150, 150, on}}},
                        100),
            SimpleGlyph({{{-50, -120, on}, {400, -120, on}, {400, 700, on}}}, -50),
            CompositeGlyph({{1, 0, 0}, {2, 500, 100, 0x0001 | 0x0002 | 0x0004, {0x2000}}})};
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : KANVEL_FUZZ_SOURCE_DIR "/corpus_roundtrip";
    bool ok = true;
    ok &= WriteSeed(folder, "plain_short_loca.ttf", glyphfont::GlyphFont(PlainGlyphs(), {0, 0, 10, 0}, 0));
    ok &= WriteSeed(folder, "curved_composite_long_loca.ttf",
                    glyphfont::GlyphFont(CurvedAndCompositeGlyphs(), {0, 100, -50, 0}, 1));
    ok &= WriteSeed(folder, "collection.ttc",
                    testfont::BuildCollection({glyphfont::GlyphFontTables(PlainGlyphs(), {0, 0, 10, 0}, 0),
                                               glyphfont::GlyphFontTables(CurvedAndCompositeGlyphs(), {0, 100, -50, 0})}));
    // Members whose offset tables carry a version other than TrueType's: saved, the
    // member is a single font, which must say TrueType to open again.
    Bytes foreignVersions =
        testfont::BuildCollection({glyphfont::GlyphFontTables(PlainGlyphs(), {0, 0, 10, 0}, 0),
                                   glyphfont::GlyphFontTables(PlainGlyphs(), {0, 0, 10, 0}, 0)});
    for (uint32_t member = 0; member < 2; ++member)
        testfont::PutU32(foreignVersions, testfont::GetU32(foreignVersions, 12 + 4 * member), 0xB8010000);
    ok &= WriteSeed(folder, "collection_member_version.ttc", foreignVersions);
    return ok ? 0 : 1;
}

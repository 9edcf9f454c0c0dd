// EBLC and EBDT: strikes of every index format and images of every image format the
// program reads, checked against FreeType on fonts built by the tests; EBLC written
// back byte for byte; the rebuild after an edit; damaged tables refused or their
// images treated as absent; the placement of images in the editor's box.

#include "bitmapfontbuilder.h"
#include "testenv.h"

#include "fontfile/ebdttable.h"
#include "fontfile/sfntcontainer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

using bitmapfont::Glyph;
using testfont::Bytes;

constexpr uint16_t kGlyphs = 40;

// One strike of 16 pixels with a subtable of every index format, images of every
// image format the program reads: glyphs 1..6 (format 1, image 7, glyph 4 without
// an image), 7..9 (format 2, image 5), 10..14 (format 3, image 1, glyph 12 without
// an image), 15..29 (format 4, image 6, glyphs 16 and 20 only), 30..39 (format 5,
// image 5, glyphs 31, 33 and 38), and a second strike of 12 pixels in image format 2.
std::vector<bitmapfont::Strike> AllFormats()
{
    auto range = [](uint16_t first, uint16_t last, std::vector<uint16_t> skip, int w, int h, int bx, int by) {
        std::vector<Glyph> glyphs;
        for (uint16_t g = first; g <= last; ++g)
            if (std::find(skip.begin(), skip.end(), g) == skip.end())
                glyphs.push_back(Glyph::Pattern(g, w + g % 3, h - g % 2, bx, by, w + 2));
        return glyphs;
    };
    std::vector<Glyph> same;
    for (uint16_t g = 7; g <= 9; ++g)
        same.push_back(Glyph::Pattern(g, 10, 12, 1, 11, 12));
    std::vector<Glyph> listed = {Glyph::Pattern(16, 9, 13, 0, 12, 11), Glyph::Pattern(20, 14, 9, 3, 8, 15)};
    std::vector<Glyph> five;
    for (uint16_t g : {31, 33, 38})
        five.push_back(Glyph::Pattern(g, 11, 14, 2, 13, 14));
    bitmapfont::Strike big{16, 1,
                           {{1, 7, 1, 6, range(1, 6, {4}, 9, 14, 1, 13)},
                            {2, 5, 7, 9, same},
                            {3, 1, 10, 14, range(10, 14, {12}, 12, 12, 2, 12)},
                            {4, 6, 15, 29, listed},
                            {5, 5, 30, 39, five}}};
    bitmapfont::Strike small{12, 1, {{1, 2, 1, 39, range(1, 39, {}, 7, 10, 0, 10)}}};
    return {big, small};
}

QString WriteFont(const Bytes& font)
{
    const QString path = testenv::MakeTempDir() + QStringLiteral("/bitmaps.ttf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testfont::ToQByteArray(font));
    return path;
}

struct Bits {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const Bits&) const = default;
};

// FreeType's bitmaps of every glyph of every strike (glyph -> bits), per strike.
std::vector<std::map<uint16_t, Bits>> FreeTypeBitmaps(const QString& path)
{
    std::vector<std::map<uint16_t, Bits>> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) != 0) {
        ADD_FAILURE() << "FreeType cannot open the font";
        return out;
    }
    for (int s = 0; s < face->num_fixed_sizes; ++s) {
        out.emplace_back();
        FT_Select_Size(face, s);
        for (uint16_t g = 0; g < face->num_glyphs; ++g) {
            if (FT_Load_Glyph(face, g, FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_SBITS_ONLY | FT_LOAD_RENDER))
                continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            Bits bits{int(b.width), int(b.rows), face->glyph->bitmap_left, face->glyph->bitmap_top, {}};
            for (int r = 0; r < bits.height; ++r)
                for (int c = 0; c < bits.width; ++c)
                    bits.pixels.push_back((b.buffer[r * b.pitch + c / 8] >> (7 - c % 8)) & 1);
            out.back()[g] = bits;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

Bits ProgramBits(const EBDT_GlyphImage& image)
{
    Bits bits{image.Width(), image.Height(), int8_t(image.metrics[kMetricHoriBearingX]),
              int8_t(image.metrics[kMetricHoriBearingY]), {}};
    const std::vector<uint8_t> stream = image.BitAlignedData();
    for (int i = 0; i < bits.width * bits.height; ++i)
        bits.pixels.push_back((stream[size_t(i / 8)] >> (7 - i % 8)) & 1);
    return bits;
}

BinaryReader TableOf(const Bytes& font, const std::vector<testfont::Table>& tables, const char (&tag)[5])
{
    const size_t at = testfont::TableOffset(font, tables, testfont::Tag(tag));
    const size_t length = tables[testfont::RecordIndex(tables, testfont::Tag(tag))].bytes.size();
    return BinaryReader(std::span<const uint8_t>(font).subspan(at, length));
}

// Every glyph of every strike as the program reads it, against FreeType.
void ExpectSameAsFreeType(const sfnt_EBLC& eblc, std::span<const uint8_t> ebdt, const QString& path,
                          size_t* imagesCompared = nullptr)
{
    const auto freetype = FreeTypeBitmaps(path);
    ASSERT_EQ(freetype.size(), eblc.strikes.size());
    size_t compared = 0;
    for (size_t s = 0; s < eblc.strikes.size(); ++s) {
        for (uint16_t g = 0; g < kGlyphs; ++g) {
            EBDT_GlyphImage image;
            const EbdtImageKind kind = ReadGlyphImage(ebdt, eblc.strikes[s], g, image);
            const auto ft = freetype[s].find(g);
            const bool ftHas = ft != freetype[s].end() && ft->second.width > 0;
            EXPECT_EQ(kind == EbdtImageKind::Image, ftHas) << "strike " << s << " glyph " << g;
            if (kind == EbdtImageKind::Image && ftHas) {
                EXPECT_EQ(ProgramBits(image), ft->second) << "strike " << s << " glyph " << g;
                ++compared;
            }
        }
    }
    if (imagesCompared)
        *imagesCompared = compared;
}

} // namespace

TEST(EmbeddedBitmapTables, EveryFormatReadsAsFreeTypeRendersItAndEblcIsWrittenBackByteForByte)
{
    std::vector<testfont::Table> tables;
    const Bytes font = bitmapfont::Font(AllFormats(), kGlyphs, &tables);
    const BinaryReader eblcBytes = TableOf(font, tables, "EBLC");
    const BinaryReader ebdt = TableOf(font, tables, "EBDT");
    sfnt_EBLC eblc = sfnt_EBLC::Parse(eblcBytes);
    ASSERT_EQ(eblc.strikes.size(), 2u);
    ASSERT_EQ(eblc.strikes[0].subTables.size(), 5u);

    size_t compared = 0;
    ExpectSameAsFreeType(eblc, ebdt.data(), WriteFont(font), &compared);
    EXPECT_EQ(compared, 5u + 3 + 4 + 2 + 3 + 39);

    // The glyph listed without an image: blank in format 1, absent in format 3.
    EBDT_GlyphImage image;
    EXPECT_EQ(ReadGlyphImage(ebdt.data(), eblc.strikes[0], 4, image), EbdtImageKind::Blank);
    EXPECT_EQ(ReadGlyphImage(ebdt.data(), eblc.strikes[0], 12, image), EbdtImageKind::None);
    EXPECT_EQ(ReadGlyphImage(ebdt.data(), eblc.strikes[0], 17, image), EbdtImageKind::None);   // format 4, not listed
    EXPECT_EQ(ReadGlyphImage(ebdt.data(), eblc.strikes[0], 32, image), EbdtImageKind::None);   // format 5, not listed
    EXPECT_EQ(ReadGlyphImage(ebdt.data(), eblc.strikes[0], 0, image), EbdtImageKind::None);    // outside every subtable

    const std::vector<uint8_t> written = eblc.Serialize();
    EXPECT_TRUE(std::equal(written.begin(), written.end(), eblcBytes.data().begin(), eblcBytes.data().end()));
}

TEST(EmbeddedBitmapTables, ARebuildChangesTheEditedImagesOnlyAndKeepsSharedImagesShared)
{
    std::vector<testfont::Table> tables;
    std::vector<bitmapfont::Strike> strikes = AllFormats();
    // A third strike whose only subtable points at the second strike's images.
    strikes.push_back(strikes[1]);
    strikes[2].ppem = 13;
    const Bytes font = bitmapfont::Font(strikes, kGlyphs, &tables);
    Bytes eblcBytes(TableOf(font, tables, "EBLC").data().begin(), TableOf(font, tables, "EBLC").data().end());
    const BinaryReader ebdtReader = TableOf(font, tables, "EBDT");
    Bytes ebdt(ebdtReader.data().begin(), ebdtReader.data().end());
    {
        // Share: strike 2's subtable uses strike 1's image data.
        sfnt_EBLC shared = sfnt_EBLC::Parse(BinaryReader(eblcBytes));
        shared.strikes[2].subTables[0].imageDataOffset = shared.strikes[1].subTables[0].imageDataOffset;
        eblcBytes = shared.Serialize();
    }
    const sfnt_EBLC eblc = sfnt_EBLC::Parse(BinaryReader(eblcBytes));

    // New images: glyph 8 (format 2 subtable) and glyph 2 (format 1) in the big
    // strike; glyph 20 (format 4) loses its image.
    Glyph eight = Glyph::Pattern(8, 5, 6, 3, 9, 9);
    eight.pixels.assign(eight.pixels.size(), 1);
    const Glyph two = Glyph::Pattern(2, 13, 4, 0, 2, 14);
    std::vector<StrikeImageEdits> edits(3);
    auto format7 = [](const Glyph& g) { return bitmapfont::Image(g, 7, 16); };
    edits[0][8] = format7(eight);
    edits[0][2] = format7(two);
    edits[0][20] = {};

    sfnt_EBLC newEblc;
    std::vector<uint8_t> newEbdt;
    QString error;
    ASSERT_TRUE(RebuildEmbeddedBitmapTables(eblc, ebdt, edits, {false, false, false}, newEblc, newEbdt, error))
        << error.toStdString();
    // Unedited subtables keep their formats; the edited ones are rewritten in index
    // format 1 with image format 7.
    EXPECT_EQ(newEblc.strikes[0].subTables[1].indexFormat, 1);
    EXPECT_EQ(newEblc.strikes[0].subTables[1].imageFormat, 7);
    EXPECT_EQ(newEblc.strikes[0].subTables[2].indexFormat, 3);
    EXPECT_EQ(newEblc.strikes[0].subTables[4].indexFormat, 5);
    EXPECT_EQ(newEblc.strikes[2].subTables[0].imageDataOffset, newEblc.strikes[1].subTables[0].imageDataOffset);

    std::vector<testfont::Table> rebuilt = tables;
    testfont::SetTable(rebuilt, testfont::Tag("EBLC"), newEblc.Serialize());
    testfont::SetTable(rebuilt, testfont::Tag("EBDT"), newEbdt);
    const Bytes rebuiltFont = testfont::BuildSfnt(rebuilt);
    const sfnt_EBLC reread = sfnt_EBLC::Parse(TableOf(rebuiltFont, rebuilt, "EBLC"));
    const BinaryReader rereadEbdt = TableOf(rebuiltFont, rebuilt, "EBDT");
    ExpectSameAsFreeType(reread, rereadEbdt.data(), WriteFont(rebuiltFont));

    // Every glyph reads as before except the edited ones.
    for (size_t s = 0; s < 3; ++s) {
        for (uint16_t g = 0; g < kGlyphs; ++g) {
            EBDT_GlyphImage was, now;
            const EbdtImageKind before = ReadGlyphImage(ebdt, eblc.strikes[s], g, was);
            const EbdtImageKind after = ReadGlyphImage(rereadEbdt.data(), reread.strikes[s], g, now);
            if (s == 0 && (g == 8 || g == 2)) {
                ASSERT_EQ(after, EbdtImageKind::Image);
                EXPECT_EQ(ProgramBits(now).pixels, (g == 8 ? eight : two).pixels);
                continue;
            }
            if (s == 0 && g == 20) {
                EXPECT_EQ(after, EbdtImageKind::Blank);
                continue;
            }
            ASSERT_EQ(before == EbdtImageKind::Image, after == EbdtImageKind::Image) << s << " " << g;
            if (before == EbdtImageKind::Image) {
                EXPECT_EQ(ProgramBits(now), ProgramBits(was)) << "strike " << s << " glyph " << g;
            }
        }
    }
    // The shared images were written once.
    EXPECT_LT(newEbdt.size(), ebdt.size() + 200);
}

TEST(EmbeddedBitmapTables, DamagedTablesAreRefusedOrTheirImagesTreatedAsAbsent)
{
    std::vector<testfont::Table> tables;
    const Bytes font = bitmapfont::Font(AllFormats(), kGlyphs, &tables);
    const BinaryReader eblcReader = TableOf(font, tables, "EBLC");
    const Bytes eblc(eblcReader.data().begin(), eblcReader.data().end());
    const BinaryReader ebdtReader = TableOf(font, tables, "EBDT");
    const Bytes ebdt(ebdtReader.data().begin(), ebdtReader.data().end());
    const sfnt_EBLC good = sfnt_EBLC::Parse(BinaryReader(eblc));
    const size_t firstArray = good.strikes[0].indexSubTableArrayOffset;
    const size_t firstSub = firstArray + good.strikes[0].subTables[0].additionalOffsetToIndexSubtable;

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int width;   // 2 or 4 bytes
    };
    const Case refused[] = {
        {"numSizes beyond the table", 4, 0x10000000, 4},
        {"array of subtables beyond the table", 8, 0xFFFFFF00, 4},
        {"numberOfIndexSubTables beyond the table", 16, 0x01000000, 4},
        {"a subtable whose last glyph lies before its first", firstArray + 2, 0, 2},
        {"a subtable outside the table", firstArray + 4, 0x7FFFFFF0, 4},
        {"an unknown index format", firstSub, 9, 2},
        {"format 4 with more glyphs than bytes",
         firstArray + good.strikes[0].subTables[3].additionalOffsetToIndexSubtable + 8, 0x40000000, 4},
        {"format 5 with more glyphs than bytes",
         firstArray + good.strikes[0].subTables[4].additionalOffsetToIndexSubtable + 20, 0x40000000, 4},
    };
    for (const Case& c : refused) {
        Bytes broken = eblc;
        if (c.width == 4)
            testfont::PutU32(broken, c.at, c.value);
        else
            testfont::PutU16(broken, c.at, uint16_t(c.value));
        EXPECT_THROW(sfnt_EBLC::Parse(BinaryReader(broken)), FontFormatError) << c.what;
    }

    // Images that do not lie inside EBDT, or are shorter than their metrics, are absent.
    sfnt_EBLC outside = good;
    outside.strikes[0].subTables[0].imageDataOffset = 0xFFFFFFF0;   // format 1
    outside.strikes[0].subTables[1].imageDataOffset = uint32_t(ebdt.size() - 10);   // format 2: runs past the end
    outside.strikes[0].subTables[1].imageSize = 0xFFFFFFFF;
    outside.strikes[0].subTables[2].offsets.back() = 0xFFFF;   // format 3: the last image runs past the end
    EBDT_GlyphImage image;
    for (uint16_t g : {1, 2, 3, 7, 8, 9, 14})
        EXPECT_EQ(ReadGlyphImage(ebdt, outside.strikes[0], g, image), EbdtImageKind::None) << g;
    // A 16 x 16 image in 5 bytes of data.
    Bytes shortImage = ebdt;
    const uint64_t at = uint64_t(good.strikes[0].subTables[0].imageDataOffset) + good.strikes[0].subTables[0].offsets[0];
    shortImage[size_t(at)] = 200;   // height
    shortImage[size_t(at) + 1] = 200;
    EXPECT_EQ(ReadGlyphImage(shortImage, good.strikes[0], 1, image), EbdtImageKind::None);
    // An EBDT shorter than everything.
    EXPECT_EQ(ReadGlyphImage({}, good.strikes[0], 2, image), EbdtImageKind::None);

    // A rebuild over images outside EBDT fails rather than write garbage.
    std::vector<StrikeImageEdits> edits(2);
    edits[1][3] = {};
    sfnt_EBLC newEblc;
    std::vector<uint8_t> newEbdt;
    QString error;
    EXPECT_FALSE(RebuildEmbeddedBitmapTables(outside, ebdt, edits, {false, false}, newEblc, newEbdt, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(EmbeddedBitmapTables, ImagesArePlacedPixelByPixelAtTheirPlaceAndClippedToTheBox)
{
    auto packed = [](int h, int w, int bx, int by) {
        return uint32_t(h) | uint32_t(w) << 8 | uint32_t(uint8_t(int8_t(bx))) << 16 | uint32_t(uint8_t(int8_t(by))) << 24;
    };
    // A bit-aligned image 10 pixels wide placed at column 12 of a 16-pixel box keeps
    // its first 4 columns.
    std::vector<uint8_t> box(32, 0xAA);
    const std::vector<uint8_t> full(13, 0xFF);   // 10 x 10 bits, all set
    ExpandBitAlignedGlyphBitmap(0, 12, box, 16, 16, full, packed(10, 10, 12, 14));
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(box[size_t(2 * r)], 0) << r;
        EXPECT_EQ(box[size_t(2 * r + 1)], r < 10 ? 0x0F : 0) << r;
    }
    // Byte-aligned at column 3: every pixel three columns in, across the byte.
    const std::vector<uint8_t> rows = {0xC3, 0x81};   // two rows of 8 pixels
    ExpandByteAlignedGlyphBitmap(0, 3, box, 16, 16, rows, packed(2, 8, 3, 14));
    EXPECT_EQ(box[0], 0x18);
    EXPECT_EQ(box[1], 0x60);
    EXPECT_EQ(box[2], 0x10);
    EXPECT_EQ(box[3], 0x20);
    // Rows below the box, and rows above it (a negative row), are dropped.
    ExpandBitAlignedGlyphBitmap(10, 0, box, 16, 16, std::vector<uint8_t>(20, 0xFF), packed(12, 8, 0, 4));
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(box[size_t(2 * r)], r >= 10 ? 0xFF : 0) << r;
    ExpandBitAlignedGlyphBitmap(-2, -1, box, 16, 16, std::vector<uint8_t>(20, 0xFF), packed(12, 8, 0, 4));
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(box[size_t(2 * r)], r < 10 ? 0xFE : 0) << r;
    // Image bits beyond the data count as clear; a short box is never written past.
    std::vector<uint8_t> shortBox(3, 0);
    ExpandBitAlignedGlyphBitmap(0, 0, shortBox, 16, 16, std::vector<uint8_t>(1, 0xFF), packed(16, 16, 0, 14));
    EXPECT_EQ(shortBox, (std::vector<uint8_t>{0xFF, 0, 0}));
    // Packing takes the same rectangle out again.
    ExpandBitAlignedGlyphBitmap(10, 0, box, 16, 16, std::vector<uint8_t>(20, 0xFF), packed(12, 8, 0, 4));
    std::vector<uint8_t> packedBits;
    PackBitmapRows(packedBits, box, 16, 8, 3, 0);
    EXPECT_EQ(packedBits, (std::vector<uint8_t>{0, 0, 0}));
    std::vector<uint8_t> sixRows;
    PackBitmapRows(sixRows, std::span<const uint8_t>(box).subspan(20), 16, 8, 6, 0);
    EXPECT_EQ(sixRows, std::vector<uint8_t>(6, 0xFF));
}

TEST(EmbeddedBitmapTables, AGlyphsBoxIsTheStrikesSquareGrownToItsImage)
{
    // The box's top lies at the strike's ascent and its left edge on the origin; an
    // image reaching past the square on any side grows it there, and only there.
    auto m = [](int h, int w, int bx, int by) {
        return BigGlyphMetrics{uint8_t(h), uint8_t(w), uint8_t(int8_t(bx)), uint8_t(int8_t(by)), uint8_t(w), 0, 0, 0};
    };
    struct Case {
        const char* what;
        int ppem, ascender;   // the strike's own ascender (0: none)
        bool image;
        BigGlyphMetrics metrics;
        BitmapBox box;
    };
    const Case cases[] = {
        {"no image", 12, 9, false, {}, {10, 0, 12, 12}},
        {"inside the square", 12, 9, true, m(11, 9, 1, 10), {10, 0, 12, 12}},
        // WenQuanYi Zen Hei Sharp's Å: 7 x 12 from y = 12 down to the baseline.
        {"above it", 12, 9, true, m(12, 7, 0, 12), {12, 0, 12, 14}},
        {"below it", 16, 12, true, m(10, 8, 1, 6), {14, 0, 16, 18}},
        {"left of the origin", 16, 12, true, m(12, 8, -2, 10), {14, -2, 18, 16}},
        {"right of the square", 16, 12, true, m(16, 31, 0, 14), {14, 0, 31, 16}},
        {"on every side", 12, 9, true, m(20, 16, -3, 15), {15, -3, 16, 20}},
        {"an image of no pixels", 12, 9, true, m(0, 0, 20, 20), {10, 0, 12, 12}},
        // Outside 7 .. 22 without an ascender of its own, the square starts at the image's top.
        {"no strike ascent", 24, 0, true, m(10, 10, 0, 20), {20, 0, 24, 24}},
        {"no strike ascent, no image", 24, 0, false, {}, {24, 0, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EBLC_bitmapSizeTable strike;
        strike.ppemX = strike.ppemY = uint8_t(c.ppem);
        strike.hori[0] = uint8_t(int8_t(c.ascender));
        strike.hori[1] = uint8_t(int8_t(c.ascender - c.ppem));
        const BitmapBox box = BitmapBoxOf(strike, c.image ? &c.metrics : nullptr);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

TEST(EmbeddedBitmapTables, TheSavedImageHoldsEveryPixelInkedInTheBox)
{
    // A 12-pixel box, the baseline under row 10. Most cases start from the image of
    // あ in WenQuanYi Zen Hei's 12-pixel strike: 9 x 11 pixels from column 1 of row 0.
    constexpr int kPpem = 12;
    constexpr int kRowBytes = 2;
    auto m = [](int h, int w, int bx, int by, int adv, int vbx, int vby, int vadv) {
        return BigGlyphMetrics{uint8_t(h), uint8_t(w), uint8_t(int8_t(bx)), uint8_t(int8_t(by)),
                               uint8_t(adv), uint8_t(int8_t(vbx)), uint8_t(int8_t(vby)), uint8_t(vadv)};
    };
    const BigGlyphMetrics a = m(11, 9, 1, 10, 12, -6, 0, 12);
    const BigGlyphMetrics small = m(6, 5, 3, 7, 12, -3, 2, 12);   // placed at row 3, column 3
    struct Case {
        const char* what;
        BigGlyphMetrics read;
        int row, column;                        // where reading placed the image
        std::vector<std::pair<int, int>> ink;   // (column, row) of the box
        BigGlyphMetrics saved;
        bool empty = false;
    };
    const Case cases[] = {
        {"within the image", a, 0, 1, {{5, 5}, {1, 0}}, a},
        {"right of it: the pen in column 11", a, 0, 1, {{11, 4}, {5, 5}}, m(11, 11, 1, 10, 12, -6, 0, 12)},
        {"right of it: column 10", a, 0, 1, {{10, 6}, {2, 2}}, m(11, 10, 1, 10, 12, -6, 0, 12)},
        {"left of it", a, 0, 1, {{0, 3}, {5, 5}}, m(11, 10, 0, 10, 12, -7, 0, 12)},
        {"below it", a, 0, 1, {{4, 11}}, m(12, 9, 1, 10, 12, -6, 0, 12)},
        {"above it", small, 3, 3, {{4, 1}}, m(8, 5, 3, 9, 12, -3, 0, 12)},
        {"on every side", small, 3, 3, {{0, 0}, {11, 11}}, m(12, 12, 0, 10, 12, -6, -1, 12)},
        {"only outside it", small, 3, 3, {{1, 10}}, m(8, 7, 1, 7, 12, -5, 2, 12)},
        {"none at all", a, 0, 1, {}, a, true},
        // An image of no pixels at the baseline: it becomes the ink's rectangle.
        {"beside an image of no pixels", m(0, 0, 0, 0, 6, 0, 0, 12), 10, 0, {{3, 2}, {4, 8}},
         m(7, 2, 3, 8, 6, 3, -8, 12)},
        // An image placed anywhere in the box: the pixels keep their distance from
        // where its first column was.
        {"right of a byte-aligned image", m(11, 8, 3, 10, 12, 0, 0, 0), 0, 0, {{10, 2}, {0, 0}},
         m(11, 11, 3, 10, 12, 0, 0, 0)},
        // Left of the origin: the box's left edge lies left of it too.
        {"right of an image left of the origin", m(11, 8, -2, 10, 7, -4, 0, 12), 0, 0, {{0, 5}, {9, 5}},
         m(11, 10, -2, 10, 7, -4, 0, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> box(size_t(kPpem * kRowBytes), 0);
        for (const auto& [x, y] : c.ink)
            box[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
        BigGlyphMetrics metrics = c.read;
        const std::vector<uint8_t> image = EncodeBoxImage(box, kPpem, kPpem, c.row, c.column, metrics);
        EXPECT_EQ(metrics, c.saved);
        if (c.empty) {
            EXPECT_TRUE(image.empty());
            continue;
        }
        const int w = c.saved[kMetricWidth], h = c.saved[kMetricHeight];
        EXPECT_EQ(image.size(), 8 + size_t(w * h + 7) / 8);
        if (image.size() != 8 + size_t(w * h + 7) / 8)
            continue;
        EXPECT_TRUE(std::equal(c.saved.begin(), c.saved.end(), image.begin()));
        // Every pixel of the image is where the box had it, from the origin the read
        // image gave the box: the pixel (0, 0) read lay at (column, row).
        const int originX = c.column - int8_t(c.read[kMetricHoriBearingX]);
        const int baseline = c.row + int8_t(c.read[kMetricHoriBearingY]);
        std::vector<uint8_t> placed(box.size(), 0);
        for (int r = 0; r < h; ++r) {
            for (int col = 0; col < w; ++col) {
                const int bit = r * w + col;
                if (!(image[size_t(8 + bit / 8)] & (0x80 >> (bit % 8))))
                    continue;
                const int x = originX + int8_t(c.saved[kMetricHoriBearingX]) + col;
                const int y = baseline - int8_t(c.saved[kMetricHoriBearingY]) + r;
                if (x < 0 || x >= kPpem || y < 0 || y >= kPpem) {
                    ADD_FAILURE() << "pixel outside the box at " << x << "," << y;
                    continue;
                }
                placed[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
        }
        EXPECT_EQ(placed, box);
    }
}

TEST(EmbeddedBitmapTables, BoxAscentIsTheStrikesOwnWhereItLiesDeeperInTheBox)
{
    struct Case {
        int ppem, ascender, descender, expected;
    };
    const Case cases[] = {
        {11, 10, -1, 10},   // the strike's own line, above the fixed 9
        {16, 12, -4, 14},   // above the fixed 14: images still reach 14
        {16, 16, 0, 16},    // the whole box above the baseline
        {11, 0, 0, 9},      // no line metrics: the fixed ascent
        {16, 17, -1, 14},   // above the box
        {16, -2, -4, 14},   // a baseline above the box
        {16, 12, 3, 14},    // a descender above the baseline
        {24, 0, 0, 0},      // neither: images start at the top row
        {24, 20, -4, 20},
    };
    for (const Case& c : cases) {
        EBLC_bitmapSizeTable strike;
        strike.ppemX = strike.ppemY = uint8_t(c.ppem);
        strike.hori[0] = uint8_t(int8_t(c.ascender));
        strike.hori[1] = uint8_t(int8_t(c.descender));
        EXPECT_EQ(StrikeBoxAscent(strike), c.expected) << c.ppem << " " << c.ascender << " " << c.descender;
    }
}

TEST(EmbeddedBitmapTables, StrikeAscentsOfTheSmallSizes)
{
    const int ascents[] = {6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 15, 16, 17, 18, 19};
    for (int ppem = 5; ppem <= 24; ++ppem) {
        int16_t ascent = -1, descent = -1;
        GetStrikeAscentDescent(ppem, ascent, descent);
        if (ppem < 7 || ppem > 22) {
            EXPECT_EQ(ascent, 0) << ppem;
            EXPECT_EQ(descent, 0) << ppem;
        } else {
            EXPECT_EQ(ascent, ascents[ppem - 7]) << ppem;
            EXPECT_EQ(ascent + descent, ppem);
        }
    }
}

// Writes the fuzz seeds of the embedded-bitmap readers into $KANVEL_WRITE_EBITMAP_SEEDS
// (run by hand when the seeds change; the corpus holds their output). A damaged EBLC
// or EBDT does not refuse the font (its outlines can still be edited), so the damaged
// seeds are not named as refused ones.
TEST(EmbeddedBitmapTables, WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("KANVEL_WRITE_EBITMAP_SEEDS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KANVEL_WRITE_EBITMAP_SEEDS is not set";
    std::vector<testfont::Table> tables;
    const Bytes font = bitmapfont::Font(AllFormats(), kGlyphs, &tables);
    auto write = [&](const char* name, const Bytes& bytes) {
        QFile f(QDir(dir).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfont::ToQByteArray(bytes));
    };
    write("valid_ebitmap_all_formats.ttf", font);
    const size_t eblc = testfont::TableOffset(font, tables, testfont::Tag("EBLC"));
    const size_t ebdt = testfont::TableOffset(font, tables, testfont::Tag("EBDT"));
    Bytes broken = font;
    testfont::PutU32(broken, eblc + 4, 0x10000000);
    write("ebitmap_damaged_eblc_num_sizes.ttf", broken);
    broken = font;
    const sfnt_EBLC parsed = sfnt_EBLC::Parse(TableOf(font, tables, "EBLC"));
    testfont::PutU32(broken, eblc + parsed.strikes[0].indexSubTableArrayOffset + 4 + 8, 0x7FFFFFF0);
    write("ebitmap_damaged_eblc_subtable_offset.ttf", broken);
    broken = font;
    testfont::PutU32(broken, eblc + parsed.strikes[0].indexSubTableArrayOffset
                                 + parsed.strikes[0].subTables[0].additionalOffsetToIndexSubtable + 4,
                     0xFFFFFF00);
    write("ebitmap_damaged_ebdt_image_offset.ttf", broken);
    broken = font;
    broken[ebdt + 4] = 0xFF;   // the first image's height
    broken[ebdt + 5] = 0xFF;
    write("ebitmap_damaged_ebdt_image_size.ttf", broken);
    broken = font;
    broken[eblc + 8 + 46] = 8;   // the first strike's bit depth: grey levels, kept as read
    write("ebitmap_grey_strike.ttf", broken);
}

// Embedded bitmaps of a real font: AR PL UMing, a collection whose members carry six
// strikes of thousands of index subtables (index formats 1 and 2, image formats 5
// and 7). Every bitmap the program reads must be FreeType's rendering of that strike
// bit for bit; bitmaps edited in two strikes must read back as edited after a save,
// in the program and in FreeType, with every other bitmap unchanged, and the saved
// font must pass ots-sanitize and fontTools.

#include "bitmapfontbuilder.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "freetypeface.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "fontfile/ebdttable.h"
#include "require.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>

namespace {

const QString kUming = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");
const QString kZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
constexpr int kZenHeiSharp = 2;   // the collection member with bitmap strikes

// A glyph image as height x width bits with its bearings.
struct GlyphBits {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> bits;   // one byte per pixel, row after row
    bool operator==(const GlyphBits&) const = default;
};

// FreeType's rendering of the glyph from the selected strike (embedded bitmaps only,
// monochrome); false when the strike has no bitmap of it.
bool FreeTypeBitmap(FT_Face face, uint16_t glyph, GlyphBits& out)
{
    if (FT_Load_Glyph(face, glyph, FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_SBITS_ONLY | FT_LOAD_RENDER) != 0)
        return false;
    const FT_Bitmap& b = face->glyph->bitmap;
    out = GlyphBits();
    out.width = int(b.width);
    out.height = int(b.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    for (int r = 0; r < out.height; ++r) {
        const uint8_t* row = b.buffer + ptrdiff_t(r) * b.pitch;
        for (int c = 0; c < out.width; ++c)
            out.bits.push_back((row[c / 8] >> (7 - c % 8)) & 1);
    }
    return true;
}

// The program's image of the glyph in strike s as the same bits.
bool ProgramBitmap(const CKanvelDoc& doc, size_t s, uint16_t glyph, GlyphBits& out, bool* bitAligned = nullptr)
{
    EBDT_GlyphImage image;
    if (ReadGlyphImage(doc.m_ebdt, doc.m_eblc.strikes[s], glyph, image) != EbdtImageKind::Image)
        return false;
    out = GlyphBits();
    out.width = image.Width();
    out.height = image.Height();
    out.left = int8_t(image.metrics[kMetricHoriBearingX]);
    out.top = int8_t(image.metrics[kMetricHoriBearingY]);
    const std::vector<uint8_t> stream = image.BitAlignedData();
    for (int i = 0; i < out.width * out.height; ++i)
        out.bits.push_back((stream[size_t(i / 8)] >> (7 - i % 8)) & 1);
    if (bitAligned)
        *bitAligned = image.bitAligned;
    return true;
}

// The box the editor should show an image in: every pixel at its place from the
// origin, the box's top edge `box.top` pixels above the baseline and its left edge
// `box.left` right of the origin.
std::vector<uint8_t> BoxOf(const GlyphBits& g, const BitmapBox& box)
{
    const int rowBytes = box.RowBytes();
    std::vector<uint8_t> out(size_t(box.height) * size_t(rowBytes), 0);
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            if (!g.bits[size_t(r * g.width + c)])
                continue;
            const int y = box.top - g.top + r, x = g.left - box.left + c;
            if (y >= 0 && y < box.height && x >= 0 && x < box.width)
                out[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
            else
                ADD_FAILURE() << "pixel " << c << "," << r << " of the image lies outside the box";
        }
    }
    return out;
}

// Whether the box holds the strike's square (ppem x ppem below the ascent, right of
// the origin) and the whole image.
bool BoxHolds(const BitmapBox& box, int ppem, int ascent, const GlyphBits& g)
{
    const int bottom = box.top - box.height, right = box.left + box.width;
    return box.top >= ascent && bottom <= ascent - ppem && box.left <= 0 && right >= ppem
           && (g.width == 0 || g.height == 0
               || (box.top >= g.top && bottom <= g.top - g.height && box.left <= g.left && right >= g.left + g.width));
}

// Compares glyphs 0, step, 2 step ... of strike s with FreeType: the same glyphs have
// bitmaps, with the same size, bearings and bits, and the editor's box holds
// FreeType's pixels at their places from the origin, the strike's square too.
// Returns the number of bitmaps compared.
size_t CompareStrikeWithFreeType(CKanvelDoc& doc, FreeTypeFace& ft, size_t s, uint32_t step)
{
    const EBLC_bitmapSizeTable& strike = doc.m_eblc.strikes[s];
    const int ppem = strike.ppemX;
    const int ascent = StrikeBoxAscent(strike);
    EXPECT_TRUE(ft.SelectStrike(ppem)) << "FreeType has no strike of " << ppem;
    size_t compared = 0;
    for (uint32_t g = 0; g < doc.m_maxp.numGlyphs; g += step) {
        GlyphBits mine, theirs;
        const bool programHas = ProgramBitmap(doc, s, uint16_t(g), mine);
        const bool freetypeHas = FreeTypeBitmap(ft.face(), uint16_t(g), theirs) && theirs.width > 0 && theirs.height > 0;
        if (programHas && (mine.width == 0 || mine.height == 0))
            continue;   // an image of no pixels: FreeType gives an empty bitmap
        EXPECT_EQ(programHas, freetypeHas) << "ppem " << ppem << " glyph " << g;
        if (!programHas || !freetypeHas)
            continue;
        EXPECT_EQ(mine, theirs) << "ppem " << ppem << " glyph " << g;
        CEmbeddedBitmapData data;
        EXPECT_TRUE(doc.GetEBDTDataSub(uint16_t(g), int32_t(s), data));
        EXPECT_TRUE(BoxHolds(data.m_box, ppem, ascent, theirs)) << "ppem " << ppem << " glyph " << g;
        EXPECT_EQ(data.Bitmap(), BoxOf(theirs, data.m_box)) << "ppem " << ppem << " glyph " << g;
        ++compared;
        if (::testing::Test::HasFailure())
            break;
    }
    return compared;
}

class UmingBitmaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(kUming)) << "fonts-arphic-uming is not installed";
        ASSERT_TRUE(doc.OnOpenDocument(kUming)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(doc.m_bEblcDamaged, 0);
        ASSERT_EQ(doc.m_eblc.strikes.size(), 6u);
    }

    FakeHost host;
    FakeDocumentFrame frame;
    CKanvelDoc doc;
};

} // namespace

TEST_F(UmingBitmaps, EveryStrikeReadsAsFreeTypeRendersIt)
{
    FreeTypeFace ft(kUming, 0);
    ASSERT_NE(ft.face(), nullptr);
    // Every glyph of the first (11-pixel) and the 16-pixel strike, every seventh glyph
    // of the others.
    for (size_t s = 0; s < doc.m_eblc.strikes.size(); ++s) {
        const int ppem = doc.m_eblc.strikes[s].ppemX;
        const uint32_t step = ppem == 11 || ppem == 16 ? 1 : 7;
        const size_t compared = CompareStrikeWithFreeType(doc, ft, s, step);
        EXPECT_GT(compared, doc.m_maxp.numGlyphs / step / 2) << "ppem " << ppem;
        if (HasFailure())
            return;
    }
}

TEST_F(UmingBitmaps, EditedBitmapsOfTwoStrikesReadBackAsEditedAndTheRestIsUnchanged)
{
    // Strike 0 (11 pixels, odd and first: nothing before it to share with) and strike
    // 2 (13 pixels, odd, whose strike before it has other subtables: not shared).
    const std::vector<size_t> strikes = {0, 2};
    // Glyphs with images in both strikes and no vertical substitute, from index
    // subtables of both formats.
    std::vector<uint16_t> glyphs;
    std::map<int, int> formats;
    for (uint32_t g = 3; g < doc.m_maxp.numGlyphs && glyphs.size() < 6; g += 97) {
        bool usable = !doc.HasVerticalGlyph(uint16_t(g));
        int format = 0;
        for (size_t s : strikes) {
            GlyphBits bits;
            const EBLC_indexSubTable* sub = doc.m_eblc.strikes[s].FindSubTable(uint16_t(g));
            usable = usable && sub && ProgramBitmap(doc, s, uint16_t(g), bits) && bits.width > 2 && bits.height > 2
                     && std::count(bits.bits.begin(), bits.bits.end(), 1) > 3;
            if (sub)
                format = sub->indexFormat;
        }
        if (usable && formats[format] < 3) {
            glyphs.push_back(uint16_t(g));
            ++formats[format];
        }
    }
    ASSERT_EQ(glyphs.size(), 6u);
    ASSERT_EQ(formats[1], 3);
    ASSERT_EQ(formats[2], 3);

    // The images before the edit, of every glyph of the edited strikes and of every
    // fifth glyph of the others.
    std::map<std::pair<size_t, uint16_t>, GlyphBits> before;
    for (size_t s = 0; s < doc.m_eblc.strikes.size(); ++s) {
        const bool edited = s == strikes[0] || s == strikes[1];
        for (uint32_t g = 0; g < doc.m_maxp.numGlyphs; g += edited ? 1 : 5) {
            GlyphBits bits;
            if (ProgramBitmap(doc, s, uint16_t(g), bits))
                before[{s, uint16_t(g)}] = bits;
        }
    }

    // Edits: the first glyph loses all its ink; the others get pixels of their image
    // rectangle inverted along a diagonal.
    std::map<std::pair<size_t, uint16_t>, std::vector<uint8_t>> editedBoxes;
    for (size_t s : strikes) {
        const int ppem = doc.m_eblc.strikes[s].ppemX;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const uint16_t g = glyphs[i];
            const uint8_t* bits = nullptr;
            int32_t width = 0, height = 0;
            std::array<uint8_t, 8> metrics{};
            ASSERT_TRUE(doc.GetEmbeddedBitmap(g, int32_t(doc.GetCodeOfGlyph(g)), int32_t(s), bits, width, height, metrics));
            const BitmapBox box = doc.FindEmbeddedBitmapRecord(g)->m_arrStrikes[s].m_box;
            ASSERT_EQ(width, box.width);
            ASSERT_EQ(height, box.height);
            ASSERT_GE(width, ppem);
            GlyphBits image = before.at({s, g});
            const int row = box.top - image.top, column = image.left - box.left;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const bool inside = y >= row && y < row + image.height && x >= column && x < column + image.width;
                    if (i == 0)
                        doc.SetEmbeddedBitmapPixel(g, int32_t(s), x, y, 0);
                    else if (inside && (x - column) % image.width == (y - row + int(i)) % image.width)
                        doc.SetEmbeddedBitmapPixel(g, int32_t(s), x, y, 2);
                }
            }
            doc.PushEmbeddedBitmapHistory(g, int32_t(s));
            const uint8_t* now = doc.GetEmbeddedBitmapBits(g, int32_t(s));
            editedBoxes[std::make_pair(s, g)].assign(now, now + box.Bytes());
            ASSERT_NE(editedBoxes[std::make_pair(s, g)], BoxOf(image, box)) << "glyph " << g << " was not changed";
        }
    }
    ASSERT_TRUE(doc.IsModified());

    const QString dir = testenv::MakeTempDir();
    const QString saved = dir + QStringLiteral("/uming-edited.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(doc.IsModified());

    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(again.m_eblc.strikes.size(), doc.m_eblc.strikes.size());
    FreeTypeFace ft(saved, 0);
    ASSERT_NE(ft.face(), nullptr);

    // Edited bitmaps read back as edited, in the program and in FreeType.
    for (const auto& [key, box] : editedBoxes) {
        const auto [s, g] = key;
        const int ppem = again.m_eblc.strikes[s].ppemX;
        CEmbeddedBitmapData data;
        GlyphBits mine;
        const bool has = ProgramBitmap(again, s, g, mine);
        if (g == glyphs[0]) {
            // No ink: the glyph keeps its place with an empty image.
            EXPECT_FALSE(has) << "glyph " << g;
            ASSERT_TRUE(ft.SelectStrike(ppem));
            GlyphBits theirs;
            EXPECT_FALSE(FreeTypeBitmap(ft.face(), g, theirs) && theirs.width > 0) << "glyph " << g;
            continue;
        }
        ASSERT_TRUE(again.GetEBDTDataSub(g, int32_t(s), data)) << "glyph " << g;
        EXPECT_EQ(data.Bitmap(), box) << "ppem " << ppem << " glyph " << g;
        ASSERT_TRUE(ft.SelectStrike(ppem));
        GlyphBits theirs;
        ASSERT_TRUE(FreeTypeBitmap(ft.face(), g, theirs)) << "glyph " << g;
        EXPECT_EQ(theirs, mine) << "ppem " << ppem << " glyph " << g;
        EXPECT_EQ(BoxOf(theirs, data.m_box), box) << "ppem " << ppem << " glyph " << g;
    }

    // Every other bitmap looked at is as it was.
    size_t unchanged = 0;
    for (const auto& [key, bits] : before) {
        if (editedBoxes.count(key))
            continue;
        GlyphBits now;
        ASSERT_TRUE(ProgramBitmap(again, key.first, key.second, now)) << "strike " << key.first << " glyph " << key.second;
        ASSERT_EQ(now, bits) << "strike " << key.first << " glyph " << key.second;
        ++unchanged;
    }
    EXPECT_GT(unchanged, 40000u);
    // And FreeType reads the rebuilt strikes as the program does.
    for (size_t s : strikes)
        EXPECT_GT(CompareStrikeWithFreeType(again, ft, s, 3), 1000u);

    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or fontTools is not installed";
    const fontwrite::OtsResult ots = fontwrite::RunOts(saved);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;

    // fontTools decodes EBLC and every image of the two edited strikes.
    QProcess py;
    py.start(fontwrite::kPython,
             {QStringLiteral("-c"),
              QStringLiteral("import sys\n"
                             "from fontTools.ttLib import TTFont\n"
                             "f = TTFont(sys.argv[1])\n"
                             "eblc, ebdt = f['EBLC'], f['EBDT']\n"
                             "n = 0\n"
                             "for s in (0, 2):\n"
                             "    for name, glyph in ebdt.strikeData[s].items():\n"
                             "        glyph.ensureDecompiled()\n"
                             "        n += 1\n"
                             "print(len(eblc.strikes), n)\n"),
              saved});
    ASSERT_TRUE(py.waitForFinished(120000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList counts = QString::fromLatin1(py.readAllStandardOutput()).split(QLatin1Char(' '));
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].trimmed(), QStringLiteral("6"));
    EXPECT_GT(counts[1].trimmed().toInt(), 40000);
}

namespace {

// A font laid out as this program lays out its strikes, glyphs standing on the fixed
// ascent, with glyphs reaching the strike's own top and bottom lines as well, in sizes
// with a fixed ascent and one without; byte-aligned images too.
QString WriteProgramLikeFont(const QString& dir)
{
    std::vector<bitmapfont::Strike> strikes;
    for (uint8_t ppem : {uint8_t(11), uint8_t(12), uint8_t(16), uint8_t(24)}) {
        int16_t ascent = 0, descent = 0;
        GetStrikeAscentDescent(ppem, ascent, descent);
        const int ownAscent = ppem - ppem / 8;   // the builder's line metrics
        using bitmapfont::Glyph;
        std::vector<Glyph> bitAligned = {Glyph::Pattern(1, ppem - 2, ppem - 3, 0, ascent != 0 ? ascent : ownAscent, ppem - 2),
                                         Glyph::Pattern(2, 5, 4, 3, ownAscent, 8),
                                         Glyph::Pattern(3, 6, 3, 1, ownAscent - ppem + 3, 8),
                                         Glyph::Pattern(4, ppem, ppem, 0, ownAscent, ppem)};
        std::vector<Glyph> byteAligned = {Glyph::Pattern(5, 9, ppem - 1, 0, ownAscent, 10),
                                          Glyph::Pattern(6, 4, 2, 0, 0, 5)};
        strikes.push_back({ppem, 1, {{1, 7, 1, 4, bitAligned}, {1, 6, 5, 6, byteAligned}}});
    }
    std::vector<testfont::Table> tables = testfont::MinimalFont(8);
    auto [eblc, ebdt] = bitmapfont::Build(strikes);
    testfont::SetTable(tables, testfont::Tag("EBDT"), std::move(ebdt));
    testfont::SetTable(tables, testfont::Tag("EBLC"), std::move(eblc));
    const QString path = dir + QStringLiteral("/programlike.ttf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(testfont::ToQByteArray(testfont::BuildSfnt(tables)));
    return path;
}

// The collection member to answer with, and the document opened on it.
bool OpenMember(CKanvelDoc& doc, FakeHost& host, const QString& path, int member)
{
    host.m_memberAnswers.push_back(member);
    return doc.OnOpenDocument(path);
}

} // namespace

// Every strike of every font the tests use, every pixel of each sampled glyph where
// FreeType draws it from the baseline the editor shows.
TEST(EmbeddedBitmapBaselines, EveryStrikeOfEveryFontSitsOnFreeTypesBaseline)
{
    KV_REQUIRE(QFileInfo::exists(kUming)) << "fonts-arphic-uming is not installed";
    KV_REQUIRE(QFileInfo::exists(kZenHei)) << "fonts-wqy-zenhei is not installed";
    const QString dir = testenv::MakeTempDir();
    const QString programLike = WriteProgramLikeFont(dir);
    ASSERT_FALSE(programLike.isEmpty());
    struct Case {
        QString path;
        int member;
        uint32_t step;   // every step-th glyph
    };
    const Case cases[] = {{kUming, 0, 5}, {kUming, 1, 13}, {kUming, 2, 13}, {kUming, 3, 13},
                          {kZenHei, kZenHeiSharp, 3}, {programLike, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " member " + std::to_string(c.member));
        FakeHost host;
        FakeDocumentFrame frame;
        CKanvelDoc doc;
        ASSERT_TRUE(OpenMember(doc, host, c.path, c.member)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(doc.m_bEblcDamaged, 0);
        ASSERT_FALSE(doc.m_eblc.strikes.empty());
        FreeTypeFace ft(c.path, c.member);
        ASSERT_NE(ft.face(), nullptr);
        for (size_t s = 0; s < doc.m_eblc.strikes.size(); ++s) {
            const size_t compared = CompareStrikeWithFreeType(doc, ft, s, c.step);
            EXPECT_GT(compared, 0u) << "strike " << s;
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Pixels toggled in the editor's box are where FreeType draws them after a save, and
// the glyph's other pixels stay where they were: in the top or bottom row of images
// that reach past the strike's square (the box grows to hold them), and in the top and
// bottom rows of the box of WenQuanYi Zen Hei Sharp's Å at 12 pixels, whose image
// reaches two rows above the square and stands on the baseline.
TEST(EmbeddedBitmapBaselines, EditedPixelsLandWhereFreeTypeDrawsThem)
{
    KV_REQUIRE(QFileInfo::exists(kUming)) << "fonts-arphic-uming is not installed";
    KV_REQUIRE(QFileInfo::exists(kZenHei)) << "fonts-wqy-zenhei is not installed";
    struct Case {
        QString path;
        int member;
        int ppem;
        uint32_t code;   // the character; 0: the first glyph whose image reaches past the square
        bool topRow;     // past the square's top (edit the image's top row), else its bottom
    };
    const Case cases[] = {{kUming, 0, 11, 0, true},
                          {kUming, 0, 12, 0, true},
                          {kZenHei, kZenHeiSharp, 16, 0, false},
                          {kZenHei, kZenHeiSharp, 13, 0, true},
                          {kZenHei, kZenHeiSharp, 12, 0xC5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " ppem " + std::to_string(c.ppem) + " code " + std::to_string(c.code));
        FakeHost host;
        FakeDocumentFrame frame;
        CKanvelDoc doc;
        ASSERT_TRUE(OpenMember(doc, host, c.path, c.member)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        size_t s = 0;
        while (s < doc.m_eblc.strikes.size() && doc.m_eblc.strikes[s].ppemX != c.ppem)
            ++s;
        ASSERT_LT(s, doc.m_eblc.strikes.size());
        // The square's top: the fixed ascent, or the strike's own ascender below it.
        const int ascent = StrikeBoxAscent(doc.m_eblc.strikes[s]);
        const int descent = c.ppem - ascent;
        FreeTypeFace ft(c.path, c.member);
        ASSERT_TRUE(ft.SelectStrike(c.ppem));

        uint16_t glyph = 0;
        GlyphBits theirs;
        if (c.code != 0) {
            glyph = uint16_t(FT_Get_Char_Index(ft.face(), c.code));
            ASSERT_TRUE(FreeTypeBitmap(ft.face(), glyph, theirs));
        }
        for (uint32_t g = 100; c.code == 0 && g < doc.m_maxp.numGlyphs && glyph == 0; ++g) {
            GlyphBits bits;
            if (doc.HasVerticalGlyph(uint16_t(g)) || !FreeTypeBitmap(ft.face(), uint16_t(g), bits) || bits.width < 3
                || bits.height < 3)
                continue;
            if (c.topRow ? bits.top > ascent : bits.height - bits.top > descent) {
                glyph = uint16_t(g);
                theirs = bits;
            }
        }
        ASSERT_NE(glyph, 0);

        const uint8_t* bits = nullptr;
        int32_t width = 0, height = 0;
        std::array<uint8_t, 8> metrics{};
        ASSERT_TRUE(doc.GetEmbeddedBitmap(glyph, int32_t(doc.GetCodeOfGlyph(glyph)), int32_t(s), bits, width, height, metrics));
        const BitmapBox box = doc.FindEmbeddedBitmapRecord(glyph)->m_arrStrikes[s].m_box;
        ASSERT_TRUE(BoxHolds(box, c.ppem, ascent, theirs));
        // As read, the box holds the image at its place: the editor shows it so.
        std::vector<uint8_t> expected = BoxOf(theirs, box);
        ASSERT_EQ(std::vector<uint8_t>(bits, bits + box.Bytes()), expected);

        // The cells to toggle: (column, row) of the box.
        std::vector<std::pair<int, int>> cells;
        if (c.code == 0x00C5) {
            // Å: 7 x 12 from 12 pixels above the baseline down to it, in a box of 14 rows
            // from y = 12 to y = -2.
            EXPECT_EQ(theirs.top, 12);
            EXPECT_EQ(theirs.height, 12);
            EXPECT_EQ(box.top, 12);
            EXPECT_EQ(box.height, 14);
            cells = {{3, box.height - 1}, {box.width - 1, 0}};
        } else {
            const int row = box.top - theirs.top + (c.topRow ? 0 : theirs.height - 1);
            cells = {{theirs.left - box.left + 1, row}};
        }
        const int rowBytes = box.RowBytes();
        for (const auto& [x, y] : cells) {
            expected[size_t(y * rowBytes + x / 8)] ^= uint8_t(0x80 >> (x % 8));
            doc.SetEmbeddedBitmapPixel(glyph, int32_t(s), x, y, 2);
        }
        doc.PushEmbeddedBitmapHistory(glyph, int32_t(s));
        const QString saved = testenv::MakeTempDir() + QStringLiteral("/edited.ttf");
        ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();

        FreeTypeFace after(saved, 0);
        ASSERT_NE(after.face(), nullptr);
        ASSERT_TRUE(after.SelectStrike(c.ppem));
        GlyphBits drawn;
        ASSERT_TRUE(FreeTypeBitmap(after.face(), glyph, drawn));
        EXPECT_EQ(BoxOf(drawn, box), expected) << "glyph " << glyph;
        if (c.code == 0x00C5) {
            // The pixel drawn in the box's bottom row lies two rows under the baseline's
            // row, the one in its top row 12 pixels above the baseline.
            EXPECT_EQ(drawn.top, 12);
            EXPECT_EQ(drawn.top - drawn.height, -2);
        }
        // The glyph next to it was not edited: its stored image is as it was.
        GlyphBits nextBefore, nextAfter;
        CKanvelDoc again;
        ASSERT_TRUE(again.OnOpenDocument(saved));
        if (ProgramBitmap(doc, s, uint16_t(glyph + 1), nextBefore)) {
            EXPECT_TRUE(ProgramBitmap(again, s, uint16_t(glyph + 1), nextAfter) && nextAfter == nextBefore);
        }
    }
}

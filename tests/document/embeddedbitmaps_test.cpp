// The document's embedded bitmaps: per-glyph records and their undo history, pixel
// edits (positions outside the box ignored), blank glyphs, and saves that rebuild
// EBLC and EBDT: edited images read back, images without ink, strikes that share the
// images of the strike before them (never the first strike), a copy that leaves the
// document modified.

#include "bitmapfontbuilder.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "fontfile/defaulttables.h"
#include "fontfile/ebdttable.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using bitmapfont::Glyph;
using bitmapfont::SavedImage;
using testfont::Bytes;

constexpr uint16_t kGlyphs = 8;

// Strikes of one format-1 subtable over glyphs 1..7 (image format 7), glyph 5 without
// an image, in the sizes given.
std::vector<bitmapfont::Strike> Strikes(std::initializer_list<uint8_t> sizes)
{
    std::vector<bitmapfont::Strike> strikes;
    for (uint8_t ppem : sizes) {
        int16_t ascent = 0, descent = 0;
        GetStrikeAscentDescent(ppem, ascent, descent);
        std::vector<Glyph> glyphs;
        for (uint16_t g = 1; g <= 7; ++g) {
            if (g == 5)
                continue;
            glyphs.push_back(Glyph::Pattern(uint16_t(g + ppem), ppem - 2, ppem - 3, 0, ascent, ppem - 2));
            glyphs.back().id = g;
        }
        strikes.push_back({ppem, 1, {{1, 7, 1, 7, glyphs}}});
    }
    return strikes;
}

class EmbeddedBitmaps : public ::testing::Test {
protected:
    // Opens a font of the strikes; the head and hmtx may be replaced first.
    void Open(const std::vector<bitmapfont::Strike>& strikes, std::vector<testfont::Table> extra = {})
    {
        std::vector<testfont::Table> tables = testfont::MinimalFont(kGlyphs);
        auto [eblc, ebdt] = bitmapfont::Build(strikes);
        testfont::SetTable(tables, testfont::Tag("EBDT"), std::move(ebdt));
        testfont::SetTable(tables, testfont::Tag("EBLC"), std::move(eblc));
        for (testfont::Table& t : extra)
            testfont::SetTable(tables, t.tag, std::move(t.bytes));
        path = dir + QStringLiteral("/bitmaps.ttf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfont::ToQByteArray(testfont::BuildSfnt(tables)));
        f.close();
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(doc.m_eblc.strikes.size(), strikes.size());
    }

    std::vector<uint8_t> Box(uint16_t glyph, int32_t strike)
    {
        const uint8_t* bits = nullptr;
        int32_t width = 0, height = 0;
        std::array<uint8_t, 8> metrics{};
        if (!doc.GetEmbeddedBitmap(glyph, 0, strike, bits, width, height, metrics))
            return {};
        return std::vector<uint8_t>(bits, bits + height * ((width + 7) / 8));
    }

    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    QString path;
    CKanvelDoc doc;
};

} // namespace

TEST(EmbeddedBitmapData, HistoryAfterReadingPushesUndoAndRedo)
{
    CEmbeddedBitmapData data;
    EXPECT_EQ(data.m_nHistoryIndex, -1);
    EXPECT_EQ(data.Bits(), nullptr);
    data.SetBitmap({1, 2});
    data.ResetHistory();
    // After reading: neither undo nor redo changes anything.
    data.Undo();
    data.Redo();
    EXPECT_EQ(data.m_nHistoryIndex, 0);
    EXPECT_EQ(data.m_arrHistory.size(), 1u);
    for (uint8_t v : {3, 4, 5}) {
        data.SetBitmap({v, v});
        data.PushHistory();
    }
    EXPECT_EQ(data.m_arrHistory.size(), 4u);
    data.Undo();
    data.Undo();
    EXPECT_EQ(data.m_nHistoryIndex, 1);
    EXPECT_EQ(data.Bitmap(), (std::vector<uint8_t>{3, 3}));
    data.Redo();
    EXPECT_EQ(data.Bitmap(), (std::vector<uint8_t>{4, 4}));
    data.Undo();
    // A new push drops the two later entries.
    data.SetBitmap({9, 9, 9});
    data.PushHistory();
    EXPECT_EQ(data.m_arrHistory.size(), 3u);
    EXPECT_EQ(data.m_nHistoryIndex, 2);
    data.Undo();
    EXPECT_EQ(data.m_nBitmapSize, 2);

    // A copy is a copy: changing it leaves the original alone.
    CEmbeddedBitmapData copy;
    copy = data;
    copy.Bits()[0] = 0x77;
    copy.PushHistory();
    EXPECT_EQ(data.Bitmap(), (std::vector<uint8_t>{3, 3}));
    EXPECT_EQ(data.m_arrHistory.size(), 3u);
    CEmbeddedBitmapData empty;
    copy = empty;
    EXPECT_EQ(copy.Bits(), nullptr);
    EXPECT_EQ(copy.m_nBitmapSize, 0);
}

TEST_F(EmbeddedBitmaps, PixelsOutsideTheBoxAreIgnoredAndLeaveTheBitmapUnmodified)
{
    Open(Strikes({12, 16}));
    EXPECT_EQ(doc.GetEmbeddedBitmapBits(2, 0), nullptr);   // no record yet
    EXPECT_EQ(doc.GetEmbeddedBitmapHistoryCount(2, 0), 0);
    doc.SetEmbeddedBitmapPixel(2, 0, 0, 0, 1);              // nothing without a record
    std::vector<uint8_t> box = Box(2, 0);
    ASSERT_EQ(box.size(), 24u);   // 12 rows of 2 bytes
    EXPECT_EQ(doc.GetEmbeddedBitmapHistoryIndex(2, 0), 0);
    EXPECT_EQ(doc.GetEmbeddedBitmapHistoryCount(2, 0), 1);

    // Pixel (11, 0) of a 12-pixel strike is bit 0x10 of byte 1.
    doc.SetEmbeddedBitmapPixel(2, 0, 11, 0, 0);
    doc.SetEmbeddedBitmapPixel(2, 0, 11, 0, 2);
    EXPECT_EQ(doc.GetEmbeddedBitmapBits(2, 0)[1] & 0x10, 0x10);

    // Positions outside the box: before it, in the row padding, past the last row.
    const std::vector<uint8_t> box3 = Box(3, 0);
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {-9, 3}, {12, 0}, {15, 2}, {0, 12}, {3, 1000}, {-100000, -100000}};
    for (const auto& p : outside)
        for (int op : {0, 1, 2})
            doc.SetEmbeddedBitmapPixel(3, 0, p.x, p.y, op);
    EXPECT_EQ(Box(3, 0), box3);
    EXPECT_EQ(doc.m_arrEmbeddedBitmaps[1].m_arrStrikes[0].m_bModified, 0);
    // A strike index outside the strikes raises invalid-argument.
    EXPECT_THROW(doc.SetEmbeddedBitmapPixel(3, 2, 0, 0, 1), InvalidArgumentException);
    EXPECT_THROW(doc.GetEmbeddedBitmapBits(3, -1), InvalidArgumentException);
    const uint8_t* bits = nullptr;
    int32_t w = 0, h = 0;
    std::array<uint8_t, 8> m{};
    EXPECT_FALSE(doc.GetEmbeddedBitmap(3, 0, 2, bits, w, h, m));

    // Inside: set, clear, invert; other operations change nothing but mark it.
    doc.SetEmbeddedBitmapPixel(3, 0, 0, 11, 1);
    EXPECT_EQ(Box(3, 0)[22] & 0x80, 0x80);
    doc.SetEmbeddedBitmapPixel(3, 0, 0, 11, 0);
    EXPECT_EQ(Box(3, 0)[22] & 0x80, 0);
    doc.SetEmbeddedBitmapPixel(3, 0, 0, 11, 7);
    EXPECT_EQ(Box(3, 0)[22] & 0x80, 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(EmbeddedBitmaps, AGlyphListedWithoutAnImageIsABlankBoxAsWideAsItsAdvance)
{
    // unitsPerEm 2048 and an advance of 1024 at 16 pixels: 8 pixels wide.
    BinaryWriter hmtx;
    for (uint16_t g = 0; g < kGlyphs; ++g) {
        hmtx.u16(1024);
        hmtx.i16(0);
    }
    Open(Strikes({16}), {{testfont::Tag("head"), testfont::Head(0, 0x00010000, 2048)},
                          {testfont::Tag("hmtx"), hmtx.release()}});
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
    std::array<uint8_t, 8> metrics{};
    ASSERT_TRUE(doc.GetEmbeddedBitmap(5, 0x41, 0, bits, width, height, metrics));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(metrics, (std::array<uint8_t, 8>{16, 8, 0, 14, 16, uint8_t(-4), 0, 16}));
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 32), std::vector<uint8_t>(32, 0));
    // A glyph outside every subtable has no bitmap.
    EXPECT_FALSE(doc.GetEmbeddedBitmap(0, 0, 0, bits, width, height, metrics));

    // Drawn into and saved: the glyph gets an image of its 8 x 16 pixels, and of the
    // pixel drawn right of them, its advance staying 8.
    doc.SetEmbeddedBitmapPixel(5, 0, 7, 0, 1);
    doc.SetEmbeddedBitmapPixel(5, 0, 8, 0, 1);
    const QString saved = dir + QStringLiteral("/blank.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    std::vector<uint8_t> expected(32, 0);
    expected[0] = 0x01;
    expected[1] = 0x80;
    EXPECT_EQ(SavedImage(saved, 5, 0), expected);
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    CEmbeddedBitmapData data;
    ASSERT_TRUE(again.GetEBDTDataSub(5, 0, data));
    EXPECT_EQ(data.m_metrics, (std::array<uint8_t, 8>{16, 9, 0, 14, 8, uint8_t(-4), 0, 16}));
}

// A glyph lends its image to its vertical substitute (the character has no vertical
// form of its own): the whole image, ink drawn beside its old rectangle included,
// centred in the box by the width it now has.
TEST_F(EmbeddedBitmaps, AVerticalSubstituteTakesTheWholeImageCentred)
{
    const CLMT_vert pair{2, 3};
    BinaryWriter gsub;
    DefaultGsubVert(std::span<const CLMT_vert>(&pair, 1)).Serialize(gsub);
    Open(Strikes({16}), {{testfont::Tag("GSUB"), gsub.release()}});
    ASSERT_EQ(doc.GetVerticalGlyph(2), 3);
    ASSERT_EQ(doc.m_prefs.EditVert, 0);
    // Glyph 2 is 14 pixels wide from the box's left edge; a pixel in its last column
    // makes it 16.
    Box(2, 0);
    doc.SetEmbeddedBitmapPixel(2, 0, 15, 3, 1);
    const std::vector<uint8_t> edited = Box(2, 0);
    const QString saved = dir + QStringLiteral("/vertical.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SavedImage(saved, 2, 0), edited);
    EXPECT_EQ(SavedImage(saved, 3, 0), edited);
}

TEST_F(EmbeddedBitmaps, EditedImagesReadBackAndAnImageWithoutInkBecomesEmpty)
{
    Open(Strikes({12, 16}));
    const std::vector<uint8_t> three = Box(3, 1);
    const std::vector<uint8_t> seven = Box(7, 1);
    const std::vector<uint8_t> twelve = Box(3, 0);
    // Glyph 2 loses all its ink; glyph 4 gets a pixel.
    Box(2, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            doc.SetEmbeddedBitmapPixel(2, 1, x, y, 0);
    std::vector<uint8_t> four = Box(4, 1);
    doc.SetEmbeddedBitmapPixel(4, 1, 5, 6, 2);
    four[size_t(6 * 2)] ^= 0x04;
    doc.PushEmbeddedBitmapHistory(4, 1);
    doc.UndoEmbeddedBitmap(4, 1);
    doc.RedoEmbeddedBitmap(4, 1);

    const QString saved = dir + QStringLiteral("/edited.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(SavedImage(saved, 4, 1), four);
    EXPECT_TRUE(SavedImage(saved, 2, 1).empty() || SavedImage(saved, 2, 1) == std::vector<uint8_t>(32, 0));
    EXPECT_EQ(SavedImage(saved, 3, 1), three);
    EXPECT_EQ(SavedImage(saved, 7, 1), seven);
    EXPECT_EQ(SavedImage(saved, 3, 0), twelve);
    // The empty image takes no bytes: glyph 2's range is empty.
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    uint64_t start = 0, length = 1;
    again.m_eblc.strikes[1].subTables[0].Locate(2, start, length);
    EXPECT_EQ(length, 0u);
    // The document stands for the saved tables: a second save changes nothing more.
    EXPECT_EQ(doc.m_ebdt, again.m_ebdt);
}

TEST_F(EmbeddedBitmaps, AnOddFirstStrikeSavesAndAnOddStrikeAfterItsPairSharesItsImages)
{
    // 11 pixels first (nothing before it to share with), then 16 and 17.
    Open(Strikes({11, 16, 17}));
    const std::vector<uint8_t> elevenBefore = Box(3, 0);
    Box(3, 1);
    doc.SetEmbeddedBitmapPixel(3, 0, 1, 1, 2);
    doc.SetEmbeddedBitmapPixel(3, 1, 2, 2, 2);
    std::vector<uint8_t> eleven = elevenBefore;
    eleven[2] ^= 0x40;
    const std::vector<uint8_t> sixteen = Box(3, 1);

    const QString saved = dir + QStringLiteral("/shared.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_EQ(SavedImage(saved, 3, 0), eleven);
    EXPECT_EQ(SavedImage(saved, 3, 1), sixteen);
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    // The 17-pixel strike shows the 16-pixel images.
    EXPECT_EQ(again.m_eblc.strikes[2].subTables[0].imageDataOffset, again.m_eblc.strikes[1].subTables[0].imageDataOffset);
    EXPECT_EQ(again.m_eblc.strikes[2].subTables[0].offsets, again.m_eblc.strikes[1].subTables[0].offsets);
    EXPECT_NE(again.m_eblc.strikes[1].subTables[0].imageDataOffset, again.m_eblc.strikes[0].subTables[0].imageDataOffset);
}

TEST_F(EmbeddedBitmaps, StrikesKeptApartDoNotShare)
{
    Open(Strikes({16, 17}));
    doc.m_prefs.EmbeddedBitmapSeparately = 1;
    const std::vector<uint8_t> seventeen = Box(3, 1);
    Box(3, 0);
    doc.SetEmbeddedBitmapPixel(3, 0, 2, 2, 2);
    const QString saved = dir + QStringLiteral("/apart.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SavedImage(saved, 3, 1), seventeen);
}

TEST_F(EmbeddedBitmaps, ACopyLeavesTheBitmapEditsUnsavedAndTheTablesAsRead)
{
    Open(Strikes({16}));
    const std::vector<uint8_t> ebdt = doc.m_ebdt;
    Box(1, 0);
    doc.SetEmbeddedBitmapPixel(1, 0, 0, 0, 2);
    const QString copy = dir + QStringLiteral("/copy.ttf");
    ASSERT_TRUE(doc.DoSave(copy, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_ebdt, ebdt);
    EXPECT_EQ(doc.m_bEmbeddedPending, 0);
    EXPECT_EQ(SavedImage(copy, 1, 0), Box(1, 0));
}

TEST_F(EmbeddedBitmaps, TheStrikeComparisonTellsSharedImagesFromImagesOfTheirOwn)
{
    struct Case {
        const char* label;
        std::vector<bitmapfont::Strike> strikes;
        int32_t expected;
    };
    const Case cases[] = {
        {"one strike", Strikes({16}), 0},
        {"no strike of odd size", Strikes({12, 16}), 0},
        {"an odd strike with nothing before it", Strikes({17}), 0},
        {"an odd strike with images of its own", Strikes({16, 17}), 1},
        {"the first odd strike decides", Strikes({11, 16, 17}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CKanvelDoc fresh;
        std::vector<testfont::Table> tables = testfont::MinimalFont(kGlyphs);
        auto [eblc, ebdt] = bitmapfont::Build(c.strikes);
        testfont::SetTable(tables, testfont::Tag("EBDT"), std::move(ebdt));
        testfont::SetTable(tables, testfont::Tag("EBLC"), std::move(eblc));
        const QString file = dir + QStringLiteral("/compare.ttf");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfont::ToQByteArray(testfont::BuildSfnt(tables)));
        f.close();
        ASSERT_TRUE(fresh.OnOpenDocument(file));
        EXPECT_EQ(fresh.CompareEmbeddedBitmapStrikes(), c.expected);
    }

    // Saved with strikes of paired sizes together, the 17-pixel strike points at the
    // 16-pixel images.
    Open(Strikes({16, 17}));
    Box(3, 0);
    doc.SetEmbeddedBitmapPixel(3, 0, 2, 2, 2);
    const QString saved = dir + QStringLiteral("/together.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    EXPECT_EQ(again.CompareEmbeddedBitmapStrikes(), 2);
}

namespace {

// The bytes of one table of a font file.
QByteArray SfntTable(const QByteArray& font, const char* tag)
{
    const auto u16 = [&](qsizetype at) { return uint16_t(uint8_t(font[at]) << 8 | uint8_t(font[at + 1])); };
    const auto u32 = [&](qsizetype at) { return uint32_t(u16(at)) << 16 | u16(at + 2); };
    for (int i = 0; i < u16(4); ++i) {
        const qsizetype record = 12 + 16 * i;
        if (font.mid(record, 4) == tag)
            return font.mid(qsizetype(u32(record + 8)), qsizetype(u32(record + 12)));
    }
    return {};
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(EmbeddedBitmaps, AStrikeOfGreyLevelsIsNotEditedAndSavedAsItWas)
{
    // Strike 1 says 8 bits per pixel: its images are not one-bit bitmaps.
    auto [eblc, ebdt] = bitmapfont::Build(Strikes({12, 16}));
    constexpr size_t kBitDepthOfStrike1 = 8 + 48 * 1 + 46;
    eblc[kBitDepthOfStrike1] = 8;
    Open(Strikes({12, 16}), {{testfont::Tag("EBLC"), eblc}, {testfont::Tag("EBDT"), ebdt}});
    EXPECT_TRUE(doc.IsEditableStrike(0));
    EXPECT_FALSE(doc.IsEditableStrike(1));
    EXPECT_FALSE(Box(3, 0).empty());
    EXPECT_TRUE(Box(3, 1).empty());
    // Edits of the grey strike are refused; the one-bit strike takes them.
    doc.SetEmbeddedBitmapPixel(3, 1, 2, 2, 2);
    doc.SetEmbeddedBitmapWidth(3, 1, 3);
    doc.SetEmbeddedBitmapModified(3, 1);
    EXPECT_FALSE(doc.IsEmbeddedBitmapModified());
    std::vector<uint8_t> edited = Box(3, 0);
    doc.SetEmbeddedBitmapPixel(3, 0, 0, 0, 2);
    edited[0] ^= 0x80;
    EXPECT_TRUE(doc.IsEmbeddedBitmapModified());

    const QString saved = dir + QStringLiteral("/grey.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SavedImage(saved, 3, 0), edited);
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    ASSERT_EQ(again.m_eblc.strikes.size(), 2u);
    EXPECT_EQ(again.m_eblc.strikes[1].bitDepth, 8);
    const sfnt_EBLC read = sfnt_EBLC::Parse(testfont::Reader(eblc));
    const EBLC_bitmapSizeTable& readStrike = read.strikes[1];
    for (uint16_t g = 1; g <= 7; ++g) {
        EBDT_GlyphImage before, after;
        const EbdtImageKind kindBefore = ReadGlyphImage(std::span<const uint8_t>(ebdt), readStrike, g, before);
        EXPECT_EQ(ReadGlyphImage(again.m_ebdt, again.m_eblc.strikes[1], g, after), kindBefore) << g;
        EXPECT_EQ(after.data, before.data) << g;
        EXPECT_EQ(after.metrics, before.metrics) << g;
    }
}

TEST_F(EmbeddedBitmaps, DamagedBitmapTablesAreKeptAsTheyWereThroughAnOutlineEdit)
{
    // Image offsets past EBDT (they wrap in 32 bits), a subtable offset past EBLC, a
    // strike count past EBLC: the font opens, offers no strike, and an edited outline
    // saves with both tables byte for byte as they were.
    for (const char* name : {"ebitmap_damaged_ebdt_image_offset.ttf", "ebitmap_damaged_eblc_subtable_offset.ttf",
                             "ebitmap_damaged_eblc_num_sizes.ttf"}) {
        SCOPED_TRACE(name);
        const QString source = testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus/") + QLatin1String(name);
        CKanvelDoc damaged;
        ASSERT_TRUE(damaged.OnOpenDocument(source));
        EXPECT_TRUE(damaged.m_eblc.strikes.empty());
        EXPECT_EQ(damaged.m_bEblcDamaged, 1);
        CCharTblData& record = damaged.m_arrCharTbl.at(1);
        record.m_arrPoints = {{0, 0, 0x0101}, {0, 100, 1}, {100, 100, 1}, {100, 0, 0x0201}};
        record.m_bLoaded = 1;
        record.m_bModified = 1;
        const QString saved = dir + QStringLiteral("/kept.ttf");
        ASSERT_TRUE(damaged.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        const QByteArray before = FileBytes(source), after = FileBytes(saved);
        for (const char* tag : {"EBLC", "EBDT"}) {
            EXPECT_FALSE(SfntTable(after, tag).isEmpty()) << tag;
            EXPECT_EQ(SfntTable(after, tag), SfntTable(before, tag)) << tag;
        }
        CKanvelDoc again;
        ASSERT_TRUE(again.OnOpenDocument(saved));
        std::vector<CGlyphPoint> points;
        again.ReadGlyphOfIndex(points, 1, again.m_fontFile.Reader());
        EXPECT_EQ(points.size(), 4u);
    }
}

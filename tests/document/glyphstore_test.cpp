// The glyph store: lazy loading of code ranges (with their variation sequences),
// commits from view states, the active edit window's character, the numeric point
// table refresh and the data range.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "glyphfontbuilder.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using glyphfont::Bytes;
using glyphfont::SimpleGlyph;

using glyphfont::on;

// A font file on disk opened into a document.
class OpenedFixture {
public:
    explicit OpenedFixture(const Bytes& font)
    {
        path = testenv::MakeTempDir() + QStringLiteral("/store.ttf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testfont::ToQByteArray(font));
        file.close();
        EXPECT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(u'|').toStdString();
    }

    std::vector<CGlyphPoint> Decoded(uint16_t glyph)
    {
        std::vector<CGlyphPoint> points;
        doc.ReadGlyphOfIndex(points, glyph, doc.m_fontFile.Reader());
        return points;
    }

    FakeHost host;
    CKanvelDoc doc;
    QString path;
};

// Glyph 1 ('A') a triangle, 2 ('B') without data, 3 ('C') a square.
Bytes StoreFont()
{
    return glyphfont::GlyphFont({{},
                                 SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}}),
                                 {},
                                 SimpleGlyph({{{0, 0, on}, {0, 50, on}, {50, 50, on}, {50, 0, on}}})},
                                {0, 0, 0, 0});
}

std::vector<int> LoadedFlags(const CKanvelDoc& doc)
{
    std::vector<int> loaded;
    for (const CCharTblData& r : doc.m_arrCharTbl)
        loaded.push_back(r.m_bLoaded);
    return loaded;
}

TEST(GlyphStore, RangesLoadEachGlyphOnce)
{
    OpenedFixture f(StoreFont());
    CKanvelDoc& doc = f.doc;
    ASSERT_EQ(doc.m_arrCharTbl.size(), 4u);
    EXPECT_EQ(LoadedFlags(doc), (std::vector<int>{0, 0, 0, 0}));

    doc.LoadGlyphRange(doc.m_fontFile, kCodeTypeUnicode, 0x30, 5, false);   // no glyphs there
    EXPECT_EQ(LoadedFlags(doc), (std::vector<int>{0, 0, 0, 0}));

    // first .. first + count: 'A', 'B' and 'C'.
    doc.LoadGlyphRange(doc.m_fontFile, kCodeTypeUnicode, 'A', 2, false);
    EXPECT_EQ(LoadedFlags(doc), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(doc.m_arrCharTbl[1].m_arrPoints, f.Decoded(1));
    EXPECT_TRUE(doc.m_arrCharTbl[2].m_arrPoints.empty());   // no outline: loaded empty
    EXPECT_EQ(doc.m_arrCharTbl[3].m_arrPoints, f.Decoded(3));
    EXPECT_EQ(doc.m_arrCharTbl[3].m_bModified, 0);

    // A loaded record is not read again.
    doc.m_arrCharTbl[3].m_arrPoints = {CGlyphPoint(int16_t(7), int16_t(7), uint16_t(0))};
    doc.LoadGlyphRange(doc.m_fontFile, kCodeTypeUnicode, 'A', 0xFFFFFFFFu, false);   // clipped at the last code
    EXPECT_EQ(doc.m_arrCharTbl[3].m_arrPoints.size(), 1u);
}

// Glyphs read into the store share the document's point arena; an edit committed to
// the store gets storage of its own, and the view's undo snapshots hold their own
// copies; opening another font empties the arena with the store.
TEST(GlyphStore, ReadGlyphsLieInTheArenaAndEditsMoveOut)
{
    OpenedFixture f(StoreFont());
    CKanvelDoc& doc = f.doc;
    doc.LoadGlyphRange(doc.m_fontFile, kCodeTypeUnicode, 'A', 2, false);
    const GlyphPoints& a = doc.m_arrCharTbl[1].m_arrPoints;
    const GlyphPoints& c = doc.m_arrCharTbl[3].m_arrPoints;
    ASSERT_TRUE(a.InArena());
    ASSERT_TRUE(c.InArena());
    EXPECT_FALSE(doc.m_arrCharTbl[2].m_arrPoints.InArena());   // no outline: nothing taken
    EXPECT_EQ(doc.m_pointArena.Used(), (a.size() + c.size()) * sizeof(CGlyphPoint));

    // The view edits its own copy: the store's outline is unchanged until the commit.
    CCharData& chr = doc.m_arrViewData[0].m_charData;
    ASSERT_EQ(chr.m_nGlyphIndex, 1);
    chr.m_arrPoints = a.ToVector();
    const CCharData snapshot = chr;
    chr.m_arrPoints[0].x = int16_t(chr.m_arrPoints[0].x + 5);
    EXPECT_EQ(a, f.Decoded(1));
    chr.m_bModified = 1;
    doc.CommitViewGlyph(0);
    EXPECT_FALSE(doc.m_arrCharTbl[1].m_arrPoints.InArena());
    EXPECT_EQ(doc.m_arrCharTbl[1].m_arrPoints, chr.m_arrPoints);
    EXPECT_EQ(snapshot.m_arrPoints, f.Decoded(1));
    EXPECT_TRUE(doc.m_arrCharTbl[3].m_arrPoints.InArena());   // its neighbour stays where it was
    EXPECT_EQ(doc.m_arrCharTbl[3].m_arrPoints, f.Decoded(3));

    // A record copied out shares the block; clearing the record leaves the copy whole.
    const CCharTblData copy = doc.m_arrCharTbl[3];
    doc.m_arrCharTbl[3].m_arrPoints.clear();
    EXPECT_EQ(copy.m_arrPoints, f.Decoded(3));

    // Opening again empties the store before the arena is reset.
    ASSERT_TRUE(doc.OnOpenDocument(f.path));
    EXPECT_EQ(doc.m_pointArena.Used(), 0u);
    EXPECT_TRUE(doc.m_arrCharTbl[3].m_arrPoints.empty());
    doc.LoadGlyphRange(doc.m_fontFile, kCodeTypeUnicode, 'C', 0, false);
    EXPECT_EQ(doc.m_arrCharTbl[3].m_arrPoints, f.Decoded(3));
}

TEST(GlyphStore, EveryGlyphDecodedIntoTheArenaReadsAsIntoAnArray)
{
    // The store's outlines are decoded straight into the arena, in blocks that grow as
    // composites add components (FreeSans builds accented letters on accented
    // letters) and cross into new buffers (a small first one). Every outline must be
    // what the plain reading gives, and stay so while all the others are read after it.
    const QString freeSans = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf");
    KV_REQUIRE(QFile::exists(freeSans)) << "fonts-freefont-ttf is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(freeSans));
    doc.m_pointArena.Reset(65536);
    const BinaryReader file = doc.m_fontFile.Reader();
    std::vector<GlyphPoints> store(doc.m_maxp.numGlyphs);
    std::vector<std::vector<CGlyphPoint>> plain(doc.m_maxp.numGlyphs);
    size_t points = 0;
    for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
        doc.ReadGlyphOfIndex(store[g], g, file);
        doc.ReadGlyphOfIndex(plain[g], g, file);
        ASSERT_EQ(store[g], plain[g]) << "glyph " << g;
        EXPECT_EQ(store[g].InArena(), !plain[g].empty());
        points += plain[g].size();
    }
    EXPECT_GT(doc.m_pointArena.Reserved(), size_t(65536));
    // Each block took what its glyph kept (a composite that grew past the end of a
    // buffer leaves what it had read there behind).
    EXPECT_GE(doc.m_pointArena.Used(), points * sizeof(CGlyphPoint));
    EXPECT_LT(doc.m_pointArena.Used(), points * sizeof(CGlyphPoint) * 11 / 10);
    for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g)
        ASSERT_EQ(store[g], plain[g]) << "glyph " << g;
    EXPECT_TRUE(host.m_messages.empty());
}

TEST(GlyphStore, ClosedFileIsOpenedFromTheDocumentsPath)
{
    OpenedFixture f(StoreFont());
    f.doc.m_fontFile.Close();
    f.doc.LoadGlyphRange(f.doc.m_fontFile, kCodeTypeUnicode, 'A', 0, false);
    EXPECT_TRUE(f.doc.m_fontFile.IsOpen());
    EXPECT_EQ(f.doc.m_arrCharTbl[1].m_bLoaded, 1);

    // A file that cannot be opened loads nothing, silently.
    f.doc.m_fontFile.Close();
    ASSERT_TRUE(QFile::remove(f.path));
    f.doc.LoadGlyphRange(f.doc.m_fontFile, kCodeTypeUnicode, 'C', 0, false);
    EXPECT_EQ(f.doc.m_arrCharTbl[3].m_bLoaded, 0);
    EXPECT_TRUE(f.host.m_messages.empty());
}

TEST(GlyphStore, UnicodeRangesLoadTheVariationSequences)
{
    const QString ipaex = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(ipaex)) << "fonts-ipaexfont-gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(ipaex));
    const auto base = std::find_if(doc.m_arrUnicodeIVS.begin(), doc.m_arrUnicodeIVS.end(), [&](const CUnicodeIVS& ivs) {
        return ivs.m_arrSelectors.size() >= 2;
    });
    ASSERT_NE(base, doc.m_arrUnicodeIVS.end());
    doc.LoadGlyphRange(doc.m_fontFile, kCodeTypeUnicode, base->m_nCodePoint, 0, false);
    for (const CIVSVariationSelectorInfo& info : base->m_arrSelectors) {
        SCOPED_TRACE(info.m_nVariationSelector);
        const CCharTblData& record = doc.m_arrCharTbl.at(info.m_nGlyphIndex);
        EXPECT_EQ(record.m_bLoaded, 1);
        std::vector<CGlyphPoint> expected;
        doc.ReadGlyph(expected, base->m_nCodePoint, info.m_nVariationSelector, kCodeTypeUnicode, false,
                      doc.m_fontFile.Reader());
        EXPECT_EQ(record.m_arrPoints, expected);
        EXPECT_FALSE(record.m_arrPoints.empty());
    }
}

TEST(GlyphStore, ModifiedViewGlyphsAreCommitted)
{
    OpenedFixture f(StoreFont());
    CKanvelDoc& doc = f.doc;
    CCharData& chr = doc.m_arrViewData[0].m_charData;
    ASSERT_EQ(chr.m_nGlyphIndex, 1);   // the font opens at 'A'
    const std::vector<CGlyphPoint> edited = {CGlyphPoint(int16_t(1), int16_t(2), uint16_t(0x101))};
    chr.m_arrPoints = edited;

    doc.CommitViewGlyph(0);   // not marked modified: nothing
    EXPECT_EQ(doc.m_arrCharTbl[1].m_bLoaded, 0);

    chr.m_bModified = 1;
    doc.CommitViewGlyph(0);
    EXPECT_EQ(doc.m_arrCharTbl[1].m_arrPoints, edited);
    EXPECT_EQ(doc.m_arrCharTbl[1].m_bModified, 1);
    EXPECT_EQ(doc.m_arrCharTbl[1].m_bLoaded, 1);
    EXPECT_EQ(chr.m_bModified, 1);   // the view's mark stays until the save

    // Without a view given: the active window's view state, else the one the main
    // frame finds, else nothing.
    doc.m_arrCharTbl[1] = {};
    {
        FakeDocumentFrame frame;
        doc.CommitViewGlyph();
        EXPECT_EQ(doc.m_arrCharTbl[1].m_bModified, 0);
        frame.m_mainOutlineView = 0;
        doc.CommitViewGlyph();
        EXPECT_EQ(doc.m_arrCharTbl[1].m_bModified, 1);
        doc.m_arrCharTbl[1] = {};
        frame.m_activeView = 0;
        frame.m_mainOutlineView = 5;   // not consulted when a window is active
        doc.CommitViewGlyph();
        EXPECT_EQ(doc.m_arrCharTbl[1].m_bModified, 1);
    }
    EXPECT_THROW(doc.CommitViewGlyph(3), InvalidArgumentException);
}

TEST(GlyphStore, OwnerViewAndActiveCharacter)
{
    OpenedFixture f(StoreFont());
    CKanvelDoc& doc = f.doc;
    EXPECT_EQ(doc.m_arrCharTbl[1].m_nOwnerView, 0);   // the first character's glyph belongs to view 0

    CViewData second;
    second.m_charData = CCharData('C', 0, kCodeTypeUnicode, 1, 3, 0, 0, 500);
    doc.m_arrViewData.push_back(second);
    doc.SetGlyphOwnerView(1);
    EXPECT_EQ(doc.m_arrCharTbl[3].m_nOwnerView, 1);
    doc.m_arrViewData[1].m_charData.m_nGlyphIndex = kNoGlyph;
    doc.SetGlyphOwnerView(1);   // no glyph: no record
    EXPECT_THROW(doc.SetGlyphOwnerView(2), InvalidArgumentException);

    // No active edit window: the getters raise.
    EXPECT_THROW(doc.GetActiveCode(), InvalidArgumentException);
    FakeDocumentFrame frame;
    frame.m_activeView = 1;
    EXPECT_EQ(doc.GetActiveCode(), 'C');
    EXPECT_EQ(doc.GetActiveCodeType(), kCodeTypeUnicode);
    EXPECT_EQ(doc.GetActiveVariationSelector(), 0);
    EXPECT_TRUE(doc.IsActiveViewVertical());

    RefreshActiveGridView();
    doc.CommitAndRefreshGridView();
    EXPECT_EQ(frame.m_gridRefreshes, (std::vector<bool>{false, true}));
}

TEST(GlyphStore, DataRangeComesFromTheSettingsForTheEm)
{
    FakeHost host;
    CKanvelDoc doc;
    doc.m_head.unitsPerEm = 1000;
    auto range = [&] {
        doc.LoadPointLimits();
        return std::vector<int>{doc.m_nPointLimitXMin, doc.m_nPointLimitXMax, doc.m_nPointLimitYMin,
                                doc.m_nPointLimitYMax};
    };
    const std::vector<int> defaults = {-1000, 4000, -1000, 2000};
    EXPECT_EQ(range(), defaults);
    ASSERT_TRUE(RegWriteString(QStringLiteral("Settings"), QStringLiteral("PointLimit1000"), QStringLiteral("1,2,3")));
    EXPECT_EQ(range(), defaults);
    ASSERT_TRUE(RegWriteString(QStringLiteral("Settings"), QStringLiteral("PointLimit1000"),
                               QStringLiteral("-500,2500, -600,1800")));
    EXPECT_EQ(range(), (std::vector<int>{-500, 2500, -600, 1800}));
    doc.m_head.unitsPerEm = 2048;   // another em has its own value
    EXPECT_EQ(range(), (std::vector<int>{-2048, 4 * 2048, -2048, 2 * 2048}));
}

} // namespace

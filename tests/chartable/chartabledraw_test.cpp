// What the table draws for installed fonts and in the vertical-forms mode: the
// characters of an installed font as the desktop's text, unless an edit window
// changed them; the samples of the vertical-forms mode in their vertical forms.

#include "chartable/chartablewnd.h"
#include "chartable/glyphtextfont.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/installedfonts.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

class CharTableDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        RegDeleteSection(QStringLiteral("CharTableWnd"));
        RegDeleteSection(QStringLiteral("ChrTblWindow"));
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }
    std::unique_ptr<CCharTableWnd> Open()
    {
        auto wnd = std::make_unique<CCharTableWnd>(m_doc);
        wnd->resize(700, 600);
        wnd->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wnd.get()));
        return wnd;
    }
    // The glyph cell of a Unicode code in the grid (the table scrolled to it).
    QRect UnicodeCell(CCharTableWnd& wnd, uint32_t code)
    {
        wnd.SelectChar(code, kTableCodeUnicode);
        const int row = wnd.Layout().ScrollToCode(code, 0, 1) - wnd.FirstRow();
        const int band = wnd.IsSampleBandShown() ? wnd.SampleBandHeight() : 0;
        const int x = wnd.RowHeaderWidth() + int((code & 15) - uint32_t(wnd.FirstColumn())) * wnd.CellWidth();
        return QRect(x, wnd.ColumnHeaderHeight() + row * wnd.GetRowHeight() + band, wnd.CellWidth(), wnd.CellHeight());
    }
    static int Inked(const QImage& image, const QRect& r, QRgb background)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixel(x, y) != background ? 1 : 0;
        }
        return n;
    }
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(CharTableDrawTest, InstalledFontIsFoundAmongTheInstalledFamilies)
{
    m_doc.m_bInstalledFont = 1;
    m_doc.m_strInstalledFaceName = QStringLiteral("IPAexGothic");
    QString face;
    ASSERT_TRUE(FindInstalledLogFont(m_doc, face));
    const auto opened = KvFontFace::OpenFamily(face);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GlyphOfChar(0x3042), m_doc.FindGlyphIndex(0x3042, 0, kTableCodeUnicode, false));
    // A name nothing is installed under is not found.
    CKanvelDoc other;
    other.m_bInstalledFont = 1;
    other.m_strInstalledFaceName = QStringLiteral("No Such Family 9c1e");
    EXPECT_EQ(GlyphTextFaceCandidates(other).front(), QStringLiteral("No Such Family 9c1e"));
    EXPECT_FALSE(FindInstalledLogFont(other, face));
}

TEST_F(CharTableDrawTest, InstalledFontShowsTextUnlessAnEditWindowChangedTheGlyph)
{
    m_doc.m_bInstalledFont = 1;
    m_doc.m_strInstalledFaceName = QStringLiteral("IPAexGothic");
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 3);
    for (CCharTblData& entry : m_doc.m_arrCharTbl)
        entry.m_bLoaded = 0;
    auto wnd = Open();
    const QRect cellA = UnicodeCell(*wnd, 0x3042);
    wnd->PaintBackBuffer();
    const QRgb back = wnd->BackBuffer().pixel(cellA.right() - 1, cellA.top() + 1);
    // Drawn (as text), and the font was not read for it.
    EXPECT_GT(Inked(wnd->BackBuffer(), cellA.adjusted(2, 2, -2, -2), back), 40);
    const uint16_t a = m_doc.FindGlyphIndex(0x3042, 0, kTableCodeUnicode, false);
    const uint16_t i = m_doc.FindGlyphIndex(0x3044, 0, kTableCodeUnicode, false);
    EXPECT_FALSE(m_doc.m_arrCharTbl[a].m_bLoaded);
    EXPECT_FALSE(m_doc.m_arrCharTbl[i].m_bLoaded);
    // The glyph of あ changed (a square over the whole em): its cell shows the square.
    CCharTblData& entry = m_doc.m_arrCharTbl[a];
    entry.m_arrPoints = {CGlyphPoint(int16_t(0), int16_t(-120), uint16_t(kPointOnCurve | kPointContourStart)),
                         CGlyphPoint(int16_t(0), int16_t(880), uint16_t(kPointOnCurve)),
                         CGlyphPoint(int16_t(1000), int16_t(880), uint16_t(kPointOnCurve)),
                         CGlyphPoint(int16_t(1000), int16_t(-120), uint16_t(kPointOnCurve | kPointContourEnd))};
    entry.m_bLoaded = 1;
    entry.m_bModified = 1;
    wnd->PaintBackBuffer();
    const QImage& image = wnd->BackBuffer();
    const QRect inner = cellA.adjusted(4, 4, -5, -5);
    EXPECT_EQ(Inked(image, inner, back), inner.width() * inner.height());
    // The next cell is still text: ink, but not a filled square.
    const QRect cellI = cellA.translated(2 * wnd->CellWidth(), 0).adjusted(4, 4, -5, -5);
    const int inkedI = Inked(image, cellI, back);
    EXPECT_GT(inkedI, 20);
    EXPECT_LT(inkedI, cellI.width() * cellI.height() * 3 / 4);
}

TEST_F(CharTableDrawTest, VerticalFaceIsTheFirstWithAVerticalForm)
{
    auto gothic = KvFontFace::Open({kIpaexGothic, 0});
    ASSERT_TRUE(gothic);
    // Without a face nothing is chosen; a face without the character's vertical form
    // gives way to one that has it; a character without one keeps the first face.
    EXPECT_EQ(ChooseVerticalSampleFace({nullptr, nullptr}, 0x3001), -1);
    // A Latin face, named by its file: a family name would give whatever face
    // fontconfig substitutes when the family is missing.
    const auto serif = KvFontFace::Open({QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"), 0});
    KV_REQUIRE(serif) << "fonts-freefont-ttf is not installed";
    EXPECT_EQ(ChooseVerticalSampleFace({serif.get(), gothic.get()}, 0x3001), 1);
    EXPECT_EQ(ChooseVerticalSampleFace({serif.get(), gothic.get()}, 0x6F22), 0);
    EXPECT_EQ(ChooseVerticalSampleFace({nullptr, gothic.get()}, 0x3001), 1);
    // Its outline in font units, as the face gives it.
    const std::vector<CGlyphPoint> points = InstalledGlyphPoints(*gothic, gothic->GlyphOfChar(0x3042));
    ASSERT_GT(points.size(), 10u);
    EXPECT_TRUE(points.front().IsContourStart());
    EXPECT_TRUE(points.back().IsContourEnd());
    const KvFaceExtent extent = FacePixelExtent(gothic.get(), 100);
    // IPAex's Windows ascent and descent: 1802 and 401 of 2048 units.
    EXPECT_EQ(extent.ascent, 88);
    EXPECT_EQ(extent.descent, 20);
}

TEST_F(CharTableDrawTest, VerticalFormsSamplesStandInTheUpperRight)
{
    auto wnd = Open();
    wnd->SetShowSamples(true);
    wnd->SetDisplayMode(KvCharTableMode::VerticalForms);
    ASSERT_EQ(wnd->Layout().Mode(), KvCharTableMode::VerticalForms);
    // The cell of the ideographic comma 、 (Shift-JIS 8141).
    const auto& codes = wnd->Layout().VerticalFormCodes();
    const auto it = std::find(codes.begin(), codes.end(), 0x8141);
    ASSERT_NE(it, codes.end());
    const int index = int(it - codes.begin());
    const int columns = wnd->Layout().Columns();
    ASSERT_LT(index / columns, wnd->VisibleRows());
    wnd->PaintBackBuffer();
    const QImage& image = wnd->BackBuffer();
    const int W = wnd->CellWidth(), S = wnd->SampleBandHeight();
    const QRect band(index % columns * W, wnd->ColumnHeaderHeight() + index / columns * wnd->GetRowHeight(), W, S);
    const QRgb back = image.pixel(band.left() + 2, band.top() + 2);
    // The comma's vertical form sits in the upper right of its em box, the horizontal
    // one in the lower left.
    const QRect upperRight(band.center().x(), band.top() + 1, W / 2 - 1, S / 2);
    const QRect lowerLeft(band.left() + 1, band.center().y(), W / 2 - 1, S / 2 - 1);
    EXPECT_GT(Inked(image, upperRight, back), 3);
    EXPECT_GT(Inked(image, upperRight, back), Inked(image, lowerLeft, back));
}

} // namespace

// The character table window offscreen: opening on a font with its settings, the
// geometry of the grid, painting, switching modes, a dropped text file and what
// closing stores.

#include "chartable/chartablesettingsdlg.h"
#include "chartable/chartablewnd.h"
#include "chartablesection.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "framework/screendpi.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "testenv.h"
#include "testfiles.h"
#include "require.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using chartabletest::kSection;
using ipafonts::kIpaexGothic;

class CharTableWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        RegDeleteSection(kSection);
        RegDeleteSection(QStringLiteral("ChrTblWindow"));
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }
    std::unique_ptr<CCharTableWnd> Open(QSize size = {700, 600})
    {
        auto wnd = std::make_unique<CCharTableWnd>(m_doc);
        wnd->resize(size);
        wnd->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wnd.get()));
        return wnd;
    }
    // Pixels of the back buffer that differ from the background.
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

TEST_F(CharTableWndTest, OpensOnTheFontWithItsCaptionAndGeometry)
{
    auto wnd = Open();
    EXPECT_EQ(wnd->windowTitle(), m_doc.FaceName() + QStringLiteral(" - 文字一覧"));
    EXPECT_GT(wnd->CellHeight(), 24);
    EXPECT_EQ(wnd->CellWidth(), wnd->CellHeight());
    EXPECT_GT(wnd->RowHeaderWidth(), 0);
    EXPECT_GT(wnd->ColumnHeaderHeight(), 0);
    EXPECT_EQ(wnd->Layout().Rows(), m_doc.m_bMapsE000 ? 722 : 602);
    EXPECT_GT(wnd->VisibleRows(), 0);
    // Never wider than 16 columns in the normal layout.
    EXPECT_LE(wnd->GridClientSize().width(), 16 * wnd->CellWidth() + wnd->RowHeaderWidth());
    EXPECT_EQ(wnd->GetRowHeight(), wnd->CellHeight());
}

TEST_F(CharTableWndTest, PaintsGlyphsEmptyMarksAndHeaders)
{
    auto wnd = Open();
    wnd->SelectChar(0x3042, kTableCodeUnicode);   // the row of 82A0
    wnd->PaintBackBuffer();
    const QImage& image = wnd->BackBuffer();
    const int W = wnd->CellWidth(), H = wnd->CellHeight();
    const int x0 = wnd->RowHeaderWidth(), y0 = wnd->ColumnHeaderHeight();
    const int row = wnd->Layout().ScrollToCode(0x82A0, 0, 1) - wnd->FirstRow();
    ASSERT_GE(row, 0);
    const QRgb back = image.pixel(1, image.height() - 1);
    // 82A0 (あ) is drawn; 82A0 - 1 = 829F (ぁ) too; the cell of 82F2 has no glyph:
    // only its empty mark, a square in the middle.
    const QRect cellA(x0 + 0 * W + 3, y0 + row * H + 3, W - 6, H - 6);
    EXPECT_GT(Inked(image, cellA, back), 20);
    const int emptyRow = wnd->Layout().ScrollToCode(0x82F2, 0, 1) - wnd->FirstRow();
    if (emptyRow >= 0 && y0 + (emptyRow + 1) * H < image.height()) {
        const int cx = x0 + 2 * W, cy = y0 + emptyRow * H;
        EXPECT_EQ(image.pixel(cx + W / 2, cy + H / 2), qRgb(0, 0, 0));
        EXPECT_NE(image.pixel(cx + W / 5, cy + H / 2), qRgb(0, 0, 0));
    }
    // Column headers are drawn above the grid.
    EXPECT_GT(Inked(image, QRect(x0, 0, 16 * W, y0 - 1), back), 20);
}

// The frame tells the table which glyphs its edit windows show: their cells get the
// open-cell background.
TEST_F(CharTableWndTest, OpenGlyphsGetTheOpenCellBackground)
{
    ASSERT_TRUE(RegWriteDWORD(kSection, QStringLiteral("CHRTBLWND_ColorOpenBack"), 0x00FF00));   // green
    auto wnd = Open();
    const uint16_t a = m_doc.FindGlyphIndex(0x82A0, 0, kTableCodeShiftJIS, false);
    wnd->Layout().openGlyphs = [a] { return std::vector<uint16_t>{a}; };
    wnd->SelectChar(0x82A0, kTableCodeShiftJIS);
    wnd->PaintBackBuffer();
    const int W = wnd->CellWidth(), H = wnd->CellHeight();
    const int top = wnd->ColumnHeaderHeight() + (wnd->Layout().ScrollToCode(0x82A0, 0, 1) - wnd->FirstRow()) * H;
    const QImage& image = wnd->BackBuffer();
    EXPECT_EQ(image.pixel(wnd->RowHeaderWidth() + 2, top + 2), qRgb(0, 255, 0));
    EXPECT_NE(image.pixel(wnd->RowHeaderWidth() + W + 2, top + 2), qRgb(0, 255, 0));
}

TEST_F(CharTableWndTest, ModesSamplesAndCodeKinds)
{
    auto wnd = Open();
    wnd->SetShowSamples(true);
    EXPECT_TRUE(wnd->IsSampleBandShown());
    EXPECT_EQ(wnd->GetRowHeight(), wnd->CellHeight() + wnd->SampleBandHeight());
    wnd->SetCodeKind(kTableCodeUnicode);
    EXPECT_EQ(wnd->Layout().Rows() % 4096, 0);
    wnd->SetDisplayMode(KvCharTableMode::VerticalForms);
    EXPECT_TRUE(wnd->Layout().IsSpecialLayout());
    EXPECT_EQ(wnd->RowHeaderWidth(), 0);
    EXPECT_EQ(wnd->GetRowHeight(), wnd->CellHeight() + wnd->SampleBandHeight() + wnd->CodeLabelHeight());
    EXPECT_EQ(wnd->Layout().Columns(), std::max(1, wnd->GridClientSize().width() / wnd->CellWidth()));
    wnd->PaintBackBuffer();
    wnd->SetDisplayMode(KvCharTableMode::Normal);
    wnd->SetOnlyCreated(true);
    EXPECT_GT(wnd->Layout().CreatedCodes().size(), 1000u);
    wnd->PaintBackBuffer();
}

// The width the user gave the window: the normal layout goes back to its 16 columns
// when the code kind changes and when the table opens again; the vertical-forms
// layout shrinks to whole cells; the only-created layout keeps the user's width.
TEST_F(CharTableWndTest, WidthFollowsTheLayoutUnlessOnlyCreatedCharactersShow)
{
    const auto settle = [](CCharTableWnd& wnd) {
        QApplication::processEvents();
        return wnd.GridClientSize().width();
    };
    int full = 0;
    {
        auto wnd = Open();
        full = 16 * wnd->CellWidth() + wnd->RowHeaderWidth();
        // The dialog bar keeps the window from getting very narrow: half a cell more
        // than whole cells, as narrow as the bar lets it.
        wnd->resize(100, wnd->height());
        const int least = settle(*wnd);
        const int narrow = (least + wnd->CellWidth() - 1) / wnd->CellWidth() * wnd->CellWidth() + wnd->CellWidth() / 2;
        ASSERT_LT(narrow, full - wnd->CellWidth());
        wnd->resize(wnd->width() - (settle(*wnd) - narrow), wnd->height());
        ASSERT_EQ(settle(*wnd), narrow);
        wnd->SetCodeKind(kTableCodeJIS);
        EXPECT_EQ(settle(*wnd), full) << "a new code kind";

        // Vertical forms: as many whole cells as fit the width the window had.
        wnd->resize(wnd->width() - (settle(*wnd) - narrow), wnd->height());
        wnd->SetCodeKind(kTableCodeShiftJIS);
        wnd->resize(wnd->width() - (settle(*wnd) - narrow), wnd->height());
        wnd->SetDisplayMode(KvCharTableMode::VerticalForms);
        const int cells = narrow / wnd->CellWidth();
        EXPECT_EQ(wnd->Layout().Columns(), cells);
        EXPECT_EQ(settle(*wnd), cells * wnd->CellWidth()) << "whole cells";
        wnd->SetDisplayMode(KvCharTableMode::Normal);
        EXPECT_EQ(settle(*wnd), full);

        // Closed narrow, it opens on 16 columns again.
        wnd->resize(wnd->width() - (settle(*wnd) - narrow), wnd->height());
        ASSERT_EQ(settle(*wnd), narrow);
        wnd->close();
    }
    {
        CCharTableWnd again(m_doc);
        again.ShowWithSavedPlacement();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        EXPECT_EQ(settle(again), full) << "opened again";

        // The only-created layout keeps what the user chose, at a change and when it opens.
        again.SetOnlyCreated(true);
        const int chosen = full - again.CellWidth() - 3;
        again.resize(again.width() - (settle(again) - chosen), again.height());
        again.SetCodeKind(kTableCodeUnicode);
        EXPECT_EQ(settle(again), chosen) << "only created, new code kind";
        again.close();
    }
    ASSERT_TRUE(RegWriteDWORD(kSection, QStringLiteral("CHRTBLWND_bDispOnlyCreatedChar"), 1));
    CCharTableWnd onlyCreated(m_doc);
    onlyCreated.ShowWithSavedPlacement();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&onlyCreated));
    EXPECT_EQ(settle(onlyCreated), full - onlyCreated.CellWidth() - 3) << "only created, opened again";
    onlyCreated.close();
}

TEST_F(CharTableWndTest, DroppedTextFileSwitchesTheTable)
{
    const QString dir = testenv::MakeTempDir();
    const QString txt = dir + QStringLiteral("/見本.txt");
    ASSERT_TRUE(testfiles::WriteFile(txt, QByteArray("\xFF\xFE\x42\x30\x44\x30\x0D\x00\x0A\x00\x22\x6F", 12)));
    auto wnd = Open();
    // Two files, or another extension: nothing asked, nothing changed.
    EXPECT_FALSE(wnd->DropTextFiles({txt, txt}));
    EXPECT_FALSE(wnd->DropTextFiles({dir + QStringLiteral("/a.csv")}));
    EXPECT_TRUE(m_host.m_messages.empty());
    // The user says no.
    m_host.Answer(KvHost::IdNo);
    EXPECT_FALSE(wnd->DropTextFiles({txt}));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("テキストファイル「見本」で文字一覧を表示しますか？"));
    EXPECT_EQ(wnd->Layout().Mode(), KvCharTableMode::Normal);
    // Yes: the table shows the file's two lines.
    m_host.Answer(KvHost::IdYes);
    EXPECT_TRUE(wnd->DropTextFiles({txt}));
    EXPECT_EQ(wnd->Layout().Mode(), KvCharTableMode::TextFile);
    EXPECT_EQ(wnd->Layout().Rows(), 2);
    EXPECT_EQ(wnd->Layout().CellCode(1, 0).code, 0x3044u);
    QString stored;
    EXPECT_TRUE(RegReadString(kSection, QStringLiteral("TextFileCharFileName"), stored));
    EXPECT_EQ(stored, txt);
    wnd->PaintBackBuffer();
    // A file that cannot be read keeps the previous one.
    const QString empty = dir + QStringLiteral("/empty.txt");
    ASSERT_TRUE(testfiles::WriteFile(empty, QByteArray()));
    m_host.Answer(KvHost::IdYes);
    EXPECT_FALSE(wnd->DropTextFiles({empty}));
    EXPECT_EQ(m_host.m_messages.back().text, QStringLiteral("テキストの解析に失敗しました。"));
    EXPECT_EQ(wnd->TextFilePath(), txt);
    EXPECT_EQ(wnd->Layout().Rows(), 2);
}

TEST_F(CharTableWndTest, ATextFileThatCannotBeParsedLeavesAnEmptyTextTable)
{
    const QString dir = testenv::MakeTempDir();
    const QString empty = dir + QStringLiteral("/empty.txt");
    ASSERT_TRUE(testfiles::WriteFile(empty, QByteArray()));
    const QString parseFailed = QStringLiteral("テキストの解析に失敗しました。");
    {
        // Through the settings dialog's OK.
        auto wnd = Open();
        KvCharTableDlgValues v = wnd->SettingsDialogValues();
        v.textFile = true;
        v.textFileName = empty;
        wnd->ApplySettingsDialog(v);
        ASSERT_FALSE(m_host.m_messages.empty());
        EXPECT_EQ(m_host.m_messages.back().text, parseFailed);
        EXPECT_EQ(wnd->Layout().Mode(), KvCharTableMode::TextFile);
        EXPECT_TRUE(wnd->Settings().bDrawTextFileChar);
        EXPECT_EQ(wnd->Layout().Rows(), 0);
        EXPECT_TRUE(wnd->SettingsDialogValues().textFile);
        wnd->PaintBackBuffer();
        // Through the display-mode list: the text mode stays chosen.
        wnd->SetDisplayMode(KvCharTableMode::Normal);
        m_host.m_messages.clear();
        wnd->SetDisplayMode(KvCharTableMode::TextFile);
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages.back().text, parseFailed);
        EXPECT_EQ(wnd->Layout().Mode(), KvCharTableMode::TextFile);
        EXPECT_EQ(wnd->Layout().Rows(), 0);
        wnd->close();
    }
    // A table opened on the stored option says so and shows the empty text table.
    m_host.m_messages.clear();
    auto wnd = Open();
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages.back().text, parseFailed);
    EXPECT_EQ(wnd->Layout().Mode(), KvCharTableMode::TextFile);
    EXPECT_TRUE(wnd->Settings().bDrawTextFileChar);
    EXPECT_EQ(wnd->Layout().Rows(), 0);
}

TEST_F(CharTableWndTest, ClosingStoresAndOpeningRestores)
{
    {
        auto wnd = Open();
        wnd->SetCodeKind(kTableCodeJIS);
        wnd->SetFirstRow(100);
        EXPECT_EQ(wnd->FirstRow(), 100);
        wnd->close();
    }
    uint32_t v = 0;
    EXPECT_TRUE(RegReadDWORD(kSection, QStringLiteral("CHRTBLWND_nCodeKind"), v));
    EXPECT_EQ(v, 2u);
    EXPECT_TRUE(RegReadDWORD(kSection, QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), v));
    EXPECT_EQ(v, 100u);
    QString pos;
    EXPECT_TRUE(RegReadString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"), pos));
    EXPECT_EQ(pos.split(QLatin1Char(',')).size(), 10);
    auto again = Open();
    EXPECT_EQ(again->Layout().CodeKind(), kTableCodeJIS);
    EXPECT_EQ(again->FirstRow(), 100);
    again->close();
    // A stored first row beyond the row count is limited.
    ASSERT_TRUE(RegWriteDWORD(kSection, QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), 100000));
    auto far = Open();
    EXPECT_EQ(far->FirstRow(), far->Layout().Rows() - far->VisibleRows());
}

// Two table windows keep their own state: scrolling one leaves the other alone.
TEST_F(CharTableWndTest, StateBelongsToEachWindow)
{
    auto a = Open();
    auto b = Open();
    a->SetFirstRow(50);
    EXPECT_EQ(b->FirstRow(), 0);
    b->SetCodeKind(kTableCodeUnicode);
    EXPECT_EQ(a->Layout().CodeKind(), kTableCodeShiftJIS);
}

// The Unicode grid of a font with variation sequences marks their base characters;
// a cell without a glyph gets the empty mark, a cell with one its outline.
TEST(CharTablePlanes, VariationMarksAndSupplementaryRows)
{
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(testenv::SourceDir() + QStringLiteral("/tests/chartable/data/planes.ttf")));
    RegWriteDWORD(kSection, QStringLiteral("CHRTBLWND_nCodeKind"), 3);
    CCharTableWnd wnd(doc);
    wnd.resize(700, 600);
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    EXPECT_EQ(wnd.Layout().Rows(), 4096 * 3);
    wnd.SelectChar(0x4E00, kTableCodeUnicode);
    wnd.PaintBackBuffer();
    const QImage& image = wnd.BackBuffer();
    const int W = wnd.CellWidth(), H = wnd.CellHeight();
    const int x0 = wnd.RowHeaderWidth(), y0 = wnd.ColumnHeaderHeight();
    const int top = y0 + (0x4E0 - wnd.FirstRow()) * H;
    // U+4E00: the mark's colour 0x808000 (blue and green) in the bottom-left corner.
    EXPECT_EQ(image.pixel(x0 + 1, top + H - 2), qRgb(0, 0x80, 0x80));
    // U+4E01 has sequences too (one, kept apart from the list) but no outline.
    EXPECT_EQ(image.pixel(x0 + W + 1, top + H - 2), qRgb(0, 0x80, 0x80));
    // U+4E02: no glyph, the empty mark in the middle.
    EXPECT_EQ(image.pixel(x0 + 2 * W + W / 2, top + H / 2), qRgb(0, 0, 0));
    // The supplementary rows: U+20002 is drawn (a tall bar in the cell's middle).
    wnd.SelectChar(0x20000, kTableCodeUnicode);
    EXPECT_EQ(wnd.Layout().RowStartCode(wnd.FirstRow()), 0x20000u);
    wnd.PaintBackBuffer();
    EXPECT_EQ(wnd.BackBuffer().pixel(x0 + 2 * W + W / 2, y0 + H / 2), qRgb(0, 0, 0));
    RegDeleteSection(kSection);
}

// Shows the table for a screenshot when KANVEL_CHARTABLE_SCREENSHOT names a mode
// ("normal", "vertical", "text:<file>", "unicode") and waits the given seconds.
TEST_F(CharTableWndTest, ShowForScreenshot)
{
    const QByteArray mode = qgetenv("KANVEL_CHARTABLE_SCREENSHOT");
    if (mode.isEmpty())
        GTEST_SKIP() << "set KANVEL_CHARTABLE_SCREENSHOT to show the window";
    auto wnd = Open({900, 760});
    wnd->move(0, 0);
    wnd->SetShowSamples(true);
    if (mode == "vertical") {
        wnd->SetDisplayMode(KvCharTableMode::VerticalForms);
    } else if (mode == "unicode") {
        wnd->SetCodeKind(kTableCodeUnicode);
        wnd->SelectChar(0x3040, kTableCodeUnicode);
    } else if (mode.startsWith("text:")) {
        m_host.Answer(KvHost::IdYes);
        wnd->DropTextFiles({QString::fromUtf8(mode.mid(5))});
    } else {
        wnd->SelectChar(0x82A0, kTableCodeShiftJIS);
    }
    wnd->update();
    const int seconds = qEnvironmentVariableIntValue("KANVEL_CHARTABLE_SCREENSHOT_SECONDS");
    QTest::qWait(1000 * std::max(1, seconds));
    wnd->grab().save(testenv::HomeDir() + QStringLiteral("/../chartable-") + QString::fromUtf8(mode.left(8)) + QStringLiteral(".png"));
}

} // namespace

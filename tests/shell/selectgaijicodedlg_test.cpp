// The gaiji code chooser offscreen, on a private-use font made with fontTools (glyphs
// at U+E000..U+E800 and U+F8FF) and on a font made by the new-font wizard: the rows
// and cells of both modes, the code under every cell, clicks, the mode switch at the
// U+E758 cut-off, painting, copy, word registration and the remembered size.

#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "editview/outlinedrag.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "shell/selectgaijicodedlg.h"
#include "testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh document and an empty settings section for the chooser. The dialogs work
// on m_doc itself rather than a copy, so a test can alter the font's first code before opening
// one, or a glyph's state after opening it, and see the effect.
class GaijiCodeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared here as well as in TearDown, so a size left by an aborted run cannot change the
        // geometry. A fatal failure in SetUp keeps the test body from running, so no test works on
        // a document that did not load.
        RegDeleteSection(kSection);
        ASSERT_TRUE(m_doc.OnOpenDocument(testenv::SourceDir() + QStringLiteral("/tests/shell/data/gaiji.ttf")));
    }
    void TearDown() override { RegDeleteSection(kSection); }
    std::unique_ptr<CSelectGaijiCodeDlg> Open(bool unicode, uint32_t code)
    {
        auto dlg = std::make_unique<CSelectGaijiCodeDlg>(m_doc);
        dlg->m_strDisplayFace = QStringLiteral("IPAexGothic");
        dlg->m_strFileName = QStringLiteral("gaiji.ttf");
        // Mode and code are inputs that must be in place before Initialise(). They may be
        // overruled there: a font starting at U+E758 opens in Unicode mode even when false is
        // passed, and code 0 then lands on the font's first code.
        dlg->m_bUnicode = unicode;
        dlg->m_nCode = code;
        dlg->Initialise();
        dlg->show();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }
    // The centre of a visible cell of the grid widget.
    static QPoint CellCentre(CSelectGaijiCodeDlg& dlg, int row, int column)
    {
        // Multiplies before dividing, so the columns share out the pixels left over by width / 16.
        // At a width of 330 a cell is 20 pixels, but column 15 starts at 330 * 15 / 16 = 309, not
        // 300. Rows are whole cells high and count from the first visible one, so a scrolled grid
        // needs FirstRow() added to get the table row.
        const QRect r = dlg.GridWidget()->rect();
        const int cell = r.width() / 16;
        return {r.width() * column / 16 + cell / 2, row * cell + cell / 2};
    }
    const QString kSection = QStringLiteral("SelectGaijiCodeDlg");
    // Declared before m_doc, so the host exists when the document is built and outlives it. It
    // collects the message texts that the tests read back.
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(GaijiCodeDlgTest, EveryCellNamesItsCodeAndTheGapsNone)
{
    const auto dlg = Open(false, 0xF040);
    KvGaijiCodeGrid& grid = dlg->Grid();
    EXPECT_FALSE(grid.Unicode());
    EXPECT_TRUE(dlg->findChild<QComboBox*>(QStringLiteral("1219"))->isEnabled());
    // The Shift-JIS area has ten lead bytes, F0 to F9. Each takes twelve rows of sixteen, for
    // trail bytes 40 to FF, gaps included: 10 * 12 = 120.
    ASSERT_EQ(grid.TotalRows(), 120);
    ASSERT_GT(grid.VisibleRows(), 3);
    for (const bool unicode : {false, true}) {
        dlg->SetModeIndex(unicode ? 1 : 0);
        // The top and the lowest scroll position. With the second one FirstRow() is no longer 0,
        // so a hit test that ignored scrolling would return codes from the wrong rows.
        for (int first : {0, grid.TotalRows() - grid.VisibleRows()}) {
            grid.ScrollTo(first);
            for (int r = 0; r < grid.VisibleRows(); ++r)
                for (int c = 0; c < 16; ++c) {
                    const uint32_t code = dlg->CodeAtPoint(CellCentre(*dlg, r, c));
                    ASSERT_EQ(code, grid.CodeAt(grid.FirstRow() + r, c)) << r << "," << c;
                    if (!unicode && code == 0) {
                        // Code 0 stands for a cell without a code. In Shift-JIS the trail byte 7F
                        // falls in column 15, and FD, FE and FF fall in columns 13 to 15, so a gap
                        // further left would mean a lost code.
                        ASSERT_TRUE(c == 15 || c >= 13) << r << "," << c;
                    }
                }
        }
    }
    // The loop ends in Unicode mode, hence the other row count: F8FF - E000 + 1 is 6400 codes, and
    // 6400 / 16 = 400.
    EXPECT_EQ(grid.TotalRows(), 400);   // Unicode E000..F8FF
}

TEST_F(GaijiCodeDlgTest, APressChoosesAGapDoesNotAndADoubleClickEnds)
{
    const auto dlg = Open(false, 0xF040);
    auto* label = dlg->findChild<QLabel*>(QStringLiteral("1047"));
    EXPECT_EQ(label->text(), QStringLiteral("F040"));
    // Row 3 holds F070..F07E and the gap 7F.
    QTest::mouseClick(dlg->GridWidget(), Qt::LeftButton, {}, CellCentre(*dlg, 3, 2));
    // The grid opened at its first row, so the code follows from the cell: F040 + 3 * 16 + 2 =
    // F072. The double click below on row 4, column 1 gives F040 + 4 * 16 + 1 = F081 in the same
    // way.
    EXPECT_EQ(dlg->Grid().Current(), 0xF072u);
    EXPECT_EQ(label->text(), QStringLiteral("F072"));
    // A press on a gap must leave both the choice and the dialog as they were, or the chooser
    // could return a code that does not exist.
    QTest::mouseClick(dlg->GridWidget(), Qt::LeftButton, {}, CellCentre(*dlg, 3, 15));
    EXPECT_EQ(dlg->Grid().Current(), 0xF072u);
    QTest::mouseDClick(dlg->GridWidget(), Qt::LeftButton, {}, CellCentre(*dlg, 4, 1));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->m_nCode, 0xF081u);
    EXPECT_FALSE(dlg->m_bUnicode);
    const std::vector<KvGaijiHistoryEntry> history = LoadGaijiCodeHistory();
    ASSERT_EQ(history.size(), 1u);
    // Accepting writes the choice back to m_nCode and m_bUnicode and also records it in the
    // history. A code taken in Shift-JIS mode is entered there with 1 as its first member.
    EXPECT_EQ(history[0], (KvGaijiHistoryEntry{1, 0xF081}));
}

TEST_F(GaijiCodeDlgTest, SwitchingModesConvertsTheCodeAndFallsBackToF9FC)
{
    // Each lead byte has 188 valid trail bytes, so F040 to F9FC are 10 * 188 = 1880 codes, hex
    // 758. Counted from U+E000 they end at U+E757, which therefore pairs exactly with F9FC and
    // survives the round trip. U+E758 has no partner and only falls back to F9FC.
    const auto dlg = Open(true, 0xE757);
    dlg->SetModeIndex(0);
    EXPECT_EQ(dlg->Grid().Current(), 0xF9FCu);
    EXPECT_EQ(dlg->Grid().FirstRow(), dlg->Grid().TotalRows() - dlg->Grid().VisibleRows());
    dlg->SetModeIndex(1);
    EXPECT_EQ(dlg->Grid().Current(), 0xE757u);
    dlg->Grid().SetCurrent(0xE758);
    dlg->SetModeIndex(0);
    EXPECT_EQ(dlg->Grid().Current(), 0xF9FCu);
    // A font whose codes start at U+E758 offers Unicode only.
    m_doc.m_nFirstCode = 0xE758;
    const auto late = Open(false, 0);
    EXPECT_TRUE(late->Grid().Unicode());
    EXPECT_EQ(late->Grid().Current(), 0xE758u);
    EXPECT_FALSE(late->findChild<QComboBox*>(QStringLiteral("1219"))->isEnabled());
}

TEST_F(GaijiCodeDlgTest, CellsShowTheFontsOutlinesAndThePreviewTheCurrentCode)
{
    const auto dlg = Open(true, 0xE000);
    dlg->GridWidget()->repaint();
    const QImage grid = dlg->GridWidget()->grab().toImage();
    const int cell = dlg->GridWidget()->width() / 16;
    // Counts the nearly black pixels of a rectangle. The limit of 60 leaves out the frame's grey
    // of 128 and most of the soft edges of a glyph.
    auto dark = [](const QImage& image, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        return n;
    };
    // U+E000's box fills most of its cell; the sunken frame marks it current.
    EXPECT_GT(dark(grid, QRect(3, 3, cell - 6, cell - 6)), (cell - 6) * (cell - 6) / 3);
    // The current cell has a grey top-left edge, while its neighbour, which is not current, has a
    // white one. The second probe lies just inside column 1.
    EXPECT_EQ(grid.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(grid.pixel(cell + 1, 0), qRgb(255, 255, 255));
    const QImage preview = dlg->PreviewWidget()->grab().toImage();
    EXPECT_GT(dark(preview, preview.rect().adjusted(6, 6, -6, -6)), preview.width() * preview.height() / 4);
}

// Every code of the chooser is a private-use one, which a face shows as whatever its
// maker put there. A face with a box at U+E000..U+E800 stands for a system font with
// private characters of its own: in a linked gaiji file a cell still shows the
// document's glyph, untouched or not, and an empty glyph leaves its cell empty.
TEST_F(GaijiCodeDlgTest, ACellShowsTheDocumentsGlyphOrNothingNeverAFacesCharacter)
{
    const int fontId =
        QFontDatabase::addApplicationFont(testenv::SourceDir() + QStringLiteral("/tests/shell/data/gaiji.ttf"));
    ASSERT_GE(fontId, 0);
    const QString face = QFontDatabase::applicationFontFamilies(fontId).value(0);
    // The frame is not handed to the document, yet setting these two fields is enough for
    // IsLinkedEUDCEditing() to report a linked file. The frame has to stay alive until the
    // painting is done.
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    frame.m_eudcMode = true;
    frame.m_linkedDisplayName = face;
    ASSERT_TRUE(m_doc.IsLinkedEUDCEditing());
    m_doc.LoadGlyphRange(m_doc.m_fontFile, kCodeTypeUnicode, 0xE000, 512, false);
    // Returns a reference into the document's own table, so the assignments below change what the
    // dialog draws. The glyph must already be loaded, which is why the range is read first.
    const auto glyphOf = [this](uint32_t code) -> CCharTblData& {
        const uint16_t g = m_doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        EXPECT_LT(g, m_doc.m_arrCharTbl.size());
        EXPECT_TRUE(m_doc.m_arrCharTbl[g].m_bLoaded);
        return m_doc.m_arrCharTbl[g];
    };
    // U+E000 becomes a square in the em's top-left corner, the glyph left unmodified;
    // U+E001 (the box the later codes share) loses its outline.
    const int16_t top = int16_t(m_doc.m_nAscent), side = int16_t((m_doc.m_nAscent + m_doc.m_nDescent) / 4);
    glyphOf(0xE000).m_arrPoints = {{0, top, kPointOnCurve | kPointContourStart},
                                   {side, top, kPointOnCurve},
                                   {side, int16_t(top - side), kPointOnCurve},
                                   {0, int16_t(top - side), uint16_t(kPointOnCurve | kPointContourEnd)}};
    glyphOf(0xE001).m_arrPoints.clear();
    // Opens on U+E002, so neither of the two cells examined below is the current one.
    const auto dlg = Open(true, 0xE002);
    dlg->m_strDisplayFace = face;
    dlg->resize(900, 700);
    QApplication::processEvents();
    dlg->GridWidget()->repaint();
    const QImage grid = dlg->GridWidget()->grab().toImage();
    const int cell = dlg->GridWidget()->width() / 16;
    ASSERT_GE(cell, 24);
    // Gives the bounding box of the dark pixels, relative to the cell's corner, or a null
    // rectangle if there are none. The 3 pixel margin keeps the cell's frame out of the result.
    const auto inkBox = [&grid, cell](int column) {
        QRect box;
        for (int y = 3; y < cell - 3; ++y)
            for (int x = 3; x < cell - 3; ++x)
                if (qGray(grid.pixel(column * grid.width() / 16 + x, y)) < 60)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect square = inkBox(0);
    ASSERT_FALSE(square.isNull()) << "an untouched glyph of a linked file is drawn";
    EXPECT_LT(square.right(), cell / 2) << "U+E000 is the document's square, not the face's box";
    EXPECT_LT(square.bottom(), cell / 2);
    EXPECT_TRUE(inkBox(1).isNull()) << "U+E001 has no outline: its cell stays empty";
    // Application fonts are registered for the whole process, so the face is taken out again
    // before other tests run.
    QFontDatabase::removeApplicationFont(fontId);
}

TEST_F(GaijiCodeDlgTest, CopyGivesTheTextAndRichTextOrTheChangedOutline)
{
    const auto dlg = Open(true, 0xE000);
    dlg->m_strDisplayFace = QStringLiteral("Face {x}\\y");
    // The context menu works on the cell under the pointer and leaves the current code alone: E001
    // is copied while E000 stays chosen.
    ASSERT_TRUE(dlg->PrepareContextMenu(CellCentre(*dlg, 0, 1)));
    EXPECT_EQ(dlg->ContextCode(), 0xE001u);
    EXPECT_EQ(dlg->Grid().Current(), 0xE000u);
    ASSERT_TRUE(dlg->OnCommand(33024));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString(QChar(0xE001)));
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    EXPECT_EQ(rtf, QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 Face \\{x\\}\\\\y;}}\\f0\\u-8191?}"));

    // Shift-JIS: the two bytes in the RTF.
    dlg->SetModeIndex(0);
    ASSERT_TRUE(dlg->PrepareContextMenu(CellCentre(*dlg, 0, 0)));
    dlg->CopyCode(dlg->ContextCode());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")).endsWith("\\'f0\\'40}"));

    // A changed glyph goes with its outline, every point selected.
    dlg->SetModeIndex(1);
    const uint16_t glyph = m_doc.FindGlyphIndex(0xE000, 0, 3, false);
    ASSERT_TRUE(m_doc.m_arrCharTbl[glyph].m_bLoaded);
    // Only the flag is set and the outline stays as loaded. The flag alone makes the copy carry
    // the outline format in place of the rich text, with the plain text still alongside.
    m_doc.m_arrCharTbl[glyph].m_bModified = 1;
    dlg->CopyCode(0xE000);
    const QMimeData* outline = QApplication::clipboard()->mimeData();
    EXPECT_FALSE(outline->hasFormat(QStringLiteral("text/rtf")));
    const std::optional<KvOutlineBlock> block = DecodeOutlineBlock(outline->data(kOutlineMimeFormat));
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->points.size(), 4u);
    EXPECT_EQ(outline->text(), QString(QChar(0xE000)));
}

TEST_F(GaijiCodeDlgTest, WordRegistrationSaysWhyItCannotBeDone)
{
    const auto dlg = Open(true, 0xE758);
    dlg->RegisterWord(0xE758);
    ASSERT_EQ(m_host.Texts().size(), 1);
    EXPECT_EQ(m_host.Texts().back(), QStringLiteral("UnicodeでE758以降の外字には、読み登録ができません。"));
    // U+E757 is the last code with a Shift-JIS partner, so it passes the cut-off and gets as far
    // as the IME, which yields the other message here. U+E758 is turned down before that.
    dlg->RegisterWord(0xE757);
    EXPECT_EQ(m_host.Texts().back(), QStringLiteral("IMEの単語登録ダイアログボックスを表示できませんでした。"));
}

TEST_F(GaijiCodeDlgTest, TheSizeIsRememberedWithinItsLimits)
{
    {
        const auto dlg = Open(true, 0xE000);
        dlg->resize(700, 520);
        QApplication::processEvents();
        // Cancelling stores the size too, so remembering it does not depend on a choice being
        // made.
        dlg->reject();
    }
    uint32_t cx = 0, cy = 0;
    ASSERT_TRUE(RegReadDWORD(kSection, QStringLiteral("cx"), cx));
    ASSERT_TRUE(RegReadDWORD(kSection, QStringLiteral("cy"), cy));
    EXPECT_EQ(cx, 700u);
    EXPECT_EQ(cy, 520u);
    const auto again = Open(true, 0xE000);
    EXPECT_EQ(again->size(), QSize(700, 520));
    // Closing writes the size, so this dialog is closed before the test puts its own values in
    // place; otherwise they would be overwritten.
    again->reject();
    // 4000000000 does not fit a signed 32-bit integer, where it would turn into -294967296. The
    // stored numbers must therefore be limited before they are used as a size.
    RegWriteDWORD(kSection, QStringLiteral("cx"), 4000000000u);
    RegWriteDWORD(kSection, QStringLiteral("cy"), 3u);
    const auto clamped = Open(true, 0xE000);
    EXPECT_LE(clamped->width(), 2000);
    EXPECT_GE(clamped->height(), 300);
}

TEST(GaijiCodeDlgWizardFont, TheWholeAreaInBothModes)
{
    FakeHost host;
    SetProgramFolderForTemplates(testenv::BinaryDir());
    CKanvelDoc doc;
    const bool made = doc.CreateNewFont(KvNewFontSettings::WizardPreset());
    // Put back before the assertion, so the template folder does not stay set for later tests when
    // creating the font fails.
    SetProgramFolderForTemplates(QString());
    ASSERT_TRUE(made) << host.Texts().join(u'\n').toStdString();
    CSelectGaijiCodeDlg dlg(doc);
    dlg.m_bUnicode = false;
    dlg.m_nCode = 0xF040;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.Grid().Range().firstUnicode, std::max<uint32_t>(0xE000, uint32_t(doc.m_nFirstCode)));
    EXPECT_FALSE(dlg.Grid().Unicode());
    const int rows = dlg.Grid().TotalRows();
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, 120);
    // Every cell of the first screen maps to its code, painted without a fault.
    for (int r = 0; r < dlg.Grid().VisibleRows(); ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(dlg.CodeAtPoint(QPoint(dlg.GridWidget()->width() * c / 16 + 3, r * (dlg.GridWidget()->width() / 16) + 3)),
                      dlg.Grid().CodeAt(r, c));
    dlg.GridWidget()->repaint();
    dlg.SetModeIndex(1);
    dlg.GridWidget()->repaint();
    EXPECT_TRUE(dlg.Grid().Unicode());
    dlg.reject();
    RegDeleteSection(QStringLiteral("SelectGaijiCodeDlg"));
}

} // namespace

// The character table's input: the variation corner of a cell, the copied texts,
// clicks that open characters, keys and wheel that scroll, the sub table of
// variation sequences (pick and copy), the context and window menus.

#include "chartable/chartableinput.h"
#include "chartable/chartablesettingsdlg.h"
#include "chartable/chartablewnd.h"
#include "chartable/subchartable.h"
#include "document/fontfileimage.h"
#include "document/kanveldoc.h"
#include "document/outlineblock.h"
#include "fakehost.h"
#include "framework/screendpi.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "platform/surrogates.h"
#include "require.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

TEST(CharTableInput, VariationCornerIsThePentagonAtTheBottomLeft)
{
    // A cell from x 100, its row ending at y 200 (the pentagon is 10 × 10 at 96 dpi).
    struct Case {
        QPoint p;
        bool inside;
    } cases[] = {
        {{101, 199}, true},  {{101, 191}, true},  {{104, 192}, true},   {{108, 198}, true},
        {{109, 192}, false}, {{101, 188}, false}, {{120, 199}, false}, {{99, 199}, false},
        {{101, 201}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InVariationMarkArea(c.p, 100, 200), c.inside) << c.p.x() << "," << c.p.y();
}

TEST(CharTableInput, RtfTextEscapesTheFaceAndWritesSignedUnits)
{
    // A face name from the font cannot add RTF control words.
    EXPECT_EQ(RtfFaceName(QStringLiteral("A{\\field}B")), QByteArray("A\\{\\\\field\\}B"));
    EXPECT_EQ(RtfFaceName(QStringLiteral("ゴ")), QByteArray("\\'83S"));
    // Units from U+8000 are negative, as RTF's \u takes them.
    EXPECT_EQ(RtfUnicodeUnits(QStringLiteral("A")), QByteArray("\\u65?"));
    EXPECT_EQ(RtfUnicodeUnits(QString(QChar(0x9022))), QByteArray("\\u-28638?"));
    EXPECT_EQ(RtfUnicodeUnits(QString::fromUcs4(U"\U000E0100")), QByteArray("\\u-9408?\\u-8960?"));
    EXPECT_EQ(BuildCharRtf(0, QStringLiteral("F"), "X"), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 F;}}\\f0X}"));
    EXPECT_EQ(BuildCharRtf(1, QStringLiteral("F"), "X"), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 F;}}\\f0X}"));
    EXPECT_EQ(BuildCharRtf(2, QStringLiteral("F"), "X"), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 F;}}\\f0X}"));
}

TEST(CharTableInput, SubTableGridShapeAndTip)
{
    const int expected[][2] = {{1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3}, {3, 3}, {4, 3}};
    for (int n = 1; n <= 10; ++n) {
        const KvSubGridShape s = SubTableGridShape(n);
        EXPECT_EQ(s.columns, expected[n - 1][0]) << n;
        EXPECT_EQ(s.rows, expected[n - 1][1]) << n;
    }
    EXPECT_EQ(SubTableGridShape(0).columns, 0);
    const CIVSVariationSelectorInfo plain(0xE0101, 12, 0), byDefault(0xE0100, 12, 1);
    EXPECT_EQ(SubTableTipText(0x845B, plain, 0), QStringLiteral("Unicode:845B E0101"));
    EXPECT_EQ(SubTableTipText(0x845B, plain, 0x845B), QStringLiteral("Unicode:845B E0101"));
    EXPECT_EQ(SubTableTipText(0x845B, plain, 0x2F8B4), QStringLiteral("Unicode:845B E0101\nUnicode:2F8B4"));
    EXPECT_EQ(SubTableTipText(0x845B, byDefault, 0x845B), QStringLiteral("Unicode:845B E0100\nUnicode 845Bのデフォルト"));
    EXPECT_EQ(VariationSequencesText(0x845B, {0xFE00, 0xE0100}),
              QString::fromUcs4(U"\u845B\uFE00\u845B\U000E0100"));
}

class CharTableInputTest : public ::testing::Test {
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
    static QWidget* Grid(CCharTableWnd& wnd) { return wnd.findChild<QWidget*>(QStringLiteral("grid")); }
    // The centre of the cell of a code of the grid (the code made visible first).
    static QPoint CellCentre(CCharTableWnd& wnd, uint32_t code, int column)
    {
        wnd.SelectChar(code, wnd.Layout().CodeKind());
        const int row = wnd.Layout().ScrollToCode(code, 0, 1) - wnd.FirstRow();
        return {wnd.RowHeaderWidth() + column * wnd.CellWidth() + wnd.CellWidth() / 2,
                wnd.ColumnHeaderHeight() + row * wnd.GetRowHeight() + wnd.GetRowHeight() / 2};
    }
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(CharTableInputTest, DoubleClickOpensTheCellsCharacterOnce)
{
    auto wnd = Open();
    QSignalSpy spy(wnd.get(), &CCharTableWnd::openCharRequested);
    const QPoint a = CellCentre(*wnd, 0x82A0, 0);   // あ, Shift-JIS
    // A single click away from the corner does nothing without single-click opening.
    QTest::mouseClick(Grid(*wnd), Qt::LeftButton, {}, a);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(Grid(*wnd), Qt::LeftButton, {}, a);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toUInt(), 0x82A0u);
    EXPECT_EQ(spy[0][1].toUInt(), 0u);
    EXPECT_EQ(spy[0][2].toInt(), kTableCodeShiftJIS);
    EXPECT_FALSE(spy[0][3].toBool());
    EXPECT_FALSE(spy[0][4].toBool());
    // "別ｳｨﾝﾄﾞｳ" asks for a new window; with single-click opening the press opens and
    // the double click does not open again.
    for (QCheckBox* box : wnd->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("別ｳｨﾝﾄﾞｳ"))
            box->setChecked(true);
    }
    KvCharTableDlgValues v = wnd->SettingsDialogValues();
    v.singleClick = true;
    wnd->ApplySettingsDialog(v);
    spy.clear();
    const QPoint again = CellCentre(*wnd, 0x82A0, 0);
    QTest::mouseClick(Grid(*wnd), Qt::LeftButton, {}, again);
    QTest::mouseDClick(Grid(*wnd), Qt::LeftButton, {}, again);
    QTest::mouseRelease(Grid(*wnd), Qt::LeftButton, {}, again);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy[0][4].toBool());
    // A cell without a glyph (82F2) reacts to nothing.
    spy.clear();
    QTest::mouseClick(Grid(*wnd), Qt::LeftButton, {}, CellCentre(*wnd, 0x82F2, 2));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(wnd->PrepareContextMenu(CellCentre(*wnd, 0x82F2, 2)));
}

TEST_F(CharTableInputTest, KeysAndWheelScrollRowsAndNothingElse)
{
    auto wnd = Open();
    QWidget* grid = Grid(*wnd);
    const int rows = wnd->Layout().Rows(), visible = wnd->VisibleRows();
    ASSERT_GT(visible, 0);
    wnd->SetFirstRow(10);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(wnd->FirstRow(), 11);
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(wnd->FirstRow(), 9);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(wnd->FirstRow(), 9 + visible);
    QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_EQ(wnd->FirstRow(), 9);
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(wnd->FirstRow(), rows - visible);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(wnd->FirstRow(), 0);
    // No key opens a character or moves sideways.
    QSignalSpy spy(wnd.get(), &CCharTableWnd::openCharRequested);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_A})
        QTest::keyClick(grid, key);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(wnd->FirstRow(), 0);
    EXPECT_EQ(wnd->FirstColumn(), 0);

    // One row per notch, whatever the size of one event; small steps add up.
    wnd->SetFirstRow(20);
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid, &e);
    };
    wheel(-120);
    EXPECT_EQ(wnd->FirstRow(), 21);
    wheel(120);
    EXPECT_EQ(wnd->FirstRow(), 20);
    wheel(40);
    wheel(40);
    EXPECT_EQ(wnd->FirstRow(), 20);
    wheel(40);
    EXPECT_EQ(wnd->FirstRow(), 19);
    wnd->SetFirstRow(0);
    EXPECT_FALSE(wnd->OnMouseWheel(120));   // already at the top

    // M shows the active edit window's character; without one it does nothing.
    wnd->SetFirstRow(0);
    QTest::keyClick(grid, Qt::Key_M);
    EXPECT_EQ(wnd->FirstRow(), 0);
    wnd->activeViewChar = [](uint32_t& code, int32_t& kind) {
        code = 0x4E9C;   // 亜, 889F in Shift-JIS
        kind = kTableCodeUnicode;
        return true;
    };
    QTest::keyClick(grid, Qt::Key_M);
    EXPECT_EQ(wnd->FirstRow(), wnd->Layout().ScrollToCode(0x889F, 0, wnd->VisibleRows()));
    EXPECT_GT(wnd->FirstRow(), 0);
}

TEST_F(CharTableInputTest, VariationCornerOpensTheSubTableAndAPickOpensTheSequence)
{
    auto wnd = Open();
    wnd->SetCodeKind(kTableCodeUnicode);
    // 冤 (U+51A4) has three sequences in IPAex Gothic: FE00, E0100, E0101.
    std::vector<CIVSVariationSelectorInfo> expected;
    ASSERT_TRUE(m_doc.FindUnicodeIVS(0x51A4, expected));
    ASSERT_EQ(expected.size(), 3u);
    const QPoint centre = CellCentre(*wnd, 0x51A4, 4);
    const QPoint corner(wnd->RowHeaderWidth() + 4 * wnd->CellWidth() + 2,
                        centre.y() + wnd->GetRowHeight() / 2 - 2);
    QTest::mouseClick(Grid(*wnd), Qt::LeftButton, {}, corner);
    CIVSSubCharTableWnd* sub = wnd->VariationTable();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->IsOpen());
    EXPECT_EQ(sub->Base(), 0x51A4u);
    ASSERT_EQ(sub->Entries().size(), 3u);
    EXPECT_EQ(sub->Columns(), 2);
    EXPECT_EQ(sub->Rows(), 2);
    EXPECT_EQ(sub->ClientSize(), QSize(2 * wnd->CellWidth(), 2 * wnd->CellHeight()));
    // The grid shows every sequence's glyph; the fourth cell stays an empty frame.
    sub->PaintBackBuffer();
    const QImage& image = sub->BackBuffer();
    const QRgb back = image.pixel(image.width() - 3, image.height() - 3);
    int inked = 0;
    for (int y = 3; y < wnd->CellHeight() - 3; ++y) {
        for (int x = 3; x < wnd->CellWidth() - 3; ++x)
            inked += image.pixel(x, y) != back ? 1 : 0;
    }
    EXPECT_GT(inked, 20);

    // Moving over the second cell marks it and shows its tip; off the grid the tip stays.
    QSignalSpy spy(wnd.get(), &CCharTableWnd::openCharRequested);
    const QPoint second(wnd->CellWidth() + wnd->CellWidth() / 2, wnd->CellHeight() / 2);
    const QImage plain = sub->BackBuffer().copy();
    QTest::mouseMove(sub, second);
    EXPECT_EQ(sub->HotCell(), 1);
    EXPECT_EQ(sub->TipText(),
              SubTableTipText(0x51A4, expected[1], m_doc.GetCodeOfGlyph(uint16_t(expected[1].m_nGlyphIndex))));
    EXPECT_TRUE(sub->TipText().startsWith(QStringLiteral("Unicode:51A4 ")));
    // The marked cell's glyph area is inverted against yellow, so that its glyph stays
    // readable; the rest of the picture is as before.
    sub->PaintBackBuffer();
    const QRect hotArea(wnd->CellWidth(), 0, wnd->CellWidth(), wnd->CellHeight());
    int wrong = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb was = plain.pixel(x, y);
            const QRgb want = hotArea.contains(x, y) ? qRgb(qRed(was) ^ 0xFF, qGreen(was) ^ 0xFF, qBlue(was)) : was;
            wrong += sub->BackBuffer().pixel(x, y) != want ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << plain.width() * plain.height() << " pixels";
    // Off the entries the mark goes and the tip keeps its text.
    const QString tip = sub->TipText();
    const QPoint pastTheLast(wnd->CellWidth() + 3, wnd->CellHeight() + 3);
    EXPECT_EQ(sub->HitTest(pastTheLast), -1);
    QTest::mouseMove(sub, pastTheLast);
    EXPECT_EQ(sub->HotCell(), -1);
    sub->PaintBackBuffer();
    EXPECT_EQ(sub->BackBuffer(), plain);
    EXPECT_EQ(sub->TipText(), tip);
    QTest::mouseMove(sub, second);
    QTest::mouseRelease(sub, Qt::LeftButton, {}, second);
    EXPECT_FALSE(sub->IsOpen());
    ASSERT_TRUE(spy.wait(2000) || spy.count() == 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toUInt(), 0x51A4u);
    EXPECT_EQ(spy[0][1].toUInt(), expected[1].m_nVariationSelector);
    EXPECT_EQ(spy[0][2].toInt(), kTableCodeUnicode);
    EXPECT_FALSE(spy[0][3].toBool());

    // Releasing outside every cell closes it without a pick.
    spy.clear();
    QTest::mouseClick(Grid(*wnd), Qt::LeftButton, {}, corner);
    ASSERT_TRUE(sub->IsOpen());
    QTest::mouseRelease(sub, Qt::LeftButton, {}, QPoint(wnd->CellWidth() + 3, wnd->CellHeight() + 3));
    QTest::qWait(50);
    EXPECT_FALSE(sub->IsOpen());
    EXPECT_EQ(spy.count(), 0);

    // A character without sequences opens no sub table, even with single-click opening.
    EXPECT_FALSE(wnd->ShowVariationTable(0x3042, QPoint(10, 10)));
}

TEST_F(CharTableInputTest, CopyPutsTheCharactersWithSelectorsOnTheClipboard)
{
    auto wnd = Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The cell's character from the context menu: Unicode text and Shift-JIS bytes; a
    // font file that is not installed gets no RTF (other programs lack the font).
    const QPoint a = CellCentre(*wnd, 0x82A0, 0);
    ASSERT_TRUE(wnd->PrepareContextMenu(a));
    const std::unique_ptr<QMenu> menu = wnd->BuildContextMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("278"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("コピー"));
    ASSERT_TRUE(wnd->OnTableCommand(menu->actions()[0]->objectName().toInt()));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("あ"));
    EXPECT_EQ(data->data(QStringLiteral("text/plain;charset=Shift_JIS")), QByteArray("\x82\xA0"));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("text/rtf")));

    // An installed font adds the RTF naming it; a sequence keeps its selector.
    m_doc.m_bInstalledFont = 1;
    const KvCharCopyText ivs = BuildCharCopyText(m_doc, 0x51A4, 0xE0100, kTableCodeUnicode, true);
    EXPECT_EQ(ivs.unicode, QString::fromUcs4(U"\u51A4\U000E0100"));
    EXPECT_TRUE(ivs.rtf.startsWith("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 "));
    EXPECT_TRUE(ivs.rtf.endsWith(";}}\\f0\\u20900?\\u-9408?\\u-8960?}")) << ivs.rtf.constData();
    const KvCharCopyText sjis = BuildCharCopyText(m_doc, 0x82A0, 0, kTableCodeShiftJIS, true);
    EXPECT_TRUE(sjis.rtf.endsWith(";}}\\f0\\'82\\'a0}")) << sjis.rtf.constData();
    m_doc.m_bInstalledFont = 0;

    // The sub table copies one sequence or all of them, in entry order.
    wnd->SetCodeKind(kTableCodeUnicode);
    ASSERT_TRUE(wnd->ShowVariationTable(0x51A4, QPoint(20, 20)));
    CIVSSubCharTableWnd* sub = wnd->VariationTable();
    sub->CopyAll();
    EXPECT_FALSE(sub->IsOpen());
    std::vector<uint32_t> selectors;
    for (const auto& e : sub->Entries())
        selectors.push_back(e.m_nVariationSelector);
    EXPECT_EQ(clipboard->text(), VariationSequencesText(0x51A4, selectors));
    EXPECT_EQ(clipboard->text().size(), 2 + 3 + 3);   // FE00 is one unit, E0100 and E0101 two
    ASSERT_TRUE(wnd->ShowVariationTable(0x51A4, QPoint(20, 20)));
    QTest::mouseMove(sub, QPoint(wnd->CellWidth() / 2, wnd->CellHeight() / 2));
    sub->CopyOne();
    EXPECT_EQ(clipboard->text(), CodePointsToUTF16(0x51A4, selectors[0]));
}

TEST_F(CharTableInputTest, WindowMenuTogglesTheFilterAndLiveScrolling)
{
    auto wnd = Open();
    const std::unique_ptr<QMenu> menu = wnd->BuildWindowMenu();
    QStringList ids;
    for (QAction* a : menu->actions())
        ids << a->objectName();
    EXPECT_EQ(ids, (QStringList{"33363", "33365", "33368", "33461", "57670"}));
    QSignalSpy select(wnd.get(), &CCharTableWnd::selectCharRequested);
    wnd->OnTableCommand(33363);
    EXPECT_EQ(select.count(), 1);

    // The filter keeps the first visible code in view and is stored.
    wnd->SelectChar(0x889F, kTableCodeShiftJIS);
    wnd->OnTableCommand(33365);
    EXPECT_TRUE(wnd->Layout().OnlyCreated());
    uint32_t stored = 0;
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_bDispOnlyCreatedChar"), stored));
    EXPECT_EQ(stored, 1u);
    const auto& created = wnd->Layout().CreatedCodes();
    const size_t top = size_t(wnd->FirstRow()) * size_t(wnd->Layout().Columns());
    ASSERT_LT(top, created.size());
    EXPECT_LE(created[top], 0x889Fu + 0x10);
    wnd->OnTableCommand(33365);
    EXPECT_FALSE(wnd->Layout().OnlyCreated());

    wnd->OnTableCommand(33368);
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_bViewWhenScrool"), stored));
    EXPECT_EQ(stored, 1u);
    EXPECT_TRUE(wnd->BuildWindowMenu()->actions()[2]->isChecked());
}

} // namespace

TEST_F(CharTableInputTest, ChoicesOnTheBarGiveTheKeysBackToTheTable)
{
    auto wnd = Open();
    QApplication::setActiveWindow(wnd.get());
    const QList<QComboBox*> combos = wnd->findChildren<QComboBox*>();
    ASSERT_FALSE(combos.isEmpty());
    QComboBox* codeKind = combos.front();
    codeKind->setFocus();
    ASSERT_NE(QApplication::focusWidget(), Grid(*wnd));
    codeKind->setCurrentIndex((codeKind->currentIndex() + 1) % codeKind->count());
    EXPECT_EQ(QApplication::focusWidget(), Grid(*wnd));
}

TEST_F(CharTableInputTest, CopyAddsTheOutlineBlockOfTheGlyphOrOfItsEditWindow)
{
    auto wnd = Open();
    const auto copyCell = [&](uint32_t code) -> QByteArray {
        if (!wnd->PrepareContextMenu(CellCentre(*wnd, code, 0)))
            return {};
        const std::unique_ptr<QMenu> menu = wnd->BuildContextMenu();
        if (menu->actions().isEmpty() || !wnd->OnTableCommand(menu->actions()[0]->objectName().toInt()))
            return {};
        return QGuiApplication::clipboard()->mimeData()->data(kOutlineMimeFormat);
    };
    // The font is not installed, so no other program could draw it: the outline goes
    // along, as the file holds it, every contour whole.
    std::vector<CGlyphPoint> fromFile;
    {
        KvFontFileImage file;
        file.Open(m_doc.GetPathName());
        m_doc.ReadGlyph(fromFile, 0x82A0, 0, kTableCodeShiftJIS, false, file.Reader());
    }
    ASSERT_FALSE(fromFile.empty());
    for (CGlyphPoint& p : fromFile)
        p.flags |= kPointSelected;
    const QByteArray block = copyCell(0x82A0);
    EXPECT_EQ(block, EncodeOutlineBlock(m_doc.m_nAscent, m_doc.m_nDescent, m_doc.m_head.unitsPerEm, fromFile));
    EXPECT_EQ(block.size(), kOutlineHeaderBytes + kOutlineRecordBytes * int(fromFile.size()));

    // An edit window shows the glyph changed: its outline is what is copied.
    CViewData edited;
    edited.m_charData.m_nGlyphIndex = m_doc.FindGlyphIndex(0x82A0, 0, kTableCodeShiftJIS, false);
    edited.m_charData.m_arrPoints = {CGlyphPoint(0, 0, 0x0101), CGlyphPoint(0, 9, 1), CGlyphPoint(9, 0, 0x0201)};
    m_doc.m_arrViewData.push_back(edited);
    const QByteArray changed = copyCell(0x82A0);
    ASSERT_EQ(changed.size(), kOutlineHeaderBytes + 3 * kOutlineRecordBytes);
    EXPECT_EQ(uint8_t(changed[10]), 3);
}

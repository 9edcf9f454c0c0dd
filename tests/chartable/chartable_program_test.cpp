// The whole program on a virtual X display: the character table opens with the font,
// on its 16 columns although it was closed narrow; the variation pop-up of a cell marks
// the cell under the pointer as the pointer moves; narrowed again, the table takes its
// 16 columns back when the code kind changes; a double click on a cell opens that
// character's edit window. Driven from outside with xdotool; the screens are kept as
// test artifacts (test-artifacts/ in the build tree).

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "renamedfont.h"
#include "require.h"
#include "screenpixels.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace {

using ipafonts::kIpaexGothic;
using ipafonts::kIpaGothic;

class CharTableProgram : public KvVirtualDisplayTest {};

// Where things lie in the table window, measured on the same table offscreen.
struct TablePlaces {
    int fullWidth = 0;      // the window on 16 columns
    int narrowWidth = 0;    // a few columns less
    QPoint gridOrigin;      // the grid's corner in the window
    int rowHeaderWidth = 0;
    int columnHeaderHeight = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int rowHeight = 0;
    QPoint codeKindCombo;   // the middle of combo 1274
    // The middle of a cell, by screen row and column, in the window.
    QPoint Cell(int column, int row) const
    {
        return gridOrigin + QPoint(rowHeaderWidth + column * cellWidth + cellWidth / 2,
                                   columnHeaderHeight + row * rowHeight + rowHeight / 2);
    }
};

// The pop-up's pixels of a cell's glyph area inverted against yellow: the background
// (light grey) turned blue.
int MarkedPixels(const QImage& cell)
{
    int n = 0;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            n += c.blue() > 180 && c.red() < 70 && c.green() < 70 ? 1 : 0;
        }
    }
    return n;
}

// Waits until a window of the program has a title with the text in it; titles gets
// the titles of all of them.
bool WaitForTitleWith(const KvVirtualDisplay& display, const QString& text, QString& titles)
{
    return KvVirtualDisplay::WaitUntil(
        [&] {
            titles = display.ProgramWindowTitles();
            return titles.contains(text);
        },
        15000);
}

TEST_F(CharTableProgram, OpensOnSixteenColumnsMarksVariationCellsAndOpensACell)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";

    TablePlaces at;
    {
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
        CCharTableWnd probe(doc);
        probe.resize(600, 720);
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
        QWidget* grid = probe.findChild<QWidget*>(QStringLiteral("grid"));
        ASSERT_NE(grid, nullptr);
        at.gridOrigin = grid->mapTo(&probe, QPoint(0, 0));
        at.rowHeaderWidth = probe.RowHeaderWidth();
        at.columnHeaderHeight = probe.ColumnHeaderHeight();
        at.cellWidth = probe.CellWidth();
        at.cellHeight = probe.CellHeight();
        at.rowHeight = probe.GetRowHeight();
        // The window beside the grid: the vertical bar.
        at.fullWidth = 16 * at.cellWidth + at.rowHeaderWidth + (probe.width() - probe.GridClientSize().width());
        // Narrowed by two and a half columns (as far as the dialog bar lets it): where
        // the code kind's combo lies then.
        at.narrowWidth = std::max(probe.minimumSizeHint().width(), at.fullWidth - 5 * at.cellWidth / 2);
        probe.resize(at.narrowWidth, probe.height());
        QApplication::processEvents();
        const auto* combo = probe.findChildren<QComboBox*>().value(0);
        ASSERT_NE(combo, nullptr);
        at.codeKindCombo = combo->mapTo(&probe, combo->rect().center());
        probe.hide();
    }
    // The table opens with the font, 300 pixels wide as it was closed, on the Unicode
    // rows from U+51A0 (冤 U+51A4 has three variation sequences in IPAex Gothic); edit
    // windows open maximised so that the main window's title names the character shown.
    // (In the program's home: the probe above wrote its own settings into this test's.)
    m_display.InProgramHome([] {
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1);
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
        RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"),
                       QStringLiteral("0,1,-1,-1,-1,-1,560,40,860,760"));
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 3);
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), 0x51A);
    });

    ASSERT_TRUE(m_display.StartProgram({kIpaexGothic}));
    const QString tableId = m_display.WaitForWindow(QStringLiteral(" - 文字一覧"));
    ASSERT_FALSE(tableId.isEmpty()) << "the character table did not open";
    usleep(1500 * 1000);   // let the windows settle
    const auto table = m_display.WindowGeometry(tableId);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->width(), at.fullWidth) << "the table did not open on its 16 columns";

    // The variation corner of U+51A4 (column 4 of the first row), held: the pop-up opens
    // under the pointer, two cells wide. Each cell the pointer moves over is marked.
    const QPoint cell = table->topLeft() + at.Cell(4, 0);
    const QPoint corner(cell.x() - at.cellWidth / 2 + 2, cell.y() + at.rowHeight / 2 - 3);
    const auto move = [&](QPoint p) {
        m_display.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                           QString::number(p.y())});
        usleep(400 * 1000);
    };
    move(corner);
    m_display.Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    usleep(800 * 1000);
    const QRect popup(corner, QSize(2 * at.cellWidth, 2 * at.cellHeight));
    const QRect secondCell(at.cellWidth, 0, at.cellWidth, at.cellHeight);   // in the pop-up
    const QRect thirdCell(0, at.cellHeight, at.cellWidth, at.cellHeight);
    move(popup.topLeft() + secondCell.center());
    const QImage onSecond = m_display.SettledRegion(popup, QStringLiteral("chartable_popup_second"));
    move(popup.topLeft() + thirdCell.center());
    const QImage onThird = m_display.SettledRegion(popup, QStringLiteral("chartable_popup_third"));
    // Released off the pop-up: it closes and nothing opens.
    move(table->topLeft() + QPoint(table->width() - 5, 5));
    m_display.Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_FALSE(onSecond.isNull());
    ASSERT_FALSE(onThird.isNull());
    const int area = at.cellWidth * at.cellHeight;
    EXPECT_GT(MarkedPixels(onSecond.copy(secondCell)), area / 2) << "the cell under the pointer is not marked";
    EXPECT_EQ(MarkedPixels(onSecond.copy(thirdCell)), 0);
    EXPECT_EQ(MarkedPixels(onThird.copy(secondCell)), 0) << "the mark did not leave the cell the pointer left";
    EXPECT_GT(MarkedPixels(onThird.copy(thirdCell)), area / 2);

    // Narrowed by the user, the table takes its 16 columns back with the code kind
    // (ｼﾌﾄJIS, two rows up the combo's list).
    m_display.Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), tableId, QString::number(at.narrowWidth),
                       QString::number(table->height())});
    usleep(500 * 1000);
    ASSERT_EQ(m_display.WindowGeometry(tableId).value_or(QRect()).width(), at.narrowWidth);
    ASSERT_TRUE(m_display.Click(table->topLeft() + at.codeKindCombo));
    usleep(500 * 1000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
    int width = 0;
    KvVirtualDisplay::WaitUntil(
        [&] {
            width = m_display.WindowGeometry(tableId).value_or(QRect()).width();
            return width == at.fullWidth;
        },
        5000);
    EXPECT_EQ(width, at.fullWidth) << "a new code kind did not bring the 16 columns back";
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("chartable_code_kind")).isEmpty());

    // "A" (Shift-JIS 0x41: row 0x40, column 1): its edit window becomes the main
    // window's active child.
    m_display.Click(table->topLeft() + at.Cell(1, 2), 1, 2);
    QString titles;
    const bool shown = WaitForTitleWith(m_display, QStringLiteral("A (U+0041)"), titles);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("chartable_click")).isEmpty());
    EXPECT_TRUE(shown) << "window titles:\n" << titles.toStdString();
}

int InkOf(const QImage& image)
{
    return screenpixels::CountDark(image, image.rect());
}

// The table beside the main window, nothing covering the cell looked at, on a code kind
// from a first row, with edit windows maximised (the main window's title names the
// character and the middle of the main window lies in the edit view).
class CharTableBesideProgram : public KvVirtualDisplayTest {
protected:
    // Measures offscreen, on the same table, where the glyph cell of code lies in the
    // window, and stores the placement and the table's settings in the program's home.
    void Place(const QString& font, int32_t codeKind, int firstRow, uint32_t code)
    {
        int tableWidth = 0;
        {
            FakeHost host;
            CKanvelDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(font));
            CCharTableWnd probe(doc);
            probe.resize(600, 600);
            probe.SetCodeKind(codeKind);
            probe.SetFirstRow(firstRow);
            probe.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
            QWidget* grid = probe.findChild<QWidget*>(QStringLiteral("grid"));
            ASSERT_NE(grid, nullptr);
            const QPoint gridOrigin = grid->mapTo(&probe, QPoint(0, 0));
            std::optional<QPoint> at;
            for (int row = 0; row < 8 && !at; ++row) {
                for (int column = 0; column < 16 && !at; ++column) {
                    const KvTableCell cell = probe.Layout().CellCode(column, firstRow + row);
                    if (cell.valid && cell.code == code)
                        at = QPoint(column, row);
                }
            }
            ASSERT_TRUE(at.has_value()) << "no cell of " << code << " in the first rows";
            // The glyph cell is the lower part of its row (a sample band may lie above
            // it), less its frame.
            const int left = gridOrigin.x() + probe.RowHeaderWidth() + at->x() * probe.CellWidth();
            const int bottom = gridOrigin.y() + probe.ColumnHeaderHeight() + (at->y() + 1) * probe.GetRowHeight();
            m_glyphCell = QRect(left + 2, bottom - probe.CellHeight() + 2, probe.CellWidth() - 4, probe.CellHeight() - 4);
            tableWidth = 16 * probe.CellWidth() + probe.RowHeaderWidth() + (probe.width() - probe.GridClientSize().width());
            probe.hide();
        }
        const int screenWidth = 1280;
        const int mainWidth = screenWidth - tableWidth - 10;
        ASSERT_GT(mainWidth, 400);
        m_display.InProgramHome([&] {
            RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1);
            RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
            RegWriteString(QStringLiteral("FrameWindow"), QStringLiteral("WindowPos"),
                           QStringLiteral("0,1,-1,-1,-1,-1,0,0,%1,900").arg(mainWidth));
            RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"),
                           QStringLiteral("0,1,-1,-1,-1,-1,%1,40,%2,760").arg(screenWidth - tableWidth).arg(screenWidth));
            RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), uint32_t(codeKind));
            RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"),
                          uint32_t(firstRow));
        });
    }
    // Starts the program on the font and finds its windows: m_main, m_mainArea and
    // m_cell, the glyph cell on the screen.
    void Start(const QString& font)
    {
        ASSERT_TRUE(m_display.StartProgram({font}));
        m_main = m_display.WaitForMainWindow();
        ASSERT_FALSE(m_main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        const QString tableId = m_display.WaitForWindow(QStringLiteral(" - 文字一覧"));
        ASSERT_FALSE(tableId.isEmpty()) << "the character table did not open";
        usleep(1500 * 1000);
        const auto table = m_display.WindowGeometry(tableId);
        const auto mainArea = m_display.WindowGeometry(m_main);
        ASSERT_TRUE(table.has_value());
        ASSERT_TRUE(mainArea.has_value());
        m_mainArea = *mainArea;
        m_cell = m_glyphCell.translated(table->topLeft());
        ASSERT_NO_FATAL_FAILURE(AssertCellUncovered());
    }
    // The main window (which takes at least the width its bars need) leaves the cell
    // seen.
    void AssertCellUncovered()
    {
        const auto mainArea = m_display.WindowGeometry(m_main);
        ASSERT_TRUE(mainArea.has_value());
        ASSERT_FALSE(mainArea->intersects(m_cell)) << "the main window covers the cell";
    }

    QRect m_glyphCell;   // in the table window
    QString m_main;
    QRect m_mainArea;
    QRect m_cell;
};

// While the edit window of "A" keeps the focus, the cell of "A" on the screen loses its
// ink when all its points are deleted and gets it back with the undo, without the table
// being touched.
TEST_F(CharTableBesideProgram, TheCellOfAnEditedGlyphFollowsTheEditWindowOnTheScreen)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    ASSERT_NO_FATAL_FAILURE(Place(kIpaexGothic, kTableCodeShiftJIS, 0, 0x41));
    ASSERT_NO_FATAL_FAILURE(Start(kIpaexGothic));
    const QRect& cell = m_cell;

    // A double click on the cell opens "A"; then the edit window takes the focus.
    m_display.Click(cell.center(), 1, 2);
    QString titles;
    const bool shown = WaitForTitleWith(m_display, QStringLiteral("A (U+0041)"), titles);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("chartable_edit_open")).isEmpty());
    ASSERT_TRUE(shown) << "window titles:\n" << titles.toStdString();
    ASSERT_TRUE(m_display.Focus(m_main));
    const QImage opened = m_display.SettledRegion(cell, QStringLiteral("chartable_edit_opened"));
    const int inkOpened = InkOf(opened);
    ASSERT_GT(inkOpened, cell.width() * cell.height() / 20) << "the cell of A shows no glyph";

    // Every point of "A" deleted: the cell is left without ink.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    const QImage deleted = m_display.SettledRegion(cell, QStringLiteral("chartable_edit_deleted"),
                                                   [](const QImage& part) { return InkOf(part) == 0; });
    ASSERT_NO_FATAL_FAILURE(AssertCellUncovered());
    EXPECT_EQ(InkOf(deleted), 0) << "the table still shows the deleted outline";

    // The undo: the glyph comes back.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+z")}));
    const QImage undone = m_display.SettledRegion(cell, QStringLiteral("chartable_edit_undone"),
                                                  [&](const QImage& part) { return InkOf(part) > inkOpened / 2; });
    EXPECT_GT(InkOf(undone), inkOpened * 9 / 10) << "the table does not show the outline the undo brought back";
    EXPECT_EQ(m_display.Xdotool({QStringLiteral("getwindowfocus")}), m_main) << "the edit window lost the focus";
}

// A font installed for now (ファイル > 一時的にインストールする) shows its characters in
// the table as the installed face draws them, and that face follows a save: a square
// drawn over the emptied あ and saved shows in its cell (it showed the あ of another
// font before, and after the save still the old one).
TEST_F(CharTableBesideProgram, AFontInstalledForNowShowsTheSavedShape)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(renamedfont::kPython)) << "Debian's python3 is missing";
    // A copy under a name of its own: a family that is installed already is not
    // installed again.
    const QString font = testenv::MakeTempDir(QStringLiteral("chartableinstalled")) + QStringLiteral("/tablegothic.ttf");
    ASSERT_TRUE(renamedfont::WriteRenamedCopy(kIpaGothic, font, QStringLiteral("KvTableGothic")));
    ASSERT_NO_FATAL_FAILURE(Place(font, kTableCodeUnicode, 0x304, 0x3042));
    ASSERT_NO_FATAL_FAILURE(Start(font));
    ASSERT_TRUE(m_display.Focus(m_main));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("l")}));
    const QImage installed = m_display.SettledRegion(m_cell, QStringLiteral("chartable_installed"));
    EXPECT_GT(InkOf(installed), m_cell.width() * m_cell.height() / 20) << "the cell of あ shows no glyph";

    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete"), QStringLiteral("ctrl+shift+i")}));
    const QPoint middle = m_mainArea.center();
    ASSERT_TRUE(m_display.Drag(middle - QPoint(100, 100), middle + QPoint(100, 100)));
    usleep(500 * 1000);
    const QByteArray before = [&] { QFile f(font); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+a"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] {
        QFile f(font);
        return f.open(QIODevice::ReadOnly) && f.readAll() != before;
    }, 20000)) << "Ctrl+S did not save";
    const auto square = [&](const QImage& part) { return screenpixels::LargestDarkSquare(part, part.rect()) >= 8; };
    const QImage saved = m_display.SettledRegion(m_cell, QStringLiteral("chartable_installed_saved"), square);
    ASSERT_NO_FATAL_FAILURE(AssertCellUncovered());
    EXPECT_TRUE(square(saved)) << "the cell does not show the saved square";
}

} // namespace

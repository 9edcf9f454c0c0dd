// The whole program on a virtual X display: the character table opens with the font,
// a double click on a cell opens that character's edit window. Driven from outside
// with xdotool; the screen is kept as a test artifact (test-artifacts/ in the build
// tree).

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using ipafonts::kIpaGothic;

class CharTableProgram : public KvVirtualDisplayTest {};

TEST_F(CharTableProgram, ClickOnACellOpensItsEditWindow)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";

    // Where the cell of "A" (Shift-JIS 0x41: row 0x40, column 1) lies in the table.
    QPoint cellInWindow;
    {
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(kIpaGothic));
        CCharTableWnd probe(doc);
        probe.resize(600, 720);
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
        QWidget* grid = probe.findChild<QWidget*>(QStringLiteral("grid"));
        ASSERT_NE(grid, nullptr);
        const QPoint origin = grid->mapTo(&probe, QPoint(0, 0));
        cellInWindow = origin + QPoint(probe.RowHeaderWidth() + probe.CellWidth() + probe.CellWidth() / 2,
                                       probe.ColumnHeaderHeight() + 2 * probe.GetRowHeight() + probe.GetRowHeight() / 2);
        probe.hide();
    }
    // The table opens with the font, at a known place; edit windows open maximised so
    // that the main window's title names the character shown. (In the program's home:
    // the probe above wrote its own settings into this test's.)
    m_display.InProgramHome([] {
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1);
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
        RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"),
                       QStringLiteral("0,1,-1,-1,-1,-1,640,40,1240,760"));
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 1);
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), 0);
    });

    ASSERT_TRUE(m_display.StartProgram({kIpaGothic}));
    const QString tableId = m_display.WaitForWindow(QStringLiteral(" - 文字一覧"));
    ASSERT_FALSE(tableId.isEmpty()) << "the character table did not open";
    usleep(1500 * 1000);   // let the windows settle
    const auto table = m_display.WindowGeometry(tableId);
    ASSERT_TRUE(table.has_value());
    m_display.Click(table->topLeft() + cellInWindow, 1, 2);

    // The edit window of "A" becomes the main window's active child.
    QString titles;
    const bool shown = KvVirtualDisplay::WaitUntil(
        [&] {
            titles = m_display.ProgramWindowTitles();
            return titles.contains(QStringLiteral("A (U+0041)"));
        },
        15000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("chartable_click")).isEmpty());
    EXPECT_TRUE(shown) << "window titles:\n" << titles.toStdString();
}

} // namespace

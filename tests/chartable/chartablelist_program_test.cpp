// The whole program on a virtual X display, driven with xdotool: the character table
// switched to its list form from its window menu and sorted by a header click (a
// double click on the top row then opens the character the sort put there); Ctrl+T
// and a typed code opening that character; and in the gaiji chooser of a gaiji font,
// a copy read back with xclip as text and, through unrtf, as rich text. Screens of the
// list with its band and of the gaiji chooser are kept in test-artifacts/.

#include "chartable/chartableinput.h"
#include "chartable/chartablelist.h"
#include "chartable/chartablelistctrl.h"
#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "shell/selectgaijicodedlg.h"
#include "testenv.h"
#include "virtualdisplay.h"
#include "waitallowance.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using ipafonts::kIpaexGothic;

// The table's place in the program and in the probes; both open on 16 columns, which
// the screen holds from this left edge.
const QString kTablePlacement = QStringLiteral("0,1,-1,-1,-1,-1,560,40,1160,760");

class CharTableListProgram : public KvVirtualDisplayTest {
protected:
    QByteArray OnDisplay(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForStarted(testenv::Allowing(10000)))
            return {};
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(testenv::Allowing(20000))) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return p.readAllStandardOutput();
    }
    QString WaitForTitle(const QString& part, int timeoutMs = 15000)
    {
        QString titles;
        KvVirtualDisplay::WaitUntil(
            [&] {
                titles = m_display.ProgramWindowTitles();
                return titles.contains(part);
            },
            timeoutMs);
        return titles;
    }
};

TEST_F(CharTableListProgram, ListFormFromTheMenuSortedByAHeaderClickOpensTheTopRow)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    // Where the window menu button, the glyph index header and the top row lie, and
    // which character the list shows first when sorted by glyph index downwards.
    QPoint menuButton, glyphHeader, topRow;
    uint32_t expected = 0;
    {
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 1);
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("bListMode"), 0);
        RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"), kTablePlacement);
        {
            CCharTableWnd grid(doc);
            grid.ShowWithSavedPlacement();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
            QWidget* button = grid.findChild<QWidget*>(QStringLiteral("1371"));
            ASSERT_NE(button, nullptr);
            menuButton = button->mapTo(&grid, button->rect().center());
        }
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("bListMode"), 1);
        CCharTableWnd list(doc);
        list.ShowWithSavedPlacement();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        CCharTableListCtrl* ctrl = list.ListCtrl();
        ASSERT_NE(ctrl, nullptr);
        QHeaderView* header = ctrl->horizontalHeader();
        glyphHeader = header->mapTo(&list, QPoint(header->sectionViewportPosition(0) + 30, header->height() / 2));
        topRow = ctrl->viewport()->mapTo(&list, ctrl->visualRect(ctrl->model()->index(0, 1)).center());
        KvCharTableList rows(doc);
        rows.SetCodeKind(kTableCodeShiftJIS);
        rows.Fill({});
        rows.Sort(kListColumnGlyph, false);
        expected = doc.CodeToUnicode(rows.Row(0).code, kTableCodeShiftJIS, doc.m_nFontKind);
        RegDeleteSection(QStringLiteral("CharTableWnd"));
        RegDeleteSection(QStringLiteral("ChrTblWindow"));
    }
    m_display.InProgramHome([] {
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1);
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
        RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"), kTablePlacement);
        RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 1);
    });
    ASSERT_TRUE(m_display.StartProgram({kIpaexGothic}));
    const QString gridId = m_display.WaitForWindow(QStringLiteral(" - 文字一覧"));
    ASSERT_FALSE(gridId.isEmpty()) << "the character table did not open";
    usleep(1500 * 1000);
    const auto gridPlace = m_display.WindowGeometry(gridId);
    ASSERT_TRUE(gridPlace.has_value());
    // The window menu: its fourth item is "リストで表示".
    ASSERT_TRUE(m_display.Click(gridPlace->topLeft() + menuButton));
    usleep(500 * 1000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                QStringLiteral("Down"), QStringLiteral("Return")}));
    QString listId;
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] {
            const QStringList ids = m_display.ProgramWindows(QStringLiteral(" - 文字一覧"));
            listId = ids.isEmpty() ? QString() : ids.front();
            return !listId.isEmpty() && listId != gridId;
        },
        15000))
        << "the table was not made again";
    usleep(1500 * 1000);
    const auto listPlace = m_display.WindowGeometry(listId);
    ASSERT_TRUE(listPlace.has_value());
    // グリフID twice: ascending, then descending.
    ASSERT_TRUE(m_display.Click(listPlace->topLeft() + glyphHeader))
        << "list window at " << listPlace->x() << "," << listPlace->y() << " header " << glyphHeader.x() << ","
        << glyphHeader.y() << "\n" << m_display.ProgramWindowTitles().toStdString();
    usleep(400 * 1000);
    // (A pointer already where it is sent would keep xdotool waiting for it to move.)
    ASSERT_TRUE(m_display.Click(listPlace->topLeft() + glyphHeader + QPoint(4, 0)));
    usleep(400 * 1000);
    ASSERT_TRUE(m_display.Click(listPlace->topLeft() + topRow));
    usleep(300 * 1000);
    // A second row down, so that the band slides.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Up")}));
    usleep(600 * 1000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("chartable_list_band")).isEmpty());
    ASSERT_TRUE(m_display.Click(listPlace->topLeft() + topRow + QPoint(6, 0), 1, 2));
    const QString title = QStringLiteral("(U+%1)").arg(expected, 4, 16, QLatin1Char('0')).toUpper();
    const QString titles = WaitForTitle(title);
    EXPECT_TRUE(titles.contains(title)) << "expected " << title.toStdString() << " in:\n" << titles.toStdString();
}

TEST_F(CharTableListProgram, CtrlTOpensTheChooserAndATypedCodeItsWindow)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    m_display.InProgramHome([] {
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("nFntSlctDlgCodeKind"), 3);
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
    });
    ASSERT_TRUE(m_display.StartProgram({kIpaexGothic}));
    ASSERT_FALSE(m_display.WaitForMainWindow().isEmpty());
    usleep(1000 * 1000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral("^文字指定$")).isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    usleep(500 * 1000);
    ASSERT_TRUE(m_display.Type(QStringLiteral("6f22")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const QString titles = WaitForTitle(QStringLiteral("(U+6F22)"));
    EXPECT_TRUE(titles.contains(QStringLiteral("(U+6F22)"))) << titles.toStdString();
}

TEST_F(CharTableListProgram, AGaijiCopyReadsBackAsTextAndRichText)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    KV_REQUIRE(!xclip.isEmpty()) << "xclip is not installed";
    KV_REQUIRE(!unrtf.isEmpty()) << "unrtf is not installed";
    // A gaiji font (".tte"): the program opens it in gaiji mode.
    const QString font = testenv::MakeTempDir(QStringLiteral("gaijiprog")) + QStringLiteral("/gaiji.tte");
    ASSERT_TRUE(QFile::copy(testenv::SourceDir() + QStringLiteral("/tests/shell/data/gaiji.ttf"), font));
    // Where U+E001's cell lies in the chooser at its stored size.
    const QSize dialogSize(700, 520);
    QPoint cell;
    {
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(font));
        RegWriteDWORD(QStringLiteral("SelectGaijiCodeDlg"), QStringLiteral("cx"), uint32_t(dialogSize.width()));
        RegWriteDWORD(QStringLiteral("SelectGaijiCodeDlg"), QStringLiteral("cy"), uint32_t(dialogSize.height()));
        CSelectGaijiCodeDlg probe(doc);
        probe.m_bUnicode = true;
        probe.m_nCode = 0xE000;
        probe.Initialise();
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
        ASSERT_EQ(probe.size(), dialogSize);
        QWidget* grid = probe.GridWidget();
        const int side = grid->width() / 16;
        cell = grid->mapTo(&probe, QPoint(grid->width() / 16 + side / 2, side / 2));
        probe.reject();
        RegDeleteSection(QStringLiteral("SelectGaijiCodeDlg"));
    }
    m_display.InProgramHome([dialogSize] {
        RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("nSelectGaijiCodeDlgCodeKind"), 1);
        RegWriteDWORD(QStringLiteral("SelectGaijiCodeDlg"), QStringLiteral("cx"), uint32_t(dialogSize.width()));
        RegWriteDWORD(QStringLiteral("SelectGaijiCodeDlg"), QStringLiteral("cy"), uint32_t(dialogSize.height()));
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
    });
    ASSERT_TRUE(m_display.StartProgram({font}));
    ASSERT_FALSE(m_display.WaitForMainWindow().isEmpty());
    usleep(1000 * 1000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^コードの選択$"));
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    usleep(1000 * 1000);
    const auto place = m_display.WindowGeometry(dialog);
    ASSERT_TRUE(place.has_value());
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_chooser")).isEmpty());
    // The cell's menu: "コピー" first.
    ASSERT_TRUE(m_display.Click(place->topLeft() + cell, 3));
    usleep(500 * 1000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Return")}));

    // The copy, once the program has taken the clipboard (a loaded machine takes the
    // keys late).
    QString text;
    KvVirtualDisplay::WaitUntil(
        [&] {
            text = QString::fromUtf8(OnDisplay(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                       QStringLiteral("-o")}));
            return text == QString(QChar(0xE001));
        },
        5000, 300);
    EXPECT_EQ(text, QString(QChar(0xE001)));
    const QByteArray rtf = OnDisplay(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                             QStringLiteral("text/rtf"), QStringLiteral("-o")});
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 ")) << rtf.toStdString();
    EXPECT_TRUE(rtf.endsWith("\\u-8191?}")) << rtf.toStdString();
    // unrtf writes a character of the private area as a numeric reference in HTML.
    const QString html = QString::fromUtf8(OnDisplay(unrtf, {QStringLiteral("--html"), QStringLiteral("--nopict")}, rtf));
    EXPECT_TRUE(html.contains(QStringLiteral("&#57345;"))) << html.toStdString();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));

    // A face name with braces and a backslash stays the name of the one font of the
    // table (unrtf leaves the escaped symbols out of names it shows) and adds no
    // control words: the character after it still arrives.
    const QByteArray crafted = BuildCharRtf(0, QStringLiteral("Kanvel {Gaiji} \\ Face"), RtfUnicodeUnits(QString(QChar(0xE001))));
    EXPECT_TRUE(crafted.contains("Kanvel \\{Gaiji\\} \\\\ Face;")) << crafted.toStdString();
    const QString table = QString::fromUtf8(OnDisplay(unrtf, {QStringLiteral("--html")}, crafted));
    EXPECT_TRUE(table.contains(QStringLiteral("font table contains 1 fonts"))) << table.toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("<font face=\"Kanvel Gaiji  Face\">&#57345;</font>"))) << table.toStdString();
}

} // namespace

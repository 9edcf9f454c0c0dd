// The main frame's commands and messages: the enabling of every command of its
// message map with no font, with a font and during a long operation; the Window
// menu and tabbed mode; the private messages; dropped files; the batch copy's
// frame side; the status-bar progress protocol; the code-list history menus; the
// glyph filters of the Filter menu run on the active glyph.

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/exceptions.h"
#include "platform/instancelauncher.h"
#include "platform/pluginlibrary.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "shell/batchcopyrun.h"
#include "shell/charopen.h"
#include "shell/childframe.h"
#include "shell/codelisthistory.h"
#include "shell/fontdocument.h"
#include "shell/glyphfilterrun.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/progressdlg.h"
#include "shell/windowmanagerdlg.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"
#include "require.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

using namespace kvcmd;

using ipafonts::kIpaGothic;
using shelltest::MenuNamed;

// The application object with the font template, the filters built beside the
// program, and the main frame shown.
struct ShellWithFilters : shelltest::Shell {
    explicit ShellWithFilters(const QByteArray& toolCsv = "tool,/bin/true\r\n")
        : Shell([&toolCsv](CMyApp& application) {
              application.Plugins().ScanFilterPlugins(testenv::BinaryDir());
              application.Plugins().ParseToolMenu(toolCsv);
          })
    {
        app.m_pFontTemplate = tmpl;
    }
    KvFontDocument* OpenFont()
    {
        auto* font = dynamic_cast<KvFontDocument*>(app.OpenDocumentFile(kIpaGothic));
        QCoreApplication::processEvents();
        return font;
    }
    bool Enabled(int id) { return CommandRouter().Update(id).IsEnabled(); }
    void Drain()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------

TEST(MainFrameCommands, EveryCommandIsEnabledAsItsUpdateHandlerSays)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    struct Row {
        int id;
        bool noFont;      // no font open
        bool withFont;    // the font open in one edit window
        bool twoWindows;  // the font in two edit windows
    };
    const int bold = kFilterFirst, hollow = kFilterFirst + 1, slim = kFilterFirst + 2;
    const Row rows[] = {
        {kFileBatchCopy, true, true, true},
        {kRunFontsControlPanel, true, true, true},
        {kRunCharMap, true, true, true},
        {kDeleteAllSettings, true, true, true},
        {kExternalToolFirst, true, true, true},           // the tool of tool.csv
        {kExternalToolFirst + 1, false, false, false},    // no such tool
        {kViewCharTable, false, true, true},
        {kViewToolBar, true, true, true},
        {kViewStatusBar, true, true, true},
        {105, true, true, true},
        {106, true, true, true},
        {33411, false, true, true},                       // the zoom slider
        {33312, true, true, true},                        // debug entries do nothing, enabled
        {33402, true, true, true},
        {kWindowCascade, false, true, true},
        {kWindowTileHorz, false, true, true},
        {kWindowTileVert, false, true, true},
        {kWindowArrange, false, true, true},
        {kWindowList, false, true, true},
        {kWindowTabbed, false, false, true},              // two windows at least
        {kFilterSettings, false, true, true},
        {bold, false, true, true},
        {hollow, false, true, true},
        {slim, false, true, true},
        {kFilterFirst + 3, false, false, false},      // only three filters
    };
    ShellWithFilters s;
    ASSERT_EQ(s.app.Plugins().Filters().size(), 3u);
    for (const Row& r : rows)
        EXPECT_EQ(s.Enabled(r.id), r.noFont) << "no font, command " << r.id;

    KvFontDocument* font = s.OpenFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(s.Active(), nullptr);
    for (const Row& r : rows)
        EXPECT_EQ(s.Enabled(r.id), r.withFont) << "with a font, command " << r.id;

    ASSERT_TRUE(OpenCharInEditor(*font, true, {0x6F22, 0, 3, false}));
    s.Drain();
    for (const Row& r : rows)
        EXPECT_EQ(s.Enabled(r.id), r.twoWindows) << "two windows, command " << r.id;

    // In gaiji mode the character table is not offered.
    s.frame->m_bGaijiMode = true;
    EXPECT_FALSE(s.Enabled(kViewCharTable));
    s.frame->m_bGaijiMode = false;

    // A save runs: the bars are off, every command is swallowed (it reports handled
    // and does nothing), only the external tools still run.
    s.frame->m_bBusy = true;
    s.frame->EnableToolBars(false);
    EXPECT_FALSE(s.frame->menuBar()->isEnabled());
    const bool statusShown = s.frame->statusBar()->isVisible();
    for (const Row& r : rows) {
        if (r.id == kExternalToolFirst || !r.twoWindows)
            continue;
        EXPECT_TRUE(CommandRouter().Execute(r.id)) << "swallowed: " << r.id;
    }
    s.Drain();
    EXPECT_EQ(s.frame->statusBar()->isVisible(), statusShown);
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
    EXPECT_FALSE(s.frame->IsCharTableWndOpen());
    EXPECT_FALSE(s.app.m_bDeleteSettings);
    EXPECT_FALSE(s.frame->m_bBatchCopyRunning);
    EXPECT_TRUE(s.host.m_messages.empty());
    s.frame->m_bBusy = false;
    s.frame->EnableToolBars(true);
    EXPECT_TRUE(s.frame->menuBar()->isEnabled());
}

TEST(MainFrameCommands, TheFilterMenuListsTheBuiltFiltersByName)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ShellWithFilters s;
    ASSERT_NE(s.OpenFont(), nullptr);
    QMenu* filter = MenuNamed(s.frame->menuBar(), QStringLiteral("フィルタ(&L)"));
    ASSERT_NE(filter, nullptr);
    QStringList texts;
    for (QAction* a : filter->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"環境設定(&E)...", "-", "太字", "白抜き", "細字"}));
    // The Tools menu ends with the external tools.
    QMenu* tools = MenuNamed(s.frame->menuBar(), QStringLiteral("ツール(&T)"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->actions().back()->text(), QStringLiteral("tool"));
}

TEST(MainFrameCommands, AFilterRunsOnTheActiveGlyphAsOneUndoStep)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ShellWithFilters s;
    KvFontDocument* font = s.OpenFont();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, {0x53E3, 0, 3, false}));   // 口
    s.Drain();
    CKanvelView* view = s.frame->ActiveOutlineView();
    ASSERT_NE(view, nullptr);
    const std::vector<CGlyphPoint> before = view->CurrentChar().m_arrPoints;
    ASSERT_FALSE(before.empty());
    const size_t undoEntries = view->ViewData().m_arrUndo.size();

    // The hollow filter (second by name) adds its box around the outline.
    s.app.Commands().UpdateActions();
    ASSERT_TRUE(CommandRouter().Execute(kFilterFirst + 1));
    const std::vector<CGlyphPoint> after = view->CurrentChar().m_arrPoints;
    EXPECT_GT(after.size(), before.size());
    EXPECT_TRUE(view->CurrentChar().m_bModified);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undoEntries + 1);
    EXPECT_TRUE(after.front().IsContourStart());
    EXPECT_TRUE(after.back().IsContourEnd());

    // Again: the filter refuses with its own message and the glyph stays.
    ASSERT_TRUE(CommandRouter().Execute(kFilterFirst + 1));
    EXPECT_EQ(view->CurrentChar().m_arrPoints, after);
    ASSERT_FALSE(s.host.m_messages.empty());
    EXPECT_EQ(s.host.m_messages.back().text, QStringLiteral("すでに実行済みです。"));
}

TEST(MainFrameCommands, TheCharacterTableOpensClosesAndGoesWithTheFont)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ShellWithFilters s;
    ASSERT_NE(s.OpenFont(), nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kViewCharTable));
    ASSERT_TRUE(s.frame->IsCharTableWndOpen());
    EXPECT_TRUE(CommandRouter().Update(kViewCharTable).IsChecked());
    ASSERT_TRUE(CommandRouter().Execute(kViewCharTable));   // the close is posted
    s.Drain();
    EXPECT_FALSE(s.frame->IsCharTableWndOpen());
    EXPECT_FALSE(CommandRouter().Update(kViewCharTable).IsChecked());

    ASSERT_TRUE(CommandRouter().Execute(kViewCharTable));
    ASSERT_TRUE(s.frame->IsCharTableWndOpen());
    // Closing the font takes the window with it.
    s.app.DocManager().CloseAllDocuments();
    EXPECT_FALSE(s.frame->IsCharTableWndOpen());
}

// ---------------------------------------------------------------------------

TEST(MainFrameCommands, TabbedModeNeedsTwoWindowsAndEndsWithTheSecondToLast)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ShellWithFilters s;
    KvFontDocument* font = s.OpenFont();
    ASSERT_NE(font, nullptr);
    s.frame->SetTabbedMDI(true);   // one window: nothing
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
    ASSERT_TRUE(OpenCharInEditor(*font, true, {0x6F22, 0, 3, false}));
    s.Drain();
    ASSERT_TRUE(CommandRouter().Execute(kWindowTabbed));
    EXPECT_TRUE(s.frame->m_bTabbedMDI);
    EXPECT_EQ(s.frame->MdiClient()->viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(CommandRouter().Update(kWindowTabbed).IsChecked());

    // Tiling leaves tabbed mode and places the windows one above the other.
    ASSERT_TRUE(CommandRouter().Execute(kWindowTileHorz));
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
    const QList<QMdiSubWindow*> windows = s.frame->MdiClient()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->width(), windows[1]->width());
    EXPECT_NE(windows[0]->y(), windows[1]->y());

    s.frame->SetTabbedMDI(true);
    ASSERT_TRUE(s.frame->m_bTabbedMDI);
    // Closing all but the active window leaves one, and with it tabbed mode.
    s.frame->CloseOtherChildFrames(s.frame->MdiClient()->activeSubWindow());
    s.Drain();
    EXPECT_EQ(s.frame->MdiClient()->subWindowList().size(), 1);
    s.frame->LeaveTabsIfSingleChild();
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
}

TEST(MainFrameCommands, TheWindowListAndTheAboutBoxOpenTheirDialogs)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ShellWithFilters s;
    ASSERT_NE(s.OpenFont(), nullptr);
    // Each command's modal dialog is noted and closed as soon as it shows.
    const auto shownBy = [](int id) {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        EXPECT_TRUE(CommandRouter().Execute(id));
        return shown;
    };
    EXPECT_EQ(shownBy(kWindowList), QStringLiteral("CMyWindowsManagerDialog"));
    EXPECT_EQ(shownBy(kAppAbout), QStringLiteral("CAboutDlg"));
}

TEST(MainFrameCommands, TileRectanglesFillTheArea)
{
    const QRect area(0, 0, 100, 31);
    const std::vector<QRect> rows = TileRects(area, 3, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QRect(0, 0, 100, 10));
    EXPECT_EQ(rows[1], QRect(0, 10, 100, 10));
    EXPECT_EQ(rows[2], QRect(0, 20, 100, 11));
    const std::vector<QRect> columns = TileRects(area, 2, false);
    EXPECT_EQ(columns[0], QRect(0, 0, 50, 31));
    EXPECT_EQ(columns[1], QRect(50, 0, 50, 31));
    EXPECT_TRUE(TileRects(area, 0, true).empty());
}

TEST(MainFrameCommands, PrivateMessages)
{
    ShellWithFilters s;
    // Cancel in the progress dialog: both abort states, after the posted message arrives.
    s.frame->PostMessage(kvmsg::kProgressCancel, 2, 0);
    EXPECT_EQ(s.frame->m_nBatchCopyAbort, 0);
    s.Drain();
    EXPECT_EQ(s.frame->m_nBatchCopyAbort, 1);
    EXPECT_EQ(s.frame->m_nMiddleFontAbort, 1);

    // A message another module handles.
    int printed = 0;
    s.frame->SetMessageHandler(kvmsg::kPrintFromPreview, [&](CMainFrame&, uintptr_t, intptr_t) { ++printed; });
    s.frame->SendFrameMessage(kvmsg::kPrintFromPreview, 0, 0);
    EXPECT_EQ(printed, 1);
    // The sheets' Apply acts only with an active font window.
    int applied = 0;
    s.frame->SetMessageHandler(kvmsg::kApplyOptions, [&](CMainFrame&, uintptr_t, intptr_t) { ++applied; });
    s.frame->SendFrameMessage(kvmsg::kApplyOptions, 0, 0);
    EXPECT_EQ(applied, 0);
    // A handler that throws stops at the frame.
    s.frame->SetMessageHandler(kvmsg::kReturnToPrintSettings,
                               [](CMainFrame&, uintptr_t, intptr_t) { throw std::runtime_error("x"); });
    EXPECT_NO_THROW(s.frame->SendFrameMessage(kvmsg::kReturnToPrintSettings, 0, 0));

    // More than 10,000 pending points: the notice once, then never after "don't show".
    s.frame->m_arrPendingOutline.assign(10001, CGlyphPoint(int32_t(0), int32_t(0), int32_t(kPointOnCurve)));
    s.host.m_tickDontShowAgain = true;
    s.frame->SendFrameMessage(kvmsg::kPendingOutlineReady, 0, 0);
    ASSERT_EQ(s.host.m_notices.size(), 1);
    EXPECT_EQ(s.host.m_notices[0], QStringLiteral("Kanvel|制御点の数が10,000を越えています。\n"
                                                  "フォントとして正しく認識されない可能性があります。"));
    EXPECT_TRUE(s.frame->m_bNoManyPointsWarning);
    // Without an outline window the outline has nowhere to go: it is not kept for a
    // later import.
    EXPECT_TRUE(s.frame->m_arrPendingOutline.empty());
    s.frame->m_arrPendingOutline.assign(10001, CGlyphPoint(int32_t(0), int32_t(0), int32_t(kPointOnCurve)));
    s.frame->SendFrameMessage(kvmsg::kPendingOutlineReady, 0, 0);
    EXPECT_EQ(s.host.m_notices.size(), 1);
}

TEST(MainFrameCommands, DroppedFilesGoByTheirExtension)
{
    struct Case {
        const char* path;
        bool importBmpAuto;
        KvDropAction action;
    };
    const Case cases[] = {
        {"/a/b.BMP", false, KvDropAction::OpenDocument},
        {"/a/b.bmp", true, KvDropAction::ImportImage},
        {"/a/b.png", false, KvDropAction::OpenImage},
        {"/a/b.JPE", false, KvDropAction::OpenImage},
        {"/a/b.jpeg", true, KvDropAction::ImportImage},
        {"/a/b.Svg", true, KvDropAction::ImportSvg},
        {"/a/b.emf", false, KvDropAction::ImportEmf},
        {"/a/b.csv", false, KvDropAction::ImportCsv},
        {"/a/b.ttf", true, KvDropAction::OpenDocument},
        {"/a/png", true, KvDropAction::OpenDocument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DropActionFor(QString::fromUtf8(c.path), c.importBmpAuto), c.action);
    }

    // With no font, vector files and point lists are skipped without a word.
    ShellWithFilters s;
    const QString dir = testenv::MakeTempDir();
    for (const char* name : {"a.svg", "a.csv", "a.emf"})
        ASSERT_TRUE(testfiles::WriteFile(dir + QLatin1Char('/') + QLatin1String(name), "x"));
    s.frame->HandleDroppedFiles({dir + QStringLiteral("/a.svg"), dir + QStringLiteral("/a.csv"),
                                 dir + QStringLiteral("/a.emf")});
    EXPECT_TRUE(s.host.m_messages.empty());
    EXPECT_EQ(s.frame->m_pOutlineDoc, nullptr);
}

// ---------------------------------------------------------------------------

namespace {

// The batch copy with a body that ends as a case asks, run through the command.
struct BatchCase {
    const char* label;
    std::function<void(CMainFrame&, KvBatchCopyRun&)> body;
    bool exitAfter;          // the instance was started with /FileCopy
    bool exitExpected;
    QString message;         // shown by the command, empty for none
};

} // namespace

TEST(MainFrameCommands, TheBatchCopyGivesBackFlagsBarsAndDialogOnEveryPath)
{
    const BatchCase cases[] = {
        {"finishes", [](CMainFrame&, KvBatchCopyRun&) {}, false, false, {}},
        {"cancelled", [](CMainFrame& f, KvBatchCopyRun&) { f.SendFrameMessage(kvmsg::kProgressCancel, 2, 0); }, false,
         false, {}},
        // The dialog's Cancel: the dialog stays, the frame hears of it, the copy sees it.
        {"cancel pressed",
         [](CMainFrame& f, KvBatchCopyRun& run) {
             ASSERT_NE(f.BatchProgressDialog(), nullptr);
             f.BatchProgressDialog()->reject();
             QCoreApplication::processEvents();
             EXPECT_EQ(run.AbortState(), 1);
             EXPECT_NE(f.BatchProgressDialog(), nullptr);
         },
         false, false, {}},
        {"main window closed", [](CMainFrame& f, KvBatchCopyRun&) { f.m_nBatchCopyAbort = 2; }, false, true, {}},
        // The session ends: the program ends itself and nothing more.
        {"session ends", [](CMainFrame& f, KvBatchCopyRun&) { f.m_nBatchCopyAbort = 3; }, false, true, {}},
        {"started for the copy", [](CMainFrame&, KvBatchCopyRun&) {}, true, true, {}},
        {"file error",
         [](CMainFrame&, KvBatchCopyRun&) { throw FileException(FileException::accessDenied, QStringLiteral("/x/y.ttf")); },
         false, false, QStringLiteral("y.ttf")},
        {"memory runs out", [](CMainFrame&, KvBatchCopyRun&) { throw std::bad_alloc(); }, false, false,
         QStringLiteral("メモリが足りません。")},
        {"any other error", [](CMainFrame&, KvBatchCopyRun&) { throw std::runtime_error("boom"); }, false, false,
         KvLoadString(61705)},   // the command could not be carried out
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        ShellWithFilters s;
        s.frame->m_bExitAfterBatchCopy = c.exitAfter;
        s.frame->m_nBatchCopyAbort = 7;   // reset when the run starts
        bool sawRunning = false, sawBarsOff = false, sawAbortReset = false, sawDialog = false;
        CMainFrame* frame = s.frame;
        const KvBatchCopyBody previous = BatchCopyBodySlot().Install([&](KvBatchCopyRun& run) {
            sawRunning = frame->m_bBatchCopyRunning;
            sawBarsOff = !frame->menuBar()->isEnabled();
            for (QToolBar* bar : frame->findChildren<QToolBar*>())
                sawBarsOff = sawBarsOff && !bar->isEnabled();
            sawAbortReset = run.AbortState() == 0;
            sawDialog = frame->findChildren<CDlgProgress*>().size() == 1 && frame->BatchProgressDialog();
            c.body(*frame, run);
        });
        CommandRouter().Execute(kFileBatchCopy);
        BatchCopyBodySlot().Install(previous);
        EXPECT_TRUE(sawRunning);
        EXPECT_TRUE(sawBarsOff);
        EXPECT_TRUE(sawAbortReset);
        EXPECT_TRUE(sawDialog);
        // Every path gives everything back.
        EXPECT_FALSE(s.frame->m_bBatchCopyRunning);
        EXPECT_TRUE(s.frame->menuBar()->isEnabled());
        EXPECT_TRUE(s.frame->findChildren<CDlgProgress*>().isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(s.host.m_messages.empty());
        } else {
            ASSERT_FALSE(s.host.m_messages.empty());
            EXPECT_TRUE(s.host.m_messages.back().text.contains(c.message)) << s.host.m_messages.back().text.toStdString();
        }
        // An exit is posted, not run: the frame closes once the events run, and the
        // window may close then (no run is left to ask about).
        EXPECT_TRUE(s.frame->isVisible());
        s.Drain();
        EXPECT_EQ(!s.frame->isVisible(), c.exitExpected);
        EXPECT_TRUE(s.frame->QueryClose());
    }
}

TEST(MainFrameCommands, WithAFontOpenTheBatchCopyRunsInANewInstance)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ShellWithFilters s;
    ASSERT_NE(s.OpenFont(), nullptr);
    QStringList started;
    const InstanceLauncher previous = SetInstanceLauncher([&](const QString&, const QStringList& arguments) {
        started = arguments;
        return true;
    });
    bool ran = false;
    const KvBatchCopyBody body = BatchCopyBodySlot().Install([&](KvBatchCopyRun&) { ran = true; });
    CommandRouter().Execute(kFileBatchCopy);
    BatchCopyBodySlot().Install(body);
    SetInstanceLauncher(previous);
    EXPECT_EQ(started, QStringList{QStringLiteral("/FileCopy")});
    EXPECT_FALSE(ran);
}

// ---------------------------------------------------------------------------

TEST(CodeListHistory, LabelsAndItemsFromTheSettings)
{
    struct Case {
        const char* value;
        bool gaiji;
        const char* label;   // nullptr: the value is skipped
    };
    const Case cases[] = {
        {"3,6f22,0", false, "Unicode: 6F22"},
        {"3,845b e0100,1", false, "Unicode: 845B E0100  縦書き"},
        {"3, 845b  e0101 ,0", false, "Unicode: 845B E0101"},
        {"1,889f,0", false, "SJIS: 889F"},
        {"2,3021,0", false, "JIS: 3021"},
        {"0,20b9f,0", false, "\xF0\xA0\xAE\x9F"},
        {"1,f040", true, "SJIS: F040"},
        {"3,6f22", false, nullptr},
        {"3,6f22,0", true, nullptr},
        {"x,6f22,0", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto entry = ParseCodeListValue(QString::fromUtf8(c.value), c.gaiji);
        if (!c.label) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(CodeListLabel(*entry), QString::fromUtf8(c.label));
    }

    // No history: the one item "（なし）".
    const QString section = QStringLiteral("SelectOtherChar_Unicode");
    EXPECT_EQ(CodeListMenuItems(kViewOtherNew, false),
              (std::vector<KvCodeListMenuItem>{{kCodeListNone, QStringLiteral("（なし）")}}));
    // Twelve counted, ten used; one value unreadable.
    RegWriteDWORD(section, QStringLiteral("CodeListHistrySize"), 12);
    for (int k = 0; k < 12; ++k)
        RegWriteString(section, QStringLiteral("CodeListHistry%1").arg(k), QStringLiteral("3,%1,0").arg(0x4E00 + k, 0, 16));
    RegWriteString(section, QStringLiteral("CodeListHistry3"), QStringLiteral("bad"));
    const auto items = CodeListMenuItems(kViewOtherSame, false);
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0], (KvCodeListMenuItem{kCodeListOtherSameFirst, QStringLiteral("Unicode: 4E00")}));
    EXPECT_EQ(items[3].commandId, kCodeListOtherSameFirst + 4);
    EXPECT_EQ(items.back().commandId, kCodeListOtherSameFirst + 9);
    EXPECT_EQ(CodeListMenuItems(kViewOtherNew, false)[0].commandId, kCodeListOtherNewFirst);
    // Gaiji mode reads its own section.
    EXPECT_EQ(CodeListMenuItems(kViewOtherNew, true)[0].commandId, kCodeListNone);
}

// The main frame on the offscreen platform, and the application object without its
// start-up: menus, closing rules, placement, opening fonts, the recent-file list.

#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/mdichild.h"
#include "framework/windowplacement.h"
#include "platform/instancelauncher.h"
#include "platform/settingsstore.h"
#include "shell/childframelist.h"
#include "shell/fontdocument.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/macrocommandhost.h"
#include "shell/mainframe.h"
#include "shell/mainmenus.h"
#include "shell/myapp.h"
#include "shell/recentfilelist.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"
#include "require.h"
#include "waitallowance.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

using namespace kvcmd;

using ipafonts::kIpaGothic;
using ipafonts::kIpaexGothic;
using shelltest::MenuNamed;

// An application object with its templates and main frame, as start-up makes them,
// without the instance registry or the command line.
// A child frame and a document of the outline kind, standing in for the real ones
// where only the menu's choice is tested.
class StandInFrame : public QWidget, public KvMdiChild {
public:
    explicit StandInFrame(KvDocument* doc) : m_doc(doc) {}
    KvDocument* Document() const override { return m_doc; }
    KvCommandTarget* ActiveView() const override { return nullptr; }
    KvDocument* m_doc;
};
class StandInDoc : public KvDocument {
public:
    bool OnOpenDocument(const QString&) override { return true; }
    QString GetPathName() const override { return {}; }
};

struct AppWithFrame {
    FakeHost host;
    CMyApp app;
    CMainFrame* frame;

    AppWithFrame()
    {
        app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateOutline, QStringLiteral("\nKanvel\nKanvel\nx\n.ttf\nKanvel.Document\nKanvel Document"),
            [] { return std::make_unique<KvFontDocument>(); }));
        frame = new CMainFrame(&app);
        SetDocumentFrame(frame);
        SetCurrentCommandRegistry(&app.Commands());
    }
    ~AppWithFrame()
    {
        app.DocManager().CloseAllDocuments();
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete frame;
    }
    QAction* Action(int id) { return app.Commands().FindAction(id); }
};

QStringList MenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    return titles;
}

TEST(MainFrame, ShowsMenu128WithItsTextsAndAccelerators)
{
    AppWithFrame s;
    s.frame->show();
    EXPECT_EQ(s.frame->CurrentMenuId(), 128);
    EXPECT_EQ(MenuTitles(s.frame->menuBar()),
              (QStringList{"ファイル(&F)", "表示(&V)", "ツール(&T)", "ウィンドウ(&W)", "ヘルプ(&H)"}));
    QMenu* file = MenuNamed(s.frame->menuBar(), QStringLiteral("ファイル(&F)"));
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (QAction* a : file->actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("開く(&O)...")));
    EXPECT_TRUE(texts.contains(QStringLiteral("全終了(&Q)")));
    EXPECT_EQ(s.Action(kFileOpen)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(s.Action(kFileNew)->text(), QStringLiteral("TrueTypeフォントの新規作成(&N)..."));

    s.app.Commands().UpdateActions();
    EXPECT_TRUE(s.Action(kFileOpen)->isEnabled());    // the application's command
    EXPECT_TRUE(s.Action(kQuitAll)->isEnabled());
    EXPECT_TRUE(s.Action(kRunCharMap)->isEnabled());    // the frame's command
    // The empty recent-file list shows one disabled line.
    EXPECT_TRUE(s.Action(kFileMruFirst)->isVisible());
    EXPECT_FALSE(s.Action(kFileMruFirst)->isEnabled());
    EXPECT_FALSE(s.Action(kFileMruFirst + 1)->isVisible());

    // The open dialog offers the font kinds, TrueType spelt right.
    EXPECT_TRUE(CMyApp::FileOpenFilter().contains(QStringLiteral("|TrueTypeフォント ファイル(*.ttf)|*.ttf|")));
    EXPECT_FALSE(CMyApp::FileOpenFilter().contains(QStringLiteral("TypeType")));

    // Menu 129 (an outline window active) has the edit menu too.
    const std::vector<int> outlineIds = MenuCommandIds(MainMenu(kMenuOutline));
    EXPECT_NE(std::find(outlineIds.begin(), outlineIds.end(), kEditUndo), outlineIds.end());
    const std::vector<int> frameIds = MenuCommandIds(MainMenu(kMenuMainFrame));
    EXPECT_EQ(std::find(frameIds.begin(), frameIds.end(), kEditUndo), frameIds.end());
}

TEST(MainFrame, WorkAfterTheFirstFrameWaitsForThePaint)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    shelltest::Shell s;
    s.frame->hide();   // no paint until it shows again
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    int runs = 0;
    s.frame->RunAfterFirstFrame(font->Doc(), [&] { ++runs; });
    QTest::qWait(200);
    EXPECT_EQ(runs, 0);
    s.frame->show();
    // Well before the latest wait (two seconds): the first paint sets it off.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, testenv::Allowing(1000)));
    EXPECT_EQ(runs, 1);
    // After the first frame, work runs at once.
    s.frame->RunAfterFirstFrame(font->Doc(), [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(MainFrame, HasItsBarsAndPanes)
{
    AppWithFrame s;
    s.frame->show();
    for (int id : {59392, 359, 361, 346, 136, 350})
        EXPECT_NE(s.frame->ToolBar(id), nullptr) << id;
    EXPECT_EQ(s.frame->ToolBar(59392)->windowTitle(), QStringLiteral("標準ツールバー"));
    EXPECT_EQ(s.frame->toolBarArea(s.frame->ToolBar(136)), Qt::LeftToolBarArea);
    for (const char* pane : {"0", "114", "105", "106"})
        EXPECT_NE(s.frame->statusBar()->findChild<QWidget*>(QLatin1String(pane)), nullptr) << pane;

    // The tool-bar command hides and shows every bar.
    s.app.Commands().UpdateActions();
    EXPECT_TRUE(s.Action(kViewToolBar)->isChecked());
    s.Action(kViewToolBar)->trigger();
    EXPECT_FALSE(s.frame->ToolBar(346)->isVisible());
    s.app.Commands().UpdateActions();
    EXPECT_FALSE(s.Action(kViewToolBar)->isChecked());
}

TEST(MainFrame, ClosingRulesOfLongOperations)
{
    AppWithFrame s;
    CMainFrame& f = *s.frame;
    EXPECT_TRUE(f.QueryClose());

    f.m_bMacroRunning = true;
    EXPECT_FALSE(f.QueryClose());
    EXPECT_EQ(s.host.Texts().last(), QStringLiteral("マクロを実行中です。終了するまでお待ちください。"));
    f.m_bMacroRunning = false;

    const size_t shown = s.host.m_messages.size();
    f.m_bFileCheckRunning = true;
    EXPECT_FALSE(f.QueryClose());
    f.m_bFileCheckRunning = false;
    f.m_bBusy = true;
    EXPECT_FALSE(f.QueryClose());
    f.m_bBusy = false;
    EXPECT_EQ(s.host.m_messages.size(), shown);   // both refused silently

    f.m_bBatchCopyRunning = true;
    s.host.Answer(KvHost::IdNo);
    EXPECT_FALSE(f.QueryClose());
    EXPECT_EQ(f.m_nBatchCopyAbort, 0);
    s.host.Answer(KvHost::IdYes);
    EXPECT_FALSE(f.QueryClose());   // stays open until the copy has ended
    EXPECT_EQ(f.m_nBatchCopyAbort, 2);
    EXPECT_EQ(s.host.Texts().last(), QStringLiteral("一括コピーを中止しますか？"));
    f.m_bBatchCopyRunning = false;

    f.m_bMiddleFontRunning = true;
    s.host.Answer(KvHost::IdYes);
    EXPECT_FALSE(f.QueryClose());
    EXPECT_EQ(f.m_nMiddleFontAbort, 2);
    f.m_bMiddleFontRunning = false;

    // The end of the session: refused while tracing, without a question.
    const size_t before = s.host.m_messages.size();
    f.m_bTracing = true;
    EXPECT_FALSE(f.QueryEndSession());
    EXPECT_EQ(s.host.m_messages.size(), before);
    f.m_bTracing = false;
    EXPECT_TRUE(f.QueryEndSession());
    f.m_bBatchCopyRunning = true;
    s.host.Answer(KvHost::IdYes);
    EXPECT_FALSE(f.QueryEndSession());
    EXPECT_EQ(f.m_nBatchCopyAbort, 3);
    f.m_bBatchCopyRunning = false;
}

TEST(MainFrame, KeepsItsPlacementInTheSettings)
{
    {
        AppWithFrame s;
        s.frame->resize(700, 500);
        s.frame->show();
        EXPECT_TRUE(s.frame->close());
    }
    QString saved;
    ASSERT_TRUE(RegReadString(QStringLiteral("FrameWindow"), QStringLiteral("WindowPos"), saved));
    const auto placement = KvWindowPlacement::Parse(saved);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->showCmd, 1u);
    EXPECT_EQ(placement->NormalRect().size(), QSize(700, 500));

    AppWithFrame again;   // the next frame takes the saved size
    EXPECT_EQ(again.frame->size(), QSize(700, 500));
    RegDeleteSection(QStringLiteral("FrameWindow"));
}

TEST(WindowPlacement, FormatAndParse)
{
    KvWindowPlacement p;
    p.flags = 2;
    p.showCmd = 3;
    p.left = 10;
    p.top = 20;
    p.right = 810;
    p.bottom = 620;
    EXPECT_EQ(p.Format(), QStringLiteral("2,3,-1,-1,-1,-1,10,20,810,620"));
    const auto back = KvWindowPlacement::Parse(p.Format());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->showCmd, 3u);
    EXPECT_EQ(back->NormalRect(), QRect(10, 20, 800, 600));
    EXPECT_FALSE(KvWindowPlacement::Parse(QStringLiteral("0,1,-1,-1,-1,-1,10,20,810")));   // nine numbers
    EXPECT_FALSE(KvWindowPlacement::Parse(QStringLiteral("0,1,-1,-1,-1,-1,10,20,810,x")));
    EXPECT_FALSE(KvWindowPlacement::Parse(QString()));
}

TEST(MainFrame, ScreenClassesOfTheDpi)
{
    struct Row {
        int dpi, dpiKind, toolbarKind, menuKind;
    };
    const Row rows[] = {{96, 0, 0, 0}, {97, 0, 1, 0}, {120, 1, 1, 0}, {144, 2, 1, 1},
                        {145, 2, 2, 1}, {192, 3, 2, 2}, {193, 3, 3, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dpi);
        EXPECT_EQ(DpiKind(r.dpi), r.dpiKind);
        EXPECT_EQ(DpiToToolbarSizeKind(r.dpi), r.toolbarKind);
        EXPECT_EQ(MenuImageKind(r.dpi), r.menuKind);
    }
}

TEST(MainFrame, OpensAFontIntoTheDocumentAndASecondOneInANewInstance)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic) && QFileInfo::exists(kIpaexGothic)) << "the IPA fonts are not installed";
    AppWithFrame s;
    QStringList started;
    const InstanceLauncher previous = SetInstanceLauncher([&](const QString& program, const QStringList& arguments) {
        started << program << arguments;
        return true;
    });

    KvDocument* doc = s.app.OpenDocumentFile(kIpaGothic);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(s.frame->m_pOutlineDoc, nullptr);
    EXPECT_EQ(s.frame->windowTitle(), s.frame->m_pOutlineDoc->FaceName() + QStringLiteral(" [") + kIpaGothic
                                          + QStringLiteral("] - Kanvel"));
    EXPECT_EQ(s.app.RecentFiles().Entries(), QStringList{kIpaGothic});

    // The same font again: the document already open.
    EXPECT_EQ(s.app.OpenDocumentFile(kIpaGothic), doc);
    EXPECT_TRUE(started.isEmpty());

    // Another font: a new instance with the path as one argument; this one keeps its font.
    EXPECT_EQ(s.app.OpenDocumentFile(kIpaexGothic), nullptr);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1], kIpaexGothic);
    EXPECT_EQ(s.frame->m_pOutlineDoc->GetPathName(), kIpaGothic);
    EXPECT_TRUE(s.host.m_messages.empty());

    s.app.DocManager().CloseAllDocuments();
    EXPECT_EQ(s.frame->m_pOutlineDoc, nullptr);
    EXPECT_EQ(s.frame->windowTitle(), QStringLiteral("Kanvel"));
    // The edit windows are deleted by the event loop, after their document: an update
    // pass before then asks neither them nor the document that has gone.
    EXPECT_FALSE(CommandRouter().Update(kFileSave).IsEnabled());
    s.app.Commands().UpdateActions();
    SetInstanceLauncher(previous);
}

TEST(MainFrame, DroppedFilesOpenByTheirKind)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    AppWithFrame s;
    // Pictures, vector files and point lists are for the import commands; without a
    // font they do nothing. A font opens.
    const QString dir = testenv::MakeTempDir();
    for (const char* name : {"a.png", "a.svg", "a.csv", "a.emf"})
        ASSERT_TRUE(testfiles::WriteFile(dir + QLatin1Char('/') + QLatin1String(name), "x"));
    s.app.HandleDroppedFiles({dir + QStringLiteral("/a.png"), dir + QStringLiteral("/a.svg"),
                              dir + QStringLiteral("/a.csv"), dir + QStringLiteral("/a.emf")});
    EXPECT_TRUE(s.host.m_messages.empty());
    EXPECT_EQ(s.frame->m_pOutlineDoc, nullptr);
    s.app.HandleDroppedFiles({kIpaGothic});
    ASSERT_NE(s.frame->m_pOutlineDoc, nullptr);
    EXPECT_EQ(s.frame->m_pOutlineDoc->GetPathName(), kIpaGothic);
}

TEST(MainFrame, AFileThatIsNoFontIsRefusedWithItsMessage)
{
    AppWithFrame s;
    const QString file = testenv::MakeTempDir() + QStringLiteral("/empty.ttf");
    ASSERT_TRUE(testfiles::WriteFile(file, QByteArray()));
    EXPECT_EQ(s.app.OpenDocumentFile(file), nullptr);
    EXPECT_EQ(s.host.Texts(), QStringList{QStringLiteral("TrueType フォントではありません。")});
    EXPECT_EQ(s.frame->m_pOutlineDoc, nullptr);
    EXPECT_TRUE(s.app.RecentFiles().Entries().isEmpty());
}

TEST(MainFrame, QuitAllReachesTheOtherInstancesAndThisOne)
{
    AppWithFrame s;
    s.frame->show();
    // Another instance of the program, found through its block.
    KvInstanceRegistry other;
    ASSERT_TRUE(other.Create());
    const KvWindowHandle handle = 800000 + KvWindowHandle(getpid() % 1000);
    other.SetSharedMainWindow(handle);
    KvInstanceChannel channel;
    std::vector<KvInstanceMessage> received;
    channel.SetHandler([&](const KvInstanceMessage& m) { received.push_back(m); });
    ASSERT_TRUE(channel.Listen(handle));

    s.app.Commands().UpdateActions();
    s.app.Commands().FindAction(kQuitAll)->trigger();
    QElapsedTimer clock;
    clock.start();
    while ((received.empty() || s.frame->isVisible()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, kMsgCommand);
    EXPECT_EQ(received[0].wParam, uint32_t(kvcmd::kAppExit));
    EXPECT_FALSE(s.frame->isVisible());   // this instance closed too
}

TEST(MainFrame, TheMenuFollowsTheKindOfTheActiveChildFrame)
{
    AppWithFrame s;
    s.frame->show();
    // The frame asks only about documents the program has open: the template is the
    // application's.
    KvDocTemplate* outline = s.app.DocManager().AddTemplate(
        std::make_unique<KvDocTemplate>(kTemplateOutline, QString(), [] { return std::make_unique<StandInDoc>(); }));
    KvDocument* doc = outline->OpenDocumentFile(QStringLiteral("/x"));
    ASSERT_NE(doc, nullptr);
    QMdiSubWindow* sub = s.frame->MdiClient()->addSubWindow(new StandInFrame(doc));
    sub->show();
    s.frame->MdiClient()->setActiveSubWindow(sub);
    EXPECT_EQ(s.frame->CurrentMenuId(), 129);
    EXPECT_TRUE(MenuTitles(s.frame->menuBar()).contains(QStringLiteral("編集(&E)")));
    delete sub;
    EXPECT_EQ(s.frame->CurrentMenuId(), 128);
}

// A command chosen from a menu runs while that menu's code is on the stack. One that
// waits (the macro dialog, a macro letting events through) sees the program lose and
// regain the focus, and with it the active window and the menu switch; the menu it
// came from must outlive the switch, or the menu's code goes on in freed memory when
// the command returns. The wait here is a nested event loop in which the switches
// happen, as they do in a dialog's loop.
TEST(MainFrame, AMenuSwitchWhileACommandOfTheMenuWaitsKeepsThatMenu)
{
    AppWithFrame s;
    s.frame->show();
    KvDocTemplate* outline = s.app.DocManager().AddTemplate(
        std::make_unique<KvDocTemplate>(kTemplateOutline, QString(), [] { return std::make_unique<StandInDoc>(); }));
    KvDocument* doc = outline->OpenDocumentFile(QStringLiteral("/x"));
    ASSERT_NE(doc, nullptr);
    QMdiSubWindow* sub = s.frame->MdiClient()->addSubWindow(new StandInFrame(doc));
    sub->show();
    s.frame->MdiClient()->setActiveSubWindow(sub);
    ASSERT_EQ(s.frame->CurrentMenuId(), 129);

    QPointer<QMenu> tools = MenuNamed(s.frame->menuBar(), QStringLiteral("ツール(&T)"));
    ASSERT_FALSE(tools.isNull());
    class WaitingHost final : public KvMacroCommandHost {
    public:
        std::function<void()> wait;
        void OnToolMacro(CMainFrame&) override { wait(); }
        void OnToolRerunMacro(CMainFrame&) override {}
    } host;
    std::vector<int> menusSeen;
    bool toolsAliveAtTheEnd = false;
    host.wait = [&] {
        QEventLoop loop;
        // Each step from a timer, deeper than the loop, as the window system's events come.
        QTimer::singleShot(0, &loop, [&] {
            s.frame->MdiClient()->setActiveSubWindow(nullptr);   // the program lost the focus
            menusSeen.push_back(s.frame->CurrentMenuId());
            QTimer::singleShot(0, &loop, [&] {
                s.frame->MdiClient()->setActiveSubWindow(sub);   // and got it back
                menusSeen.push_back(s.frame->CurrentMenuId());
                QTimer::singleShot(20, &loop, &QEventLoop::quit);
            });
        });
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        toolsAliveAtTheEnd = !tools.isNull();
    };
    KvMacroCommandHost* previous = SetMacroCommandHost(&host);
    s.app.Commands().UpdateActions();
    QAction* macro = s.Action(kMacroDialog);
    ASSERT_NE(macro, nullptr);
    ASSERT_TRUE(macro->isEnabled());
    ASSERT_TRUE(tools->actions().contains(macro));
    // マクロ chosen in the open menu with its key, as Alt+T, M does.
    tools->popup(s.frame->mapToGlobal(QPoint(20, 20)));
    QTest::keyPress(tools.data(), Qt::Key_M);
    SetMacroCommandHost(previous);
    EXPECT_EQ(menusSeen, (std::vector<int>{128, 129}));
    EXPECT_TRUE(toolsAliveAtTheEnd) << "the menu the command came from was deleted while it ran";
    ASSERT_FALSE(tools.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The bar shows the outline menu, with its own entries, once each.
    EXPECT_EQ(MenuTitles(s.frame->menuBar()),
              (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                           QStringLiteral("設定(&S)"), QStringLiteral("ツール(&T)"), QStringLiteral("フィルタ(&L)"),
                           QString::fromUtf8(kWindowMenuTitle), QStringLiteral("ヘルプ(&H)")}));
    EXPECT_EQ(MenuNamed(s.frame->menuBar(), QStringLiteral("ツール(&T)")), tools.data());
    tools->hide();
    delete sub;
    EXPECT_EQ(s.frame->CurrentMenuId(), 128);
    EXPECT_FALSE(MenuTitles(s.frame->menuBar()).contains(QStringLiteral("編集(&E)")));
}

TEST(RecentFileList, NewestFirstOncePerFileSixAtMost)
{
    const QString dir = testenv::MakeTempDir();
    KvRecentFileList list;
    for (int i = 1; i <= 8; ++i)
        list.Add(dir + QStringLiteral("/f%1.ttf").arg(i));
    EXPECT_EQ(list.Entries().size(), 6);
    EXPECT_EQ(list.Entries().first(), dir + QStringLiteral("/f8.ttf"));
    list.Add(dir + QStringLiteral("/f5.ttf"));
    EXPECT_EQ(list.Entries().first(), dir + QStringLiteral("/f5.ttf"));
    EXPECT_EQ(list.Entries().size(), 6);
    list.Add(dir + QStringLiteral("/R&D.ttf"));
    EXPECT_EQ(list.MenuText(0), QStringLiteral("&1 ") + dir + QStringLiteral("/R&&D.ttf"));

    list.Save();
    KvRecentFileList loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Entries(), list.Entries());
    // The settings tree alone does not hold the list: the program's end empties it
    // when all settings are deleted (ProgramEnd).
    DeleteAllSettings();
    loaded.Load();
    EXPECT_EQ(loaded.Entries(), list.Entries());
}

TEST(RecentFileList, PicturesNeverEnterIt)
{
    AppWithFrame s;
    s.app.AddToRecentFileList(QStringLiteral("/x/a.PNG"));
    s.app.AddToRecentFileList(QStringLiteral("/x/a.jpeg"));
    s.app.AddToRecentFileList(QStringLiteral("/x/a.bmp"));
    EXPECT_TRUE(s.app.RecentFiles().Entries().isEmpty());
    s.app.AddToRecentFileList(QStringLiteral("/x/a.tte"));
    EXPECT_EQ(s.app.RecentFiles().Entries(), QStringList{QStringLiteral("/x/a.tte")});
}

TEST(ChildFrameList, CountsEachFrameOnceAndOnlyLiveViews)
{
    AppWithFrame s;
    class Doc : public KvDocument {
    public:
        bool OnOpenDocument(const QString&) override { return true; }
        QString GetPathName() const override { return {}; }
    };
    KvDocManager manager;
    KvDocTemplate* t = manager.AddTemplate(std::make_unique<KvDocTemplate>(131, QString(), [] { return std::make_unique<Doc>(); }));
    KvDocument* a = t->OpenDocumentFile(QStringLiteral("/x"));
    KvDocument* b = t->OpenDocumentFile(QStringLiteral("/y"));
    ASSERT_TRUE(a && b);
    auto* frame1 = new QWidget;
    auto* view1 = new QWidget(frame1);
    auto* view2 = new QWidget(frame1);
    QMdiSubWindow* sub1 = s.frame->MdiClient()->addSubWindow(frame1);
    auto* frame2 = new QWidget;
    auto* view3 = new QWidget(frame2);
    QMdiSubWindow* sub2 = s.frame->MdiClient()->addSubWindow(frame2);
    a->AddView(view1);
    a->AddView(view2);   // two views in one frame: one frame
    b->AddView(view3);
    CChildFrameList list;
    EXPECT_EQ(list.CollectFrames(manager), 2);
    EXPECT_EQ(CChildFrameList::FindParentFrame(view1), sub1);
    delete sub2;   // its view goes with it
    EXPECT_EQ(list.CollectFrames(manager), 1);
    EXPECT_EQ(CChildFrameList::FindParentFrame(s.frame), nullptr);
}

} // namespace

// Command routing and update handlers, without a window.

#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/commandtarget.h"

#include "fakehost.h"

#include <QAction>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A target that records what reaches it.
class Recorder : public KvCommandMap {
public:
    explicit Recorder(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) {}
    // Registers a handler that appends "name:id" to the log. The lambda keeps a pointer to this
    // recorder, so the recorder must stay in place for as long as commands can reach it. An empty
    // update function stands for no update handler.
    void Handle(int id, std::function<void(KvCmdUI&)> update = {})
    {
        On(id, [this, id] { m_log << m_name + QStringLiteral(":") + QString::number(id); }, std::move(update));
    }
    void UpdateOnly(int id, std::function<void(KvCmdUI&)> update) { OnUpdateOnly(id, std::move(update)); }
    using KvCommandMap::On;

private:
    QStringList& m_log;
    QString m_name;
};

// The five recorders write to one log, so its order shows the order of execution over all targets.
// The log is declared first and is thus destroyed last. Recorders and router hold references or
// pointers into this object, so it must not be copied or moved.
struct Chain {
    QStringList log;
    Recorder view{log, QStringLiteral("view")};
    Recorder doc{log, QStringLiteral("doc")};
    Recorder child{log, QStringLiteral("child")};
    Recorder frame{log, QStringLiteral("frame")};
    Recorder app{log, QStringLiteral("app")};
    KvCommandRouter router;
    bool withView = true;

    Chain()
    {
        // The provider builds the list when the router asks for it, so a change of withView takes
        // effect without setting the chain again. A missing view stays in the list as a null
        // entry, which the router has to skip.
        router.SetChainProvider([this] {
            return KvCommandRouter::Chain{withView ? &view : nullptr, &doc, &child, &frame, &app};
        });
    }
};

TEST(CommandRouter, ACommandReachesTheFirstTargetThatHandlesIt)
{
    Chain c;
    c.doc.Handle(1);
    c.frame.Handle(1);
    c.app.Handle(1);
    c.app.Handle(2);
    c.view.Handle(3);
    c.child.Handle(3);

    EXPECT_TRUE(c.router.Execute(1));
    EXPECT_TRUE(c.router.Execute(2));
    EXPECT_TRUE(c.router.Execute(3));
    c.withView = false;   // no active view: the child frame is next
    EXPECT_TRUE(c.router.Execute(3));
    // Command 1 stops at doc although frame and app handle it too. Command 3 goes to the view
    // first and to the child once the view is gone.
    EXPECT_EQ(c.log, (QStringList{"doc:1", "app:2", "view:3", "child:3"}));
}

TEST(CommandRouter, ACommandNoTargetAnswersIsDisabledAndDoesNotRun)
{
    Chain c;
    EXPECT_FALSE(c.router.Update(42).IsEnabled());
    EXPECT_FALSE(c.router.Execute(42));

    // No provider is set, and the router must treat that like a chain without an answer.
    KvCommandRouter empty;   // no chain at all
    EXPECT_FALSE(empty.Update(1).IsEnabled());
    EXPECT_FALSE(empty.Execute(1));
}

TEST(CommandRouter, ADisabledCommandDoesNotRun)
{
    Chain c;
    bool allowed = false;
    c.frame.Handle(7, [&](KvCmdUI& ui) { ui.Enable(allowed); });
    c.app.Handle(7);   // a later handler must not run in its place either
    EXPECT_FALSE(c.router.Update(7).IsEnabled());
    // Execute asks for the state before it runs anything. The disabled answer of frame ends the
    // search, so app, which has no objection, is not tried.
    EXPECT_FALSE(c.router.Execute(7));
    EXPECT_TRUE(c.log.isEmpty());

    allowed = true;
    // The update handler is asked again on this call; a state kept from the earlier Update would
    // still refuse the command.
    EXPECT_TRUE(c.router.Execute(7));
    EXPECT_EQ(c.log, QStringList{"frame:7"});
}

TEST(CommandRouter, TheFirstTargetThatAnswersGivesTheState)
{
    Chain c;
    c.doc.Handle(5, [](KvCmdUI& ui) {
        ui.SetCheck(true);
        ui.SetText(QStringLiteral("文字一覧(&H)"));
    });
    // Must not be reached: doc has already answered for command 5, and its state would turn
    // disabled if the answers were merged.
    c.frame.Handle(5, [](KvCmdUI& ui) { ui.Enable(false); });
    c.app.Handle(6);   // a handler without an update handler is enabled

    const KvCmdUI five = c.router.Update(5);
    EXPECT_TRUE(five.IsEnabled());
    EXPECT_TRUE(five.IsChecked());
    EXPECT_EQ(five.Text().value_or(QString()), QStringLiteral("文字一覧(&H)"));
    EXPECT_TRUE(c.router.Update(6).IsEnabled());
    EXPECT_FALSE(c.router.Update(6).IsChecked());
}

TEST(CommandRouter, AnUpdateOnlyTargetGivesTheStateWhileTheCommandGoesOn)
{
    Chain c;
    // Child answers the question of state but has no handler to run. Update stops there with the
    // check mark, while Execute passes on to app.
    c.child.UpdateOnly(9, [](KvCmdUI& ui) { ui.SetCheck(true); });
    c.app.Handle(9);
    EXPECT_TRUE(c.router.Update(9).IsChecked());
    EXPECT_TRUE(c.router.Execute(9));
    EXPECT_EQ(c.log, QStringList{"app:9"});
}

TEST(CommandRouter, AFailingHandlerIsReportedAndStopsThere)
{
    // Stands in for the application's host and collects the message boxes, so the error report can
    // be checked without a window. It has to exist before the command fails.
    FakeHost host;
    Chain c;
    // Goes to On directly, because a handler made by Handle can only write to the log.
    c.frame.On(11, [] { throw std::runtime_error("broken"); });
    c.app.Handle(11);
    // The exception does not leave Execute. It becomes one error message and a false result, and
    // app does not get the command as a substitute.
    EXPECT_FALSE(c.router.Execute(11));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].icon, KvHost::Icon::Error);
    EXPECT_TRUE(c.log.isEmpty());
}

TEST(CommandRegistry, OneActionPerIdTakesTheStateOfTheUpdatePass)
{
    Chain c;
    bool checked = false;
    c.frame.Handle(32892, [&](KvCmdUI& ui) { ui.SetCheck(checked); });
    c.app.Handle(57616, [](KvCmdUI& ui) { ui.SetText(QStringLiteral("&1 /fonts/a.ttf")); });
    c.app.Handle(57617, [](KvCmdUI& ui) { ui.SetVisible(false); });
    KvCommandRegistry registry(c.router);

    QAction* open = registry.Register(57601, QStringLiteral("開く(&O)...\tCtrl+O"));
    // Registering an id again gives back the same action, so menus and tool bars that use one
    // command share its state.
    EXPECT_EQ(registry.Register(57601, QStringLiteral("開く(&O)...\tCtrl+O")), open);
    EXPECT_EQ(open->text(), QStringLiteral("開く(&O)..."));
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(open->objectName(), QStringLiteral("57601"));
    QAction* table = registry.Register(32892, QStringLiteral("文字一覧(&H)"));
    QAction* mru = registry.Register(57616, QStringLiteral("最近使ったファイル"));
    QAction* mru2 = registry.Register(57617, QStringLiteral("最近使ったファイル"));

    // Actions do not follow the handlers by themselves. This pass asks the router for each state
    // and copies it over, which is why checked needs a second pass further down before the action
    // shows it.
    registry.UpdateActions();
    EXPECT_FALSE(open->isEnabled());   // nobody handles Open in this chain
    EXPECT_TRUE(table->isEnabled());
    EXPECT_FALSE(table->isChecked());
    EXPECT_EQ(mru->text(), QStringLiteral("&1 /fonts/a.ttf"));
    EXPECT_FALSE(mru2->isVisible());

    checked = true;
    registry.UpdateActions();
    EXPECT_TRUE(table->isChecked());

    // Triggering goes through the router like any other command and ends at frame, the one target
    // that handles this id.
    table->trigger();
    EXPECT_EQ(c.log, QStringList{"frame:32892"});
}

// The status bar shows an action's status tip while its menu item or button is under
// the pointer: every command takes its prompt from the string table, the part before
// the tool bar's tip, menu-only commands and prompts without a tip alike.
TEST(CommandRegistry, EveryActionTakesItsPromptFromTheStringTable)
{
    Chain c;
    KvCommandRegistry registry(c.router);
    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {32813, "制御点の表示/非表示の切り換え"},
        {33411, "スライダーで拡大率を指定"},
        {33410, "グリフに外接する四角形を表示/非表示の切り換え"},
        {32892, "文字一覧の表示/非表示"},
        {32948, "フォントにリンクする外字を作成"},
        {33104, "実行中のマクロを中止"},
        {33160, "前回行ったﾏｸﾛを再度実行する"},
        {33169, "自由形状領域で選択"},
        {33181, "拡大または縮小する"},
        {33189, "全体を伸縮/傾斜する"},
        {33193, "選択範囲の背景色を不透明または透明にする"},
        {33330, "選択"},
        {58112, "印刷プレビューを閉じる"},
        {58116, "文書の印刷"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        // No text has been registered for these ids; asking for the action must be enough to give
        // it its prompt.
        EXPECT_EQ(registry.Action(row.id)->statusTip(), QString::fromUtf8(row.prompt));
    }
    // A registered text does not replace the prompt; an id the table lacks has none.
    EXPECT_EQ(registry.Register(33189, QStringLiteral("伸縮と傾き(&S)...\tCtrl+W"))->statusTip(),
              QStringLiteral("全体を伸縮/傾斜する"));
    EXPECT_TRUE(registry.Action(3)->statusTip().isEmpty());
}

TEST(CommandRegistry, AnActionTriggeredWhileItsCommandIsDisabledDoesNotRunIt)
{
    Chain c;
    bool enabled = true;
    c.frame.Handle(3, [&](KvCmdUI& ui) { ui.Enable(enabled); });
    KvCommandRegistry registry(c.router);
    QAction* action = registry.Register(3, QStringLiteral("x"));
    registry.UpdateActions();
    // The action itself still counts as enabled from the last pass, and so the trigger does fire,
    // which QAction would not do for a disabled action. The command is stopped by the router
    // asking for its state again.
    enabled = false;   // the state changed after the last update pass
    action->trigger();
    EXPECT_TRUE(c.log.isEmpty());
}

TEST(CommandRegistry, MenuTextsSplitAtTheTab)
{
    QString shown, accelerator;
    SplitMenuText(QStringLiteral("TrueTypeフォントの新規作成(&N)...\tCtrl+N"), shown, accelerator);
    EXPECT_EQ(shown, QStringLiteral("TrueTypeフォントの新規作成(&N)..."));
    EXPECT_EQ(accelerator, QStringLiteral("Ctrl+N"));
    // The same two strings are used again: without a tab the accelerator must be emptied, or
    // "Ctrl+N" from the call before would remain.
    SplitMenuText(QStringLiteral("全終了(&Q)"), shown, accelerator);
    EXPECT_EQ(shown, QStringLiteral("全終了(&Q)"));
    EXPECT_TRUE(accelerator.isEmpty());
}

} // namespace

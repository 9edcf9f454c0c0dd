// The options and information commands in the real main frame: Edit > Options
// applied with 適用, OK and キャンセル, the Settings menu, and font and character
// information reached through it.

#include "commands/charinfosheet.h"
#include "commands/fontinfosheet.h"
#include "commands/optionsheet.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "chartable/chartablewnd.h"
#include "shell/chartablehost.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/outlinewindows.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "shellfixture.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using shelltest::Shell;

// Runs the option, character and font information sheets through the command router and checks
// what they leave in the settings store, the document, the views and the window titles. Execute
// blocks while a sheet is open, so each test first queues its steps with WhileModal; timers then
// run them inside the sheet's loop, and the last step presses the button that closes it. Results
// needed after the sheet has closed are carried out in captured locals. The fake host answers
// message boxes from a queue and records them for checking.
KvCharRequest UnicodeChar(int code)
{
    return {code, 0, kCodeTypeUnicode, false};
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    // The filter is only installed, not owned by the widget; Qt drops it by itself when either
    // object is destroyed.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints as usual while being
        // counted.
        return false;
    }
    int paints = 0;
};

using ModalSteps = std::vector<std::function<void(QWidget*)>>;

// Each timer holds the steps and the index it runs, so no closure owns itself and nothing
// outlives the last step.
void RunModalStep(std::shared_ptr<const ModalSteps> steps, size_t index)
{
    // The modal widget is looked up when the timer fires, not when it is set, and is null if none
    // is open. With three steps the calls come after about 50, 100 and 150 ms, and a fourth timer
    // finds the index past the end and stops the chain.
    QTimer::singleShot(50, [steps, index] {
        if (index >= steps->size())
            return;
        (*steps)[index](QApplication::activeModalWidget());
        // Set only after the step has returned, so a step that waits or opens a loop of its own is
        // never overtaken by the next.
        RunModalStep(steps, index + 1);
    });
}

// Runs steps one after another inside the modal loop of the sheet the command shows.
void WhileModal(ModalSteps steps)
{
    // Returns at once with only a timer set, so it has to be called before the command that
    // blocks.
    RunModalStep(std::make_shared<const ModalSteps>(std::move(steps)), 0);
}

QAbstractButton* SheetButton(QWidget* sheet, QDialogButtonBox::StandardButton which)
{
    // The cast is unchecked: the caller must pass a property sheet, which is why the first step of
    // a test often checks the type itself.
    return static_cast<CCBPropertySheet*>(sheet)->Buttons()->button(which);
}

TEST(OptionCommands, ApplyOkAndCancelWriteTheSettingsRepaintGridWindowsAndReopenOnTheLastPage)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, UnicodeChar(0x6F22)));
    // Fetched before the next character is opened, because that makes another view the active one.
    CKanvelView* gridView = s.Active()->GetActiveOutlineView();
    ASSERT_TRUE(OpenCharInEditor(*font, true, UnicodeChar(0x5B57)));
    CKanvelView* plainView = s.Active()->GetActiveOutlineView();
    ASSERT_NE(gridView, plainView);
    // One view shows the grid and the other does not, so the test can tell a targeted repaint from
    // one of all windows.
    gridView->bDispGridLine = 1;
    plainView->bDispGridLine = 0;
    Shell::Settle();
    // A scroll area draws on its viewport, so the paint events to count arrive there and not at
    // the view.
    PaintCounter gridPaints(gridView->viewport());
    PaintCounter plainPaints(plainView->viewport());

    ASSERT_TRUE(CommandRouter().Update(kvcmd::kEditOptions).IsEnabled());
    // No real count is -1, so if the step that fills these never runs, both checks below fail.
    int gridPaintsAfterApply = -1;
    int plainPaintsAfterApply = -1;
    // Stays empty if the value was not in the store after Apply, which differs from any stored
    // number.
    std::optional<uint32_t> storedAfterApply;
    WhileModal({
        [&](QWidget* w) {
            auto* sheet = qobject_cast<COptionSheet*>(w);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("編集オプション"));
            EXPECT_EQ(sheet->PageCount(), 7);
            sheet->Tabs()->setCurrentIndex(1);
            QLineEdit* size = sheet->findChild<QLineEdit*>(QStringLiteral("1072"));
            // Selected so that typing replaces the old text; added to an old 5, the keys would
            // give 510.
            size->selectAll();
            QTest::keyClicks(size, QStringLiteral("10"));
            // Repaints still queued from opening the sheet land first: only what Apply
            // asks for is counted.
            QTest::qWait(300);
            gridPaints.paints = plainPaints.paints = 0;
            SheetButton(sheet, QDialogButtonBox::Apply)->click();
        },
        [&](QWidget*) {
            // Read in a step of its own, at least 50 ms after Apply, so the repaints it asked for
            // have had time to arrive, and before OK can cause more.
            gridPaintsAfterApply = gridPaints.paints;
            plainPaintsAfterApply = plainPaints.paints;
            uint32_t v = 0;
            if (RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("nGridSize"), v))
                storedAfterApply = v;
        },
        [&](QWidget* w) { SheetButton(w, QDialogButtonBox::Ok)->click(); },
    });
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditOptions));
    Shell::Settle();
    EXPECT_EQ(storedAfterApply, 10u);
    EXPECT_GE(gridPaintsAfterApply, 1);
    EXPECT_EQ(plainPaintsAfterApply, 0);
    EXPECT_EQ(font->Doc().m_prefs.nGridSize, 10);
    // A new grid size needs no restart, so no message may have been shown.
    EXPECT_TRUE(s.host.m_messages.empty());

    // Reopened on the grid page; キャンセル with nothing changed asks nothing.
    int reopenedOn = -1;
    WhileModal({[&](QWidget* w) {
        reopenedOn = static_cast<CCBPropertySheet*>(w)->ActivePageIndex();
        SheetButton(w, QDialogButtonBox::Cancel)->click();
    }});
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditOptions));
    Shell::Settle();
    EXPECT_EQ(reopenedOn, 1);
    EXPECT_TRUE(s.host.m_messages.empty());
}

TEST(OptionCommands, AToolbarSizeAppliedThenCancelledAsksTwiceAndNoRestartsNothing)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, UnicodeChar(0x6F22)));
    // The answers are taken in the order of the questions: OK for the notice on Apply, then No for
    // the restart question when the sheet closes.
    s.host.Answer(KvHost::IdOk);
    s.host.Answer(KvHost::IdNo);
    WhileModal({
        [&](QWidget* w) {
            auto* combo = w->findChild<QComboBox*>(QStringLiteral("1381"));
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(4);   // 特大
            SheetButton(w, QDialogButtonBox::Apply)->click();
        },
        [&](QWidget*) {},
        [&](QWidget* w) { SheetButton(w, QDialogButtonBox::Cancel)->click(); },
    });
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditOptions));
    Shell::Settle();
    // An ASSERT, because the two entries are indexed next.
    ASSERT_EQ(s.host.m_messages.size(), 2u);
    EXPECT_EQ(s.host.m_messages[0].buttons, KvHost::Buttons::Ok);
    EXPECT_TRUE(s.host.m_messages[0].text.endsWith(QStringLiteral("オプション画面を閉じた後、再起動してください。")));
    EXPECT_EQ(s.host.m_messages[1].buttons, KvHost::Buttons::YesNo);
    EXPECT_TRUE(s.host.m_messages[1].text.endsWith(QStringLiteral("再起動しますか?")));
    uint32_t kind = 0;
    // Cancel came after Apply and must not take the applied size back. The stored kind is one less
    // than the combo box's index: entry 4 is kept as 3.
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("ToolbarBtnSizeKind"), kind));
    EXPECT_EQ(kind, 3u);
    EXPECT_TRUE(s.frame->isVisible());   // No: the program goes on
}

TEST(OptionCommands, TheSettingsMenuCarriesFontAndCharacterInformation)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont-gothic is not installed";
    Shell s;
    // A proportional font: its Latin letters' widths may be edited.
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(ipafonts::kIpaexGothic));
    ASSERT_NE(font, nullptr);
    QMenu* settings = shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("設定(&S)"));
    ASSERT_NE(settings, nullptr);
    QStringList texts;
    for (QAction* a : settings->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("フォント情報(&F)..."), QStringLiteral("文字情報(&C)...")}));
    QAction* charInfo = s.app.Commands().Action(kvcmd::kSettingsCharInfo);
    ASSERT_NE(charInfo, nullptr);
    EXPECT_EQ(charInfo->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    QMenu* edit = shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("編集(&E)"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->actions().back()->text(), QStringLiteral("オプション(&O)..."));

    // Character information: one undo step for a new left side bearing.
    ASSERT_TRUE(OpenCharInEditor(*font, false, UnicodeChar(0x41)));
    CKanvelView* view = s.Active()->GetActiveOutlineView();
    // A copy, since the view's own points change when the sheet is accepted.
    const std::vector<CGlyphPoint> before = view->CurrentChar().m_arrPoints;
    const size_t undoBefore = view->ViewData().m_arrUndo.size();
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kSettingsCharInfo).IsEnabled());
    WhileModal({[&](QWidget* w) {
        auto* sheet = qobject_cast<CSetCharInfoSheet*>(w);
        ASSERT_NE(sheet, nullptr);
        sheet->Tabs()->setCurrentIndex(0);
        sheet->Page(0)->findChild<QCheckBox*>(QStringLiteral("1110"))->setChecked(true);
        QLineEdit* lsb = sheet->Page(0)->findChild<QLineEdit*>(QStringLiteral("1115"));
        // The new value is relative to the one shown, so the expected shift is 20 whatever the
        // font holds: a bearing of 100 is typed as 120.
        const int old = lsb->text().toInt();
        lsb->selectAll();
        QTest::keyClicks(lsb, QString::number(old + 20));
        SheetButton(w, QDialogButtonBox::Ok)->click();
    }});
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kSettingsCharInfo));
    Shell::Settle();
    const std::vector<CGlyphPoint>& after = view->CurrentChar().m_arrPoints;
    ASSERT_EQ(after.size(), before.size());
    // A larger left side bearing moves the outline itself to the right by the same 20 units, with
    // its number of points unchanged.
    EXPECT_EQ(after[0].x, before[0].x + 20);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undoBefore + 1);
    // A single undo must bring the point back, which confirms that the whole edit was recorded as
    // one step.
    EXPECT_TRUE(CommandRouter().Execute(kvcmd::kEditUndo));
    EXPECT_EQ(view->CurrentChar().m_arrPoints[0].x, before[0].x);

    // Font information: shown with both pages; キャンセル changes nothing.
    bool sawNamePage = false;
    WhileModal({[&](QWidget* w) {
        auto* sheet = qobject_cast<CFontInfoSheet*>(w);
        ASSERT_NE(sheet, nullptr);
        sawNamePage = sheet->PageCount() == 2 && sheet->Tabs()->tabText(0) == QStringLiteral("書体名の設定");
        SheetButton(w, QDialogButtonBox::Cancel)->click();
    }});
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kSettingsFontInfo));
    EXPECT_TRUE(sawNamePage);
}

TEST(OptionCommands, FontInformationRetitlesTheMainWindowAndTheOpenCharacterTable)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont-gothic is not installed";
    // A copy of the font: the installed file's full names may not be edited.
    const QString path = testenv::MakeTempDir(QStringLiteral("retitle")) + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, path));
    // QFile::copy carries the source's permissions over, so the copy is made writable explicitly
    // before it is opened.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(path));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    Shell::Settle();
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    // The title is checked with the old name first, so the later check proves a change.
    ASSERT_EQ(table->windowTitle(), font->Doc().FaceName() + QStringLiteral(" - 文字一覧"));

    const QString newName = QStringLiteral("試験用ゴシック");
    WhileModal({[&](QWidget* w) {
        auto* sheet = qobject_cast<CFontInfoSheet*>(w);
        ASSERT_NE(sheet, nullptr);
        auto* fullJa = sheet->findChild<QLineEdit*>(QStringLiteral("1051"));
        ASSERT_NE(fullJa, nullptr);
        ASSERT_FALSE(fullJa->isReadOnly());
        fullJa->setText(newName);
        SheetButton(w, QDialogButtonBox::Ok)->click();
    }});
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kSettingsFontInfo));
    Shell::Settle();
    // Checked before the titles, so that a failure below points to the windows' refresh and not to
    // the rename.
    ASSERT_EQ(font->Doc().FaceName(), newName);
    // Only the start is compared; what follows the bracket is not this test's concern.
    EXPECT_TRUE(s.frame->windowTitle().startsWith(newName + QStringLiteral(" [")));
    // The same pointer as before: the open table has to be retitled in place, not closed and made
    // anew.
    ASSERT_EQ(CurrentCharTable(), table);
    EXPECT_EQ(table->windowTitle(), newName + QStringLiteral(" - 文字一覧"));
}

} // namespace

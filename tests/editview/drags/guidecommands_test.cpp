// The guide lines' commands: the view's popup commands (delete with one question for
// locked guides, lock with its check mark, properties written back), the view's file
// load that keeps the current guides when the file is refused, and the document's
// commands (delete all, save and load through the file dialogs, the default set that
// a new view starts with). Last, the property dialog's window and its OK rules.

#include "commands/guidecommands.h"
#include "document/guidelinefile.h"
#include "document/kanveldoc.h"
#include "editview/guidelinedlg.h"
#include "editview/kanvelview.h"
#include "fakehost.h"
#include "framework/commandids.h"
#include "ipafonts.h"
#include "platform/bytefile.h"
#include "testenv.h"
#include "require.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

// A guide at the offset with no angle, in the default colours.
CGuideLine PlainGuide(int16_t offset, bool locked = false)
{
    CGuideLine g(offset, 0.0);
    g.m_bLocked = locked;
    return g;
}

// Reduces guides to their offsets, so one vector comparison checks count and order together.
// Locks, angles and colours are left out and need checks of their own.
std::vector<int> Offsets(const std::vector<CGuideLine>& guides)
{
    std::vector<int> out;
    for (const CGuideLine& g : guides)
        out.push_back(g.m_nOffset);
    return out;
}

// Each test gets its own document on an installed font, and a fake host that answers questions and
// records messages. A new view starts from the default guide file, so SetUp and TearDown both
// delete it; otherwise guides saved by one test would turn up in the views of the next.
class GuideCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
        QFile::remove(DefaultGuideLineFilePath());
    }
    void TearDown() override { QFile::remove(DefaultGuideLineFilePath()); }

    // Each call builds another view on index 0 of the same document, and that view picks up the
    // default guide file if one exists at that moment.
    std::unique_ptr<CKanvelView> MakeView()
    {
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->resize(600, 500);
        return view;
    }

    // The commands keep the bare view pointer, so the view must outlive them. The two dialog
    // functions read m_openPath and m_savePath when they run, so a test may set a path after
    // building the commands.
    KvGuideCommands Commands(CKanvelView* view)
    {
        return KvGuideCommands([view] { return view; },
                               {[this](QWidget*) { return m_openPath; }, [this](QWidget*) { return m_savePath; }});
    }

    // Declared before the document, so it is constructed first and destroyed last.
    FakeHost m_host;
    CKanvelDoc m_doc;
    QString m_openPath, m_savePath;
};

} // namespace

TEST_F(GuideCommandTest, DeletingLockedGuidesAsksOnceAndTheAnswerCoversBoth)
{
    auto view = MakeView();
    view->m_arrVertGuides = {PlainGuide(10), PlainGuide(20, true)};
    view->m_arrHorzGuides = {PlainGuide(30)};
    int questions = 0;
    view->SetQuestionRunner([&](const QString& text) {
        ++questions;
        EXPECT_EQ(text, QStringLiteral("ロックされています。削除しますか？"));
        return false;
    });
    // A locked vertical and an unlocked horizontal guide, answered No: only the
    // horizontal one goes.
    view->SetTargetGuides(1, 0);
    // The target takes the vertical index first, then the horizontal one, with -1 for none.
    // Answering No spares just the locked guide 20; the unlocked 30 goes although it belongs to
    // the same command.
    EXPECT_TRUE(view->OnCommand(kvcmd::kGuideLineDelete));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Offsets(view->m_arrVertGuides), std::vector<int>({10, 20}));
    EXPECT_TRUE(view->m_arrHorzGuides.empty());
    // An unlocked guide goes without a question.
    view->SetTargetGuides(0, -1);
    view->OnCommand(kvcmd::kGuideLineDelete);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Offsets(view->m_arrVertGuides), std::vector<int>({20}));
    // Nothing targeted: nothing happens.
    view->SetTargetGuides(-1, -1);
    view->OnCommand(kvcmd::kGuideLineDelete);
    EXPECT_EQ(view->m_arrVertGuides.size(), 1u);
}

TEST_F(GuideCommandTest, LockTogglesTheTargetAndItsItemShowsTheState)
{
    auto view = MakeView();
    view->m_arrVertGuides = {PlainGuide(10)};
    view->m_arrHorzGuides = {PlainGuide(30, true)};
    KvCmdUI state(kvcmd::kGuideLineLock);
    view->SetTargetGuides(-1, 0);
    ASSERT_TRUE(view->OnUpdate(state));
    EXPECT_TRUE(state.IsChecked());
    view->SetTargetGuides(0, 0);   // the vertical guide is looked at first
    // A fresh state object, so the check mark set by the previous update cannot carry over.
    state = KvCmdUI(kvcmd::kGuideLineLock);
    view->OnUpdate(state);
    EXPECT_FALSE(state.IsChecked());
    // The vertical guide goes from 0 to 1. The horizontal one is locked already and must stay at
    // 1: flipping each guide by itself would unlock it here.
    view->OnCommand(kvcmd::kGuideLineLock);
    EXPECT_EQ(view->m_arrVertGuides[0].m_bLocked, 1);
    EXPECT_EQ(view->m_arrHorzGuides[0].m_bLocked, 1);
    state = KvCmdUI(kvcmd::kGuideLineLock);
    view->OnUpdate(state);
    EXPECT_TRUE(state.IsChecked());
}

TEST_F(GuideCommandTest, PropertiesAreWrittenBackButNotTheLock)
{
    auto view = MakeView();
    view->m_arrHorzGuides = {PlainGuide(30)};
    // Starts as true, so the false expected below can only come from a call of the runner.
    bool askedVertical = true;
    view->SetGuideDialogRunner([&](CGuideLine& g, bool vertical, QWidget*) {
        askedVertical = vertical;
        g.m_nOffset = -120;
        g.m_dAngle = 12.5;
        g.m_bShowDimensions = 1;
        g.m_clrNormal = 0x00FF00;
        // The runner edits the guide through its reference and returns true, as for OK. It changes
        // the lock as well, to show that this field is not taken over with the others.
        g.m_bLocked = 1;
        return true;
    });
    view->SetTargetGuides(-1, 0);
    view->OnCommand(kvcmd::kGuideLineProperties);
    EXPECT_FALSE(askedVertical);
    const CGuideLine& g = view->m_arrHorzGuides[0];
    EXPECT_EQ(g.m_nOffset, -120);
    EXPECT_EQ(g.m_dAngle, 12.5);
    EXPECT_EQ(g.m_bShowDimensions, 1);
    EXPECT_EQ(g.m_clrNormal, 0x00FF00u);
    EXPECT_EQ(g.m_bLocked, 0);
}

TEST_F(GuideCommandTest, ARefusedFileLeavesTheGuidesAsTheyWere)
{
    auto view = MakeView();
    view->m_arrVertGuides = {PlainGuide(10), PlainGuide(-20, true)};
    view->m_arrHorzGuides = {PlainGuide(30)};
    MemoryFile saved;
    ASSERT_TRUE(view->SaveGuideLines(saved));
    const auto data = saved.Data();
    // A copy of the bytes, so they can be cut and read again independently of the file object.
    // They number 103: a header of 30, 6 + 2 × 20 for the vertical block, 6 + 20 for the
    // horizontal one and the end marker.
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));

    auto other = MakeView();
    // This guide is not in the saved file: if loading added to the arrays instead of replacing
    // them, 555 would still be there afterwards.
    other->m_arrHorzGuides = {PlainGuide(555)};
    MemoryFile in(bytes, QStringLiteral("a.guide"));
    ASSERT_TRUE(other->LoadGuideLines(in, true));
    EXPECT_EQ(Offsets(other->m_arrVertGuides), std::vector<int>({10, -20}));
    EXPECT_EQ(other->m_arrVertGuides[1].m_bLocked, 1);
    EXPECT_EQ(Offsets(other->m_arrHorzGuides), std::vector<int>({30}));

    // Cut before its end marker: refused with the read error, nothing replaced.
    MemoryFile cut(bytes.left(bytes.size() - 5), QStringLiteral("cut.guide"));
    m_host.m_messages.clear();
    // Losing 5 of the 103 bytes takes the end marker and the last 4 bytes of the horizontal
    // record. The vertical block has been read whole by then, so the view's arrays may be replaced
    // only once the entire file has been accepted.
    EXPECT_FALSE(other->LoadGuideLines(cut, true));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_TRUE(m_host.m_messages[0].text.contains(QStringLiteral("cut.guide")));
    EXPECT_EQ(Offsets(other->m_arrVertGuides), std::vector<int>({10, -20}));
    EXPECT_EQ(Offsets(other->m_arrHorzGuides), std::vector<int>({30}));

    // Not a guide file at all.
    MemoryFile foreign(QByteArray("PNG\x0d\x0a whatever else is here"), QStringLiteral("x.png"));
    m_host.m_messages.clear();
    EXPECT_FALSE(other->LoadGuideLines(foreign, true));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("補助線データファイルではありません。"));
    EXPECT_EQ(other->m_arrVertGuides.size(), 2u);
    // Silently, when not reporting (the default file).
    MemoryFile foreign2(QByteArray("nothing"), QStringLiteral("y"));
    m_host.m_messages.clear();
    // Without reporting, the return value is the one sign that the load failed.
    EXPECT_FALSE(other->LoadGuideLines(foreign2, false));
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(GuideCommandTest, TheDocumentCommandsSaveLoadAndDeleteTheGuides)
{
    auto view = MakeView();
    KvGuideCommands commands = Commands(view.get());
    KvCmdUI ui(kvcmd::kGuideDeleteAll);
    ASSERT_TRUE(commands.OnUpdate(ui));
    EXPECT_FALSE(ui.IsEnabled()) << "no guide to delete";

    view->m_arrVertGuides = {PlainGuide(10)};
    view->m_arrHorzGuides = {PlainGuide(30), PlainGuide(40)};
    KvCmdUI ui2(kvcmd::kGuideSaveFile);
    commands.OnUpdate(ui2);
    EXPECT_TRUE(ui2.IsEnabled());

    const QString dir = testenv::MakeTempDir();
    m_savePath = dir + QStringLiteral("/set.guide");
    EXPECT_TRUE(commands.OnCommand(kvcmd::kGuideSaveFile));
    ASSERT_TRUE(QFile::exists(m_savePath));
    // A header of 30 bytes, then 6 bytes of block head plus 20 per guide: 6 + 20 for the vertical
    // one, 6 + 40 for the two horizontal ones. The end marker makes it 103.
    EXPECT_EQ(QFileInfo(m_savePath).size(), 30 + 6 + 20 + 6 + 40 + 1);

    // Delete all, answered No, keeps them; Yes empties both arrays.
    m_host.Answer(KvHost::IdNo);
    commands.OnCommand(kvcmd::kGuideDeleteAll);
    EXPECT_EQ(view->m_arrHorzGuides.size(), 2u);
    // The answer is set before the command runs, because the question is asked and answered inside
    // it.
    m_host.Answer(KvHost::IdYes);
    commands.OnCommand(kvcmd::kGuideDeleteAll);
    EXPECT_TRUE(view->m_arrVertGuides.empty());
    EXPECT_TRUE(view->m_arrHorzGuides.empty());

    // Both arrays are empty at this point, so the guides found after the load come from the file
    // alone.
    m_openPath = m_savePath;
    commands.OnCommand(kvcmd::kGuideLoadFile);
    EXPECT_EQ(Offsets(view->m_arrVertGuides), std::vector<int>({10}));
    EXPECT_EQ(Offsets(view->m_arrHorzGuides), std::vector<int>({30, 40}));

    // A file that cannot be opened: the open error, nothing changes.
    m_openPath = dir + QStringLiteral("/missing.guide");
    m_host.m_messages.clear();
    commands.OnCommand(kvcmd::kGuideLoadFile);
    EXPECT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(view->m_arrHorzGuides.size(), 2u);
}

TEST_F(GuideCommandTest, TheDefaultSetIsWhatANewViewStartsWith)
{
    const QString path = DefaultGuideLineFilePath();
    // Has to stop the test: a QDir made from an empty path means the current directory, and the
    // next line would delete that with its contents.
    ASSERT_FALSE(path.isEmpty());
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    auto view = MakeView();
    KvGuideCommands commands = Commands(view.get());
    view->m_arrVertGuides = {PlainGuide(111)};
    view->m_arrHorzGuides = {PlainGuide(222, true)};

    m_host.Answer(KvHost::IdCancel);
    commands.OnCommand(kvcmd::kGuideSaveDefault);
    EXPECT_FALSE(QFile::exists(path)) << "cancelled";
    m_host.Answer(KvHost::IdOk);
    commands.OnCommand(kvcmd::kGuideSaveDefault);
    ASSERT_TRUE(QFile::exists(path)) << "the Data folder is made when missing";

    auto fresh = MakeView();
    EXPECT_EQ(Offsets(fresh->m_arrVertGuides), std::vector<int>({111}));
    ASSERT_EQ(fresh->m_arrHorzGuides.size(), 1u);
    EXPECT_EQ(fresh->m_arrHorzGuides[0].m_bLocked, 1);

    // Saved without guides, the default is cleared.
    view->m_arrVertGuides.clear();
    view->m_arrHorzGuides.clear();
    m_host.Answer(KvHost::IdOk);
    commands.OnCommand(kvcmd::kGuideSaveDefault);
    // Saving an empty set removes the file rather than writing one without guides.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(MakeView()->m_arrVertGuides.empty());
}

TEST_F(GuideCommandTest, ThePropertyDialogKeepsAnUntouchedAngleAndRefusesOneOutOfRange)
{
    CGuideLine guide(25, 12.345);
    CGuideLinePropertyDlg dlg(guide, true, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("補助線のプロパティ"));
    auto* angle = dlg.findChild<QLineEdit*>(QStringLiteral("1086"));
    auto* offset = dlg.findChild<QSpinBox*>(QStringLiteral("1168"));
    auto* dims = dlg.findChild<QCheckBox*>(QStringLiteral("1372"));
    ASSERT_TRUE(angle && offset && dims);
    // Rounded to two decimals for display. Parsing this text back on OK would turn 12.345 into
    // 12.35, so the dialog has to tell an edited field from an untouched one.
    EXPECT_EQ(angle->text(), QStringLiteral("12.35"));
    // The dialog is not shown in this test, so isVisible() would be false for both widgets.
    // isHidden() tells which of them was hidden explicitly.
    EXPECT_FALSE(dlg.findChild<QWidget*>(QStringLiteral("1210"))->isHidden());
    EXPECT_TRUE(dlg.findChild<QWidget*>(QStringLiteral("1211"))->isHidden());
    dims->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Guide().m_dAngle, 12.345) << "not cut to the two decimals shown";
    EXPECT_EQ(dlg.Guide().m_bShowDimensions, 1);

    CGuideLinePropertyDlg dlg2(guide, false, nullptr);
    auto* angle2 = dlg2.findChild<QLineEdit*>(QStringLiteral("1086"));
    angle2->setText(QStringLiteral("45.5"));
    m_host.m_messages.clear();
    dlg2.accept();
    // A refused OK leaves result() at its initial Rejected and the dialog usable, so the same
    // object is corrected and accepted below.
    EXPECT_NE(dlg2.result(), QDialog::Accepted);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("角度は-45～45で指定してください。"));
    // Full-width minus sign and digits, as a Japanese input method produces them, are read as -10.
    angle2->setText(QStringLiteral("－１０"));
    dlg2.findChild<QSpinBox*>(QStringLiteral("1168"))->setValue(-3000);
    dlg2.accept();
    EXPECT_EQ(dlg2.result(), QDialog::Accepted);
    EXPECT_EQ(dlg2.Guide().m_dAngle, -10.0);
    EXPECT_EQ(dlg2.Guide().m_nOffset, -3000);
}

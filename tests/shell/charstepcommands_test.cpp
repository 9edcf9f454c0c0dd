// The next and previous character commands and the code-list history items, run on
// the real child frames of an IPA font.

#include "document/kanveldoc.h"
#include "document/toolwindows.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "shellfixture.h"
#include "require.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace kvcmd;

namespace {

// Drives the commands through CommandRouter() and judges each by the code a frame shows, the
// number of frames and the message texts the fake host recorded. A fresh shell with the font open
// is made for each test; ShowThroughHistory then puts the active window on a known code before the
// command under test runs. Expected neighbours are worked out from the font's own cmap, so they
// hold whatever characters the installed font maps. The history section of the settings store
// outlives a shell, so the fixture empties it before and after. The last two tests also replace
// process-wide window registrations and must put back what Install handed them.
const QString kStepHistorySection = QStringLiteral("SelectOtherChar_Unicode");

// The value has three comma-separated fields: code type, code in hex with an optional variation
// selector after a space, and the vertical flag. Slot k is read by the command k above the first
// one, so slot 4 belongs to kCodeListOtherSameFirst + 4.
void SetHistoryValue(int k, const QString& value)
{
    RegWriteString(kStepHistorySection, QStringLiteral("CodeListHistry%1").arg(k), value);
}

int32_t ShownCode(const CChildFrame* frame)
{
    // No frame or no outline view gives -1, which equals no expected code, so a comparison fails
    // instead of dereferencing null.
    return frame && frame->GetActiveOutlineView() ? frame->GetActiveOutlineView()->GetCurrentCode() : -1;
}

// The next (previous) code from c that the cmap maps to a glyph, one code at a time.
uint32_t NeighbourWithGlyph(const CKanvelDoc& doc, uint32_t c, bool forward)
{
    // Steps before it tests, so c itself is never the answer: forward from 0x6F22 the first code
    // tried is 0x6F23. The loop has no bound of its own; the caller must start where a mapped code
    // lies in that direction.
    do
        c = forward ? c + 1 : c - 1;
    while (!doc.HasGlyphForCode(c, 0, kCodeTypeUnicode, -1));
    return c;
}

class StepCommands : public testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
        // Must come before the shell exists, so that entries left by an earlier run cannot reach
        // it.
        RegDeleteSection(kStepHistorySection);
        m_shell = std::make_unique<shelltest::Shell>();
        m_font = m_shell->OpenIpag();
        ASSERT_NE(m_font, nullptr);
        ASSERT_NE(m_shell->Active(), nullptr);
    }
    void TearDown() override
    {
        // The shell goes first, so that anything it stores while closing is deleted with the
        // section.
        m_shell.reset();
        RegDeleteSection(kStepHistorySection);
    }
    // Shows code in the active window through history item 0 of the same window.
    void ShowThroughHistory(uint32_t code)
    {
        // Base 16 without a prefix: 0x6F22 becomes "3,6f22,0".
        SetHistoryValue(0, QStringLiteral("3,%1,0").arg(code, 0, 16));
        ASSERT_TRUE(CommandRouter().Execute(kCodeListOtherSameFirst));
        // A failed assertion here leaves this helper only; the calling test carries on.
        ASSERT_EQ(ShownCode(m_shell->Active()), int32_t(code));
    }
    // Texts pile up until host.m_messages is cleared, so a test that expects an exact list clears
    // it first.
    QStringList Messages() const { return m_shell->host.Texts(); }

    std::unique_ptr<shelltest::Shell> m_shell;
    // Comes from OpenIpag and is not deleted by the fixture; use it only while m_shell is alive.
    KvFontDocument* m_font = nullptr;
};

TEST_F(StepCommands, HistoryItemsReopenTheirCharacterInTheSameOrANewWindow)
{
    CChildFrame* first = m_shell->Active();
    SetHistoryValue(4, QStringLiteral("3,6f22,0"));
    SetHistoryValue(7, QStringLiteral("3,5b57,0"));
    ASSERT_TRUE(CommandRouter().Execute(kCodeListOtherSameFirst + 4));
    EXPECT_EQ(m_shell->Active(), first);
    EXPECT_EQ(ShownCode(first), 0x6F22);
    EXPECT_EQ(m_shell->FrameCount(), 1);

    ASSERT_TRUE(CommandRouter().Execute(kCodeListOtherNewFirst + 7));
    shelltest::Shell::Settle();
    EXPECT_EQ(m_shell->FrameCount(), 2);
    EXPECT_NE(m_shell->Active(), first);
    EXPECT_EQ(ShownCode(m_shell->Active()), 0x5B57);
    // The new-window form must leave the first frame on the character it had.
    EXPECT_EQ(ShownCode(first), 0x6F22);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();

    // A value without three fields is passed over without a word.
    SetHistoryValue(1, QStringLiteral("3,6f22"));
    // Execute still returns true: the result tells that the command was handled, not that a
    // character was opened.
    ASSERT_TRUE(CommandRouter().Execute(kCodeListOtherSameFirst + 1));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(ShownCode(m_shell->Active()), 0x5B57);
}

TEST_F(StepCommands, InvalidHistoryValuesAreRefusedWithTheirMessage)
{
    ShowThroughHistory(0x6F22);
    const char* const values[] = {
        "x,6f22,0",          // the code type is not a number
        "3,zz,0",            // nor is the code
        "4,6f22,0",          // code type outside 0..3
        "-1,6f22,0",
        "3,110000,0",        // above U+10FFFF
        "3,6f22 fe20,0",     // not a variation selector
        "3,6f22 41,0",
        "3,10fffd,0",        // no glyph in the font
        "3,6f22,1",          // no vertical form
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // Without this the text from the previous value would still be listed and the one-entry
        // comparison below would fail.
        m_shell->host.m_messages.clear();
        SetHistoryValue(2, QString::fromLatin1(value));
        // The new-window form is the stricter choice: a value wrongly accepted would show up as a
        // second frame as well as a missing message.
        ASSERT_TRUE(CommandRouter().Execute(kCodeListOtherNewFirst + 2));
        EXPECT_EQ(Messages(), QStringList{QStringLiteral("選択された文字は無効です。")});
        EXPECT_EQ(m_shell->FrameCount(), 1);
        EXPECT_EQ(ShownCode(m_shell->Active()), 0x6F22);
    }
}

TEST_F(StepCommands, NextAndPreviousMoveTheWindowOrActivateTheOneShowingTheCharacter)
{
    const CKanvelDoc& doc = m_font->Doc();
    const uint32_t start = 0x6F22;
    const uint32_t next = NeighbourWithGlyph(doc, start, true);
    const uint32_t prev = NeighbourWithGlyph(doc, start, false);
    ShowThroughHistory(start);
    CChildFrame* first = m_shell->Active();

    ASSERT_TRUE(CommandRouter().Execute(kViewNextSame));
    EXPECT_EQ(m_shell->Active(), first);
    EXPECT_EQ(ShownCode(first), int32_t(next));
    ASSERT_TRUE(CommandRouter().Execute(kViewPrevSame));
    // The first step back returns from next to start, the second goes on to prev. This works
    // because next and prev are the nearest mapped codes on either side of start.
    ASSERT_TRUE(CommandRouter().Execute(kViewPrevSame));
    EXPECT_EQ(ShownCode(first), int32_t(prev));
    ASSERT_TRUE(CommandRouter().Execute(kViewNextSame));
    EXPECT_EQ(ShownCode(first), int32_t(start));
    EXPECT_EQ(m_shell->FrameCount(), 1);

    // The new-window form opens a second frame on the next character.
    ASSERT_TRUE(CommandRouter().Execute(kViewNextNew));
    shelltest::Shell::Settle();
    ASSERT_EQ(m_shell->FrameCount(), 2);
    CChildFrame* second = m_shell->Active();
    ASSERT_NE(second, first);
    EXPECT_EQ(ShownCode(second), int32_t(next));

    // From the first frame again, both forms bring the second forward instead of
    // showing its character twice.
    for (const int command : {kViewNextNew, kViewNextSame}) {
        SCOPED_TRACE(command);
        // The frame's parent widget is the MDI subwindow, which is what the MDI area activates.
        // Each round has to begin from the first frame, since the command before left the second
        // one active.
        m_shell->frame->MdiClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
        ASSERT_EQ(m_shell->Active(), first);
        ASSERT_TRUE(CommandRouter().Execute(command));
        shelltest::Shell::Settle();
        EXPECT_EQ(m_shell->FrameCount(), 2);
        EXPECT_EQ(m_shell->Active(), second);
        EXPECT_EQ(ShownCode(first), int32_t(start));
        EXPECT_EQ(ShownCode(second), int32_t(next));
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StepCommands, NothingBeyondTheEndsSaysSoAndLeavesTheWindow)
{
    const CKanvelDoc& doc = m_font->Doc();
    const uint32_t last = uint32_t(doc.m_nLastCode);
    // ShowThroughHistory can only reach a code that has a glyph, so the document's last code is
    // checked first.
    ASSERT_TRUE(doc.HasGlyphForCode(last, 0, kCodeTypeUnicode, -1));
    ShowThroughHistory(last);
    for (const int command : {kViewNextSame, kViewNextNew}) {
        m_shell->host.m_messages.clear();
        ASSERT_TRUE(CommandRouter().Execute(command));
        EXPECT_EQ(Messages(), QStringList{QStringLiteral("文字は存在しません。")});
        EXPECT_EQ(ShownCode(m_shell->Active()), int32_t(last));
        EXPECT_EQ(m_shell->FrameCount(), 1);
    }

    // The first mapped code has nothing before it.
    uint32_t first = uint32_t(std::max(doc.m_nFirstCode, 0));
    // m_nFirstCode is clamped to 0, as a negative value would turn into a huge unsigned one, and
    // it need not be mapped itself, so the search moves up to the first code with a glyph.
    while (!doc.HasGlyphForCode(first, 0, kCodeTypeUnicode, -1))
        ++first;
    ShowThroughHistory(first);
    // The loop above left its last message in the host.
    m_shell->host.m_messages.clear();
    ASSERT_TRUE(CommandRouter().Execute(kViewPrevSame));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("文字は存在しません。")});
    EXPECT_EQ(ShownCode(m_shell->Active()), int32_t(first));
}

}   // namespace

namespace {

TEST_F(StepCommands, PreviewAndRelatedCharactersAreOffUntilTheirWindowKindIsRegistered)
{
    // Installing an empty set leaves both window kinds without a factory; the returned value is
    // kept for the end of the test.
    const KvToolWindowKinds none = ToolWindowKinds().Install({});
    EXPECT_FALSE(CommandRouter().Update(kViewPreview).IsEnabled());
    EXPECT_FALSE(CommandRouter().Update(kViewRelated).IsEnabled());

    struct Window final : KvDocumentWindow {
        void Close() override {}
    };
    KvToolWindowKinds kinds;
    kinds.preview = [](CKanvelDoc&) { return std::make_unique<Window>(); };
    uint32_t relatedTo = 0;
    // Records the code the command passes on, so the test can tell that it is the active window's
    // character, 0x6F22.
    kinds.relationship = [&](CKanvelDoc&, uint32_t unicode) {
        relatedTo = unicode;
        return std::make_unique<Window>();
    };
    ToolWindowKinds().Install(kinds);
    ShowThroughHistory(0x6F22);
    EXPECT_TRUE(CommandRouter().Update(kViewPreview).IsEnabled());
    ASSERT_TRUE(CommandRouter().Update(kViewRelated).IsEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kViewRelated));
    EXPECT_EQ(relatedTo, 0x6F22u);
    EXPECT_TRUE(CommandRouter().Update(kViewRelated).IsChecked());
    // The same command works as a switch: the first run opens the window and checks the item, the
    // second unchecks it.
    ASSERT_TRUE(CommandRouter().Execute(kViewRelated));
    EXPECT_FALSE(CommandRouter().Update(kViewRelated).IsChecked());
    // The installed relationship factory refers to the local relatedTo, so it must be replaced
    // before this test returns.
    ToolWindowKinds().Install(none);
}

TEST_F(StepCommands, TheEmbeddedBitmapWindowNeedsItsOpenerAndTheBitmapTables)
{
    // The item follows the display switches in the 表示 menu.
    QMenu* view = shelltest::MenuNamed(m_shell->frame->menuBar(), QStringLiteral("表示(&V)"));
    ASSERT_NE(view, nullptr);
    QStringList captions;
    for (QAction* a : view->actions())
        captions << a->text();
    const qsizetype at = captions.indexOf(QStringLiteral("ビットマップフォントを表示(&B)"));
    // indexOf gives -1 for a missing caption and 0 for the first item; both are ruled out because
    // the entry at - 1 is read next.
    ASSERT_GT(at, 0);
    EXPECT_EQ(captions[at - 1], QStringLiteral("外接四角形を表示(&J)"));

    const CChildFrame::EmbeddedBitmapOpener none = CChildFrame::EmbeddedBitmapWindowKind().Install({});
    EXPECT_FALSE(CommandRouter().Update(kViewBitmapFontWindow).IsEnabled());
    // The IPA font has no EBLC and EBDT: still disabled with an opener.
    int opened = 0;
    // Counts its calls and returns no widget, which is enough to show whether the command got as
    // far as the opener.
    CChildFrame::EmbeddedBitmapWindowKind().Install([&](CChildFrame&) {
        ++opened;
        return static_cast<QWidget*>(nullptr);
    });
    ASSERT_FALSE(m_font->Doc().HasTable(kSlotEBLC));
    EXPECT_FALSE(CommandRouter().Update(kViewBitmapFontWindow).IsEnabled());
    // The return value is left unchecked; what counts is that the opener was not called.
    CommandRouter().Execute(kViewBitmapFontWindow);
    EXPECT_EQ(opened, 0);
    // The counting opener refers to the local opened and must not stay installed after the test.
    CChildFrame::EmbeddedBitmapWindowKind().Install(none);
}

}   // namespace

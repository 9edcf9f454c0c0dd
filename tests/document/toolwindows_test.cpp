// The preview and related-characters windows: what opening them asks and refuses,
// and that without a registered kind of window nothing opens.

#include "document/kanveldoc.h"
#include "document/toolwindows.h"

#include "fakedocumentframe.h"
#include "fakehost.h"

#include <gtest/gtest.h>

namespace {

// Checks when the preview and related-characters windows open, close or are refused, and which
// message the user gets. The tests register factories that make counting windows, then toggle them
// through a document whose flags, path and frame mode are set by hand. The factories and windows
// write into one shared log, which must outlive both the registration and the document, so each
// test declares it first. The fake host collects the message texts, and an empty list means that
// nothing was asked or reported.
struct ToolWinLog {
    int made = 0;
    int closed = 0;
    uint32_t unicode = 0;
};

// Stands in for a real window: construction and Close are only counted, and since it holds the log
// by reference, the log has to live longer than the window.
class ToolWinWindow final : public KvDocumentWindow {
public:
    explicit ToolWinWindow(ToolWinLog& log) : m_log(log) { ++m_log.made; }
    void Close() override { ++m_log.closed; }

private:
    ToolWinLog& m_log;
};

// Registers both kinds for the test's lifetime.
class ToolWinKinds {
public:
    // Install returns the kinds registered until now. They are kept and put back by the
    // destructor, so one test's factories, which refer to its local log, are not left behind for
    // the next.
    explicit ToolWinKinds(ToolWinLog& log)
    {
        KvToolWindowKinds kinds;
        kinds.preview = [&log](CKanvelDoc&) { return std::make_unique<ToolWinWindow>(log); };
        kinds.relationship = [&log](CKanvelDoc&, uint32_t unicode) {
            log.unicode = unicode;
            return std::make_unique<ToolWinWindow>(log);
        };
        m_previous = ToolWindowKinds().Install(std::move(kinds));
    }
    ~ToolWinKinds() { ToolWindowKinds().Install(std::move(m_previous)); }

private:
    KvToolWindowKinds m_previous;
};

const QString kAskToInstall = QStringLiteral(
    "フォントがパソコンにインストール済みか一時的にインストールされていないとプレビューできません。\n一時的にインストールしますか？\n"
    "アンインストールは[ファイル]メニューの[一時的にインストールする]をもう一度行うか、プログラムを終了してください。");

TEST(ToolWindows, WithoutARegisteredKindNothingOpens)
{
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    FakeHost host;
    CKanvelDoc doc;
    // With the font marked as installed, the missing kind is the only reason left for the preview
    // to be refused.
    doc.m_bInstalledFont = 1;
    EXPECT_FALSE(doc.CanTogglePreviewWnd());
    EXPECT_FALSE(doc.CanToggleRelationshipWnd());
    doc.TogglePreviewWnd();
    doc.ToggleRelationshipWnd(0x6F22);
    EXPECT_FALSE(doc.IsPreviewWndOpen());
    EXPECT_FALSE(doc.IsRelationshipWndOpen());
    EXPECT_TRUE(host.Texts().isEmpty());
}

TEST(ToolWindows, ThePreviewOpensOnAnInstalledFontAndClosesOnTheSecondCall)
{
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    FakeHost host;
    ToolWinLog log;
    ToolWinKinds kinds(log);
    // Either flag alone is enough for the preview, so each round sets just one of them on a fresh
    // document.
    for (const bool temporarily : {false, true}) {
        SCOPED_TRACE(temporarily);
        CKanvelDoc doc;
        (temporarily ? doc.m_bTempInstalled : doc.m_bInstalledFont) = 1;
        ASSERT_TRUE(doc.CanTogglePreviewWnd());
        doc.TogglePreviewWnd();
        EXPECT_TRUE(doc.IsPreviewWndOpen());
        doc.TogglePreviewWnd();
        EXPECT_FALSE(doc.IsPreviewWndOpen());
        doc.m_bTempInstalled = 0;   // nothing to remove at the end
    }
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(log.closed, 2);
    EXPECT_TRUE(host.Texts().isEmpty());
}

TEST(ToolWindows, AFontNotInstalledIsOfferedATemporaryInstallationFirst)
{
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    FakeHost host;
    ToolWinLog log;
    ToolWinKinds kinds(log);
    CKanvelDoc doc;
    const QString modified = QStringLiteral("修正されています。\nファイルを一旦保存してから再度実行してください。");

    // A font never saved cannot be installed: it is said at once, with no offer first.
    doc.TogglePreviewWnd();
    EXPECT_EQ(host.Texts(), QStringList{modified});
    EXPECT_FALSE(doc.IsPreviewWndOpen());
    EXPECT_TRUE(doc.IsModified());   // so that Save is offered for it

    // So is a saved font with unsaved edits.
    host.m_messages.clear();
    // The path only has to be set for the document to count as saved. The message stays the same
    // because the edits are still pending.
    doc.SetPathName(QStringLiteral("/nonexistent/saved.ttf"));
    doc.TogglePreviewWnd();
    EXPECT_EQ(host.Texts(), QStringList{modified});

    // A saved font without edits is offered the installation; No: nothing opens.
    host.m_messages.clear();
    // A new document starts out modified through its first character, so clearing that one mark is
    // enough to get past the check for unsaved edits.
    doc.m_arrViewData.at(0).m_charData.m_bModified = 0;
    ASSERT_FALSE(doc.IsModified());
    // The answer has to be in place before the toggle, which asks its question during the call.
    host.Answer(KvHost::IdNo);
    doc.TogglePreviewWnd();
    EXPECT_EQ(host.Texts(), QStringList{kAskToInstall});
    EXPECT_EQ(host.m_messages.at(0).buttons, KvHost::Buttons::YesNo);
    EXPECT_FALSE(doc.IsPreviewWndOpen());
    EXPECT_EQ(log.made, 0);
}

TEST(ToolWindows, InGaijiModeThePreviewNeedsALinkAndTheRelatedCharactersAreOff)
{
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    frame.m_eudcMode = true;
    FakeHost host;
    ToolWinLog log;
    ToolWinKinds kinds(log);
    CKanvelDoc doc;

    doc.TogglePreviewWnd();
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral(
                                "フォントにリンクされていない外字のためプレビューできません。\n"
                                "[ファイル]メニューの[外字の作成]コマンドでフォントにリンクしてください。\n")});
    EXPECT_FALSE(doc.IsPreviewWndOpen());

    host.m_messages.clear();
    // The link alone opens the preview in this mode: neither installation flag is set and the new
    // document is still modified, yet no message appears.
    frame.m_linkedDisplayName = QStringLiteral("すべてのフォント");
    doc.TogglePreviewWnd();
    EXPECT_TRUE(doc.IsPreviewWndOpen());
    EXPECT_TRUE(host.Texts().isEmpty());

    EXPECT_FALSE(doc.CanToggleRelationshipWnd());
    frame.m_eudcMode = false;
    EXPECT_TRUE(doc.CanToggleRelationshipWnd());
    doc.ToggleRelationshipWnd(0x9AD8);
    EXPECT_TRUE(doc.IsRelationshipWndOpen());
    EXPECT_EQ(log.unicode, 0x9AD8u);
    doc.ToggleRelationshipWnd(0x9AD8);
    EXPECT_FALSE(doc.IsRelationshipWndOpen());
    // The preview is still open here, so the one close counted belongs to the related-characters
    // window.
    EXPECT_EQ(log.closed, 1);
}

} // namespace

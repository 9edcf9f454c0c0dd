// Outline child frames on the offscreen platform: a font opened shows its first
// character, characters open in frames or activate the frame that shows them, each
// character keeps its editing state and undo history, back and forward walk the
// frame's history; and the plain rules beside the frame (history, recent list,
// popup labels, placement text, the character-shown message).

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "platform/ui/commandregistry.h"
#include "shell/charopen.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/instancechannel.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/viewhistory.h"

#include "fakehost.h"
#include "testenv.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kIpag = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");

struct Shell {
    FakeHost host;
    CMyApp app;
    CMainFrame* frame;
    KvDocTemplate* tmpl;

    Shell()
    {
        tmpl = app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            128, QStringLiteral("\nKanvel\nKanvel\nx\n.ttf\nKanvel.Document\nKanvel Document"),
            [] { return std::make_unique<KvFontDocument>(); }));
        frame = new CMainFrame(&app);
        SetDocumentFrame(frame);
        SetCurrentCommandRegistry(&app.Commands());
        InstallOutlineFrameFactory(*tmpl, frame->MdiClient());
        CChildFrame::SharedPlacement() = {};
        frame->resize(1000, 700);
        frame->show();
    }
    ~Shell()
    {
        app.DocManager().CloseAllDocuments();
        SetOutlineMdiArea(nullptr);
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete frame;
    }
    CChildFrame* Active() const
    {
        QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
        return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
    }
};

KvCharRequest U(int code)
{
    return {code, 0, kCodeTypeUnicode, false};
}

}   // namespace

TEST(ChildFrame, OpeningCharactersOpensOrActivatesFramesAndKeepsUndoHistory)
{
    if (!QFileInfo::exists(kIpag))
        GTEST_SKIP() << "the IPA font is not installed";
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpag));
    ASSERT_NE(font, nullptr);

    // The font shows its first character in an outline frame.
    ASSERT_EQ(s.frame->MdiClient()->subWindowList().size(), 1);
    CChildFrame* first = s.Active();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetActiveOutlineView()->ViewDataIndex(), 0);
    EXPECT_FALSE(first->GetActiveOutlineView()->CurrentChar().m_arrPoints.empty());
    EXPECT_EQ(first->History().History().size(), 1u);

    // 漢 in a new window: a second frame with a new editing state.
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    ASSERT_EQ(s.frame->MdiClient()->subWindowList().size(), 2);
    CChildFrame* second = s.Active();
    ASSERT_NE(second, first);
    CKanvelView* view2 = second->GetActiveOutlineView();
    EXPECT_EQ(view2->GetCurrentCode(), 0x6F22);
    EXPECT_FALSE(view2->CurrentChar().m_arrPoints.empty());
    EXPECT_TRUE(second->NavigationText().contains(QStringLiteral("漢")));
    // An edit with its undo snapshot.
    view2->CurrentChar().m_arrPoints.pop_back();
    view2->PushUndoSnapshot(view2->CurrentChar());
    const size_t undoDepth = view2->ViewData().m_arrUndo.size();
    const size_t pointCount = view2->CurrentChar().m_arrPoints.size();
    const size_t states = font->Doc().m_arrViewData.size();

    // Back to the first frame, then 漢 again (a new window asked for): its frame is
    // activated, nothing new is made and the edit and history are there.
    s.frame->MdiClient()->setActiveSubWindow(first->SubWindow());
    ASSERT_EQ(s.Active(), first);
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    EXPECT_EQ(s.Active(), second);
    EXPECT_EQ(s.frame->MdiClient()->subWindowList().size(), 2);
    EXPECT_EQ(font->Doc().m_arrViewData.size(), states);
    EXPECT_EQ(view2->ViewData().m_arrUndo.size(), undoDepth);
    EXPECT_EQ(view2->CurrentChar().m_arrPoints.size(), pointCount);

    // Same-window switches in the second frame: 字, then back to 漢 keeps its edit.
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x5B57)));
    ASSERT_EQ(s.Active(), second);
    EXPECT_EQ(view2->GetCurrentCode(), 0x5B57);
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x6587)));
    EXPECT_EQ(second->History().History().size(), 3u);

    // Back and forward walk the history.
    second->HistoryBack();
    EXPECT_EQ(view2->GetCurrentCode(), 0x5B57);
    second->HistoryBack();
    EXPECT_EQ(view2->GetCurrentCode(), 0x6F22);
    EXPECT_EQ(view2->CurrentChar().m_arrPoints.size(), pointCount);
    EXPECT_EQ(view2->ViewData().m_arrUndo.size(), undoDepth);
    second->HistoryBack();   // at the start: nothing
    EXPECT_EQ(view2->GetCurrentCode(), 0x6F22);
    second->HistoryForward();
    EXPECT_EQ(view2->GetCurrentCode(), 0x5B57);
    EXPECT_EQ(second->History().History().size(), 3u);   // walking adds nothing

    // The recent popup lists the other characters, the most recently shown first.
    const auto items = second->RecentMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].label.startsWith(QStringLiteral("漢\t")));
    EXPECT_TRUE(items[1].label.startsWith(QStringLiteral("文\t")));
    second->OpenRecent(items[0].commandId);
    EXPECT_EQ(view2->GetCurrentCode(), 0x6F22);

    // A character without a glyph opens nothing.
    EXPECT_FALSE(OpenCharInEditor(*font, false, U(0x10FFFD)));
    EXPECT_TRUE(s.host.m_messages.empty());
}

TEST(ChildFrame, ACharShownMessageFromAPeerOpensOnlyWhenWellFormed)
{
    if (!QFileInfo::exists(kIpag))
        GTEST_SKIP() << "the IPA font is not installed";
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpag));
    ASSERT_NE(font, nullptr);
    const size_t states = font->Doc().m_arrViewData.size();
    struct Case {
        uint32_t wParam;
        uint32_t lParam;
        bool accepted;
    };
    const Case cases[] = {
        {0, 0x05000000u | 0x6F22, false},    // kind 5
        {0, 0x03000000u | 0x110000, false},  // above U+10FFFF
        {0x1234, 0x03000000u | 0x6F22, false},   // not a variation selector
        {0, 0x13000000u | 0x6F22, false},    // a stray bit
    };
    for (const Case& c : cases) {
        KvInstanceMessage message{kMsgCharShown, c.wParam, int32_t(c.lParam)};
        EXPECT_FALSE(IsAcceptedInstanceMessage(message)) << std::hex << c.lParam;
        EXPECT_FALSE(HandleCharShownMessage(font, message));
    }
    EXPECT_EQ(font->Doc().m_arrViewData.size(), states);
    KvInstanceMessage good{kMsgCharShown, 0, int32_t(0x43000000u | 0x6F22)};   // new window, Unicode
    EXPECT_TRUE(IsAcceptedInstanceMessage(good));
    EXPECT_TRUE(HandleCharShownMessage(font, good));
    EXPECT_EQ(s.frame->MdiClient()->subWindowList().size(), 2);
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->GetCurrentCode(), 0x6F22);
}

TEST(CharShownMessage, RoundTripsItsFields)
{
    const KvCharRequest request{0x845B, 0xE0100, kCodeTypeUnicode, true};
    uint32_t wParam = 0;
    int32_t lParam = 0;
    EncodeCharShown(request, true, wParam, lParam);
    EXPECT_EQ(uint32_t(lParam), 0xC3000000u | 0x845B);
    KvCharRequest back;
    bool newWindow = false;
    ASSERT_TRUE(DecodeCharShown(wParam, lParam, back, newWindow));
    EXPECT_TRUE(newWindow);
    EXPECT_EQ(back.code, 0x845B);
    EXPECT_EQ(back.variationSelector, 0xE0100);
    EXPECT_TRUE(back.vertical);
    // A selector with the font's own code kind is read as Unicode.
    EXPECT_EQ(NormalizeCharRequest({0x845B, 0xE0100, kCodeTypeFont, false}).codeKind, kCodeTypeUnicode);
}

TEST(ViewHistory, DropsLaterEntriesAndSkipsTheShownCharacter)
{
    KvViewHistory h;
    for (int code : {1, 2, 3})
        h.Add({code, 0, 3, 0}, {});
    VIEWHISTRYDATA e;
    ASSERT_TRUE(h.Back({}, e));
    EXPECT_EQ(e.code, 2);
    h.Add({9, 0, 3, 0}, {});   // in the middle: 3 is dropped
    ASSERT_EQ(h.History().size(), 3u);
    EXPECT_EQ(h.History().back().code, 9);
    EXPECT_FALSE(h.Forward({}, e));
    // The entry before is the character shown: it is skipped over.
    ASSERT_TRUE(h.Back([](const VIEWHISTRYDATA& x) { return x.code == 2; }, e));
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(h.Position(), 0);
    EXPECT_FALSE(h.Back({}, e));
}

TEST(ViewHistory, RecentListKeepsOneEntryPerCharacter)
{
    KvViewHistory h;
    auto values = [](const VIEWHISTRYDATA& e, uint32_t& u, uint32_t& s) {
        u = uint32_t(e.code);
        s = 0;
    };
    h.AddRecent({0x845B, 0, 3, 0}, values);
    h.AddRecent({0x5B57, 0, 3, 0}, values);
    h.AddRecent({0x845B, 0xE0100, 3, 0}, values);   // with a selector: a separate entry
    ASSERT_EQ(h.Recent().size(), 3u);
    h.AddRecent({0x845B, 0, 3, 0}, values);   // the base character takes the first match
    ASSERT_EQ(h.Recent().size(), 3u);
    EXPECT_EQ(h.Recent().front().code, 0x5B57);
    EXPECT_EQ(h.Recent().back().variationSelector, 0);
    h.AddRecent({0x5B57, 0, 3, 1}, values);   // the vertical form is another character
    EXPECT_EQ(h.Recent().size(), 4u);
}

TEST(ViewHistory, PopupLabelsAreUniqueCappedAndLeaveOutTheShownCharacter)
{
    std::vector<VIEWHISTRYDATA> recent;
    for (int i = 0; i < 50; ++i)
        recent.push_back({0x4E00 + i, 0, 3, 0});
    recent.push_back({0x4E00, 0, 3, 0});   // the same label as the first
    auto codes = [](const VIEWHISTRYDATA& e) {
        KvRecentLabelCodes c;
        c.unicode = uint32_t(e.code);
        return c;
    };
    const auto items = BuildRecentMenu(recent, codes, false);
    ASSERT_EQ(items.size(), 40u);
    EXPECT_EQ(items.front().commandId, kRecentCharFirstId);
    EXPECT_EQ(items.back().commandId, kRecentCharFirstId + 39);
    EXPECT_EQ(items.front().recentIndex, 49);
    EXPECT_TRUE(BuildRecentMenu({recent[0]}, codes, false).empty());

    KvRecentLabelCodes c{0x20B9F, 0, 0};
    EXPECT_EQ(RecentCharLabel({0x20B9F, 0, 3, 0}, c, false), QString::fromUtf8("𠮟\tUnicode:20B9F"));
    KvRecentLabelCodes c2{0x845B, 0x8A8B, 0x3349};
    EXPECT_EQ(RecentCharLabel({0x845B, 0xE0100, 3, 1}, c2, true),
              QStringLiteral("SJIS:8A8B  JIS:3349  Unicode:845B E0100  縦書き"));
}

TEST(ChildFramePlacement, ParsesWithItsLimits)
{
    struct Case {
        const char* text;
        int show, width, height;
    };
    const Case cases[] = {
        {"3,50,10", 3, 200, 100}, {"1,0,0", 1, 0, 0}, {"2,640,480", 1, 640, 480},
        {"x", 1, 0, 0},           {"1,2", 1, 0, 0},
    };
    for (const Case& c : cases) {
        const KvChildFramePlacement p = ParseChildFramePlacement(QString::fromLatin1(c.text));
        EXPECT_EQ(p.showState, c.show) << c.text;
        EXPECT_EQ(p.width, c.width) << c.text;
        EXPECT_EQ(p.height, c.height) << c.text;
    }
    EXPECT_EQ(FormatChildFramePlacement({3, 640, 480}), QStringLiteral("3,640,480"));
}

TEST(ChildFrameWallpaper, FitWidthSkipsAFlatPictureAndClampsTheAdvance)
{
    struct Case {
        int width, height;
        bool fits;
        int16_t advance;
    };
    const Case cases[] = {
        {100, 200, true, 512},        // 100 × 1024 / 200
        {100, -200, true, 512},       // a top-down picture: its height's absolute value
        {100, 0, false, 0},           // no height: nothing to fit
        {2000000, 1, true, INT16_MAX},   // wider than any advance: clamped, no wrap-around
    };
    for (const Case& c : cases) {
        int16_t advance = 0;
        EXPECT_EQ(WallpaperFitWidth(c.width, c.height, 880, 144, advance), c.fits) << c.width << "x" << c.height;
        if (c.fits) {
            EXPECT_EQ(advance, c.advance) << c.width << "x" << c.height;
        }
    }
}

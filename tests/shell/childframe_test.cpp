// Outline child frames on the offscreen platform: a font opened shows its first
// character, characters open in frames or activate the frame that shows them, each
// character keeps its editing state and undo history, back and forward walk the
// frame's history; and the plain rules beside the frame (history, recent list,
// popup labels, placement text, the character-shown message).

#include "document/dib.h"
#include "chartable/chartablewnd.h"
#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/charopen.h"
#include "shell/chartablehost.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/instancechannel.h"
#include "shell/mainframe.h"
#include "shell/navigationpane.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/toolbar.h"
#include "shell/viewhistory.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "shellfixture.h"
#include "testenv.h"
#include "require.h"
#include "testfiles.h"
#include "waitallowance.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QTabBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using ipafonts::kIpaGothic;
using shelltest::Shell;

KvCharRequest U(int code)
{
    return {code, 0, kCodeTypeUnicode, false};
}

}   // namespace

// A private-use character looks, in any face but the font's own, like whatever the
// face's maker put there. The code bar draws the document's glyph as the window
// holds it and follows an edit and its undo; the title, drawn by others, names the
// code alone; copying the field still gives the character.
TEST(ChildFrame, APrivateUseCharacterIsDrawnFromTheDocumentAndTitledByItsCode)
{
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(
        s.app.OpenDocumentFile(testenv::SourceDir() + QStringLiteral("/tests/shell/data/gaiji.ttf")));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0xE000)));
    CChildFrame* frame = s.Active();
    ASSERT_NE(frame, nullptr);
    Shell::Settle();
    EXPECT_EQ(frame->SubWindow()->windowTitle(), QStringLiteral("(U+E000)"));
    CContextMenuStatic* field = frame->NavigationBar()->Static(CKVLDialogBar::kCharStatic);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty()) << "the character was left to a face";
    const auto ink = [field] {
        const QImage image = field->pixmap().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        return std::pair(n, image.width() * image.height());
    };
    const auto [boxInk, area] = ink();
    EXPECT_GT(boxInk, area / 3) << "the font's U+E000 is a box over most of the em; picture " << field->pixmap().width() << "x" << field->pixmap().height();
    EXPECT_EQ(frame->NavigationText().left(1), QString(QChar(0xE000)));
    field->CopyText();
    EXPECT_EQ(QApplication::clipboard()->text(), QString(QChar(0xE000)));

    // すべて選択 and 削除 empty the glyph: the picture follows; 元に戻す brings it back.
    CKanvelView* view = frame->GetActiveOutlineView();
    s.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.frame));
    view->setFocus();
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditSelectAll));
    s.app.Commands().UpdateActions();
    s.app.Commands().Action(kvcmd::kEditDelete)->trigger();
    Shell::Settle();
    ASSERT_TRUE(view->CurrentChar().m_arrPoints.empty());
    EXPECT_EQ(ink().first, 0);
    s.app.Commands().Action(kvcmd::kEditUndo)->trigger();
    Shell::Settle();
    ASSERT_FALSE(view->CurrentChar().m_arrPoints.empty());
    EXPECT_EQ(ink().first, boxInk);
}

TEST(ChildFrame, OpeningCharactersOpensOrActivatesFramesAndKeepsUndoHistory)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpaGothic));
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
    EXPECT_EQ(second->SubWindow()->windowTitle(), QStringLiteral("漢 (U+6F22)"));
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

    // The first frame's character chosen again from the second frame brings the
    // first frame back with its own edit and undo history.
    CKanvelView* view1 = first->GetActiveOutlineView();
    view1->CurrentChar().m_nAdvanceWidth = int16_t(view1->CurrentChar().m_nAdvanceWidth + 10);
    view1->PushUndoSnapshot(view1->CurrentChar());
    const int16_t firstAdvance = view1->CurrentChar().m_nAdvanceWidth;
    const size_t firstUndo = view1->ViewData().m_arrUndo.size();
    ASSERT_EQ(s.Active(), second);
    ASSERT_TRUE(OpenCharInEditor(*font, false, {view1->GetCurrentCode(), 0, view1->GetCurrentCodeType(), false}));
    EXPECT_EQ(s.Active(), first);
    EXPECT_EQ(view1->CurrentChar().m_nAdvanceWidth, firstAdvance);
    EXPECT_EQ(view1->ViewData().m_arrUndo.size(), firstUndo);
    EXPECT_EQ(font->Doc().m_arrViewData.size(), states);
    s.frame->MdiClient()->setActiveSubWindow(second->SubWindow());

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
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpaGothic));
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
    EXPECT_EQ(items.front().commandId, kvcmd::kRecentCharFirst);
    EXPECT_EQ(items.back().commandId, kvcmd::kRecentCharFirst + 39);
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

namespace {

// A one-bit BMP file image, 8 × 2, bottom-up: colour 0 white, colour 1 black, the top
// line black and the bottom line white.
QByteArray WallpaperMonoBmp()
{
    QByteArray bytes;
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(0x4D42, 2);          // "BM"
    put(14 + 40 + 8 + 8, 4);
    put(0, 4);
    put(14 + 40 + 8, 4);     // the bits follow the colour table
    put(40, 4);
    put(8, 4);               // width
    put(2, 4);               // height: bottom-up
    put(1, 2);
    put(1, 2);               // bits per pixel
    put(0, 4);
    put(8, 4);
    put(0, 4);
    put(0, 4);
    put(2, 4);
    put(2, 4);
    put(0x00FFFFFF, 4);      // colour 0 white
    put(0, 4);               // colour 1 black
    put(0x00, 4);            // row 0, the bottom line
    put(0xFF, 4);            // row 1, the top line
    return bytes;
}

// A picture of 16 × 8 pixels, red above and blue below, saved in the format.
QByteArray WallpaperColourPicture(const char* format)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, y < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, 100))
        return {};
    return bytes;
}

bool IsNear(QRgb colour, QRgb expected)
{
    return std::abs(qRed(colour) - qRed(expected)) < 16 && std::abs(qGreen(colour) - qGreen(expected)) < 16
           && std::abs(qBlue(colour) - qBlue(expected)) < 16;
}

}   // namespace

TEST(ChildFrameWallpaper, PicturesAreReadByTheProgramsReadersAndRefusedWithTheirMessages)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    ASSERT_NE(s.OpenIpag(), nullptr);
    CChildFrame* frame = s.Active();
    CKanvelView* view = frame->GetActiveOutlineView();
    const QString dir = testenv::MakeTempDir(QStringLiteral("wallpaper"));
    const QByteArray png = WallpaperColourPicture("PNG");
    const QByteArray jpeg = WallpaperColourPicture("JPEG");
    const QByteArray bmp = WallpaperColourPicture("BMP");
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_FALSE(bmp.isEmpty());

    enum class After { Picture, Kept, Cleared };
    struct Case {
        const char* name;
        QByteArray bytes;   // none: the file is missing
        After after;
        QString message;    // the message box shown; empty for none
    };
    const QString openFailed = QStringLiteral("ファイル%1のオープンに失敗しました。\n原因：");
    const Case cases[] = {
        {"good.png", png, After::Picture, {}},
        {"good.jpg", jpeg, After::Picture, {}},
        {"good.JPE", jpeg, After::Picture, {}},
        {"good.bmp", bmp, After::Picture, {}},
        {"mono.bmp", WallpaperMonoBmp(), After::Picture, {}},
        // A PNG cut short, a file that is not a PNG at all, a missing one: nothing
        // was read, so the wallpaper stays.
        {"cut.png", png.left(png.size() / 2), After::Kept, QStringLiteral("PNGファイルの読み込みに失敗しました。")},
        {"notpng.png", QByteArray("GIF89a and then nothing"), After::Kept, QStringLiteral("無効なPNGファイルです。")},
        {"missing.png", {}, After::Kept, openFailed},
        {"garbage.jpg", QByteArray("\xFF\xD8\xFF\xC0\x00\x05garbage garbage garbage"), After::Kept,
         QStringLiteral("JPEGファイルの読み込みに失敗しました。")},
        {"missing.jpeg", {}, After::Kept, QStringLiteral("JPEGファイルのオープンに失敗しました。")},
        {"missing.bmp", {}, After::Kept, openFailed},
        // A BMP image the reader refuses (an offset past the end) leaves no wallpaper.
        {"damaged.bmp", bmp.left(40), After::Cleared, QStringLiteral("このビットマップ ファイルは無効です。")},
        {"picture.gif", QByteArray("GIF89a"), After::Cleared, QStringLiteral("このビットマップ ファイルは無効です。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wallpaper before: a picture of 3 × 3 pixels.
        CDib before(3, 3, 24);
        ASSERT_FALSE(before.IsEmpty());
        std::fill(before.Bits(), before.Bits() + before.ImageSize(), uint8_t(0x80));
        ASSERT_TRUE(frame->ApplyWallpaper(before, false));
        const qint64 beforeKey = view->m_background.cacheKey();
        view->m_bShowBackground = 0;
        s.host.m_messages.clear();

        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(c.name);
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(testfiles::WriteFile(path, c.bytes));
        }
        const bool loaded = frame->LoadWallpaperFile(path, false);
        EXPECT_EQ(loaded, c.after == After::Picture);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(s.host.m_messages.empty());
        } else {
            ASSERT_EQ(s.host.m_messages.size(), 1u);
            const QString expected = c.message == openFailed ? c.message.arg(path) : c.message;
            EXPECT_TRUE(s.host.m_messages[0].text.startsWith(expected)) << s.host.m_messages[0].text.toStdString();
        }
        const QImage& shown = view->m_background;
        switch (c.after) {
        case After::Picture:
            EXPECT_EQ(view->m_bShowBackground, 1);
            if (QByteArray(c.name).startsWith("mono")) {
                // Still one bit deep, the top line black.
                ASSERT_EQ(shown.size(), QSize(8, 2));
                EXPECT_EQ(shown.depth(), 1);
                EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
                EXPECT_EQ(shown.pixel(7, 1), qRgb(255, 255, 255));
            } else {
                // Top line first, colours as in the file.
                ASSERT_EQ(shown.size(), QSize(16, 8));
                EXPECT_TRUE(IsNear(shown.pixel(8, 1), qRgb(255, 0, 0))) << std::hex << shown.pixel(8, 1);
                EXPECT_TRUE(IsNear(shown.pixel(8, 6), qRgb(0, 0, 255))) << std::hex << shown.pixel(8, 6);
            }
            break;
        case After::Kept:
            EXPECT_EQ(shown.cacheKey(), beforeKey);
            EXPECT_EQ(view->m_bShowBackground, 0);
            break;
        case After::Cleared:
            EXPECT_TRUE(shown.isNull());
            EXPECT_EQ(view->m_bShowBackground, 0);   // nothing else changes
            break;
        }
    }
}

TEST(ChildFrameWallpaper, FitWidthGivesTheCharacterThePicturesProportions)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    CChildFrame* frame = s.Active();
    CKanvelView* view = frame->GetActiveOutlineView();
    const QString path = testenv::MakeTempDir(QStringLiteral("wallpaper")) + QStringLiteral("/wide.png");
    ASSERT_TRUE(testfiles::WriteFile(path, WallpaperColourPicture("PNG")));   // 16 × 8
    const size_t undo = view->ViewData().m_arrUndo.size();
    ASSERT_TRUE(frame->LoadWallpaperFile(path, true));
    const CKanvelDoc& doc = font->Doc();
    const int expected = 16 * (doc.m_nAscent + doc.m_nDescent) / 8;
    EXPECT_EQ(view->CurrentChar().m_nAdvanceWidth, expected);
    EXPECT_EQ(doc.GetAdvanceWidth(view->CurrentChar().m_nGlyphIndex), expected);
    EXPECT_EQ(view->CurrentChar().m_bModified, 1);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undo + 1);
}

namespace {

// A tool window of the document that counts how often it was asked to follow the
// active character.
struct FollowingWindow final : KvDocumentWindow, KvActiveCharFollower {
    int& follows;
    explicit FollowingWindow(int& count) : follows(count) {}
    void Close() override {}
    void FollowActiveChar() override { ++follows; }
};

}   // namespace

TEST(ChildFrame, BackSkipsAnEntryThatIsTheShownCharacterByTheFontsOwnCode)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->Doc().m_nNativeCodeType, kCodeTypeUnicode);
    CChildFrame* frame = s.Active();
    CKanvelView* view = frame->GetActiveOutlineView();
    const int32_t firstCode = view->GetCurrentCode();

    // Ⅰ as U+2160, then relabelled as Shift-JIS FA4A (the IBM code of the same
    // character; its own Shift-JIS code is 8754), which the history records.
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x2160)));
    ASSERT_TRUE(OpenCharInEditor(*font, false, {0xFA4A, 0, kCodeTypeShiftJIS, false}));
    ASSERT_EQ(view->GetCurrentCode(), 0xFA4A);
    frame->AddViewHistory(0xFA4A, 0, kCodeTypeShiftJIS, 0);
    ASSERT_EQ(frame->History().History().size(), 3u);

    // The entry before is the character shown, by Unicode: back skips it.
    frame->HistoryBack();
    EXPECT_EQ(view->GetCurrentCode(), firstCode);
    EXPECT_FALSE(frame->History().CanGoBack());
}

TEST(ChildFrame, ActivationTellsThePeersAndDeactivationCommitsAModifiedGlyph)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    CChildFrame* first = s.Active();
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    CChildFrame* second = s.Active();
    ASSERT_NE(second, first);

    // A peer instance that listens, chosen for synchronisation.
    KvInstanceChannel peer;
    std::vector<KvInstanceMessage> received;
    peer.SetHandler([&](const KvInstanceMessage& m) { received.push_back(m); });
    const KvWindowHandle handle = 424242;
    ASSERT_TRUE(peer.Listen(handle));
    CharSyncPeers() = {handle};
    // The glyph preview and the related-characters window are open.
    int previewFollows = 0, relatedFollows = 0;
    font->Doc().m_pPreviewWnd = std::make_unique<FollowingWindow>(previewFollows);
    font->Doc().m_pRelationshipWnd = std::make_unique<FollowingWindow>(relatedFollows);

    // An edit in the second frame; then the first frame becomes active.
    CKanvelView* view2 = second->GetActiveOutlineView();
    view2->CurrentChar().m_arrPoints.resize(view2->CurrentChar().m_arrPoints.size() - 4);
    view2->CurrentChar().m_bModified = 1;
    const uint16_t glyph = view2->CurrentChar().m_nGlyphIndex;
    s.frame->MdiClient()->setActiveSubWindow(first->SubWindow());
    ASSERT_EQ(s.Active(), first);
    const CCharTblData& stored = font->Doc().m_arrCharTbl.at(glyph);
    EXPECT_EQ(stored.m_bModified, 1);
    EXPECT_EQ(stored.m_arrPoints.size(), view2->CurrentChar().m_arrPoints.size());
    EXPECT_TRUE(first->GetActiveOutlineView()->hasFocus() || !s.frame->isActiveWindow());
    EXPECT_EQ(previewFollows, 1);
    EXPECT_EQ(relatedFollows, 1);

    // The peer is told the first frame's character, to be shown in a new window or
    // the one that shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, testenv::Allowing(1000)));
    const CCharData& c = first->GetActiveOutlineView()->CurrentChar();
    EXPECT_EQ(received.back().message, kMsgCharShown);
    EXPECT_EQ(received.back().wParam, uint32_t(c.m_nVariationSelector));
    EXPECT_EQ(uint32_t(received.back().lParam), 0x40000000u | uint32_t(c.m_nCodeType) << 24 | uint32_t(c.m_nCode));
    font->Doc().m_pPreviewWnd.reset();
    font->Doc().m_pRelationshipWnd.reset();
}

TEST(ChildFrame, ACharacterFromAPeerGoesOnToThisInstancesPeersAndSettles)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    // This instance (B) listens; A is the test itself (its window handle is its process
    // id, as every instance's is), C another instance B synchronises.
    const KvWindowHandle a = KvWindowHandle(getpid());
    const KvWindowHandle b = 810000 + KvWindowHandle(getpid() % 1000);
    const KvWindowHandle c = b + 1;
    KvInstanceChannel channelA, channelB, channelC;
    std::vector<KvInstanceMessage> atA, atC;
    channelA.SetHandler([&](const KvInstanceMessage& m) { atA.push_back(m); });
    channelB.SetAnswerer([&](const KvInstanceMessage& m, KvWindowHandle sender) {
        HandleCharShownMessage(font, m, sender);
        return std::optional<KvInstanceMessage>();
    });
    bool echo = false;
    channelC.SetHandler([&](const KvInstanceMessage& m) {
        atC.push_back(m);
        // C chose B as well: it passes on what it shows.
        if (echo)
            SendInstanceMessage(b, m, 500);
    });
    ASSERT_TRUE(channelA.Listen(a) && channelB.Listen(b) && channelC.Listen(c));
    CharSyncPeers() = {a, c};

    // A tells B: B opens it and passes it on to C, never back to A.
    const KvInstanceMessage shown{kMsgCharShown, 0, int32_t(0x43000000u | 0x6F22)};
    ASSERT_TRUE(SendInstanceMessage(b, shown, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !atC.empty(); }, testenv::Allowing(2000)));
    QTest::qWait(200);
    EXPECT_TRUE(atA.empty());
    for (const KvInstanceMessage& m : atC)
        EXPECT_EQ(uint32_t(m.lParam) & 0xFFFFFF, 0x6F22u);
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->GetCurrentCode(), 0x6F22);
    const int frames = s.FrameCount();

    // B and C choose each other: a new character crosses, comes back once from C, and
    // B, showing it already, only activates its window: the exchange stops.
    echo = true;
    atC.clear();
    ASSERT_TRUE(SendInstanceMessage(b, {kMsgCharShown, 0, int32_t(0x43000000u | 0x5B57)}, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !atC.empty(); }, testenv::Allowing(2000)));
    QTest::qWait(300);
    const size_t settled = atC.size();
    QTest::qWait(300);
    EXPECT_EQ(atC.size(), settled);
    EXPECT_LE(settled, 2u);   // the new window's activation and the opening itself
    EXPECT_EQ(s.FrameCount(), frames + 1);
    EXPECT_TRUE(atA.empty());
    // A is told again once no message of its own is being handled.
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x5B50)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !atA.empty(); }, testenv::Allowing(2000)));
}

TEST(ChildFrame, ClosingIsRefusedDuringAMacroAndIgnoredDuringTheFileCheck)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    ASSERT_EQ(s.FrameCount(), 2);

    s.frame->m_bMacroRunning = true;
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 2);
    ASSERT_EQ(s.host.m_messages.size(), 1u);
    EXPECT_EQ(s.host.m_messages[0].text, QStringLiteral("マクロを実行中です。終了するまでお待ちください。"));
    s.frame->m_bMacroRunning = false;

    s.frame->m_bFileCheckRunning = true;
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 2);
    EXPECT_EQ(s.host.m_messages.size(), 1u);   // silently
    s.frame->m_bFileCheckRunning = false;

    // Closed for real; the last one gives the main window the program's caption.
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 1);
    s.frame->setWindowTitle(QStringLiteral("something else"));
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 0);
    EXPECT_EQ(s.frame->windowTitle(), QStringLiteral("Kanvel"));
}

TEST(ChildFrame, ClosingAnUntouchedEmptyCharacterTakesItOffTheTablesCreatedList)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    table->Layout().SetOnlyCreated(true);

    // The space: a character without points.
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x20)));
    const CCharData& c = s.Active()->GetActiveOutlineView()->CurrentChar();
    ASSERT_TRUE(c.m_arrPoints.empty());
    // Opening it listed it as created.
    const CDWordArray& codes = table->Layout().CreatedCodes();
    ASSERT_NE(std::find(codes.begin(), codes.end(), uint32_t(0x20)), codes.end());
    const size_t created = codes.size();

    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(table->Layout().CreatedCodes().size(), created - 1);
}

// The main frame's bars give their tips while the character table, a window of the
// main frame, is the active one.
TEST(ChildFrame, TheMainBarsTipsShowWhileTheCharacterTableIsActive)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    ASSERT_NE(s.OpenIpag(), nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    QApplication::setActiveWindow(table);
    Shell::Settle();
    ASSERT_EQ(QApplication::activeWindow(), table);
    // The toolkit leaves the decision to the bars' rule in an inactive main frame.
    EXPECT_TRUE(s.frame->testAttribute(Qt::WA_AlwaysShowToolTips));
    const QList<KvToolBar*> bars = s.frame->findChildren<KvToolBar*>();
    ASSERT_FALSE(bars.isEmpty());
    for (KvToolBar* bar : bars) {
        if (bar->isVisible() && bar->Options().toolTips == KvToolTipRule::A) {
            EXPECT_TRUE(bar->ToolTipsAllowedNow()) << bar->windowTitle().toStdString();
        }
    }
}

TEST(ChildFrame, OpeningKeepsTheTablesCreatedListInStep)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    table->SetOnlyCreated(true);   // the list of the glyphs with outlines, in Shift-JIS
    const auto listed = [table](uint32_t shiftJis) {
        const CDWordArray& codes = table->Layout().CreatedCodes();
        return std::find(codes.begin(), codes.end(), shiftJis) != codes.end();
    };
    // The ideographic space and the space have no outline: not created yet.
    ASSERT_FALSE(listed(0x8140));
    ASSERT_FALSE(listed(0x20));
    CChildFrame* first = s.Active();
    const CCharData& shownFirst = first->GetActiveOutlineView()->CurrentChar();
    ASSERT_FALSE(shownFirst.m_arrPoints.empty());
    const uint32_t firstSjis = font->Doc().CodeToShiftJIS(uint32_t(shownFirst.m_nCode), shownFirst.m_nCodeType,
                                                          font->Doc().m_nFontKind);
    ASSERT_TRUE(listed(firstSjis));

    // Opened in the same window: listed; the character it replaces has points and stays.
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x3000)));
    EXPECT_TRUE(listed(0x8140));
    EXPECT_TRUE(listed(firstSjis));
    // Switched away from untouched and empty: no longer listed.
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x20)));
    EXPECT_TRUE(listed(0x20));
    EXPECT_FALSE(listed(0x8140));
    // Opened in a new window: listed, and the other window's character stays.
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x3000)));
    ASSERT_NE(s.Active(), first);
    EXPECT_TRUE(listed(0x8140));
    EXPECT_TRUE(listed(0x20));
    // A character that was touched stays listed when the window moves on.
    s.Active()->GetActiveOutlineView()->CurrentChar().m_bModified = 1;
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x6F22)));
    EXPECT_TRUE(listed(0x8140));
}

TEST(ChildFrame, TabsAndClosingTheOtherWindows)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(CommandRouter().Update(kvcmd::kWindowCloseOthers).IsEnabled());

    // One window maximised: no tabs for a single window.
    s.Active()->SubWindow()->showMaximized();
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
    // A second window opens maximised like the last: the windows become tabs.
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    EXPECT_TRUE(s.frame->m_bTabbedMDI);
    EXPECT_EQ(s.frame->MdiClient()->viewMode(), QMdiArea::TabbedView);
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x5B57)));
    ASSERT_EQ(s.FrameCount(), 3);
    // Choosing a character shown in another tab brings that tab forward.
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x6F22)));
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->GetCurrentCode(), 0x6F22);

    // Window > close all but the active one.
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kWindowCloseOthers).IsEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kWindowCloseOthers));
    Shell::Settle();
    ASSERT_EQ(s.FrameCount(), 1);
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->GetCurrentCode(), 0x6F22);
    // A single window left: the tabs end.
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
    EXPECT_EQ(s.frame->MdiClient()->viewMode(), QMdiArea::SubWindowView);
    EXPECT_FALSE(CommandRouter().Update(kvcmd::kWindowCloseOthers).IsEnabled());
}

// Maximising one of two windows shows them as tabs: the placement keeps the size the
// window had restored, with the maximised state. When the other window closes the
// tabs end and the window left is restored to that size, which the placement keeps.
TEST(ChildFrame, AMaximisedTabKeepsTheRestoredSizeInThePlacement)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    QMdiSubWindow* first = s.Active()->SubWindow();
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    QMdiSubWindow* sub = s.Active()->SubWindow();
    ASSERT_NE(sub, first);
    sub->resize(600, 420);
    Shell::Settle();
    sub->showMaximized();
    Shell::Settle();
    ASSERT_TRUE(s.frame->m_bTabbedMDI);
    const KvChildFramePlacement& placement = CChildFrame::SharedPlacement();
    EXPECT_EQ(placement.showState, 3);
    EXPECT_EQ(QSize(placement.width, placement.height), QSize(600, 420));
    first->close();
    Shell::Settle();
    ASSERT_EQ(s.FrameCount(), 1);
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(sub->size(), QSize(600, 420));
    CChildFrame::SavePlacement();
    QString stored;
    EXPECT_TRUE(RegReadString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), stored));
    EXPECT_EQ(stored, QStringLiteral("1,600,420"));
}

TEST(ChildFrame, ATabShowsAnAmpersandInItsWindowsTitleAsItself)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, U('&')));
    s.Active()->SubWindow()->showMaximized();
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    Shell::Settle();
    ASSERT_TRUE(s.frame->m_bTabbedMDI);
    auto* bar = s.frame->MdiClient()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    const QList<QMdiSubWindow*> windows = s.frame->MdiClient()->subWindowList(QMdiArea::CreationOrder);
    // The window keeps its title; the tab, which would take "&" for a mnemonic, doubles it.
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("& (U+0026)"));
    EXPECT_EQ(bar->tabText(0), QStringLiteral("&& (U+0026)"));
    EXPECT_EQ(bar->tabText(1), windows[1]->windowTitle());

    // The tab follows its window's title as it moves away from "&" and back to it.
    s.frame->MdiClient()->setActiveSubWindow(windows[0]);
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x5B57)));
    Shell::Settle();
    ASSERT_EQ(s.Active()->SubWindow(), windows[0]);
    EXPECT_EQ(bar->tabText(0), windows[0]->windowTitle());
    ASSERT_TRUE(OpenCharInEditor(*font, false, U('&')));
    Shell::Settle();
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("& (U+0026)"));
    EXPECT_EQ(bar->tabText(0), QStringLiteral("&& (U+0026)"));
}

TEST(ChildFrame, TheEditViewsPopupShowsTheProgramsActionsAndRunsTheChoiceAlongTheChain)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    ASSERT_NE(s.OpenIpag(), nullptr);
    CKanvelView* view = s.Active()->GetActiveOutlineView();
    ASSERT_FALSE(view->CurrentChar().m_arrPoints.empty());
    view->SelectNoPoints();
    // Each item is the one action of its command that the menus show, in the state the
    // chain gives the command.
    int shown = 0;
    view->SetPopupRunner([&](QMenu& menu, int, QPoint) {
        for (QAction* a : menu.actions()) {
            if (a->isSeparator())
                continue;
            const int id = a->data().toInt();
            SCOPED_TRACE(id);
            EXPECT_EQ(a, s.app.Commands().FindAction(id));
            EXPECT_EQ(a->isEnabled(), CommandRouter().Update(id).IsEnabled());
            ++shown;
        }
        return kvcmd::kEditSelectAll;
    });
    // Empty space far from the glyph: the default popup.
    view->OnContextMenu(QPoint(view->viewport()->width() - 4, view->viewport()->height() - 4));
    EXPECT_EQ(shown, 9);
    // The choice went along the chain to the document's commands.
    for (const CGlyphPoint& p : view->CurrentChar().m_arrPoints)
        EXPECT_TRUE(p.flags & kPointSelected);
}

TEST(ChildFrame, ExportCommandsWriteTheCharacterOfTheActiveEditWindow)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, U(0x6F22)));
    const QString dir = testenv::MakeTempDir(QStringLiteral("frameexport"));

    // File > Export > SVG.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir + QStringLiteral("/kan"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kFileExportSvg).IsEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFileExportSvg));
    QFile svg(dir + QStringLiteral("/kan.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<path fill=\"#000000\" d=\"M")) << text.left(400).constData();
    EXPECT_EQ(text.count(" z "), qsizetype(std::count_if(
                                     s.Active()->GetActiveOutlineView()->CurrentChar().m_arrPoints.begin(),
                                     s.Active()->GetActiveOutlineView()->CurrentChar().m_arrPoints.end(),
                                     [](const CGlyphPoint& p) { return (p.flags & 0x0200) != 0; })));

    // File > Export > one-character web font, every output chosen.
    for (const char* name : {"WOFF", "EOT", "SVG", "TrueType", "SampleHTML"})
        RegWriteDWORD(QStringLiteral("WebFontFileDialog"), QString::fromLatin1(name), 1);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("1000"))->text().toUpper(), QStringLiteral("6F22"));
        dialog->selectFile(dir + QStringLiteral("/kanweb"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFileExportWebFont));
    EXPECT_TRUE(s.host.m_messages.empty());
    for (const char* ext : {".ttf", ".woff", ".eot", ".svg", ".html"})
        EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/kanweb") + QString::fromLatin1(ext)).size() > 0) << ext;
    QFile ttf(dir + QStringLiteral("/kanweb.ttf"));
    ASSERT_TRUE(ttf.open(QIODevice::ReadOnly));
    const QByteArray head = ttf.read(6);
    ASSERT_EQ(head.size(), 6);
    EXPECT_EQ(head.left(4), QByteArray("\x00\x01\x00\x00", 4));
    EXPECT_EQ(int(uint8_t(head[4])) << 8 | uint8_t(head[5]), 14);
    if (!QStandardPaths::findExecutable(QStringLiteral("ots-sanitize")).isEmpty()) {
        QProcess ots;
        ots.start(QStringLiteral("ots-sanitize"), {dir + QStringLiteral("/kanweb.ttf")});
        ASSERT_TRUE(ots.waitForFinished(testenv::Allowing(20000)));
        EXPECT_EQ(ots.exitCode(), 0) << ots.readAllStandardError().constData();
    }
    RegDeleteSection(QStringLiteral("WebFontFileDialog"));

    // Without an edit window there is nothing to export.
    s.Active()->SubWindow()->close();
    Shell::Settle();
    ASSERT_EQ(s.FrameCount(), 0);
    EXPECT_FALSE(CommandRouter().Update(kvcmd::kFileExportSvg).IsEnabled());
    EXPECT_FALSE(CommandRouter().Update(kvcmd::kFileExportWebFont).IsEnabled());
}

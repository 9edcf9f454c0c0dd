// The glyph preview window offscreen: selecting with and without Shift, moving and
// resizing with the mouse on the grid (edges, flips, the smallest size), the add
// modes, arrow steps, copy and paste, opening files; the three dialogs; and the
// layout measured against hb-shape on IPAex Mincho at 96 dpi.

#include "chartable/glyphpreviewdlgs.h"
#include "chartable/glyphpreviewwnd.h"
#include "fakehost.h"
#include "fifoprobe.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "platform/installedfonts.h"
#include "platform/temporaryfonts.h"
#include "testenv.h"
#include "ipafonts.h"
#include "require.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

namespace {

// The windows and the frames ask for this font by family name, while hb-shape gets a file path, so
// the rendering test first checks that both lead to the same font.
const QString kMinchoFamily = QStringLiteral("IPAexMincho");

// The family resolves to Debian's IPAex Mincho file, whatever else is installed.
bool MinchoResolvesToItsFile()
{
    const auto ref = MatchInstalledFont(kMinchoFamily);
    // canonicalFilePath follows symbolic links and gives an empty string for a file that does not
    // exist, so a font reached through a link still matches and a stale entry does not.
    return ref && QFileInfo(ref->filePath).canonicalFilePath() == ipafonts::kIpaexMincho;
}

// Each test gets a new window whose callback reads the source member at the time of the call. A
// test therefore changes the edited character by writing source.code and then calling
// FollowActiveChar.
struct PreviewFixture : ::testing::Test {
    KvPreviewSource source{kMinchoFamily, 0, 0x845B, 0};
    std::unique_ptr<CGlyphPreviewWnd> wnd;
    CGlyphPreviewView* view = nullptr;

    void SetUp() override
    {
        // A window opens with the saved default file if there is one, so a file left by an earlier
        // run would replace the built-in frames that the first test counts.
        QFile::remove(CGlyphPreviewView::DefaultFilePath());
        wnd = std::make_unique<CGlyphPreviewWnd>([this] { return source; }, kMinchoFamily);
        wnd->show();
        view = wnd->View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd.get()));
        // The view 800 × 600, whatever the toolbar takes.
        wnd->resize(wnd->size() + (QSize(800, 600) - view->size()));
        // The view gets its new size through the window's layout, so pending events are handled
        // before the check. Later numbers depend on 800 × 600, such as the quarter-size frame of
        // 200 × 150 and the move limits 790 and 590.
        QCoreApplication::processEvents();
        ASSERT_EQ(view->size(), QSize(800, 600));
    }
    // Destroys the window while the source its callback reads still exists; the view pointer must
    // not be used after this.
    void TearDown() override { wnd.reset(); }

    // Replaces the frames with kind-2 frames at the given rectangles.
    void SetFrames(std::initializer_list<QRect> rects)
    {
        // Clearing first makes the indexes passed to RectOf and Selected match the order of the
        // given rectangles, starting at 0.
        view->DeleteAllWaku();
        for (const QRect& r : rects)
            view->AddMultiCodeWaku(false, r.x(), r.y(), r.width(), r.height(), 24, false);
    }
    QRect RectOf(int i) const { return view->Frames()[size_t(i)]->Rect(); }
    bool Selected(int i) const { return view->Frames()[size_t(i)]->m_bSelected; }
    // Passes through the midpoint, so the view handles two moves for each drag and the result must
    // not depend on the intermediate one. The modifiers go with the press and the release only,
    // since QTest::mouseMove takes none.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(view, Qt::LeftButton, mods, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, mods, to);
    }
};

TEST_F(PreviewFixture, OpensWithTheFourDefaultFramesShowingTheEditedCharacter)
{
    ASSERT_EQ(view->Frames().size(), 4u);
    EXPECT_EQ(view->Frames()[0]->m_nKind, 1);
    EXPECT_EQ(QPoint(view->Frames()[0]->m_x, view->Frames()[0]->m_y), QPoint(192, 8));
    EXPECT_TRUE(view->Frames()[1]->m_bVertical);
    // The two kind-2 frames may reach past the view: this one ends at y = 690 and the next at x =
    // 864, although the view is 800 × 600.
    EXPECT_EQ(RectOf(2), QRect(192, 200, 396, 490));
    EXPECT_EQ(RectOf(3), QRect(600, 200, 264, 490));
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("プレビュー - IPAexMincho"));

    // The editor moves to another character; then it has no edit window at all.
    source.code = 0x3042;
    // The two kinds react differently to a new character: a kind-2 frame appends it to its list,
    // giving 0x845B then 0x3042, while a kind-1 frame replaces its single character.
    view->FollowActiveChar();
    auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(view->Frames()[2].get());
    EXPECT_EQ(multi->m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{0x845B, 0, 0}, {0x3042, 0, 0}}));
    // With no code in the source there is nothing to follow, so the list keeps its two entries and
    // the kind-1 frame keeps 0x3042.
    source.code.reset();
    view->FollowActiveChar();
    EXPECT_EQ(multi->m_chars.size(), 2u);
    EXPECT_EQ(dynamic_cast<CPreview1CodeMultiSizeWaku*>(view->Frames()[0].get())->m_code, 0x3042u);
    // A frame added while no character is being edited starts with code 0, not with the last
    // character the other frames followed.
    view->AddMultiSizeWaku(false, 0, 0, false);
    EXPECT_EQ(dynamic_cast<CPreview1CodeMultiSizeWaku*>(view->Frames()[4].get())->m_code, 0u);
}

TEST_F(PreviewFixture, ClicksSelectAndShiftClicksToggle)
{
    SetFrames({QRect(100, 100, 80, 80), QRect(300, 100, 80, 80)});
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(120, 120));
    EXPECT_TRUE(Selected(0));
    // A plain click on an unselected frame makes it the whole selection, which drops the first
    // frame.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(320, 120));
    EXPECT_FALSE(Selected(0));
    EXPECT_TRUE(Selected(1));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 120));
    EXPECT_TRUE(Selected(0) && Selected(1));
    // The format command works on one frame's settings, so it is disabled while two are selected.
    EXPECT_FALSE(wnd->Action(kvprevcmd::kFormat)->isEnabled());
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(320, 120));
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    // A click that reaches no other grid point moves nothing.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(121, 121));
    // Both the press and the release at 121 snap to 120, so the distance moved is zero and the
    // frame stays at 100 instead of jumping to a grid point of its own.
    EXPECT_EQ(RectOf(0), QRect(100, 100, 80, 80));
    // A click on empty ground clears the selection.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(600, 500));
    EXPECT_FALSE(Selected(0));
}

TEST_F(PreviewFixture, MovesSnapToTheGridAndStayInsideTheView)
{
    SetFrames({QRect(100, 100, 80, 80), QRect(300, 300, 80, 80)});
    // Pointer positions go to the nearest multiple of 4, and the frame moves by the difference:
    // 160 - 120 = 40 and 144 - 120 = 24, which takes it from (100, 100) to (140, 124).
    Drag(QPoint(120, 120), QPoint(161, 143));   // snapped: 160, 144
    EXPECT_EQ(RectOf(0), QRect(140, 124, 80, 80));
    Drag(QPoint(150, 130), QPoint(804, 600));
    // The limit applies to the top-left corner, 800 - 10 and 600 - 10, so most of the frame may
    // lie outside the view but a part stays within reach of the mouse.
    EXPECT_EQ(RectOf(0).topLeft(), QPoint(790, 590));   // its corner 10 pixels inside
    // The snapped distance is -796 by -596, which would put the frame at (-6, -6); the move is cut
    // so that it stops at 0.
    Drag(QPoint(795, 595), QPoint(1, 1));   // (0, 0) would be the centre for QTest
    EXPECT_EQ(RectOf(0).topLeft(), QPoint(0, 0));

    // Two frames move together, the leftmost stopping at 0.
    view->SelectAllWaku();
    // Pressing on an already selected frame without Shift keeps the whole selection. The drag asks
    // for -200, but the first frame is already at x = 0, so the shared distance becomes 0 and the
    // second stays at 300, keeping their spacing.
    Drag(QPoint(320, 320), QPoint(120, 320));
    EXPECT_EQ(RectOf(0).topLeft(), QPoint(0, 0));
    EXPECT_EQ(RectOf(1).topLeft(), QPoint(300, 300));
}

TEST_F(PreviewFixture, HandlesResizeFlipAndKeepTenByTen)
{
    SetFrames({QRect(200, 200, 100, 80)});
    // The drags below take hold a few pixels outside the frame's edge, where the handles of a
    // single selected frame are, so the frame has to be selected first.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(220, 220));
    // Bottom-right handle out to (340, 320).
    Drag(QPoint(302, 282), QPoint(340, 320));
    // The dragged corner lands on the pointer's grid point (340, 320) while the opposite corner
    // stays, so the size is 340 - 200 by 320 - 200.
    EXPECT_EQ(RectOf(0), QRect(200, 200, 140, 120));
    // The left handle dragged past the right edge turns the frame over.
    Drag(QPoint(196, 260), QPoint(400, 260));
    // The right edge stays at 340 and the dragged edge goes to 400. The edges then change roles,
    // so the rectangle starts at 340 with a width of 60 and never has a negative width.
    EXPECT_EQ(RectOf(0), QRect(340, 200, 60, 120));
    // The top handle dragged onto the bottom gives the smallest height.
    Drag(QPoint(370, 196), QPoint(370, 320));
    // The bottom was at 200 + 120 = 320, so the drag leaves a height of 0, which is raised to 10.
    // The frame keeps the dragged top at 320 and grows downwards.
    EXPECT_EQ(RectOf(0), QRect(340, 320, 60, 10));

    // Kind-1 frames and several selected frames show no handles: the band moves.
    int index = -1, handle = 0;
    view->SelectAllWaku();
    view->AddMultiCodeWaku(false, 40, 40, 60, 60, 24, true);
    // The point lies just outside the corner at (40, 40), where a lone selected frame would have
    // its top-left handle. With two frames selected the same place means moving, shown by the
    // four-way cursor and handle 0.
    EXPECT_EQ(view->HitTest(QPoint(36, 36), index, handle), Qt::SizeAllCursor);
    EXPECT_EQ(handle, 0);
}

TEST_F(PreviewFixture, AddModesMakeFramesAndReturnToSelect)
{
    view->DeleteAllWaku();
    wnd->Action(kvprevcmd::kAddMultiCodeH)->trigger();
    EXPECT_TRUE(wnd->Action(kvprevcmd::kAddMultiCodeH)->isChecked());
    // A click without a drag gives no size, so the frame takes a quarter of the view in each
    // direction, with its corner at the click.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(view->Frames().size(), 1u);
    EXPECT_EQ(RectOf(0), QRect(40, 40, 200, 150));   // a quarter of 800 × 600
    EXPECT_TRUE(Selected(0));
    // An add mode lasts for one frame only, which is why each further frame below triggers its
    // action again.
    EXPECT_EQ(view->ToolMode(), CGlyphPreviewView::kSelect);

    wnd->Action(kvprevcmd::kAddMultiCodeV)->trigger();
    // Dragging up and to the left must give a normal rectangle. The end y of 250 lies halfway
    // between grid points and snaps up to 252, so the height is 300 - 252 = 48.
    Drag(QPoint(400, 300), QPoint(300, 250));
    EXPECT_EQ(RectOf(1), QRect(300, 252, 100, 48));
    EXPECT_TRUE(view->Frames()[1]->m_bVertical);
    EXPECT_FALSE(Selected(0));

    // A kind-1 frame is added with a position and no size, so a single click is enough.
    wnd->Action(kvprevcmd::kAddMultiSizeV)->trigger();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(500, 20));
    EXPECT_EQ(view->Frames()[2]->m_nKind, 1);
    EXPECT_TRUE(view->Frames()[2]->m_bVertical);
}

TEST_F(PreviewFixture, ArrowKeysStepOnTheirGrid)
{
    SetFrames({QRect(12, 12, 50, 50)});
    view->SelectAllWaku();
    view->setFocus();
    // Shift steps to the next multiple of 8 instead of adding 8: from 12 the right arrow gives 16,
    // then the left arrow gives 8 and 0.
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(RectOf(0).x(), 16);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(RectOf(0).x(), 8);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(RectOf(0).x(), 0);
    // Ctrl moves by one pixel and ignores the grid, leaving y at 13 so that the next step starts
    // off the grid.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(RectOf(0).y(), 13);
    // Without a modifier the step goes to the next multiple of 4, so 13 becomes 16 and not 17.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(RectOf(0).y(), 16);
}

TEST_F(PreviewFixture, CopyAndPasteStepAsideAndCutDeletes)
{
    SetFrames({QRect(100, 100, 80, 80)});
    view->SelectAllWaku();
    wnd->Action(kvprevcmd::kCopy)->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat(QStringLiteral("GlyphPreviewWaku")));
    // The clipboard also carries the frame's characters as plain text. The frame was made while
    // the source held 0x845B, so that is its one character.
    EXPECT_EQ(mime->text(), QStringLiteral("葛"));
    wnd->Action(kvprevcmd::kPaste)->trigger();
    wnd->Action(kvprevcmd::kPaste)->trigger();
    ASSERT_EQ(view->Frames().size(), 3u);
    // Each paste of the same clipboard moves 10 pixels further, so repeated copies do not cover
    // each other. Only the newest copy is selected, so the cut below removes that one alone.
    EXPECT_EQ(RectOf(1).topLeft(), QPoint(110, 110));
    EXPECT_EQ(RectOf(2).topLeft(), QPoint(120, 120));
    EXPECT_TRUE(Selected(2) && !Selected(0));
    wnd->Action(kvprevcmd::kCut)->trigger();
    EXPECT_EQ(view->Frames().size(), 2u);
    // QAction::trigger does nothing on a disabled action, so the command is enabled by hand before
    // it is triggered.
    wnd->Action(kvprevcmd::kClearChars)->setEnabled(true);
    view->SelectAllWaku();
    wnd->Action(kvprevcmd::kClearChars)->trigger();
    EXPECT_TRUE(dynamic_cast<CPreview1SizeMultiCodeWaku*>(view->Frames()[0].get())->m_chars.empty());
}

TEST_F(PreviewFixture, FilesOpenedSavedDroppedAndRefusedWithoutLosingTheFrames)
{
    FakeHost host;
    QTemporaryDir dir;
    // The negative x has to survive saving and loading, although a drag would never leave a frame
    // there.
    SetFrames({QRect(-20, 8, 80, 80)});
    const QString path = dir.filePath(QStringLiteral("a.prev"));
    ASSERT_TRUE(view->SavePreviewFileTo(path));
    SetFrames({QRect(100, 100, 80, 80), QRect(200, 200, 80, 80)});

    // The upper-case extension must be accepted too: the message expected below is about damaged
    // contents, which shows that the file was read and not turned away by its name.
    QFile broken(dir.filePath(QStringLiteral("b.PREV")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    broken.write(good.readAll().left(30));
    broken.close();
    EXPECT_FALSE(view->OpenDropped({broken.fileName()}));
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("プレビューファイルが壊れています。")});
    // A file cut off after 30 bytes must leave the current frames alone, so loading may replace
    // them only once the whole file has been read.
    EXPECT_EQ(view->Frames().size(), 2u);
    // A pipe named like a preview file is refused at once, as a file that cannot be
    // opened, saying what stands there; the frames stay.
    const QString pipe = dir.filePath(QStringLiteral("pipe.prev"));
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    host.m_messages.clear();
    // Starts as true so that the check below passes only if the callback ran and OpenDropped
    // returned false.
    bool opened = true;
    // Opening a named pipe for reading normally blocks until a writer appears, which would freeze
    // the window, so the kind of file has to be found out without waiting.
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(pipe, [&] { opened = view->OpenDropped({pipe}); }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(host.Texts(),
              QStringList{QStringLiteral("ファイル%1のオープンに失敗しました。\n原因：ファイルではなく名前付きパイプです。").arg(pipe)});
    EXPECT_EQ(view->Frames().size(), 2u);

    // Only a single file can be dropped; two are refused even when both are the same valid one.
    EXPECT_FALSE(view->OpenDropped({path, path}));
    EXPECT_FALSE(view->OpenDropped({path + QStringLiteral(".txt")}));
    EXPECT_TRUE(view->OpenDropped({path}));
    ASSERT_EQ(view->Frames().size(), 1u);
    EXPECT_EQ(RectOf(0).x(), -20);

    // The default file is what the next window opens with.
    view->OnSavePreviewAsDefault();
    // A second window built from scratch shows the one saved frame instead of the four built-in
    // ones.
    CGlyphPreviewWnd second([this] { return source; }, kMinchoFamily);
    EXPECT_EQ(second.View()->Frames().size(), 1u);
    QFile::remove(CGlyphPreviewView::DefaultFilePath());
}

TEST_F(PreviewFixture, FormatDialogsSetSizesCharactersAndTheWindowFlags)
{
    FakeHost host;
    SetFrames({});
    view->AddMultiSizeWaku(false, 10, 10, true);
    // runDialog takes the place of showing the dialog modally: the test fills in the controls
    // itself and hands back the result that EditWakuFormat acts on.
    view->runDialog = [&](QDialog& dialog) {
        auto* dlg = dynamic_cast<CGlyphPreview1CodeMultiSizeWakuPropertyDlg*>(&dialog);
        // The ASSERT macros return without a value, which does not compile in a lambda that
        // returns the dialog's result, so EXPECT is used here.
        EXPECT_TRUE(dlg);
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("1074"));
        auto* add = dlg->findChild<QPushButton*>(QStringLiteral("1364"));
        auto* list = dlg->findChild<QListWidget*>(QStringLiteral("1363"));
        // 4, 1000 and the empty text are refused, which makes three messages. 5 and 999 join the
        // twelve default sizes, and 24 is accepted silently without a second entry, which makes
        // 14.
        for (const char* size : {"4", "5", "999", "1000", "", "24"}) {
            edit->setText(QString::fromLatin1(size));
            add->click();
        }
        EXPECT_EQ(host.Texts().count(QStringLiteral("文字サイズは5～999の値を設定してください。")), 3);
        EXPECT_EQ(list->count(), 14);   // 5 and 999 added; 24 was there
        dlg->findChild<QCheckBox*>(QStringLiteral("1368"))->setChecked(true);
        auto* chr = dlg->findChild<QLineEdit*>(QStringLiteral("1000"));
        // Two characters are refused with a message and the dialog stays usable, so the same
        // dialog can be corrected and confirmed below.
        chr->setText(QString::fromUtf16(u"葛葛"));
        dlg->OnClickedOK();
        EXPECT_EQ(host.Texts().back(), QStringLiteral("文字は1文字にしてください。"));
        // A character followed by a variation selector counts as one character, and the two are
        // stored apart in m_code and m_selector.
        chr->setText(QString::fromUtf16(u"葛\U000E0101"));
        dlg->OnClickedOK();
        return dlg->result();
    };
    view->EditWakuFormat();
    auto* one = dynamic_cast<CPreview1CodeMultiSizeWaku*>(view->Frames()[0].get());
    EXPECT_TRUE(one->m_bFixed);
    EXPECT_EQ(one->m_code, 0x845Bu);
    EXPECT_EQ(one->m_selector, 0xE0101u);
    // The new sizes were added after the defaults but are sorted into the list, so 5 comes first
    // and 999 last.
    EXPECT_EQ(one->m_sizes.front(), 5);
    EXPECT_EQ(one->m_sizes.back(), 999);

    SetFrames({QRect(10, 10, 100, 100)});
    view->SelectAllWaku();
    view->runDialog = [&](QDialog& dialog) {
        auto* dlg = dynamic_cast<CGlyphPreview1SizeMultiCodeWakuPropertyDlg*>(&dialog);
        EXPECT_TRUE(dlg);
        dlg->findChild<QPlainTextEdit*>(QStringLiteral("1000"))->setPlainText(QStringLiteral("AB\nC"));
        dlg->findChild<QSpinBox*>(QStringLiteral("1074"))->setValue(1000);   // the spin keeps 999
        dlg->OnClickedOK();
        return dlg->result();
    };
    view->EditWakuFormat();
    auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(view->Frames()[0].get());
    // The line break typed in the edit box is stored as two characters, 13 and 10, so \"AB\\nC\"
    // gives five entries.
    EXPECT_EQ(multi->m_chars, (std::vector<tagGLYPHPREVIEWCHAR>{{'A', 0, 0}, {'B', 0, 0}, {13, 0, 0}, {10, 0, 0},
                                                                 {'C', 0, 0}}));
    EXPECT_EQ(multi->m_pointSize, 999);

    // With no frame selected, the same command opens the settings of the window itself.
    view->DeselectAllWaku();
    view->runDialog = [&](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("1212"))->setChecked(true);
        dialog.accept();
        return dialog.result();
    };
    view->EditWakuFormat();
    EXPECT_TRUE(wnd->m_bTopMost);
}

TEST_F(PreviewFixture, TheDialogsHelpOpensTheirTopicAndTheSettingsStayWithTheWindow)
{
    FakeHost host;
    std::vector<uint32_t> topics;
    QObject viewerOwner;
    // The callback writes to a local vector, so the viewer has to be taken away again before the
    // test ends.
    SetHelpViewer(&viewerOwner, [&topics](uint32_t context) { topics.push_back(context); });
    std::vector<QWidget*> parents;
    view->runDialog = [&parents](QDialog& dialog) {
        parents.push_back(dialog.parentWidget());
        auto* help = dialog.findChild<QPushButton*>(QString::number(kvcmd::kHelp));
        EXPECT_TRUE(help && help->isEnabled()) << qPrintable(dialog.windowTitle());
        if (help)
            help->click();
        // Rejecting closes each dialog without applying anything, so the frames stay as they were
        // set up.
        return int(QDialog::Rejected);
    };
    SetFrames({});
    view->AddMultiSizeWaku(false, 10, 10, true);
    view->EditWakuFormat();
    SetFrames({QRect(10, 10, 100, 100)});
    view->SelectAllWaku();
    view->EditWakuFormat();
    view->DeselectAllWaku();
    view->EditWakuFormat();   // プレビューウィンドウ 設定
    // 0x20000 + the resource numbers 406, 407 and 544.
    EXPECT_EQ(topics, (std::vector<uint32_t>{0x20196, 0x20197, 0x20220}));
    // Each is the window's own dialog (so it stays above it when the window is on top).
    EXPECT_EQ(parents, (std::vector<QWidget*>(3, wnd.get())));
    // The help must open its topic without any message box.
    EXPECT_TRUE(host.m_messages.empty());
    SetHelpViewer(nullptr, {});
}

// At the window's default size every button of its tool bar is on the bar, none cut
// off behind the bar's extension, and each tip is the command's short name.
TEST(PreviewToolBar, EveryButtonShowsAtTheDefaultWidthWithItsTip)
{
    // This test does not use the fixture, so it removes the default file itself; it also leaves
    // the window at its own size, since that width is what is being tested.
    QFile::remove(CGlyphPreviewView::DefaultFilePath());
    CGlyphPreviewWnd wnd([] { return KvPreviewSource{kMinchoFamily, 0, 0x845B, 0}; }, kMinchoFamily);
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    auto* bar = wnd.findChild<QToolBar*>(QStringLiteral("342"));
    ASSERT_NE(bar, nullptr);
    const std::map<int, QString> tips = {
        {kvprevcmd::kSaveMenu, QStringLiteral("保存")},
        {kvprevcmd::kOpen, QStringLiteral("開く")},
        {kvprevcmd::kSelectTool, QStringLiteral("選択")},
        {kvprevcmd::kAddMultiSizeH, QStringLiteral("横書複数サイズ文字枠の追加")},
        {kvprevcmd::kAddMultiSizeV, QStringLiteral("縦書複数サイズ文字枠の追加")},
        {kvprevcmd::kAddMultiCodeH, QStringLiteral("横書複数文字枠の追加")},
        {kvprevcmd::kAddMultiCodeV, QStringLiteral("縦書複数文字枠の追加")},
        {kvprevcmd::kDelete, QStringLiteral("削除")},
        {kvprevcmd::kFormat, QStringLiteral("設定")},
        {kvprevcmd::kHelp, QStringLiteral("ヘルプ")}};
    // Collecting all buttons and comparing whole maps catches a missing button, an extra one and a
    // wrong tip alike.
    std::map<int, QString> shown;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        const int id = action->objectName().toInt();
        shown[id] = action->toolTip();
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        // A tool bar that is too narrow hides the buttons that do not fit and offers them behind
        // its extension, so visibility shows whether the width is enough.
        EXPECT_TRUE(button->isVisible()) << id << " is cut off at the width " << wnd.width();
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << id << " lies outside the bar";
    }
    EXPECT_EQ(shown, tips);
}

TEST(PreviewDialogs, TextsParseToCharactersAndFacesListJapaneseFirst)
{
    uint32_t code = 0, selector = 0;
    // Of two selectors in the range of U+FE00 the last one wins, whereas two from the range of
    // U+E0100 make the text invalid.
    EXPECT_TRUE(ParseFixedChar(QString::fromUtf16(u"葛\uFE00\uFE01"), code, selector));
    EXPECT_EQ(selector, 0xFE01u);
    EXPECT_FALSE(ParseFixedChar(QString::fromUtf16(u"葛\U000E0100\U000E0101"), code, selector));
    EXPECT_FALSE(ParseFixedChar(QString::fromUtf16(u"葛\U00020BB7"), code, selector));
    // A selector with no character before it is dropped, U+E0100 joins the character it follows,
    // and the surrogate pair of U+20BB7 becomes one entry.
    EXPECT_EQ(ParseCharList(QString::fromUtf16(u"\uFE00葛\U000E0100\U00020BB7")),
              (std::vector<tagGLYPHPREVIEWCHAR>{{0x845B, 0xE0100, 0}, {0x20BB7, 0, 0}}));
    // Entries with 128 come first and each group is sorted by name. Aj appears twice but is listed
    // once, among the first group.
    const auto sorted = SortInstalledFonts({{QStringLiteral("b"), 1, 4}, {QStringLiteral("Zj"), 128, 4},
                                            {QStringLiteral("Aj"), 128, 4}, {QStringLiteral("a"), 0, 4},
                                            {QStringLiteral("Aj"), 0, 4}});
    QStringList names;
    for (const auto& f : sorted)
        names << f.faceName;
    EXPECT_EQ(names, (QStringList{"Aj", "Zj", "a", "b"}));
}

TEST(PreviewDialogs, TheFaceListOffersAFontInstalledForThisProgramAlone)
{
    // A font the program installed for itself (as it does for the document it edits)
    // is in the font configuration of this process only; the frames draw from there,
    // so the dialogs must offer it.
    const QString source = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf");
    KV_REQUIRE(QFileInfo::exists(source)) << "fonts-freefont-ttf missing";
    const QString dir = testenv::MakeTempDir();
    const QString renamed = dir + QStringLiteral("/own.ttf");
    const QString family = QStringLiteral("KvOwnPreviewFace");
    QProcess python;
    // Rewrites the name records of a copy of the font, so that the family can be found only if
    // this very file is registered.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                 "for r in f['name'].names:\n"
                                 "    if r.nameID in (1, 3, 4, 6, 16):\n"
                                 "        r.string = sys.argv[3]\n"
                                 "f.save(sys.argv[2])\n"),
                  source, renamed, family});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Builds the list anew on each call, so the second check sees the font added in between.
    const auto listed = [&] {
        for (const INSTALLEDFONTINFO& f : BuildInstalledFontList()) {
            if (f.faceName == family)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(listed());
    ASSERT_TRUE(AddTemporaryFontResource(renamed));
    EXPECT_TRUE(listed());
    // The registration belongs to the whole process, so it is undone here to keep the font out of
    // later tests; a result other than 0 means success.
    EXPECT_NE(RemoveFontResourceGuarded(renamed), 0);
}

// The advances hb-shape gives in font units for a text.
std::vector<int> HbAdvances(const QString& text, const QStringList& extra = {})
{
    // If hb-shape does not run, the output is empty and so is the result, which the callers notice
    // through at(0) or the size check.
    QProcess p;
    p.start(QStringLiteral("hb-shape"), QStringList{QStringLiteral("--output-format=json"), ipafonts::kIpaexMincho, text} + extra);
    p.waitForFinished(30000);
    std::vector<int> out;
    const QString json = QString::fromUtf8(p.readAllStandardOutput());
    // Takes the digits between each \"ax\": and the next comma, so \"ax\":500,\"ay\":0 yields 500.
    // The order of the results is the order of the glyphs.
    for (qsizetype at = json.indexOf(QStringLiteral("\"ax\":")); at >= 0;
         at = json.indexOf(QStringLiteral("\"ax\":"), at + 1))
        out.push_back(json.mid(at + 5).section(QLatin1Char(','), 0, 0).toInt());
    return out;
}

std::vector<uint32_t> HbGlyphs(const QString& text, const QStringList& extra)
{
    QProcess p;
    p.start(QStringLiteral("hb-shape"), QStringList{QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
                                                   QStringLiteral("--no-clusters"), ipafonts::kIpaexMincho, text} + extra);
    p.waitForFinished(30000);
    std::vector<uint32_t> out;
    // With names, positions and clusters turned off the output looks like [12|34], so removing the
    // brackets and splitting at the bar leaves the glyph numbers. Empty output gives a single 0,
    // which the caller's count check rejects.
    for (const QString& g : QString::fromUtf8(p.readAllStandardOutput()).remove('[').remove(']').trimmed().split('|'))
        out.push_back(g.toUInt());
    return out;
}

// Font units to pixels at a point size and 96 dpi, through 1/10000 inch.
int Px(int units, int points, int em)
{
    // Rounds once to 1/10000 inch and once to pixels, with halves going up. For example, 1024
    // units of 2048 at 24 points are 0.1667 inch, which gives 16 pixels.
    const double inch = std::floor(double(units) / em * points / 72.0 * 10000.0 + 0.5);
    return int(std::floor(inch * 96 / 10000 + 0.5));
}

TEST(PreviewRendering, FramesTakeHbShapeAdvancesOnIpaexMincho)
{
    // With another font behind the family name, the widths measured here and those from hb-shape
    // would differ for no fault of the layout.
    KV_REQUIRE(MinchoResolvesToItsFile()) << "IPAex Mincho (fonts-ipaexfont-mincho) is not what its family gives";
    KV_REQUIRE(QFileInfo(QStringLiteral("/usr/bin/hb-shape")).isExecutable()) << "hb-shape is not installed";
    KvPreviewFaces faces;
    ASSERT_TRUE(faces.Face(kMinchoFamily));
    const int em = faces.Face(kMinchoFamily)->UnitsPerEm();
    // Kind 1: one character at the twelve default sizes.
    CPreview1CodeMultiSizeWaku one;
    one.m_faceName = kMinchoFamily;
    one.m_sizes = CPreview1CodeMultiSizeWaku::DefaultSizes();
    one.SetChar('W', 0);
    const KvPreviewLayout l1 = LayoutMultiSize(one, faces.MeasureFn());
    const int w = HbAdvances(QStringLiteral("W")).at(0);
    ASSERT_EQ(l1.chars.size(), 12u);
    // The width starts with a margin of 4 pixels on each side.
    int expectWidth = 2 * 4;
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(l1.chars[i].advance, Px(w, one.m_sizes[i], em), 1) << one.m_sizes[i];
        expectWidth += Px(w, one.m_sizes[i], em);
    }
    // The layout also sets the frame's width. Each of the twelve advances may be off by one pixel,
    // so their sum may be off by 12.
    EXPECT_NEAR(one.m_width, expectWidth, 12);

    // Kind 2: a proportional text wraps where hb-shape's advances fill the line.
    const QString text = QStringLiteral("Typography wraps where widths say");
    CPreview1SizeMultiCodeWaku multi;
    multi.m_faceName = kMinchoFamily;
    multi.m_bFixed = true;
    multi.m_pointSize = 24;
    // The two margins of 4 pixels leave a line of exactly 200 pixels, the limit used in the
    // wrapping below.
    multi.SetRect(QRect(0, 0, 2 * 4 + 200, 400));
    for (QChar c : text)
        multi.m_chars.push_back({c.unicode(), 0, 0});
    const KvPreviewLayout l2 = LayoutMultiCode(multi, faces.MeasureFn());
    // Kerning and proportional metrics are turned off so that each advance is the character's own
    // width, as the frame places characters one by one.
    const std::vector<int> adv = HbAdvances(text, {QStringLiteral("--features=-kern,-palt")});
    // The loop uses one index for both text and advances, so a ligature, which joins characters
    // into one glyph, would shift the rest.
    ASSERT_EQ(adv.size(), size_t(text.size()));
    int pos = 0, line = 0;
    size_t placed = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int a = Px(adv[size_t(i)], 24, em);
        // A character that ends exactly at 200 still fits: at 190 an advance of 10 stays and one
        // of 11 wraps. A character at the start of a line stays there even if it is too wide, so
        // no line is left empty.
        if (pos != 0 && 200 < pos + a) {
            pos = 0;
            ++line;
        }
        ASSERT_LT(placed, l2.chars.size());
        // The allowed difference grows along the text because rounding differences add up, from 1
        // pixel at the start to 5 at the last character.
        EXPECT_NEAR(l2.chars[placed].x, 4 + pos, 1 + i / 8) << i;
        EXPECT_EQ(l2.chars[placed].y, l2.chars[0].y + line * l2.chars[0].line) << i;
        pos += a;
        ++placed;
    }

    // A vertical frame draws the glyphs 'vert' gives.
    const QString vtext = QString::fromUtf16(u"「ー。」");
    const std::vector<uint32_t> vert = HbGlyphs(vtext, {QStringLiteral("--features=vert")});
    CPreview1SizeMultiCodeWaku column;
    column.m_faceName = kMinchoFamily;
    column.m_bVertical = true;
    ASSERT_EQ(vert.size(), 4u);
    int i = 0;
    for (QChar c : vtext)
        EXPECT_EQ(faces.GlyphOf(column, c.unicode(), 0), vert[size_t(i++)]);
    column.m_bVertical = false;
    // The horizontal frame must give another glyph for the opening bracket, which proves that the
    // vertical flag really changes the choice.
    EXPECT_NE(faces.GlyphOf(column, 0x300C, 0), vert[0]);

    // Something is drawn, inside the frame.
    QImage image(300, 300, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is painted white before the dark ones are
    // counted.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The frame is made as large as the image, and the layout is computed again for the new
    // rectangle because the earlier one wrapped at 200 pixels.
    multi.SetRect(QRect(0, 0, 300, 300));
    faces.Draw(painter, multi, LayoutMultiCode(multi, faces.MeasureFn()), image.rect());
    painter.end();
    int dark = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
}

} // namespace

// The drawing-tool commands: the rules on the tool fields (repeat flag, remembered
// tool, the shape styles reset, selections kept or cleared), the enabling and ticking
// of every command in the states that matter (an open contour, one contour, a flat
// selection), and, in the running shell on a real font, menu and toolbar commands
// switching the tool of the active edit window and ticking it, the palettes' choices,
// and the thick-pen window opened with the thick pencil, showing the stored entry and
// storing the chosen one.

#include "commands/toolcommands.h"
#include "editview/thickpenwnd.h"
#include "editview/tooltable.h"
#include "framework/commandids.h"
#include "framework/miniframecaption.h"

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/toolbarset.h"

#include "shellfixture.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "require.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace kvtoolcmd;

using pointlists::Pt;
using pointlists::Square;

// ApplyToolCommand works on a bare CCharData, so the rules can be checked here without a window.
// The flag goes 0, 1, 1 over three choices of the on-curve tool: entering a tool clears it, and
// choosing the active tool again sets it.
TEST(ToolCommandRules, TheRepeatFlagFollowsTheToolChosenAgain)
{
    // A fresh record starts on the select tool, so the first on-curve command is a change of tool
    // and not yet a repeat.
    CCharData c;
    ApplyToolCommand(c, kOnCurvePoint, false);
    EXPECT_EQ(c.m_nToolMode, kToolOnCurvePoint);
    EXPECT_EQ(c.m_bToolRepeat, 0);
    EXPECT_TRUE(ApplyToolCommand(c, kOnCurvePoint, false).unselectAll);
    EXPECT_EQ(c.m_bToolRepeat, 1);
    ApplyToolCommand(c, kOnCurvePoint, false);
    EXPECT_EQ(c.m_bToolRepeat, 1) << "a third time keeps it";
    ApplyToolCommand(c, kLine, false);
    EXPECT_EQ(c.m_bToolRepeat, 0) << "another plain tool clears it";
    // Two calls are needed: the first only enters the tool, and the second is the repeat that
    // would set the flag for the on-curve tool.
    ApplyToolCommand(c, kOffCurvePoint, false);
    ApplyToolCommand(c, kOffCurvePoint, false);
    EXPECT_EQ(c.m_bToolRepeat, 0) << "the off-curve tool never keeps it";
}

// The rectangle is already the active tool, so the reset is shown to come from the command itself
// and not from a change of tool. The two styles start at different values, 7 and 5, to show that
// each command clears its own field.
TEST(ToolCommandRules, TheRectangleCommandResetsItsStyleEvenWhenActive)
{
    CCharData c;
    c.m_nToolMode = kToolRectangle;
    c.m_bShapeDirectionChosen = 1;
    c.m_nRectStyle = 7;
    c.m_nEllipseStyle = 5;
    ApplyToolCommand(c, kRectangle, false);
    EXPECT_EQ(c.m_bShapeDirectionChosen, 0);
    EXPECT_EQ(c.m_nRectStyle, 0);
    EXPECT_EQ(c.m_nEllipseStyle, 5) << "the ellipse keeps its own";
    ApplyToolCommand(c, kEllipse, false);
    EXPECT_EQ(c.m_nEllipseStyle, 0);

    // ShapeDirectionOfCommand answers through a pointer to member, so one caller can store a style
    // in either shape's field. The start values nullptr and -1 differ from the expected answers,
    // so a call that fills in nothing is noticed.
    int32_t CCharData::*field = nullptr;
    int32_t style = -1;
    // The style can't be had by subtracting a base from the id: 32877 gives 7, while 32875, used
    // in the shell test below, gives 3.
    ASSERT_TRUE(ShapeDirectionOfCommand(32877, field, style));
    EXPECT_EQ(field, &CCharData::m_nRectStyle);
    EXPECT_EQ(style, 7);
    ASSERT_TRUE(ShapeDirectionOfCommand(32886, field, style));
    EXPECT_EQ(field, &CCharData::m_nEllipseStyle);
    EXPECT_EQ(style, 2);
    // For an id that is no direction command only the false return counts; the two outputs are not
    // looked at.
    EXPECT_FALSE(ShapeDirectionOfCommand(32773, field, style));
}

// The remembered tool is written when a temporary tool is entered from a lasting one. Here the
// pencil survives guide line, measure, guide line and scroll, since each of those later steps
// starts from a temporary tool.
TEST(ToolCommandRules, TemporaryToolsRememberTheToolBeforeThem)
{
    CCharData c;
    c.m_nToolMode = kToolPencil;
    ApplyToolCommand(c, kGuideLine, false);
    EXPECT_EQ(c.m_nToolMode, kToolGuideLine);
    EXPECT_EQ(c.m_nPrevToolMode, kToolPencil);
    // From the measure the guide-line tool leaves the remembered tool alone, and back.
    ApplyToolCommand(c, kMeasure, false);
    EXPECT_EQ(c.m_nPrevToolMode, kToolPencil);
    ApplyToolCommand(c, kGuideLine, false);
    EXPECT_EQ(c.m_nPrevToolMode, kToolPencil);
    // The guide line was entered from the measure just above, so this is its second choice in a
    // row and sets the repeat flag.
    ApplyToolCommand(c, kGuideLine, false);
    EXPECT_EQ(c.m_bToolRepeat, 1);
    ApplyToolCommand(c, kScroll, false);
    EXPECT_EQ(c.m_nToolMode, kToolScroll);
    EXPECT_EQ(c.m_nPrevToolMode, kToolPencil);
    // The tool is written straight into the field, so m_nPrevToolMode still holds the pencil. The
    // knife found there afterwards can then only come from the scroll command.
    c.m_nToolMode = kToolKnife;
    EXPECT_FALSE(ApplyToolCommand(c, kScroll, false).unselectAll) << "the selection stays";
    EXPECT_EQ(c.m_nPrevToolMode, kToolKnife);
}

// Nine pairs are run: the zoom tool with all three commands, and the other three tools with the
// two commands that are not their own.
TEST(ToolCommandRules, ATemporaryToolEnteredFromAnotherKeepsTheToolThatOneRemembers)
{
    for (const int32_t from : {kToolGuideLine, kToolMeasure, kToolZoom, kToolScroll}) {
        for (const int id : {kGuideLine, kMeasure, kScroll}) {
            // Choosing the active tool again is the repeat case, with other results: the guide
            // line would then set m_bToolRepeat to 1.
            if (ToolModeOfCommand(id) == from)
                continue;
            SCOPED_TRACE(testing::Message() << "from " << from << " by " << id);
            CCharData c;
            c.m_nToolMode = from;
            // The knife is neither the tool left nor the one entered, so a command that overwrites
            // the remembered tool with either is caught.
            c.m_nPrevToolMode = kToolKnife;
            EXPECT_TRUE(ApplyToolCommand(c, id, false).changed);
            EXPECT_EQ(c.m_nToolMode, ToolModeOfCommand(id));
            EXPECT_EQ(c.m_nPrevToolMode, kToolKnife);
            EXPECT_EQ(c.m_bToolRepeat, 0);
        }
    }
}

TEST(ToolCommandRules, TheTemporaryToolsAreTheGuideLineMeasureZoomAndScroll)
{
    // Both ends of the loop go past the usual modes, so IsTemporaryTool must also answer for -1
    // and for kToolModeCount itself.
    for (int32_t mode = -1; mode <= kToolModeCount; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(IsTemporaryTool(mode),
                  mode == kToolGuideLine || mode == kToolMeasure || mode == kToolZoom || mode == kToolScroll);
    }
}

// The steps build on one another: each command finds the tool and repeat flag left by the one
// before, so their order can't be changed freely.
TEST(ToolCommandRules, SelectLassoAndAlignmentKeepTheSelection)
{
    CCharData c;
    c.m_nToolMode = kToolLine;
    c.m_bToolRepeat = 1;
    EXPECT_FALSE(ApplyToolCommand(c, kSelect, true).unselectAll);
    EXPECT_EQ(c.m_nToolMode, kToolSelect);
    EXPECT_EQ(c.m_bToolRepeat, 1) << "select leaves the repeat flag";
    EXPECT_FALSE(ApplyToolCommand(c, kLasso, true).unselectAll);
    EXPECT_EQ(c.m_bToolRepeat, 0);
    // Unlike the lasso, the cut-select tool drops the selection when it is entered from another
    // tool. The next line finds it already active, which is why the same call then gives the
    // opposite answer.
    EXPECT_TRUE(ApplyToolCommand(c, kCutSelect, true).unselectAll);
    EXPECT_FALSE(ApplyToolCommand(c, kCutSelect, true).unselectAll) << "chosen again: the selection stays";
    // Alignment only with a selected point.
    c.m_nToolMode = kToolSelect;
    // The third argument tells whether a point is selected. With false, the alignment command must
    // leave the tool alone and report no change.
    EXPECT_FALSE(ApplyToolCommand(c, kAlignVertical, false).changed);
    EXPECT_EQ(c.m_nToolMode, kToolSelect);
    const KvToolSwitch s = ApplyToolCommand(c, kAlignVertical, true);
    // invalidateBox comes without unselectAll: alignment has to keep the very selection it needs
    // to stay enabled.
    EXPECT_TRUE(s.invalidateBox);
    EXPECT_FALSE(s.unselectAll);
    EXPECT_EQ(c.m_nToolMode, kToolAlignVertical);
}

TEST(ToolCommandRules, EnablingFollowsWhatEachToolCanActOn)
{
    CCharData c;
    CViewData v;
    // The selection is worked out afresh at each call, so flags changed on the points count at the
    // next update. The record is captured by reference because ToolCommandUpdate may also change
    // it, as the last step of this test shows.
    auto update = [&](int id) { return ToolCommandUpdate(c, v, id, KvSelectionOps::HasSelectedPoints(c.m_arrPoints)); };

    // One closed contour.
    c.m_arrPoints = Square(0, 0, 100, 100);
    c.m_bContourClosed = 1;
    for (int id : {kSelect, kOnCurvePoint, kRectangle, kEllipse, kLine, kPolygon, kPencil, kThickPencil,
                   kInsertOnCurvePoint, kInsertOffCurvePoint, kGuideLine, kMeasure, kEraser, kScroll, kLasso,
                   kCutSelect, kKnife})
        EXPECT_TRUE(update(id).enabled) << id;
    // The off-curve tool is the reverse of most others here: it is enabled only while a contour is
    // being drawn.
    EXPECT_FALSE(update(kOffCurvePoint).enabled);
    EXPECT_FALSE(update(kGlue).enabled) << "one contour";
    EXPECT_TRUE(update(kSelect).checked);
    EXPECT_FALSE(update(kLine).checked);

    // A second contour being drawn.
    c.m_arrPoints.push_back(Pt(200, 200, 0x0101));
    // The list of points and m_bContourClosed have to be changed together, as they describe the
    // same state: four points of a finished square, then one point of an unfinished contour.
    c.m_bContourClosed = 0;
    for (int id : {kSelect, kLasso, kCutSelect, kRectangle, kEllipse, kThickPencil, kInsertOnCurvePoint, kEraser,
                   kKnife, kGlue})
        EXPECT_FALSE(update(id).enabled) << id;
    EXPECT_TRUE(update(kOffCurvePoint).enabled);
    // Ending the second contour takes both the 0x0200 flag on its last point and the closed flag.
    // Glue then goes from disabled to enabled with no point added.
    c.m_arrPoints.back().flags |= 0x0200;
    c.m_bContourClosed = 1;
    EXPECT_TRUE(update(kGlue).enabled) << "two contours";

    // Rotation needs a box with extent both ways.
    v.m_bSelBoxValid = 1;
    // The box is 100 wide but 50 - 50 = 0 high, so there is nothing to rotate. Raising the top to
    // 60 gives it a height of 10.
    v.m_nSelLeft = 0, v.m_nSelRight = 100, v.m_nSelBottom = 50, v.m_nSelTop = 50;
    EXPECT_FALSE(update(kRotateSkew).enabled);
    v.m_nSelTop = 60;
    EXPECT_TRUE(update(kRotateSkew).enabled);

    // Alignment: with a selection from the select tool; its own tool ticked; the
    // selection gone, the next update returns to select.
    EXPECT_FALSE(update(kAlignVertical).enabled);
    c.m_arrPoints[0].flags |= kPointSelected;
    EXPECT_TRUE(update(kAlignVertical).enabled);
    EXPECT_FALSE(update(kAlignVertical).checked);
    // The same selection is not enough under the line tool; the active tool must be select or one
    // of the alignments.
    c.m_nToolMode = kToolLine;
    EXPECT_FALSE(update(kAlignHorizontal).enabled);
    c.m_nToolMode = kToolAlignVertical;
    EXPECT_TRUE(update(kAlignVertical).checked);
    EXPECT_TRUE(update(kAlignHorizontal).enabled) << "from the other alignment";
    c.m_arrPoints[0].flags &= uint16_t(~kPointSelected);
    // An update is not a pure query: this one also puts the tool back to select. The result is
    // kept from a single call, since a second call would already find the select tool active.
    const KvToolUpdate gone = update(kAlignVertical);
    EXPECT_FALSE(gone.enabled);
    EXPECT_FALSE(gone.checked);
    EXPECT_EQ(c.m_nToolMode, kToolSelect);
}

// In the running shell: the active edit window of IPA Gothic.
class ToolCommandsShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
        m_shell = std::make_unique<shelltest::Shell>();
        ASSERT_NE(m_shell->OpenIpag(), nullptr);
        shelltest::Shell::Settle();
        ASSERT_NE(m_shell->Active(), nullptr);
        m_view = m_shell->frame->ActiveOutlineView();
        ASSERT_NE(m_view, nullptr);
    }
    // Resetting an empty pointer does nothing, so this also works when SetUp stops before the
    // shell is made.
    void TearDown() override { m_shell.reset(); }

    QAction* Action(int id) { return m_shell->app.Commands().Action(id); }
    // Ticks and enabling are read from the actions, so tests call this after a command and before
    // they look at an action.
    void Update() { m_shell->app.Commands().UpdateActions(); }

    std::unique_ptr<shelltest::Shell> m_shell;
    // Borrowed from the shell's frame and not owned here; it must not be used once m_shell is
    // reset.
    CKanvelView* m_view = nullptr;
};

TEST_F(ToolCommandsShell, CommandsSwitchTheActiveWindowsToolAndTickIt)
{
    CCharData& c = m_view->CurrentChar();
    // The points start out selected, so the count of 0 after the loop shows that tools in the list
    // cleared them.
    c.m_arrPoints = Square(100, 100, 900, 900, kPointSelected);
    c.m_bContourClosed = 1;
    // The off-curve and glue tools are left out because a single closed contour disables them. The
    // pencil is left out because it serves as the action that must stay unticked. Select comes
    // last, as the cursor check after the loop expects it to be active.
    for (int id : {kOnCurvePoint, kRectangle, kEllipse, kLine, kPolygon, kInsertOnCurvePoint, kGuideLine, kMeasure,
                   kEraser, kKnife, kScroll, kLasso, kCutSelect, kSelect}) {
        ASSERT_TRUE(CommandRouter().Execute(id)) << id;
        EXPECT_EQ(c.m_nToolMode, ToolModeOfCommand(id)) << id;
        Update();
        QAction* action = Action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(action->isChecked()) << id;
        EXPECT_TRUE(action->isEnabled()) << id;
        EXPECT_FALSE(Action(kPencil)->isChecked()) << id;
    }
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(c.m_arrPoints), 0) << "the plain tools cleared the selection";
    EXPECT_EQ(m_view->CursorId(), 387) << "the select tool's cursor";

    // The toolbar's button is the same action.
    QToolBar* draw = m_shell->frame->ToolBar(kvcmd::kIdwDrawToolBar1);
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(draw->actions().contains(Action(kLine)));
    // Triggering the action instead of calling the router checks the link from the toolbar's
    // action to the command.
    Action(kLine)->trigger();
    EXPECT_EQ(c.m_nToolMode, kToolLine);
    EXPECT_EQ(m_view->CursorId(), 264);

    // A palette button fixes the next rectangle's winding and shape.
    ASSERT_TRUE(CommandRouter().Execute(kRectangle));
    // The palette command must follow the rectangle command, which sets the direction and style
    // back to 0 and would wipe out this choice.
    ASSERT_TRUE(CommandRouter().Execute(32875));   // counter-clockwise square
    EXPECT_EQ(c.m_bShapeDirectionChosen, 1);
    EXPECT_EQ(c.m_nRectStyle, 3);
    EXPECT_EQ(c.m_nToolMode, kToolRectangle);
    // The drag is 300 by 100 font units, deliberately uneven, so a square can only come from the
    // chosen style. Mouse events need device pixels, so the checks compare the new points with
    // each other and not with exact coordinates.
    const QPoint a = m_view->Mapping().FontToDevice(1200, 200), b = m_view->Mapping().FontToDevice(1500, 300);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, a);
    QTest::mouseMove(m_view->viewport(), b);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, b);
    // Four points of the old square and four new ones; the new contour therefore begins at index
    // 4.
    ASSERT_EQ(c.m_arrPoints.size(), 8u);
    const CGlyphPoint& p1 = c.m_arrPoints[4];
    const CGlyphPoint& p2 = c.m_arrPoints[5];
    EXPECT_EQ(p2.y, p1.y) << "counter-clockwise: along the bottom first";
    EXPECT_EQ(c.m_arrPoints[6].x - p1.x, c.m_arrPoints[6].y - p1.y) << "a square";
}

TEST_F(ToolCommandsShell, TheThickPencilOpensItsWindowWithTheStoredEntryAndStoresTheChoice)
{
    // Without this, an entry stored by an earlier run would decide which one the window shows at
    // first use.
    RegDeleteSection(QStringLiteral("SetThickPenWnd"));
    QWidget* frame = m_shell->frame;
    EXPECT_EQ(GetPenThickness(frame), -1) << "no window yet";
    ASSERT_TRUE(CommandRouter().Execute(kThickPencil));
    EXPECT_EQ(m_view->CurrentChar().m_nToolMode, kToolThickPencil);
    CSetThickPenWnd* wnd = FindThickPenWnd(frame);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("太鉛筆の設定"));
    // Its own mini frame: no window manager's frame (which may carry a minimise
    // button that takes the program away with a tool window), a caption wide enough
    // for its title beside the close button, and 30 pixels below it.
    EXPECT_TRUE(wnd->windowFlags().testFlag(Qt::FramelessWindowHint));
    const auto* caption = wnd->findChild<KvMiniFrameCaption*>();
    ASSERT_NE(caption, nullptr);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(KvMiniFrameCaption::Height() - 5);
    // The width must hold the title, measured at the caption's text size, plus one caption height
    // for the close button.
    EXPECT_GE(wnd->width(), QFontMetrics(captionFont).horizontalAdvance(wnd->windowTitle()) + KvMiniFrameCaption::Height());
    EXPECT_EQ(wnd->height(), 30 + KvMiniFrameCaption::Height());
    EXPECT_EQ(wnd->List()->count(), 7);
    EXPECT_EQ(wnd->List()->currentText(), QStringLiteral("中")) << "first use";
    // The thickness is the index in the list: 中 is the fourth entry, so 3.
    EXPECT_EQ(GetPenThickness(frame), 3);
    wnd->List()->setCurrentIndex(6);
    EXPECT_EQ(GetPenThickness(frame), 6) << "the frame reads the choice";

    // Another tool hides the window at the next update; the thick pencil shows it.
    ASSERT_TRUE(CommandRouter().Execute(kPencil));
    Update();
    EXPECT_FALSE(wnd->isVisible());
    ASSERT_TRUE(CommandRouter().Execute(kThickPencil));
    Update();
    EXPECT_TRUE(wnd->isVisible());
    // The window is hidden and shown, not made anew, so wnd and caption stay valid until the
    // delete below.
    EXPECT_EQ(FindThickPenWnd(frame), wnd) << "made once";
    // Its caption's close button hides it; the thick pencil chosen again shows it.
    auto* close = caption->findChild<QToolButton*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(wnd->isVisible());
    ASSERT_TRUE(CommandRouter().Execute(kPencil));
    Update();
    ASSERT_TRUE(CommandRouter().Execute(kThickPencil));
    Update();
    EXPECT_TRUE(wnd->isVisible());

    // Gone with the frame, it stores the entry: the next window starts with 極太.
    delete wnd;
    // The destructor does the storing, so the settings can be read at once. The 6 is the index
    // chosen above.
    uint32_t stored = 0;
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("SetThickPenWnd"), QStringLiteral("PenSize"), stored));
    EXPECT_EQ(stored, 6u);
    QString pos;
    EXPECT_TRUE(RegReadString(QStringLiteral("SetThickPenWnd"), QStringLiteral("WindowPos"), pos));
    // Only the form of the position is checked, since the place itself depends on the screen the
    // test runs on.
    EXPECT_TRUE(ParseThickPenWindowPos(pos).has_value()) << pos.toStdString();
    OpenThickPenWnd(frame);
    ASSERT_NE(FindThickPenWnd(frame), nullptr);
    EXPECT_EQ(FindThickPenWnd(frame)->List()->currentText(), QStringLiteral("極太"));
    // An entry that is no entry of the list is not trusted.
    RegWriteDWORD(QStringLiteral("SetThickPenWnd"), QStringLiteral("PenSize"), 99);
    // The list has entries 0 to 6, so 99 falls back to the default.
    EXPECT_EQ(StoredThickPenEntry(), kThickPenDefaultEntry);
}

TEST(ThickPenWnd, ThePositionIsParsedAndKeptOnTheScreen)
{
    EXPECT_EQ(ParseThickPenWindowPos(QStringLiteral("50,260")), QPoint(50, 260));
    // Spaces around the numbers and negative positions are accepted; a missing or non-numeric part
    // gives an empty optional.
    EXPECT_EQ(ParseThickPenWindowPos(QStringLiteral(" -5 , 7")), QPoint(-5, 7));
    EXPECT_FALSE(ParseThickPenWindowPos(QStringLiteral("50")));
    EXPECT_FALSE(ParseThickPenWindowPos(QStringLiteral("x,1")));
    EXPECT_FALSE(ParseThickPenWindowPos(QString()));
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(116, 50);
    EXPECT_EQ(KeepThickPenWndOnScreen({100, 100}, size, screen), QPoint(100, 100));
    // 1900 + 116 and 1070 + 50 pass the right and bottom edges, so the corner moves back to 1804,
    // 1030.
    EXPECT_EQ(KeepThickPenWndOnScreen({1900, 1070}, size, screen), QPoint(1920 - 116, 1080 - 50));
    EXPECT_EQ(KeepThickPenWndOnScreen({-30, -1}, size, screen), QPoint(0, 0));
    // The order matters beyond display: the stored PenSize is an index into this list, so moving a
    // name would change what saved settings mean.
    EXPECT_EQ(ThickPenEntryNames(), (QStringList{"極細", "中細", "細", "中", "太", "中太", "極太"}));
}

} // namespace

// Ctrl+Z undoes in the edit window also right after a click on a tool button.
TEST_F(ToolCommandsShell, CtrlZUndoesRightAfterAToolButtonClick)
{
    m_shell->app.Commands().WatchApplicationEvents();
    m_shell->frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_shell->frame));
    m_view->setFocus();
    CCharData& c = m_view->CurrentChar();
    const size_t before = c.m_arrPoints.size();
    ASSERT_GT(before, 0u);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditSelectAll));
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditDelete));
    shelltest::Shell::Settle();
    // The record is fetched again after the delete instead of being read through the earlier
    // reference.
    ASSERT_EQ(m_view->CurrentChar().m_arrPoints.size(), 0u);
    QToolButton* line = nullptr;
    for (QToolButton* b : m_shell->frame->findChildren<QToolButton*>())
        if (b->defaultAction() == Action(kLine) && b->isVisible())
            line = b;
    ASSERT_NE(line, nullptr);
    // A real click is needed here, since triggering the action would not touch the keyboard focus,
    // which is what this test is about.
    QTest::mouseClick(line, Qt::LeftButton);
    shelltest::Shell::Settle();
    EXPECT_EQ(m_view->CurrentChar().m_nToolMode, kToolLine);
    // The key goes to whichever widget holds the focus after the click. Sending it straight to the
    // view would pass even if the button had taken the focus.
    QWidget* focus = m_shell->frame->focusWidget();
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    shelltest::Shell::Settle();
    EXPECT_EQ(m_view->CurrentChar().m_arrPoints.size(), before)
        << "focus on " << (focus ? focus->metaObject()->className() : "nothing");
}

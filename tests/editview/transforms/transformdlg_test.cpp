// The selection transforms typed into dialogs: the dialogs' reading and writing of
// their fields (angles in their shortest form, full-width digits, range checks with
// their messages, the rotation fold in constant time), the steps each command
// applies to an editing state, and the view's six commands driven offscreen through
// their real dialogs with QTest: presets from the document, values stored back, the
// transform applied with one undo step, refusals that keep the dialog open.

#include "editview/transformdlg.h"
#include "editview/transformdlglogic.h"

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "framework/floatspinbutton.h"

#include "fakehost.h"
#include "pointlists.h"
#include "require.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Flags of a selected on-curve point. The contour-start and contour-end flags are ORed in
// separately for the first and last point of an outline.
constexpr uint16_t kSelOn = kPointOnCurve | kPointSelected;

// A square contour 0..100 by 0..50, every point selected, box valid, centre (50, 25).
void SelectedRectangle(CViewData& view)
{
    // The order matters because tests address corners by index: 0 bottom-left, 1 top-left, 2
    // top-right, 3 bottom-right, with y growing upward.
    view.m_charData.m_arrPoints = {pointlists::Pt(0, 0, kSelOn | kPointContourStart), pointlists::Pt(0, 50, kSelOn),
                                   pointlists::Pt(100, 50, kSelOn), pointlists::Pt(100, 0, kSelOn | kPointContourEnd)};
    // Besides the box, this puts the transform centre back at (50, 25). Tests call the helper
    // again in mid-run to undo the drift left by earlier moves.
    KvSelectionEditor(view).UpdateSelectionBox(true);
}

// Copies out the coordinates and drops the flags, so a list taken before a command stays a valid
// snapshot to compare with afterwards.
std::vector<QPoint> Positions(const CViewData& view)
{
    std::vector<QPoint> out;
    for (const CGlyphPoint& p : view.m_charData.m_arrPoints)
        out.emplace_back(p.x, p.y);
    return out;
}

}   // namespace

// --- Fields -----------------------------------------------------------------------------------

TEST(TransformDialogFields, AnglesAreShownInTheirShortestFormAndReadAsTyped)
{
    // Up to three decimals are kept (12.345) and trailing zeros are dropped. 0.0005 is too small
    // to show and becomes a plain 0.
    const std::pair<double, const char*> shown[] = {
        {12.5, "12.5"}, {30, "30"}, {0.125, "0.125"}, {0.0005, "0"}, {12.345, "12.345"},
        {1.25, "1.25"}, {-12.5, "-12.5"}, {-45, "-45"}, {360, "360"},
    };
    for (const auto& [angle, text] : shown)
        EXPECT_EQ(FormatDialogAngle(angle), QString::fromLatin1(text)) << angle;

    // Reading takes the leading number and ignores what follows, so "12.5度" gives 12.5 and "0x10"
    // stops at the x with 0. Text without a leading number, and the word "inf", give 0 rather than
    // an error.
    const std::pair<const char*, double> read[] = {
        {"30", 30},          {"３０", 30},       {"－１２．５", -12.5}, {"12.5度", 12.5}, {"  7", 7},
        {"abc", 0},          {"", 0},            {"-", 0},            {"inf", 0},        {"0x10", 0},
        {"89.001", 89.001},  {".5", 0.5},        {"1e2", 100},
    };
    // The table holds full-width characters, which are several bytes each in UTF-8; a Latin-1
    // conversion would split them into unrelated characters.
    for (const auto& [text, value] : read)
        EXPECT_DOUBLE_EQ(ParseDialogAngle(QString::fromUtf8(text)), value) << text;
    // A number too long to represent reads as no number rather than as infinity.
    EXPECT_EQ(ParseDialogAngle(QString(400, QLatin1Char('9'))), 0.0);
}

TEST(TransformDialogFields, RotationFoldsIntoItsRangeAtOnceAndSlantsStopAt89)
{
    // The fold keeps the sign and lands between -360 and 360: 725 - 720 = 5. A non-zero multiple
    // of 360 folds to a full turn and not to 0, which matters because a rotation by 360 counts as
    // a step while one by 0 does not.
    const std::pair<double, double> folds[] = {
        {725, 5}, {720, 360}, {360, 360}, {-360, -360}, {-725, -5}, {-720, -360}, {359.5, 359.5}, {0, 0}, {1080.5, 0.5},
    };
    for (const auto& [angle, folded] : folds)
        EXPECT_DOUBLE_EQ(FoldRotationAngle(angle), folded) << angle;
    // Far beyond where subtracting 360 changes anything: still folded, at once.
    for (double huge : {4.6e18, -4.6e18, 1e300, std::numeric_limits<double>::max()}) {
        // At 1e300 neighbouring doubles lie much further than 360 apart, so a loop that subtracts
        // full turns would never end. The exact remainder is not checked, just that it is finite
        // and within one turn.
        const double r = FoldRotationAngle(huge);
        EXPECT_TRUE(std::isfinite(r) && std::fabs(r) <= 360) << huge << " -> " << r;
    }
    // Not-a-number folds to 0, the angle for which the rotate step does nothing.
    EXPECT_EQ(FoldRotationAngle(std::numeric_limits<double>::quiet_NaN()), 0.0);

    // The limit itself is allowed on both sides. The tangent of an angle grows without bound
    // towards 90 degrees, so a slant has to stop short of it.
    EXPECT_TRUE(IsSlantAngleAllowed(89));
    EXPECT_TRUE(IsSlantAngleAllowed(-89));
    EXPECT_FALSE(IsSlantAngleAllowed(89.001));
    EXPECT_FALSE(IsSlantAngleAllowed(-89.5));
}

TEST(TransformDialogFields, IntegerFieldsRefuseWithTheValidationMessages)
{
    // One field reading: either value is set and message is empty, or value is empty and message
    // says why the text was refused.
    struct Case {
        const char* text;
        int lower, upper;
        bool isUnsigned;
        std::optional<int> value;
        const char* message;
    };
    // The message depends on the kind of failure. A 20-digit number is still an integer, so it
    // gets the range message although it overflows int; "1.5" is refused, not cut to 1. For an
    // unsigned field "-5" is told to be positive, whereas "0" parses and then fails the lower
    // limit of 1.
    const Case cases[] = {
        {"12", -3000, 3000, false, 12, ""},
        {" -3000 ", -3000, 3000, false, -3000, ""},
        {"+7", -3000, 3000, false, 7, ""},
        {"3001", -3000, 3000, false, {}, "-3000 から 3000 までの整数を入力してください。"},
        {"99999999999999999999", -32768, 32767, false, {}, "-32768 から 32767 までの整数を入力してください。"},
        {"abc", -3000, 3000, false, {}, "整数を入力してください。"},
        {"", -3000, 3000, false, {}, "整数を入力してください。"},
        {"1.5", -3000, 3000, false, {}, "整数を入力してください。"},
        {"0", 1, 10000, true, {}, "1 から 10000 までの整数を入力してください。"},
        {"-5", 1, 10000, true, {}, "正の整数を入力してください。"},
        {"10000", 1, 10000, true, 10000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const KvIntField f = ReadIntField(QString::fromUtf8(c.text), c.lower, c.upper, c.isUnsigned);
        // Two empty optionals compare equal, so this one line covers both the accepted and the
        // refused cases.
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.message, QString::fromUtf8(c.message));
    }
}

// --- The commands' steps ------------------------------------------------------------------------

TEST(TransformSteps, EachStepTransformsTheSelectionAboutTheCentre)
{
    CViewData view;
    SelectedRectangle(view);
    // Every number below is worked out from this centre, so the test stops here if it is wrong.
    ASSERT_EQ(view.m_nTransformCenterX, 50);

    // Relative move: points and centre by the offset.
    EXPECT_TRUE(ApplySelectionMove(view, 0, 10, -5));
    EXPECT_EQ(Positions(view)[0], QPoint(10, -5));
    EXPECT_EQ(view.m_nTransformCenterX, 60);
    // The selection box moves with the points: its left edge goes from 0 to 10.
    EXPECT_EQ(view.m_nSelLeft, 10);
    // Absolute move onto the centre itself: a zero move, still a step.
    const auto before = Positions(view);
    // An absolute move shifts by target minus centre. The centre now stands at (60, 20), after 50
    // + 10 and 25 - 5, so the shift is (0, 0).
    EXPECT_TRUE(ApplySelectionMove(view, 1, 60, 20));
    EXPECT_EQ(Positions(view), before);
    // Absolute move: the centre lands on the target, the points with it.
    EXPECT_TRUE(ApplySelectionMove(view, 1, 0, 0));
    EXPECT_EQ(view.m_nTransformCenterX, 0);
    EXPECT_EQ(view.m_nTransformCenterY, 0);
    // The shift is (0 - 60, 0 - 20), which takes point 0 from (10, -5) to (-50, -25).
    EXPECT_EQ(Positions(view)[0], QPoint(-50, -25));

    // A negligible angle does nothing; 360 runs (and changes nothing visible).
    SelectedRectangle(view);
    // A false result means that the points were left alone. The cutoff is a small tolerance and
    // not exact zero, as the 1e-12 on the next line shows.
    EXPECT_FALSE(ApplySelectionRotate(view, 0));
    EXPECT_FALSE(ApplySelectionSkewVertical(view, 1e-12));
    EXPECT_TRUE(ApplySelectionRotate(view, 360));
    // The full turn has to return the exact integers, because the quarter turn below starts from
    // these points without a reset.
    EXPECT_EQ(Positions(view)[2], QPoint(100, 50));
    EXPECT_TRUE(ApplySelectionRotate(view, 90));
    EXPECT_EQ(Positions(view)[2], QPoint(25, 75));   // (50, 25) from the centre turns to (-25, 50)
    EXPECT_EQ(view.m_nSelTop, 75);                   // the box follows

    SelectedRectangle(view);
    EXPECT_TRUE(ApplySelectionSkewHorizontal(view, 45));
    // The shift grows with the height above the centre: 50 - 25 = 25 units up at 45 degrees moves
    // the point 25 to the left.
    EXPECT_EQ(Positions(view)[1], QPoint(-25, 50));   // above the centre: to the left
    SelectedRectangle(view);
    EXPECT_TRUE(ApplySelectionSkewVertical(view, 45));
    // Point 2 lies 100 - 50 = 50 to the right of the centre, so at 45 degrees it rises by 50, from
    // 50 to 100.
    EXPECT_EQ(Positions(view)[2], QPoint(100, 100));  // right of the centre: upward

    // Scale: aspect mode 0 uses the overall percentage both ways.
    SelectedRectangle(view);
    // The separate 300s must be ignored here: x becomes 50 + 50 * 0.5 = 75, where 300 % would have
    // given 200.
    EXPECT_TRUE(ApplySelectionScale(view, 0, 50, 300, 300));
    EXPECT_EQ(Positions(view)[2], QPoint(75, 38));    // 12.5 rounds away from zero
    SelectedRectangle(view);
    // In mode 1 the overall 50 is the ignored value: x becomes 50 + 50 * 2 = 150, and y at 100 %
    // stays at 50.
    EXPECT_TRUE(ApplySelectionScale(view, 1, 50, 200, 100));
    EXPECT_EQ(Positions(view)[2], QPoint(150, 50));
    EXPECT_TRUE(ApplySelectionScale(view, 1, 100, 100, 100));   // 100 %: still a step
}

TEST(TransformSteps, TheCentreDialogPresetsTheMatchingReferencePoint)
{
    CViewData view;
    SelectedRectangle(view);
    // The choice is worked out by comparing the centre with the box. The reference points are
    // numbered in rows of three from the top-left corner, so 4 is the middle, 2 top-right and 6
    // bottom-left.
    EXPECT_EQ(CentreChoiceFor(view), 4);   // the middle of the box
    view.m_nTransformCenterX = 100;
    view.m_nTransformCenterY = 50;
    EXPECT_EQ(CentreChoiceFor(view), 2);   // top-right
    // Moving x alone off the box's left, middle and right positions is enough for no reference
    // point to match, although y still lies on the top edge.
    view.m_nTransformCenterX = 7;
    EXPECT_EQ(CentreChoiceFor(view), kCentreChoiceArbitrary);

    // The typed 999s must have no effect, since a reference choice takes its coordinates from the
    // box.
    ApplyCentreChoice(view, 6, 999, 999);   // bottom-left
    EXPECT_EQ(QPoint(view.m_nTransformCenterX, view.m_nTransformCenterY), QPoint(0, 0));
    // An arbitrary centre is taken as typed, and it may lie outside the box.
    ApplyCentreChoice(view, kCentreChoiceArbitrary, -12, 34);
    EXPECT_EQ(QPoint(view.m_nTransformCenterX, view.m_nTransformCenterY), QPoint(-12, 34));
    ApplyCentreChoice(view, -1, 1, 1);   // nothing chosen: the centre stays
    EXPECT_EQ(QPoint(view.m_nTransformCenterX, view.m_nTransformCenterY), QPoint(-12, 34));
}

// --- The view's commands through their dialogs ------------------------------------------------

namespace {

// Runs view commands on a one-square document. Run hands the real dialog to a script instead of
// waiting for a user; the script types and presses buttons, and the test then checks the
// document's kept values, the points, the centre and the undo position.
class ViewTransformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two tests call SetUp again inside a loop. That replaces the view and resets the points
        // and the undo position, but the values the document keeps from earlier dialogs survive.
        m_view = std::make_unique<CKanvelView>(m_doc, 0);
        SelectedRectangle(m_doc.m_arrViewData[0]);
        // Comes after the square is set up, so that the square is the starting state and the undo
        // position counts from 0.
        m_doc.ResetViewUndo(0);
    }

    CViewData& View() { return m_doc.m_arrViewData[0]; }

    // Runs a command; script fills the dialog (shown offscreen) and presses its
    // buttons. The runner returns what the dialog ended with.
    void Run(int commandId, std::function<void(QDialog&)> script)
    {
        // The runner stays in the view after Run returns, so it holds its own copy of the script.
        // The dialog is shown without a modal loop, which lets the script run straight through.
        m_view->SetTransformDialogRunner([script](QDialog& dialog) {
            dialog.show();
            script(dialog);
            // A dialog still visible here was neither accepted nor cancelled; rejecting it gives
            // the view a definite result to act on.
            if (dialog.isVisible())
                dialog.reject();   // a script that left it open cancels
            return dialog.result();
        });
        // True means that the command was handled, not that anything changed: a cancelled dialog
        // passes here too.
        ASSERT_TRUE(m_view->OnCommand(commandId));
    }

    // The dialogs name their widgets after decimal control ids, which is how the tests find them.
    // The result is null if there is no such edit.
    static QLineEdit* Edit(QDialog& d, int id) { return d.findChild<QLineEdit*>(QString::number(id)); }
    static void Type(QDialog& d, int id, const QString& text)
    {
        QLineEdit* edit = Edit(d, id);
        ASSERT_TRUE(edit) << id;
        // Clearing first makes the typed text replace the preset instead of being added to it.
        edit->clear();
        // Typed key by key; the edit filters what it is given. QTest spells only
        // ASCII as keys, so other characters come as key events with their text.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown,
                            Qt::NoModifier, QString(c));
            // The event goes directly to the edit, whichever widget has the focus, and is
            // processed before the call returns.
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    static void Press(QDialog& d, int id)
    {
        // Looked up by the common base class, so the same helper presses push buttons (1 applies,
        // 2 cancels) and radio buttons.
        auto* button = d.findChild<QAbstractButton*>(QString::number(id));
        ASSERT_TRUE(button) << id;
        // Near the left edge: a radio button reacts on its indicator and label only.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // The undo position equals the number of recorded steps as long as a test starts from a reset
    // and does not undo anything.
    int UndoSteps() { return View().m_nUndoPos; }

    // Members are destroyed in reverse order, so the view goes before the document it refers to,
    // and the host outlasts both.
    FakeHost m_host;
    CKanvelDoc m_doc;
    std::unique_ptr<CKanvelView> m_view;
};

}   // namespace

TEST_F(ViewTransformTest, RotatePresetsTheKeptAngleAndAppliesWithOneStep)
{
    m_doc.m_dSelRotateAngle = 12.5;
    QString shown;
    Run(kvcmd::kSelectionRotate, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("回転"));
        // Read before anything is typed, so that it holds the preset taken from the document's
        // 12.5.
        shown = Edit(d, 1086)->text();
        auto* spin = d.findChild<CFloatSpinButtonCtrl*>(QStringLiteral("1087"));
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->Upper(), 360);
        Type(d, 1086, QStringLiteral("４５０"));   // full-width, folded to 90
        Press(d, 1);
    });
    EXPECT_EQ(shown, QStringLiteral("12.5"));
    // The folded angle is what the document keeps, not the typed 450: 450 - 360 = 90.
    EXPECT_DOUBLE_EQ(m_doc.m_dSelRotateAngle, 90);
    EXPECT_EQ(Positions(View())[2], QPoint(25, 75));
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(View().m_charData.m_bModified);

    // 0: remembered, nothing else happens.
    Run(kvcmd::kSelectionRotate, [&](QDialog& d) {
        Type(d, 1086, QStringLiteral("0"));
        Press(d, 1);
    });
    // Pressing OK stores the angle even when the rotation itself is skipped, so the kept 90 gives
    // way to 0 while the undo position stays at 1.
    EXPECT_EQ(m_doc.m_dSelRotateAngle, 0);
    EXPECT_EQ(UndoSteps(), 1);

    // Cancel changes nothing, not even the kept angle.
    m_doc.m_dSelRotateAngle = 30;
    Run(kvcmd::kSelectionRotate, [&](QDialog& d) {
        Type(d, 1086, QStringLiteral("45"));
        Press(d, 2);
    });
    EXPECT_EQ(m_doc.m_dSelRotateAngle, 30);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(ViewTransformTest, SlantsRefuseAnglesBeyond89WithTheirMessage)
{
    struct Case {
        int command;
        const char* caption;
        // Points at the angle the document keeps for this command, so one loop can check both
        // slants. It stays valid across SetUp, which does not replace the document.
        double* kept;
        QPoint movedPoint;   // point 1 (0, 50) or point 3 (100, 0) after 45 degrees
        int index;
    };
    // Each row watches a point that its slant moves: (0, 50) lies 25 above the centre and goes 25
    // left, and (100, 0) lies 50 to its right and goes 50 up.
    const Case cases[] = {
        {kvcmd::kSelectionSkewHorizontal, "左右斜体変形", &m_doc.m_dSelSkewHorzAngle, QPoint(-25, 50), 1},
        {kvcmd::kSelectionSkewVertical, "上下斜体変形", &m_doc.m_dSelSkewVertAngle, QPoint(100, 50), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Without this reset the second slant would start from the already slanted square and from
        // an undo position of 1.
        SetUp();
        m_host.m_messages.clear();
        bool stayedOpen = false;
        Run(c.command, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption));
            Type(d, 1086, QStringLiteral("89.001"));
            Press(d, 1);
            // Noted inside the script, because by the time Run returns the second OK has closed
            // the dialog.
            stayedOpen = d.isVisible();
            Type(d, 1086, QStringLiteral("45"));
            Press(d, 1);
        });
        EXPECT_TRUE(stayedOpen);
        // Exactly one message: the 89.001 was refused once and the 45 passed without comment.
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("角度は-89～89で指定してください。"));
        EXPECT_EQ(*c.kept, 45);
        EXPECT_EQ(Positions(View())[size_t(c.index)], c.movedPoint);
        EXPECT_EQ(UndoSteps(), 1);
    }
}

TEST_F(ViewTransformTest, ScaleStoresTheOverallPercentBothWaysAndRefusesZero)
{
    m_host.m_messages.clear();
    bool separateShown = false, overallHidden = false;
    Run(kvcmd::kSelectionScale, [&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("1153"));
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), QStringLiteral("縦横比を変える"));
        // Child widgets report themselves visible only while their dialog is shown, so these
        // checks have to be made inside the script.
        EXPECT_TRUE(Edit(d, 1157)->isVisible());
        EXPECT_FALSE(Edit(d, 1159)->isVisible());
        combo->setCurrentIndex(1);
        separateShown = Edit(d, 1159)->isVisible() && Edit(d, 1160)->isVisible();
        overallHidden = !Edit(d, 1157)->isVisible();
        combo->setCurrentIndex(0);
        // 0 lies below the lower limit of 1, so OK has to leave the dialog open and the points
        // untouched until the 50 is entered.
        Type(d, 1157, QStringLiteral("0"));
        Press(d, 1);
        EXPECT_TRUE(d.isVisible());
        Type(d, 1157, QStringLiteral("50"));
        Press(d, 1);
    });
    EXPECT_TRUE(separateShown);
    EXPECT_TRUE(overallHidden);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("1 から 10000 までの整数を入力してください。"));
    EXPECT_EQ(m_doc.m_nSelScalePercent, 50);
    // With the aspect ratio kept, the overall percentage is also written to the separate fields,
    // which would then start from 50 in the other mode.
    EXPECT_EQ(m_doc.m_nSelScalePercentX, 50);
    EXPECT_EQ(m_doc.m_nSelScalePercentY, 50);
    EXPECT_EQ(Positions(View())[2], QPoint(75, 38));
    EXPECT_EQ(UndoSteps(), 1);
}

// The scale dialog opens on the percentage the aspect mode shows, its text selected: a
// number typed at once replaces it and Enter applies it.
TEST_F(ViewTransformTest, ScaleOpensOnItsPercentageForTypingAndEnter)
{
    struct Case {
        int aspectMode;
        int field;
        QPoint movedCorner;   // point 2, (100, 50) before, about the centre (50, 25)
    };
    // In mode 1 the typing reaches just the horizontal field: x becomes 50 + 50 * 0.5 = 75, and y
    // keeps its 100 % and stays at 50. Mode 0 shrinks both directions.
    for (const Case& c : {Case{0, 1157, QPoint(75, 38)}, Case{1, 1159, QPoint(75, 50)}}) {
        SCOPED_TRACE(c.aspectMode);
        SetUp();
        m_doc.m_nSelScaleAspectMode = c.aspectMode;
        // SetUp does not touch these. The first pass leaves 50 in them, and the second would then
        // open on 50 and prove nothing.
        m_doc.m_nSelScalePercent = m_doc.m_nSelScalePercentX = m_doc.m_nSelScalePercentY = 100;
        int result = -1;
        QString focused;
        // Does not use Run and Type, because Type clears the field. Here the keys go to whatever
        // has the focus: if the preset 100 were not selected, the 50 would be added to it, giving
        // for instance 10050, which is beyond the limit of 10000.
        m_view->SetTransformDialogRunner([&](QDialog& dialog) {
            dialog.show();
            // The dialog's own focus widget is asked for, which does not depend on the window
            // being the active one.
            QWidget* focus = dialog.focusWidget();
            focused = focus ? focus->objectName() : QString();
            if (focus) {
                QTest::keyClicks(focus, QStringLiteral("50"));
                QTest::keyClick(focus, Qt::Key_Return);
            }
            if (dialog.isVisible())
                dialog.reject();
            result = dialog.result();
            return result;
        });
        ASSERT_TRUE(m_view->OnCommand(kvcmd::kSelectionScale));
        EXPECT_EQ(focused, QString::number(c.field));
        EXPECT_EQ(result, int(QDialog::Accepted)) << "Enter did not apply";
        EXPECT_EQ(c.aspectMode == 0 ? m_doc.m_nSelScalePercent : m_doc.m_nSelScalePercentX, 50);
        EXPECT_EQ(Positions(View())[2], c.movedCorner);
    }
}

TEST_F(ViewTransformTest, MoveIsRelativeOrAbsoluteAndRefusesOffsetsBeyond3000)
{
    m_host.m_messages.clear();
    Run(kvcmd::kSelectionMove, [&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("1167"))->isChecked());
        Type(d, 1159, QStringLiteral("3001"));
        Press(d, 1);
        EXPECT_TRUE(d.isVisible());
        Type(d, 1159, QStringLiteral("10"));
        Type(d, 1160, QStringLiteral("-20"));
        Press(d, 1);
    });
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("-3000 から 3000 までの整数を入力してください。"));
    EXPECT_EQ(Positions(View())[0], QPoint(10, -20));
    // The centre travels with the selection: (50 + 10, 25 - 20) = (60, 5).
    EXPECT_EQ(QPoint(View().m_nTransformCenterX, View().m_nTransformCenterY), QPoint(60, 5));
    EXPECT_EQ(m_doc.m_nSelMoveX, 10);
    EXPECT_EQ(UndoSteps(), 1);

    // Absolute, with the presets of the last run: the centre goes to (0, 0).
    Run(kvcmd::kSelectionMove, [&](QDialog& d) {
        // The relative offset of the last run is offered again, since both move modes share these
        // two fields.
        EXPECT_EQ(Edit(d, 1159)->text(), QStringLiteral("10"));
        Press(d, 1168);
        Type(d, 1159, QStringLiteral("0"));
        Type(d, 1160, QStringLiteral("0"));
        Press(d, 1);
    });
    EXPECT_EQ(m_doc.m_nSelMoveMode, 1);
    EXPECT_EQ(QPoint(View().m_nTransformCenterX, View().m_nTransformCenterY), QPoint(0, 0));
    // The centre goes from (60, 5) to (0, 0), a shift of (-60, -5), which takes point 0 from (10,
    // -20) to (-50, -25).
    EXPECT_EQ(Positions(View())[0], QPoint(-50, -25));
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(ViewTransformTest, TheCentreCommandMovesTheCentreOnlyAndItsFieldsFollowTheChoice)
{
    bool readOnlyForReference = false, editableForArbitrary = false;
    int preset = -1;
    Run(kvcmd::kTransformCentre, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("変形中心"));
        // Ten radio buttons with consecutive ids: nine reference points and, last, the arbitrary
        // centre.
        for (int i = 0; i < 10; ++i) {
            if (d.findChild<QRadioButton*>(QString::number(1090 + i))->isChecked())
                preset = i;
        }
        // For a reference point the coordinates follow from the box, so the fields can be read but
        // not typed into; choosing the arbitrary centre unlocks them.
        readOnlyForReference = Edit(d, 1068)->isReadOnly() && Edit(d, 1069)->isReadOnly();
        Press(d, 1099);
        editableForArbitrary = !Edit(d, 1068)->isReadOnly();
        Type(d, 1068, QStringLiteral("-7"));
        Type(d, 1069, QStringLiteral("300"));
        Press(d, 1);
    });
    EXPECT_EQ(preset, 4);
    EXPECT_TRUE(readOnlyForReference);
    EXPECT_TRUE(editableForArbitrary);
    EXPECT_EQ(QPoint(View().m_nTransformCenterX, View().m_nTransformCenterY), QPoint(-7, 300));
    EXPECT_EQ(UndoSteps(), 0);   // nothing recorded
    EXPECT_FALSE(View().m_charData.m_bModified);

    Run(kvcmd::kTransformCentre, [&](QDialog& d) {
        Press(d, 1098);   // bottom-right
        Press(d, 1);
    });
    // The box is still 0..100 by 0..50, as moving the centre did not touch it, so its bottom-right
    // corner is (100, 0).
    EXPECT_EQ(QPoint(View().m_nTransformCenterX, View().m_nTransformCenterY), QPoint(100, 0));
}

TEST_F(ViewTransformTest, WithNothingSelectedAMoveStillMovesTheCentreAndRecords)
{
    // Deselects the points but leaves the transform centre at (50, 25), from where the move takes
    // x to 55.
    KvSelectionEditor(View()).ClearPointSelection();
    const auto before = Positions(View());
    Run(kvcmd::kSelectionMove, [&](QDialog& d) {
        Type(d, 1159, QStringLiteral("5"));
        Press(d, 1);
    });
    EXPECT_EQ(Positions(View()), before);
    EXPECT_EQ(View().m_nTransformCenterX, 55);
    EXPECT_EQ(UndoSteps(), 1);
    // The rotate command has to stay available without a selection too, so its enabled state is
    // asked for while no point is selected.
    KvCmdUI state(kvcmd::kSelectionRotate);
    EXPECT_TRUE(m_view->OnUpdate(state));
    EXPECT_TRUE(state.IsEnabled());
}

TEST(TransformDialogs, PicturesFollowTheScreenScaleClass)
{
    // Each class runs from its own limit up to just below the next: 191 still belongs to class 2,
    // and 192 begins class 3.
    EXPECT_EQ(ScreenScaleClass(96), 0);
    EXPECT_EQ(ScreenScaleClass(120), 1);
    EXPECT_EQ(ScreenScaleClass(144), 2);
    EXPECT_EQ(ScreenScaleClass(191), 2);
    EXPECT_EQ(ScreenScaleClass(192), 3);
    CSelectRangeRotateDlg rotate;
    CSelectRangeUpDownDlg upDown;
    CSelectRangeLeftRightDlg leftRight;
    CSelectRangeCenterDlg centre;
    EXPECT_EQ(rotate.PictureId(), 232);   // the offscreen screen has 96 dots per inch
    EXPECT_EQ(upDown.PictureId(), 233);
    EXPECT_EQ(leftRight.PictureId(), 234);
    EXPECT_EQ(centre.PictureId(), 231);
    // Checks that the picture was really loaded and not merely given an id.
    EXPECT_FALSE(rotate.findChild<QLabel*>(QStringLiteral("1375"))->pixmap().isNull());
    EXPECT_EQ(rotate.findChild<QPushButton*>(QStringLiteral("57670"))->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(rotate.findChild<QPushButton*>(QStringLiteral("2"))->text(), QStringLiteral("キャンセル"));
}

TEST(TransformCentreByMouse, ADoubleClickOnTheCentreInRotateModeOpensItsDialog)
{
    const QString ipaex = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(ipaex)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(ipaex));
    CViewData& view = doc.m_arrViewData[0];
    // A square from 100 to 700 both ways, which puts the transform centre at (400, 400), the spot
    // double-clicked below.
    view.m_charData.m_arrPoints = {pointlists::Pt(100, 100, kSelOn | kPointContourStart), pointlists::Pt(100, 700, kSelOn),
                                   pointlists::Pt(700, 700, kSelOn), pointlists::Pt(700, 100, kSelOn | kPointContourEnd)};
    KvSelectionEditor(view).UpdateSelectionBox(true);
    view.m_charData.m_nToolMode = kToolRotateSkew;
    doc.ResetViewUndo(0);
    CKanvelView window(doc, 0);
    window.resize(800, 700);
    window.show();
    // The click position comes from the window's mapping, so the window needs its size and has to
    // be on screen before the mouse is used.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QString opened;
    window.SetTransformDialogRunner([&](QDialog& d) {
        opened = d.windowTitle();
        return int(QDialog::Rejected);
    });
    // The click goes to the viewport in device pixels, so the centre's font coordinates are
    // converted first.
    QTest::mouseDClick(window.viewport(), Qt::LeftButton, {}, window.Mapping().FontToDevice(400, 400));
    // The title stays empty if no dialog was opened, so this fails both for a missed click and for
    // the wrong dialog.
    EXPECT_EQ(opened, QStringLiteral("変形中心"));
    EXPECT_EQ(view.m_nUndoPos, 0);
}

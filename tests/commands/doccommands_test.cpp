// The document's edit commands: the outline operations behind delete and delete
// contour (against a point-at-a-time reference of the same rules, and the contour
// shapes they must leave), the commands on an edit window given by a fake (one
// undo step per edit, floating pieces, undo and redo with the advance width), and
// the commands in the running shell: enabling with no font, with a font but no
// active edit window, with and without a selection, and delete, undo and redo through
// the command router.

#include "commands/doccommands.h"
#include "editview/selectionops.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/exceptions.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include "shellfixture.h"
#include "commandtestutil.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace {

using commandtest::ExpectWellFormed;
using commandtest::Glyph;
using commandtest::kOn;
using commandtest::kSel;

// The delete rules applied one selected point at a time, from the last to the first,
// exactly as they read.
std::vector<CGlyphPoint> DeleteOneByOne(std::vector<CGlyphPoint> points)
{
    // The start rotation comes first, because the rules below treat a selected start as one with
    // no unselected on-curve point to hand over to. The rotation is done by the library's own
    // helper, so its result is pinned by the worked cases in KeepsContoursWellFormed and not by
    // this reference.
    MoveSelectedContourStarts(points);
    // Walking from the end means that erasing point i leaves the indexes still to be visited
    // unchanged. An empty outline starts at -1 and skips the loop.
    for (int i = int(points.size()) - 1; i >= 0;) {
        if (points[size_t(i)].flags & kPointSelected) {
            // The scan begins at i itself, so a selected start finds itself. Without a start flag,
            // the contour is taken to begin at index 0.
            int s = 0;
            for (int j = i; j >= 0; --j) {
                if (points[size_t(j)].IsContourStart()) {
                    s = j;
                    break;
                }
            }
            // A contour still being drawn has no end flag; it then runs to the last point of the
            // outline.
            int e = int(points.size()) - 1;
            for (int j = i; j < int(points.size()); ++j) {
                if (points[size_t(j)].IsContourEnd()) {
                    e = j;
                    break;
                }
            }
            // e - s is one less than the point count, so this asks for at least four points. With
            // four, e - s is 3 and three points remain; with three, e - s is 2 and the whole
            // contour goes.
            if (e - s >= 3) {
                // The flags must be handed on before the erase, while i + 1 and i - 1 are still
                // the neighbours. Both exist, since the contour has at least four points here. In
                // the off-curve case of the table below, (10, 0) becomes the on-curve start this
                // way.
                if (points[size_t(i)].IsContourStart())
                    points[size_t(i) + 1].flags |= 0x0101;
                if (points[size_t(i)].IsContourEnd())
                    points[size_t(i) - 1].flags |= kPointContourEnd;
                points.erase(points.begin() + i);
            } else {
                // e is inclusive and the end iterator of erase is exclusive, hence the + 1.
                points.erase(points.begin() + s, points.begin() + e + 1);
            }
        }
        // Removing a whole contour can leave i - 1 past the end. With two contours of three points
        // and only point 5 selected, points 3 to 5 go and i becomes min(4, 2) = 2. If another
        // contour follows the removed one, some of its points are visited again, but the walk has
        // already dealt with its selected points.
        i = std::min(i - 1, int(points.size()) - 1);
    }
    // The parameter was taken by value, so the caller's outline keeps its selection and can still
    // be measured afterwards.
    return points;
}

}   // namespace

// --- Outline operations ----------------------------------------------------------------------

TEST(DeleteSelectedPoints, MatchesDeletingOnePointAtATimeOnRandomOutlines)
{
    // A fixed seed makes a failing round repeatable. The raw mt19937 output is defined by the
    // standard and is used through plain remainders, so the outlines do not depend on the standard
    // library's distributions.
    std::mt19937 random(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<CGlyphPoint> points;
        const int contours = int(random() % 4) + 1;
        // About one round in five leaves the last contour without an end flag, as while drawing.
        // Only the last may be open, because an unfinished contour extends to the end of the
        // array.
        const bool lastOpen = random() % 5 == 0;
        for (int c = 0; c < contours; ++c) {
            // One to seven points puts contours on both sides of the four-point limit, including
            // single points that are start and end at once.
            const int n = int(random() % 7) + 1;
            for (int i = 0; i < n; ++i) {
                uint16_t f = random() % 3 ? kOn : 0;
                if (random() % 10 < 3)
                    f |= kSel;
                if (i == 0)
                    f |= kPointContourStart;
                if (i == n - 1 && !(lastOpen && c == contours - 1))
                    f |= kPointContourEnd;
                // The coordinates identify the point: contour 2, point 3 becomes (203, 3). With at
                // most seven points per contour no two points share an x, so a mismatch shows
                // which one was lost or moved.
                points.emplace_back(int16_t(c * 100 + i), int16_t(i), f);
            }
        }
        // DeleteSelectedPoints edits in place, so it gets its own copy; points stays as built for
        // the size check further down.
        std::vector<CGlyphPoint> fast = points;
        const std::vector<CGlyphPoint> slow = DeleteOneByOne(points);
        DeleteSelectedPoints(fast);
        ASSERT_EQ(fast, slow) << "round " << round;
        for (const CGlyphPoint& p : fast)
            ASSERT_FALSE(p.flags & kPointSelected);
        // A contour of one or two points without a selection is left as it is, so the result can
        // be expected to be well formed only if no contour started that small. Open outlines are
        // left out for the missing end flag.
        if (!lastOpen) {
            // From closed contours of three points or more, closed contours of three or more.
            bool allLarge = true;
            size_t first = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                if (points[i].IsContourEnd()) {
                    // first is the index where the current contour begins. With first = 4 and an
                    // end at i = 6, the count is 6 - 4 + 1 = 3, which is just large enough.
                    allLarge = allLarge && i - first + 1 >= 3;
                    first = i + 1;
                }
            }
            if (allLarge) {
                // ExpectWellFormed reports from inside the helper, so the trace is what ties a
                // failure to its round.
                SCOPED_TRACE(round);
                ExpectWellFormed(fast);
            }
        }
    }
}

// Worked outlines for the delete rules, independent of the reference above. The expected outlines
// also fix the order of the points, which matters where a contour gets a new start.
TEST(DeleteSelectedPoints, KeepsContoursWellFormed)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> before;
        std::vector<CGlyphPoint> after;
    };
    // Two rows need a trace. For the selected start, the contour is first turned to (10,0),
    // (10,10), (0,10), (0,0), (5,-5), and then (0,0) is removed. For two of four points, removing
    // (10,10) leaves three points, so the second selected point, (10,0), takes the rest of the
    // contour with it.
    const Case cases[] = {
        {"one point of a three-point contour takes the contour",
         Glyph({{{0, 0, kOn}, {10, 0, kOn | kSel}, {10, 10, kOn}}, {{50, 0, kOn}, {60, 0, kOn}, {60, 10, kOn}}}),
         Glyph({{{50, 0, kOn}, {60, 0, kOn}, {60, 10, kOn}}})},
        {"one point of a four-point contour leaves three",
         Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn | kSel}, {0, 10, kOn}}}),
         Glyph({{{0, 0, kOn}, {10, 0, kOn}, {0, 10, kOn}}})},
        {"a selected start gives way to the next unselected on-curve point",
         Glyph({{{0, 0, kOn | kSel}, {5, -5, 0}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}}}),
         Glyph({{{10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}, {5, -5, 0}}})},
        {"a start followed only by off-curve points: the next becomes an on-curve start",
         Glyph({{{0, 0, kOn | kSel}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}),
         Glyph({{{10, 0, kOn}, {10, 10, 0}, {0, 10, 0}}})},
        {"a selected end passes the end flag back",
         Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {5, 15, 0}, {0, 10, kOn | kSel}}}),
         Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {5, 15, 0}}})},
        {"two of four points take the contour",
         Glyph({{{0, 0, kOn}, {10, 0, kOn | kSel}, {10, 10, kOn | kSel}, {0, 10, kOn}}}), {}},
        {"a whole selected contour goes, the others stay",
         Glyph({{{0, 0, kOn | kSel}, {10, 0, kOn | kSel}, {10, 10, kOn | kSel}}, {{50, 0, kOn}, {60, 0, kOn}, {60, 9, kOn}}}),
         Glyph({{{50, 0, kOn}, {60, 0, kOn}, {60, 9, kOn}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const and the operation works in place, hence the copy.
        std::vector<CGlyphPoint> points = c.before;
        EXPECT_TRUE(DeleteSelectedPoints(points));
        EXPECT_EQ(points, c.after);
        ExpectWellFormed(points);
    }
    // The return value tells whether anything was deleted; without a selection it is false.
    std::vector<CGlyphPoint> none = Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}}});
    EXPECT_FALSE(DeleteSelectedPoints(none));
}

// Unlike point deletion, no size limit applies here: the first contour has four points with one
// selected and still goes as a whole.
TEST(DeleteContours, RemovesEveryContourHoldingASelectedPoint)
{
    std::vector<CGlyphPoint> points = Glyph({{{0, 0, kOn}, {10, 0, kOn | kSel}, {10, 10, kOn}, {0, 10, kOn}},
                                             {{50, 0, kOn}, {60, 0, kOn}, {60, 10, kOn}},
                                             {{80, 0, kOn | kSel}, {90, 0, 0}, {90, 10, kOn}}});
    EXPECT_TRUE(DeleteContoursWithSelection(points));
    EXPECT_EQ(points, Glyph({{{50, 0, kOn}, {60, 0, kOn}, {60, 10, kOn}}}));
    // The remaining contour has no selected point, so a second call finds nothing to do and says
    // so.
    EXPECT_FALSE(DeleteContoursWithSelection(points));
}

// Deletion by index needs no selection: none of these points is flagged, yet the same size and
// start rules apply.
TEST(DeletePoint, FollowsTheContourRulesAndRefusesIndexesOutside)
{
    std::vector<CGlyphPoint> points = Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}},
                                             {{50, 0, kOn}, {55, -5, 0}, {60, 0, kOn}, {60, 10, kOn}}});
    DeletePointAt(points, 1);   // three points: the contour goes
    EXPECT_EQ(points, Glyph({{{50, 0, kOn}, {55, -5, 0}, {60, 0, kOn}, {60, 10, kOn}}}));
    // The next point, (55,-5), is off-curve, so the start moves on to (60,0). The contour becomes
    // (60,0), (60,10), (50,0), (55,-5) before (50,0) is removed.
    DeletePointAt(points, 0);   // the start: the contour begins at its next on-curve point first
    EXPECT_EQ(points, Glyph({{{60, 0, kOn}, {60, 10, kOn}, {55, -5, 0}}}));
    // Three points are left, so 0 to 2 are valid and 3 is the first index past the end.
    EXPECT_THROW(DeletePointAt(points, 3), InvalidArgumentException);
    EXPECT_THROW(DeletePointAt(points, -1), InvalidArgumentException);
}

TEST(FullySelectedContour, NeedsEveryPointOfAClosedContour)
{
    // One complete contour is enough, although the other has no selection. Its off-curve point
    // (6,0) has to be selected too.
    EXPECT_TRUE(HasFullySelectedContour(Glyph({{{0, 0, kOn}, {1, 0, kOn}, {1, 1, kOn}},
                                               {{5, 0, kOn | kSel}, {6, 0, kSel}, {6, 1, kOn | kSel}}})));
    EXPECT_FALSE(HasFullySelectedContour(Glyph({{{0, 0, kOn | kSel}, {1, 0, kOn}, {1, 1, kOn | kSel}}})));
    // A contour still being drawn does not count.
    EXPECT_FALSE(HasFullySelectedContour(Glyph({{{0, 0, kOn | kSel}, {1, 0, kOn | kSel}}}, true)));
    EXPECT_FALSE(HasFullySelectedContour({}));
}

// --- Commands on an edit window ----------------------------------------------------------------

TEST(DocEditCommands, DeleteIsOneUndoStepThatUndoAndRedoWalk)
{
    FakeHost host;
    FakeActiveEdit edit;
    const std::vector<CGlyphPoint> before =
        Glyph({{{0, 0, kOn}, {10, 0, kOn | kSel}, {10, 10, kOn}, {0, 10, kOn}}, {{50, 0, kOn}, {60, 0, kOn}, {60, 9, kOn}}});
    edit.SetPoints(before);
    // Starting from the rotate tool makes the switch to the select tool visible after the delete.
    edit.Char().m_nToolMode = kToolRotateSkew;
    ASSERT_TRUE(CanDelete(edit));
    ASSERT_FALSE(CanUndo(edit));

    OnEditDelete(edit);
    EXPECT_EQ(edit.m_snapshots, 1);
    // The four-point contour keeps three points and the other its three, which gives six.
    EXPECT_EQ(edit.Points().size(), 6u);
    ExpectWellFormed(edit.Points());
    EXPECT_EQ(edit.Char().m_bModified, 1);
    EXPECT_EQ(edit.Char().m_nToolMode, kToolSelect);
    EXPECT_TRUE(edit.Doc().IsModified());
    // Kept as the state that redo has to reproduce.
    const std::vector<CGlyphPoint> after = edit.Points();
    EXPECT_FALSE(CanDelete(edit));   // nothing selected any more

    ASSERT_TRUE(CanUndo(edit));
    OnEditUndo(edit);
    EXPECT_EQ(edit.Points(), before);
    EXPECT_FALSE(CanUndo(edit));   // back at the glyph as opened
    ASSERT_TRUE(CanRedo(edit));
    OnEditRedo(edit);
    EXPECT_EQ(edit.Points(), after);
    EXPECT_FALSE(CanRedo(edit));
    EXPECT_EQ(edit.m_snapshots, 1);   // undo and redo take none

    // An edit after an undo drops the redo step.
    OnEditUndo(edit);
    // With everything selected, delete contour empties the glyph. The undo just before made a redo
    // step available again, so its absence afterwards is due to this edit.
    OnEditSelectAll(edit);
    OnEditDelContour(edit);
    EXPECT_TRUE(edit.Points().empty());
    EXPECT_FALSE(CanRedo(edit));
}

// The three tools that insert or rotate fall back to the select tool, while lasso, knife and
// scroll stay active. The delete itself works the same in all six modes.
TEST(DocEditCommands, DeleteEndsOnlyTheToolsThatWorkOnParticularPoints)
{
    struct Case {
        int32_t tool;
        int32_t after;
    };
    for (const Case& c : {Case{kToolInsertOnCurvePoint, kToolSelect}, Case{kToolInsertOffCurvePoint, kToolSelect},
                          Case{kToolRotateSkew, kToolSelect}, Case{kToolLasso, kToolLasso},
                          Case{kToolKnife, kToolKnife}, Case{kToolScroll, kToolScroll}}) {
        SCOPED_TRACE(c.tool);
        // A fresh window for each case keeps the tool and undo state of one from reaching the
        // next.
        FakeActiveEdit edit;
        edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn | kSel}, {10, 10, kOn}, {0, 10, kOn}}}));
        edit.Char().m_nToolMode = c.tool;
        OnEditDelete(edit);
        EXPECT_EQ(edit.Points().size(), 3u);
        EXPECT_EQ(edit.Char().m_nToolMode, c.after);
    }
}

// The advance width is held twice, in the open character and in the font's metrics table, and undo
// has to bring back both.
TEST(DocEditCommands, UndoRestoresTheAdvanceWidthWithTheOutline)
{
    FakeActiveEdit edit;
    CKanvelDoc& doc = edit.Doc();
    doc.m_maxp.numGlyphs = 2;
    // With two metrics entries, glyph 1 has a width of its own; in a TrueType font, glyphs beyond
    // numberOfHMetrics share the last one.
    doc.m_hhea.numberOfHMetrics = 2;
    doc.m_hmtx.hMetrics.resize(2);
    doc.m_hmtx.hMetrics[1].advanceWidth = 500;
    edit.Char().m_nGlyphIndex = 1;
    edit.Char().m_nAdvanceWidth = 500;
    edit.SetPoints(Glyph({{{0, 0, kOn | kSel}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}}}));

    // A width change and a delete as one edit.
    edit.Char().m_nAdvanceWidth = 700;
    // Both copies of the width change, with no undo step taken here. The delete that follows is
    // therefore the only step, and undoing it goes back to 500, not to 700.
    doc.SetAdvanceWidth(1, 700);
    OnEditDelete(edit);
    OnEditUndo(edit);
    EXPECT_EQ(edit.Char().m_nAdvanceWidth, 500);
    EXPECT_EQ(doc.GetAdvanceWidth(1), 500);
    OnEditRedo(edit);
    EXPECT_EQ(doc.GetAdvanceWidth(1), 700);
}

// Changing the selection is not an edit: it may move the selection box and the tool, but takes no
// undo step and leaves the document unmodified.
TEST(DocEditCommands, SelectionCommandsTakeNoSnapshot)
{
    FakeActiveEdit edit;
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}}}));
    ASSERT_TRUE(CanSelectAll(edit));
    ASSERT_FALSE(CanUnselect(edit));
    OnEditSelectAll(edit);
    for (const CGlyphPoint& p : edit.Points())
        EXPECT_TRUE(p.flags & kPointSelected);
    EXPECT_EQ(edit.ViewData().m_bSelBoxValid, 1);
    EXPECT_FALSE(CanSelectAll(edit));   // everything is selected already
    ASSERT_TRUE(CanUnselect(edit));

    // Rotating needs selected points, so dropping the selection must also end this tool.
    edit.Char().m_nToolMode = kToolRotateSkew;
    OnEditUnselect(edit);
    EXPECT_FALSE(KvSelectionOps::HasSelectedPoints(edit.Points()));
    EXPECT_EQ(edit.ViewData().m_bSelBoxValid, 0);
    EXPECT_EQ(edit.Char().m_nToolMode, kToolSelect);
    EXPECT_EQ(edit.m_snapshots, 0);
    EXPECT_FALSE(edit.Doc().IsModified());

    // A contour still being drawn: select all waits for it to be closed.
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}}}, true));
    EXPECT_FALSE(CanSelectAll(edit));
    edit.SetPoints({});
    EXPECT_FALSE(CanSelectAll(edit));

    // With the automatic rotate tool, a selection with extent switches to it.
    edit.Doc().m_prefs.bAutoOnRetouchRotate = 1;
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}}}));
    OnEditSelectAll(edit);
    EXPECT_EQ(edit.Char().m_nToolMode, kToolRotateSkew);
}

// A floating piece is held in m_arrDragPoints, with the outline without it in m_arrPreDragPoints.
// The glyph itself shows both, three points plus three.
TEST(DocEditCommands, FloatingPieceIsWhatDeleteAndSelectNoneActOn)
{
    FakeActiveEdit edit;
    const std::vector<CGlyphPoint> rest = Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}}});
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}}, {{50, 0, kOn | kSel}, {60, 0, kOn | kSel}, {60, 9, kOn | kSel}}}));
    // A reference, so the checks below see what the commands do to the window's own data.
    CViewData& v = edit.ViewData();
    v.m_arrDragPoints = Glyph({{{50, 0, kOn | kSel}, {60, 0, kOn | kSel}, {60, 9, kOn | kSel}}});
    v.m_arrPreDragPoints = rest;

    // Delete contour leaves a floating piece alone.
    OnEditDelContour(edit);
    EXPECT_EQ(edit.Points().size(), 6u);
    EXPECT_EQ(edit.m_snapshots, 0);

    // Deleting the piece leaves the outline that was set aside, clears both arrays and counts as
    // one undo step.
    OnEditDelete(edit);
    EXPECT_EQ(edit.Points(), rest);
    EXPECT_TRUE(v.m_arrDragPoints.empty());
    EXPECT_TRUE(v.m_arrPreDragPoints.empty());
    EXPECT_EQ(edit.m_snapshots, 1);

    // Select none drops a floating piece and keeps the glyph.
    v.m_arrDragPoints = Glyph({{{0, 0, kOn | kSel}, {1, 0, kOn | kSel}, {1, 1, kOn | kSel}}});
    // No point of the glyph is selected at this stage; the floating piece alone enables the
    // command.
    ASSERT_TRUE(CanUnselect(edit));
    OnEditUnselect(edit);
    EXPECT_TRUE(v.m_arrDragPoints.empty());
    EXPECT_EQ(edit.Points(), rest);
}

// The closed flag has to follow the outline: it stays 0 while the unfinished contour still has
// points and returns to 1 once that contour is gone.
TEST(DocEditCommands, DeleteInAContourBeingDrawnLeavesItOpenOnlyWhileItHasPoints)
{
    FakeActiveEdit edit;
    // A closed square, then a contour being drawn (four points, no end yet).
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}},
                          {{50, 0, kOn}, {60, 0, kOn | kSel}, {60, 10, kOn}, {50, 10, kOn}}},
                         true));
    edit.Char().m_bContourClosed = 0;
    // The unfinished contour goes from four points to three, which is enough to survive, so six
    // points remain with the closed contour.
    OnEditDelete(edit);
    ASSERT_EQ(edit.Points().size(), 6u);
    EXPECT_FALSE(edit.Points().back().IsContourEnd());
    EXPECT_EQ(edit.Char().m_bContourClosed, 0);   // the drawing goes on

    // Indexes 0 to 2 belong to the closed contour and 3 to 5 to the one being drawn, so point 4
    // selects the latter.
    edit.Char().m_arrPoints[4].flags |= kSel;
    OnEditDelContour(edit);
    EXPECT_EQ(edit.Points().size(), 3u);
    EXPECT_EQ(edit.Char().m_bContourClosed, 1);
}

// While a cell is edited, delete is enabled without a selected point and is passed on as one key
// press. The outline and the undo steps stay untouched.
TEST(DocEditCommands, DeleteGoesToTheTableCellWhileItIsEdited)
{
    FakeActiveEdit edit;
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}}}));
    edit.m_cellEditing = true;
    EXPECT_TRUE(CanDelete(edit));
    OnEditDelete(edit);
    EXPECT_EQ(edit.m_deleteKeys, 1);
    EXPECT_EQ(edit.Points().size(), 3u);
    EXPECT_EQ(edit.m_snapshots, 0);
}

TEST(DocEditCommands, PopupDeleteOfAPointOutsideTheGlyphIsRefused)
{
    FakeActiveEdit edit;
    edit.SetPoints(Glyph({{{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}}}));
    // With four points, index 4 is the first one outside. The exception has to come before any
    // change, so neither the outline nor the snapshot count moves.
    EXPECT_THROW(OnPopupDeletePoint(edit, 4), InvalidArgumentException);
    EXPECT_EQ(edit.Points().size(), 4u);
    EXPECT_EQ(edit.m_snapshots, 0);
    OnPopupDeletePoint(edit, 3);
    EXPECT_EQ(edit.Points().size(), 3u);
    EXPECT_EQ(edit.m_snapshots, 1);
}

// --- In the running shell ---------------------------------------------------------------------------

namespace {

using ipafonts::kIpaGothic;
using shelltest::Shell;

}   // namespace

TEST(DocEditCommandsInShell, EnablingFollowsTheActiveEditWindow)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    using namespace kvcmd;
    // The order must match the columns of Row::enabled, since the states are compared by position.
    const int ids[] = {kEditSelectAll, kEditSelectNone, kEditDelete, kEditDeleteContour, kEditUndo, kEditRedo};
    auto states = [&] {
        std::vector<bool> enabled;
        for (int id : ids)
            enabled.push_back(CommandRouter().Update(id).IsEnabled());
        return enabled;
    };

    // No font: nothing to act on.
    EXPECT_EQ(states(), std::vector<bool>(6, false));

    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpaGothic));
    ASSERT_NE(font, nullptr);
    CChildFrame* child = s.Active();
    ASSERT_NE(child, nullptr);
    CKanvelView* view = child->GetActiveOutlineView();
    // The rows below flag point 0 and expect select all to be enabled, so an empty start glyph
    // would not do.
    ASSERT_FALSE(view->CurrentChar().m_arrPoints.empty());

    struct Row {
        const char* what;
        std::function<void()> arrange;
        std::vector<bool> enabled;   // select all, select none, delete, delete contour, undo, redo
    };
    // The rows run in sequence and each builds on the state left by the one before, so they cannot
    // be reordered: undo needs the delete, and the delete needs the selection. Delete contour
    // stays enabled as long as an edit window is active, even with nothing selected.
    const Row rows[] = {
        {"a font, no selection", [] {}, {true, false, false, true, false, false}},
        {"a font, one point selected",
         [&] { view->CurrentChar().m_arrPoints[0].flags |= kPointSelected; },
         {true, true, true, true, false, false}},
        {"a font, everything selected",
         [&] { ASSERT_TRUE(CommandRouter().Execute(kEditSelectAll)); },
         {false, true, true, true, false, false}},
        {"after a delete", [&] { ASSERT_TRUE(CommandRouter().Execute(kEditDelete)); },
         {false, false, false, true, true, false}},
        // The glyph as opened comes back, without the selection made since.
        {"after undo", [&] { ASSERT_TRUE(CommandRouter().Execute(kEditUndo)); },
         {true, false, false, true, false, true}},
        {"a font without an active edit window",
         [&] { s.frame->MdiClient()->setActiveSubWindow(nullptr); },
         {false, false, false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An ASSERT inside arrange returns only from that lambda; the states are still compared
        // afterwards, and the trace names the row.
        row.arrange();
        EXPECT_EQ(states(), row.enabled);
    }
}

TEST(DocEditCommandsInShell, DeleteThroughTheRouterKeepsContoursAndUndoRedoRestore)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpaGothic));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, {0x6F22, 0, kCodeTypeUnicode, false}));   // 漢
    CKanvelView* view = s.Active()->GetActiveOutlineView();
    // points refers to the view's live array, while opened is a copy taken before any change.
    std::vector<CGlyphPoint>& points = view->CurrentChar().m_arrPoints;
    const std::vector<CGlyphPoint> opened = points;
    // The growth of the undo list is measured against this depth, so steps present after opening
    // do not matter.
    const size_t undoDepth = view->ViewData().m_arrUndo.size();

    // Every third point of the glyph.
    for (size_t i = 0; i < points.size(); i += 3)
        points[i].flags |= kPointSelected;
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditDelete));
    const std::vector<CGlyphPoint> deleted = view->CurrentChar().m_arrPoints;
    EXPECT_LT(deleted.size(), opened.size());
    ExpectWellFormed(deleted);
    // However many points were selected, the command adds a single step.
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), undoDepth + 1);
    EXPECT_TRUE(font->Doc().IsModified());

    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditUndo));
    std::vector<CGlyphPoint> undone = view->CurrentChar().m_arrPoints;
    // The selection is masked out so that only the outline is compared with the opened glyph.
    for (CGlyphPoint& p : undone)
        p.flags &= uint16_t(~kPointSelected);
    EXPECT_EQ(undone, opened);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditRedo));
    EXPECT_EQ(view->CurrentChar().m_arrPoints, deleted);

    // Delete contour: one point in each of two contours removes both.
    std::vector<CGlyphPoint>& now = view->CurrentChar().m_arrPoints;
    // A contour has one start point, so counting starts counts contours.
    const int contours = int(std::count_if(now.begin(), now.end(), [](const CGlyphPoint& p) { return p.IsContourStart(); }));
    // The first and the last point lie in different contours only if there are at least two.
    ASSERT_GE(contours, 2);
    now[0].flags |= kPointSelected;
    now[now.size() - 1].flags |= kPointSelected;
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kEditDeleteContour));
    // now still refers to the view's own array, so this counts what the command left.
    const int left = int(std::count_if(now.begin(), now.end(), [](const CGlyphPoint& p) { return p.IsContourStart(); }));
    EXPECT_EQ(left, contours - 2);
    ExpectWellFormed(now);
}

TEST(DocEditCommandsInShell, TheirKeysReachThemWithoutAMenu)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(kIpaGothic));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, {0x6F22, 0, kCodeTypeUnicode, false}));   // 漢
    CKanvelView* view = s.Active()->GetActiveOutlineView();
    // Qt delivers a shortcut only to the active window, so the frame is activated and the view
    // focused before any key is sent.
    QApplication::setActiveWindow(s.frame);
    view->setFocus();
    s.app.Commands().UpdateActions();
    const auto contours = [view] {
        const std::vector<CGlyphPoint>& p = view->CurrentChar().m_arrPoints;
        return std::count_if(p.begin(), p.end(), [](const CGlyphPoint& q) { return q.IsContourStart(); });
    };
    const auto before = contours();
    view->CurrentChar().m_arrPoints[0].flags |= kPointSelected;
    // A disabled action ignores its shortcut. The enabled states are therefore refreshed after a
    // change and before the next key, here and between the steps below.
    s.app.Commands().UpdateActions();

    QTest::keyClick(view, Qt::Key_Delete, Qt::AltModifier);       // delete contour
    // Only point 0 is selected, so exactly one contour goes; the undo that follows must bring the
    // count back.
    EXPECT_EQ(contours(), before - 1);
    s.app.Commands().UpdateActions();
    QTest::keyClick(view, Qt::Key_Backspace, Qt::AltModifier);    // undo
    EXPECT_EQ(contours(), before);
    s.app.Commands().UpdateActions();
    // A reference to the live array, so the two checks below see the selection as the keys change
    // it.
    const std::vector<CGlyphPoint>& p = view->CurrentChar().m_arrPoints;
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);        // select all
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](const CGlyphPoint& q) { return (q.flags & kPointSelected) != 0; }));
    s.app.Commands().UpdateActions();
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);        // select none
    EXPECT_TRUE(std::none_of(p.begin(), p.end(), [](const CGlyphPoint& q) { return (q.flags & kPointSelected) != 0; }));
}

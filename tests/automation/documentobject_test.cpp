// The document object's members through the member table, on IPA Gothic offscreen.

#include "automationfixture.h"

#include "bitmap/fontbitmapdoc.h"
#include "framework/activechildtracker.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/childframebmp.h"
#include "shell/mainframe.h"

#include "pointlists.h"
#include "testfiles.h"

#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>

#include <string>

using namespace autotest;

namespace {

// A closed contour of n points from (x0, 0): a start, on-curve points, an end.
std::vector<CGlyphPoint> ClosedContour(int n, int x0 = 0, int step = 10)
{
    std::vector<CGlyphPoint> points;
    for (int i = 0; i < n; ++i) {
        // With the defaults and n = 4 the points are (0,0), (10,100), (20,0), (30,100): x climbs
        // by step and y alternates, so a test can tell a point by its x. With n = 1 the single
        // point carries both the start and the end flag.
        uint16_t flags = kPointOnCurve;
        if (i == 0)
            flags |= kPointContourStart;
        if (i == n - 1)
            flags |= kPointContourEnd;
        points.emplace_back(int16_t(x0 + i * step), int16_t(i % 2 ? 100 : 0), flags);
    }
    return points;
}

} // namespace

TEST(DocumentObject, AddPointFollowsTheContourStates)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    ASSERT_TRUE(doc);
    // The opened character comes with its own outline. It is emptied so that the first AddPoint
    // meets a glyph without points and the counts below start from zero.
    shell.Char().m_arrPoints.clear();

    struct Step {
        int x, y, flags;
        int error;          // the refusal, 0 when the point is added
        uint16_t stored;    // the stored flags of the added point
        int tool;           // the tool after it
        int closed;
    };
    // The flags a script passes are 1 for on-curve, 2 for a start and 4 for an end, while the
    // stored ones are 0x0001, 0x0100 and 0x0200. So 5 is stored as 0x0201, and a first point
    // passed as 0 is stored as 0x0101, being made both a start and on-curve.
    const std::vector<Step> steps = {
        {0, 0, 0, 0, 0x0101, kToolOnCurvePoint, 0},    // the first point always starts a contour
        {10, 10, 2, 2001, 0, 0, 0},                    // a start while the contour is open
        {10, 0, 4, 2002, 0, 0, 0},                     // an end right after the start
        {100, 0, 1, 0, 0x0001, kToolOnCurvePoint, 0},
        {50, 50, 0, 0, 0x0000, kToolOffCurvePoint, 0},
        {0, 100, 5, 0, 0x0201, kToolSelect, 1},         // closes the contour
        {7, 7, 0, 0, 0x0101, kToolOnCurvePoint, 0},     // after a closed contour: a start, not off-curve
    };
    // Counts the accepted points only. Comparing the size with it after each step shows that a
    // refused step left the list alone and that an accepted one added exactly one point.
    size_t count = 0;
    for (const Step& step : steps) {
        // ErrorOf gives the number of the error the call raised, or 0 when it raised none, so one
        // comparison serves accepted and refused steps alike.
        const int error = ErrorOf([&] { Call(doc, "AddPoint", {step.x, step.y, step.flags}); });
        EXPECT_EQ(error, step.error) << step.x << "," << step.y << " flags " << step.flags;
        if (step.error == 0) {
            ++count;
            ASSERT_EQ(shell.Char().m_arrPoints.size(), count);
            EXPECT_EQ(shell.Char().m_arrPoints.back().flags, step.stored);
            EXPECT_EQ(shell.Char().m_nToolMode, step.tool);
            EXPECT_EQ(shell.Char().m_bContourClosed, step.closed);
        }
        EXPECT_EQ(shell.Char().m_arrPoints.size(), count) << "a refusal adds nothing";
    }
    // Seven steps less two refusals leave five points: a closed contour at 0 to 3 and the start of
    // a second one at 4. The indexes below rest on this layout.
    EXPECT_EQ(Call(doc, "TotalPoint").toInt(), 5);
    // The reading direction of the flags: stored 0x0101 comes back as 1 + 2 = 3, and the closing
    // point's 0x0201 as 1 + 4 = 5, the values AddPoint takes.
    EXPECT_EQ(Call(doc, "GetPointFlags", {0}).toInt(), 3);
    EXPECT_EQ(Call(doc, "GetPointFlags", {2}).toInt(), 0);
    // The lower-case name must find the same member, because the lookup does not depend on case.
    EXPECT_EQ(Call(doc, "getpointflags", {3}).toInt(), 5);
    EXPECT_EQ(Call(doc, "GetPointX", {1}).toInt(), 100);
    // GetPoint2 returns its results through its arguments: slot 0 holds the index and slots 1 to 3
    // receive x, y and the flags. Invoke is called directly here so that the vector can be read
    // afterwards. Point 1 is (100, 0) with flags 1, and x must arrive as a 16-bit integer.
    std::vector<QVariant> out{1, QVariant(), QVariant(), QVariant()};
    doc->Invoke(FindMemberId(doc->Members(), QStringLiteral("GetPoint2")), KvInvokeKind::Call, out);
    EXPECT_EQ(out[1].toInt(), 100);
    EXPECT_EQ(out[3].toInt(), 1);
    EXPECT_EQ(out[1].typeId(), QMetaType::Short);
    // With five points the valid indexes are 0 to 4, so these are the nearest wrong ones on either
    // side.
    for (int index : {-1, 5})
        EXPECT_EQ(ErrorOf([&] { Call(doc, "GetPointY", {index}); }), 2008) << index;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "MovePoint", {5, 0, 0}); }), 2008);
    EXPECT_TRUE(shell.Char().m_bModified);
    EXPECT_FALSE(Call(doc, "Saved").toBool());
    // The last contour is open: the commands that need closed contours refuse.
    for (const char* member : {"Copy", "Cut", "Delete", "Reverse", "SelectAll", "UnSelectAll", "Paste"})
        EXPECT_EQ(ErrorOf([&] { Call(doc, member); }), 2003) << member;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "Select", {0, 1}); }), 2003);
}

TEST(DocumentObject, DeleteOverlapOutlineMendsACrossingAndRaises2036WhereItRefusesItsResult)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    // A contour crossing itself: two triangles meeting at the crossing.
    shell.Char().m_arrPoints = {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(kPointOnCurve | kPointContourStart)),
                                CGlyphPoint(int16_t(0), int16_t(100), uint16_t(kPointOnCurve)),
                                CGlyphPoint(int16_t(100), int16_t(0), uint16_t(kPointOnCurve)),
                                CGlyphPoint(int16_t(100), int16_t(100), uint16_t(kPointOnCurve | kPointContourEnd))};
    // The edge from (0,100) to (100,0) meets the edge from (100,100) to (0,0) at (50,50).
    // Splitting there gives two triangles of three points each, hence six points from the original
    // four.
    Call(doc, "DeleteOverlapOutline");
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 6u);

    // A tangle too fine for whole units: refused with the program's own error, the
    // glyph as it was (it once came back unchanged without a word).
    shell.Char().m_arrPoints = pointlists::TangleTooFineForWholeUnits();
    // The copy must be taken before the call. Comparing whole points afterwards catches a partial
    // result as well as a replaced outline, which the error number alone would not show.
    const std::vector<CGlyphPoint> before = shell.Char().m_arrPoints;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "DeleteOverlapOutline"); }), kAutoErrOverlapRefused);
    EXPECT_EQ(shell.Char().m_arrPoints, before);
}

TEST(DocumentObject, SelectClipsAndScalingMarksTheGlyph)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    shell.Char().m_arrPoints = ClosedContour(10);
    // Cleared so that the flag checked after Scaling must have been set by a call made below, not
    // by the preparation of the outline.
    shell.Char().m_bModified = 0;

    // A negative first index selects nothing at all; it is not moved up to 0, which would have
    // selected points 0 to 5.
    Call(doc, "Select", {-1, 5});
    for (const CGlyphPoint& p : shell.Char().m_arrPoints)
        EXPECT_FALSE(p.flags & kPointSelected);
    // A last index past the end is cut to the last point, so 2 to 100 selects 2 to 9. This
    // selection stays in force for all the scaling and moving below.
    Call(doc, "Select", {2, 100});
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(bool(shell.Char().m_arrPoints[i].flags & kPointSelected), i >= 2) << i;

    // Half of the selected points about the origin, halves away from zero.
    shell.Char().m_arrPoints[3].x = -15;
    // The arguments are the centre's x and y, then the two percentages. Point 2 goes from 20 to
    // 10, and point 3 from (-15, 100) to (-7.5, 50), stored as (-8, 50). Point 1 has x = 10
    // already and must keep it, being unselected.
    Call(doc, "Scaling", {0, 0, 50, 50});
    EXPECT_EQ(shell.Char().m_arrPoints[1].x, 10);   // unselected
    EXPECT_EQ(shell.Char().m_arrPoints[2].x, 10);
    EXPECT_EQ(shell.Char().m_arrPoints[3].x, -8);
    EXPECT_EQ(shell.Char().m_arrPoints[3].y, 50);
    EXPECT_TRUE(shell.Char().m_bModified) << "a scaled outline must reach the saved font";

    // Wide arithmetic: a scale or move that would wrap is refused and moves nothing.
    shell.Char().m_arrPoints[9].x = 20000;
    const std::vector<CGlyphPoint> before = shell.Char().m_arrPoints;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "Scaling", {0, 0, 200, 100}); }), 2010);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "MoveSelectedPoint", {12768, 0}); }), 2010);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(shell.Char().m_arrPoints[i].x, before[i].x) << i;
    // A move within range still works after the refusals: point 2 goes from 10 to 11 while the
    // unselected point 1 stays at 10.
    Call(doc, "MoveSelectedPoint", {1, -1});
    EXPECT_EQ(shell.Char().m_arrPoints[2].x, 11);
    EXPECT_EQ(shell.Char().m_arrPoints[1].x, 10);
}

TEST(DocumentObject, MetricSettersKeepTheirRanges)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    CCharData& c = shell.Char();

    // IPA Gothic was not made by this program.
    EXPECT_EQ(ErrorOf([&] { Put(doc, "Ascent", 800); }), 2013);
    EXPECT_EQ(ErrorOf([&] { Put(doc, "Descent", 100); }), 2013);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "Save"); }), 2013);

    // With the lock set even a width within range is refused, by an error of its own (2005) rather
    // than the range error 2010.
    c.m_bWidthLock = 1;
    EXPECT_EQ(ErrorOf([&] { Put(doc, "Width", 500); }), 2005);
    c.m_bWidthLock = 0;
    // The centre has a lock of its own. It is released so that the width setter may carry the
    // centre along, which the check for 320 after the loop needs.
    c.m_bVertCenterLock = 0;
    struct WidthCase {
        int value;
        int error;
    };
    // Both ends of the range 0 to 30000 are accepted and the values one step outside are refused.
    // The last case leaves the width at 640, from which the checks below derive the centre.
    for (const WidthCase& w : std::vector<WidthCase>{{30000, 0}, {30001, 2010}, {-1, 2010}, {0, 0}, {640, 0}}) {
        // Read before the call, since a refused width must leave this value in place.
        const int16_t old = c.m_nAdvanceWidth;
        EXPECT_EQ(ErrorOf([&] { Put(doc, "Width", w.value); }), w.error) << w.value;
        EXPECT_EQ(Call(doc, "Width").toInt(), w.error ? old : w.value) << w.value;
    }
    EXPECT_EQ(c.m_nVertCenter, 320) << "the centre follows half the width";
    // The width must also have reached the font's own table for this glyph, not just the character
    // being edited.
    EXPECT_EQ(shell.frame->m_pOutlineDoc->GetAdvanceWidth(c.m_nGlyphIndex), 640);

    // The centre: 0 is ignored; a centre whose doubled width passes the limit is refused.
    EXPECT_EQ(ErrorOf([&] { Put(doc, "VerticalCenter", 0); }), 0);
    EXPECT_EQ(c.m_nVertCenter, 320);
    // Twice 20000 is 40000, past the limit of 30000 for a width, so the centre is refused and the
    // width stays 640. A centre of 400 gives 800, which fits.
    EXPECT_EQ(ErrorOf([&] { Put(doc, "VerticalCenter", 20000); }), 2010);
    EXPECT_EQ(c.m_nAdvanceWidth, 640);
    Put(doc, "VerticalCenter", 400);
    EXPECT_EQ(c.m_nAdvanceWidth, 800);

    // Side bearings: a glyph spanning 100..700.
    c.m_arrPoints = ClosedContour(7, 100, 100);
    // The outline is 600 wide. A left bearing of 50 moves it by -50 to 50..650, and the width
    // becomes 50 + 600 + 60 = 710.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SetLeftRightSideBearing", {50, 60, false}); }), 0);
    EXPECT_EQ(c.m_arrPoints.front().x, 50);
    EXPECT_EQ(c.m_arrPoints.back().x, 650);
    EXPECT_EQ(c.m_nAdvanceWidth, 710);
    EXPECT_EQ(Call(doc, "LeftSideBearing").toInt(), 50);
    EXPECT_EQ(Call(doc, "RightSideBearing").toInt(), 60);
    // Refused, not wrapped: a width past the limit, a shift out of range.
    for (const std::vector<QVariant>& args : std::vector<std::vector<QVariant>>{{30000, 30000, false}, {-32000, 0, false}}) {
        EXPECT_EQ(ErrorOf([&] { Call(doc, "SetLeftRightSideBearing", args); }), 2010);
        EXPECT_EQ(c.m_arrPoints.front().x, 50);
        EXPECT_EQ(c.m_nAdvanceWidth, 710);
    }
    // Without points there is no extent to measure bearings from, so the call raises 2007 instead
    // of setting a width.
    c.m_arrPoints.clear();
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SetLeftRightSideBearing", {0, 0, false}); }), 2007);
}

TEST(DocumentObject, CodesNavigationAndTheStopRequest)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();

    // The first argument is the code kind: 0 for Shift-JIS, 1 for JIS and 2 for Unicode. The
    // values just outside, 3 and -1, are refused before any code matters.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "GetCode2", {3}); }), 2011);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "IsRegisteredCode", {-1, 0x41, false}); }), 2011);
    Call(doc, "SetCode", {2, 0x3042, false});
    // One character read in three encodings: あ is 0x3042 in Unicode, 0x82A0 in Shift-JIS and
    // 0x2422 in JIS. It is set by Unicode alone, so the other two must be converted.
    EXPECT_EQ(Call(doc, "GetCode2", {2}).toInt(), 0x3042);
    EXPECT_EQ(Call(doc, "GetCode2", {0}).toInt(), 0x82A0);
    EXPECT_EQ(Call(doc, "GetCode2", {1}).toInt(), 0x2422);
    EXPECT_FALSE(Call(doc, "IsVertical").toBool());
    EXPECT_TRUE(Call(doc, "IsRegisteredCode", {2, 0x3042, false}).toBool());
    EXPECT_FALSE(Call(doc, "IsRegisteredCode", {2, 0xE000, false}).toBool());

    // No glyph: refused, the shown character stays.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SetCode", {2, 0xE000, false}); }), 2006);
    EXPECT_EQ(shell.Char().m_nCode, 0x3042);
    Call(doc, "ViewNextCode");
    EXPECT_EQ(Call(doc, "GetCode2", {2}).toInt(), 0x3043);
    Call(doc, "ViewPreviousCode");
    EXPECT_EQ(Call(doc, "GetCode2", {2}).toInt(), 0x3042);

    // The stop request: the navigation members raise 3000 every time; others go on.
    shell.frame->m_bMacroStopRequest = true;
    for (const char* member : {"ViewNextCode", "ViewPreviousCode"})
        EXPECT_EQ(ErrorOf([&] { Call(doc, member); }), 3000) << member;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SetCode", {2, 0x3044, false}); }), 3000);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SetUnicodeIVS", {0x8FBB, 0xE0100, false}); }), 3000);
    shell.Char().m_arrPoints.clear();
    EXPECT_EQ(ErrorOf([&] { Call(doc, "AddPoint", {1, 2, 3}); }), 0);
    EXPECT_EQ(shell.Char().m_arrPoints.size(), 1u);
    // The four refused calls must have raised before changing the character: it is still the one
    // shown before the request.
    EXPECT_EQ(shell.Char().m_nCode, 0x3042);
    // Withdrawn so that the calls below meet their own errors and not 3000.
    shell.frame->m_bMacroStopRequest = false;

    EXPECT_EQ(ErrorOf([&] { Call(doc, "GetNoRegisteredEUDCCode"); }), 2012);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "DoFilter", {QStringLiteral("no such filter")}); }), 2004);
    // Called without ErrorOf: an error raised here would escape and fail the test, so returning
    // quietly is the whole check.
    Call(doc, "Print", {1, 2, 3});
}

TEST(DocumentObject, StepsPastTheEndRaise2009WithoutABoxAndRefusedCodesKeepTheCodeKind)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    Call(doc, "SetCode", {2, 0x41, false});
    // The loop ends at the first error. There are 65 codes below 0x41, so 200 steps are more than
    // enough to run out of characters, and the bound keeps the test from hanging if no error
    // comes.
    int error = 0;
    for (int steps = 0; steps < 200 && error == 0; ++steps)
        error = ErrorOf([&] { Call(doc, "ViewPreviousCode"); });
    EXPECT_EQ(error, 2009);
    // The streamed text is evaluated only when the check fails, that is, when there is a message.
    // front() is therefore not called on an empty list.
    EXPECT_TRUE(shell.host.m_messages.empty()) << shell.host.m_messages.front().text.toStdString();
    const int32_t first = shell.Char().m_nCode;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "ViewPreviousCode"); }), 2009);
    EXPECT_EQ(shell.Char().m_nCode, first);
    EXPECT_TRUE(shell.host.m_messages.empty());
    // The window's own command keeps its message.
    CommandRouter().Execute(kvcmd::kViewPrevSame);
    ASSERT_EQ(shell.host.m_messages.size(), 1u);
    EXPECT_EQ(shell.host.m_messages[0].text, QStringLiteral("文字は存在しません。"));

    // A refused code leaves the character and its code kind as they were.
    const int32_t kind = shell.Char().m_nCodeType;
    // The kind is Unicode from the SetCode at the top. The cases below use other kinds, so one
    // written before the code was found valid would show as a changed kind.
    ASSERT_EQ(kind, kCodeTypeUnicode);
    struct Case {
        int codeType, code;
        bool vertical, newWindow;
        int error;
    };
    // A known kind with a missing character gives 2006; an unknown kind gives 2011. The second
    // case also asks for a new window, and its refusal must leave the active character alone just
    // the same.
    const std::vector<Case> cases = {
        {0, 0xF040, false, false, 2006},   // Shift-JIS, a gaiji code the font has no glyph for
        {1, 0x7F7F, false, true, 2006},    // JIS, no such character
        {5, 0x41, false, false, 2011},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Call(doc, "SetCode2", {c.codeType, c.code, c.vertical, c.newWindow}); }), c.error)
            << c.codeType << " " << c.code;
        EXPECT_EQ(shell.Char().m_nCodeType, kind) << c.codeType << " " << c.code;
        EXPECT_EQ(shell.Char().m_nCode, first);
    }
}

TEST(DocumentObject, ASaveRefusesAnOpenContourAndCloseClosesWithinTheCall)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenOwnFont(), nullptr);
    CKanvelDoc* font = shell.frame->m_pOutlineDoc;
    const QString path = font->GetPathName();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    KvAutoObjectPtr doc = shell.Document();
    shell.Char().m_arrPoints.clear();
    // The first three points form a closed triangle. The last two start a contour without ending
    // it, and that open contour is what each way of saving has to refuse.
    for (const std::vector<QVariant>& point : std::vector<std::vector<QVariant>>{
             {100, 100, 3}, {500, 100, 1}, {300, 600, 5}, {100, 700, 3}, {200, 700, 1}})
        Call(doc, "AddPoint", point);
    const QString copy = testenv::MakeTempDir() + QStringLiteral("/copy.ttf");
    struct Case {
        const char* member;
        std::vector<QVariant> args;
    };
    const std::vector<Case> cases = {
        {"Save", {}}, {"SaveAs", {copy}}, {"Close", {true, QString()}}, {"Close", {true, copy}}, {"CloseAskSave", {}},
    };
    for (const Case& c : cases) {
        // CloseAskSave is the one member of the list that asks, so the answer is prepared just
        // before it. Yes leads it into the save, where the open contour stops it.
        if (std::string(c.member) == "CloseAskSave")
            shell.host.Answer(KvHost::IdYes);
        EXPECT_EQ(ErrorOf([&] { Call(doc, c.member, c.args); }), 2003) << c.member;
        // Pending work is let run before looking, so that a close put off until after the call
        // would be noticed too.
        shelltest::Shell::Settle();
        ASSERT_EQ(shell.frame->m_pOutlineDoc, font) << c.member;
        EXPECT_FALSE(Call(doc, "Saved").toBool()) << c.member;
        EXPECT_EQ(Call(doc, "TotalPoint").toInt(), 5) << c.member;
    }
    EXPECT_FALSE(QFile::exists(copy));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the bytes of
    // two fonts.
    EXPECT_TRUE(file.readAll() == before) << "the font was written";
    file.close();

    // Closed, the contour is saved; closing without saving then closes at once.
    Call(doc, "AddPoint", {150, 650, 5});
    Call(doc, "Save");
    EXPECT_TRUE(Call(doc, "Saved").toBool());
    // Opens a contour again, leaving an unsaved edit. Close with false as its first argument
    // neither saves nor asks, so the open contour cannot hold it back.
    Call(doc, "AddPoint", {10, 10, 3});
    const size_t asked = shell.host.m_messages.size();
    Call(doc, "Close", {false, QString()});
    EXPECT_EQ(shell.frame->m_pOutlineDoc, nullptr);
    // The script's object outlives the document. Its members must raise an error then, not reach
    // for the font that is gone.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "Name"); }), kAutoErrDocumentClosed);
    EXPECT_EQ(shell.host.m_messages.size(), asked) << "the close asked";
}

TEST(DocumentObject, NoActiveWindowDoesNothingAndAClosedDocumentRaises)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    shell.Char().m_arrPoints.clear();
    // Kept from before the signal, because afterwards the frame no longer names this window and
    // its glyph could not be reached through the active one.
    CChildFrame* child = shell.Active();
    // As when every window is minimised away: the area names no active window.
    emit shell.frame->MdiClient()->subWindowActivated(nullptr);
    if (shell.frame->ActiveChildTracker()->ActiveChild() == nullptr) {
        // Without an active window the glyph members do nothing and raise nothing: numbers read as
        // 0 and IsVertical as false. The kept window shows that the point was not added behind the
        // scenes.
        EXPECT_EQ(ErrorOf([&] { Call(doc, "AddPoint", {0, 0, 3}); }), 0);
        EXPECT_EQ(Call(doc, "TotalPoint").toInt(), 0);
        EXPECT_EQ(Call(doc, "Width").toInt(), 0);
        EXPECT_FALSE(Call(doc, "IsVertical").toBool());
        EXPECT_TRUE(child->GetActiveOutlineView()->CurrentChar().m_arrPoints.empty());
    } else {
        ADD_FAILURE() << "the frame still names an active child";
    }
    // Name and Path belong to the font and not to a window, so they answer even now.
    EXPECT_EQ(Call(doc, "Name").toString(), QStringLiteral("ipag.ttf"));
    EXPECT_EQ(Call(doc, "Path").toString(), QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic"));
    // Member id 0 is the object's default value, here its name. The arguments are taken by a
    // non-const reference, so a plain temporary would not bind; the dereferenced pointer gives an
    // lvalue that lives until the call is over.
    EXPECT_EQ(doc->Invoke(0, KvInvokeKind::Get, *std::make_unique<std::vector<QVariant>>()).toString(),
              QStringLiteral("ipag.ttf"));
    EXPECT_EQ(ErrorOf([&] { Put(doc, "Name", QStringLiteral("x")); }), kAutoErrSetNotSupported);
    EXPECT_EQ(ErrorOf([&] { Put(doc, "TotalPoint", 1); }), kAutoErrSetNotSupported);

    // Closed through the object itself: the document goes within the call.
    emit shell.frame->MdiClient()->subWindowActivated(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    Call(doc, "Close", {false, QString()});
    EXPECT_EQ(shell.frame->m_pOutlineDoc, nullptr);
    for (const char* member : {"Name", "TotalPoint", "Saved"})
        EXPECT_EQ(ErrorOf([&] { Call(doc, member); }), kAutoErrDocumentClosed) << member;
    EXPECT_FALSE(shell.Application()->ActiveDocumentObject());
}

TEST(DocumentObject, CloseAskSaveAnswersAndKeepsAFontWhoseSaveFailed)
{
    struct Case {
        bool modified;
        int answer;
        bool protectedFile;
        int result;   // -1: error 2020
        bool closes;
    };
    // The results are 0 for nothing to save, 1 for saved, 2 for closed without saving and 3 for
    // cancelled. An unmodified font gets no prepared answer, as no question is expected.
    const std::vector<Case> cases = {
        {false, 0, false, 0, true},
        {true, KvHost::IdCancel, false, 3, false},
        {true, KvHost::IdNo, false, 2, true},
        {true, KvHost::IdYes, false, 1, true},
        {true, KvHost::IdYes, true, -1, false},   // a refused save keeps the edits and the window
    };
    for (const Case& c : cases) {
        // Each case needs its own shell, since some of them close the font.
        AutomationShell shell;
        ASSERT_NE(shell.OpenOwnFont(), nullptr);
        CKanvelDoc* font = shell.frame->m_pOutlineDoc;
        ASSERT_TRUE(font->IsMadeByProgram());
        KvAutoObjectPtr doc = shell.Document();
        shell.Char().m_bModified = c.modified ? 1 : 0;
        font->m_bProtectedLocation = c.protectedFile ? 1 : 0;
        if (c.answer)
            shell.host.Answer(c.answer);
        // Stays -1 when the call raises, because the assignment inside the lambda is then not
        // reached.
        int result = -1;
        const int error = ErrorOf([&] { result = Call(doc, "CloseAskSave").toInt(); });
        EXPECT_EQ(c.result < 0 ? 2020 : 0, error);
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
        shelltest::Shell::Settle();
        EXPECT_EQ(shell.frame->m_pOutlineDoc == nullptr, c.closes) << c.answer;
        // The font may be touched only when it was kept; after a close the pointer no longer
        // refers to a live document.
        if (!c.closes) {
            EXPECT_TRUE(font->IsModified());
        }
    }
}

TEST(DocumentObject, AscentAndDescentRangesOnTheProgramsOwnFont)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenOwnFont(), nullptr);
    CKanvelDoc* font = shell.frame->m_pOutlineDoc;
    KvAutoObjectPtr doc = shell.Document();
    const int em = font->m_head.unitsPerEm;
    struct Case {
        const char* member;
        int value;
        int error;
    };
    // The ascent may run from half the em to the whole of it, the descent from 0 to half. With an
    // em of 1000 that is 500 to 1000 and 0 to 500, each tried at both ends and one unit outside.
    const std::vector<Case> cases = {
        {"Ascent", em / 2, 0}, {"Ascent", em, 0}, {"Ascent", em / 2 - 1, 2010}, {"Ascent", em + 1, 2010},
        {"Descent", 0, 0}, {"Descent", em / 2, 0}, {"Descent", -1, 2010}, {"Descent", em / 2 + 1, 2010},
    };
    for (const Case& c : cases) {
        const int before = Call(doc, c.member).toInt();
        EXPECT_EQ(ErrorOf([&] { Put(doc, c.member, c.value); }), c.error) << c.member << " " << c.value;
        EXPECT_EQ(Call(doc, c.member).toInt(), c.error ? before : c.value);
    }
    // The last accepted values were an ascent of em and a descent of em / 2. The descent is stored
    // positive in one table and negative in the other, so both signs are checked.
    EXPECT_EQ(font->m_os2.usWinDescent, em / 2);
    EXPECT_EQ(font->m_hhea.descender, -(em / 2));
    EXPECT_EQ(font->m_os2.sTypoAscender, em);
    EXPECT_TRUE(font->IsModified());
}

TEST(DocumentObject, SaveAsKeepsTheProtectionMarksUntilASaveWorked)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenOwnFont(), nullptr);
    CKanvelDoc* font = shell.frame->m_pOutlineDoc;
    KvAutoObjectPtr doc = shell.Document();
    shell.Char().m_bModified = 1;
    font->m_bInstalledFont = 1;
    font->m_bProtectedLocation = 1;
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SaveAs", {QStringLiteral("/nonexistent folder/x.ttf")}); }),
              kAutoErrSaveFailed);
    EXPECT_EQ(font->m_bInstalledFont, 1) << "a failed save keeps the font protected";
    EXPECT_EQ(font->m_bProtectedLocation, 1);
    // The marks must still take effect, not just still be set: a plain Save is refused as before.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "Save"); }), 2020);
    const QString target = testenv::MakeTempDir() + QStringLiteral("/saved.ttf");
    Call(doc, "SaveAs", {target});
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(font->m_bInstalledFont, 0);
    EXPECT_EQ(font->m_bProtectedLocation, 0);
    EXPECT_EQ(Call(doc, "FullName").toString(), target);

    // A point file that cannot be read is an error the script hears of.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "ImportCSVFile", {QStringLiteral("/nonexistent folder/p.csv")}); }),
              kAutoErrFileOpen);
    // Vertical metrics: refused when the advance height would leave its range.
    shell.Char().m_arrPoints = {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(0x0101)),
                                CGlyphPoint(int16_t(100), int16_t(100), uint16_t(0x0201))};
    shell.Char().m_bVertMetricsLock = 0;
    // The outline is 100 high, so -200 + 100 + 0 would make the advance height -100. The lock is
    // released above so that this range check is what refuses the call.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SetTopBottomSideBearing", {-200, 0}); }), 2010);
}

TEST(DocumentObject, PasteFontAppendsTheInstalledFontsCharacter)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    ASSERT_TRUE(doc);
    shell.Char().m_arrPoints.clear();
    EXPECT_EQ(ErrorOf([&] { Call(doc, "PasteFont", {QStringLiteral("IPAexMincho"), 7, 0x4E9C}); }), 2011);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "PasteFont", {QString(), 2, 0x4E9C}); }), 1002);
    EXPECT_TRUE(shell.Char().m_arrPoints.empty());
    // 亜 by Unicode, then by its JIS code 0x3021: the same outline twice, selected.
    EXPECT_EQ(ErrorOf([&] { Call(doc, "PasteFont", {QStringLiteral("IPAexMincho"), 2, 0x4E9C}); }), 0);
    const size_t once = shell.Char().m_arrPoints.size();
    // Guards the doubling check below, which an empty outline would pass as 2 * 0 = 0.
    ASSERT_GT(once, 10u);
    EXPECT_EQ(ErrorOf([&] { Call(doc, "PasteFont", {QStringLiteral("IPAexMincho"), 1, 0x3021}); }), 0);
    ASSERT_EQ(shell.Char().m_arrPoints.size(), 2 * once);
    // The second paste is appended behind the first, so point i and point once + i must agree.
    // That shows the JIS code led to the same character.
    for (size_t i = 0; i < once; ++i) {
        EXPECT_EQ(shell.Char().m_arrPoints[i].x, shell.Char().m_arrPoints[once + i].x) << i;
        EXPECT_EQ(shell.Char().m_arrPoints[i].y, shell.Char().m_arrPoints[once + i].y) << i;
    }
}

namespace {

// The main frame as the program makes it: with the image template, so that a picture
// can open in a tracing window.
struct ImageAutomationShell : AutomationShell {
    ImageAutomationShell()
    {
        // The document manager takes ownership of the template; images is a plain pointer to it.
        // It must be set before the frame factory is installed on it.
        images = app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateBitmap, QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument"),
            [] { return std::make_unique<CFontBitmapDoc>(); }));
        InstallBitmapFrameFactory(*images, frame->MdiClient());
    }
    bool TracingWindowOpen() const
    {
        // A tracing window can leave two traces, a frame in the window area or a document in the
        // template. Either one counts as open.
        for (QMdiSubWindow* sub : frame->MdiClient()->subWindowList())
            if (qobject_cast<CChildFrameBmp*>(sub->widget()))
                return true;
        return !images->Documents().empty();
    }
    KvDocTemplate* images = nullptr;
};

// The bytes as a file in dir; its path.
QString WriteBytes(const QString& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    // A failed write is recorded as a test failure, but the path is still returned.
    EXPECT_TRUE(testfiles::WriteFile(path, bytes));
    return path;
}

} // namespace

// ImportBMPFile traces the picture within the call into the glyph of the edit window
// active when it is called, beside another edit window of the font; no tracing window
// is left open, so the members after it still reach the edit window.
TEST(DocumentObject, ImportBMPFileTracesIntoTheActiveGlyphWithinTheCall)
{
    ImageAutomationShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    ASSERT_TRUE(doc);
    const QString dir = testenv::MakeTempDir(QStringLiteral("importbmp"));
    QImage square(101, 101, QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved. The black square covers
        // pixels 25 to 75 of 101, close to the middle half in each direction.
        QPainter painter(&square);
        painter.fillRect(25, 25, 51, 51, Qt::black);
    }
    const QString png = dir + QStringLiteral("/square.png");
    ASSERT_TRUE(square.save(png));

    // 悔 in the first window; ~ in a new one, which is active.
    Call(doc, "SetCode", {2, 0x6094, false});
    CChildFrame* other = shell.Active();
    const std::vector<CGlyphPoint> otherBefore = shell.Char().m_arrPoints;
    Call(doc, "SetCode2", {2, 0x7E, false, true});
    ASSERT_NE(shell.Active(), other);
    CChildFrame* chosen = shell.Active();
    shell.Char().m_arrPoints.clear();

    EXPECT_EQ(ErrorOf([&] { Call(doc, "ImportBMPFile", {png}); }), 0);
    EXPECT_FALSE(shell.TracingWindowOpen());
    EXPECT_EQ(shell.Active(), chosen);
    int total = -1;
    EXPECT_EQ(ErrorOf([&] { total = Call(doc, "TotalPoint").toInt(); }), 0);
    // A reference to the window's live list, not a copy: it grows with the next import.
    const std::vector<CGlyphPoint>& traced = chosen->GetActiveOutlineView()->CurrentChar().m_arrPoints;
    ASSERT_GE(traced.size(), 4u);
    EXPECT_EQ(total, int(traced.size()));
    // The square fills the middle of the em box, between a quarter and three quarters.
    const CKanvelDoc& font = *shell.frame->m_pOutlineDoc;
    const double em = font.m_nAscent + font.m_nDescent;
    for (const CGlyphPoint& p : traced) {
        // Each x must lie within a hundredth of the em of one of the square's two sides. With an
        // em of 1000 that is 240 to 260 or 740 to 760.
        EXPECT_NEAR(std::min(std::abs(p.x - em / 4), std::abs(p.x - em * 3 / 4)), 0, em / 100) << p.x;
        EXPECT_TRUE(p.IsSelected());
    }
    EXPECT_TRUE(traced.back().IsContourEnd());
    EXPECT_TRUE(other->GetActiveOutlineView()->CurrentChar().m_arrPoints == otherBefore)
        << "the other window's glyph changed";

    // A contour being drawn is dropped, as the tracing window's OK drops it: the glyph
    // keeps only closed contours and the select tool takes the new ones.
    const size_t once = traced.size();
    Call(doc, "AddPoint", {10, 10, 3});
    Call(doc, "AddPoint", {500, 10, 1});
    EXPECT_EQ(ErrorOf([&] { Call(doc, "ImportBMPFile", {png}); }), 0);
    EXPECT_EQ(Call(doc, "TotalPoint").toInt(), int(2 * once));
    EXPECT_EQ(shell.Char().m_nToolMode, kToolSelect);
    EXPECT_EQ(shell.Char().m_bContourClosed, 1);

    // Refusals: raised, with nothing added, no box and no window.
    QImage white(40, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString blank = dir + QStringLiteral("/blank.png");
    ASSERT_TRUE(white.save(blank));
    QFile whole(png);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The first half of these bytes still begins as a PNG, so it fails while being read. The text
    // file fails on being recognised, hence the different descriptions.
    const QByteArray bytes = whole.readAll();
    struct Case {
        QString path;
        int error;
        QString description;   // empty: the table's
    };
    const std::vector<Case> cases = {
        {blank, 0, {}},   // read, nothing to trace: nothing added, no error
        {dir + QStringLiteral("/missing.png"), kAutoErrFileOpen, {}},
        {dir, kAutoErrFileOpen, {}},
        {WriteBytes(dir, "text.png", "not a picture at all"), kAutoErrFileUnreadable,
         QStringLiteral("無効なPNGファイルです。")},
        {WriteBytes(dir, "cut.png", bytes.left(bytes.size() / 2)), kAutoErrFileUnreadable,
         QStringLiteral("PNGファイルの読み込みに失敗しました。")},
        {WriteBytes(dir, "bad.bmp", "BMxxxx"), kAutoErrFileUnreadable,
         QStringLiteral("このビットマップ ファイルは無効です。")},
    };
    const int before = Call(doc, "TotalPoint").toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        int code = 0;
        QString description;
        // Caught here and not through ErrorOf, because the description is needed as well as the
        // number.
        try {
            Call(doc, "ImportBMPFile", {c.path});
        } catch (const KvAutomationError& error) {
            code = error.Code();
            description = error.Description();
        }
        EXPECT_EQ(code, c.error);
        if (c.error) {
            EXPECT_EQ(description, c.description.isEmpty() ? AutomationErrorMessage(c.error) : c.description);
        }
        EXPECT_EQ(Call(doc, "TotalPoint").toInt(), before);
        EXPECT_FALSE(shell.TracingWindowOpen());
        EXPECT_TRUE(shell.host.m_messages.empty()) << shell.host.m_messages.front().text.toStdString();
    }
}

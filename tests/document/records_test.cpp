// The outline, character and view records, the tool-mode numbering and checked
// indexing.

#include "document/chardata.h"
#include "platform/checkedarray.h"
#include "document/toolmode.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The square is one closed contour: the start flag sits on the first point and the end flag on the
// last, and no point is selected. Tests rely on its four points and on its first x being 0.
std::vector<CGlyphPoint> OnCurveSquare()
{
    return {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(kPointOnCurve | kPointContourStart)),
            CGlyphPoint(int16_t(0), int16_t(100), kPointOnCurve),
            CGlyphPoint(int16_t(100), int16_t(100), kPointOnCurve),
            CGlyphPoint(int16_t(100), int16_t(0), uint16_t(kPointOnCurve | kPointContourEnd))};
}

// A character with every field set to a value no default has.
CCharData Distinct()
{
    // The arguments are code, variation selector, code type, vertical flag, glyph index, vertical
    // top, vertical bottom and advance width, in that order. The remaining fields have to be set
    // one by one below.
    CCharData c(0x3042, 0xE0100, kCodeTypeUnicode, 1, 17, 880, 120, 1000);
    c.m_nVertCenter = 500;
    // These five flags are 1 in a default record, so here they are cleared; the fields that
    // default to 0 get non-zero values instead. A copy that skips a field then leaves a visible
    // difference.
    c.m_bVertMetrics = 0;
    c.m_bWidthLock = 0;
    c.m_bVertMetricsLock = 0;
    c.m_bVertCenterLock = 0;
    c.m_bContourClosed = 0;
    c.m_nToolMode = kToolRectangle;
    c.m_nPrevToolMode = kToolLasso;
    c.m_bShapeDirectionChosen = 1;
    c.m_nRectStyle = 5;
    c.m_nEllipseStyle = 6;
    c.m_bToolRepeat = 1;
    c.m_bModified = 1;
    c.m_arrPoints = OnCurveSquare();
    return c;
}

// Compares field by field with EXPECT, so a failure names the field and the remaining ones are
// still checked. A field added to CCharData has to be added here and in Distinct, or the copy
// tests will not notice when it is lost.
void ExpectSameChar(const CCharData& a, const CCharData& b)
{
    EXPECT_EQ(a.m_nCode, b.m_nCode);
    EXPECT_EQ(a.m_nVariationSelector, b.m_nVariationSelector);
    EXPECT_EQ(a.m_nCodeType, b.m_nCodeType);
    EXPECT_EQ(a.m_bVertical, b.m_bVertical);
    EXPECT_EQ(a.m_nGlyphIndex, b.m_nGlyphIndex);
    EXPECT_EQ(a.m_nVertTop, b.m_nVertTop);
    EXPECT_EQ(a.m_nVertBottom, b.m_nVertBottom);
    EXPECT_EQ(a.m_nVertCenter, b.m_nVertCenter);
    EXPECT_EQ(a.m_nAdvanceWidth, b.m_nAdvanceWidth);
    EXPECT_EQ(a.m_bVertMetrics, b.m_bVertMetrics);
    EXPECT_EQ(a.m_bWidthLock, b.m_bWidthLock);
    EXPECT_EQ(a.m_bVertMetricsLock, b.m_bVertMetricsLock);
    EXPECT_EQ(a.m_bVertCenterLock, b.m_bVertCenterLock);
    EXPECT_EQ(a.m_bContourClosed, b.m_bContourClosed);
    EXPECT_EQ(a.m_nToolMode, b.m_nToolMode);
    EXPECT_EQ(a.m_nPrevToolMode, b.m_nPrevToolMode);
    EXPECT_EQ(a.m_bShapeDirectionChosen, b.m_bShapeDirectionChosen);
    EXPECT_EQ(a.m_nRectStyle, b.m_nRectStyle);
    EXPECT_EQ(a.m_nEllipseStyle, b.m_nEllipseStyle);
    EXPECT_EQ(a.m_bToolRepeat, b.m_bToolRepeat);
    EXPECT_EQ(a.m_bModified, b.m_bModified);
    EXPECT_EQ(a.m_arrPoints, b.m_arrPoints);
}

} // namespace

TEST(GlyphPoint, ThirtyTwoBitConstructionKeepsTheLow16Bits)
{
    struct Case { int32_t x, y, flags; int16_t wantX, wantY; uint16_t wantFlags; };
    // Each value is reduced modulo 65536 and then read as signed for the coordinates. 0x18000
    // keeps 0x8000, which is -32768; -70000 becomes -4464; -32769 wraps round to 32767. Flags stay
    // unsigned, so -1 gives 0xFFFF.
    const Case cases[] = {
        {100, -200, 0x0101, 100, -200, 0x0101},
        {0x12345, 0x18000, 0x10401, 0x2345, int16_t(-32768), 0x0401},
        {-70000, 70000, -1, int16_t(-70000 + 65536 * 2), int16_t(70000 - 65536), 0xFFFF},
        {32768, -32769, 0x20000, int16_t(-32768), 32767, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.flags);
        // The int32_t fields of the case select the 32-bit constructor; the int16_t and uint16_t
        // casts used elsewhere select the 16-bit one.
        const CGlyphPoint p(c.x, c.y, c.flags);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        EXPECT_EQ(p.flags, c.wantFlags);
        // The 16-bit form of the same values builds the same point.
        EXPECT_EQ(p, CGlyphPoint(c.wantX, c.wantY, c.wantFlags));
    }
}

TEST(CharData, DefaultIsACharacterWithoutGlyphAndTheOnFlagsSet)
{
    const CCharData c;
    // The "no glyph" mark is 0xFFFF rather than 0, because 0 is itself a valid glyph index.
    EXPECT_EQ(c.m_nGlyphIndex, 0xFFFF);
    EXPECT_EQ(c.m_nCode, 0);
    EXPECT_EQ(c.m_nVariationSelector, 0);
    EXPECT_EQ(c.m_nCodeType, 0);
    EXPECT_EQ(c.m_bVertical, 0);
    EXPECT_EQ(c.m_nVertTop, 0);
    EXPECT_EQ(c.m_nVertBottom, 0);
    EXPECT_EQ(c.m_nVertCenter, 0);
    EXPECT_EQ(c.m_nAdvanceWidth, 0);
    for (int32_t flag : {c.m_bVertMetrics, c.m_bWidthLock, c.m_bVertMetricsLock, c.m_bVertCenterLock,
                         c.m_bContourClosed})
        EXPECT_EQ(flag, 1);
    for (int32_t value : {c.m_nToolMode, c.m_nPrevToolMode, c.m_bShapeDirectionChosen, c.m_nRectStyle,
                          c.m_nEllipseStyle, c.m_bToolRepeat, c.m_bModified})
        EXPECT_EQ(value, 0);
    EXPECT_TRUE(c.m_arrPoints.empty());
}

TEST(CharData, ValueConstructionSetsTheCharacterAndLeavesTheRestAtDefaults)
{
    const CCharData c(0x82A0, 0, kCodeTypeShiftJIS, 1, 42, 880, -120, 1000);
    EXPECT_EQ(c.m_nCode, 0x82A0);
    EXPECT_EQ(c.m_nCodeType, kCodeTypeShiftJIS);
    EXPECT_EQ(c.m_bVertical, 1);
    EXPECT_EQ(c.m_nGlyphIndex, 42);
    EXPECT_EQ(c.m_nVertTop, 880);
    EXPECT_EQ(c.m_nVertBottom, -120);
    EXPECT_EQ(c.m_nAdvanceWidth, 1000);
    // The centre is not derived from the other metrics: with top 880 and bottom -120 it stays 0,
    // not the midpoint 380.
    EXPECT_EQ(c.m_nVertCenter, 0);

    CCharData expected;   // everything but the character fields as a default record
    expected.m_nCode = 0x82A0;
    expected.m_nCodeType = kCodeTypeShiftJIS;
    expected.m_bVertical = 1;
    expected.m_nGlyphIndex = 42;
    expected.m_nVertTop = 880;
    expected.m_nVertBottom = -120;
    expected.m_nAdvanceWidth = 1000;
    ExpectSameChar(c, expected);
}

TEST(CharData, AssignmentCopiesEverythingAndSharesNoPoints)
{
    const CCharData source = Distinct();
    CCharData target;
    // The target starts with nine unrelated points, so the assignment must replace the list and
    // shrink it to four, not append to it or overwrite only its front.
    target.m_arrPoints.resize(9, CGlyphPoint(int16_t(7), int16_t(7), uint16_t(0)));
    target = source;
    ExpectSameChar(target, source);

    // Changing the copy must leave the source's point at 0, which fails if both records share one
    // point buffer.
    target.m_arrPoints[0].x = 555;
    EXPECT_EQ(source.m_arrPoints[0].x, 0);

    CCharData& alias = target;
    target = alias;   // self-assignment changes nothing
    // An assignment that cleared its own list before copying would end up with no points here. The
    // 555 written above shows that the edited list itself survived.
    EXPECT_EQ(target.m_arrPoints.size(), 4u);
    EXPECT_EQ(target.m_arrPoints[0].x, 555);
}

TEST(CharData, ArchiveFormHoldsNoBytes)
{
    // The file already holds two bytes and is positioned after them, so anything Store wrote would
    // show up behind "xy".
    MemoryFile out(QByteArray("xy"));
    out.SeekToEnd();
    Distinct().Store(out);
    EXPECT_EQ(out.Detach(), QByteArray("xy"));

    MemoryFile in(QByteArray("\x01\x02\x03"));
    // The record starts with non-default values, so a Load that reset fields would be caught as
    // well as one that consumed bytes.
    CCharData c = Distinct();
    c.Load(in);
    EXPECT_EQ(in.GetPosition(), 0u);
    ExpectSameChar(c, Distinct());
}

TEST(ViewData, DefaultStateIsEmpty)
{
    const CViewData v;
    EXPECT_EQ(v.m_charData.m_nGlyphIndex, 0xFFFF);
    EXPECT_TRUE(v.m_arrUndo.empty());
    EXPECT_EQ(v.m_nUndoPos, -1);
    EXPECT_EQ(v.m_bSelBoxValid, 0);
    // The bitwise OR is 0 only when every operand is 0, negative values included, so one check
    // covers the whole box.
    EXPECT_EQ(v.m_nSelLeft | v.m_nSelBottom | v.m_nSelRight | v.m_nSelTop, 0);
    EXPECT_EQ(v.m_nTransformCenterX | v.m_nTransformCenterY, 0);
    EXPECT_TRUE(v.m_arrDragPoints.empty());
    EXPECT_TRUE(v.m_arrPreDragPoints.empty());
}

namespace {

// The tag scales the box and the centre, so views with different tags differ there: tag 2 gives a
// box of -20, -40, 60, 80 and a centre of 10, 12. History length, undo position and the valid flag
// are the same for every tag.
CViewData ViewWithHistory(int32_t tag)
{
    CViewData v;
    v.m_charData = Distinct();
    v.m_charData.m_nCode = tag;
    v.m_arrUndo = {CCharData(), v.m_charData, CCharData()};
    v.m_nUndoPos = 1;
    v.m_bSelBoxValid = 1;
    v.m_nSelLeft = -10 * tag;
    v.m_nSelBottom = -20 * tag;
    v.m_nSelRight = 30 * tag;
    v.m_nSelTop = 40 * tag;
    v.m_nTransformCenterX = 5 * tag;
    v.m_nTransformCenterY = 6 * tag;
    v.m_arrDragPoints = OnCurveSquare();
    v.m_arrPreDragPoints = {CGlyphPoint(int16_t(tag), int16_t(1), uint16_t(0))};
    return v;
}

} // namespace

TEST(ViewData, AssignmentCopiesOnlyTheCharacterAndTheDragCopies)
{
    const CViewData source = ViewWithHistory(1);
    CViewData target = ViewWithHistory(2);
    // Both views come with three history entries and position 1. Changing the target to five and 4
    // makes a wrongly copied history visible.
    target.m_arrUndo.resize(5);
    target.m_nUndoPos = 4;

    target = source;

    ExpectSameChar(target.m_charData, source.m_charData);
    EXPECT_EQ(target.m_arrDragPoints, source.m_arrDragPoints);
    EXPECT_EQ(target.m_arrPreDragPoints, source.m_arrPreDragPoints);
    // The target's own history, position, box and centre stay.
    EXPECT_EQ(target.m_arrUndo.size(), 5u);
    EXPECT_EQ(target.m_nUndoPos, 4);
    EXPECT_EQ(target.m_bSelBoxValid, 1);
    EXPECT_EQ(target.m_nSelLeft, -20);
    EXPECT_EQ(target.m_nSelBottom, -40);
    EXPECT_EQ(target.m_nSelRight, 60);
    EXPECT_EQ(target.m_nSelTop, 80);
    EXPECT_EQ(target.m_nTransformCenterX, 10);
    EXPECT_EQ(target.m_nTransformCenterY, 12);

    // An invalid box of a fresh state stays invalid too.
    CViewData fresh;
    fresh = source;
    EXPECT_EQ(fresh.m_bSelBoxValid, 0);
    EXPECT_EQ(fresh.m_nUndoPos, -1);
    EXPECT_TRUE(fresh.m_arrUndo.empty());
}

TEST(ViewData, AppendedCopyStartsWithEmptyHistoryWhileMovesKeepEverything)
{
    std::vector<CViewData> states;
    states.push_back(ViewWithHistory(1));   // moved in: the state as a whole
    EXPECT_EQ(states[0].m_arrUndo.size(), 3u);
    EXPECT_EQ(states[0].m_nUndoPos, 1);

    // Appending a copy, as the document does when a window opens a character.
    const CViewData opened = ViewWithHistory(2);
    // The argument is a const lvalue, so this uses the copy constructor, which carries over the
    // character and the drag points but not the history or the selection box.
    states.push_back(opened);
    EXPECT_TRUE(states[1].m_arrUndo.empty());
    EXPECT_EQ(states[1].m_nUndoPos, -1);
    EXPECT_EQ(states[1].m_bSelBoxValid, 0);
    EXPECT_EQ(states[1].m_charData.m_nCode, 2);
    EXPECT_EQ(states[1].m_arrDragPoints, opened.m_arrDragPoints);

    // Growing the array and removing in the middle relocate states whole.
    for (int i = 0; i < 40; ++i)
        states.emplace_back();
    states[3].m_arrUndo.resize(2);
    states[3].m_nUndoPos = 1;
    states[3].m_nSelLeft = 77;
    // Erasing shifts the later elements down by move assignment, so the state edited at index 3 is
    // found at index 2. Move assignment must therefore carry the history that copy assignment
    // leaves out.
    states.erase(states.begin() + 2);
    // This depends on the move constructor being noexcept: otherwise std::vector copies its
    // elements when it grows, and each copy would start with an empty history.
    EXPECT_EQ(states[0].m_nUndoPos, 1);
    EXPECT_EQ(states[0].m_arrUndo.size(), 3u);
    EXPECT_EQ(states[0].m_nSelRight, 30);
    EXPECT_EQ(states[2].m_nUndoPos, 1);
    EXPECT_EQ(states[2].m_arrUndo.size(), 2u);
    EXPECT_EQ(states[2].m_nSelLeft, 77);
}

TEST(CharTblData, StartsUnloadedAndEmpty)
{
    const CCharTblData r;
    EXPECT_EQ(r.m_bModified, 0);
    EXPECT_EQ(r.m_bLoaded, 0);
    EXPECT_EQ(r.m_nOwnerView, 0);
    EXPECT_TRUE(r.m_arrPoints.empty());
}

TEST(CheckedArray, IndexOutsideTheArrayRaisesInvalidArgument)
{
    std::vector<CCharTblData> store(3);
    // At returns a reference into the array, so the write reaches the stored element.
    At(store, 2).m_bLoaded = 1;
    EXPECT_EQ(store[2].m_bLoaded, 1);
    EXPECT_EQ(At(store, size_t(0)).m_bLoaded, 0);

    const std::vector<CCharTblData>& constStore = store;
    EXPECT_EQ(At(constStore, int64_t(2)).m_bLoaded, 1);

    EXPECT_THROW(At(store, -1), InvalidArgumentException);
    EXPECT_THROW(At(store, 3), InvalidArgumentException);
    EXPECT_THROW(At(store, size_t(3)), InvalidArgumentException);
    // The low 32 bits of INT64_MIN are all zero, so a check that first narrowed the index to 32
    // bits would accept it as index 0.
    EXPECT_THROW(At(constStore, int64_t(INT64_MIN)), InvalidArgumentException);
    EXPECT_THROW(At(store, uint16_t(0xFFFF)), InvalidArgumentException);   // "no glyph" is no index

    std::vector<CViewData> empty;
    EXPECT_THROW(At(empty, 0), InvalidArgumentException);
}

TEST(ToolMode, Range)
{
    // Pins the numbering at compile time; inserting or reordering a mode stops the build here.
    static_assert(kToolSelect == 0 && kToolGuideLine == 13 && kToolMeasure == 14 && kToolZoom == 16
                  && kToolScroll == 17 && kToolRotateSkew == 22 && kToolModeCount == 23);
    // The loop goes one step past each end, so -1 and 23 must be rejected while 0 and 22 are
    // accepted. The bounds are literals and have to change together with kToolModeCount.
    for (int32_t mode = -1; mode <= 23; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(IsValidToolMode(mode), mode >= 0 && mode <= 22);
    }
}

// Horizontal and vertical metrics of the glyphs (hmtx and vmtx, edited in place and
// written back on save), the metrics and locks of the character a view edits, and
// the shift of loca after a glyph changes size in place.

#include "platform/checkedarray.h"
#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/uprightclass.h"
#include "platform/numbers.h"

#include <algorithm>

namespace {

constexpr uint32_t kHiraganaA = 0x3042;   // a full Japanese font has a vertical form of it

// The element of a long-metric array for a glyph: its own, or the last one for a
// glyph past the long metrics; null when there are none.
template <class Metric>
const Metric* LongMetric(const std::vector<Metric>& metrics, uint16_t glyph)
{
    // An empty array has to leave here: size() - 1 would wrap to the largest size_t, the clamp
    // below would let the glyph number through, and the read would miss the array.
    if (metrics.empty())
        return nullptr;
    // With three long metrics, glyph 1 reads element 1 and glyph 7 reads element 2, the last one,
    // which stands for the whole tail of the font.
    return &metrics[std::min<size_t>(glyph, metrics.size() - 1)];
}

// The side bearing of a glyph: in its long metric, else in the trailing array; null
// when neither holds it. Const or not as the arrays are.
template <class Metrics, class Trailing, class Metric>
auto SideBearing(Metrics& metrics, Trailing& trailing, uint16_t glyph, int16_t Metric::*field) -> decltype(trailing.data())
{
    if (glyph < metrics.size())
        return &(metrics[glyph].*field);
    // Cannot wrap, since smaller glyph numbers have returned above. With three long metrics, glyph
    // 5 takes trailing element 2.
    const size_t index = glyph - metrics.size();
    return index < trailing.size() ? &trailing[index] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Glyph metrics

uint16_t CKanvelDoc::GetAdvanceWidth(uint16_t glyphIndex) const
{
    // LongMetric answers any number by repeating its last element, so without this test a glyph
    // beyond the font would get a real glyph's width instead of 0.
    if (glyphIndex >= m_maxp.numGlyphs)
        return 0;
    const sfnt_longHorMetric* m = LongMetric(m_hmtx.hMetrics, glyphIndex);
    return m ? m->advanceWidth : 0;
}

int16_t CKanvelDoc::GetLeftSideBearing(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs)
        return 0;
    const int16_t* lsb = SideBearing(m_hmtx.hMetrics, m_hmtx.leftSideBearings, glyphIndex, &sfnt_longHorMetric::lsb);
    return lsb ? *lsb : 0;
}

uint16_t CKanvelDoc::GetAdvanceHeight(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs)
        return 0;
    const sfnt_longVerMetric* m = LongMetric(m_vmtx.vMetrics, glyphIndex);
    return m ? m->advanceHeight : 0;
}

int16_t CKanvelDoc::GetTopSideBearing(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs)
        return 0;
    const int16_t* tsb =
        SideBearing(m_vmtx.vMetrics, m_vmtx.topSideBearings, glyphIndex, &sfnt_longVerMetric::topSideBearing);
    return tsb ? *tsb : 0;
}

// For a glyph at or past the last long metric this writes the shared last element: with three long
// metrics, setting glyph 7 also changes the width of glyph 2 and of every glyph after it. The
// array is never lengthened to give a glyph its own width.
void CKanvelDoc::SetAdvanceWidth(uint16_t glyphIndex, uint16_t advanceWidth)
{
    if (glyphIndex >= m_maxp.numGlyphs || m_hmtx.hMetrics.empty())
        return;
    m_hmtx.hMetrics[std::min<size_t>(glyphIndex, m_hmtx.hMetrics.size() - 1)].advanceWidth = advanceWidth;
}

// Unlike the advance width, a side bearing belongs to one glyph alone, so no other glyph changes.
// When neither array reaches the glyph, the value is dropped.
void CKanvelDoc::SetLeftSideBearing(uint16_t glyphIndex, int16_t lsb)
{
    if (glyphIndex >= m_maxp.numGlyphs)
        return;
    if (int16_t* target = SideBearing(m_hmtx.hMetrics, m_hmtx.leftSideBearings, glyphIndex, &sfnt_longHorMetric::lsb))
        *target = lsb;
}

// Shares the last long metric among the tail glyphs in the same way as SetAdvanceWidth.
void CKanvelDoc::SetAdvanceHeight(uint16_t glyphIndex, uint16_t advanceHeight)
{
    if (glyphIndex >= m_maxp.numGlyphs || m_vmtx.vMetrics.empty())
        return;
    m_vmtx.vMetrics[std::min<size_t>(glyphIndex, m_vmtx.vMetrics.size() - 1)].advanceHeight = advanceHeight;
}

// Hands back its argument whether or not it was stored, so the result does not tell a caller that
// the glyph had a place for it.
int16_t CKanvelDoc::SetTopSideBearing(uint16_t glyphIndex, int16_t topSideBearing)
{
    if (glyphIndex < m_maxp.numGlyphs) {
        if (int16_t* target =
                SideBearing(m_vmtx.vMetrics, m_vmtx.topSideBearings, glyphIndex, &sfnt_longVerMetric::topSideBearing))
            *target = topSideBearing;
    }
    return topSideBearing;
}

// ---------------------------------------------------------------------------
// The character of a view

void CKanvelDoc::InitViewMetrics(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType,
                                 bool vertical, int32_t topDelta, int16_t advanceWidth)
{
    // Checked before any step, because the width is stored below through an unchecked index.
    CheckIndex(viewIndex, m_arrViewData.size());
    // The view's m_nGlyphIndex must already be set: this step reads it for a vertical view, and
    // the lock step at the end reads it for every view.
    SetViewVerticalSideBearings(viewIndex, code, variationSelector, codeType, vertical, topDelta);
    SetViewVerticalCentre(viewIndex, code, variationSelector, codeType, vertical);
    ClearViewFlagForNonJapaneseFont(viewIndex);
    m_arrViewData[size_t(viewIndex)].m_charData.m_nAdvanceWidth = advanceWidth;
    UpdateViewVerticalFlags(viewIndex, code, variationSelector, codeType, vertical);
}

void CKanvelDoc::SetViewVerticalSideBearings(int32_t viewIndex, uint32_t code, uint32_t variationSelector,
                                             int32_t codeType, bool vertical, int32_t delta)
{
    CCharData& character = At(m_arrViewData, viewIndex).m_charData;
    // Both tables are needed, as one gives no usable metrics without the other; the document's
    // defaults are then taken as they are, without delta.
    if (!HasTable(kSlotVhea) || !HasTable(kSlotVmtx)) {
        character.m_nVertTop = m_nDefaultTop;
        character.m_nVertBottom = m_nDefaultBottom;
        return;
    }
    uint16_t glyph;
    if (vertical) {
        glyph = character.m_nGlyphIndex;
    } else {
        // A vertical substitute that is not edited on its own carries the character's
        // vertical metrics.
        glyph = FindGlyphIndex(code, variationSelector, codeType, false);
        // The substitute is read only while it is not edited separately: it exists, the character
        // is not in the vertical form list, and EditVert is off. UpdateViewVerticalFlags tests the
        // same three things for its locks, so a change here belongs there too.
        if (HasVerticalGlyph(glyph) && !HasVerticalForm(code, codeType, m_nFontKind) && m_prefs.EditVert == 0)
            glyph = FindGlyphIndex(code, variationSelector, codeType, true);
    }
    // Summed in 64 bits, so a large delta cannot overflow before the result is narrowed.
    const int16_t top = kvnum::LowInt16(int64_t(GetTopSideBearing(glyph)) + delta);
    character.m_nVertTop = top;
    // Uses the shifted top, so that top and bottom still add up to the advance height: a bearing
    // of 120 with delta -20 and height 1000 gives top 100 and bottom 900.
    character.m_nVertBottom = kvnum::LowInt16(int64_t(GetAdvanceHeight(glyph)) - top);
}

void CKanvelDoc::SetViewVerticalCentre(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType,
                                       bool vertical)
{
    CCharData& character = At(m_arrViewData, viewIndex).m_charData;
    int32_t centre;
    if (vertical) {
        centre = GetAdvanceWidth(FindGlyphIndex(code, variationSelector, codeType, true)) >> 1;
    } else {
        const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, false);
        const uint16_t vert = GetVerticalGlyph(glyph);
        if (vert != kNoGlyph && !HasVerticalForm(code, codeType, m_nFontKind) && m_prefs.EditVert == 0)
            centre = (GetAdvanceWidth(vert) >> 1) - GetLeftSideBearing(vert) + GetLeftSideBearing(glyph);
        else
            centre = GetAdvanceWidth(glyph) >> 1;
    }
    character.m_nVertCenter = kvnum::LowInt16(centre);
}

void CKanvelDoc::ClearViewFlagForNonJapaneseFont(int32_t viewIndex)
{
    CCharData& character = At(m_arrViewData, viewIndex).m_charData;
    // Only ever clears the flag; in a Japanese font it keeps the value it had.
    if (m_nFontKind != kFontKindJapanese)
        character.m_bVertMetrics = 0;
}

void CKanvelDoc::UpdateViewVerticalFlags(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType,
                                         bool vertical)
{
    (void)variationSelector;   // the locks follow the view's own glyph
    CCharData& character = At(m_arrViewData, viewIndex).m_charData;
    // A new fixed-width font is monospaced as well as one whose panose says so.
    const bool monospaced = m_bMonospaced != 0 || m_bFixedWidth != 0;
    const bool editVert = m_prefs.EditVert != 0;
    const bool hasSubstitute = HasVerticalGlyph(character.m_nGlyphIndex);
    const bool inVerticalFormList = HasVerticalForm(code, codeType, m_nFontKind);
    const bool noVerticalKana = FindGlyphIndex(kHiraganaA, 0, kCodeTypeUnicode, true) == kNoGlyph;
    const bool japaneseWithVerticalMetrics =
        m_nFontKind == kFontKindJapanese && !monospaced && HasTable(kSlotVhea) && HasTable(kSlotVmtx);

    bool widthLock;
    // The first matching case decides, so a monospaced font or a vertical view is locked whatever
    // the font kind or character class says.
    if (monospaced || vertical) {
        widthLock = true;
    } else if (m_bLargeMort || m_nFontKind == kFontKindWestern || m_nFontKind == kFontKindSymbol) {
        widthLock = false;
    } else {
        // The class lookup works on Unicode values, so the code is converted from its own code
        // type first.
        const uint32_t u = CodeToUnicode(code, codeType, m_nFontKind);
        if (u >= 0x10000)
            widthLock = true;
        else if (HasOwnAdvanceWidth(UprightCharClass(u)))
            widthLock = false;
        else
            widthLock = !hasSubstitute || noVerticalKana;
    }

    bool verticalLock1;
    bool verticalLock2;
    if (!japaneseWithVerticalMetrics) {
        verticalLock1 = true;
        verticalLock2 = true;
    } else {
        // A vertical view depends on the font having vertical kana alone. A horizontal view is
        // open only when its glyph has a substitute that is not edited separately.
        verticalLock1 = vertical ? noVerticalKana : (!hasSubstitute || editVert || inVerticalFormList);
        // Differs from the lock above for a vertical view: EditVert or the vertical form list
        // locks it here, while missing vertical kana does not.
        verticalLock2 = (!vertical && !hasSubstitute) || editVert || inVerticalFormList;
    }
    character.m_bWidthLock = widthLock ? 1 : 0;
    character.m_bVertMetricsLock = verticalLock1 ? 1 : 0;
    character.m_bVertCenterLock = verticalLock2 ? 1 : 0;
}

void CKanvelDoc::ShiftLocaAfterGlyph(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical,
                                     int32_t deltaBytes)
{
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    if (glyph == kNoGlyph)
        return;
    // The short format stores half the byte offset.
    const uint32_t step = uint32_t(m_loca.longFormat ? deltaBytes : deltaBytes / 2);
    // Entries glyph + 1 .. numGlyphs: the last one is the end of glyf's data.
    const size_t end = std::min<size_t>(size_t(m_maxp.numGlyphs) + 1, m_loca.offsets.size());
    // The glyph's own entry stays, because its data still starts at the same place; the entry
    // after it marks both its end and the next glyph's start.
    for (size_t i = size_t(glyph) + 1; i < end; ++i)
        m_loca.offsets[i] += step;   // modulo 2^32, as the stored field wraps
}

// Leaves one snapshot, the character as it is now, at position 0. It has to run after m_charData
// is filled, or the first undo state would hold the earlier content.
void CKanvelDoc::ResetViewUndo(int32_t viewIndex)
{
    CViewData& view = At(m_arrViewData, viewIndex);
    view.m_arrUndo.clear();
    view.m_arrUndo.push_back(view.m_charData);
    view.m_nUndoPos = 0;
}

bool CKanvelDoc::ClearActiveViewDragCopies()
{
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(*this);
    // A negative index means that no view of this document is active; nothing is cleared then.
    if (viewIndex < 0)
        return false;
    CViewData& view = At(m_arrViewData, viewIndex);
    view.m_arrDragPoints.clear();
    view.m_arrPreDragPoints.clear();
    return true;
}

/*
 * Finds the glyph of a requested character, gives it an entry in the document's view data, and
 * packs such a request into two message integers and back. LoadCharIntoViewState resolves the
 * glyph through RequestedGlyph, then reuses the entry that holds it or appends one, and returns
 * the index, or -1 on failure. EncodeCharShown and DecodeCharShown share one bit layout and must
 * change together.
 */
#include "shell/charopen.h"

#include "document/fontfileimage.h"
#include "document/kanveldoc.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/stringtable.h"

KvCharRequest NormalizeCharRequest(KvCharRequest request)
{
    // A variation selector qualifies a Unicode character, so a request that has one cannot keep
    // the font's code kind.
    if (request.variationSelector != 0 && request.codeKind == kCodeTypeFont)
        request.codeKind = kCodeTypeUnicode;
    return request;
}

uint16_t RequestedGlyph(const CKanvelDoc& doc, const KvCharRequest& request)
{
    uint16_t glyph = doc.FindGlyphIndex(uint32_t(request.code), uint32_t(request.variationSelector),
                                        request.codeKind, false);
    if (glyph != kNoGlyph && request.vertical)
        glyph = doc.GetVerticalGlyph(glyph);
    return glyph;
}

int32_t LoadCharIntoViewState(CKanvelDoc& doc, const KvCharRequest& request)
{
    const uint16_t glyph = RequestedGlyph(doc, request);
    if (glyph == kNoGlyph)
        return -1;
    // Entries are matched by glyph, not by code, so two codes mapped to one glyph share an entry.
    // It takes on the code asked for last and keeps its outline.
    for (size_t i = 0; i < doc.m_arrViewData.size(); ++i) {
        CCharData& c = doc.m_arrViewData[i].m_charData;
        if (c.m_nGlyphIndex != glyph)
            continue;
        c.m_nCode = request.code;
        c.m_nVariationSelector = request.variationSelector;
        c.m_nCodeType = request.codeKind;
        return int32_t(i);
    }

    CViewData state;
    state.m_charData = CCharData(request.code, request.variationSelector, request.codeKind, request.vertical ? 1 : 0,
                                 glyph, doc.m_nAscent, doc.m_nDescent, 0);
    // The ascent is the seed for a glyph without a saved outline; otherwise the top of the outline
    // just read replaces it.
    int32_t metricsSeed = doc.m_nAscent;
    const uint32_t code = uint32_t(request.code), selector = uint32_t(request.variationSelector);
    if (doc.HasSavedOutlineForCode(code, selector, request.codeKind, request.vertical)) {
        // The glyph is read from the file as it is on disk, so that an entry is only
        // ever made from a glyph that could be read.
        KvFontFileImage file;
        try {
            file.Open(doc.GetPathName());
        } catch (const FileException& e) {
            ReportFileOpenError(e);
            return -1;
        }
        // Cleared before the read because it is tested after it; a value left from an earlier
        // glyph would raise the notice wrongly.
        doc.m_bCompositeWithInstructions = 0;
        doc.ReadGlyph(state.m_charData.m_arrPoints, code, selector, request.codeKind, request.vertical, file.Reader());
        metricsSeed = doc.m_lastGlyphHeader.yMax;
        // Static, so the user's choice holds for every document until the program ends.
        static bool s_bCompositeWarningSuppressed = false;
        if (doc.m_bCompositeWithInstructions && !s_bCompositeWarningSuppressed) {
            s_bCompositeWarningSuppressed = CurrentHost().ShowNoticeWithDontShowAgain(
                KvLoadString(kIdsProgramName),
                QStringLiteral("この文字はフォント内に描画命令を持っているため、正常に表示できません。\n"
                               "（このフォーマットには対応していません。）"));
        }
    }
    // The entry must be in the array before the calls below, which find it by its index.
    doc.m_arrViewData.push_back(std::move(state));
    const int32_t index = int32_t(doc.m_arrViewData.size()) - 1;
    doc.SetGlyphOwnerView(index);
    doc.InitViewMetrics(index, code, selector, request.codeKind, request.vertical, metricsSeed,
                        int16_t(doc.GetAdvanceWidth(glyph)));
    doc.ResetViewUndo(index);
    return index;
}

void EncodeCharShown(const KvCharRequest& request, bool newWindow, uint32_t& wParam, int32_t& lParam)
{
    // Bits 0 to 23 hold the code, 24 to 27 the kind, 30 the new-window flag and 31 the vertical
    // flag. Code 0x3042 of kind 1, vertical, in the same window, gives 0x81003042.
    uint32_t bits = (uint32_t(request.codeKind & 0xF) << 24) | (uint32_t(request.code) & 0xFFFFFF);
    if (request.vertical)
        bits |= 0x80000000u;
    if (newWindow)
        bits |= 0x40000000u;
    wParam = uint32_t(request.variationSelector);
    lParam = int32_t(bits);
}

bool DecodeCharShown(uint32_t wParam, int32_t lParam, KvCharRequest& request, bool& newWindow)
{
    const uint32_t bits = uint32_t(lParam);
    const uint32_t code = bits & 0xFFFFFF;
    const uint32_t kind = (bits >> 24) & 0xF;
    // The encoder leaves bits 28 and 29 clear, so a value with either set did not come from it.
    if (bits & 0x30000000u)
        return false;
    // Both fields have room for more than is valid: 24 bits reach beyond 0x10FFFF, the last
    // Unicode code point.
    if (kind > 3 || code > 0x10FFFF)
        return false;
    const bool selectorOk = wParam == 0 || (wParam >= 0xFE00 && wParam <= 0xFE0F)
                            || (wParam >= 0xE0100 && wParam <= 0xE01EF);
    if (!selectorOk)
        return false;
    // The outputs are written only after every check has passed, so a refused message leaves the
    // caller's values unchanged.
    request.code = int32_t(code);
    request.codeKind = int32_t(kind);
    request.variationSelector = int32_t(wParam);
    request.vertical = (bits & 0x80000000u) != 0;
    newWindow = (bits & 0x40000000u) != 0;
    return true;
}

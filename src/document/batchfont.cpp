// Fonts read and written back without a window, and the one work character a batch
// command edits in such a document: the members the batch copy and the glyph
// transfer build on.

#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/glyphfilter.h"
#include "document/kanveldoc.h"
#include "document/windowlessrun.h"
#include "fontfile/fontmessages.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/numbers.h"
#include "platform/pluginlibrary.h"

#include <algorithm>
#include <new>

namespace {

const QString kFormatNotSuitable = QStringLiteral("ファイル %1が不適当です");
const QString kFormatPostScript =
    QStringLiteral("ファイル %1 はTrueTypeフォントではなく、PostScriptフォーマットのOpenTypeフォントです。");
const QString kFormatNotTrueType = QStringLiteral("ファイル %1 はTrueType フォントではありません。");
const QString kFormatNotValid = QStringLiteral("ファイル %1 は有効なフォント ファイルではありません");
const QString kBatchNoMemory = QStringLiteral("メモリが足りません。");

// A batch refusal names the file; the reader's own wording stands for the others.
QString BatchRefusal(const QString& refusal, const QString& path)
{
    // The match is on the message text itself, so the three cases hold only while the reader
    // returns exactly these fontmsg strings; a text that matches none is passed on without the
    // path.
    if (refusal == fontmsg::PostScriptOpenType())
        return kFormatPostScript.arg(path);
    if (refusal == fontmsg::NotTrueType())
        return kFormatNotTrueType.arg(path);
    if (refusal == fontmsg::NotValidFontFile())
        return kFormatNotValid.arg(path);
    return refusal;
}

} // namespace

// Runs as a chain of gates, each of which shows its message and returns false before the glyph
// store is touched. Only KvException is caught here; memory exhaustion goes up to the caller,
// where RunWithoutWindow can report it.
bool CKanvelDoc::ReadFontFileForBatch(LargeByteBuffer bytes, const QString& path)
{
    KvHost& host = CurrentHost();
    SetPathName(path);
    m_fontFile.Attach(std::move(bytes), m_strPathName);
    const BinaryReader file = m_fontFile.Reader();
    DetectFontFileKind(file);
    if (!m_bIsFont) {
        host.MessageBox(kFormatNotSuitable.arg(path), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    // A plain font is read as member 0; only a collection asks the host for another.
    int member = 0;
    if (m_bIsCollection) {
        QStringList names;
        try {
            names = ReadTTCMemberNames(file);
        } catch (const KvException&) {
            host.MessageBox(fontmsg::FileMayBeBroken(), KvHost::Buttons::Ok, KvHost::Icon::Error);
            return false;
        }
        member = host.ChooseCollectionMember(names);
        // A negative choice ends the read without a message, since nothing failed.
        if (member < 0)
            return false;
    }
    QString refusal;
    try {
        // A thrown error becomes a refusal text, so a broken file and an unsuitable one share the
        // single report below.
        refusal = ReadFontImage(file, member, false);
    } catch (const KvException&) {
        refusal = fontmsg::FileMayBeBroken();
    }
    if (!refusal.isEmpty()) {
        host.MessageBox(BatchRefusal(refusal, path), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    // The write-back rebuilds the name table from these strings: unread, they would
    // leave the font without names.
    ReadNameStrings();
    DeriveLookupData();
    // One empty, not yet loaded record per glyph index. The records are replaced before the arena
    // is reset because points read from a file live in that arena; in the other order old records
    // would refer to released storage.
    m_arrCharTbl.assign(m_maxp.numGlyphs, CCharTblData{});
    m_pointArena.Reset();
    LoadPointLimits();
    return true;
}

// Failures that arrive as exceptions are reported here and become false, so the caller needs no
// handler of its own for them; a false from WriteFontFile itself is passed on with no message
// added.
bool CKanvelDoc::WriteBackFontTables(SfntImage& image)
{
    try {
        return WriteFontFile(image, FontWrite::batchWriteBack);
    } catch (const std::bad_alloc&) {
        CurrentHost().MessageBox(kBatchNoMemory, KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const KvException& e) {
        CurrentHost().MessageBox(e.message(), KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
    return false;
}

void CKanvelDoc::LoadCharToWorkView(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical)
{
    // Batch work uses exactly one view state, element 0, created here on first use. The pack,
    // unpack, filter and commit methods below reach it with at(0), which throws if no character
    // was loaded first.
    m_arrViewData.resize(1);
    CCharData& chr = m_arrViewData[0].m_charData;
    // The previous character's outline must go, or PackWorkGlyph could hand it on under the new
    // code.
    chr.m_arrPoints.clear();
    chr.m_nCode = int32_t(code);
    chr.m_nVariationSelector = int32_t(variationSelector);
    chr.m_nCodeType = codeType;
    chr.m_bVertical = vertical ? 1 : 0;
    chr.m_bModified = 0;
    chr.m_nGlyphIndex = FindGlyphIndex(code, variationSelector, codeType, vertical);
    UpdateViewVerticalFlags(0, code, variationSelector, codeType, vertical);
}

std::optional<KvWorkGlyphBlock> CKanvelDoc::PackWorkGlyph(uint16_t advanceWidth, uint16_t advanceHeight,
                                                          int16_t topSideBearing) const
{
    const CCharData& chr = m_arrViewData.at(0).m_charData;
    // No points means no block, and UnpackWorkGlyph then returns at once, leaving the
    // destination's outline and metrics as they were.
    if (chr.m_arrPoints.empty())
        return std::nullopt;
    const bool verticalMetrics = HasTable(kSlotVhea) && HasTable(kSlotVmtx);
    KvWorkGlyphBlock block;
    block.ascent = m_nAscent;
    block.descent = m_nDescent;
    // Points and metrics stay in this font's units; the em travels with them so that the receiving
    // document can rescale.
    block.unitsPerEm = m_head.unitsPerEm;
    block.advanceWidth = advanceWidth;
    block.advanceHeight = verticalMetrics ? advanceHeight : 0;
    block.topSideBearing = verticalMetrics ? topSideBearing : 0;
    block.points = chr.m_arrPoints;
    return block;
}

namespace {

// v × to / from, halves away from zero.
int32_t ScaleUnits(int32_t v, uint16_t to, uint16_t from)
{
    if (from == 0 || to == from)
        return v;
    // The product is formed in double, so it cannot overflow 32 bits. For example, 333 units from
    // an em of 1000 to 1024 give 340.99, which becomes 341.
    return kvnum::Round(double(v) * double(to) / double(from));
}

// The contour marks made consistent: the first point and every point after an end
// start a contour on the curve, the two points after a start carry no mark, and the
// last three points close the final contour.
void NormaliseContourFlags(std::vector<CGlyphPoint>& pts)
{
    constexpr uint16_t kMarks = kPointContourStart | kPointContourEnd;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Each test reads the flags of earlier points after their own repair, so the pass must run
        // forwards.
        if (i == 0 || pts[i - 1].IsContourEnd()) {
            pts[i].flags = uint16_t((pts[i].flags | kPointContourStart | kPointOnCurve) & ~kPointContourEnd);
        } else if (pts[i - 1].IsContourStart()) {
            pts[i].flags = uint16_t(pts[i].flags & ~kMarks);
        } else if (i >= 2 && pts[i - 2].IsContourStart()) {
            // Only the start mark is cleared: an end on the third point is kept, which makes three
            // points the shortest contour.
            pts[i].flags = uint16_t(pts[i].flags & ~kPointContourStart);
        }
    }
    // A tail too short for a contour joins the one before it. With five points and an end on index
    // 2, the loop starts a contour at 3; these steps clear that start and the end at 2 and put the
    // end on 4, leaving one contour of five.
    const size_t n = pts.size();
    if (n >= 1)
        pts[n - 1].flags = uint16_t((pts[n - 1].flags | kPointContourEnd) & ~kPointContourStart);
    if (n >= 2)
        pts[n - 2].flags = uint16_t(pts[n - 2].flags & ~kMarks);
    if (n >= 3)
        pts[n - 3].flags = uint16_t(pts[n - 3].flags & ~kPointContourEnd);
}

} // namespace

void CKanvelDoc::UnpackWorkGlyph(const std::optional<KvWorkGlyphBlock>& block, bool vertical)
{
    if (!block || block->points.empty())
        return;
    CCharData& chr = m_arrViewData.at(0).m_charData;
    const uint16_t em = m_head.unitsPerEm;
    const uint16_t from = block->unitsPerEm;
    // Each contour begins on the curve before its start is marked on-curve, so that
    // the marks below never turn a control point into a corner.
    std::vector<CGlyphPoint> points = RotateContoursToOnCurveStart(block->points);
    for (CGlyphPoint& p : points) {
        // A selection made in the source has no meaning in the destination.
        p.flags = uint16_t(p.flags & ~kPointSelected);
        if (from != em && from != 0) {
            p.x = kvnum::RoundToInt16(double(p.x) * em / from);
            p.y = kvnum::RoundToInt16(double(p.y) * em / from);
        }
    }
    NormaliseContourFlags(points);
    chr.m_arrPoints = std::move(points);

    const uint16_t glyph = chr.m_nGlyphIndex;
    const bool monospaced = m_bMonospaced != 0 || m_bFixedWidth != 0;
    // A fixed-width destination keeps its own advances, whatever the source glyph had.
    if (!monospaced) {
        int32_t advance = ScaleUnits(block->advanceWidth, em, from);
        const uint32_t unicode = CodeToUnicode(uint32_t(chr.m_nCode), chr.m_nCodeType, m_nFontKind);
        // Private-use characters (except in a symbol font) and vertical forms take a full em. With
        // an em of 1024, a width of 500 from an em of 1000 becomes 512 for an ordinary letter but
        // 1024 at U+E000.
        if ((m_nFontKind != kFontKindSymbol && unicode >= 0xE000 && unicode <= 0xF8FF) || vertical)
            advance = em;
        advance = std::clamp(advance, 0, 0xFFFF);
        // In a Japanese font a locked width wins over the copied one.
        if (m_nFontKind != kFontKindJapanese || !chr.m_bWidthLock) {
            chr.m_nAdvanceWidth = int16_t(advance);
            SetAdvanceWidth(glyph, uint16_t(advance));
        }
    }
    if (HasTable(kSlotVhea) && HasTable(kSlotVmtx)) {
        SetAdvanceHeight(glyph, uint16_t(std::clamp(ScaleUnits(block->advanceHeight, em, from), 0, 0xFFFF)));
        SetTopSideBearing(glyph, kvnum::LowInt16(ScaleUnits(block->topSideBearing, em, from)));
    }
    chr.m_bModified = 1;
}

// Returns 0 when the filter could not run or failed, and 1 otherwise, even if the outline was left
// unchanged. The filter is given the advance from the font's table, so UnpackWorkGlyph must have
// set it before.
int CKanvelDoc::ApplyFilterToWorkGlyph(const PluginLibrary& library)
{
    if (!library.IsLoaded() || !library.Convert())
        return 0;
    CCharData& chr = m_arrViewData.at(0).m_charData;
    KvFilterMetrics metrics;
    metrics.unitsPerEm = m_head.unitsPerEm;
    metrics.ascent = m_nAscent;
    metrics.descent = m_nDescent;
    metrics.advance = GetAdvanceWidth(chr.m_nGlyphIndex);

    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    const bool hadBox = GetOutlineBounds(chr.m_arrPoints, xMin, yMin, xMax, yMax);
    // Saved now because the second bounds call overwrites yMax.
    const int16_t oldTop = yMax;
    const KvFilterOutcome outcome = ConvertOutlineWithFilter(library, metrics, chr.m_arrPoints, false);
    if (outcome == KvFilterOutcome::Failed || outcome == KvFilterOutcome::NotRun)
        return 0;
    if (outcome == KvFilterOutcome::Applied) {
        chr.m_bModified = 1;
        // A filter that lowers the outline's top keeps the glyph where it stood in
        // vertical writing.
        if (HasTable(kSlotVhea) && HasTable(kSlotVmtx) && hadBox
            && GetOutlineBounds(chr.m_arrPoints, xMin, yMin, xMax, yMax)) {
            const int16_t old = GetTopSideBearing(chr.m_nGlyphIndex);
            // Bearing plus top stays constant. A bearing of 50 with the top going from 800 to 760
            // becomes 90, and both sums are 850; a raised top reduces the bearing in the same way.
            SetTopSideBearing(chr.m_nGlyphIndex, kvnum::LowInt16(int32_t(old) + oldTop - yMax));
        }
    }
    return 1;
}

void CKanvelDoc::CommitWorkGlyph(int16_t dx, int16_t dy)
{
    CCharData& chr = m_arrViewData.at(0).m_charData;
    // A character without a glyph (kNoGlyph) lies beyond the store and is skipped silently, its
    // modified mark left set.
    if (chr.m_nGlyphIndex >= m_arrCharTbl.size())
        return;
    // The shift is applied to a copy, so the work character keeps its unshifted points and can be
    // committed again with another offset.
    std::vector<CGlyphPoint> points = chr.m_arrPoints;
    if (dx != 0 || dy != 0) {
        for (CGlyphPoint& p : points) {
            p.x = kvnum::LowInt16(int32_t(p.x) + dx);
            p.y = kvnum::LowInt16(int32_t(p.y) + dy);
        }
    }
    CCharTblData& record = m_arrCharTbl[chr.m_nGlyphIndex];
    record.m_arrPoints = std::move(points);
    // Marks the points as present, so the record no longer counts as unread from the file.
    record.m_bLoaded = 1;
    record.m_bModified = 1;
    // Written as an edit of no window: measured from the font's default top.
    record.m_nOwnerView = -1;
    record.m_nWriteTop = CCharTblData::kNoWriteTop;
    chr.m_bModified = 0;
}

bool RunWithoutWindow(const std::function<void()>& work)
{
    KvDocumentFrame windowless;
    struct FrameScope {
        KvDocumentFrame* previous;
        // Declared after the windowless frame, this scope ends first, so the previous frame is
        // back before the temporary one is destroyed. It also outlives the handlers below, whose
        // messages are therefore shown with the windowless frame still set.
        ~FrameScope() { SetDocumentFrame(previous); }
    } frame{SetDocumentFrame(&windowless)};
    try {
        work();
        return true;
    } catch (const FileException& e) {
        ReportFileAccessError(e);
    } catch (const std::bad_alloc&) {
        CurrentHost().MessageBox(QStringLiteral("メモリが足りません。"), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const KvException& e) {
        CurrentHost().MessageBox(e.message(), KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
    return false;
}

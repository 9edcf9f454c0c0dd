/*
 * Copies glyph outlines, metrics and, on request, bitmaps from one font document into another and
 * writes the result as a font file. A run first prepares both documents and the optional filter,
 * then walks a list or a range of codes, then writes the destination's tables. Outlines pass
 * through the first work view of both documents: loaded and read in the source, packed, unpacked
 * in the destination, filtered and committed. Each load reuses that view, so a glyph must be
 * committed before the next one is loaded. The counters are shared by the whole file and cleared
 * when a run starts.
 */
#include "document/batchcopy.h"

#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/glyphfilter.h"
#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "document/windowlessrun.h"
#include "fontfile/ebdttable.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/filepaths.h"
#include "platform/host.h"
#include "platform/numbers.h"
#include "platform/otherinstances.h"
#include "platform/pluginlibrary.h"
#include "platform/safesavefile.h"
#include "platform/settingsstore.h"

#include <QFileInfo>

#include <algorithm>
#include <new>
#include <optional>

namespace {

const QString kMsgSameFile = QStringLiteral("コピー元とコピー先が同じです。");
const QString kMsgDestOpen = QStringLiteral(
    "コピー先ファイルがオープンされています。\nコピー先ファイルを閉じてから再度実行してください。");
const QString kMsgNotOwnFont = QStringLiteral("コピー先ファイルが、本プログラムで作成されたものではありません。");
const QString kMsgOldVersion = QStringLiteral(
    "コピー先ファイルは、旧バージョンで作成されたものです。\n本プログラムで新規ファイルとしてコピーしてください。");
const QString kMsgNewerVersion = QStringLiteral("コピー先ファイルは、アップバージョンのプログラムで作成されたもので"
                                                "す。\n本プログラムで新規ファイルとしてコピーしてください。");
const QString kMsgEudcExtension = QStringLiteral("「外字ファイル」がチェックされましたが、コピー先ファイルの拡張子が "
                                                 ".ttf になっています。\n拡張子を .tte に変更します。");
const QString kMsgSourceNoBitmaps = QStringLiteral(
    "コピー元ファイルにはビットマップが含まれていないため、ビットマップはコピーされません。");
const QString kMsgDestNoBitmaps = QStringLiteral(
    "コピー先ファイルにはビットマップを含めることができないため、ビットマップはコピーされません。");
const QString kMsgBitmapModeDiffers = QStringLiteral(
    "コピー先ファイルを保存した時のビットマップ作成モードが現在の設定と異なるため、ビットマップはコピーされません。");
const QString kFormatFilterLoad = QStringLiteral("%1のロードに失敗しました。");
const QString kMsgFilterInit = QStringLiteral("フィルタの初期化に失敗しました。");

// Data versions a destination may have (head.fontRevision), with the Fixed type's
// resolution as tolerance.
constexpr double kOldestVersion = 3.6;
constexpr double kNewestVersion = 14.1;
// Prepare widens both limits by this step, because 3.6 and 14.1 have no exact 16.16 form. 3.6 *
// 65536 is 235929.6; stored as 235929 it reads as about 3.599991, which still passes the widened
// limit of about 3.599985.
constexpr double kVersionTolerance = 1.0 / 65536.0;

// Strikes whose images share the previous strike's when bitmaps are saved together.
constexpr int kSharedStrikeSizes[] = {9, 11, 13, 15, 17, 19, 21, 22};

// Pump intervals of the copy loop, in characters.
constexpr uint32_t kPumpIntervalBitmaps = 2;
constexpr uint32_t kPumpIntervalOutlines = 50;

// "copied" counts committed glyphs and "characters" counts characters or rows with at least one of
// them, so a character with a horizontal and a vertical glyph adds 2 to the first and 1 to the
// second.
KvBatchCopyStats g_lastStats;

// Both tables are needed: vmtx holds the heights and top bearings, and vhea says how many full
// entries it has.
bool HasVerticalMetrics(const CKanvelDoc& doc)
{
    return doc.HasTable(kSlotVhea) && doc.HasTable(kSlotVmtx);
}

// Either flag is enough. A monospaced destination gets no shift of its vertical glyphs and no
// copied space widths.
bool IsMonospaced(const CKanvelDoc& doc)
{
    return doc.m_bMonospaced != 0 || doc.m_bFixedWidth != 0;
}

// The warning that a copied outline leaves the destination's data range, at most
// once per character (warned says whether it was shown), unless switched off.
void WarnOutsideDataRange(CKanvelDoc& dest, bool vertical, int16_t dx, int16_t dy, bool& warned)
{
    // Runs after unpacking and filtering but before the commit, with the shift the commit will
    // apply, so the outline is tested where it will land.
    if (warned || dest.m_bDataRangeWarningOff)
        return;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    if (!GetOutlineBounds(dest.m_arrViewData[0].m_charData.m_arrPoints, xMin, yMin, xMax, yMax))
        return;
    xMin = kvnum::LowInt16(int32_t(xMin) + dx);
    xMax = kvnum::LowInt16(int32_t(xMax) + dx);
    yMin = kvnum::LowInt16(int32_t(yMin) + dy);
    yMax = kvnum::LowInt16(int32_t(yMax) + dy);
    // The limits themselves are allowed: with an upper x limit of 1000, an xMax of 1000 passes and
    // 1001 warns.
    if (xMin < dest.m_nPointLimitXMin || xMax > dest.m_nPointLimitXMax || yMin < dest.m_nPointLimitYMin
        || yMax > dest.m_nPointLimitYMax) {
        dest.ShowDataRangeWarning(0, vertical, xMin, yMin, xMax, yMax);
        warned = true;
    }
}

// Whether the destination's strikes were saved in the other bitmap mode than the
// current one: with their images shared between strikes of paired sizes while they
// are now kept apart, or the other way round. Copying into it would mix the two.
bool DestinationStrikesDisagree(const CKanvelDoc& dest)
{
    // Any setting other than 1 means the images are shared. A comparison result other than 1 or 2
    // counts as no disagreement, so the copy may go ahead.
    const bool together = dest.m_prefs.EmbeddedBitmapSeparately != 1;
    const int32_t saved = dest.CompareEmbeddedBitmapStrikes();
    return (saved == 1 && together) || (saved == 2 && !together);
}

// Converts a length from one font's em to the other's: 100 units at em 1000 become 204.8, rounded
// to 205, at em 2048. The product is formed in double, so it cannot overflow an int32_t.
int32_t Rescale(int32_t v, const CKanvelDoc& to, const CKanvelDoc& from)
{
    const uint16_t a = to.m_head.unitsPerEm;
    const uint16_t b = from.m_head.unitsPerEm;
    // A source em of 0 would divide by zero, so the value is then passed through unchanged.
    if (a == b || b == 0)
        return v;
    return kvnum::Round(double(v) * a / b);
}

// The selectors whose glyphs are copied for a character: those both fonts record,
// in the destination's order, and the plain character unless one of them is the
// destination's default form.
std::vector<uint32_t> SelectorsToCopy(const CKanvelDoc& source, const CKanvelDoc& dest, uint32_t sourceUnicode,
                                      uint32_t destUnicode)
{
    // Selector 0 stands for the plain character. If the destination records E0100 as default and
    // E0101, and the source records both, the result is E0100, E0101. If the source has just
    // E0101, it is 0, E0101. The result is never empty.
    std::vector<CIVSVariationSelectorInfo> destSelectors;
    if (!dest.FindUnicodeIVS(destUnicode, destSelectors) || destSelectors.empty())
        return {0};
    std::vector<CIVSVariationSelectorInfo> sourceSelectors;
    source.FindUnicodeIVS(sourceUnicode, sourceSelectors);
    std::vector<uint32_t> out;
    bool defaultCommon = false;
    for (const CIVSVariationSelectorInfo& d : destSelectors) {
        const bool common = std::any_of(sourceSelectors.begin(), sourceSelectors.end(), [&](const auto& s) {
            return s.m_nVariationSelector == d.m_nVariationSelector;
        });
        if (!common)
            continue;
        out.push_back(d.m_nVariationSelector);
        // The default flag is taken from the destination alone, since it decides which of its
        // sequences shares the plain character's glyph. Copying that one as well as the plain
        // character would write the same glyph twice.
        defaultCommon = defaultCommon || d.m_bDefault != 0;
    }
    if (!defaultCommon)
        out.insert(out.begin(), 0);
    return out;
}

// The source glyph of a character read into the source's work view; false when it
// has no points.
bool ReadSourceGlyph(CKanvelDoc& source, uint32_t code, uint32_t selector, int32_t codeType, bool vertical)
{
    // The load ties the work view to the character, and callers take the glyph index from the view
    // after this returns. The points are then read from the source's font file.
    source.LoadCharToWorkView(code, selector, codeType, vertical);
    CCharData& chr = source.m_arrViewData[0].m_charData;
    source.ReadGlyph(chr.m_arrPoints, code, selector, codeType, vertical, source.m_fontFile.Reader());
    return !chr.m_arrPoints.empty();
}

// One horizontal glyph (a plain character or one of its variation sequences) from
// the source's work view into the destination.
int TransferHorizontal(CKanvelDoc& source, CKanvelDoc& dest, uint32_t sourceCode, uint32_t sourceSelector,
                       int32_t sourceType, uint32_t destCode, uint32_t destSelector, int32_t destType,
                       const PluginLibrary* filter, bool copyBitmaps, bool& warned)
{
    // Every reason to copy nothing is tested before the outline is unpacked into the destination,
    // so a refused glyph commits nothing there.
    if (!source.HasSavedOutlineForCode(sourceCode, sourceSelector, sourceType, false))
        return kCopyNothing;
    dest.LoadCharToWorkView(destCode, destSelector, destType, false);
    const uint16_t destGlyph = dest.m_arrViewData[0].m_charData.m_nGlyphIndex;
    // The index is used for metrics and bitmaps below, so it must name a glyph that the
    // destination really has.
    if (destGlyph == kNoGlyph || destGlyph >= dest.m_maxp.numGlyphs)
        return kCopyNothing;
    if (!ReadSourceGlyph(source, sourceCode, sourceSelector, sourceType, false))
        return kCopyNothing;
    const uint16_t sourceGlyph = source.m_arrViewData[0].m_charData.m_nGlyphIndex;
    // The height and top bearing are packed as 0 because a horizontal glyph carries none from the
    // source; the advance height is set to one em further down.
    dest.UnpackWorkGlyph(source.PackWorkGlyph(source.GetAdvanceWidth(sourceGlyph), 0, 0), false);
    // A filter result of 0 ends the whole run. The return comes before the commit, so the
    // half-filtered outline is not stored.
    if (filter && dest.ApplyFilterToWorkGlyph(*filter) == 0)
        return kCopyFatal;
    if (HasVerticalMetrics(dest))
        dest.SetAdvanceHeight(destGlyph, dest.m_head.unitsPerEm);
    WarnOutsideDataRange(dest, false, 0, 0, warned);
    dest.CommitWorkGlyph(0, 0);
    ++g_lastStats.copied;
    if (copyBitmaps)
        BatchCopyEmbeddedBitmaps(source, dest, sourceGlyph, destGlyph, destCode);
    return kCopyDone;
}

} // namespace

const KvBatchCopyStats& LastBatchCopyStats()
{
    return g_lastStats;
}

// Both codes are taken as Unicode, as variation sequences exist for Unicode characters. Bitmaps
// are not copied, and the range warning can appear once per call.
int BatchCopyVariantGlyph(CKanvelDoc& source, CKanvelDoc& dest, uint32_t sourceCode, uint32_t sourceSelector,
                          uint32_t destCode, uint32_t destSelector, const PluginLibrary* filter)
{
    bool warned = false;
    return TransferHorizontal(source, dest, sourceCode, sourceSelector, kCodeTypeUnicode, destCode, destSelector,
                              kCodeTypeUnicode, filter, false, warned);
}

// Works in two passes, horizontal then vertical. The result is kCopyDone as soon as one glyph was
// committed: the vertical pass leaves early with the result so far, so a character with no usable
// vertical glyph still reports its horizontal copy. A filter failure in either pass returns
// kCopyFatal at once.
int BatchCopyGlyph(CKanvelDoc& source, CKanvelDoc& dest, uint32_t sourceCode, uint32_t destCode, int32_t codeType,
                   bool horizontal, bool vertical, const PluginLibrary* filter, bool copyBitmaps)
{
    int result = kCopyNothing;
    bool warned = false;
    const bool editVert = dest.m_prefs.EditVert != 0;
    // The vertical form is looked up in the destination only; one that just the source has does
    // not count here.
    const bool destVerticalForm = dest.HasVerticalForm(destCode, codeType, dest.m_nFontKind);
    // A character without a vertical form of its own: its vertical glyph follows the
    // horizontal one, so either flag asks for both.
    const bool either = !destVerticalForm && !editVert;

    if (horizontal || either) {
        const uint32_t sourceUnicode = source.CodeToUnicode(sourceCode, codeType, source.m_nFontKind);
        const uint32_t destUnicode = dest.CodeToUnicode(destCode, codeType, dest.m_nFontKind);
        for (const uint32_t selector : SelectorsToCopy(source, dest, sourceUnicode, destUnicode)) {
            // The plain character keeps the caller's code type and may bring its bitmaps. The
            // other selectors need Unicode codes on both sides and bring outlines alone.
            const int r = selector == 0
                              ? TransferHorizontal(source, dest, sourceCode, 0, codeType, destCode, 0, codeType,
                                                   filter, copyBitmaps, warned)
                              : TransferHorizontal(source, dest, sourceUnicode, selector, kCodeTypeUnicode,
                                                   destUnicode, selector, kCodeTypeUnicode, filter, false, warned);
            if (r == kCopyFatal)
                return kCopyFatal;
            if (r == kCopyDone)
                result = kCopyDone;
        }
    }

    if (!(vertical || either))
        return result;
    // The vertical glyph is found through the horizontal one, so a destination code without a
    // horizontal glyph, or one whose glyph has no vertical counterpart, ends here.
    const uint16_t destHorizontal = dest.FindGlyphIndex(destCode, 0, codeType, false);
    if (destHorizontal == kNoGlyph || !dest.HasVerticalGlyph(destHorizontal))
        return result;
    const uint16_t sourceHorizontal = source.FindGlyphIndex(sourceCode, 0, codeType, false);
    // The horizontal source glyph must have an outline even when the vertical one would be read.
    if (sourceHorizontal == kNoGlyph || !source.GlyphHasOutline(sourceHorizontal))
        return result;
    const uint16_t sourceVertical = source.GetVerticalGlyph(sourceHorizontal);
    const bool sourceHasVertical = sourceVertical != kNoGlyph && source.GlyphHasOutline(sourceVertical);

    dest.LoadCharToWorkView(destCode, 0, codeType, true);
    const uint16_t destVertical = dest.m_arrViewData[0].m_charData.m_nGlyphIndex;
    if (destVertical == kNoGlyph || destVertical >= dest.m_maxp.numGlyphs)
        return result;
    const bool destMonospaced = IsMonospaced(dest);
    // The source's height and top bearing are carried over just when its own vertical glyph is
    // read, it has vertical metrics and the destination is not monospaced. Otherwise zeros are
    // packed and the destination glyph gets a height of one em, if it has vertical metrics.
    const bool packMetrics = sourceHasVertical && (destVerticalForm || editVert) && HasVerticalMetrics(source)
                             && !destMonospaced;
    // The vertical glyph itself, or the horizontal one placed as the vertical one
    // stands, or the horizontal one centred on the em.
    const bool readVertical = sourceHasVertical && (destVerticalForm || editVert);
    if (!ReadSourceGlyph(source, sourceCode, 0, codeType, readVertical))
        return result;
    // These are the points just read, in source units and not empty, so the bounds are valid. They
    // must be taken from the source before scaling, as the shift below is worked out in source
    // units.
    const std::vector<CGlyphPoint>& read = source.m_arrViewData[0].m_charData.m_arrPoints;
    int16_t xMin = 0, yMin = 0, xMax = 0, top = 0;
    GetOutlineBounds(read, xMin, yMin, xMax, top);
    const uint16_t sourceGlyph = readVertical ? sourceVertical : sourceHorizontal;
    int32_t dx = 0;
    int32_t dy = 0;
    if (sourceHasVertical) {
        // The vertical glyph's top should stand its top bearing below the ascent. With ascent 880,
        // outline top 800 and bearing 50 the shift is 30 up, which becomes 60 if the destination's
        // em is twice the source's.
        dy = Rescale(int32_t(source.m_nAscent) - top - source.GetTopSideBearing(sourceVertical), dest, source);
        if (!readVertical)
            dx = Rescale(int32_t(source.GetLeftSideBearing(sourceVertical))
                             - source.GetLeftSideBearing(sourceHorizontal),
                         dest, source);
    } else {
        // Half the spare width goes to the left: em 1000 and advance 600 give 200. An advance of
        // 1200 gives -100, so a wide glyph overhangs equally on both sides.
        const int32_t advance = dest.GetAdvanceWidth(destHorizontal);
        if (advance != dest.m_head.unitsPerEm)
            dx = (int32_t(dest.m_head.unitsPerEm) - advance) / 2;
    }
    // In a monospaced destination the outline keeps the place it has in the source, whatever was
    // worked out above.
    if (destMonospaced)
        dx = dy = 0;
    dest.UnpackWorkGlyph(source.PackWorkGlyph(source.GetAdvanceWidth(sourceGlyph),
                                              packMetrics ? source.GetAdvanceHeight(sourceVertical) : 0,
                                              packMetrics ? source.GetTopSideBearing(sourceVertical) : 0),
                         true);
    if (filter && dest.ApplyFilterToWorkGlyph(*filter) == 0)
        return kCopyFatal;
    if (!packMetrics && HasVerticalMetrics(dest))
        dest.SetAdvanceHeight(destVertical, dest.m_head.unitsPerEm);
    WarnOutsideDataRange(dest, true, kvnum::LowInt16(dx), kvnum::LowInt16(dy), warned);
    dest.CommitWorkGlyph(kvnum::LowInt16(dx), kvnum::LowInt16(dy));
    ++g_lastStats.copied;
    result = kCopyDone;
    // The bitmaps come from the same source glyph as the outline, so the two stay in step. A
    // character without a vertical form gets none for its vertical glyph.
    if (copyBitmaps && destVerticalForm)
        BatchCopyEmbeddedBitmaps(source, dest, sourceGlyph, destVertical, destCode);
    return result;
}

// Walks the destination's strikes and fills each from the source strike of the same size. Nothing
// is scaled: a size that the source lacks, or has no image for, keeps the destination's image.
void BatchCopyEmbeddedBitmaps(CKanvelDoc& source, CKanvelDoc& dest, uint16_t sourceGlyph, uint16_t destGlyph,
                              uint32_t destCode)
{
    const bool shared = dest.m_prefs.EmbeddedBitmapSeparately != 1;
    for (size_t s = 0; s < dest.m_eblc.strikes.size(); ++s) {
        const int ppem = dest.m_eblc.strikes[s].ppemX;
        // With shared images, these sizes take theirs from the strike before, so copying them
        // separately would be wasted: of strikes 16 and 17, just 16 is copied.
        if (shared && std::find(std::begin(kSharedStrikeSizes), std::end(kSharedStrikeSizes), ppem)
                          != std::end(kSharedStrikeSizes))
            continue;
        // The first source strike with this horizontal size is taken; -1 stands for none found.
        int32_t sourceStrike = -1;
        for (size_t t = 0; t < source.m_eblc.strikes.size() && sourceStrike < 0; ++t) {
            if (source.m_eblc.strikes[t].ppemX == ppem)
                sourceStrike = int32_t(t);
        }
        if (sourceStrike < 0)
            continue;
        CEmbeddedBitmapData from;
        if (!source.GetEBDTDataSub(sourceGlyph, sourceStrike, from) || from.m_nBitmapSize == 0)
            continue;
        EBDT_GlyphImage destImage;
        if (ReadGlyphImage(dest.m_ebdt, dest.m_eblc.strikes[s], destGlyph, destImage) == EbdtImageKind::None)
            continue;   // the strike has no place for the glyph's image
        const uint8_t* bits = nullptr;
        int32_t width = 0, height = 0;
        std::array<uint8_t, 8> metrics{};
        dest.GetEmbeddedBitmap(destGlyph, int32_t(destCode), int32_t(s), bits, width, height, metrics);
        CEmbeddedBitmapCharData* record = dest.FindEmbeddedBitmapRecord(destGlyph);
        // The strike index only grows, so once it lies past the record's strikes every later one
        // does too, and the loop can end here.
        if (!record || s >= record->m_arrStrikes.size())
            return;
        // The source's box holds its image with every pixel at its place from the
        // origin; the copy keeps those places, in a box that also holds the
        // destination strike's square.
        CEmbeddedBitmapData& to = record->m_arrStrikes[s];
        // Box and bits are replaced before the box grows, so that the growth works on the source's
        // image and not on the one being overwritten.
        to.m_box = from.m_box;
        to.SetBitmap(from.Bitmap());
        to.GrowBox(BitmapBoxOf(dest.m_eblc.strikes[s], nullptr));
        to.m_metrics = from.m_metrics;
        to.m_bModified = 1;
        to.ResetHistory();
    }
}

namespace {

// A path without an extension gets ".ttf".
QString WithExtension(const QString& path)
{
    // Only the file name is searched for a dot: "a.b/font" becomes "a.b/font.ttf", while "font.v2"
    // stays as it is.
    return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path : path + QStringLiteral(".ttf");
}

// Failure to open the file is reported here, so callers just stop on false. The document gets its
// own copy of the bytes, because the file image is local and gone on return.
bool ReadFontForBatch(CKanvelDoc& doc, const QString& path)
{
    KvFontFileImage image;
    try {
        image.Open(path);
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return false;
    }
    const BinaryReader reader = image.Reader();
    return doc.ReadFontFileForBatch(LargeByteBuffer::CopyOf(reader.data()), path);
}

// The largest code a font's characters reach in the code type.
uint32_t TopCode(const CKanvelDoc& doc, int32_t codeType)
{
    // Codes above 0xFFFF can be reached only by Unicode through a format 12 subtable; other cases
    // stop at the end of the 16-bit range.
    if (codeType == kCodeTypeUnicode && doc.m_cmap.format12Record >= 0 && doc.m_nLastCode > 0)
        return uint32_t(doc.m_nLastCode);
    return 0xFFFF;
}

// One run from start to end. It owns its settings, which preparation may change, and both
// documents; it holds the user interface and the host by reference, so these must outlive it.
class BatchCopyRun {
public:
    BatchCopyRun(KvBatchCopySettings settings, KvBatchCopyUi& ui)
        : m_s(std::move(settings)), m_ui(ui), m_host(CurrentHost())
    {
    }

    KvBatchCopyOutcome Run()
    {
        g_lastStats = {};
        // Written from Prepare means "ready to go on"; no file has been written yet.
        KvBatchCopyOutcome outcome = Prepare();
        if (outcome != KvBatchCopyOutcome::Written)
            return outcome;
        // Calls EndCopy on every way out, an exception included. It starts after preparation, so a
        // refused run never shows the copy as begun.
        struct CopyScope {
            KvBatchCopyUi& ui;
            explicit CopyScope(KvBatchCopyUi& u) : ui(u) { ui.BeginCopy(); }
            ~CopyScope() { ui.EndCopy(); }
        } scope(m_ui);
        outcome = Copy();
        if (outcome == KvBatchCopyOutcome::Written)
            outcome = Write();
        return outcome;
    }

    ~BatchCopyRun()
    {
        // Shutdown is called just for a filter whose Initialize succeeded. This runs before the
        // members are destroyed, while the library is still loaded.
        if (m_filterInitialised && m_filter.Shutdown())
            m_filter.Shutdown()();
    }

private:
    KvBatchCopyOutcome Refuse(const QString& message, KvHost::Icon icon = KvHost::Icon::Warning)
    {
        m_host.MessageBox(message, KvHost::Buttons::Ok, icon);
        return KvBatchCopyOutcome::Refused;
    }

    // The order matters: paths are completed before they are compared, and the source is read
    // before the destination, since a new destination takes its kind and metrics from it. The
    // bitmap check needs both fonts.
    KvBatchCopyOutcome Prepare()
    {
        // A reference into the settings, so the changed path is also the one that gets written.
        QString& dest = m_s.destinationPath;
        if (m_s.eudcFile && dest.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive)) {
            m_host.MessageBox(kMsgEudcExtension, KvHost::Buttons::Ok, KvHost::Icon::Information);
            dest = dest.left(dest.size() - 4) + QStringLiteral(".tte");
        }
        m_s.sourcePath = WithExtension(m_s.sourcePath);
        dest = WithExtension(dest);
        // Compared after the extensions are added, so "font" and "font.ttf" are recognised as the
        // same file.
        if (IsSameFilePath(m_s.sourcePath, dest))
            return Refuse(kMsgSameFile);
        if (!ReadFontForBatch(m_source, m_s.sourcePath))
            return KvBatchCopyOutcome::Refused;

        // Remembered now, because Write needs to know later whether the destination existed before
        // the run.
        m_newDestination = !QFileInfo::exists(dest);
        if (!m_newDestination) {
            if (CurrentOtherInstances().IsFileOpenInOtherInstance(dest))
                return Refuse(kMsgDestOpen);
            if (!ReadFontForBatch(m_dest, dest))
                return KvBatchCopyOutcome::Refused;
            if (!m_dest.IsMadeByProgram())
                return Refuse(kMsgNotOwnFont);
            if (m_dest.m_dDataVersion < kOldestVersion - kVersionTolerance)
                return Refuse(kMsgOldVersion);
            if (m_dest.m_dDataVersion > kNewestVersion + kVersionTolerance)
                return Refuse(kMsgNewerVersion);
        } else if (!CreateDestination()) {
            return KvBatchCopyOutcome::Refused;
        }

        if (!m_source.IsMadeByProgram() && ReadSettingDword(kValueNotDispNoticeCopyDlg) == 0) {
            bool dontShow = false;
            const bool go = m_ui.ConfirmUsageNotice(dontShow);
            // The choice is stored before the answer is looked at, so it holds even if the user
            // then cancels.
            if (dontShow)
                RegWriteDWORD(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg, 1);
            if (!go)
                return KvBatchCopyOutcome::Cancelled;
        }

        if (m_s.copyBitmaps) {
            QString why;
            if (!m_source.HasTable(kSlotEBLC) || !m_source.HasTable(kSlotEBDT) || m_source.m_eblc.strikes.empty())
                why = kMsgSourceNoBitmaps;
            else if (!m_dest.HasTable(kSlotEBLC) || !m_dest.HasTable(kSlotEBDT) || m_dest.m_eblc.strikes.empty())
                why = kMsgDestNoBitmaps;
            else if (DestinationStrikesDisagree(m_dest))
                why = kMsgBitmapModeDiffers;
            if (!why.isEmpty()) {
                // OK goes on with outlines alone, and Cancel ends the run. Only the first reason
                // that applies is shown.
                if (m_host.MessageBox(why, KvHost::Buttons::OkCancel, KvHost::Icon::Warning) != KvHost::IdOk)
                    return KvBatchCopyOutcome::Cancelled;
                m_s.copyBitmaps = false;
            }
        }

        if (!m_s.filterPath.isEmpty()) {
            if (!m_filter.Load(m_s.filterPath))
                return Refuse(kFormatFilterLoad.arg(m_s.filterPath));
            // Initialize is optional: a filter without it is used as loaded. A result of 0 is a
            // failure, shown with the filter's own message if it offers one.
            if (m_filter.Initialize()) {
                if (m_filter.Initialize()(kFilterInitializeVersion, kFilterInitializeScale) == 0) {
                    if (!m_filter.GetLastErrorMessage())
                        return Refuse(kMsgFilterInit);
                    ShowFilterErrorMessage(m_filter);
                    return KvBatchCopyOutcome::Refused;
                }
                m_filterInitialised = true;
            }
        }
        return KvBatchCopyOutcome::Written;
    }

    uint32_t ReadSettingDword(const QString& name) const
    {
        uint32_t value = 0;
        // A value that is missing or cannot be read counts as 0, so the usage notice is shown.
        return RegReadDWORD(kSectionFontFileCopy, name, value) ? value : 0;
    }

    // A new destination from the template of the source's kind, width and variation
    // sequences, at the em asked for, with the source's metrics scaled or the ones given.
    bool CreateDestination()
    {
        const uint16_t em = m_s.unitsPerEm;
        const uint16_t sourceEm = m_source.m_head.unitsPerEm;
        auto scaled = [&](int32_t v) {
            return sourceEm == 0 ? v : kvnum::Round(double(v) * em / sourceEm);
        };
        int32_t ascent = m_s.ascent;
        int32_t descent = m_s.descent;
        int32_t winAscent = ascent;
        int32_t winDescent = descent;
        if (m_s.sameMetrics) {
            ascent = scaled(m_source.m_nAscent);
            // If the source's ascent and descent fill its em exactly, the descent is the
            // remainder, so the new pair fills its em too. 1757 and 291 of 2048 become 878.5 and
            // 145.5 at em 1024; both rounded up would give 1025.
            descent = int32_t(m_source.m_nAscent) + m_source.m_nDescent == sourceEm ? em - ascent
                                                                                     : scaled(m_source.m_nDescent);
            const bool hasOS2 = m_source.HasTable(kSlotOS2);
            // Without an OS/2 table the ascent and descent stand in for the Windows metrics.
            const int32_t srcWinAscent = hasOS2 ? int32_t(m_source.m_os2.usWinAscent) : m_source.m_nAscent;
            const int32_t srcWinDescent = hasOS2 ? int32_t(m_source.m_os2.usWinDescent) : m_source.m_nDescent;
            winAscent = scaled(srcWinAscent);
            winDescent = srcWinAscent + srcWinDescent == sourceEm ? em - winAscent : scaled(srcWinDescent);
        }
        if (m_s.eudcFile)
            return CreateEudcDestination(ascent, descent, winAscent, winDescent);
        KvNewFontSettings settings;
        settings.origin = KvNewFontOrigin::Wizard;
        // A source kind outside the known range is brought to the nearest end, so a template can
        // still be chosen.
        settings.fontKind = std::clamp(m_source.m_nFontKind, int32_t(kFontKindJapanese), int32_t(kFontKindSymbol));
        settings.variationSequences = m_source.m_cmap.format14Record >= 0;
        settings.widthKind = m_s.widthKind == KvCopyWidthKind::Monospaced   ? 1
                             : m_s.widthKind == KvCopyWidthKind::AsSource ? (m_source.m_bMonospaced ? 1 : 0)
                                                                            : 0;
        settings.emChoice = -1;
        // Turns the em into the choice number that the new-font settings expect. If none of the
        // five choices has this em, -1 stays and the exception below is thrown.
        for (int32_t choice = 0; choice < 5; ++choice) {
            if (NewFontUnitsPerEm(choice) == em)
                settings.emChoice = choice;
        }
        if (settings.emChoice < 0 || ascent < 0 || descent < 0)
            throw InvalidArgumentException(QStringLiteral("batch copy: em %1, ascent %2, descent %3")
                                               .arg(em)
                                               .arg(ascent)
                                               .arg(descent));
        settings.ascent = ascent;
        settings.descent = descent;
        if (!m_dest.CreateNewFont(settings))
            return false;
        // Set after the font is created, as the settings carry no Windows metrics. The fields are
        // unsigned 16-bit, hence the clamp.
        m_dest.m_os2.usWinAscent = uint16_t(std::clamp(winAscent, 0, 0xFFFF));
        m_dest.m_os2.usWinDescent = uint16_t(std::clamp(winDescent, 0, 0xFFFF));
        m_dest.LoadPointLimits();
        return true;
    }

    // A new end-user-defined-character font: the gaiji template of the em with the
    // metrics asked for. The template is made for its em: its other metrics and its
    // .notdef stay as they are.
    bool CreateEudcDestination(int32_t ascent, int32_t descent, int32_t winAscent, int32_t winDescent)
    {
        // hhea and the OS/2 typographic fields are signed 16-bit, so a larger value would change
        // sign when stored.
        if (ascent < 0 || descent < 0 || ascent > 0x7FFF || descent > 0x7FFF)
            throw InvalidArgumentException(
                QStringLiteral("batch copy: gaiji ascent %1, descent %2").arg(ascent).arg(descent));
        QString path;
        if (!GetTemplateFontPath(kFontKindJapanese, false, false, path, true, m_s.unitsPerEm))
            throw InvalidArgumentException(QStringLiteral("batch copy: no gaiji template for em %1").arg(m_s.unitsPerEm));
        if (!ReadFontForBatch(m_dest, path))
            return false;
        // Built now: it is written as a new font, not over the template.
        m_dest.m_strPathName.clear();
        m_dest.m_hhea.ascender = m_dest.m_os2.sTypoAscender = int16_t(ascent);
        // The tables hold the descender as a negative number, while the document's own fields hold
        // it as a positive one: a descent of 120 is stored as -120 here and as 120 below.
        m_dest.m_hhea.descender = m_dest.m_os2.sTypoDescender = int16_t(-descent);
        m_dest.m_os2.usWinAscent = uint16_t(std::clamp(winAscent, 0, 0xFFFF));
        m_dest.m_os2.usWinDescent = uint16_t(std::clamp(winDescent, 0, 0xFFFF));
        m_dest.m_nDefaultTop = m_dest.m_nAscent = int16_t(ascent);
        m_dest.m_nDefaultBottom = m_dest.m_nDescent = int16_t(descent);
        m_dest.LoadPointLimits();
        return true;
    }

    // Every interval a pump; false when the copy is to stop.
    bool KeepGoing(uint32_t done)
    {
        const uint32_t interval = m_s.copyBitmaps ? kPumpIntervalBitmaps : kPumpIntervalOutlines;
        // The abort state is checked at every call, but events are pumped only at the interval:
        // after 2, 4, 6 characters with bitmaps, after 50, 100 without.
        if (done % interval != 0)
            return m_ui.AbortState() == 0;
        return m_ui.Pump() && m_ui.AbortState() == 0;
    }

    // Null when no filter was chosen, which makes the copy functions skip the filter step.
    const PluginLibrary* Filter() const { return m_filter.IsLoaded() ? &m_filter : nullptr; }

    // Copies in one of three ways: the rows of a list, a range onto the same codes, or a range
    // onto successive codes from a given start. An empty list or range still returns Written, so
    // the destination is written all the same.
    KvBatchCopyOutcome Copy()
    {
        const uint32_t sourceTop = TopCode(m_source, m_s.codeType);
        const uint32_t destTop = TopCode(m_dest, m_s.codeType);
        uint32_t done = 0;
        auto count = [&](int r) {
            if (r == kCopyDone)
                ++g_lastStats.characters;
        };
        if (m_s.useList) {
            const size_t rows = m_s.rows.size();
            for (size_t i = 0; i < rows; ++i) {
                const KvCopyRow& row = m_s.rows[i];
                m_ui.Progress(row.sourceCode, int((i + 1) * 100 / rows));
                int r = kCopyNothing;
                if (!m_dest.HasGlyphForCode(row.destCode, 0, m_s.codeType)) {
                    r = kCopyNothing;
                } else if (row.sourceSelector != 0 || row.destSelector != 0) {
                    if (row.horizontal && m_s.codeType == kCodeTypeUnicode)
                        r = BatchCopyVariantGlyph(m_source, m_dest, row.sourceCode, row.sourceSelector, row.destCode,
                                                  row.destSelector, Filter());
                } else {
                    r = BatchCopyGlyph(m_source, m_dest, row.sourceCode, row.destCode, m_s.codeType, row.horizontal,
                                       row.vertical, Filter(), m_s.copyBitmaps);
                }
                if (r == kCopyFatal)
                    return KvBatchCopyOutcome::Failed;
                count(r);
                if (!KeepGoing(++done))
                    return KvBatchCopyOutcome::Cancelled;
            }
            return KvBatchCopyOutcome::Written;
        }

        uint32_t start = m_s.allCodes ? 0 : m_s.rangeStart;
        uint32_t end = m_s.allCodes ? sourceTop : std::min(m_s.rangeEnd, sourceTop);
        if (start > end)
            return KvBatchCopyOutcome::Written;
        // 64 bits, because a range of 0 to 0xFFFFFFFF has one more code than 32 bits can count.
        // The loop counters are 64-bit too, so they can pass the last code instead of wrapping to
        // 0.
        const uint64_t span = uint64_t(end) - start + 1;
        const bool same = m_s.allCodes || m_s.sameCodes || m_s.destinationStart == m_s.rangeStart;
        if (same) {
            for (uint64_t code = start; code <= end; ++code) {
                m_ui.Progress(uint32_t(code), int((code - start + 1) * 100 / span));
                const uint32_t c = uint32_t(code);
                if (m_dest.HasGlyphForCode(c, 0, m_s.codeType)) {
                    int r = BatchCopyGlyph(m_source, m_dest, c, c, m_s.codeType, true, true, Filter(),
                                           m_s.copyBitmaps);
                    if (r == kCopyFatal)
                        return KvBatchCopyOutcome::Failed;
                    // A blank space has no points, so the glyph copy does nothing for it, and its
                    // width must be carried over separately.
                    if (r == kCopyNothing)
                        CopySpaceWidth(c);
                    count(r);
                }
                if (!KeepGoing(++done))
                    return KvBatchCopyOutcome::Cancelled;
            }
            return KvBatchCopyOutcome::Written;
        }
        // Source characters with an outline go to the next destination codes that have a glyph. If
        // 0x41 and 0x43 have outlines, the start is 0xE000 and 0xE001 has no glyph, then 0x41 goes
        // to 0xE000 and 0x43 to 0xE002.
        uint64_t dest = m_s.destinationStart;
        for (uint64_t code = start; code <= end && dest <= destTop; ++code) {
            m_ui.Progress(uint32_t(code), int((code - start + 1) * 100 / span));
            if (!m_source.HasSavedOutlineForCode(uint32_t(code), 0, m_s.codeType, false))
                continue;
            while (dest <= destTop && !m_dest.HasGlyphForCode(uint32_t(dest), 0, m_s.codeType))
                ++dest;
            if (dest > destTop)
                break;
            const int r = BatchCopyGlyph(m_source, m_dest, uint32_t(code), uint32_t(dest), m_s.codeType, true, true,
                                         Filter(), m_s.copyBitmaps);
            if (r == kCopyFatal)
                return KvBatchCopyOutcome::Failed;
            count(r);
            // The destination code is used up even when nothing was copied to it, so two source
            // characters never aim at the same code.
            ++dest;
            if (!KeepGoing(++done))
                return KvBatchCopyOutcome::Cancelled;
        }
        return KvBatchCopyOutcome::Written;
    }

    // A blank space copies its width (and the ideographic space its height).
    void CopySpaceWidth(uint32_t code)
    {
        if (IsMonospaced(m_dest))
            return;
        // Compared as Unicode, since the code itself may belong to another code type.
        const uint32_t unicode = m_source.CodeToUnicode(code, m_s.codeType, m_source.m_nFontKind);
        if (unicode != 0x0020 && unicode != 0x3000)
            return;
        const uint16_t from = m_source.FindGlyphIndex(code, 0, m_s.codeType, false);
        const uint16_t to = m_dest.FindGlyphIndex(code, 0, m_s.codeType, false);
        if (from == kNoGlyph || to == kNoGlyph)
            return;
        // The width is scaled to the destination's em and clamped to the table's unsigned 16-bit
        // field. A blank glyph has no left edge, so its bearing is set to 0.
        m_dest.SetAdvanceWidth(to, uint16_t(std::clamp(Rescale(m_source.GetAdvanceWidth(from), m_dest, m_source),
                                                       0, 0xFFFF)));
        m_dest.SetLeftSideBearing(to, 0);
        if (unicode == 0x3000 && HasVerticalMetrics(m_source) && HasVerticalMetrics(m_dest)) {
            const uint16_t fromV = m_source.GetVerticalGlyph(from);
            const uint16_t toV = m_dest.GetVerticalGlyph(to);
            if (fromV != kNoGlyph && toV != kNoGlyph)
                m_dest.SetAdvanceHeight(
                    toV, uint16_t(std::clamp(Rescale(m_source.GetAdvanceHeight(fromV), m_dest, m_source), 0, 0xFFFF)));
        }
    }

    KvBatchCopyOutcome Write()
    {
        // A font of this program's own lends its names to a new destination.
        if (m_source.IsMadeByProgram() && (m_newDestination || m_dest.m_head.created == 0)) {
            for (int i = 0; i < kNameStringCount; ++i) {
                // The licence text is left out, so the destination keeps its own.
                if (i != kNameLicense)
                    m_dest.m_strNames[size_t(i)] = m_source.m_strNames[size_t(i)];
            }
        }
        SfntImage image;
        // The whole font is built in memory before the file is opened, so a failure here leaves
        // the destination file untouched.
        if (!m_dest.WriteBackFontTables(image))
            return KvBatchCopyOutcome::Failed;
        try {
            SafeSaveFile out(m_s.destinationPath);
            out.Write(image.bytes.data(), image.bytes.size());
            // Committed last, once all bytes have been written; an exception before this point
            // skips it.
            out.Commit();
        } catch (const FileException& e) {
            ReportFileWriteError(e);
            return KvBatchCopyOutcome::Failed;
        }
        return KvBatchCopyOutcome::Written;
    }

    KvBatchCopySettings m_s;
    KvBatchCopyUi& m_ui;
    KvHost& m_host;
    CKanvelDoc m_source;
    CKanvelDoc m_dest;
    bool m_newDestination = false;
    PluginLibrary m_filter;
    bool m_filterInitialised = false;
};

} // namespace

uint16_t ReadDestinationUnitsPerEm(const QString& path)
{
    const QString dest = WithExtension(path);
    // The empty test uses the path as given, because completing an empty one would make it ".ttf".
    // The result 0 means no such file, a folder, or a font that could not be read.
    if (path.isEmpty() || !QFileInfo(dest).isFile())
        return 0;
    uint16_t unitsPerEm = 0;
    RunWithoutWindow([&] {
        CKanvelDoc doc;
        if (ReadFontForBatch(doc, dest))
            unitsPerEm = doc.m_head.unitsPerEm;
    });
    return unitsPerEm;
}

KvBatchCopyOutcome RunBatchCopy(KvBatchCopySettings settings, KvBatchCopyUi& ui)
{
    // Stays Failed unless the run below finishes and sets it. The run is local to the callback, so
    // its filter is shut down and its documents are freed before the windowless state ends.
    KvBatchCopyOutcome outcome = KvBatchCopyOutcome::Failed;
    RunWithoutWindow([&] {
        BatchCopyRun run(std::move(settings), ui);
        outcome = run.Run();
    });
    return outcome;
}

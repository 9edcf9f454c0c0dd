// The minimised font: a copy of the open font reduced to the characters that have
// outlines. The new font is made on a scratch document from the source's decoded
// tables, its glyf rebuilt from the kept glyphs, and laid out whole in memory; only
// a complete font is written, through a safe save.

#include "document/kanveldoc.h"

#include "document/documentframe.h"
#include "fontfile/fontnumbers.h"
#include "fontfile/os2unicoderanges.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/safesavefile.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

const QString kMsgMinimizedHasBitmaps = QStringLiteral("このフォントはビットマップを含んでいるため対応しておりません。");
const QString kMsgMinimizedModified =
    QStringLiteral("修正されています。\nファイルを一旦保存してから再度実行してください。");
const QString kMsgMinimizedConfirm = QStringLiteral(
    "現在のフォントからグリフ（字形）を作成していない文字の定義を除外し、cmapテーブルを最小化したフォントを新たに作成します。\n"
    "作成したフォントでは文字を追加することが出来なくなるのでご注意ください。\n実行しますか？");
const QString kMsgMinimizedNoOutlines = QStringLiteral("グリフ（字形）を持っている文字がありません。");
const QString kMsgMinimizedNoMemory = QStringLiteral("メモリが足りません。");
const QString kMinimizedNameSuffix = QStringLiteral("_cmap最小");
const QString kMinimizedSaveCaption = QStringLiteral("名前を付けて保存");
const QString kMinimizedSaveFilter =
    QStringLiteral("TrueTypeフォントファイル (*.ttf)|*.ttf|すべてのファイル (*.*)|*.*||");

// The new font's head.fontRevision: 14.1 as Fixed 16.16, truncated.
constexpr uint32_t kMinimizedFontRevision = 0x000E1999;
constexpr double kMinimizedDataVersion = 14.1;
constexpr uint32_t kPostVersion3 = 0x00030000;   // no glyph names: they would need the old glyph order
constexpr uint32_t kSupplementaryPlanesBit = 1u << 25;   // ulUnicodeRange2 bit 25 = bit 57

// Blank characters kept even without an outline: they still advance the text.
constexpr uint32_t kKeptBlanks[] = {0x0020, 0x00A0, 0x2002, 0x3000};

// The tables of the new font in the order they lie in the file: the small tables
// first, name and glyf last, as the program lays out the fonts it builds.
constexpr TableSlot kMinimizedLayout[] = {kSlotHead, kSlotHhea, kSlotMaxp, kSlotOS2,  kSlotHmtx, kSlotCmap,
                                          kSlotFpgm, kSlotPrep, kSlotCvt,  kSlotLoca, kSlotPost, kSlotGasp,
                                          kSlotGSUB, kSlotVhea, kSlotVmtx, kSlotName, kSlotGlyf};

// Splits the tag from its high byte down, the order the file stores it in: 0x68656164 gives 0x68,
// 0x65, 0x61, 0x64, which reads "head".
std::array<uint8_t, 4> MinimizedTagBytes(uint32_t tag)
{
    return {uint8_t(tag >> 24), uint8_t(tag >> 16), uint8_t(tag >> 8), uint8_t(tag)};
}

// Reads a big-endian 16-bit value: the bytes 0x01, 0x2C give 300. There is no bounds check, so the
// caller must know that pos + 1 lies inside the span. The glyf copy makes sure of that with its
// ten-byte test before it reads a glyph header.
uint16_t ReadU16At(std::span<const uint8_t> bytes, size_t pos)
{
    return uint16_t(bytes[pos] << 8 | bytes[pos + 1]);
}

} // namespace

// An empty string means the font is accepted. Either bitmap table alone is enough to refuse it.
// The command asks before it bothers the user with the confirmation, and the builder asks again so
// that a direct call to it meets the same rule.
QString CKanvelDoc::MinimizedCmapFontRefusal() const
{
    if (HasTable(kSlotEBLC) || HasTable(kSlotEBDT))
        return kMsgMinimizedHasBitmaps;
    return {};
}

// Fills both lists in one ascending walk over the code range, so keptCodes comes out sorted and
// without duplicates. The callers depend on that: the vertical forms are matched by binary search,
// the OS/2 fields take the first entry as the lowest code, and a code's position decides its new
// glyph number.
void CKanvelDoc::CollectIvsSelectors(std::vector<uint32_t>& keptCodes, std::vector<CMakeCmapIVS>& ivsRecords) const
{
    keptCodes.clear();
    ivsRecords.clear();
    std::vector<CIVSVariationSelectorInfo> selectors;
    // The 64-bit counter can step past the largest 32-bit code, where a 32-bit one would wrap and
    // never leave the loop.
    for (int64_t code = m_nFirstCode; code <= m_nLastCode; ++code) {
        const uint16_t glyph = FindGlyphIndex(uint32_t(code), 0, kCodeTypeUnicode, false);
        if (glyph == kNoGlyph)
            continue;
        // A mapped character without an outline is dropped unless it is one of the listed blanks:
        // U+3000 stays even when its glyph is empty, while an equally empty U+2003 goes.
        if (!GlyphHasOutline(glyph) && std::find(std::begin(kKeptBlanks), std::end(kKeptBlanks), code) ==
                                             std::end(kKeptBlanks))
            continue;
        keptCodes.push_back(uint32_t(code));

        // The list is reused between codes, so it is cleared first and no selector of the previous
        // character can end up in this one's record.
        selectors.clear();
        if (m_arrUnicodeIVS.empty() || !FindUnicodeIVS(uint32_t(code), selectors))
            continue;
        CMakeCmapIVS record;
        record.baseCode = uint32_t(code);
        for (const CIVSVariationSelectorInfo& info : selectors) {
            // The range test has to come before the narrowing: an index of 0x10005 would otherwise
            // become 5, and the outline of an unrelated glyph would decide.
            if (info.m_nGlyphIndex > 0xFFFF || !GlyphHasOutline(uint16_t(info.m_nGlyphIndex)))
                continue;
            record.selectors.push_back({info.m_nVariationSelector, 0});
            // Only a selector that passed the outline test can become the default. If the
            // default's glyph is empty, the record keeps its initial value.
            if (info.m_bDefault)
                record.defaultSelector = info.m_nVariationSelector;
        }
        // A record is kept only when at least two selectors survive. Of three selectors with one
        // empty glyph, two remain and the record is stored; of two with one empty glyph it is
        // discarded, while the base character itself stays in keptCodes.
        if (record.selectors.size() > 1)
            ivsRecords.push_back(std::move(record));
    }
}

// Runs on the new document and fills glyphMap[new glyph] = source glyph by asking both documents
// the same question. If U+0041 is glyph 2 here and glyph 36 in the source, glyphMap[2] becomes 36.
// The new cmap, its variation sequences and numGlyphs must therefore be in place before the call.
void CKanvelDoc::BuildGlyphRemap(const CKanvelDoc& source, std::vector<uint16_t>& glyphMap,
                                 std::span<const uint32_t> keptCodes, std::span<const CMakeCmapIVS> ivsRecords,
                                 std::span<const CVertInfo> vertInfo) const
{
    // An entry that no lookup below fills stays 0, so that new glyph becomes a copy of source
    // glyph 0.
    glyphMap.assign(m_maxp.numGlyphs, 0);
    // A pair is ignored when either font lacks the glyph or the new number lies beyond the map.
    // When two lookups reach the same new glyph, the later one wins.
    const auto set = [&glyphMap](uint16_t newGlyph, uint16_t sourceGlyph) {
        if (newGlyph != kNoGlyph && sourceGlyph != kNoGlyph && newGlyph < glyphMap.size())
            glyphMap[newGlyph] = sourceGlyph;
    };
    for (const uint32_t code : keptCodes)
        set(FindGlyphIndex(code, 0, kCodeTypeUnicode, false), source.FindGlyphIndex(code, 0, kCodeTypeUnicode, false));
    for (const CMakeCmapIVS& record : ivsRecords) {
        for (const MAKE_CMAP_IVSSelectorCID& s : record.selectors)
            set(FindGlyphIndex(record.baseCode, s.variationSelector, kCodeTypeUnicode, false),
                source.FindGlyphIndex(record.baseCode, s.variationSelector, kCodeTypeUnicode, false));
    }
    // The pair's own vertical glyph: the one its base was found with.
    for (const CVertInfo& info : vertInfo)
        set(info.vertGlyph, source.GetVerticalGlyph(source.FindGlyphIndex(info.code, 0, kCodeTypeUnicode, false)));
    // Glyph 1 is taken over under its own number. Being written last, this overrides anything the
    // lookups put there; kept characters start at glyph 2.
    if (glyphMap.size() > 1)
        glyphMap[1] = 1;
}

// Copies the outlines in new glyph order and, along the way, rewrites this document's loca, the
// head box and numGlyphs. glyphMap may come back longer than it went in, because components are
// appended, so the metrics tables have to be built from it after this call.
std::vector<uint8_t> CKanvelDoc::BuildGlyfFromSource(const CKanvelDoc& source, std::vector<uint16_t>& glyphMap)
{
    const BinaryReader file = source.m_fontFile.Reader();
    const BinaryReader sourceGlyf = TableBytes(file, source.TableRecord(kSlotGlyf));
    const std::span<const uint8_t> glyfBytes = sourceGlyf.data();
    const uint16_t sourceGlyphs = source.m_maxp.numGlyphs;

    // The first new glyph that holds each source glyph: a component is renumbered
    // to it, and a component no kept glyph holds is appended.
    std::vector<int32_t> newOfSource(sourceGlyphs, -1);
    // The first holder wins. If new glyphs 5 and 9 both come from source glyph 40, each gets its
    // own copy of the outline, but composites that use glyph 40 are pointed at 5.
    for (size_t i = 0; i < glyphMap.size(); ++i) {
        if (glyphMap[i] < sourceGlyphs && newOfSource[glyphMap[i]] < 0)
            newOfSource[glyphMap[i]] = int32_t(i);
    }

    std::vector<uint8_t> glyf;
    glyf.reserve(glyfBytes.size());
    m_loca.offsets.clear();
    m_loca.offsets.reserve(glyphMap.size() + 1);
    int64_t xMin = INT64_MAX, yMin = INT64_MAX, xMax = INT64_MIN, yMax = INT64_MIN;
    // glyphMap grows while it is walked: appended components are copied in turn.
    for (size_t i = 0; i < glyphMap.size(); ++i) {
        // The offset is recorded before any of the tests that skip a glyph. A skipped glyph then
        // starts where the next one starts, which is how loca expresses an empty glyph, and the
        // table keeps one entry per glyph.
        m_loca.offsets.push_back(uint32_t(glyf.size()));
        const uint16_t s = glyphMap[i];
        if (s >= sourceGlyphs)
            continue;
        const int64_t begin = source.GetGlyphOffset(s);
        const int64_t end = source.GetNextGlyphOffset(s);
        // A glyph loca places outside glyf is left empty, as the reader reads it.
        if (begin < 0 || end <= begin || uint64_t(end) > glyfBytes.size())
            continue;
        const std::span<const uint8_t> record = glyfBytes.subspan(size_t(begin), size_t(end - begin));
        // A glyph header takes ten bytes: the contour count and the four box values. Anything
        // shorter is left empty, which also keeps the header reads below within the record.
        if (record.size() < 10)
            continue;
        const size_t at = glyf.size();
        // A negative contour count marks a composite glyph. Its component numbers refer to the
        // source's glyph order and have to be rewritten; a simple glyph holds no glyph numbers and
        // is copied unchanged.
        if (int16_t(ReadU16At(record, 0)) < 0) {
            const std::optional<std::vector<size_t>> positions = CompositeComponentIndexPositions(record);
            if (!positions)
                continue;
            // Every component is checked before a byte is copied. A composite with one bad
            // reference then becomes an empty glyph, without leaving half a record in glyf or
            // appending components nobody uses.
            bool componentsValid = true;
            for (const size_t pos : *positions)
                componentsValid = componentsValid && ReadU16At(record, pos) < sourceGlyphs;
            if (!componentsValid)
                continue;
            glyf.insert(glyf.end(), record.begin(), record.end());
            for (const size_t pos : *positions) {
                const uint16_t component = ReadU16At(record, pos);
                if (newOfSource[component] < 0) {
                    // The glyph count has to fit the 16-bit numGlyphs, so the map may grow to
                    // 65535 entries and the next append throws.
                    if (glyphMap.size() >= 0xFFFF)
                        throw InvalidArgumentException(QStringLiteral("the minimised font needs more than 65535 glyphs"));
                    newOfSource[component] = int32_t(glyphMap.size());
                    // Appending here makes the outer loop reach the component later and copy it,
                    // including components of its own. newOfSource is set first, so a source glyph
                    // is appended at most once and the walk ends even when composites refer to
                    // each other in a circle.
                    glyphMap.push_back(component);
                }
                const uint16_t renumbered = uint16_t(newOfSource[component]);
                // Only the copy is patched, at the record's start in glyf plus the position within
                // the record. The new number is stored high byte first: 300 becomes 0x01, 0x2C.
                glyf[at + pos] = uint8_t(renumbered >> 8);
                glyf[at + pos + 1] = uint8_t(renumbered);
            }
        } else {
            glyf.insert(glyf.end(), record.begin(), record.end());
        }
        // The box grows from the header of each copied glyph, not from its points, so composites
        // count too. Skipped glyphs never get here.
        xMin = std::min<int64_t>(xMin, int16_t(ReadU16At(record, 2)));
        yMin = std::min<int64_t>(yMin, int16_t(ReadU16At(record, 4)));
        xMax = std::max<int64_t>(xMax, int16_t(ReadU16At(record, 6)));
        yMax = std::max<int64_t>(yMax, int16_t(ReadU16At(record, 8)));
        // Pads each glyph to a multiple of four bytes: a table of 61 bytes grows to (61 + 3) & ~3
        // = 64. The next offset is taken after the padding, so the zeros belong to the glyph
        // before it.
        glyf.resize((glyf.size() + 3) & ~size_t(3), 0);
    }
    // The closing offset gives the last glyph its end, so loca holds one entry more than there are
    // glyphs. The long format stores offsets as they are, and indexToLocFormat must say the same,
    // or a reader would take the entries for halved 16-bit ones.
    m_loca.offsets.push_back(uint32_t(glyf.size()));
    m_loca.longFormat = true;
    m_head.indexToLocFormat = 1;
    m_maxp.numGlyphs = uint16_t(glyphMap.size());
    // The untouched starting value means that no glyph was copied. The box is then zero instead of
    // the truncated limits.
    if (xMin == INT64_MAX) {
        m_head.xMin = m_head.yMin = m_head.xMax = m_head.yMax = 0;
    } else {
        m_head.xMin = int16_t(xMin);
        m_head.yMin = int16_t(yMin);
        m_head.xMax = int16_t(xMax);
        m_head.yMax = int16_t(yMax);
    }
    return glyf;
}

// numberOfHMetrics must be set before the call, because it decides where the table splits. With 3
// long metrics and 10 glyphs, glyphs 0 to 2 get an advance and a bearing, and glyphs 3 to 9 only a
// bearing, since they share the last advance.
void CKanvelDoc::BuildHmtxFromSource(const CKanvelDoc& source, std::span<const uint16_t> glyphMap)
{
    m_hmtx.hMetrics.clear();
    m_hmtx.leftSideBearings.clear();
    for (size_t i = 0; i < glyphMap.size(); ++i) {
        const uint16_t s = glyphMap[i];
        if (i < m_hhea.numberOfHMetrics)
            m_hmtx.hMetrics.push_back({source.GetAdvanceWidth(s), source.GetLeftSideBearing(s)});
        else
            m_hmtx.leftSideBearings.push_back(source.GetLeftSideBearing(s));
    }
}

// The vertical counterpart, split by vhea.numOfLongVerMetrics, which must be set first in the same
// way.
void CKanvelDoc::BuildVmtxFromSource(const CKanvelDoc& source, std::span<const uint16_t> glyphMap)
{
    m_vmtx.vMetrics.clear();
    m_vmtx.topSideBearings.clear();
    for (size_t i = 0; i < glyphMap.size(); ++i) {
        const uint16_t s = glyphMap[i];
        if (i < m_vhea.numOfLongVerMetrics)
            m_vmtx.vMetrics.push_back({source.GetAdvanceHeight(s), source.GetTopSideBearing(s)});
        else
            m_vmtx.topSideBearings.push_back(source.GetTopSideBearing(s));
    }
}

void CKanvelDoc::CopyNamesFromSource(const CKanvelDoc& source)
{
    m_strNames = source.m_strNames;
    m_name = source.m_name;
    RebuildNameTable(false);
}

// Expects keptCodes in ascending order. The range words are gathered from the kept characters
// alone, so blocks whose characters were all dropped are no longer claimed. It must run after the
// source's OS/2 table has been copied in, or the copy would overwrite the result.
void CKanvelDoc::SetOS2UnicodeRanges(std::span<const uint32_t> keptCodes)
{
    SetStyleBitsFromSubfamily();
    std::array<uint32_t, 4> words{};
    bool supplementary = false;
    for (const uint32_t code : keptCodes) {
        const std::array<uint32_t, 4> bits = UnicodeRangeBits(code);
        for (size_t w = 0; w < words.size(); ++w)
            words[w] |= bits[w];
        supplementary = supplementary || code > 0xFFFF;
    }
    // The OpenType rule: bit 57 says that characters beyond the Basic Multilingual
    // Plane are mapped (its surrogate block never is).
    if (supplementary)
        words[1] |= kSupplementaryPlanesBit;
    m_os2.ulUnicodeRange1 = words[0];
    m_os2.ulUnicodeRange2 = words[1];
    m_os2.ulUnicodeRange3 = words[2];
    m_os2.ulUnicodeRange4 = words[3];
    // The field has 16 bits, so a first code beyond the Basic Multilingual Plane is entered as
    // 0xFFFF. A list that starts with code 0 leaves the field as it was.
    if (!keptCodes.empty() && keptCodes.front() != 0)
        m_os2.usFirstCharIndex = uint16_t(std::min<uint32_t>(keptCodes.front(), 0xFFFF));
    const auto lastBmp = std::lower_bound(keptCodes.begin(), keptCodes.end(), 0x10000u);
    if (lastBmp != keptCodes.begin())
        m_os2.usLastCharIndex = uint16_t(*(lastBmp - 1));
}

// Returns nothing when the user has already been told why, and throws for other failures; this
// document itself is not changed. The order matters: the cmap hands out glyph numbers, the
// vertical forms add theirs, the remap ties all of them to source glyphs, the glyf copy may append
// components, and only then is the final count known for the metrics.
std::optional<std::vector<uint8_t>> CKanvelDoc::BuildMinimizedCmapFont() const
{
    KvHost& host = CurrentHost();
    if (const QString refusal = MinimizedCmapFontRefusal(); !refusal.isEmpty()) {
        host.MessageBox(refusal, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return std::nullopt;
    }
    std::vector<uint32_t> keptCodes;
    std::vector<CMakeCmapIVS> ivsRecords;
    CollectIvsSelectors(keptCodes, ivsRecords);
    if (keptCodes.empty()) {
        host.MessageBox(kMsgMinimizedNoOutlines, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return std::nullopt;
    }

    auto scratch = std::make_unique<CKanvelDoc>();
    CKanvelDoc& d = *scratch;
    d.m_nTableSlots.fill(-1);
    d.m_tableDirectory = {};
    int32_t records = 0;
    // Slots are numbered without gaps in layout order: in a source without fpgm, cmap is record 5
    // and prep is record 6. loca is listed in any case because the glyf copy creates it.
    for (const TableSlot slot : kMinimizedLayout) {
        // GSUB only when vertical forms are carried: decided below.
        if (!HasTable(slot) && slot != kSlotLoca)
            continue;
        d.m_tableDirectory[size_t(records)].tag = MinimizedTagBytes(kSlotTags[size_t(slot)]);
        d.m_nTableSlots[size_t(slot)] = records++;
    }
    d.m_offsetTable.sfntVersion = kSfntVersionTrueType;
    d.m_offsetTable.numTables = uint16_t(records);
    d.m_nTablesInFile = uint32_t(records);
    d.m_nFontKind = m_nFontKind;
    d.m_nAscent = m_nAscent;
    d.m_nDescent = m_nDescent;
    d.m_dDataVersion = kMinimizedDataVersion;

    d.m_head = m_head;
    d.m_head.fontRevision = kMinimizedFontRevision;
    d.m_head.created = d.m_head.modified = UnixTimeToLongDateTime(QDateTime::currentSecsSinceEpoch());
    d.m_maxp = m_maxp;

    // A failure of the cmap builder has been reported; nothing is written.
    if (!d.BuildCmapData(*this, keptCodes, ivsRecords))
        return std::nullopt;

    // Vertical forms of kept characters whose both glyphs have outlines. A base glyph
    // that no kept character reaches directly has no new glyph and is skipped.
    std::vector<CVertInfo> vertInfo;
    if (HasTable(kSlotGSUB)) {
        for (const CLMT_vert& pair : m_gsub.vertPairs) {
            if (!GlyphHasOutline(pair.glyph) || !GlyphHasOutline(pair.vertGlyph))
                continue;
            // The pair is taken only if it is the one really in use: the base's character must
            // lead back to that same glyph, and the lookup for the base must give this pair's
            // vertical glyph. Other pairs for the same base are passed over.
            const uint32_t code = GetCodeOfGlyph(pair.glyph);
            if (code == 0 || FindGlyphIndex(code, 0, kCodeTypeUnicode, false) != pair.glyph
                || GetVerticalGlyph(pair.glyph) != pair.vertGlyph)
                continue;
            const auto kept = std::lower_bound(keptCodes.begin(), keptCodes.end(), code);
            if (kept == keptCodes.end() || *kept != code)
                continue;
            // Glyphs 0 and 1 come before the characters, so the position in keptCodes plus 2 is
            // the new glyph. With codes 0x20, 0x41 and 0x3001 kept, 0x3001 becomes glyph 4.
            const uint16_t newBase = uint16_t(2 + (kept - keptCodes.begin()));
            if (std::any_of(vertInfo.begin(), vertInfo.end(),
                            [newBase](const CVertInfo& v) { return v.glyph == newBase; }))
                continue;
            // m_nGlyphCounter is the last number given out. The next may be at most 65534, which
            // makes 65535 glyphs.
            if (d.m_nGlyphCounter + 1 >= 0xFFFF)
                throw InvalidArgumentException(QStringLiteral("the minimised font needs more than 65535 glyphs"));
            CVertInfo info;
            info.glyph = newBase;
            info.vertGlyph = uint16_t(++d.m_nGlyphCounter);
            info.code = code;
            vertInfo.push_back(info);
        }
        // The pairs were found in the source's order. Coverage tables in GSUB list glyphs in
        // ascending order, so they are sorted by their new base glyph.
        std::sort(vertInfo.begin(), vertInfo.end(),
                  [](const CVertInfo& a, const CVertInfo& b) { return a.glyph < b.glyph; });
    }
    const bool carryVertical = !vertInfo.empty();
    std::vector<CLMT_vert> vertPairs(vertInfo.begin(), vertInfo.end());
    if (carryVertical) {
        // The same test on ivsRecords picks the serializer further down; the two choices must stay
        // in step, or the table built here is not the one written.
        if (ivsRecords.empty())
            d.MakeDefaultGsubVert(vertPairs);
        else
            d.MakeDefaultGsubVertAalt(vertPairs);
    }

    d.m_maxp.numGlyphs = uint16_t(d.m_nGlyphCounter + 1);
    d.BuildUnicodeIVSList();
    std::vector<uint16_t> glyphMap;
    d.BuildGlyphRemap(*this, glyphMap, keptCodes, ivsRecords, vertInfo);
    std::vector<uint8_t> glyf = d.BuildGlyfFromSource(*this, glyphMap);
    // Read only now, because the glyf copy may have raised the count with appended components.
    const uint16_t numGlyphs = d.m_maxp.numGlyphs;

    // A monospaced font that stores a few long metrics for all its glyphs keeps them.
    d.m_hhea = m_hhea;
    // For example, a fixed-pitch source with 3 long metrics for 8000 glyphs keeps 3, or fewer if
    // the new font has fewer glyphs. In other fonts each glyph gets its own advance, as
    // renumbering would break the rule that the tail shares the last one.
    const bool fewLongMetrics = m_post.isFixedPitch != 0 && m_hhea.numberOfHMetrics < m_maxp.numGlyphs
                                && m_hhea.numberOfHMetrics <= 3;
    d.m_hhea.numberOfHMetrics = fewLongMetrics ? std::min(m_hhea.numberOfHMetrics, numGlyphs) : numGlyphs;
    d.BuildHmtxFromSource(*this, glyphMap);
    const bool vertical = HasTable(kSlotVhea) && HasTable(kSlotVmtx);
    if (vertical) {
        d.m_vhea = m_vhea;
        const bool fewVerticalMetrics = m_post.isFixedPitch != 0 && m_vhea.numOfLongVerMetrics < m_maxp.numGlyphs
                                        && m_vhea.numOfLongVerMetrics <= 3;
        d.m_vhea.numOfLongVerMetrics =
            fewVerticalMetrics ? std::min(m_vhea.numOfLongVerMetrics, numGlyphs) : numGlyphs;
        d.BuildVmtxFromSource(*this, glyphMap);
    }

    d.m_os2 = m_os2;
    d.m_post = m_post;
    d.m_post.version = kPostVersion3;
    if (HasTable(kSlotGasp))
        d.MakeDefaultGasp();
    d.CopyNamesFromSource(*this);

    // The box RecalcFontMetrics measures leaves composite glyphs out; the one the
    // glyf copy measured holds them all. A composite's own program counts as well.
    const int16_t boxXMin = d.m_head.xMin, boxYMin = d.m_head.yMin, boxXMax = d.m_head.xMax, boxYMax = d.m_head.yMax;
    const uint16_t sourceMaxInstructions = m_maxp.maxSizeOfInstructions;
    d.RecalcFontMetrics(BinaryReader(glyf, QStringLiteral("glyf")), false);
    d.m_head.xMin = boxXMin;
    d.m_head.yMin = boxYMin;
    d.m_head.xMax = boxXMax;
    d.m_head.yMax = boxYMax;
    // The larger value is kept: measured 120 against 300 in the source gives 300.
    d.m_maxp.maxSizeOfInstructions = std::max(d.m_maxp.maxSizeOfInstructions, sourceMaxInstructions);
    d.SetOS2UnicodeRanges(keptCodes);

    // The source's own hinting tables: the glyph programs copied with the glyphs
    // call its functions and read its control values.
    const BinaryReader file = m_fontFile.Reader();
    std::vector<SfntTableData> tables;
    for (const TableSlot slot : kMinimizedLayout) {
        // GSUB depends on the vertical forms found, vhea and vmtx must both exist in the source or
        // both are left out, loca is written regardless, and the other tables follow the source. A
        // source with GSUB but no usable pair thus gives a font without GSUB.
        if (slot == kSlotGSUB ? !carryVertical : slot == kSlotVhea || slot == kSlotVmtx ? !vertical
                                              : slot != kSlotLoca && !HasTable(slot))
            continue;
        SfntTableData t;
        t.tag = MinimizedTagBytes(kSlotTags[size_t(slot)]);
        if (slot == kSlotGlyf) {
            // The buffer can be given away here: its measuring is done and glyf is the last table
            // of the layout.
            t.bytes = std::move(glyf);
        } else if (slot == kSlotCvt || slot == kSlotFpgm || slot == kSlotPrep) {
            const std::span<const uint8_t> bytes = TableBytes(file, TableRecord(slot)).data();
            t.bytes.assign(bytes.begin(), bytes.end());
        } else if (slot == kSlotGSUB) {
            t.bytes = ivsRecords.empty() ? d.SerializeSimpleGsub() : d.SerializeTable(kSlotGSUB);
        } else {
            t.bytes = d.SerializeTable(slot);
        }
        tables.push_back(std::move(t));
    }
    SfntImage image = BuildSfnt(kSfntVersionTrueType, tables);
    return image.bytes.ToVector();
}

void CKanvelDoc::CreateMinimizedCmapFont()
{
    if (CurrentDocumentFrame().IsEudcMode())
        return;
    KvHost& host = CurrentHost();
    try {
        if (const QString refusal = MinimizedCmapFontRefusal(); !refusal.isEmpty()) {
            host.MessageBox(refusal, KvHost::Buttons::Ok, KvHost::Icon::Error);
            return;
        }
        // The outlines are copied from the font file's bytes, not from glyphs being edited, so
        // unsaved changes would be missing from the new font.
        if (IsModified()) {
            host.MessageBox(kMsgMinimizedModified, KvHost::Buttons::Ok, KvHost::Icon::Warning);
            return;
        }
        if (host.MessageBox(kMsgMinimizedConfirm, KvHost::Buttons::YesNo, KvHost::Icon::Question) != KvHost::IdYes)
            return;
        // The whole font exists before the user picks a file: nothing is created or
        // truncated for a font that cannot be made.
        const std::optional<std::vector<uint8_t>> font = BuildMinimizedCmapFont();
        if (!font)
            return;

        const QFileInfo sourceInfo(m_strPathName);
        // completeBaseName drops only the last suffix: "a.b.ttf" proposes "a.b_cmap最小.ttf" in the
        // source's folder. A document without a path uses its title and no folder.
        const QString title = m_strPathName.isEmpty() ? GetTitle() : sourceInfo.completeBaseName();
        QString proposed = title + kMinimizedNameSuffix + QStringLiteral(".ttf");
        if (!m_strPathName.isEmpty())
            proposed = sourceInfo.absolutePath() + QLatin1Char('/') + proposed;
        const std::optional<QString> chosen = host.ChooseSaveFileName(kMinimizedSaveCaption, proposed,
                                                                      kMinimizedSaveFilter);
        if (!chosen || chosen->isEmpty())
            return;
        QString path = *chosen;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".ttf");

        SafeSaveFile out(path);
        // If Write throws, Commit is skipped and control goes to the handlers below.
        out.Write(font->data(), font->size());
        out.Commit();
    } catch (const FileException& e) {
        // File errors are caught ahead of the general handler, which would show just the message
        // text.
        ReportFileWriteError(e);
    } catch (const std::bad_alloc&) {
        host.MessageBox(kMsgMinimizedNoMemory, KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const KvException& e) {
        host.MessageBox(e.message(), KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
}

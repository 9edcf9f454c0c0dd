// The document's embedded bitmaps: the strikes read from EBLC, the EBDT image, the
// per-glyph bitmap records the embedded-bitmap editor works on, and the rebuild of
// both tables from the edited bitmaps when the font is saved.

#include "document/kanveldoc.h"

#include "fontfile/ebdttable.h"
#include "fontfile/fontmessages.h"
#include "fontfile/tabledirectory.h"
#include "platform/checkedarray.h"
#include "platform/host.h"
#include "platform/tracelog.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Strikes of these sizes show the images of the strike before them when strikes are
// not kept apart.
bool IsSharedStrikeSize(int ppem)
{
    return ppem == 9 || ppem == 11 || ppem == 13 || ppem == 15 || ppem == 17 || ppem == 19 || ppem == 21
           || ppem == 22;
}

} // namespace

// ---------------------------------------------------------------------------
// Reading

int32_t CKanvelDoc::ReadEblcTable(const BinaryReader& file)
{
    m_eblc = sfnt_EBLC();
    m_arrEmbeddedBitmaps.clear();
    m_embeddedBitmapIndex.clear();
    m_bEblcDamaged = 0;
    DiscardEmbeddedBitmapSave();
    if (!HasTable(kSlotEBLC))
        return -1;
    try {
        m_eblc = sfnt_EBLC::Parse(SlotBytes(file, kSlotEBLC));
    } catch (const FontFormatError& e) {
        // The outlines are still worth editing; the bitmaps are carried through a
        // save as they are, but not offered for editing.
        KV_TRACE_LOG(QStringLiteral("EBLC: ") + e.message());
        m_eblc = sfnt_EBLC();
        m_bEblcDamaged = 1;
    }
    return int32_t(m_eblc.strikes.size());
}

void CKanvelDoc::ReadEbdtTable(const BinaryReader& file)
{
    m_ebdt.clear();
    if (!HasTable(kSlotEBDT))
        return;
    try {
        const BinaryReader table = SlotBytes(file, kSlotEBDT);
        m_ebdt.assign(table.data().begin(), table.data().end());
    } catch (const FontFormatError&) {
        m_ebdt.clear();
    }
    // Every subtable's images must lie inside EBDT for a save to rebuild the tables.
    // A strike whose offsets wrap or point past the table (which other checkers may
    // accept) leaves the bitmaps as read: carried through every save unchanged, not
    // offered for editing, so the outlines can still be edited and saved.
    for (const EBLC_bitmapSizeTable& strike : m_eblc.strikes) {
        for (const EBLC_indexSubTable& sub : strike.subTables) {
            uint64_t start = 0, length = 0;
            if (!sub.ImageSpan(start, length) || start > m_ebdt.size() || length > m_ebdt.size() - start) {
                KV_TRACE_LOG(QStringLiteral("EBLC: images of glyphs %1..%2 lie outside EBDT")
                                 .arg(sub.firstGlyphIndex)
                                 .arg(sub.lastGlyphIndex));
                m_eblc = sfnt_EBLC();
                m_bEblcDamaged = 1;
                return;
            }
        }
    }
}

bool CKanvelDoc::IsEditableStrike(int32_t strikeIndex) const
{
    // The editor and the rebuild work on one bit per pixel; strikes of grey levels are
    // carried through a save as they are.
    return strikeIndex >= 0 && size_t(strikeIndex) < m_eblc.strikes.size()
           && m_eblc.strikes[size_t(strikeIndex)].bitDepth == 1;
}

bool CKanvelDoc::GetEBDTDataSub(uint16_t glyph, int32_t strikeIndex, CEmbeddedBitmapData& data) const
{
    const EBLC_bitmapSizeTable& strike = At(m_eblc.strikes, strikeIndex);
    if (!IsEditableStrike(strikeIndex))
        return false;
    const int ppem = strike.ppemX;
    EBDT_GlyphImage image;
    const EbdtImageKind kind = ReadGlyphImage(m_ebdt, strike, glyph, image);
    if (kind == EbdtImageKind::None)
        return false;
    const BitmapBox place = BitmapBoxOf(strike, kind == EbdtImageKind::Image ? &image.metrics : nullptr);
    const size_t boxSize = place.Bytes();
    std::vector<uint8_t> box;
    try {
        box.assign(boxSize, 0);
    } catch (const std::bad_alloc&) {
        WriteTraceLog(__FILE__, __LINE__, QStringLiteral("メモリ不足：サイズ=%1").arg(boxSize), "GetEBDTDataSub");
        return false;
    }
    if (kind == EbdtImageKind::Blank) {
        // A glyph listed without an image: an empty box as wide as the glyph's advance,
        // its image standing on the baseline from the box's top.
        int width = ppem;
        if (m_head.unitsPerEm != 0)
            width = int(double(GetAdvanceWidth(glyph)) * ppem / m_head.unitsPerEm + 0.5);
        width = std::clamp(width, 1, std::max(1, ppem));
        data.m_metrics = {uint8_t(ppem), uint8_t(width), 0, uint8_t(int8_t(std::clamp(place.top, -128, 127))),
                          uint8_t(ppem), uint8_t(int8_t(-(width / 2))), 0, uint8_t(ppem)};
    } else {
        // Each pixel at its place from the origin: the box holds the whole image.
        data.m_metrics = image.metrics;
        const int row = place.RowOf(int8_t(image.metrics[kMetricHoriBearingY]));
        const int column = place.ColumnOf(int8_t(image.metrics[kMetricHoriBearingX]));
        if (image.bitAligned)
            ExpandBitAlignedGlyphBitmap(row, column, box, place.width, place.height, image.data, image.PackedMetrics());
        else
            ExpandByteAlignedGlyphBitmap(row, column, box, place.width, place.height, image.data, image.PackedMetrics());
    }
    data.m_box = place;
    data.SetBitmap(std::move(box));
    data.ResetHistory();
    return true;
}

// ---------------------------------------------------------------------------
// Records

CEmbeddedBitmapCharData* CKanvelDoc::FindEmbeddedBitmapRecord(uint16_t glyph)
{
    const auto it = m_embeddedBitmapIndex.find(glyph);
    if (it != m_embeddedBitmapIndex.end() && it->second < m_arrEmbeddedBitmaps.size()
        && uint16_t(m_arrEmbeddedBitmaps[it->second].m_nGlyph) == glyph)
        return &m_arrEmbeddedBitmaps[it->second];
    // Every record indexed where it lies: the glyph has none.
    if (it == m_embeddedBitmapIndex.end() && m_embeddedBitmapIndex.size() == m_arrEmbeddedBitmaps.size())
        return nullptr;
    // Not indexed (or the records changed): search, and index what is found.
    for (size_t i = 0; i < m_arrEmbeddedBitmaps.size(); ++i) {
        if (uint16_t(m_arrEmbeddedBitmaps[i].m_nGlyph) == glyph) {
            m_embeddedBitmapIndex[glyph] = i;
            return &m_arrEmbeddedBitmaps[i];
        }
    }
    return nullptr;
}

const CEmbeddedBitmapCharData* CKanvelDoc::FindEmbeddedBitmapRecord(uint16_t glyph) const
{
    return const_cast<CKanvelDoc*>(this)->FindEmbeddedBitmapRecord(glyph);
}

bool CKanvelDoc::GetEmbeddedBitmap(uint16_t glyph, int32_t code, int32_t strike, const uint8_t*& bits,
                                   int32_t& width, int32_t& height, std::array<uint8_t, 8>& metrics)
{
    CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph);
    if (!record) {
        CEmbeddedBitmapCharData fresh;
        fresh.m_arrStrikes.resize(m_eblc.strikes.size());
        for (size_t s = 0; s < m_eblc.strikes.size(); ++s)
            GetEBDTDataSub(glyph, int32_t(s), fresh.m_arrStrikes[s]);
        fresh.m_nGlyph = glyph;
        fresh.m_nCode = code;
        m_arrEmbeddedBitmaps.push_back(std::move(fresh));
        m_embeddedBitmapIndex[glyph] = m_arrEmbeddedBitmaps.size() - 1;
        record = &m_arrEmbeddedBitmaps.back();
    }
    if (strike < 0 || size_t(strike) >= record->m_arrStrikes.size() || size_t(strike) >= m_eblc.strikes.size())
        return false;
    const CEmbeddedBitmapData& data = record->m_arrStrikes[size_t(strike)];
    metrics = data.m_metrics;
    width = data.m_box.width;
    height = data.m_box.height;
    bits = data.Bits();
    return data.m_nBitmapSize != 0;
}

const uint8_t* CKanvelDoc::GetEmbeddedBitmapBits(uint16_t glyph, int32_t strike) const
{
    const CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph);
    return record ? At(record->m_arrStrikes, strike).Bits() : nullptr;
}

int32_t CKanvelDoc::GetEmbeddedBitmapHistoryIndex(uint16_t glyph, int32_t strike) const
{
    const CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph);
    return record ? At(record->m_arrStrikes, strike).m_nHistoryIndex : 0;
}

int32_t CKanvelDoc::GetEmbeddedBitmapHistoryCount(uint16_t glyph, int32_t strike) const
{
    const CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph);
    return record ? int32_t(At(record->m_arrStrikes, strike).m_arrHistory.size()) : 0;
}

void CKanvelDoc::PushEmbeddedBitmapHistory(uint16_t glyph, int32_t strike)
{
    if (CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph))
        At(record->m_arrStrikes, strike).PushHistory();
}

void CKanvelDoc::UndoEmbeddedBitmap(uint16_t glyph, int32_t strike)
{
    if (CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph))
        At(record->m_arrStrikes, strike).Undo();
}

void CKanvelDoc::RedoEmbeddedBitmap(uint16_t glyph, int32_t strike)
{
    if (CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph))
        At(record->m_arrStrikes, strike).Redo();
}

void CKanvelDoc::SetEmbeddedBitmapModified(uint16_t glyph, int32_t strike)
{
    if (CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph)) {
        CEmbeddedBitmapData& data = At(record->m_arrStrikes, strike);
        if (IsEditableStrike(strike))
            data.m_bModified = 1;
    }
}

void CKanvelDoc::SetEmbeddedBitmapWidth(uint16_t glyph, int32_t strike, uint8_t width)
{
    if (CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph)) {
        CEmbeddedBitmapData& data = At(record->m_arrStrikes, strike);
        if (!IsEditableStrike(strike))
            return;
        data.m_metrics[kMetricWidth] = width;
        data.m_bModified = 1;
    }
}

void CKanvelDoc::SetEmbeddedBitmapPixel(uint16_t glyph, int32_t strike, int32_t x, int32_t y, int32_t operation)
{
    CEmbeddedBitmapCharData* record = FindEmbeddedBitmapRecord(glyph);
    if (!record)
        return;
    CEmbeddedBitmapData& data = At(record->m_arrStrikes, strike);
    At(m_eblc.strikes, strike);
    if (!IsEditableStrike(strike))
        return;
    // Only pixels of the box: a position left of or above it would index before the
    // bitmap, one right of it would reach the padding or the next row.
    if (x < 0 || y < 0 || x >= data.m_box.width || y >= data.m_box.height)
        return;
    const int64_t index = int64_t(y) * data.m_box.RowBytes() + x / 8;
    if (index >= data.m_nBitmapSize || index >= int64_t(data.Bitmap().size()))
        return;
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    uint8_t& byte = data.Bits()[index];
    switch (operation) {
    case 0: byte &= uint8_t(~bit); break;
    case 1: byte |= bit; break;
    case 2: byte ^= bit; break;
    default: break;
    }
    data.m_bModified = 1;
}

bool CKanvelDoc::IsEmbeddedBitmapModified() const
{
    for (const CEmbeddedBitmapCharData& record : m_arrEmbeddedBitmaps) {
        for (const CEmbeddedBitmapData& data : record.m_arrStrikes) {
            if (data.m_bModified)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Saving

bool CKanvelDoc::RebuildEBDTData(bool& changed)
{
    changed = false;
    const size_t strikeCount = m_eblc.strikes.size();
    std::vector<StrikeImageEdits> edits(strikeCount);
    std::vector<StrikeImageEdits> verticalCopies(strikeCount);

    try {
        for (CEmbeddedBitmapCharData& record : m_arrEmbeddedBitmaps) {
            const uint16_t glyph = uint16_t(record.m_nGlyph);
            for (size_t s = 0; s < record.m_arrStrikes.size() && s < strikeCount; ++s) {
                CEmbeddedBitmapData& data = record.m_arrStrikes[s];
                if (!data.m_bModified || !IsEditableStrike(int32_t(s)))
                    continue;
                changed = true;
                const EBLC_bitmapSizeTable& strike = m_eblc.strikes[s];
                const int ppem = strike.ppemX;

                // The glyph as read: where its image lay in the box, and its metrics.
                EBDT_GlyphImage original;
                const EbdtImageKind kind = ReadGlyphImage(m_ebdt, strike, glyph, original);
                if (kind == EbdtImageKind::None)
                    continue;   // the strike has no place for this glyph's image
                CEmbeddedBitmapData asRead;
                GetEBDTDataSub(glyph, int32_t(s), asRead);
                const BigGlyphMetrics& readMetrics = asRead.m_metrics;

                // The advance follows the width set. Where the glyph is laid out as
                // this program lays out its own strikes (an image filling its advance
                // from the box's corner), the advance is the width; elsewhere the
                // advance keeps its distance to the width, so a pixel edit moves no
                // neighbour. Ink beside the image grows the image, not the advance.
                const int width = data.m_metrics[kMetricWidth];
                const int ascent = StrikeBoxAscent(strike);
                const int readTop = int8_t(readMetrics[kMetricHoriBearingY]);
                const bool ownLayout = kind == EbdtImageKind::Blank
                                       || ((ascent == 0 || readTop >= ascent) && int8_t(readMetrics[kMetricHoriBearingX]) <= 0
                                           && readMetrics[kMetricHoriAdvance] == readMetrics[kMetricWidth]);
                if (ownLayout) {
                    data.m_metrics[kMetricHoriAdvance] = uint8_t(width);
                    data.m_metrics[kMetricVertBearingX] = uint8_t(int8_t(-(width / 2)));
                } else if (width != readMetrics[kMetricWidth]) {
                    data.m_metrics[kMetricHoriAdvance] = uint8_t(
                        std::clamp(int(readMetrics[kMetricHoriAdvance]) + width - int(readMetrics[kMetricWidth]), 0, 255));
                    data.m_metrics[kMetricVertBearingX] = uint8_t(int8_t(-(width / 2)));
                }

                // The new image: the glyph's rectangle of the box, grown to every
                // pixel inked in it; no image when the box holds no ink. The box keeps
                // the place it was read with, and the image's bearings say where in
                // it the image lies.
                const BitmapBox& box = data.m_box;
                const int row = box.RowOf(int8_t(data.m_metrics[kMetricHoriBearingY]));
                const int column = box.ColumnOf(int8_t(data.m_metrics[kMetricHoriBearingX]));
                std::vector<uint8_t> image;
                if (data.m_nBitmapSize != 0)
                    image = EncodeBoxImage(data.Bitmap(), box.width, box.height, row, column, data.m_metrics);

                // A horizontal glyph whose character has no vertical form of its own
                // lends its image to its vertical substitute, centred in the box.
                if (m_prefs.EditVert == 0
                    && !HasVerticalForm(uint32_t(record.m_nCode), kCodeTypeUnicode, m_nFontKind)
                    && HasVerticalGlyph(glyph)) {
                    const uint16_t vertical = GetVerticalGlyph(glyph);
                    EBDT_GlyphImage substitute;
                    if (vertical != glyph
                        && ReadGlyphImage(m_ebdt, strike, vertical, substitute) != EbdtImageKind::None) {
                        std::vector<uint8_t> copy = image;
                        if (!copy.empty())
                            copy[kMetricHoriBearingX] = uint8_t(int8_t((ppem - data.m_metrics[kMetricWidth]) / 2));
                        verticalCopies[s][vertical] = std::move(copy);
                    }
                }
                edits[s][glyph] = std::move(image);
            }
        }
        if (!changed)
            return true;
        // The image a substitute takes from its horizontal glyph wins over an edit of
        // the substitute itself.
        for (size_t s = 0; s < strikeCount; ++s) {
            for (auto& [glyph, image] : verticalCopies[s])
                edits[s][glyph] = std::move(image);
        }

        // Strikes of paired sizes show the images of the strike before them; the first
        // strike has none before it.
        std::vector<bool> share(strikeCount, false);
        if (m_prefs.EmbeddedBitmapSeparately != 1) {
            for (size_t s = 1; s < strikeCount; ++s)
                share[s] = IsSharedStrikeSize(m_eblc.strikes[s].ppemX) && IsEditableStrike(int32_t(s))
                           && IsEditableStrike(int32_t(s - 1))
                           && CanShareStrikeImages(m_eblc.strikes[s - 1], m_eblc.strikes[s]);
        }

        sfnt_EBLC eblc;
        std::vector<uint8_t> ebdt;
        QString error;
        if (!RebuildEmbeddedBitmapTables(m_eblc, m_ebdt, edits, share, eblc, ebdt, error)) {
            KV_TRACE_LOG(error);
            CurrentHost().MessageBox(fontmsg::Fatal(), KvHost::Buttons::Ok, KvHost::Icon::Error);
            return false;
        }
        m_eblcPending = std::move(eblc);
        m_ebdtPending = std::move(ebdt);
        m_bEmbeddedPending = 1;
    } catch (const std::bad_alloc&) {
        DiscardEmbeddedBitmapSave();
        CurrentHost().MessageBox(fontmsg::Fatal(), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    return true;
}

bool CKanvelDoc::WriteEmbeddedBitmapTables(std::vector<SfntTableData>& replacements)
{
    DiscardEmbeddedBitmapSave();
    bool changed = false;
    if (!RebuildEBDTData(changed))
        return false;
    if (!changed || !m_bEmbeddedPending)
        return true;
    try {
        std::vector<uint8_t> eblc = m_eblcPending.Serialize();
        replacements.push_back({TagBytes(kSlotTags[size_t(kSlotEBLC)]), std::move(eblc)});
        replacements.push_back({TagBytes(kSlotTags[size_t(kSlotEBDT)]), m_ebdtPending});
    } catch (const InvalidArgumentException& e) {
        KV_TRACE_LOG(e.message());
        DiscardEmbeddedBitmapSave();
        CurrentHost().MessageBox(fontmsg::Fatal(), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    return true;
}

void CKanvelDoc::CommitEmbeddedBitmapSave()
{
    if (!m_bEmbeddedPending)
        return;
    m_eblc = std::move(m_eblcPending);
    m_ebdt = std::move(m_ebdtPending);
    DiscardEmbeddedBitmapSave();
    // Edited bitmaps stay as they are, with their histories; every other bitmap is
    // read again, since a shared strike or a vertical substitute may have changed.
    for (CEmbeddedBitmapCharData& record : m_arrEmbeddedBitmaps) {
        for (size_t s = 0; s < record.m_arrStrikes.size() && s < m_eblc.strikes.size(); ++s) {
            CEmbeddedBitmapData& data = record.m_arrStrikes[s];
            if (data.m_bModified) {
                data.m_bModified = 0;
                continue;
            }
            CEmbeddedBitmapData fresh;
            GetEBDTDataSub(uint16_t(record.m_nGlyph), int32_t(s), fresh);
            data = fresh;
        }
    }
}

void CKanvelDoc::DiscardEmbeddedBitmapSave()
{
    m_eblcPending = sfnt_EBLC();
    m_ebdtPending.clear();
    m_ebdtPending.shrink_to_fit();
    m_bEmbeddedPending = 0;
}

int32_t CKanvelDoc::CompareEmbeddedBitmapStrikes() const
{
    // A strike of odd size is saved either with images of its own or pointing at the
    // images of the strike before it; the first glyph with an image tells which.
    for (size_t s = 1; s < m_eblc.strikes.size(); ++s) {
        const EBLC_bitmapSizeTable& strike = m_eblc.strikes[s];
        const EBLC_bitmapSizeTable& before = m_eblc.strikes[s - 1];
        if (strike.ppemX % 2 == 0 || strike.subTables.empty() || before.subTables.empty())
            continue;
        const EBLC_indexSubTable& a = before.subTables.front();
        const EBLC_indexSubTable& b = strike.subTables.front();
        if (a.imageDataOffset != b.imageDataOffset)
            return 1;
        const size_t count = std::min(a.offsets.size(), b.offsets.size());
        for (size_t i = 0; i < count; ++i) {
            if (a.offsets[i] != 0 || b.offsets[i] != 0)
                return a.offsets[i] == b.offsets[i] ? 2 : 1;
        }
    }
    return 0;
}

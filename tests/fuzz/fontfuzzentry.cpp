#include "fontfuzzentry.h"

#include "document/kanveldoc.h"
#include "fontfile/bigendianfile.h"
#include "platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

// Lookups that later work relies on, run over what was read.
void ExerciseReadData(const CKanvelDoc& doc)
{
    const sfnt_cmap& cmap = doc.m_cmap;
    for (uint32_t code : {0x0u, 0x41u, 0x3042u, 0x82A0u, 0xFFFFu, 0x20000u, 0x10FFFFu}) {
        (void)cmap.format12.Lookup(code);
        (void)cmap.format4.Lookup(code, false);
        (void)cmap.format4.Lookup(code, true);
        (void)cmap.format2.Lookup(code);
        (void)cmap.format14.Lookup(code, 0xE0100);
    }
    for (const sfnt_cmap_Format12_Group& g : cmap.format12.groups)
        (void)cmap.format12.Lookup(g.startCharCode);
    (void)doc.FaceName();
    // Embedded bitmaps: the first glyphs of the first strikes expanded into their boxes.
    for (size_t s = 0; s < doc.m_eblc.strikes.size() && s < 4; ++s) {
        for (uint32_t g = 0; g < doc.m_maxp.numGlyphs && g < 64; ++g) {
            CEmbeddedBitmapData data;
            (void)doc.GetEBDTDataSub(uint16_t(g), int32_t(s), data);
        }
    }
}

// The item reader of byte files over the same bytes: every item size it serves.
void ExerciseItemReads(const uint8_t* data, size_t size)
{
    MemoryFile file(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    uint8_t out[64];
    static constexpr int kSizes[] = {2, 4, 1, 8, 3, 16};
    for (size_t i = 0; file.GetPosition() < file.GetLength(); ++i) {
        const int itemSize = kSizes[i % std::size(kSizes)];
        const int count = int(sizeof out) / itemSize;
        if (ReadBigEndianItems(file, out, itemSize, count) < itemSize * count)
            break;
    }
}

// Answers the collection-member dialog with a fixed member and every message with
// OK, without a word: a fuzz run meets a refusal for nearly every input.
class RoundTripHost final : public KvHost {
public:
    explicit RoundTripHost(int member) : m_member(member), m_previous(SetCurrentHost(this)) {}
    ~RoundTripHost() override { SetCurrentHost(m_previous); }
    RoundTripHost(const RoundTripHost&) = delete;
    RoundTripHost& operator=(const RoundTripHost&) = delete;

    int MessageBox(const QString& text, Buttons, Icon, const QString&) override
    {
        m_lastMessage = text;
        return IdOk;
    }
    int ChooseCollectionMember(const QStringList&) override { return m_member; }

    QString m_lastMessage;   // what a fault report quotes

private:
    int m_member;
    KvHost* m_previous;
};

// The name the fuzz input is opened under; it is never read from the disk.
const QString kFuzzFontPath = QStringLiteral("/nonexistent/fuzz-input.ttf");

// Opens bytes into doc as File > Open reads a font (without the disk).
bool OpenImage(CKanvelDoc& doc, LargeByteBuffer bytes)
{
    doc.m_fontFile.Attach(std::move(bytes), kFuzzFontPath);
    try {
        return doc.ReadFontFile(doc.m_fontFile.Reader());
    } catch (const KvException&) {
        return false;   // File > Open reports these (a GSUB list index outside its list) and opens nothing
    }
}

// The parts of a point a save keeps: its place, on-curve and the contour marks.
bool SamePoints(std::span<const CGlyphPoint> a, std::span<const CGlyphPoint> b)
{
    constexpr uint16_t kKept = kPointOnCurve | kPointContourStart | kPointContourEnd;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || (a[i].flags & kKept) != (b[i].flags & kKept))
            return false;
    }
    return true;
}

[[noreturn]] void RoundTripFault(const RoundTripHost& host, const char* what, unsigned glyph = 0)
{
    std::fprintf(stderr, "font round trip: %s (glyph %u; last message: %s)\n", what, glyph,
                 qPrintable(host.m_lastMessage));
    std::abort();
}

} // namespace

FuzzOutcome FuzzFontImage(const uint8_t* data, size_t size)
{
    const BinaryReader file(std::span<const uint8_t>(data, size));
    // The last byte picks the collection member, so collections are explored too.
    const int member = size > 0 ? data[size - 1] % 4 : 0;
    FuzzOutcome outcome = FuzzOutcome::Read;
    CKanvelDoc doc;
    try {
        if (!doc.ReadFontImage(file, member, size % 2 == 1).isEmpty())
            outcome = FuzzOutcome::Refused;
        else
            ExerciseReadData(doc);
    } catch (const InvalidArgumentException&) {
        outcome = FuzzOutcome::ListIndex;
    }
    if (size <= 4096)
        ExerciseItemReads(data, size);
    return outcome;
}

RoundTripOutcome FuzzFontRoundTrip(const uint8_t* data, size_t size)
{
    RoundTripHost host(size > 0 ? data[size - 1] % 4 : 0);
    CKanvelDoc doc;
    if (!OpenImage(doc, LargeByteBuffer::CopyOf(std::span<const uint8_t>(data, size))))
        return RoundTripOutcome::NotOpened;

    // Every glyph into the store and marked edited, as an edit window commits it, so
    // that the save encodes every outline again.
    const BinaryReader file = doc.m_fontFile.Reader();
    const uint16_t numGlyphs = doc.m_maxp.numGlyphs;
    for (uint16_t g = 0; g < numGlyphs && g < doc.m_arrCharTbl.size(); ++g) {
        CCharTblData& record = doc.m_arrCharTbl[g];
        if (!record.m_bLoaded)
            doc.ReadGlyphOfIndex(record.m_arrPoints, g, file);
        record.m_bLoaded = 1;
        record.m_bModified = 1;
    }

    // Laid out in memory, as Save lays out the bytes it hands to the safe-save file.
    // A save refused by an exception (a table the layout cannot take) is refused
    // all the same: the fuzzer goes on with its next input.
    SfntImage image;
    try {
        if (!doc.WriteFontFile(image))
            return RoundTripOutcome::NotSaved;
    } catch (const KvException&) {
        return RoundTripOutcome::NotSaved;
    }

    CKanvelDoc again;
    if (!OpenImage(again, std::move(image.bytes)))
        RoundTripFault(host, "the saved font does not open");
    if (again.m_maxp.numGlyphs != numGlyphs)
        RoundTripFault(host, "the saved font has another glyph count", again.m_maxp.numGlyphs);
    const BinaryReader saved = again.m_fontFile.Reader();
    std::vector<CGlyphPoint> points;
    for (uint16_t g = 0; g < numGlyphs && g < doc.m_arrCharTbl.size(); ++g) {
        again.ReadGlyphOfIndex(points, g, saved);
        if (!SamePoints(points, doc.m_arrCharTbl[g].m_arrPoints))
            RoundTripFault(host, "a saved glyph reads back with another outline", g);
    }
    return RoundTripOutcome::Saved;
}

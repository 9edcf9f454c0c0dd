/*
 * Reads single glyph images out of EBDT, places them in the editor's boxes, turns an edited box
 * back into an image, and lays out a fresh EBDT with a matching EBLC. Reading goes from strike to
 * index subtable to byte span, and the metrics found there decide how many bits follow. Drawing
 * and encoding both work on most-significant-bit-first pixels, with PackBitmapRows turning padded
 * rows into one continuous stream. An edited box passes through EncodeBoxImage, whose result is
 * the kind of value the rebuild expects in its edits. The functions keep no state between calls.
 */
#include "fontfile/ebdttable.h"

#include "platform/exceptions.h"

#include <algorithm>

namespace {

// ppem 7 .. 22
constexpr int16_t kStrikeAscent[16] = {6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 15, 16, 17, 18, 19};
// The range must stay as long as kStrikeAscent, which is indexed by ppem minus kFirstFixedPpem: 7
// to 22 is 16 entries.
constexpr int kFirstFixedPpem = 7;
constexpr int kLastFixedPpem = 22;

constexpr size_t kSmallMetricsSize = 5;
constexpr size_t kBigMetricsSize = 8;
constexpr size_t kEbdtHeaderSize = 4;
constexpr uint32_t kEbdtVersion = 0x00020000;

// A row of 10 pixels takes 2 bytes, one of 8 takes 1. Callers that may hold a negative width clamp
// it to 0 first.
int RowBytes(int width) { return (width + 7) / 8; }

// Bits past the end read as 0, so short image data shows as blank pixels. Index 10 is byte 1, mask
// 0x20.
bool TestBit(std::span<const uint8_t> bits, uint64_t index)
{
    const uint64_t byte = index / 8;
    return byte < bits.size() && (bits[size_t(byte)] & (0x80 >> (index % 8))) != 0;
}

// Unlike TestBit this has no bounds check: the vector must already be sized to hold the bit.
void SetBit(std::vector<uint8_t>& bits, uint64_t index)
{
    bits[size_t(index / 8)] |= uint8_t(0x80 >> (index % 8));
}

// Bytes of image data the metrics need.
uint64_t NeededBytes(int width, int height, bool bitAligned)
{
    // A 10 x 3 image needs 4 bytes as a bit stream (30 bits rounded up once) but 6 with padded
    // rows (2 bytes for each row). The 64-bit product keeps large sizes from overflowing.
    return bitAligned ? (uint64_t(width) * height + 7) / 8 : uint64_t(RowBytes(width)) * height;
}

} // namespace

// For ppem 12 the table gives ascent 10, leaving descent 2. The 0 for other sizes also serves as a
// marker: BitmapBoxOf takes an ascent of 0 as none known and falls back to the image's own top.
void GetStrikeAscentDescent(int ppem, int16_t& ascent, int16_t& descent)
{
    if (ppem < kFirstFixedPpem || ppem > kLastFixedPpem) {
        ascent = descent = 0;
        return;
    }
    ascent = kStrikeAscent[ppem - kFirstFixedPpem];
    descent = int16_t(ppem - ascent);
}

// At ppem 16 the fixed ascent is 14: an ascender of 15 with a descender of -1 gives 15, while 17
// is taller than the square and leaves 14. Outside ppem 7 to 22 the fixed ascent is 0, so an
// ascender from 1 up to the ppem is taken.
int StrikeBoxAscent(const EBLC_bitmapSizeTable& strike)
{
    const int ppem = strike.ppemX;
    int16_t fixedAscent = 0, fixedDescent = 0;
    GetStrikeAscentDescent(ppem, fixedAscent, fixedDescent);
    // sbitLineMetrics begin with the signed ascender and descender bytes. A strike
    // whose own ascender lies deeper in the box than the fixed one has images that
    // reach up to it; placing them by the fixed ascent would push them a row down.
    // An ascender above the fixed one is not taken: the images of such strikes still
    // reach the fixed ascent, and a lower baseline would push those down instead.
    const int ascender = int8_t(strike.hori[0]);
    const int descender = int8_t(strike.hori[1]);
    // A positive descender is taken as a sign that the line metrics can't be relied on, and the
    // fixed ascent stays.
    if (ascender > fixedAscent && ascender <= ppem && descender <= 0)
        return ascender;
    return fixedAscent;
}

// Height 12, width 10, horiBearingX 1 and horiBearingY 9 pack to 0x09010A0C. The expanders below
// unpack height and width from the two low bytes, so the order here and there must change
// together.
uint32_t EBDT_GlyphImage::PackedMetrics() const
{
    return uint32_t(metrics[kMetricHeight]) | uint32_t(metrics[kMetricWidth]) << 8
           | uint32_t(metrics[kMetricHoriBearingX]) << 16 | uint32_t(metrics[kMetricHoriBearingY]) << 24;
}

// The result has exactly the number of bytes the metrics call for: surplus data is cut off and
// missing data is filled with zero bits. Byte-aligned rows lose their padding through
// PackBitmapRows.
std::vector<uint8_t> EBDT_GlyphImage::BitAlignedData() const
{
    const int w = Width(), h = Height();
    if (bitAligned) {
        std::vector<uint8_t> out(data.begin(), data.begin() + ptrdiff_t(std::min<uint64_t>(data.size(), NeededBytes(w, h, true))));
        out.resize(size_t(NeededBytes(w, h, true)), 0);
        return out;
    }
    std::vector<uint8_t> out;
    PackBitmapRows(out, data, w, w, h);
    return out;
}

// Finds the image's span through the index subtable, takes the metrics from where the image format
// keeps them, then checks that enough bits follow. The result must be tested before image is used:
// a None decided late, such as for too few bits, can leave metrics filled in while data is empty.
EbdtImageKind ReadGlyphImage(std::span<const uint8_t> ebdt, const EBLC_bitmapSizeTable& strike, uint16_t glyph,
                             EBDT_GlyphImage& image, const EBLC_indexSubTable* sub)
{
    image = EBDT_GlyphImage();
    // Without a given subtable only the first one covering the glyph is tried; if that one has no
    // image, later subtables with overlapping ranges are not searched.
    if (!sub)
        sub = strike.FindSubTable(glyph);
    if (!sub || !sub->Covers(glyph))
        return EbdtImageKind::None;
    uint64_t start = 0, length = 0;
    if (sub->Locate(glyph, start, length) != EBLC_indexSubTable::Location::Located)
        return EbdtImageKind::None;
    // A zero length counts as a deliberate blank only in index format 1. This is also what the
    // rebuild writes for a glyph with no image bytes, so such a glyph reads back as Blank.
    if (length == 0)
        return sub->indexFormat == 1 ? EbdtImageKind::Blank : EbdtImageKind::None;
    // The image must lie inside EBDT before a byte of it is read.
    if (start > ebdt.size() || length > ebdt.size() - start)
        return EbdtImageKind::None;
    std::span<const uint8_t> bytes = ebdt.subspan(size_t(start), size_t(length));

    size_t metricsSize = 0;
    switch (sub->imageFormat) {
    case 1:
    case 2:
        metricsSize = kSmallMetricsSize;
        if (bytes.size() < metricsSize)
            return EbdtImageKind::None;
        image.metrics[kMetricHeight] = bytes[0];
        image.metrics[kMetricWidth] = bytes[1];
        // Small metrics hold one set of bearings and advance, and the strike's flags tell its
        // direction. With both bits set the horizontal one wins; the half not filled stays 0.
        if (strike.flags & 1) {
            image.metrics[kMetricHoriBearingX] = bytes[2];
            image.metrics[kMetricHoriBearingY] = bytes[3];
            image.metrics[kMetricHoriAdvance] = bytes[4];
        } else if (strike.flags & 2) {
            image.metrics[kMetricVertBearingX] = bytes[2];
            image.metrics[kMetricVertBearingY] = bytes[3];
            image.metrics[kMetricVertAdvance] = bytes[4];
        }
        image.bitAligned = sub->imageFormat == 2;
        break;
    // Format 5 images carry no metrics of their own: they come from the index subtable, and
    // metricsSize stays 0 so that the bits start at the first byte.
    case 5:
        image.metrics = sub->bigMetrics;
        image.bitAligned = true;
        break;
    case 6:
    case 7:
        metricsSize = kBigMetricsSize;
        if (bytes.size() < metricsSize)
            return EbdtImageKind::None;
        std::copy(bytes.begin(), bytes.begin() + kBigMetricsSize, image.metrics.begin());
        image.bitAligned = sub->imageFormat == 7;
        break;
    default:
        return EbdtImageKind::None;
    }
    const std::span<const uint8_t> data = bytes.subspan(metricsSize);
    // Bytes beyond what the metrics call for, such as padding to a fixed image size, are accepted
    // and dropped; fewer make the glyph count as having no image.
    const uint64_t needed = NeededBytes(image.Width(), image.Height(), image.bitAligned);
    if (needed > data.size())
        return EbdtImageKind::None;
    image.data.assign(data.begin(), data.begin() + ptrdiff_t(needed));
    return EbdtImageKind::Image;
}

// Top is measured upward, so the bottom edge is top minus height. A 12 x 12 box at top 10, left 0
// and one 9 wide and 12 high at top 8, left -1 give top 10, left -1, width 13 and height 14.
BitmapBox UnionOf(const BitmapBox& a, const BitmapBox& b)
{
    BitmapBox box;
    box.top = std::max(a.top, b.top);
    box.left = std::min(a.left, b.left);
    box.width = std::max(a.left + a.width, b.left + b.width) - box.left;
    box.height = box.top - std::min(a.top - a.height, b.top - b.height);
    return box;
}

// Starts from the ppem square and pushes each edge out to the image's rectangle. At ppem 12 with
// ascent 10 the square runs from 10 down to -2; an image 14 wide and 14 high with horiBearingX -1
// and horiBearingY 11 moves the edges to top 11, bottom -3, left -1 and right 13, a box of 14 x
// 14.
BitmapBox BitmapBoxOf(const EBLC_bitmapSizeTable& strike, const BigGlyphMetrics* metrics)
{
    const int ppem = strike.ppemX;
    const int ascent = StrikeBoxAscent(strike);
    BitmapBox box;
    const int horiBearingY = metrics ? int(int8_t((*metrics)[kMetricHoriBearingY])) : ppem;
    int top = ascent != 0 ? ascent : horiBearingY;
    int bottom = top - ppem;
    int left = 0, right = ppem;
    // An image of no pixels must not stretch the box, however far out its bearings point.
    if (metrics && (*metrics)[kMetricWidth] > 0 && (*metrics)[kMetricHeight] > 0) {
        const int horiBearingX = int8_t((*metrics)[kMetricHoriBearingX]);
        top = std::max(top, horiBearingY);
        bottom = std::min(bottom, horiBearingY - int((*metrics)[kMetricHeight]));
        left = std::min(left, horiBearingX);
        right = std::max(right, horiBearingX + int((*metrics)[kMetricWidth]));
    }
    box.top = top;
    box.left = left;
    box.width = right - left;
    box.height = top - bottom;
    return box;
}

// Walks the image pixel by pixel, so any offset within a byte works without shifting. Only height
// and width are taken from packedMetrics; the bearings must already be worked into row and column,
// which may be negative.
void ExpandBitAlignedGlyphBitmap(int row, int column, std::span<uint8_t> box, int boxWidth, int boxHeight,
                                 std::span<const uint8_t> image, uint32_t packedMetrics)
{
    std::fill(box.begin(), box.end(), 0);
    const int height = int(packedMetrics & 0xFF);
    const int width = int((packedMetrics >> 8) & 0xFF);
    const int boxRowBytes = RowBytes(std::max(0, boxWidth));
    for (int r = 0; r < height; ++r) {
        const int y = row + r;
        if (y < 0 || y >= boxHeight)
            continue;
        for (int c = 0; c < width; ++c) {
            const int x = column + c;
            if (x < 0 || x >= boxWidth)
                continue;
            // The stream has no row padding, so pixel (r, c) is bit r * width + c: with width 10,
            // row 2, column 3 is bit 23.
            if (!TestBit(image, uint64_t(r) * width + c))
                continue;
            // Box rows do have padding, so the row is found by whole bytes. The size test that
            // follows drops pixels where the span is shorter than its stated dimensions.
            const size_t at = size_t(y) * boxRowBytes + size_t(x / 8);
            if (at < box.size())
                box[at] |= uint8_t(0x80 >> (x % 8));
        }
    }
}

void ExpandByteAlignedGlyphBitmap(int row, int column, std::span<uint8_t> box, int boxWidth, int boxHeight,
                                  std::span<const uint8_t> image, uint32_t packedMetrics)
{
    // The rows' padding dropped, the image is placed as a bit-aligned one: each pixel
    // at its place, whatever the image's first column is within a byte.
    const int height = int(packedMetrics & 0xFF);
    const int width = int((packedMetrics >> 8) & 0xFF);
    std::vector<uint8_t> stream;
    PackBitmapRows(stream, image, width, width, height);
    ExpandBitAlignedGlyphBitmap(row, column, box, boxWidth, boxHeight, stream, packedMetrics);
}

// Reads source rows at a fixed byte stride and appends the chosen columns to one running bit
// position, which advances for blank and out-of-range pixels too, so the later rows stay in step.
// A negative firstColumn is allowed and yields leading zero bits. The output is cleared before the
// source is read, so rows must not point into out.
void PackBitmapRows(std::vector<uint8_t>& out, std::span<const uint8_t> rows, int sourceRowWidth, int bitsPerRow,
                    int rowCount, int firstColumn)
{
    out.assign(size_t((uint64_t(std::max(0, bitsPerRow)) * std::max(0, rowCount) + 7) / 8), 0);
    const int rowBytes = RowBytes(std::max(0, sourceRowWidth));
    uint64_t bit = 0;
    for (int r = 0; r < rowCount; ++r) {
        // A row cut short by the end of the data keeps the bytes it has, and a row wholly beyond
        // it becomes empty; both then read as zero bits.
        const std::span<const uint8_t> row =
            size_t(r) * rowBytes < rows.size()
                ? rows.subspan(size_t(r) * rowBytes, std::min<size_t>(rowBytes, rows.size() - size_t(r) * rowBytes))
                : std::span<const uint8_t>();
        for (int c = 0; c < bitsPerRow; ++c, ++bit) {
            const int x = firstColumn + c;
            if (x >= 0 && x < sourceRowWidth && TestBit(row, uint64_t(x)))
                SetBit(out, bit);
        }
    }
}

// The bits are appended unchecked: they must already be an unpadded stream of height x width bits,
// or the image will not match its own metrics.
std::vector<uint8_t> EncodeImageFormat7(const BigGlyphMetrics& metrics, std::span<const uint8_t> bits)
{
    std::vector<uint8_t> out(metrics.begin(), metrics.end());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// Sharing copies the previous strike's image offset and its whole offsets array, so entry k must
// mean the same glyph in both and the bytes must be in the same image format. The rebuild's
// shareWithPrevious flags rely on these conditions.
bool CanShareStrikeImages(const EBLC_bitmapSizeTable& previous, const EBLC_bitmapSizeTable& strike)
{
    if (previous.subTables.size() != 1 || strike.subTables.size() != 1)
        return false;
    const EBLC_indexSubTable& a = previous.subTables.front();
    const EBLC_indexSubTable& b = strike.subTables.front();
    return a.indexFormat == 1 && b.indexFormat == 1 && a.imageFormat == b.imageFormat
           && a.firstGlyphIndex == b.firstGlyphIndex && a.lastGlyphIndex == b.lastGlyphIndex;
}

// Works strike by strike on a copy of eblc, so fields not touched here carry over. Old subtables
// are looked up and compared by address in eblc, and old bytes are read while newEbdt grows, so
// the outputs must be separate from the inputs. The array offsets and sizes inside newEblc are
// left for sfnt_EBLC::Serialize to work out.
bool RebuildEmbeddedBitmapTables(const sfnt_EBLC& eblc, std::span<const uint8_t> ebdt,
                                 const std::vector<StrikeImageEdits>& edits, const std::vector<bool>& shareWithPrevious,
                                 sfnt_EBLC& newEblc, std::vector<uint8_t>& newEbdt, QString& error)
{
    newEblc = eblc;
    newEbdt.clear();
    if (ebdt.size() >= kEbdtHeaderSize)
        newEbdt.assign(ebdt.begin(), ebdt.begin() + kEbdtHeaderSize);
    else
        newEbdt = {uint8_t(kEbdtVersion >> 24), uint8_t(kEbdtVersion >> 16), 0, 0};

    // Image spans already written, by their old place: subtables that shared image
    // bytes keep sharing them.
    std::map<std::pair<uint64_t, uint64_t>, uint32_t> written;
    // Called before each append so that every position in newEbdt, its end included, still fits
    // the 32-bit offsets of EBLC.
    auto fits = [&](size_t more) {
        if (newEbdt.size() + more > 0xFFFFFFFFu) {
            error = QStringLiteral("EBDT grows past 4 GB");
            return false;
        }
        return true;
    };

    for (size_t s = 0; s < eblc.strikes.size(); ++s) {
        const EBLC_bitmapSizeTable& oldStrike = eblc.strikes[s];
        EBLC_bitmapSizeTable& strike = newEblc.strikes[s];
        // The first strike has nothing before it, so a flag set on it is ignored.
        const bool share = s > 0 && s < shareWithPrevious.size() && shareWithPrevious[s];
        if (share) {
            // Taken from the new table, whose earlier strikes are already laid out. A run of
            // sharing strikes therefore works: the third copies from the second what that one
            // copied from the first.
            const EBLC_bitmapSizeTable& previous = newEblc.strikes[s - 1];
            if (previous.subTables.empty() || strike.subTables.empty()) {
                error = QStringLiteral("strike %1 has no index subtable to share").arg(s);
                return false;
            }
            strike.subTables.front().imageDataOffset = previous.subTables.front().imageDataOffset;
            strike.subTables.front().offsets = previous.subTables.front().offsets;
            continue;
        }
        const StrikeImageEdits* strikeEdits = s < edits.size() ? &edits[s] : nullptr;
        for (size_t i = 0; i < oldStrike.subTables.size(); ++i) {
            const EBLC_indexSubTable& oldSub = oldStrike.subTables[i];
            EBLC_indexSubTable& sub = strike.subTables[i];
            bool touched = false;
            if (strikeEdits) {
                // The edits are ordered by glyph, so the search can start at the range's first
                // glyph and stop past its last.
                for (auto it = strikeEdits->lower_bound(oldSub.firstGlyphIndex);
                     it != strikeEdits->end() && it->first <= oldSub.lastGlyphIndex; ++it) {
                    // Where subtable ranges overlap, an edit belongs to the first subtable
                    // covering the glyph, the one a lookup finds. The other subtables do not count
                    // as touched by it.
                    if (oldStrike.FindSubTable(it->first) == &oldSub) {
                        touched = true;
                        break;
                    }
                }
            }
            if (!touched) {
                uint64_t start = 0, length = 0;
                if (!oldSub.ImageSpan(start, length) || start > ebdt.size() || length > ebdt.size() - start) {
                    error = QStringLiteral("images of glyphs %1..%2 lie outside EBDT")
                                .arg(oldSub.firstGlyphIndex)
                                .arg(oldSub.lastGlyphIndex);
                    return false;
                }
                uint32_t at = 0;
                // Only an identical start and length is reused; spans that merely overlap are
                // copied separately. Empty spans are not looked up, as they have no bytes to
                // share.
                const auto known = written.find({start, length});
                if (known != written.end() && length > 0) {
                    at = known->second;
                } else {
                    if (!fits(size_t(length)))
                        return false;
                    at = uint32_t(newEbdt.size());
                    newEbdt.insert(newEbdt.end(), ebdt.begin() + ptrdiff_t(start), ebdt.begin() + ptrdiff_t(start + length));
                    written[{start, length}] = at;
                }
                sub.imageDataOffset = at;
                // The copied span begins at the first offset, so the offsets are rebased to begin
                // at 0. With image offset 1000 and offsets 20, 50, 80 the span is 1020, 60 bytes
                // long; copied to 4 it becomes image offset 4 with offsets 0, 30, 60. Formats
                // without offsets need only the new image offset.
                if (!sub.offsets.empty()) {
                    const uint32_t first = sub.offsets.front();
                    for (uint32_t& o : sub.offsets)
                        o -= first;
                }
                continue;
            }

            // Rewritten in index format 1, image format 7.
            EBLC_indexSubTable fresh;
            fresh.firstGlyphIndex = oldSub.firstGlyphIndex;
            fresh.lastGlyphIndex = oldSub.lastGlyphIndex;
            fresh.indexFormat = 1;
            fresh.imageFormat = 7;
            fresh.imageDataOffset = uint32_t(newEbdt.size());
            fresh.offsets.reserve(size_t(oldSub.RangeCount()) + 1);
            fresh.offsets.push_back(0);
            // The counter is wider than a glyph index because a range ending at 65535 would
            // otherwise wrap to 0 and never finish.
            for (uint32_t g = oldSub.firstGlyphIndex; g <= oldSub.lastGlyphIndex; ++g) {
                std::vector<uint8_t> bytes;
                const auto edited = strikeEdits->find(uint16_t(g));
                // An edit owned by an earlier overlapping subtable is not applied here; this
                // subtable keeps its own image of the glyph.
                if (edited != strikeEdits->end() && oldStrike.FindSubTable(uint16_t(g)) == &oldSub) {
                    bytes = edited->second;
                } else {
                    EBDT_GlyphImage image;
                    // Read from this subtable explicitly, as a search of the strike could return
                    // another one's image. When no image can be read the bytes stay empty and the
                    // glyph gets a zero-length entry.
                    if (ReadGlyphImage(ebdt, oldStrike, uint16_t(g), image, &oldSub) == EbdtImageKind::Image)
                        bytes = EncodeImageFormat7(image.metrics, image.BitAlignedData());
                }
                if (!fits(bytes.size()))
                    return false;
                newEbdt.insert(newEbdt.end(), bytes.begin(), bytes.end());
                // Each entry is the end of one image and the start of the next. Images of 20, 0
                // and 30 bytes give offsets 0, 20, 20, 50, one more than there are glyphs.
                fresh.offsets.push_back(uint32_t(newEbdt.size()) - fresh.imageDataOffset);
            }
            sub = std::move(fresh);
        }
    }
    return true;
}

// Finds the ink, joins its rectangle with the image's old one, moves the metrics by the change in
// the edges and packs that rectangle. On entry metrics must describe the image placed at (row,
// column), since they give the old rectangle; on success they describe the new one.
std::vector<uint8_t> EncodeBoxImage(std::span<const uint8_t> box, int boxWidth, int boxHeight, int row, int column,
                                    BigGlyphMetrics& metrics)
{
    const int rowBytes = RowBytes(std::max(0, boxWidth));
    // The inked pixels' rectangle; none (left > right) when the box is blank.
    int inkLeft = boxWidth, inkRight = -1, inkTop = boxHeight, inkBottom = -1;
    for (int y = 0; y < boxHeight && size_t(y + 1) * size_t(rowBytes) <= box.size(); ++y) {
        for (int x = 0; x < boxWidth; ++x) {
            if (box[size_t(y) * rowBytes + size_t(x / 8)] & (0x80 >> (x % 8))) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    if (inkRight < 0)
        return {};

    // The image's rectangle and the ink's together; an image of no pixels adds nothing.
    int left = inkLeft, right = inkRight, top = inkTop, bottom = inkBottom;
    const int width = metrics[kMetricWidth], height = metrics[kMetricHeight];
    if (width > 0 && height > 0) {
        left = std::min(left, column);
        right = std::max(right, column + width - 1);
        top = std::min(top, row);
        bottom = std::max(bottom, row + height - 1);
    }
    // A rectangle reaching past the box holds nothing there; where it would be too
    // large for the metrics it is cut back to the ink (which the box holds whole).
    if (right - left + 1 > 255) {
        left = std::max(left, inkLeft);
        right = std::min(right, std::max(inkRight, left + 254));
    }
    if (bottom - top + 1 > 255) {
        top = std::max(top, inkTop);
        bottom = std::min(bottom, std::max(inkBottom, top + 254));
    }
    if (right - left + 1 > 255 || bottom - top + 1 > 255)
        return {};   // ink wider or taller than an image can be: unreachable from the editor's boxes

    // Each edge moved by so many pixels moves the bearings with it.
    auto shifted = [](uint8_t bearing, int by) {
        return uint8_t(int8_t(std::clamp(int(int8_t(bearing)) + by, -128, 127)));
    };
    // An image at column 2, row 3 that grows to column 1, row 1 gives moveRight -1 and moveDown
    // -2. horiBearingX falls by 1 and horiBearingY, measured upward, rises by 2, while
    // vertBearingY, measured downward, falls by 2.
    const int moveRight = left - column, moveDown = top - row;
    metrics[kMetricWidth] = uint8_t(right - left + 1);
    metrics[kMetricHeight] = uint8_t(bottom - top + 1);
    metrics[kMetricHoriBearingX] = shifted(metrics[kMetricHoriBearingX], moveRight);
    metrics[kMetricHoriBearingY] = shifted(metrics[kMetricHoriBearingY], -moveDown);
    metrics[kMetricVertBearingX] = shifted(metrics[kMetricVertBearingX], moveRight);
    metrics[kMetricVertBearingY] = shifted(metrics[kMetricVertBearingY], moveDown);

    // Rows above the box (a rectangle may start there) hold nothing: packed from the
    // box's top with the rows shifted, or from the rectangle's own top row.
    std::vector<uint8_t> bits;
    const int firstRow = std::max(0, top);
    const size_t from = std::min(box.size(), size_t(firstRow) * size_t(rowBytes));
    std::vector<uint8_t> packed;
    // A negative left is passed on as the first column, and the columns outside the box come out
    // as zero bits.
    PackBitmapRows(packed, box.subspan(from), boxWidth, metrics[kMetricWidth], metrics[kMetricHeight] - (firstRow - top), left);
    if (firstRow == top) {
        bits = std::move(packed);
    } else {
        const int w = metrics[kMetricWidth];
        bits.assign(size_t((uint64_t(w) * metrics[kMetricHeight] + 7) / 8), 0);
        // With top at -2 the first two rows lie above the box: the stream begins with 2 * w zero
        // bits and the packed rows follow them. The copy goes bit by bit because that start need
        // not fall on a byte boundary.
        const uint64_t skip = uint64_t(firstRow - top) * w;
        const uint64_t count = uint64_t(metrics[kMetricHeight] - (firstRow - top)) * w;
        for (uint64_t i = 0; i < count; ++i)
            if (TestBit(packed, i))
                SetBit(bits, skip + i);
    }
    return EncodeImageFormat7(metrics, bits);
}

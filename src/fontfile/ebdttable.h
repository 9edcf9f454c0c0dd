#pragma once
// EBDT: the embedded bitmap images, and the conversions between them and the
// editor's glyph boxes.
//
// A glyph box is rows of (width + 7) / 8 bytes, top row first, the leftmost pixel in
// the most significant bit, a set bit for ink. It is the strike's square of ppem x
// ppem pixels, its top edge at the strike's ascent (StrikeBoxAscent) and its left
// edge on the origin, grown on any side to hold the glyph's image wherever that
// reaches (BitmapBoxOf): every pixel sits in the box at its place from the origin, so
// the editor shows it where the font draws it, and writing back takes each pixel to
// the place it has in the box (EncodeBoxImage).
//
// Every image is looked up through EBLC and checked against the EBDT bytes before a
// bit of it is read: an image that does not lie inside EBDT, or is shorter than its
// metrics say, is treated as no image.

#include "fontfile/eblctable.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <QString>

// Pixel ascent and descent of the small strikes (ppem 7 to 22): fixed pairs whose sum
// is the ppem. Any other ppem gives 0 and 0.
void GetStrikeAscentDescent(int ppem, int16_t& ascent, int16_t& descent);

// The box row the strike's baseline lies under: the fixed ascent for its ppem, or the
// strike's own ascender (its horizontal line metrics) where that lies deeper inside
// the box; 0 when neither (each image then starts at the top row).
int StrikeBoxAscent(const EBLC_bitmapSizeTable& strike);

// Indices into big glyph metrics (EBDT bigGlyphMetrics order).
enum BigMetric : int {
    kMetricHeight, kMetricWidth, kMetricHoriBearingX, kMetricHoriBearingY, kMetricHoriAdvance,
    kMetricVertBearingX, kMetricVertBearingY, kMetricVertAdvance
};
using BigGlyphMetrics = std::array<uint8_t, 8>;

// One glyph image as read from EBDT.
struct EBDT_GlyphImage {
    BigGlyphMetrics metrics{};      // small metrics fill the horizontal (flags 1) or vertical (flags 2) half
    bool bitAligned = false;        // rows without padding; else rows of (width + 7) / 8 bytes
    std::vector<uint8_t> data;      // the image bits, at least as many bytes as the metrics need

    int Height() const { return metrics[kMetricHeight]; }
    int Width() const { return metrics[kMetricWidth]; }
    // height, width, horiBearingX, horiBearingY in four bytes, lowest byte first.
    uint32_t PackedMetrics() const;
    // The image as one bit stream of height x width bits, most significant bit first.
    std::vector<uint8_t> BitAlignedData() const;
};

enum class EbdtImageKind {
    None,    // the glyph has no image in the strike (or its image is damaged)
    Blank,   // index format 1 lists the glyph with no image data
    Image,
};

// The glyph's image in the strike, from the first index subtable whose range holds
// it (sub given: from that subtable). Image formats 1, 2, 5, 6 and 7 are read;
// others give None.
EbdtImageKind ReadGlyphImage(std::span<const uint8_t> ebdt, const EBLC_bitmapSizeTable& strike, uint16_t glyph,
                             EBDT_GlyphImage& image, const EBLC_indexSubTable* sub = nullptr);

// Where a glyph's box lies around the origin, in pixels.
struct BitmapBox {
    int top = 0;      // its top edge's height above the baseline
    int left = 0;     // its left edge's distance right of the origin (0 or less)
    int width = 0;
    int height = 0;

    int RowBytes() const { return (width + 7) / 8; }
    size_t Bytes() const { return size_t(height) * size_t(RowBytes()); }
    // The row of the pixels whose top edge lies y above the baseline, and the column
    // of those whose left edge lies x right of the origin.
    int RowOf(int y) const { return top - y; }
    int ColumnOf(int x) const { return x - left; }
    bool operator==(const BitmapBox&) const = default;
};

// The smallest box that holds both.
BitmapBox UnionOf(const BitmapBox& a, const BitmapBox& b);

// The box of a glyph whose image has these metrics in the strike (null: a glyph
// without image, which gets the strike's square). The square's top is the strike's
// box ascent; a strike without one has its square's top at the image's top (at the
// ppem for a glyph without image). The box grows to the image's rectangle.
BitmapBox BitmapBoxOf(const EBLC_bitmapSizeTable& strike, const BigGlyphMetrics* metrics);

// Zero the box (boxHeight rows of (boxWidth + 7) / 8 bytes, within box) and place one
// image into it with its pixel (0, 0) at box (row, column), every pixel at its place
// (byte-aligned images too). Pixels outside the box, and image bits beyond the image
// data, are dropped.
void ExpandBitAlignedGlyphBitmap(int row, int column, std::span<uint8_t> box, int boxWidth, int boxHeight,
                                 std::span<const uint8_t> image, uint32_t packedMetrics);
void ExpandByteAlignedGlyphBitmap(int row, int column, std::span<uint8_t> box, int boxWidth, int boxHeight,
                                  std::span<const uint8_t> image, uint32_t packedMetrics);

// Concatenates bitsPerRow bits of each of rowCount rows, from column firstColumn on,
// into one bit stream (most significant bit first). Source rows are
// (sourceRowWidth + 7) / 8 bytes apart; bits outside rows or beyond a row's width
// count as 0.
void PackBitmapRows(std::vector<uint8_t>& out, std::span<const uint8_t> rows, int sourceRowWidth, int bitsPerRow,
                    int rowCount, int firstColumn = 0);

// An image in EBDT image format 7: the 8 big metrics bytes, then the bits.
std::vector<uint8_t> EncodeImageFormat7(const BigGlyphMetrics& metrics, std::span<const uint8_t> bits);

// The image (format 7) a save writes for a glyph edited in its box of boxWidth x
// boxHeight. The glyph's image was placed with its pixel (0, 0) at box (row, column)
// and covers metrics' width x height from there. The editor shows the whole box, with
// nothing to tell where the image ends, so the rectangle grows to every inked pixel
// of the box, on every side: width, height and the bearings follow, so each pixel
// keeps its place from the origin; the advances are left as they are. An image of no
// pixels grows to the ink all the same. Empty (no image) when the box holds no ink;
// metrics are then left as they are.
std::vector<uint8_t> EncodeBoxImage(std::span<const uint8_t> box, int boxWidth, int boxHeight, int row, int column,
                                    BigGlyphMetrics& metrics);

// What a rebuild writes into one strike: glyph -> its new image in image format 7
// (empty: the glyph keeps an entry without image data).
using StrikeImageEdits = std::map<uint16_t, std::vector<uint8_t>>;

// Lays out EBDT and EBLC afresh from the old ones with the given images replaced.
// Index subtables holding no replaced glyph keep their format and image bytes
// (subtables that shared image bytes still share them); a subtable holding one is
// rewritten in index format 1 with every image in image format 7, unchanged images
// carrying the same pixels and metrics. A strike with shareWithPrevious set takes the
// image offset and offsets of the strike before it (both must have one index
// subtable). edits and shareWithPrevious have one entry per strike. False with the
// cause in error when an image lies outside EBDT or a table would not hold its
// offsets; the outputs are then unspecified.
bool RebuildEmbeddedBitmapTables(const sfnt_EBLC& eblc, std::span<const uint8_t> ebdt,
                                 const std::vector<StrikeImageEdits>& edits, const std::vector<bool>& shareWithPrevious,
                                 sfnt_EBLC& newEblc, std::vector<uint8_t>& newEbdt, QString& error);

// Whether a strike may show the images of the strike before it: both have a single
// index subtable of index format 1 over the same glyphs and image format.
bool CanShareStrikeImages(const EBLC_bitmapSizeTable& previous, const EBLC_bitmapSizeTable& strike);

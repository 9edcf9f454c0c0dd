#pragma once
// Where each code of a glyph-sheet print job goes: the page frame in 0.01 mm, the
// printed code range, the row tables of the character list, and the placement of
// every printed code on its page and cell for the three layouts (character list,
// several outlines per page, one outline per page), horizontal codes first and then,
// for Japanese fonts, the vertical forms.
//
// Plain: no widget, no painter. The font is asked through KvPrintFont, so the rules
// are tested with a scripted font. Codes are placed once per job: the pages keep
// their cells, and drawing a page never walks the codes again.
//
// Coordinates follow the printer's metric mapping: 0.01 mm, x to the right from the
// printable area's left edge, y upwards from its top edge (so every top is <= 0).

#include "editview/printsettings.h"
#include "geometry/glyphpoint.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr uint16_t kPrintNoGlyph = 0xFFFF;

// What printing needs of the open font.
class KvPrintFont {
public:
    virtual ~KvPrintFont() = default;
    // 0 Japanese or Unicode, 1 Western, 2 symbol.
    virtual int32_t FontKind() const = 0;
    // The main frame edits end-user-defined characters.
    virtual bool IsEudcMode() const = 0;
    virtual uint32_t GlyphCount() const = 0;
    // The font's format-12 cmap has a group starting in U+20000..U+2FFFF.
    virtual bool HasPlane2Codes() const = 0;
    // The glyph of a code of codeType (1 Shift-JIS, 2 JIS, 3 Unicode); with vertical,
    // its vertical substitute. kPrintNoGlyph when none.
    virtual uint16_t FindGlyph(uint32_t code, int32_t codeType, bool vertical) const = 0;
    // Whether the code has a (horizontal) glyph, as the character list asks it.
    virtual bool HasGlyphForCode(uint32_t code, int32_t codeType) const = 0;
    // hmtx advance of a glyph; for kPrintNoGlyph the last long metric's.
    virtual uint16_t AdvanceWidth(uint16_t glyph) const = 0;
    virtual int32_t UnitsPerEm() const = 0;
    virtual int32_t Ascent() const = 0;
    virtual int32_t Descent() const = 0;   // positive below the baseline
    // The outline printed for a code's glyph: the edit window's current outline when
    // one shows the glyph (so unsaved edits print), else the glyph store's, loaded on
    // demand. Valid until the next call. Throws FileException when the font file
    // cannot be read to load it.
    virtual std::span<const CGlyphPoint> Outline(uint32_t code, uint16_t glyph, int32_t codeType, bool vertical) = 0;
    // The sorted codes of codeType that have vertical forms.
    virtual std::vector<uint32_t> VerticalFormCodes(int32_t codeType) const = 0;
    virtual QString FaceName() const = 0;
    // The Unicode value of a code of codeType; 0 when none.
    virtual uint32_t CodeToUnicode(uint32_t code, int32_t codeType) const = 0;
};

// The physical page as the printer reports it, in 0.01 mm: the printable area's
// offset from the paper's corner and the paper's size.
struct KvPrinterMetrics {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t paperWidth = 21000;    // A4
    int32_t paperHeight = 29700;
};

// The page frame in 0.01 mm from the printable area's corner: the margins' edges and
// the header and footer bands.
struct KvPrintPageFrame {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t headerBand = 0;   // 1000 with the face name, else 0
    int32_t footerBand = 0;   // 600 with the page number, else 0
};

KvPrintPageFrame ComputePrintPageFrame(const KvPrintSettings& settings, const KvPrinterMetrics& metrics);

// Refuses margins that leave nothing of the paper between them (left and right
// together as wide as the paper or wider, or top and bottom as tall): every cell would
// lie off the paper, a blank page for each. The message, with the margin to focus;
// nothing when an area is left, however small (a cell wider than it still prints, cut).
std::optional<KvPrintRangeRefusal> ValidatePrintMargins(const KvPrintSettings& settings,
                                                        const KvPrinterMetrics& metrics);

struct KvPrintCodeRange {
    uint32_t first = 1;
    uint32_t last = 0xFFFF;
};
// The printed codes: the dialog's range or everything, held to the gaiji area in
// end-user-defined-character mode and to one-byte codes for a Western or symbol font
// printed in Shift-JIS or JIS order.
KvPrintCodeRange GetPrintCodeRange(const KvPrintSettings& settings, const KvPrintFont& font);

// The row starts of the character list's fixed places (each row the 16 codes from
// its start), by order.
std::vector<uint32_t> BuildShiftJisPrintRows(int32_t fontKind, bool eudcMode);
std::vector<uint32_t> BuildJisPrintRows(int32_t fontKind);
std::vector<uint32_t> BuildUnicodePrintRows(bool eudcMode, uint32_t glyphCount, bool plane2);

// How the cells of a job are drawn.
struct KvPrintCellStyle {
    int32_t cellSize = 900;      // the square ascent + descent is scaled into
    int32_t labelTop = 100;      // the code label's band below the cell: from labelTop
    int32_t labelBottom = 500;   // to labelBottom under the cell's bottom edge
    bool filled = true;          // filled glyphs (list), else hollow outlines
    bool markers = false;        // point markers (outline layouts)
    bool smallLabels = true;     // the 2.5 mm label font (list, small size)
};

struct KvPrintCell {
    uint32_t code = 0;
    uint16_t glyph = kPrintNoGlyph;
    uint16_t advance = 0;        // font units: the width of the advance box
    int32_t x = 0;               // left edge
    int32_t y = 0;               // top edge (<= 0)
    bool withOutline = false;    // the glyph's outline is drawn (else the grey box)
    bool blank = false;          // the cell keeps its place but shows nothing
};

struct KvPrintPage {
    bool vertical = false;       // a page of vertical forms, headed 縦書き
    uint32_t firstCell = 0;      // into KvPrintLayout::cells
    uint32_t cellCount = 0;
};

struct KvPrintLayout {
    KvPrintCellStyle style;
    int32_t labelCodeType = 1;   // the order's code kind
    std::vector<KvPrintCell> cells;
    std::vector<KvPrintPage> pages;   // page n is pages[n - 1]
    int32_t horizontalPages = 0;
    int32_t PageCount() const { return int32_t(pages.size()); }
    std::span<const KvPrintCell> CellsOf(int32_t pageNumber) const;
};

// Places every printed code of the job. Throws FileException when the font file
// cannot be read for an outline.
KvPrintLayout BuildPrintLayout(const KvPrintSettings& settings, KvPrintFont& font, const KvPrintPageFrame& frame);

// The pages a job prints (1-based, inclusive); empty when first > last, and always
// for a job without pages. With a page range the pages past the end page are never
// counted; a preview shows the range held to the pages there are.
struct KvPrintPageSpan {
    int32_t first = 1;
    int32_t last = 0;
    bool empty() const { return first > last; }
};
KvPrintPageSpan PrintPageSpan(const KvPrintSettings& settings, int32_t totalPages);

// Why a job of totalPages pages prints nothing: no code of the range has a place on a
// page (the characters' choice focused), or a page range that starts past the last
// page (its first page focused). Nothing when the job prints at least one page.
std::optional<KvPrintRangeRefusal> RefuseEmptyPrintJob(const KvPrintSettings& settings, int32_t totalPages);

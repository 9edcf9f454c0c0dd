// The placement of codes on pages and cells for the three sheet layouts, with a
// scripted font: row tables, code ranges, columns, packing, page breaks, vertical
// pages and page spans.

#include "editview/printlayout.h"

#include "fakeprintfont.h"

#include <gtest/gtest.h>

namespace {

// Sizes are in hundredths of a millimetre, so 21000 is the 210 mm that the margin messages further
// down report. The first two values are the unprintable border, which is zero here.
constexpr KvPrinterMetrics kA4{0, 0, 21000, 29700};

// Sets the type, the code order and packing, and leaves the rest of the settings at their
// defaults. A test that wants a limited range must set nPrintCharKind and the two code strings
// itself.
KvPrintSettings ListSettings(int order, bool fill)
{
    KvPrintSettings s;
    s.nPrintType = kPrintTypeList;
    s.nCodeKind = order;
    s.bPrintFill = fill ? 1 : 0;
    return s;
}

// The frame comes from the same settings and metrics as the layout. A test that works out expected
// positions calls ComputePrintPageFrame with those same arguments, so changing a margin or the
// paper in between would make the two disagree.
KvPrintLayout Lay(const KvPrintSettings& s, FakePrintFont& font, const KvPrinterMetrics& m = kA4)
{
    return BuildPrintLayout(s, font, ComputePrintPageFrame(s, m));
}

// Returns the first cell with the code in layout order, or null when the code was not placed. The
// pointer refers into layout.cells, so the layout must be a named object that outlives it. Callers
// dereference the result at once, so ask only for codes the layout must hold.
const KvPrintCell* CellOf(const KvPrintLayout& layout, uint32_t code)
{
    for (const KvPrintCell& c : layout.cells)
        if (c.code == code)
            return &c;
    return nullptr;
}

} // namespace

// A row is named by the first of its 16 codes. Checking the count, both ends, the order and the
// alignment pins a table down without listing it: the Western one runs 0x20, 0x30 ... 0xF0, which
// is 14 rows.
TEST(PrintRowTables, CountsAndEndsFollowTheCodeSpaces)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> rows;
        size_t count;
        uint32_t first, last;
    };
    // The numbers can be checked by hand. Shift-JIS gaiji is 10 lead bytes (0xF0..0xF9) of 12 rows
    // each, 120. Plane 2 adds 65536 / 16 = 4096 rows, 3692 + 4096 = 7788. The small gaiji font has
    // 1880 glyphs, which need 118 rows from 0xE000 to 0xE750; the large one gets the whole area up
    // to 0xF8F0, 400 rows. For the symbol font the gaiji flag is set and changes nothing.
    const Case cases[] = {
        {"Shift-JIS, Japanese", BuildShiftJisPrintRows(0, false), 518, 0x20, 0xFBF0},
        {"Shift-JIS, Western", BuildShiftJisPrintRows(1, false), 14, 0x20, 0xF0},
        {"Shift-JIS, symbol", BuildShiftJisPrintRows(2, true), 14, 0x20, 0xF0},
        {"Shift-JIS, gaiji", BuildShiftJisPrintRows(0, true), 120, 0xF040, 0xF9F0},
        {"JIS, Japanese", BuildJisPrintRows(0), 494, 0x20, 0x7C70},
        {"JIS, Western", BuildJisPrintRows(1), 14, 0x20, 0xF0},
        {"Unicode", BuildUnicodePrintRows(false, 20000, false), 3692, 0x20, 0xFFF0},
        {"Unicode with plane 2", BuildUnicodePrintRows(false, 20000, true), 7788, 0x20, 0x2FFF0},
        {"Unicode, small gaiji font", BuildUnicodePrintRows(true, 1880, false), 118, 0xE000, 0xE750},
        {"Unicode, large gaiji font", BuildUnicodePrintRows(true, 1900, false), 400, 0xE000, 0xF8F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must stop the test on a mismatch, because front() and back() below are undefined on an
        // empty vector.
        ASSERT_EQ(c.rows.size(), c.count);
        EXPECT_EQ(c.rows.front(), c.first);
        EXPECT_EQ(c.rows.back(), c.last);
        // is_sorted accepts equal neighbours, so a repeated row would show up in the count above
        // and not here.
        EXPECT_TRUE(std::is_sorted(c.rows.begin(), c.rows.end()));
        for (uint32_t r : c.rows)
            EXPECT_EQ(r % 16, 0u) << std::hex << r;
    }
    // Unicode leaves the private-use area out; Shift-JIS skips the unassigned leads.
    const std::vector<uint32_t> unicode = BuildUnicodePrintRows(false, 20000, false);
    EXPECT_EQ(std::count(unicode.begin(), unicode.end(), 0xE000u), 0);
    const std::vector<uint32_t> sjis = BuildShiftJisPrintRows(0, false);
    EXPECT_EQ(std::count(sjis.begin(), sjis.end(), 0x8540u), 0);
    EXPECT_EQ(std::count(sjis.begin(), sjis.end(), 0x8880u), 0);
    // The gap ends inside lead byte 0x88: row 0x8880 is left out and 0x8890 is kept. Skipping by
    // whole lead bytes would fail one of these two checks.
    EXPECT_EQ(std::count(sjis.begin(), sjis.end(), 0x8890u), 1);
}

// The typed codes are hexadecimal text, and each end is pulled into the allowed range separately.
// A bound outside the range therefore moves to the nearest allowed code and does not empty the
// range.
TEST(PrintCodeRange, RangeIsHeldToWhatTheFontAndModeAllow)
{
    struct Case {
        const char* what;
        int order;
        int kind;
        bool eudc;
        uint32_t glyphCount;
        bool plane2;
        const char* sta;
        const char* end;
        uint32_t first, last;
    };
    // For the small gaiji font the last code follows from the glyph count: 0xE000 + 1880 - 1 =
    // 0xE757. With 6400 glyphs the same sum gives 0xF8FF. A Western or symbol font is cut to 0xFF
    // in the Shift-JIS and JIS orders but not in Unicode order. In the last case both ends lie
    // above 0xFFFF, so both become 0xFFFF and one code remains.
    const Case cases[] = {
        {"start 0 prints from 1", 2, 0, false, 20000, false, "0", "30", 1, 0x30},
        {"an empty end is the default end", 2, 0, false, 20000, false, "3042", "", 0x3042, 0xFFFF},
        {"plane 2 widens the default end", 2, 0, false, 20000, true, "", "", 1, 0x2FFFF},
        {"small gaiji font in Unicode order", 2, 0, true, 1880, false, "E000", "F8FF", 0xE000, 0xE757},
        {"large gaiji font in Unicode order", 2, 0, true, 6400, false, "0", "FFFF", 0xE000, 0xF8FF},
        {"gaiji in Shift-JIS order", 0, 0, true, 1880, false, "8140", "FFFF", 0xF040, 0xF9FC},
        {"Western font in Shift-JIS order", 0, 1, false, 300, false, "20", "8140", 0x20, 0xFF},
        {"symbol font in JIS order", 1, 2, false, 300, false, "", "", 1, 0xFF},
        {"Western font in Unicode order", 2, 1, false, 300, false, "20", "2122", 0x20, 0x2122},
        {"plane-2 code without plane 2", 2, 0, false, 20000, false, "20000", "20010", 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new font for each case, so that the kind, mode or glyph count of one case cannot leak
        // into the next.
        FakePrintFont font;
        font.kind = c.kind;
        font.eudc = c.eudc;
        font.glyphCount = c.glyphCount;
        font.plane2 = c.plane2;
        KvPrintSettings s;
        s.nCodeKind = c.order;
        s.nPrintCharKind = kPrintCharsRange;
        s.strStaCode = QString::fromLatin1(c.sta);
        s.strEndCode = QString::fromLatin1(c.end);
        const KvPrintCodeRange r = GetPrintCodeRange(s, font);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
}

// Without packing, a code's column is its value modulo the column count, so a range may start in
// the middle of a row. With packing, cells follow one another from column 0 whatever their codes
// are.
TEST(PrintListLayout, FixedPlacesFollowTheColumnCount)
{
    FakePrintFont font;
    font.MapRange(0x8145, 0x8160);
    KvPrintSettings s = ListSettings(kPrintOrderShiftJIS, false);
    s.nPrintCharKind = kPrintCharsRange;
    s.strStaCode = QStringLiteral("8145");
    s.strEndCode = QStringLiteral("8160");

    // 15 mm margins on A4 fit 16 cells: the first code takes column 0 and 0x8150 opens
    // the next row.
    KvPrintLayout wide = Lay(s, font);
    const KvPrintPageFrame a4 = ComputePrintPageFrame(s, kA4);
    // Cells are 900 wide at a pitch of 1120, so 16 of them span 15 * 1120 + 900 = 17700. That
    // leaves 300 of the 18000 between the margins, 150 on either side. A 17th cell would need
    // 18820.
    const int32_t x0Wide = a4.left + (a4.right - a4.left - 15 * 1120 - 900) / 2;
    EXPECT_EQ(CellOf(wide, 0x8145)->x, x0Wide);
    EXPECT_EQ(CellOf(wide, 0x814F)->x, x0Wide + 10 * 1120);
    EXPECT_EQ(CellOf(wide, 0x8150)->x, x0Wide);
    // y grows upwards, so a row further down the page has the smaller value.
    EXPECT_LT(CellOf(wide, 0x8150)->y, CellOf(wide, 0x814F)->y);

    // A paper 180 mm wide fits 13 cells; without packing that is 8, centred for 8, and
    // 0x8145 goes to column 5.
    const KvPrinterMetrics narrow{0, 0, 18000, 29700};
    KvPrintLayout eight = Lay(s, font, narrow);
    const KvPrintPageFrame f = ComputePrintPageFrame(s, narrow);
    // Between the margins there are 15000: 13 cells take 14340 and a 14th would need 15460. The
    // block centred here is the 8 columns in use, 7 * 1120 + 900 = 8740, and not the 13 that would
    // fit.
    const int32_t x0 = f.left + (f.right - f.left - 7 * 1120 - 900) / 2;
    // 0x8145 modulo 8 is 5. Two codes later 0x8147 fills column 7, and 0x8148 starts the next row.
    EXPECT_EQ(CellOf(eight, 0x8145)->x, x0 + 5 * 1120);
    EXPECT_EQ(CellOf(eight, 0x8147)->x, x0 + 7 * 1120);
    EXPECT_EQ(CellOf(eight, 0x8148)->x, x0);
    EXPECT_EQ(CellOf(eight, 0x8160)->x, x0);
    ASSERT_EQ(eight.PageCount(), 1);
    // Every code of the range has its cell, with or without a glyph.
    EXPECT_EQ(eight.cells.size(), size_t(0x8160 - 0x8145 + 1));
    // Packed, 13 columns: the same codes fill the rows from column 0.
    s.bPrintFill = 1;
    // The font has a glyph with points for the whole range, so packing drops nothing here and only
    // the places move: 0x8145 + 12 = 0x8151 ends the first row of 13.
    KvPrintLayout packed = Lay(s, font, narrow);
    const int32_t x0Packed = f.left + (f.right - f.left - 12 * 1120 - 900) / 2;
    EXPECT_EQ(CellOf(packed, 0x8145)->x, x0Packed);
    EXPECT_EQ(CellOf(packed, 0x8151)->x, x0Packed + 12 * 1120);
    EXPECT_EQ(CellOf(packed, 0x8152)->x, x0Packed);
}

TEST(PrintListLayout, BlankCellsAndTheEndOfTheRange)
{
    // Shift-JIS order, end 0x80: the walk stops after 0x7F, whose place stays blank.
    FakePrintFont font;
    font.MapRange(0x20, 0x7E);
    KvPrintSettings s = ListSettings(kPrintOrderShiftJIS, false);
    s.nPrintCharKind = kPrintCharsRange;
    s.strStaCode = QStringLiteral("20");
    s.strEndCode = QStringLiteral("80");
    KvPrintLayout layout = Lay(s, font);
    // 0x60 = 96 cells for 0x20 to 0x7F, the blank one included. A cell for 0x80 itself would make
    // 97.
    ASSERT_EQ(layout.cells.size(), size_t(0x80 - 0x20));
    EXPECT_EQ(layout.cells.back().code, 0x7Fu);
    EXPECT_TRUE(layout.cells.back().blank);

    // JIS order on a Japanese font: 0x2120 keeps a blank place, 0x2121 is drawn, and a
    // code without a glyph shows the grey box (no outline) with its label.
    FakePrintFont jis;
    jis.glyphs[0x2121] = 5;
    KvPrintSettings j = ListSettings(kPrintOrderJIS, false);
    j.nPrintCharKind = kPrintCharsRange;
    j.strStaCode = QStringLiteral("2120");
    j.strEndCode = QStringLiteral("2123");
    KvPrintLayout jl = Lay(j, jis);
    ASSERT_EQ(jl.cells.size(), 4u);
    EXPECT_TRUE(CellOf(jl, 0x2120)->blank);
    EXPECT_TRUE(CellOf(jl, 0x2121)->withOutline);
    // A blank cell and a cell without an outline are different states: 0x2120 is blank, while
    // 0x2122 is not blank and merely has no outline to draw.
    EXPECT_FALSE(CellOf(jl, 0x2122)->blank);
    EXPECT_FALSE(CellOf(jl, 0x2122)->withOutline);
    EXPECT_EQ(CellOf(jl, 0x2122)->advance, 1000);   // the em for a code without a glyph
}

TEST(PrintListLayout, PackingSkipsEmptyGlyphsButKeepsSpaces)
{
    FakePrintFont font;
    font.glyphs = {{0x20, 1}, {0x41, 2}, {0x42, 3}, {0x3000, 4}, {0x3001, 5}};
    // These are glyph numbers, not codes: they empty 0x20, 0x42, 0x3000 and 0x3001. Of those four
    // the two spaces, 0x20 and 0x3000, are kept and the other two are dropped.
    font.emptyGlyphs = {1, 3, 4, 5};
    KvPrintSettings s = ListSettings(kPrintOrderUnicode, true);
    KvPrintLayout layout = Lay(s, font);
    std::vector<uint32_t> codes;
    for (const KvPrintCell& c : layout.cells)
        codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x20, 0x41, 0x3000}));
}

TEST(PrintListLayout, PagesBreakWhenTheNextRowLeavesTheFrame)
{
    // Small cells on A4 with the default margins: rows open while
    // T + j * 1500 + 900 + 500 + Hb + Fb <= B.
    FakePrintFont font;
    font.MapRange(0x4E00, 0x4E00 + 16 * 40 - 1);   // 40 full rows of 16
    KvPrintSettings s = ListSettings(kPrintOrderUnicode, true);
    const KvPrintPageFrame f = ComputePrintPageFrame(s, kA4);
    int rowsPerPage = 0;
    // Repeats the layout's own condition for opening a row, so the expected count follows the
    // default margins and band heights. A change to the row pitch, the cell height or the space
    // below a cell has to be made here as well.
    while (f.top + rowsPerPage * 1500 + 900 + 500 + f.headerBand + f.footerBand <= f.bottom)
        ++rowsPerPage;
    KvPrintLayout layout = Lay(s, font);
    // Rounds up, so that a last page that is only partly filled is counted too.
    ASSERT_EQ(layout.PageCount(), (40 + rowsPerPage - 1) / rowsPerPage);
    EXPECT_EQ(layout.pages[0].cellCount, uint32_t(16 * rowsPerPage));
    // Pages are numbered from 1 in CellsOf but from 0 in the pages vector. The second page starts
    // again directly below the header band, and the sign is negative because y falls from the top
    // edge of the paper.
    EXPECT_EQ(layout.CellsOf(2).front().y, -(f.top + f.headerBand));
    // Without the face name and page number the bands go and more rows fit.
    s.bPrintFontName = 0;
    s.bPrintPageNumber = 0;
    KvPrintLayout bare = Lay(s, font);
    EXPECT_GT(bare.pages[0].cellCount, layout.pages[0].cellCount);
}

// The margins add up to 400 mm on a 210 mm paper. ValidatePrintMargins refuses such settings, but
// the layout is built here without asking it, so the column count must still come out as at least
// one.
TEST(PrintListLayout, MarginsWiderThanThePaperStillGiveOneColumn)
{
    FakePrintFont font;
    font.MapRange(0x41, 0x44);
    KvPrintSettings s = ListSettings(kPrintOrderUnicode, false);
    s.nMarginLeft = 200;
    s.nMarginRight = 200;
    s.nPrintCharKind = kPrintCharsRange;
    s.strStaCode = QStringLiteral("41");
    s.strEndCode = QStringLiteral("44");
    KvPrintLayout layout = Lay(s, font);
    ASSERT_EQ(layout.cells.size(), 4u);
    for (const KvPrintCell& c : layout.cells)
        EXPECT_EQ(c.x, layout.cells[0].x);   // one column: every code on a row of its own
    EXPECT_GT(layout.cells[0].y, layout.cells[1].y);
    s.bPrintFill = 1;
    // The packed walk places its cells by another rule, so it has to cope with the missing width
    // as well.
    EXPECT_EQ(Lay(s, font).cells.size(), 4u);
}

TEST(PrintOutlineLayouts, SeveralPerPageHasTwoCentredColumnsOnA4)
{
    FakePrintFont font;
    font.MapRange(0x41, 0x41 + 20);
    KvPrintSettings s;
    s.nPrintType = kPrintTypeMulti;
    s.nCodeKind = kPrintOrderUnicode;
    const KvPrintPageFrame f = ComputePrintPageFrame(s, kA4);
    KvPrintLayout layout = Lay(s, font);
    // 70 mm cells at 80 mm pitch: 30 mm from either edge of the paper.
    EXPECT_EQ(layout.cells[0].x, 3000);
    EXPECT_EQ(layout.cells[1].x, 11000);
    EXPECT_EQ(21000 - (layout.cells[1].x + 7000), 3000);
    EXPECT_EQ(layout.cells[2].x, 3000);
    EXPECT_EQ(layout.cells[2].y, layout.cells[0].y - 8200);
    int rows = 0;
    // Rows are 8200 apart, yet the last one needs only 7800 plus the bands, because nothing
    // follows it.
    while (f.top + 8200 * rows + 7800 + f.headerBand + f.footerBand <= f.bottom)
        ++rows;
    EXPECT_EQ(layout.pages[0].cellCount, uint32_t(2 * rows));
    EXPECT_EQ(layout.PageCount(), (21 + 2 * rows - 1) / (2 * rows));
    EXPECT_TRUE(layout.style.markers);
    EXPECT_FALSE(layout.style.filled);
}

// Each printed code gets a page of its own, so the page count is also the number of codes that
// survived the check for empty glyphs.
TEST(PrintOutlineLayouts, OnePerPageCentresASeventyPercentCell)
{
    FakePrintFont font;
    font.glyphs = {{0x20, 1}, {0x41, 2}, {0x42, 3}, {0x43, 4}};
    font.emptyGlyphs = {1, 3};
    KvPrintSettings s;
    s.nPrintType = kPrintTypeSingle;
    s.nCodeKind = kPrintOrderUnicode;
    const KvPrintPageFrame f = ComputePrintPageFrame(s, kA4);
    KvPrintLayout layout = Lay(s, font);
    // The space is kept although empty; the empty 0x42 is not printed.
    ASSERT_EQ(layout.PageCount(), 3);
    EXPECT_EQ(layout.CellsOf(1)[0].code, 0x20u);
    EXPECT_EQ(layout.CellsOf(3)[0].code, 0x43u);
    // The cell side is 70 percent of the shorter side of the frame. On upright A4 that is the
    // width, for example 18000 * 70 / 100 = 12600. Multiplying first keeps the integer division
    // from losing precision.
    const int32_t g = std::min((f.right - f.left) * 70 / 100, (f.bottom - f.top) * 70 / 100);
    EXPECT_EQ(layout.style.cellSize, g);
    EXPECT_EQ(layout.CellsOf(2)[0].x, f.left + (f.right - f.left - g) / 2);
    // The cell is centred in the full height of the frame, with no header band added, unlike the
    // first row of the list layout.
    EXPECT_EQ(layout.CellsOf(2)[0].y, -(f.top + (f.bottom - f.top - g) / 2));

    // A start above the end prints nothing.
    s.nPrintCharKind = kPrintCharsRange;
    s.strStaCode = QStringLiteral("43");
    s.strEndCode = QStringLiteral("41");
    EXPECT_EQ(Lay(s, font).PageCount(), 0);
}

TEST(PrintLayouts, VerticalFormsFollowTheHorizontalPages)
{
    FakePrintFont font;
    font.MapRange(0x3041, 0x3045);
    // Three kinds of vertical form: 0x3041 has a substitute with points, 0x3043 has one without
    // points, and 0x3001 is listed but has no substitute at all.
    font.vertical = {{0x3041, 100}, {0x3043, 101}};
    font.emptyGlyphs = {101};
    font.verticalListOnly = {0x3001};
    for (int type : {kPrintTypeList, kPrintTypeMulti, kPrintTypeSingle}) {
        SCOPED_TRACE(type);
        KvPrintSettings s;
        s.nPrintType = type;
        s.nCodeKind = kPrintOrderUnicode;
        KvPrintLayout all = Lay(s, font);
        // One page of horizontal codes and one of vertical forms is the least that a correct job
        // has. Vertical pages come last, so front() and back() tell the two groups apart.
        ASSERT_GE(all.PageCount(), 2);
        EXPECT_FALSE(all.pages.front().vertical);
        EXPECT_TRUE(all.pages.back().vertical);
        // Only the vertical glyph with points is printed on vertical pages (packed).
        const std::span<const KvPrintCell> last = all.CellsOf(all.PageCount());
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].code, 0x3041u);
        EXPECT_EQ(last[0].glyph, 100);

        // Vertical forms only: no horizontal pages. A Western font gets no vertical pages.
        s.nPrintCharKind = kPrintCharsVertical;
        KvPrintLayout onlyVertical = Lay(s, font);
        EXPECT_EQ(onlyVertical.horizontalPages, 0);
        EXPECT_EQ(onlyVertical.PageCount(), 1);
        font.kind = 1;
        s.nPrintCharKind = kPrintCharsAll;
        KvPrintLayout western = Lay(s, font);
        for (const KvPrintPage& p : western.pages)
            EXPECT_FALSE(p.vertical);
        // The font is shared by all three sheet types, so its kind must be put back, or the next
        // type would run as a Western font and get no vertical pages.
        font.kind = 0;
    }
    // Not packed, the list keeps a grey place for a listed code without a substitute.
    KvPrintSettings list = ListSettings(kPrintOrderUnicode, false);
    list.nPrintCharKind = kPrintCharsVertical;
    KvPrintLayout fixed = Lay(list, font);
    // The cells follow the sorted list of vertical codes: 0x3001, 0x3041, 0x3043. The form without
    // points keeps its place as well, since nothing is packed.
    ASSERT_EQ(fixed.cells.size(), 3u);
    EXPECT_EQ(fixed.cells[0].code, 0x3001u);
    EXPECT_FALSE(fixed.cells[0].withOutline);

    // A font with horizontal glyphs only prints no pages of vertical forms.
    FakePrintFont plain;
    plain.MapRange(0x3041, 0x3045);
    KvPrintSettings v = ListSettings(kPrintOrderUnicode, true);
    v.nPrintCharKind = kPrintCharsVertical;
    EXPECT_EQ(Lay(v, plain).PageCount(), 0);
}

// The fake counts its Outline calls, so the number shows how often the layout went through the
// codes. The font has no vertical forms, which would add calls of their own.
TEST(PrintLayouts, CodesArePlacedOncePerJob)
{
    FakePrintFont font;
    font.MapRange(0x4E00, 0x4E00 + 99);
    KvPrintSettings s;
    s.nPrintType = kPrintTypeSingle;
    s.nCodeKind = kPrintOrderUnicode;
    KvPrintLayout layout = Lay(s, font);
    EXPECT_EQ(layout.PageCount(), 100);
    // One outline question per printed code, not one walk of the codes per page.
    EXPECT_EQ(font.outlineCalls, 100);
}

// Pages count from 1, and a span whose last page is below its first is empty: 6 to 4 for a range
// past the end, 1 to 0 for a job without pages. A loop from first to last then runs no times, with
// no special case.
TEST(PrintPageSpan, PageRangesAreHeldToThePagesThereAre)
{
    struct Case {
        const char* what;
        int kind;
        const char* sta;
        const char* end;
        bool preview;
        int total;
        int first, last;
    };
    const Case cases[] = {
        {"all pages", 0, "", "", false, 7, 1, 7},
        {"preview of 3..5 of 4 pages", 1, "3", "5", true, 4, 3, 4},
        {"printing 3..5 of 4 pages", 1, "3", "5", false, 4, 3, 4},
        {"a range past the end prints nothing", 1, "6", "8", false, 4, 6, 4},
        {"a preview of a range past the end shows the last page", 1, "6", "8", true, 4, 4, 4},
        // No page 0: a job without pages shows none, whatever its range.
        {"a preview of a range of a job without pages", 1, "1", "1", true, 0, 1, 0},
        {"a preview of all the pages of a job without pages", 0, "", "", true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvPrintSettings s;
        s.nPrintPageKind = c.kind;
        s.strStaPage = QString::fromLatin1(c.sta);
        s.strEndPage = QString::fromLatin1(c.end);
        s.bPreview = c.preview;
        const KvPrintPageSpan span = PrintPageSpan(s, c.total);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
    }
}

// No refusal means that the job prints. Otherwise the result carries the message and the id of the
// dialog control to return to. With no pages at all, the choice of characters is blamed, even when
// a page range was typed; the page range is blamed only if there are pages and it starts past
// them.
TEST(PrintPageSpan, AJobWithoutAPageIsRefusedWithTheReason)
{
    struct Case {
        const char* what;
        int chars;
        int pageKind;
        const char* sta;
        bool preview;
        int total;
        int focus;   // 0: it prints
        const char* message;
    };
    const char* const noChars = "印刷する文字がありません。";
    const Case cases[] = {
        {"a page to print", kPrintCharsAll, 0, "", false, 1, 0, ""},
        {"no code in the range", kPrintCharsRange, 0, "", false, 0, kIdcPrintStaCode, noChars},
        {"no vertical form", kPrintCharsVertical, 0, "", false, 0, kIdcPrintCharVertical, noChars},
        {"an empty font", kPrintCharsAll, 0, "", true, 0, kIdcPrintCharAll, noChars},
        {"no code, a page range in the preview", kPrintCharsRange, 1, "1", true, 0, kIdcPrintStaCode, noChars},
        {"a page range past the end", kPrintCharsAll, 1, "5", false, 4, kIdcPrintStaPage,
         "印刷範囲 ページ指定の開始番号が総ページ数 (4) より大きいです。"},
        {"its preview shows the last page", kPrintCharsAll, 1, "5", true, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvPrintSettings s;
        s.nPrintCharKind = c.chars;
        s.nPrintPageKind = c.pageKind;
        // Start and end get the same text, so a case asks for a single page, such as page 5 of 4.
        s.strStaPage = s.strEndPage = QString::fromLatin1(c.sta);
        s.bPreview = c.preview;
        const std::optional<KvPrintRangeRefusal> refusal = RefuseEmptyPrintJob(s, c.total);
        EXPECT_EQ(refusal.has_value(), c.focus != 0);
        // A missing refusal has already failed the check above, and the guard keeps the empty
        // optional from being read.
        if (refusal) {
            EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
            EXPECT_EQ(refusal->focusId, c.focus);
        }
    }
}

// Margins are whole millimetres and paper sizes hundredths, and a sum equal to the paper size is
// already refused. On A4, 105 + 104 = 209 mm leaves a strip of 1 mm, while 105 + 105 = 210 mm
// leaves nothing.
TEST(PrintMargins, MarginsThatLeaveNoPaperBetweenThemAreRefused)
{
    struct Case {
        int left, right, top, bottom;
        KvPrinterMetrics paper;
        int focus;   // 0: accepted
        const char* message;
    };
    // The borders leave 21590 - 635 - 423 = 20532 printable, yet margins of 215 mm are accepted
    // because 21500 is below the paper's 21590. At 216 mm, 21600 exceeds it. The width also checks
    // that the message keeps the fraction, 215.9 mm.
    const KvPrinterMetrics letterWithBorder{635, 423, 21590, 27940};
    const Case cases[] = {
        {15, 15, 17, 17, kA4, 0, ""},
        // A strip of a millimetre still prints (its cells cut); none at all does not.
        {105, 104, 148, 148, kA4, 0, ""},
        {105, 105, 17, 17, kA4, kIdcPrintMarginLeft,
         "左右の余白の合計 (210 mm) が用紙の幅 (210 mm) 以上あるため、印刷できる領域がありません。"},
        {15, 15, 0, 297, kA4, kIdcPrintMarginTop,
         "上下の余白の合計 (297 mm) が用紙の高さ (297 mm) 以上あるため、印刷できる領域がありません。"},
        // The dialog's largest margins: the width is told first.
        {1000, 1000, 1000, 1000, kA4, kIdcPrintMarginLeft,
         "左右の余白の合計 (2000 mm) が用紙の幅 (210 mm) 以上あるため、印刷できる領域がありません。"},
        // The paper counts, not the printer's unprintable border.
        {108, 107, 17, 17, letterWithBorder, 0, ""},
        {108, 108, 17, 17, letterWithBorder, kIdcPrintMarginLeft,
         "左右の余白の合計 (216 mm) が用紙の幅 (215.9 mm) 以上あるため、印刷できる領域がありません。"},
    };
    for (const Case& c : cases) {
        // The cases have no description, so the margins and the paper size identify the one that
        // failed.
        SCOPED_TRACE(testing::Message() << c.left << "," << c.right << "," << c.top << "," << c.bottom << " on "
                                        << c.paper.paperWidth << "x" << c.paper.paperHeight);
        KvPrintSettings s;
        s.nMarginLeft = c.left;
        s.nMarginRight = c.right;
        s.nMarginTop = c.top;
        s.nMarginBottom = c.bottom;
        const std::optional<KvPrintRangeRefusal> refusal = ValidatePrintMargins(s, c.paper);
        ASSERT_EQ(refusal.has_value(), c.focus != 0);
        if (refusal) {
            EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
            EXPECT_EQ(refusal->focusId, c.focus);
        }
    }
}

#pragma once
// The settings of a glyph-sheet print job, as the print settings dialog edits them and
// the settings store keeps them (section "PrintDlg"), with their checks. Plain: read,
// clamped, checked and written without a widget.
//
// Every numeric value read from the store is brought into its documented range (a
// hand-edited store must not pick a layout or a margin nobody can choose), and the
// range texts are checked before a job trusts them: a code of more than six hex digits
// or above U+10FFFF and a page number that does not fit an int are refused, never
// wrapped into a smaller value.

#include <QString>

#include <cstdint>
#include <optional>

// Control ids of the print settings dialog, as its layout names them.
inline constexpr int kIdcPrintFill = 1284;
inline constexpr int kIdcPrintCodeKind = 1219;
inline constexpr int kIdcPrintCharAll = 1289;
inline constexpr int kIdcPrintCharRange = 1290;
inline constexpr int kIdcPrintCharVertical = 1349;
inline constexpr int kIdcPrintPageAll = 1293;
inline constexpr int kIdcPrintPageRange = 1294;
inline constexpr int kIdcPrintStaCode = 1291;
inline constexpr int kIdcPrintEndCode = 1292;
inline constexpr int kIdcPrintStaPage = 1295;
inline constexpr int kIdcPrintEndPage = 1298;
inline constexpr int kIdcPrintMarginLeft = 1224;
inline constexpr int kIdcPrintMarginRight = 1225;
inline constexpr int kIdcPrintMarginTop = 1222;
inline constexpr int kIdcPrintMarginBottom = 1223;
inline constexpr int kIdcPrintFontName = 1302;
inline constexpr int kIdcPrintPageNumber = 1301;
inline constexpr int kIdcPrintType = 1303;
inline constexpr int kIdcPrintSizeSmall = 1305;
inline constexpr int kIdcPrintSizeLarge = 1306;
inline constexpr int kIdcPrintSizeLabel = 1307;
inline constexpr int kIdcPrintButton = 1308;
inline constexpr int kIdcPrintPreviewButton = 1296;
inline constexpr int kIdcPrinterSetupButton = 1297;

enum KvPrintType : int32_t {
    kPrintTypeList = 0,      // 文字一覧
    kPrintTypeMulti = 1,     // several outlines per page
    kPrintTypeSingle = 2,    // one outline per page
};
enum KvPrintOrder : int32_t { kPrintOrderShiftJIS = 0, kPrintOrderJIS = 1, kPrintOrderUnicode = 2 };
enum KvPrintChars : int32_t { kPrintCharsAll = 0, kPrintCharsRange = 1, kPrintCharsVertical = 2 };

inline constexpr int32_t kPrintMarginMaxMm = 1000;

struct KvPrintSettings {
    int32_t nPrintType = kPrintTypeList;     // "PrintType", 0..2
    int32_t nPrintSize = 0;                  // "PrintSize": 0 small, 1 large (character list only)
    int32_t bPrintFill = 1;                  // "PrintFill": codes without a glyph take no cell
    int32_t nCodeKind = kPrintOrderShiftJIS; // "CodeKind": the order, 0..2
    int32_t nPrintCharKind = kPrintCharsAll; // "PrintCharKind", 0..2
    QString strStaCode, strEndCode;          // "StaCode", "EndCode": hexadecimal text
    int32_t nPrintPageKind = 0;              // "PrintPageKind": 0 all pages, 1 a page range
    QString strStaPage, strEndPage;          // "StaPage", "EndPage": decimal text
    int32_t nMarginLeft = 15;                // millimetres from the paper's edges, 0..1000
    int32_t nMarginRight = 15;
    int32_t nMarginTop = 17;
    int32_t nMarginBottom = 17;
    int32_t bPrintFontName = 1;              // the face name heads every page
    int32_t bPrintPageNumber = 1;            // the page number ends every page
    // Not stored: set by the dialog's preview button, and by the caller for a font
    // whose kind is not Japanese (vertical forms cannot be chosen then).
    bool bPreview = false;
    bool bNotJapanese = false;

    // Reads every value of section "PrintDlg"; a missing value keeps its default, and
    // the result is clamped.
    void Load();
    // Writes all sixteen values.
    void Save() const;
    // Brings every value into its range: a choice outside its list becomes its
    // default, a flag becomes 0 or 1, a margin is held to 0..1000.
    void Clamp();
    // The label code kind of the order (1 Shift-JIS, 2 JIS, 3 Unicode).
    int32_t OrderCodeType() const { return nCodeKind + 1; }
};

// A refusal of the dialog's input: the message to show and the control to focus.
struct KvPrintRangeRefusal {
    QString message;
    int focusId = 0;
};

// The print dialog's range check, in its order: the code range when a range is
// chosen, the page range when pages are chosen, and JIS order while editing gaiji. An
// empty edit of a pair is filled from the other one (in settings, also when a later
// check refuses). Nothing when the input is valid.
std::optional<KvPrintRangeRefusal> ValidatePrintRanges(KvPrintSettings& settings, bool eudcMode);

// The leading hexadecimal number of text (blanks before it skipped; reading stops at
// the first other character); 0 when there is none. Nothing when it has more than six
// digits (after leading zeros) or lies above 0x10FFFF.
std::optional<uint32_t> ParsePrintCode(const QString& text);
// The leading decimal number of text, optionally signed (blanks skipped); 0 when there
// is none. Nothing when it does not fit a 32-bit int.
std::optional<int32_t> ParsePrintPage(const QString& text);

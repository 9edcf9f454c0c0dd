#pragma once
// CKanvelDoc: one open TrueType font (or one member of a collection) with everything
// decoded from it, the editing state of every edit window on it, the lazily filled
// glyph store, and the editor preferences read once when the document is built.
//
// The class is declared here by concern; its member functions are defined in the
// files of the concern they serve (this file's .cpp: construction, preferences and
// tear-down; src/fontfile/kanveldocread.cpp: the container and the table readers).

#include "document/chardata.h"
#include "document/documentshell.h"
#include "document/kvlogfont.h"
#include "document/valuetypes.h"
#include "fontfile/cmaptable.h"
#include "fontfile/gsubtable.h"
#include "fontfile/headtable.h"
#include "fontfile/hheatable.h"
#include "fontfile/hmtxtable.h"
#include "fontfile/locatable.h"
#include "fontfile/maxptable.h"
#include "fontfile/morttable.h"
#include "fontfile/nametable.h"
#include "fontfile/os2table.h"
#include "fontfile/posttable.h"
#include "fontfile/sfntcontainer.h"
#include "fontfile/vheatable.h"
#include "fontfile/vmtxtable.h"
#include "platform/binaryreader.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Editor preferences, read from the settings store when a document is built. Field
// names are the names of their values in the store; "normalised" flags are 0 or 1.
struct KvDocPreferences {
    int32_t nGridSize = 4;                       // grid step, font units
    int32_t bSnapToGrid = 1;                     // normalised
    int32_t bAdjustGrid = 1;                     // normalised
    int32_t nViewGridSizeMin = 8;                // at most 1000 (stored values from 1000 up, read unsigned, become 1000)
    int32_t bEnableInternalClickSelRect = 1;     // normalised
    int32_t bEnableClickSelectLine = 1;          // normalised
    int32_t bDispSelectLineBold = 1;             // normalised
    int32_t bDispSelectPointBold = 1;            // normalised
    int32_t bDispTmplFontWhenNoPoint = 0;        // normalised
    int32_t bAddHint = 1;                        // normalised; glyph instructions are generated on save
    int32_t bAutoOnRetouchRotate = 0;            // as stored; inserting a prepared outline switches to rotate/skew
    int32_t bEnableDragContourLine = 1;          // normalised
    int32_t bDrawCoordinateValue = 0;            // normalised
    // Section "Debug": exactly 1 keeps every embedded-bitmap strike's images apart;
    // otherwise odd-sized strikes share the previous strike's images on save.
    int32_t EmbeddedBitmapSeparately = 0;
    int32_t PasteTolerance = 8;                  // as stored
    int32_t bSetWidthBySideBearing = 0;          // normalised
    int32_t bSetHeightBySideBearing = 0;         // normalised
    int32_t bVertCenterIsHalfWidth = 1;          // normalised; an advance width also sets the vertical centre to its half
    int32_t nSelectGaijiCodeDlgCodeKind = 0;     // code kind last used in the gaiji code chooser
    int32_t nFntSlctDlgCodeKind = 0;             // code kind last used in the character chooser
    int32_t bSaveRegBoundingBoxOffset = 0;       // when set, nBoundingBoxOffset holds "%d,%d,%d,%d"
    std::array<int32_t, 4> nBoundingBoxOffset{}; // all 0 unless stored as four numbers with the flag set
    QString TemplateFontName;                    // as stored (the installed face chosen is in the template KvLogFont)
    int32_t EditVert = 0;                        // section "Debug", as stored: vertical glyphs are edited on their own
    int32_t EnableInstalledSave = 0;             // section "Debug", as stored: an installed font may be saved
    int32_t nPointDblClkMode = 1;                // as stored
    int32_t nContourDblClkMode = 1;              // as stored

    // Reads every value; a value missing from the store keeps its default.
    void Load();
};

// The 22 name strings, from the name records of these name IDs (the first of each
// pair Japanese, the second English).
enum NameStringIndex : int {
    kNameFamilyJa, kNameFamilyEn,                          // ID 1
    kNameSubfamily,                                        // ID 2
    kNameTypoFamilyJa, kNameTypoFamilyEn,                  // ID 16
    kNameTypoSubfamilyJa, kNameTypoSubfamilyEn,            // ID 17
    kNameUniqueIdJa, kNameUniqueIdEn,                      // ID 3
    kNameFullNameJa, kNameFullNameEn,                      // ID 4
    kNamePostScript,                                       // ID 6
    kNameCopyrightJa, kNameCopyrightEn,                    // ID 0
    kNameTrademarkJa, kNameTrademarkEn,                    // ID 7
    kNameVersion,                                          // ID 5
    kNameLicense,                                          // ID 13
    kNameManufacturerJa, kNameManufacturerEn,              // ID 8
    kNameDesignerJa, kNameDesignerEn,                      // ID 9
    kNameStringCount
};

// The header of the last glyph read from glyf.
struct KvGlyphHeader {
    int16_t numberOfContours = 0;
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
    std::vector<uint16_t> endPtsOfContours;
};

class CKanvelDoc {
public:
    // Builds an empty document: one default view state, every table slot -1, and the
    // preferences and the template font read from the settings.
    CKanvelDoc();
    virtual ~CKanvelDoc();
    CKanvelDoc(const CKanvelDoc&) = delete;
    CKanvelDoc& operator=(const CKanvelDoc&) = delete;

    // Number of font documents alive in this process.
    static int LiveDocumentCount();

    // =====================================================================
    // Container: file kind, collection header, offset table, table directory.
    // Each takes the whole file in memory; a structure that does not fit in the file
    // throws FontFormatError.

    // Sets m_bIsFont and m_bIsCollection from the first four bytes.
    void DetectFontFileKind(const BinaryReader& file);
    void ReadTtcHeader(const BinaryReader& file);
    // At position 0, or at the chosen member's offset in a collection (a member index
    // not below numFonts is replaced by 0 first). numTables is capped at 40; the
    // number the file announced stays in m_nTablesInFile.
    void ReadOffsetTable(const BinaryReader& file);
    // Resets all slots to -1, copies numTables records and fills the slots (a tag met
    // twice keeps the later record). Returns numTables.
    int ReadTableDirectory(const BinaryReader& file);
    // Whether every record's table lies inside the file (offset + length in 64 bits).
    bool AreTablesInsideFile(const BinaryReader& file) const;
    // The refusal of a font whose directory has just been read, or an empty string:
    // more than 40 tables (it could not be saved without losing tables); no glyf (a
    // PostScript-flavoured font when CFF is present); a table outside the file; no hmtx.
    QString CheckTableDirectory(const BinaryReader& file) const;

    // The slot's directory index, -1 when the table is absent.
    int32_t SlotIndex(TableSlot slot) const { return m_nTableSlots[size_t(slot)]; }
    bool HasTable(TableSlot slot) const { return SlotIndex(slot) >= 0; }
    // The slot's directory record; InvalidArgumentException when the table is absent.
    const sfnt_TableRecord& TableRecord(TableSlot slot) const;

    // =====================================================================
    // Table readers. Each does nothing when its table is absent (except where noted),
    // and throws FontFormatError when its table's fields, counts or offsets lead
    // outside the table.

    void ReadCmapTable(const BinaryReader& file);
    void ReadHeadTable(const BinaryReader& file);
    void ReadMaxpTable(const BinaryReader& file);
    void ReadHheaTable(const BinaryReader& file);
    void ReadLocaTable(const BinaryReader& file);   // needs head and maxp
    void ReadHmtxTable(const BinaryReader& file);   // needs hhea and maxp
    void ReadNameTable(const BinaryReader& file);
    // Without OS/2: all OS/2 fields 0 and the ascent and descent of hhea.
    void ReadOS2Table(const BinaryReader& file);
    void ReadPostTable(const BinaryReader& file);
    // Without mort: the mort record and its pairs cleared.
    void ReadMortTable(const BinaryReader& file);
    void ReadVheaTable(const BinaryReader& file);
    void ReadVmtxTable(const BinaryReader& file);   // only with both vhea and vmtx
    // Clears the vertical pairs, then reads the lists and the 'vert' pairs. A lookup
    // index outside the lists throws InvalidArgumentException.
    void ReadGsubTable(const BinaryReader& file);

    // Every reader above in the order of opening, calling progress with the percentage
    // reached after each step.
    void ReadFontTables(const BinaryReader& file, const std::function<void(int percent)>& progress = {});

    // Reads one font image through the container and every table: the member of a
    // collection with index member (0 when not below numFonts). Returns the refusal
    // to show, or an empty string when the font was read. A file that is not TrueType
    // gets the gaiji wording when eudcMode is set. Tables whose contents do not fit
    // refuse the file as broken; InvalidArgumentException from the GSUB lists passes.
    QString ReadFontImage(const BinaryReader& file, int member, bool eudcMode);

    // =====================================================================
    // Derived data

    // The face name shown in titles: the Japanese full name, else the English one.
    QString FaceName() const;

    // =====================================================================
    // Members, by group.

    // --- Container state ---
    int32_t m_bIsFont = 0;                 // the file began with a TrueType signature
    int32_t m_bIsCollection = 0;
    sfnt_TTCHeader m_ttcHeader;            // valid only for a collection
    int32_t m_nChosenFont = 0;             // member being edited, 0 for a single font
    sfnt_OffsetTable m_offsetTable;
    uint32_t m_nTablesInFile = 0;          // numTables as the file announced it
    std::array<sfnt_TableRecord, kMaxTableRecords> m_tableDirectory{};   // in file order
    std::array<int32_t, kTableSlotCount> m_nTableSlots;                  // directory index or -1

    // --- Decoded tables ---
    sfnt_cmap m_cmap;
    sfnt_head m_head;
    sfnt_maxp m_maxp;
    sfnt_hhea m_hhea;
    sfnt_vhea m_vhea;
    sfnt_post m_post;
    sfnt_loca m_loca;
    sfnt_hmtx m_hmtx;
    sfnt_vmtx m_vmtx;
    sfnt_name m_name;
    sfnt_OS2 m_os2;
    sfnt_mort m_mort;
    LMT_LayoutTable m_gsub;
    LMT_LayoutTable m_gpos;                // filled only by the default builders
    // Set by the OS/2 reader: the font's ascent and descent (descent positive), and
    // whether panose says monospaced.
    int16_t m_nAscent = 0;
    int16_t m_nDescent = 0;
    int32_t m_bMonospaced = 0;
    // Set by the mort reader when the pairs number more than 9999: the pairs are then
    // searched by halving.
    int32_t m_bLargeMort = 0;

    // --- Derived data ---
    double m_dDataVersion = 1.0;           // head.fontRevision as a number
    std::array<QString, kNameStringCount> m_strNames;
    std::vector<CUnicodeIVS> m_arrUnicodeIVS;   // sorted by base code point
    std::vector<uint32_t> m_arrGlyphToCode;     // one code per glyph index, 0 = none
    int32_t m_nFirstCode = 1;
    int32_t m_nLastCode = 0xFFFF;
    int32_t m_nNativeCodeType = kCodeTypeUnicode;   // 3 Unicode, 1 Shift-JIS
    int32_t m_nFontKind = 0;               // 0 Japanese/Unicode, 1 Western (Windows-1252), 2 symbol
    int32_t m_bFixedWidth = 0;             // set only for a new fixed-width font
    int32_t m_bSymbolCmapEmpty = 0;        // a symbol cmap without glyphs
    int32_t m_bEudcOS2Header = 0;          // OS/2 header of an end-user-defined-character font
    int32_t m_bMapsE000 = 0;               // U+E000 has a glyph
    int32_t m_bCompositeWithInstructions = 0;   // met while reading a glyph
    int32_t m_bHideCompositeNotice = 0;    // the user chose not to see that notice again
    KvGlyphHeader m_lastGlyphHeader;

    // --- Editing state ---
    std::vector<CViewData> m_arrViewData;  // never empty: index 0 exists from construction
    int32_t m_nNextViewIndex = 0;          // view state the next edit window shows
    std::vector<CCharTblData> m_arrCharTbl;   // glyph store, one per glyph index
    int16_t m_nDefaultTop = 0;             // the ascent, where a glyph has no vertical metrics
    int16_t m_nDefaultBottom = 0;          // the descent

    // --- Document flags ---
    int32_t m_bInstalledFont = 0;          // an installed font was opened
    QString m_strInstalledFaceName;
    int32_t m_bProtectedLocation = 0;      // the file lies in a protected system folder
    int32_t m_bTempInstalled = 0;          // the font is installed temporarily
    int32_t m_bLoadFailed = 0;
    int32_t m_bSaveFailed = 0;
    int32_t m_bSaveAsSucceeded = 0;        // the last save through the save dialog worked
    int32_t m_bFileCheckRunning = 0;
    int32_t m_bFileCheckCancel = 0;
    int32_t m_bDataRangeWarningOff = 0;
    int64_t m_nFileTime = 0;               // modification time of the file as last opened or saved
    int64_t m_nFileSize = 0;
    int32_t m_bOpenedByAutomation = 0;     // copied from the application at construction

    // --- Owned objects ---
    // The option and character-information sheets are built when shown; the document
    // keeps the page each was left on, so that they open there again.
    int32_t m_nOptionSheetPage = 0;
    int32_t m_nCharInfoSheetPage = 0;
    KvLogFont m_lfTemplate;                // the template font (the outline shown behind an empty glyph)
    KvLogFont m_lfDisplay;                 // height -34 at 96 dpi, Shift-JIS character set
    QStringList m_arrTempFiles;            // deleted when the document goes
    std::unique_ptr<KvDocumentWindow> m_pRelationshipWnd;   // related characters; null when closed
    std::unique_ptr<KvDocumentWindow> m_pPreviewWnd;        // glyph preview; null when closed

    // --- Preferences ---
    KvDocPreferences m_prefs;

    // The template font for a stored name: the name when it is an installed family,
    // else "游明朝" or "ＭＳ 明朝" when installed, else the installed Japanese serif
    // family the font configuration prefers.
    static KvLogFont FindTemplateFont(const QString& storedName);

private:
    // A reader's table, sliced out of the file.
    BinaryReader SlotBytes(const BinaryReader& file, TableSlot slot) const;

    KvDocumentShell* m_pAutomationLockShell = nullptr;   // the shell that holds this document's lock
};

// The glyph of code through the document's format-12 groups; 0xFFFF when none.
uint16_t LookupCmapFormat12Glyph(const CKanvelDoc& doc, uint32_t code);

// Parses "%d,%d,%d,%d" as the settings store keeps four integers: blanks before each
// number are allowed, text after the fourth is ignored. False when four numbers are
// not there (values then untouched).
bool ParseFourIntegers(const QString& text, std::array<int32_t, 4>& values);

#pragma once
// CKanvelDoc: one open TrueType font (or one member of a collection) with everything
// decoded from it, the editing state of every edit window on it, the lazily filled
// glyph store, and the editor preferences read once when the document is built.
//
// The class is declared here by concern; its member functions are defined in the
// files of the concern they serve (this file's .cpp: construction, preferences and
// tear-down; kanveldocread.cpp: the container and the table readers).

#include "document/chardata.h"
#include "document/documentautomation.h"
#include "document/documentframe.h"
#include "document/filecheckreport.h"
#include "document/embeddedbitmapdata.h"
#include "document/fontfileimage.h"
#include "document/newfont.h"
#include "document/valuetypes.h"
#include "fontfile/cmapbuilder.h"
#include "fontfile/cmaptable.h"
#include "fontfile/cvttable.h"
#include "fontfile/eblctable.h"
#include "fontfile/fontnumbers.h"
#include "fontfile/fontprogramtable.h"
#include "fontfile/gasptable.h"
#include "fontfile/glyftable.h"
#include "fontfile/gpostable.h"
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
#include "fontfile/tabledirectory.h"
#include "fontfile/vheatable.h"
#include "fontfile/vmtxtable.h"
#include "platform/arraytypes.h"
#include "platform/binaryreader.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/logfont.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <unordered_map>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// A vertical substitution of the minimised font: its new base and vertical glyphs,
// and the character of the base.
struct CVertInfo : CLMT_vert {
    uint32_t code = 0;
};

class PluginLibrary;

// One glyph handed from a batch source to a destination: the source's metrics and
// the outline, in the source's units.
struct KvWorkGlyphBlock {
    int16_t ascent = 0;
    int16_t descent = 0;
    uint16_t unitsPerEm = 0;
    uint16_t advanceWidth = 0;
    uint16_t advanceHeight = 0;    // 0 when the source has no vertical metrics
    int16_t topSideBearing = 0;    // likewise
    std::vector<CGlyphPoint> points;
};

class CKanvelDoc {
public:
    // Builds an empty document: one default view state, every table slot -1, and the
    // preferences and the template font read from the settings.
    CKanvelDoc();
    // The same without the preferences (they keep their defaults): for a document
    // that only reads a font's metrics (OpenMetricsOnly), which no preference
    // affects, so that a tool reading them does not read the settings.
    struct WithoutPreferences {};
    explicit CKanvelDoc(WithoutPreferences);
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
    // gets the gaiji wording when eudcMode is set. A damaged container or directory
    // refuses the file as broken, a table shorter than its fields with the read
    // error; InvalidArgumentException from the GSUB lists passes.
    QString ReadFontImage(const BinaryReader& file, int member, bool eudcMode);
    // What the program looks characters and glyphs up with, derived from the tables
    // read: native code type, code range, font kind, variation sequences, the
    // glyph-to-code map and the cmap flags. False when the font's kind cannot be told.
    bool DeriveLookupData();

    // =====================================================================
    // Derived data

    // The face name shown in titles: the Japanese full name, else the English one.
    QString FaceName() const;
    // The names the font's typeface goes by: the face name, then the Japanese and the
    // English family names (each once, none empty).
    QStringList TypefaceNames() const;

    // =====================================================================
    // Glyph reading (glyphread.cpp): where a glyph lies in glyf, and its decoding into
    // contours that begin on an on-curve point, keep at least three points and stand at
    // the glyph's hmtx left side bearing. A damaged glyph reads as fewer points or
    // none; reading never throws for the glyph's own bytes. `file` is the whole font
    // file (the document's m_fontFile).

    // Offset of the glyph's data from the start of glyf (loca: twice the entry in the
    // short format, the entry in the long one). 0 for 0xFFFF, for a glyph loca does
    // not cover and for an indexToLocFormat other than 0 and 1.
    int64_t GetGlyphOffset(uint16_t glyphIndex) const;
    // The next loca entry (the end of the glyph's data): -1 for an index not below
    // numGlyphs; 0 for 0xFFFF and for an indexToLocFormat other than 0 and 1. A glyph
    // has data exactly when the two offsets differ.
    int64_t GetNextGlyphOffset(uint16_t glyphIndex) const;
    // The two offsets of the glyph FindGlyphIndex gives for the character.
    int64_t GetGlyphOffsetOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const;
    int64_t GetNextGlyphOffsetOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const;

    // Replaces points by the outline of the glyph at offsetInGlyf (0: the glyph of the
    // character), shifted so that it stands at the character's left side bearing.
    void ReadGlyph(std::vector<CGlyphPoint>& points, uint32_t code, uint32_t variationSelector, int32_t codeType,
                   bool vertical, const BinaryReader& file, int64_t offsetInGlyf = 0);
    // The same for a glyph index (also glyphs no character maps to): the outline of
    // the glyph at its own left side bearing; no points for a glyph without data.
    void ReadGlyphOfIndex(std::vector<CGlyphPoint>& points, uint16_t glyphIndex, const BinaryReader& file);
    // The same into an outline of the glyph store, whose points go to the point arena.
    void ReadGlyph(GlyphPoints& points, uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical,
                   const BinaryReader& file, int64_t offsetInGlyf = 0);
    void ReadGlyphOfIndex(GlyphPoints& points, uint16_t glyphIndex, const BinaryReader& file);
    // Appends the contours of the simple glyph at offsetInGlyf; nothing for a
    // composite glyph or one without contours.
    void ReadSimpleGlyph(std::vector<CGlyphPoint>& points, const BinaryReader& file, int64_t offsetInGlyf);
    // Appends the transformed points of every component of the composite glyph whose
    // component records glyph stands at (just behind the glyph's header).
    void SetCompositeGlyphData(std::vector<CGlyphPoint>& points, const BinaryReader& file, BinaryReader& glyph);
    // Appends the points of one component (a composite's own components included):
    // nothing for a glyph index not below numGlyphs or a glyph without data.
    void ReadComponentGlyph(std::vector<CGlyphPoint>& points, const BinaryReader& file, uint16_t glyphIndex);
    // Adds lsb - xMin to every x (16-bit arithmetic), lsb being the character's left
    // side bearing; nothing when the character has no glyph.
    void AlignGlyphToLeftSideBearing(std::vector<CGlyphPoint>& points, int16_t xMin, uint32_t code,
                                     uint32_t variationSelector, int32_t codeType, bool vertical) const;
    // hmtx left side bearing of the character's glyph; 0 when it has none.
    int16_t GetLeftSideBearingOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const;

    // Around the writing of a view state's current glyph: mark the points outside
    // complete contours, count the contours and take the box of the points that will
    // be written, clear the marks. A view-state index outside the array raises
    // InvalidArgumentException.
    void MarkPointsOutsideContours(int32_t viewIndex);
    void ClearOutsideContourMarks(int32_t viewIndex);
    int32_t CountOutputContours(int32_t viewIndex) const;
    bool GetViewOutlineBounds(int32_t viewIndex, int16_t& xMin, int16_t& yMin, int16_t& xMax, int16_t& yMax) const;

    // =====================================================================
    // Glyph store and view states (glyphstore.cpp). Glyph and view-state indices
    // outside their arrays raise InvalidArgumentException.

    // Loads into the store every glyph of the codes first .. first + count (limited to
    // the last code for Unicode, to 0xFFFF otherwise) that is not loaded yet, with the
    // variation sequences of each character. Opens file from the document's path when
    // it is not open; when that fails, loads nothing.
    void LoadGlyphRange(KvFontFileImage& file, int32_t codeType, uint32_t firstCode, uint32_t count, bool vertical);
    // Loads the glyph of one ideographic variation sequence into the store.
    void LoadVariantGlyph(KvFontFileImage& file, uint32_t baseCode, uint32_t variationSelector);
    // Copies the glyph of a view state marked modified into the store (marked loaded
    // and modified). kNoViewIndex: the active edit window's view state, else the one
    // the main frame finds; nothing when there is none.
    void CommitViewGlyph(int32_t viewIndex = kNoViewIndex);
    // The store record of the view state's glyph remembers the view state as its owner
    // (nothing when the view state shows no glyph).
    void SetGlyphOwnerView(int32_t viewIndex);
    // The character of the active edit window. InvalidArgumentException when there is
    // no active edit window of this document.
    int32_t GetActiveCodeType() const;
    int32_t GetActiveCode() const;
    int32_t GetActiveVariationSelector() const;
    bool IsActiveViewVertical() const;
    // Refreshes the active window's numeric point table, applying its in-place edit.
    void CommitAndRefreshGridView();
    // The data range for the font's unitsPerEm: "PointLimit<em>" in section Settings
    // as four numbers, else (-em, 4 em, -em, 2 em).
    void LoadPointLimits();

    static constexpr int32_t kNoViewIndex = -1;

    // =====================================================================
    // Opening a font (fontopen.cpp). Refusals are shown through the host (message
    // box) and give false.

    // Opens the font file at path into this document, as File > Open does: the checks
    // before the file is touched, the load, and the record of the open file.
    bool OnOpenDocument(const QString& path);
    // Reads only what the em box needs (kanveldocmetrics.cpp): the table directory,
    // head, hhea and OS/2, each read on its own from the file, into m_head, m_hhea,
    // m_os2, m_nAscent and m_nDescent by the full open's own readers. A file the full
    // open refuses for its container, directory or one of these tables is refused
    // with the same message; the other tables are not looked at. For a tool that
    // needs the metrics alone.
    bool OpenMetricsOnly(const QString& path);
    // The file object through which the document opens path: for reading, the file
    // itself. Null on failure, with the cause in error when given.
    std::unique_ptr<ByteFile> GetFile(const QString& path, DiskFile::OpenMode mode, FileException* error);
    // The loading side of the document's archive: loads the font from the open file,
    // then asks for the character table and sets the main window's title.
    void Serialize(const KvFontFileImage& file);
    // Reads the font (the collection member chosen through the host), derives the
    // lookup data and puts the first character into view state 0.
    bool ReadFontFile(const BinaryReader& file);
    // The member of the collection whose full name equals fullName; -1 when none.
    int FindTTCMemberByName(const QString& fullName, const BinaryReader& file) const;
    // The full names of a collection's members in member order, as the member
    // dialog lists them and FindTTCMemberByName compares them ("????" for a member
    // without a Windows full name, or whose directory or name table is damaged).
    QStringList ReadTTCMemberNames(const BinaryReader& file) const;
    // The names the member dialog lists: each member's full name (Windows Japanese,
    // Macintosh Japanese, any Windows, any Macintosh record; "????" without one),
    // cut at 511 bytes of Shift-JIS. Nothing when a member's directory, one of its
    // tables or its name table leaves the file or is damaged.
    std::optional<QStringList> ReadCollectionMemberList(const BinaryReader& file) const;
    // The first character shown after opening (a Unicode code with a glyph, else the
    // font's first code): in end-user-defined-character mode the first of
    // U+E000..U+E757; otherwise U+3042, U+0041, U+E000, U+F041, then the first of
    // U+0021..U+00FF, U+F021..U+F0FF, U+E000..U+E757, U+4E00..U+4EFE, then OS/2
    // usFirstCharIndex, then for a gaiji-style font the start of its last format-12
    // group from U+0020 up.
    uint32_t FindFirstCharacter(bool eudcMode) const;

    const QString& GetPathName() const { return m_strPathName; }
    // The document stands for the file at path: kept absolute and without "." or ".."
    // steps, so that its name, folder and full path read the same however the path
    // was given (a relative one is taken from the current folder now); empty stays
    // empty.
    void SetPathName(const QString& path);

    // --- Glyph reading, glyph store and opening: state ---
    QString m_strPathName;                 // the font file the document stands for
    KvFontFileImage m_fontFile;            // the open font file; glyphs are read from it lazily
    KvGlyphScratch m_glyphScratch;         // the simple glyph read last, besides m_lastGlyphHeader
    // Set with m_bFileCheckRunning by the file check: contours that begin off-curve
    // keep their stored start point (a start point is inserted before it instead).
    int32_t m_bKeepContourStarts = 0;
    // The data range: the box every written glyph is compared with, font units.
    int32_t m_nPointLimitXMin = -1024;
    int32_t m_nPointLimitXMax = 4096;
    int32_t m_nPointLimitYMin = -1024;
    int32_t m_nPointLimitYMax = 2048;

    // =====================================================================
    // Character code conversion (doccodeconvert.cpp). A code is read by its code
    // type (kCodeTypeFont, kCodeTypeShiftJIS, kCodeTypeJIS, kCodeTypeUnicode) and the
    // font kind (0 Japanese or Unicode, 1 Western through code page 1252, 2 symbol);
    // a code type outside 0..3 gives 0.

    // The Unicode value of the code.
    uint32_t CodeToUnicode(uint32_t code, int32_t codeType, int32_t fontKind) const;
    // The Shift-JIS code (one byte below 0x100, else lead byte * 256 + trail byte);
    // 0 when there is none.
    uint32_t CodeToShiftJIS(uint32_t code, int32_t codeType, int32_t fontKind) const;
    // The JIS code (row * 256 + cell; a one-byte code stays below 0x100); 0 when there
    // is none.
    uint32_t CodeToJIS(uint32_t code, int32_t codeType, int32_t fontKind) const;

    // =====================================================================
    // Character lookups and font kind (charlookup.cpp).

    // Whether the character has a glyph (horizontal lookup). fontKind -1 reads the
    // code with the document's font kind, another value with that one. A Shift-JIS or
    // JIS code must also have a Unicode value, except in a font whose format-4 cmap is
    // a Shift-JIS (3,2) one.
    bool HasGlyphForCode(uint32_t code, uint32_t variationSelector, int32_t codeType, int32_t fontKind = -1) const;
    // Whether the glyph has outline data in glyf as the font file holds it (its loca
    // entry differs from the next one); false for an index not below numGlyphs.
    bool GlyphHasOutline(uint16_t glyphIndex) const;
    // The outline of an edit of the glyph that is not saved yet: the points of the
    // view state that shows the glyph (its owner) when that state is modified, else
    // those of the glyph store when an edit was committed to it; nothing when the
    // glyph is as the font file holds it (or is no glyph of the store). The span lives
    // until the next change of that view state or store record.
    std::optional<std::span<const CGlyphPoint>> UnsavedGlyphOutline(uint16_t glyphIndex) const;
    // Whether the glyph has an outline as the user has it now: the points of an
    // unsaved edit (an edit window's, a macro's, one committed to the store), else the
    // font file's data.
    bool GlyphHasCurrentOutline(uint16_t glyphIndex) const;
    // Whether the character has a glyph and that glyph (the vertical substitute when
    // vertical is set) has an outline as the user has it now, saved or not
    // (GlyphHasCurrentOutline). Every question of whether a character is made or
    // free asks this.
    bool HasOutlineForCode(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const;
    // The same question of the font file as it is on disk (GlyphHasOutline): for
    // whoever reads the glyph from the file next.
    bool HasSavedOutlineForCode(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const;
    // Copies the variation selectors of a base character out of the sorted IVS list;
    // false (selectors untouched) when the base is not listed.
    bool FindUnicodeIVS(uint32_t baseCode, std::vector<CIVSVariationSelectorInfo>& selectors) const;
    // The glyph of one of the document's variation sequences (a listed one, or a base's
    // single one); 0xFFFF when the base or the selector is not among them.
    uint16_t FindIVSGlyphIndex(uint32_t baseCode, uint32_t variationSelector) const;
    bool HasIVSGlyph(uint32_t baseCode, uint32_t variationSelector) const;
    // 1 when the listed sequence comes from a default-UVS range, 0 otherwise or when
    // it is not listed.
    int32_t IsDefaultUVS(uint32_t baseCode, uint32_t variationSelector) const;
    // Sets m_nNativeCodeType: 3 (Unicode), or 1 (Shift-JIS) when the cmap has a (3,2)
    // record and no (3,1) record.
    void DetectNativeCodeType();
    // Sets m_nFontKind from the first Windows encoding record and the codes that have
    // glyphs (needs the code range); false, the kind unchanged, when nothing decides.
    bool DetectFontKind();
    // Sets m_nFirstCode and m_nLastCode from the format-12 groups, else the format-4
    // segments (the one before the closing 0xFFFF segment); 1 and 0xFFFE when the
    // cmap gives neither.
    void UpdateCodeRange();
    // Rebuilds the sorted IVS list from cmap format 14 (nothing without format 14).
    // A base character with a single variation sequence is not listed.
    void BuildUnicodeIVSList();
    // Adds one sequence to the sorted IVS list: appended to the base's selectors, or a
    // new base inserted in order.
    void AddUnicodeIVS(uint32_t baseCode, uint32_t variationSelector, uint16_t glyphIndex, int32_t isDefault);
    // Whether OS/2 looks like an end-user-defined-character font's: code page bit 17
    // (Japanese) alone, and usFirstCharIndex = usLastCharIndex or the pair 0 and 31.
    bool HasEUDCStyleOS2Header() const;
    // Whether the font has a (3,0) symbol cmap that maps none of U+F021..U+F0FF.
    bool IsSymbolCmapEmpty() const;
    // Whether the main frame edits end-user-defined characters linked to a typeface
    // (EUDC mode with a linked typeface name).
    bool IsLinkedEUDCEditing() const;
    // Whether the kept format-4 subtable belongs to a Shift-JIS (3,2) record.
    bool IsShiftJISFormat4() const;

    // =====================================================================
    // Glyph lookup (glyphlookup.cpp). Glyph index 0xFFFF (kNoGlyph) means none.

    // The glyph of a character through cmap: a Unicode variation sequence through the
    // document's variation sequences alone, else format 12, format 4 or format 2, in that
    // order of preference; with vertical set, the glyph's vertical substitute. A glyph
    // index not below numGlyphs, or a position a damaged cmap points outside its
    // arrays, gives 0xFFFF.
    uint16_t FindGlyphIndex(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const;
    // The same, reading the code with the given font kind instead of the document's.
    uint16_t FindGlyphIndex(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical,
                            int32_t fontKind) const;
    // The vertical substitute of a glyph from mort, else from the GSUB vertical pairs
    // (the first pair of the glyph decides); 0xFFFF when there is none or it is not a
    // valid glyph index.
    uint16_t GetVerticalGlyph(uint16_t glyphIndex) const;
    // Whether GetVerticalGlyph gives a substitute.
    bool HasVerticalGlyph(uint16_t glyphIndex) const;
    // Rebuilds m_arrGlyphToCode, the Unicode code of every glyph (0 = none); empty when
    // the cmap has no format 12, 4 or 2. A code reaching a glyph directly wins over one
    // reaching it as a vertical substitute; among several, U+0020 wins, then the
    // first in cmap order unless a later one has a Shift-JIS code and it has none.
    void BuildGlyphToCodeMap();
    // The code of a glyph from the reverse map; 0 when there is none.
    uint32_t GetCodeOfGlyph(uint16_t glyphIndex) const;
    bool HasCmapEncoding(uint16_t platformID, uint16_t encodingID) const;
    // Sets m_bCmap4InnerEndCode when format 4 (without format 12) has a 0xFFFF end code
    // before a segment with another end code.
    void CheckCmap4EndCodes();

    // =====================================================================
    // Metrics (metrics.cpp). The glyph accessors answer 0 for an index that is not a
    // glyph of the font (0xFFFF, or not below numGlyphs) or that the decoded tables do
    // not cover, and the setters then change nothing. Per-view operations raise
    // InvalidArgumentException for a view-state index outside m_arrViewData.

    uint16_t GetAdvanceWidth(uint16_t glyphIndex) const;
    int16_t GetLeftSideBearing(uint16_t glyphIndex) const;
    uint16_t GetAdvanceHeight(uint16_t glyphIndex) const;
    int16_t GetTopSideBearing(uint16_t glyphIndex) const;
    // A glyph at or past the number of long metrics shares the last long metric: its
    // advance is set for all those glyphs.
    void SetAdvanceWidth(uint16_t glyphIndex, uint16_t advanceWidth);
    void SetLeftSideBearing(uint16_t glyphIndex, int16_t lsb);
    void SetAdvanceHeight(uint16_t glyphIndex, uint16_t advanceHeight);
    // Returns topSideBearing.
    int16_t SetTopSideBearing(uint16_t glyphIndex, int16_t topSideBearing);

    // Sets every metric and lock of a view state's character, in this order: vertical
    // side bearings (topDelta added to the top side bearing), vertical centre, the
    // Japanese-font flag, advanceWidth, the locks.
    void InitViewMetrics(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical,
                         int32_t topDelta, int16_t advanceWidth);
    // m_nVertTop = top side bearing + delta and m_nVertBottom = advance height - top,
    // of the view's glyph (vertical) or of the character's glyph (its vertical
    // substitute when that is not edited separately); the document's defaults
    // without vhea and vmtx.
    void SetViewVerticalSideBearings(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType,
                                     bool vertical, int32_t delta);
    // m_nVertCenter: half the advance width, moved by the side-bearing difference when
    // the character takes its vertical substitute's metrics.
    void SetViewVerticalCentre(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType,
                               bool vertical);
    // Clears m_bVertMetrics when the font is not a Japanese or Unicode font (kind 0).
    void ClearViewFlagForNonJapaneseFont(int32_t viewIndex);
    // Sets m_bWidthLock, m_bVertMetricsLock and m_bVertCenterLock.
    void UpdateViewVerticalFlags(int32_t viewIndex, uint32_t code, uint32_t variationSelector, int32_t codeType,
                                 bool vertical);
    // Moves every loca entry after the character's glyph on by deltaBytes (a multiple
    // of 4; half of it in the short format). Nothing when the character has no glyph.
    void ShiftLocaAfterGlyph(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical,
                             int32_t deltaBytes);
    // The view's undo history becomes one entry, its current character; position 0.
    void ResetViewUndo(int32_t viewIndex);
    // Empties the drag copy and the pre-drag copy of the active edit window's view
    // state; false when no edit window of this document is active.
    bool ClearActiveViewDragCopies();

    // =====================================================================
    // Outlines brought into the active glyph from files, and written out
    // (glyphimport.cpp). Each works on the active outline edit window's glyph and
    // gives false, changing nothing, when there is none.

    // Options of AppendImportedOutline.
    static constexpr uint32_t kImportCleanPoints = 1;     // drop zero-length curves, degenerate and tiny contours first
    static constexpr uint32_t kImportFixNewContours = 2;  // contour directions fixed on the new points
    static constexpr uint32_t kImportFixWholeGlyph = 8;   // contour directions fixed over the whole glyph afterwards
    static constexpr uint32_t kImportSelectTool = 4;      // the select tool becomes the glyph's tool
    // Appends the points, selected, after the glyph's points (deselected) as one
    // undoable step; an advance width of 0 or more is taken unless the width is locked.
    bool AppendImportedOutline(std::vector<CGlyphPoint> points, int32_t advanceWidth, uint32_t options);
    // The outline the main frame prepared from an image, added to the active glyph: a
    // contour the glyph leaves open is dropped first (only its own points, never a
    // closed contour before it), then the points are cleaned, their contours turned
    // the right way and appended as AppendImportedOutline does, with the width unless
    // locked; with bAutoOnRetouchRotate the rotate/skew tool follows.
    bool InsertPendingOutline(std::vector<CGlyphPoint> points, int32_t advanceWidth);
    // The glyph-point CSV file's points appended to the active glyph (its width taken
    // when the file has one); a contour the glyph leaves open is continued by them.
    // A file that cannot be opened, or that has a line that is no point, is reported
    // only when reportErrors; such a line's number (counted from 1) goes to
    // refusedLine when given, else 0. A read that fails leaves the glyph as it was.
    bool ReadPointsCsvFile(const QString& path, bool reportErrors, int* refusedLine = nullptr);
    // The active glyph written as a glyph-point CSV file, with its width when asked.
    bool WritePointsCsvFile(const QString& path, bool withWidth);

    // =====================================================================
    // Vertical forms and the active outline (verticalforms.cpp). In a full Japanese
    // font (U+3042 has a vertical glyph) the built-in lists decide which characters
    // have a vertical form; in other fonts the font's own vertical substitutes do.
    // A code of the font's own code type (0) goes through its Unicode value.

    bool IsFullJapaneseFont() const;
    bool HasVerticalForm(uint32_t code, int32_t codeType, int32_t fontKind) const;
    // The next (previous) code of the same code type with a vertical form; 0 when none.
    uint32_t GetNextVerticalFormCode(uint32_t code, int32_t codeType, int32_t fontKind) const;
    uint32_t GetPrevVerticalFormCode(uint32_t code, int32_t codeType, int32_t fontKind) const;
    // The code a next (forward) or previous character step from start reaches in code
    // type codeType: the first candidate with a glyph (and a vertical substitute when
    // vertical); with strict, only one whose glyph has outline data or whose character
    // has unsaved drawing in a view state of the same vertical flag. Candidates come
    // from the cmap's mapped codes in order (the vertical-form list when vertical,
    // every code after start with EditVert), within the first and last code, and in
    // end-user-defined-character mode within the private-use area of the glyph count.
    // Nothing when no character qualifies.
    std::optional<uint32_t> FindSteppedCode(bool forward, uint32_t start, int32_t codeType, bool vertical, bool strict,
                                            bool eudcMode) const;
    // Says the cmap, or what the lookup derives from it, changed: the codes a step
    // walks are worked out again on the next step.
    void CmapChanged() { ++m_nCmapRevision; }
    // Replace codes by the codes of all characters with a vertical form.
    void GetVerticalFormCodesUnicode(CWordArray& codes) const;
    void GetVerticalFormCodesShiftJIS(CWordArray& codes) const;
    void GetVerticalFormCodesJIS(CWordArray& codes) const;
    // The outline of the active edit window: 3 no edit window of this document is
    // active, 0 no points, 1 the last point ends a contour, 2 the last contour is open.
    int32_t GetLastContourState() const;
    // Whether the related-characters window (the glyph preview) of this document is open.
    bool IsRelationshipWndOpen() const { return m_pRelationshipWnd != nullptr; }
    bool IsPreviewWndOpen() const { return m_pPreviewWnd != nullptr; }
    // Whether the window can be opened or closed: a kind of it is registered (see
    // toolwindows.h); the related characters not in gaiji mode.
    bool CanTogglePreviewWnd() const;
    bool CanToggleRelationshipWnd() const;
    // Closes the open window, else opens one. A font neither installed nor installed
    // temporarily is offered a temporary installation first (in gaiji mode it must be
    // linked to a typeface instead); nothing opens without it.
    void TogglePreviewWnd();
    // The related-characters window opens on the character unicode.
    void ToggleRelationshipWnd(uint32_t unicode);

    // --- Lookups: state ---
    // Format 4 has a 0xFFFF end code before its last segment: it is searched segment by
    // segment up to that end code instead of by halving.
    int32_t m_bCmap4InnerEndCode = 0;

    // =====================================================================
    // Default tables (kanveldocdefaults.cpp, over src/fontfile/defaulttables.cpp): the fixed cvt, fpgm, prep,
    // gasp and post of fonts the program builds, and the GSUB carrying their vertical
    // substitutions. Each fills the document's table and, when the table's slot is
    // assigned, sets its directory length. A vertical pair list is ascending by base
    // glyph; more pairs than the 16-bit offsets can address raise
    // InvalidArgumentException.

    void MakeDefaultCvt();
    void MakeDefaultFpgm();
    void MakeDefaultPrep();
    void MakeDefaultGasp();
    void MakeDefaultPost();
    // The one-script ('kana' with 'JAN '), one-feature ('vert') image in m_simpleGsub.
    void MakeDefaultGsubVert(std::span<const CLMT_vert> pairs);
    // Five scripts, 'aalt' and 'vert' features over two identical lookups, in m_gsub.
    void MakeDefaultGsubVertAalt(std::span<const CLMT_vert> pairs);

    // =====================================================================
    // New fonts (newfont.cpp): a font built on the built-in template of the chosen
    // kind, with its names, em size and vertical metrics; the template's bytes are the
    // source of the first save, which asks for a file.

    // File > New: a font already held starts another instance with "/NewFile"; then
    // the settings come from a batch copy, a script or the new-font wizard (false when
    // the wizard is not finished), and CreateNewFont builds the font.
    bool OnNewDocument();
    // Builds the new font from settings (names per settings.origin). False, with the
    // message shown, when the template cannot be read; the document is then empty.
    bool CreateNewFont(const KvNewFontSettings& settings);
    // unitsPerEm = em, and the values the template gives for 1024 units scaled by
    // em / 1024 (truncated): head box, hhea and vhea extremes, OS/2 sizes, post
    // underline, every advance, glyph 0's side bearings.
    void ScaleMetricsToUnitsPerEm(uint16_t em);
    // vmtx: numGlyphs metrics of one em advance; glyph 0 stands below the ascender.
    void BuildDefaultVmtx(int16_t ascender);
    // The document holds a font the program built: its cmap is rebuilt on save.
    int32_t m_bBuiltByProgram = 0;

    // =====================================================================
    // Batch work without a window (batchfont.cpp): a font read from bytes into a
    // document that no window shows, one work character edited in view state 0,
    // and the edited font laid out again in memory in one pass.

    // Reads a font from bytes held for path (the member of a collection chosen
    // through the host) with its name strings and derives its lookup data; the glyph
    // store is sized and empty. False, with the refusal shown, for a file that is not a TrueType font,
    // a damaged one or a cancelled member choice.
    bool ReadFontFileForBatch(LargeByteBuffer bytes, const QString& path);
    // The edited font laid out in memory (WriteFontFile as a batch write-back:
    // glyphs, metrics, names and bitmaps written once). False, with the message
    // shown, when it cannot be.
    bool WriteBackFontTables(SfntImage& image);
    // View state 0 becomes the one work character: code, glyph (the vertical
    // substitute when vertical), no points, its layout flags.
    void LoadCharToWorkView(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical);
    // The work glyph with the document's metrics and the advances given; nothing when
    // it has no points.
    std::optional<KvWorkGlyphBlock> PackWorkGlyph(uint16_t advanceWidth, uint16_t advanceHeight,
                                                  int16_t topSideBearing) const;
    // The block's outline becomes the work glyph: scaled to this document's em
    // (halves away from zero), each contour starting on-curve, flags normalised; the
    // advances stored as the rules for this font say. Nothing for no block.
    void UnpackWorkGlyph(const std::optional<KvWorkGlyphBlock>& block, bool vertical);
    // Runs an initialised filter on the work glyph with this document's metrics.
    // 0 when the filter cannot be called or reports a failure; 1 otherwise (a
    // malformed result is dropped and the glyph stays). No point is selected after.
    int ApplyFilterToWorkGlyph(const PluginLibrary& library);
    // The work glyph, moved by (dx, dy), into the glyph store as an edit the next
    // write-back encodes. The work view itself is left unmodified.
    void CommitWorkGlyph(int16_t dx, int16_t dy);
    // Whether the font was made by this program: it carries the program's own
    // hinting programs (fpgm, prep and cvt).
    bool IsMadeByProgram() const { return HasDefaultHintingTables(); }

    // =====================================================================
    // cmap builder (cmapbuild.cpp, over src/fontfile/cmapbuilder.cpp).

    // Fills this (new) document's cmap from the kept codes (ascending; glyph k + 2 for
    // code number k) and their variation sequences, with the encoding records source
    // has; sets the cmap's directory length (when its slot exists) and the glyph
    // counter. False, with the message shown and the cmap untouched, when it cannot
    // be built.
    bool BuildCmapData(const CKanvelDoc& source, std::span<const uint32_t> keptCodes,
                       std::span<const CMakeCmapIVS> ivsRecords);
    // The format-4 segments of groups; false, with the message shown, when they
    // cannot be built.
    static bool BuildCmapFormat4Segments(std::span<const CmapCodeGroup> groups, std::vector<MAKE_CMAP_DATA>& segments,
                                         std::vector<uint16_t>& words);
    // Fills m_cmap.format14; false (no records) without IVS records.
    bool BuildCmapFormat14(std::span<const CMakeCmapIVS> ivsRecords);
    // Rebuilds the cmap from the characters the font maps now and its variation
    // sequences, keeping its glyphs and its kind of encoding records, and sets OS/2
    // bit 57 when a code above U+FFFF is mapped. False, with the message shown and
    // the cmap untouched, when it cannot be built.
    bool RebuildCmapFromMappings();
    uint32_t m_nGlyphCounter = 0;          // the highest glyph id handed out while a cmap is built

    // =====================================================================
    // Minimised font (minimizedfont.cpp): a new font that maps only the characters
    // with outlines (and the blank spaces U+0020, U+00A0, U+2002, U+3000), with their
    // variation sequences and vertical forms, glyphs renumbered from 2 in code order.
    // The source document is never changed. The helpers marked "scratch" run on the
    // new font's document, the others on the source.

    // File > "cmapテーブルを最小化したフォントの作成": refusals, the question, the
    // font built in memory, the save dialog and a safe save (the chosen file keeps
    // its old content when anything fails). Does nothing in EUDC mode. Never throws.
    void CreateMinimizedCmapFont();
    // The refusal of a source with embedded bitmaps; empty when it can be minimised.
    QString MinimizedCmapFontRefusal() const;
    // The whole minimised font, every table checked and laid out; nothing (the
    // message shown through the host) when the source is refused, has no character
    // with an outline or its cmap cannot be built. Throws InvalidArgumentException
    // for a font the format cannot hold and FontFormatError for a damaged source table.
    std::optional<std::vector<uint8_t>> BuildMinimizedCmapFont() const;
    // The characters to keep, ascending, and the variation sequences of each whose
    // glyphs have outlines (a base with a single such sequence gets none).
    void CollectIvsSelectors(std::vector<uint32_t>& keptCodes, std::vector<CMakeCmapIVS>& ivsRecords) const;
    // Scratch: new glyph -> source glyph for the kept characters, their sequences
    // and the vertical forms (numGlyphs entries; glyphs 0 and 1 are the source's).
    void BuildGlyphRemap(const CKanvelDoc& source, std::vector<uint16_t>& glyphMap,
                         std::span<const uint32_t> keptCodes, std::span<const CMakeCmapIVS> ivsRecords,
                         std::span<const CVertInfo> vertInfo) const;
    // Scratch: glyf of the mapped source glyphs, each copied whole (padded to four
    // bytes) with the long loca of their lengths. The components of a kept composite
    // glyph are kept too (appended to glyphMap and numGlyphs) and renumbered; a
    // composite whose records are damaged or name a glyph outside the source becomes
    // an empty glyph. Sets m_loca, indexToLocFormat 1, numGlyphs and the head box
    // over every glyph, composites included.
    std::vector<uint8_t> BuildGlyfFromSource(const CKanvelDoc& source, std::vector<uint16_t>& glyphMap);
    // Scratch: metrics of new glyph i are those of source glyph glyphMap[i].
    void BuildHmtxFromSource(const CKanvelDoc& source, std::span<const uint16_t> glyphMap);
    void BuildVmtxFromSource(const CKanvelDoc& source, std::span<const uint16_t> glyphMap);
    // Scratch: the source's 22 name strings and name records, rebuilt.
    void CopyNamesFromSource(const CKanvelDoc& source);
    // Scratch: style bits from the subfamily, then ulUnicodeRange1-4 from the kept
    // codes (bit 57 when one lies beyond U+FFFF) and the first and last character.
    void SetOS2UnicodeRanges(std::span<const uint32_t> keptCodes);

    // =====================================================================
    // Glyph programs (glyphhints.cpp, over src/fontfile/instructiongenerator.cpp).

    // Builds the glyph program of a view state's outline into m_arrGlyphInstruction;
    // its length (0 when it would not fit in a glyph).
    int32_t MakeGlyphInstruction(int32_t viewIndex);
    std::vector<uint8_t> m_arrGlyphInstruction;
    // The program of an outline when hinting programs may be written into this font
    // (its fpgm, prep and cvt are the defaults they call); none otherwise.
    std::vector<uint8_t> GlyphInstructions(const std::vector<CGlyphPoint>& outline);
    // Whether the font file's fpgm, prep and cvt are exactly the default ones.
    bool HasDefaultHintingTables() const;
    // Raises maxp's limits to cover the default programs and the glyph programs
    // generated since the last call, when the font carries the default tables.
    void CoverHintingProgramsInMaxp();
    uint16_t m_nHintStackDepth = 0;        // deepest stack of the glyph programs generated

    // =====================================================================
    // Temporary installation (tempinstall.cpp): the saved font copied into the user's
    // font folder under a fresh name and made usable by other programs and this
    // program's text output until it is removed (see platform/temporaryfonts.h).

    // Creates a new empty file for a temporary font copy in the user's font folder
    // (exclusively, under an unpredictable name "Temp<hex>.ttf"). TRUE and its path;
    // FALSE with an empty path when none could be made.
    bool MakeTemporaryFontPath(QString& path);
    // Copies the document's file into a new temporary font file and installs it.
    // FileException when the copy fails (no copy is left behind); FALSE when the
    // font services refuse the copy (it is deleted again). A font installed before
    // is removed first.
    bool InstallTemporaryFont();
    // Removes the installed copy, retries the deletion of earlier copies that could
    // not be deleted (m_arrTempFiles, last first) and deletes the current copy (kept
    // in m_arrTempFiles when that fails). With announce, other programs are told
    // through the font cache. Never throws.
    void RemoveTemporaryFont(bool announce);
    // The windows that draw with the font's installed face follow a change of it
    // (installed, removed, or installed again from a save).
    void FollowInstalledFace();
    // The installed family of the document's font: among the installed TrueType,
    // PostScript-flavoured and Type 1 families (without empty and "@" names, each
    // once), the first whose face or full name equals the document's face name or
    // one of its family names. TRUE with the face name.
    bool FindInstalledFaceName(QString& faceName) const;

    // --- Temporary installation: state ---
    QString m_strTempFontPath;             // the copy installed now; empty when none

    // =====================================================================
    // The document's file commands (tempinstall.cpp, filecheck.cpp,
    // diagnosticdumps.cpp).

    // Whether the temporary installation can be toggled: not for an opened
    // installed font, nor in end-user-defined-character mode.
    bool CanToggleTemporaryInstall() const;
    // Installs the saved font temporarily, or removes the temporary installation.
    // A modified or unsaved document, or a font whose face name an installed font
    // already has, is refused with a message. TRUE when the state changed.
    bool ToggleTemporaryInstall();

    // What a file check came to.
    enum class FileCheckOutcome {
        refused,       // not started (a message says why, when there is one)
        aborted,       // a file error ended it (reported)
        cancelled,     // the user or the application's end stopped it
        passed,        // every glyph agrees with its header
        failed,        // some glyph does not
    };
    // The report file of the file check: "ファイルチェック結果 " and the face name
    // (characters not allowed in file names replaced by '_') with ".txt", in the
    // user's documents folder; empty when there is none.
    QString FileCheckReportPath() const;
    QString FileCheckReportName() const;
    // The file check command: checks every glyph of the saved file against its header
    // into the report at FileCheckReportPath, with the progress dialog of the main
    // frame, and says how it ended in a message.
    FileCheckOutcome OnFileCheck();
    // The same check into the report at reportPath.
    FileCheckOutcome RunFileCheck(const QString& reportPath);
    // Checks the glyphs (horizontal, or the vertical forms) of the codes first..last
    // in the native code type, each with no selector and then each of its variation
    // selectors, writing a line per glyph into report; the dialog follows from
    // progressFrom to progressTo. Glyphs that pass take their box into extremes.
    // FALSE when some glyph failed. Raises FileException when the report cannot be
    // written.
    bool CheckFontFile(const BinaryReader& file, bool vertical, uint32_t first, uint32_t last, KvCheckReport& report,
                       bool prefix, KvFileCheckProgress* dialog, int progressFrom, int progressTo,
                       KvCheckExtremes& extremes);
    // Stops a running check after the code it is checking (the dialog's Cancel).
    void RequestFileCheckCancel() { m_bFileCheckCancel = 1; }

    // The diagnostic dumps: "0x%04x,%d" for every Unicode code 1..0xFFFE with a
    // horizontal glyph, into "KanvelにおけるUnicodeとCIDの対応.csv" (with gaiji: the
    // "（外字付き）" name) in the user's documents folder. The file is written beside
    // and renamed over the name, never through a symbolic link there. "File Open
    // Error" when it cannot be written; FALSE then.
    bool WriteUnicodeCidDump(bool withGaiji);
    static QString UnicodeCidDumpPath(bool withGaiji);

    // =====================================================================
    // Font writing: the table writers, the glyph and loca writers with the metrics
    // they recompute, the table directory with its checksums, and the name table
    // rebuilt from the 22 name strings (kanveldocwrite.cpp, kanveldocdirectory.cpp,
    // kanveldocglyphwrite.cpp, kanveldocnames.cpp).
    //
    // Each WriteXxxTable writes the document's fields over the table's place in file:
    // at the directory record's offset, never past the record's length (whoever
    // prepares the document sets that length first; bytes that would run past it
    // raise InvalidArgumentException instead of overwriting the next table). Nothing
    // is written when the table is absent. File errors raise FileException.

    void WriteHeadTable(ByteFile& file);
    void WriteHheaTable(ByteFile& file);
    void WriteVheaTable(ByteFile& file);
    void WriteMaxpTable(ByteFile& file);
    // The 32-byte header; the glyph names behind it stay as they are in file.
    void WritePostTable(ByteFile& file);
    // 78, 86, 96 or 100 bytes by version (an original 68-byte version 0 gets 68).
    void WriteOS2Table(ByteFile& file);
    void WriteHmtxTable(ByteFile& file);
    void WriteVmtxTable(ByteFile& file);
    void WriteMortTable(ByteFile& file);
    // Zeros over the record's length rounded up to four, then records and strings.
    void WriteNameTable(ByteFile& file);
    void WriteCmapTable(ByteFile& file);
    void WriteCvtTable(ByteFile& file);
    void WriteFpgmTable(ByteFile& file);
    void WritePrepTable(ByteFile& file);
    void WriteGaspTable(ByteFile& file);
    // The fixed one-feature image of m_simpleGsub, in the GSUB slot.
    void WriteSimpleGsubTable(ByteFile& file);
    // The full GSUB record m_gsub as the default builders lay it out.
    void WriteGsubTable(ByteFile& file);
    // m_gpos with m_gposMarkBase; zeros pad the table to a multiple of four.
    void WriteGposTable(ByteFile& file);
    // numGlyphs + 1 entries of m_loca, 4 or 2 bytes by head.indexToLocFormat.
    void WriteLocaTable(ByteFile& file);

    // The bytes the writer of a slot writes (for post: the 32-byte header only).
    // glyf, DSIG, CFF, EBLC and EBDT have no writer here and raise
    // InvalidArgumentException; so does a GSUB slot when neither GSUB form is meant:
    // SerializeTable gives the full writer's bytes, SerializeSimpleGsub the image's.
    std::vector<uint8_t> SerializeTable(TableSlot slot) const;
    std::vector<uint8_t> SerializeSimpleGsub() const;
    // The table's new contents for a font written in one pass: SerializeTable, and
    // for post the source table's bytes behind the header (the glyph names, which the
    // document does not hold) appended while the version is still the source's.
    std::vector<uint8_t> RewriteTable(TableSlot slot, const BinaryReader& source) const;

    // --- Directory and checksums ---
    // The checksum of directory record index's table as it lies in file (for head as
    // if checkSumAdjustment were 0). A table outside file raises FileException.
    uint32_t CalcTableChecksum(ByteFile& file, int directoryIndex) const;
    // Recomputes the checkSum of every record of the directory copy, the tables the
    // program does not know included.
    void UpdateTableChecksums(ByteFile& file);
    // The sum of the checkSums of every record.
    uint32_t SumTableChecksums() const;
    // Puts the directory copy in ascending tag order (the slots follow) and writes
    // every record, at 12 after the offset table when seekFirst.
    void WriteDirectoryRecords(ByteFile& file, bool seekFirst);
    // Finishes a font written over file: fresh checksums, the directory in tag order,
    // head.checkSumAdjustment so that the font sums to 0xB1B0AFBA, head rewritten.
    // Every byte of the font must belong to a table or its padding for that sum to
    // be the whole file's.
    void WriteTableDirectory(ByteFile& file);
    // Writes the offset table as held, at 0 (or at the chosen member's offset) when
    // seekFirst.
    void WriteOffsetTable(ByteFile& file, bool seekFirst);
    // Lays out a new file's tables from their directory lengths: head right behind
    // the directory, then hhea, maxp, OS/2, hmtx, cmap, fpgm, prep, cvt, loca, post,
    // gasp, mort, GSUB, vhea, vmtx, EBLC, EBDT, GPOS, the tables of other tags,
    // name and glyf, each on a four-byte boundary. Returns the file size (the last
    // table's end, unpadded).
    uint32_t AssignTableOffsets();

    // Writes the whole font in one pass: every record of the directory copy keeps its
    // table, in the order the tables lie in source, with the bytes of replacements
    // where one has its tag and the source's bytes otherwise (a replacement of a tag
    // the font lacks is added at the end). Tables are laid out afresh on four-byte
    // boundaries, the directory in tag order, checksums and checkSumAdjustment set.
    // The document's offset table, directory copy, slots and head.checkSumAdjustment
    // then describe the image. A member of a collection is not written this way
    // (InvalidArgumentException); a source table outside source raises
    // FontFormatError.
    SfntImage BuildFontImage(const BinaryReader& source, std::span<const SfntTableView> replacements);
    SfntImage BuildFontImage(const BinaryReader& source, const std::vector<SfntTableData>& replacements);

    // --- Glyphs ---
    // Writes the current outline of view state viewIndex as a simple glyph at glyf's
    // offset + glyphOffset, shifted by (dx, dy) without changing the outline; returns
    // the bytes written (a multiple of four; 0 and a zero box when no contour is
    // complete) and the written glyph's box. Points outside complete contours are
    // left out. An invalid view index, or an outline the format cannot hold (more
    // than 65535 points, a step of more than 32767 units between neighbours, a point
    // shifted off the 16-bit range), raises InvalidArgumentException.
    int32_t WriteGlyph(int32_t viewIndex, ByteFile& file, uint32_t glyphOffset, int16_t dx, int16_t dy,
                       int16_t& xMin, int16_t& yMin, int16_t& xMax, int16_t& yMax);
    // The glyph program of the view state's outline (see GlyphInstructions below).
    std::vector<uint8_t> GlyphInstructions(int32_t viewIndex);
    // Recomputes maxp.maxPoints, maxContours, maxSizeOfInstructions, the hhea and
    // vhea extremes, the head box and head.macStyle from every simple glyph of glyf
    // (the final glyf table's bytes) through the document's loca, hmtx and vmtx. With
    // no glyph counted every extreme is 0. In EUDC mode the head box spans 0 to
    // unitsPerEm horizontally. Glyph headers outside glyf are not counted.
    void RecalcFontMetrics(const BinaryReader& glyf, bool eudcMode);

    // --- Name strings ---
    // Fills the 22 name strings from the name records.
    void ReadNameStrings();
    // The Japanese (Windows 1041, else Macintosh 11) and English (Windows 1033, else
    // Macintosh 0) strings of a name ID; the last matching record wins. With
    // fallBackToEnglish an empty Japanese result takes the English one. True when
    // the Japanese result is not empty.
    bool GetNameString(uint16_t nameID, QString& japanese, QString& english, bool fallBackToEnglish) const;
    // Rebuilds the name records from the strings: the PostScript name loses its
    // forbidden characters, then BuildNameRecords with the font kind.
    void RebuildNameTable(bool eudcMode);
    // Replaces the records the strings stand for (Macintosh English and Japanese,
    // Windows 1033 and 1041, name IDs 0 to 9, 16 and 17) by the builder's records for
    // the font kind; every other record is carried over unchanged. Records sorted,
    // strings packed; the directory length follows for data version 12.4 and later.
    void BuildNameRecords(int32_t fontKind, bool eudcMode);
    void BuildNameRecordsEnglishOnly(bool symbol);
    void BuildNameRecordsEudc();
    void BuildNameRecordsDefault();
    // The name table's directory length becomes the rebuilt table's size, from data
    // version 12.4 on (older fonts keep the length they had).
    void UpdateNameTableLength();
    // xAvgCharWidth (CalcAvgCharWidth), then fsSelection and usWeightClass from the
    // subfamily name ("Italic", "Bold", "Bold Italic", compared exactly).
    void SetStyleBitsFromSubfamily();
    // OS/2 xAvgCharWidth from the glyphs: half the em for a gaiji font; for OS/2
    // version 3 and later the mean of the advance widths that are not 0; before it
    // the weighted mean of the space and the 26 lower-case letters (when every letter
    // has a glyph), else half the em (Japanese fonts), the mean of all advances
    // (Western) or the mean of those that are not 0 (symbol).
    uint16_t CalcAvgCharWidth() const;

    // --- Font writing: state ---
    // Tables the program never reads from a font: filled by the default builders
    // (or, for a comparison, parsed by the caller), written only into fonts the
    // program builds.
    sfnt_cvt m_cvt;
    sfnt_FontProgram m_fpgm;
    sfnt_FontProgram m_prep;
    sfnt_gasp m_gasp;
    LMT_SimpleGsub m_simpleGsub;
    LMT_MarkBasePos m_gposMarkBase;        // the subtable of m_gpos

    // =====================================================================
    // Saving a font (fontsave.cpp). The edited font is laid out afresh in memory from
    // the open file (changed glyphs re-encoded, the dependent tables rewritten, every
    // other table carried over as it is) and replaces the target through a safe-save
    // file: until the new file is complete the target keeps its old content. Refusals
    // and failures are shown through the host and give false; the document then
    // keeps its path, its open file and every modified mark.

    // File > Save: the font over its own file (Save As for a font without one). An
    // installed font is taken out of use while its file is rewritten, and the display
    // of end-user-defined characters is off meanwhile.
    bool DoFileSave();
    // File > Save As (replace true: the document then stands for target) and
    // File > Save Copy As (replace false: the document stays as it was, still
    // modified). An empty target asks for one with the save-file dialog. Every save
    // comes through here, and an edited outline with a contour that is not closed
    // (UnclosedOutlineRefusal) is refused before a target is asked for.
    bool DoSave(const QString& target, bool replace);
    // The refusal of a save that would lose points: the first edited outline (the
    // modified view states first, then the edits of the glyph store that no view
    // state holds) with a contour not closed, still being drawn or opened by the
    // knife, which the glyph format cannot hold. The character named, then
    // "既存の輪郭が閉じていなければなりません。"; empty when every edited outline is
    // made of closed contours.
    QString UnclosedOutlineRefusal() const;
    // Whether the document holds a font that can be written out (a font file read, or
    // one the program built).
    bool IsSavable() const;
    // Whether File > Save may not write the font over its own file: the document
    // cannot be saved, it is an installed font while the Debug setting
    // EnableInstalledSave is off, or its file lies in a protected system folder.
    // Save As still can save such a font elsewhere.
    bool IsFileSaveRefused() const;
    // File > Save: nothing when refused (above); else the font is written over its
    // own file and a temporary installation is made again from the saved file, so
    // that other programs show what was saved. True when the font was saved.
    bool OnFileSave();
    // File > Save As: nothing in end-user-defined-character mode or when the document
    // cannot be saved; a font saved under a new name is no longer the installed or
    // protected file it was opened as. True when the font was saved.
    bool OnFileSaveAs();
    // The question before an edited document closes: Yes saves (Save As for a font
    // that may not be saved in place), No drops the edits; false when the user
    // cancels or the save does not complete.
    bool SaveModified();
    // The main window's title for the font at path: the face name (the linked
    // typeface in end-user-defined-character mode), the path and the program name.
    void UpdateMainWindowTitle(const QString& path);
    // The document's name in titles and questions: its file name, "無題" without one.
    QString GetTitle() const;
    // The warning that a written glyph's box leaves the data range, with the check
    // box that turns it off for this document.
    void ShowDataRangeWarning(int32_t viewIndex, bool vertical, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
    // Writes the font to path; on success, with replace, the document stands for the
    // saved bytes and every modified mark is cleared.
    bool OnSaveDocument(const QString& path, bool replace = true);
    // Lays out the edited font in memory. False (with the message shown and the
    // save-failed flag set) when it cannot be saved; the glyph store and the edits
    // are then unchanged, and the caller (OnSaveDocument) puts back the directory,
    // loca and tables it may have begun to change. On success they describe image.
    // An exception (a glyph or name the format cannot hold) ends the progress,
    // clears the saving flag, sets the save-failed flag and is passed on.
    // A batch write-back (a font edited without a window) keeps a data version of
    // 8.9 or later as it is, and below 12.4 keeps a name table that would grow.
    enum class FontWrite { save, batchWriteBack };
    bool WriteFontFile(SfntImage& image, FontWrite kind = FontWrite::save);
    // Whether a view state or a glyph of the store holds an edit not saved yet.
    bool IsModified() const;
    int32_t m_bSaving = 0;                 // set for exactly the duration of one WriteFontFile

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
    std::vector<CUnicodeIVS> m_arrSingleIVS;    // bases with one sequence, kept out of the list above
    std::vector<uint32_t> m_arrGlyphToCode;     // one code per glyph index, 0 = none
    int32_t m_nFirstCode = 1;
    int32_t m_nLastCode = 0xFFFF;
    int32_t m_nNativeCodeType = kCodeTypeUnicode;   // 3 Unicode, 1 Shift-JIS
    int32_t m_nFontKind = 0;               // a kFontKind... value (document/fontkind.h), 0 Japanese
    int32_t m_bFixedWidth = 0;             // set only for a new fixed-width font
    int32_t m_bSymbolCmapEmpty = 0;        // a symbol cmap without glyphs
    int32_t m_bEudcOS2Header = 0;          // OS/2 header of an end-user-defined-character font
    int32_t m_bMapsE000 = 0;               // U+E000 has a glyph
    int32_t m_bCompositeWithInstructions = 0;   // met while reading a glyph
    int32_t m_bHideCompositeNotice = 0;    // the user chose not to see that notice again
    KvGlyphHeader m_lastGlyphHeader;

    // The codes that can have a glyph, as sorted closed ranges per code type, for
    // stepping to the next or previous character: worked out on the first step after
    // the cmap changed (revision) or the lookup's inputs moved (key).
    struct SteppingCodes {
        uint64_t revision = ~uint64_t(0);
        std::array<int64_t, 8> key{};
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    uint64_t m_nCmapRevision = 0;
    mutable std::array<SteppingCodes, 4> m_steppingCodes;

    // --- Editing state ---
    std::vector<CViewData> m_arrViewData;  // never empty: index 0 exists from construction
    int32_t m_nNextViewIndex = 0;          // view state the next edit window shows
    CharTblArray m_arrCharTbl;   // glyph store, one per glyph index
    // The points of the store's glyphs read from the file, all in a few large blocks;
    // reset (with the store emptied first) when a font is opened or made.
    LargeBufferArena m_pointArena;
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

    // --- Values of the selection transform dialogs, kept while the document is open
    // and shared by its edit windows (each dialog opens with the last values accepted) ---
    double m_dSelRotateAngle = 0;          // degrees
    double m_dSelSkewVertAngle = 0;        // up-down slant, degrees
    double m_dSelSkewHorzAngle = 0;        // left-right slant, degrees
    int32_t m_nSelScaleAspectMode = 0;     // 0 keep the aspect ratio, 1 change it
    int32_t m_nSelScalePercent = 100;      // overall
    int32_t m_nSelScalePercentX = 100;
    int32_t m_nSelScalePercentY = 100;
    int32_t m_nSelMoveMode = 0;            // 0 relative, 1 absolute (to the transform centre)
    int32_t m_nSelMoveX = 0;               // font units
    int32_t m_nSelMoveY = 0;

    // --- Owned objects ---
    // The option and character-information sheets are built when shown; the document
    // keeps the page each was left on, so that they open there again.
    int32_t m_nOptionSheetPage = 0;
    int32_t m_nCharInfoSheetPage = 0;
    // The template font (the outline shown behind an empty glyph): looked up among the
    // installed fonts when first asked for, so that a document that never shows it
    // (a tool that opens and saves fonts, say) never starts the font configuration.
    KvLogFont& TemplateFont();
    std::optional<KvLogFont> m_lfTemplate;   // nothing until first asked for
    KvLogFont m_lfDisplay;                 // height -34 at 96 dpi, Shift-JIS character set
    QStringList m_arrTempFiles;            // deleted when the document goes
    std::unique_ptr<KvDocumentWindow> m_pRelationshipWnd;   // related characters; null when closed
    std::unique_ptr<KvDocumentWindow> m_pPreviewWnd;        // glyph preview; null when closed

    // --- Preferences ---
    KvDocPreferences m_prefs;
    // The character information sheet moves the vertical centre line with the left
    // side bearing (not stored; lives while the document does).
    int32_t m_bMoveVertCenterWithLsb = 0;
    // The names or font-wide metrics were changed (font information) and not saved yet.
    int32_t m_bFontInfoModified = 0;

    // The template font for a stored name: the name when it is an installed family,
    // else "游明朝" or "ＭＳ 明朝" when installed, else the installed Japanese serif
    // family the font configuration prefers.
    static KvLogFont FindTemplateFont(const QString& storedName);

    // =====================================================================
    // Embedded bitmaps (embeddedbitmaps.cpp): the EBLC strikes and the EBDT image as
    // read, the glyphs whose bitmaps were asked for (one record per glyph, one bitmap
    // per strike, each with its undo history), and EBLC and EBDT rebuilt from the
    // edited bitmaps on save. Glyph operations on a glyph without a record do nothing
    // (getters give 0 or null); a strike index outside the strikes raises
    // InvalidArgumentException.

    // Reads the strikes; -1 without EBLC. A damaged EBLC leaves no strike (the font
    // keeps its tables as they are; only their bitmaps cannot be edited).
    int32_t ReadEblcTable(const BinaryReader& file);
    // Reads EBDT (after ReadEblcTable). A subtable whose images do not lie inside it
    // makes EBLC count as damaged, as above.
    void ReadEbdtTable(const BinaryReader& file);
    // Whether the strike's bitmaps can be edited: one bit per pixel. Strikes of grey
    // levels are kept as read.
    bool IsEditableStrike(int32_t strikeIndex) const;
    // The glyph's bitmap of the strike, expanded into its box (the strike's square,
    // grown to hold the whole image; BitmapBoxOf), into data, whose history then
    // starts from it. False when the strike has no image
    // of the glyph or cannot be edited.
    bool GetEBDTDataSub(uint16_t glyph, int32_t strike, CEmbeddedBitmapData& data) const;
    // Finds or makes the glyph's record (every strike read at once) and gives the
    // strike's bitmap, its box's width and height (the strike's ppem, or more where
    // the image reaches past the strike's square) and metrics;
    // true when the bitmap has bytes.
    bool GetEmbeddedBitmap(uint16_t glyph, int32_t code, int32_t strike, const uint8_t*& bits, int32_t& width,
                           int32_t& height, std::array<uint8_t, 8>& metrics);
    const uint8_t* GetEmbeddedBitmapBits(uint16_t glyph, int32_t strike) const;
    int32_t GetEmbeddedBitmapHistoryIndex(uint16_t glyph, int32_t strike) const;
    int32_t GetEmbeddedBitmapHistoryCount(uint16_t glyph, int32_t strike) const;
    void PushEmbeddedBitmapHistory(uint16_t glyph, int32_t strike);
    void UndoEmbeddedBitmap(uint16_t glyph, int32_t strike);
    void RedoEmbeddedBitmap(uint16_t glyph, int32_t strike);
    void SetEmbeddedBitmapModified(uint16_t glyph, int32_t strike);
    void SetEmbeddedBitmapWidth(uint16_t glyph, int32_t strike, uint8_t width);
    // operation 0 clears, 1 sets, 2 inverts pixel (x, y); a position outside the
    // strike's box changes nothing.
    void SetEmbeddedBitmapPixel(uint16_t glyph, int32_t strike, int32_t x, int32_t y, int32_t operation);
    // The record of a glyph; null when none.
    CEmbeddedBitmapCharData* FindEmbeddedBitmapRecord(uint16_t glyph);
    const CEmbeddedBitmapCharData* FindEmbeddedBitmapRecord(uint16_t glyph) const;
    // Whether any strike of any record is marked modified.
    bool IsEmbeddedBitmapModified() const;
    // Rebuilds EBLC and EBDT from every modified strike into the pending save; changed
    // says whether there was one. False (the message shown) when they cannot be
    // rebuilt; the document's tables stay as they were.
    bool RebuildEBDTData(bool& changed);
    // Adds the rebuilt EBLC and EBDT to a save's table replacements when bitmaps were
    // edited; false when the rebuild failed.
    bool WriteEmbeddedBitmapTables(std::vector<SfntTableData>& replacements);
    // After the save's bytes are the document's file: the rebuilt tables become the
    // document's, the modified flags are cleared and unedited bitmaps read again.
    void CommitEmbeddedBitmapSave();
    // Drops a rebuild that was not saved.
    void DiscardEmbeddedBitmapSave();
    // How the strikes were saved: 1 when a strike of odd size holds images of its
    // own beside the strike before it, 2 when it shares that strike's images, 0 when
    // no such pair tells (the first odd strike with an image in its first index
    // subtable decides).
    int32_t CompareEmbeddedBitmapStrikes() const;

    // --- Embedded bitmaps: state ---
    sfnt_EBLC m_eblc;                      // strikes as read (or as last saved)
    std::vector<uint8_t> m_ebdt;           // the EBDT table's bytes
    // In the order first asked for; a deque, so that the bitmaps handed out stay in
    // place while records are added.
    std::deque<CEmbeddedBitmapCharData> m_arrEmbeddedBitmaps;
    // Where each glyph's record lies in m_arrEmbeddedBitmaps: a linear search made
    // bitmaps from the outlines of a whole CJK font quadratic. Checked at each use and
    // rebuilt when the records changed behind it.
    std::unordered_map<uint16_t, size_t> m_embeddedBitmapIndex;
    int32_t m_bEblcDamaged = 0;            // EBLC could not be read: its strikes are not offered
    sfnt_EBLC m_eblcPending;               // a rebuild waiting for its save to complete
    std::vector<uint8_t> m_ebdtPending;
    int32_t m_bEmbeddedPending = 0;

private:
    // A reader's table, sliced out of the file.
    BinaryReader SlotBytes(const BinaryReader& file, TableSlot slot) const;

    KvDocumentAutomation* m_pAutomationLock = nullptr;   // the script host that holds this document's lock
};

// Parses "%d,%d,%d,%d" as the settings store keeps four integers: blanks before each
// number are allowed, text after the fourth is ignored. False when four numbers are
// not there (values then untouched).
bool ParseFourIntegers(const QString& text, std::array<int32_t, 4>& values);

// Refreshes the numeric point table of the active edit window, when it is shown.
void RefreshActiveGridView();

// The one-character web font: the font laid out on a scratch document by the
// program's table writers, and its WOFF, Embedded OpenType, SVG font and sample
// page forms.

#include "interchange/webfontexport.h"

#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "fontfile/defaulttables.h"
#include "fontfile/os2unicoderanges.h"
#include "fontfile/fontnumbers.h"
#include "fontfile/glyftable.h"
#include "fontfile/opentypeids.h"
#include "fontfile/tabledirectory.h"
#include "fontfile/woffrecords.h"
#include "interchange/svgexport.h"
#include "platform/binaryreader.h"
#include "platform/binarywriter.h"
#include "platform/bytefile.h"
#include "platform/codeconvert.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/numbers.h"
#include "platform/settingsstore.h"
#include "platform/tempfiles.h"
#include "platform/textfunctions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>

namespace {

const QString kMsgNoMemory = QStringLiteral("メモリが足りません。");
const QString kMsgBrokenFont = QStringLiteral("作成した1文字フォントファイルが壊れています。");
const QString kMsgCompressFailed = QStringLiteral("圧縮に失敗しました。");
const QString kMsgSvgzOpen = QStringLiteral("svgzファイル %1 のオープンに失敗しました。");
const QString kMsgSvgzWrite = QStringLiteral("svgzファイル %1 の書き込みに失敗しました。");

// The BuildWebFont functions fill in their literal values on this 1024-unit grid;
// ScaleMetricsToUnitsPerEm converts them afterwards when the font gets another em.
constexpr uint16_t kDesignEm = 1024;
// Glyph 0 is the square, glyph 1 is empty and glyph 2 is the exported character. maxp, hhea, hmtx,
// loca and cmap all rest on this numbering, so a change here has to be carried through each of
// them.
constexpr uint16_t kGlyphCount = 3;
constexpr uint16_t kCharacterGlyph = 2;
// An index into the scratch document's m_arrViewData, which BuildFont therefore sizes to 3 entries
// before using it.
constexpr int kCharacterView = 2;
constexpr uint32_t kFontRevision = 0x000E1999;   // 14.1 x 65536, truncated
constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr uint32_t kHeadVersion = 0x00010000;
constexpr uint32_t kCodePageJapanese = 1u << 17;
constexpr uint16_t kFsTypeEditable = 8;
constexpr uint16_t kFsSelectionRegular = 0x0040;
constexpr size_t kNameBufferBytes = 255;         // a name string's bytes, without its terminator

const QString kFamily = QStringLiteral("KanvelWebFont");

// The tables of the web font, in the order they lie in the file.
constexpr TableSlot kLayout[] = {kSlotHead, kSlotHhea, kSlotMaxp, kSlotOS2,  kSlotHmtx, kSlotCmap, kSlotFpgm,
                                 kSlotPrep, kSlotCvt,  kSlotLoca, kSlotPost, kSlotGasp, kSlotName, kSlotGlyf};

// nearest(v): halves away from zero, clamped to the type.
int16_t NearestInt16(double v) { return kvnum::RoundToInt16(v); }
uint16_t NearestUInt16(double v) { return kvnum::RoundClamped<uint16_t>(v); }

// Multiplies before dividing, in 64 bits, and the division drops the fraction toward zero: 402 at
// an em of 256 gives 100 (100.5 cut), and -144 at 2048 gives -288.
int16_t ScaleFrom1024(int32_t value, uint16_t em) { return kvnum::LowInt16(int64_t(value) * em / kDesignEm); }

// The string's bytes in code page 932, cut before a character that would pass the
// name buffer.
QByteArray AnsiBytes(const QString& text)
{
    // A text that already fits is returned unchanged. A longer one loses whole characters from its
    // end, so the result can be a byte shorter than the limit: with two-byte characters alone, 127
    // of them (254 bytes) are kept, because the next one would end at byte 256.
    QByteArray bytes = UnicodeToCp932(text).bytes;
    if (bytes.size() > qsizetype(kNameBufferBytes)) {
        qsizetype cut = 0;
        // The walk has to start at the first byte. In code page 932 the second byte of a character
        // can have the value of a lead byte, so looking backwards from the cut could not tell
        // where a character begins.
        for (qsizetype i = 0; i < bytes.size();) {
            // A lead byte in the last position has no second byte and counts as one, which keeps
            // the walk inside the array.
            const qsizetype width = Cp932IsLeadByte(uint8_t(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
            if (i + width > qsizetype(kNameBufferBytes))
                break;
            i += width;
            cut = i;
        }
        bytes.truncate(cut);
    }
    return bytes;
}

QByteArray EscapeXml(const QString& text)
{
    // The apostrophe is replaced after toHtmlEscaped, which handles the ampersand, angle brackets
    // and double quote. In the opposite order the ampersand of the new reference would itself be
    // escaped.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")).toUtf8();
}

// A relative URL naming a file: every byte of its UTF-8 form outside the unreserved
// characters percent-encoded, so it is safe in a CSS string, in XML and in HTML.
QString UrlOfFileName(const QString& name)
{
    return QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

// Removes the temporary font when it goes, however the export ends.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile()
    {
        // The path stays empty when Create was not called, as in an export without EOT, and then
        // there is nothing to remove.
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    // Not copyable: two objects holding the same path would both remove the file, the first while
    // the other still needs it.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    bool Create() { return GetTempFilePath(m_path); }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

void ShowError(const QString& text)
{
    CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Error);
}

} // namespace

// ---------------------------------------------------------------------------
// Small rules

bool IsExportableUnicode(uint32_t code)
{
    // U+FFFF is excluded because BuildWebFontCmap closes its format 4 subtable with a segment for
    // that code, mapped to glyph 0. Surrogates are halves of a UTF-16 pair and no characters of
    // their own.
    return code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFF;
}

// The limits are the midpoints between neighbouring powers of two, for instance 384 between 256
// and 512, and a value on a midpoint goes up. A source em of 1000 gives 1024 and 1536 gives 2048;
// results stay within 256 to 4096 whatever the source holds.
uint16_t WebFontUnitsPerEm(uint16_t sourceUnitsPerEm)
{
    if (sourceUnitsPerEm < 384)
        return 256;
    if (sourceUnitsPerEm < 768)
        return 512;
    if (sourceUnitsPerEm < 1536)
        return 1024;
    if (sourceUnitsPerEm < 3072)
        return 2048;
    return 4096;
}

QString WebFontUserName()
{
    QString name;
    RegReadString(QStringLiteral("Settings"), QStringLiteral("UserName"), name);
    return name.trimmed();
}

// ---------------------------------------------------------------------------
// The font

CWebFontExport::CWebFontExport()
    : m_doc(std::make_unique<CKanvelDoc>()), m_userName(WebFontUserName()),
      m_unixTime(QDateTime::currentSecsSinceEpoch())
{
}

CWebFontExport::~CWebFontExport() = default;

// Resets the scratch document to a complete three-glyph font at 1024 units, in which the character
// is still empty. BuildFont calls this first and then overwrites what depends on the source font
// and the glyph, so nothing from an earlier build on the same object is carried over in these
// tables. The directory gets its tags only; offsets, lengths and checksums are known once the file
// has been laid out.
void CWebFontExport::BuildWebFontTables(uint32_t code)
{
    CKanvelDoc& d = *m_doc;
    // A slot of -1 means that the font has no such table; only the tables of kLayout get an index
    // below.
    d.m_nTableSlots.fill(-1);
    d.m_tableDirectory = {};
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        d.m_tableDirectory[i].tag = TagBytes(kSlotTags[size_t(kLayout[i])]);
        d.m_nTableSlots[size_t(kLayout[i])] = int32_t(i);
    }
    d.m_offsetTable.sfntVersion = kSfntVersionTrueType;
    d.m_offsetTable.numTables = uint16_t(std::size(kLayout));
    // Has to follow the assignment of numTables, from which the sfnt format derives these fields:
    // 14 tables give a searchRange of 128, an entrySelector of 3 and a rangeShift of 96.
    SetOffsetTableSearchFields(d.m_offsetTable);
    d.m_nTablesInFile = d.m_offsetTable.numTables;

    // head goes first because BuildWebFontHmtx takes its em from the unitsPerEm set there.
    BuildWebFontHead();
    BuildWebFontHhea();
    BuildWebFontMaxp();
    BuildWebFontOS2(code);
    BuildWebFontHmtx();
    BuildWebFontCmap(code);
    d.MakeDefaultFpgm();
    d.MakeDefaultPrep();
    d.MakeDefaultCvt();
    BuildWebFontLoca();
    d.MakeDefaultPost();
    d.MakeDefaultGasp();
    BuildWebFontName();
    m_em = kDesignEm;
}

void CWebFontExport::BuildWebFontHead()
{
    sfnt_head& h = m_doc->m_head;
    h = sfnt_head{};
    h.version = kHeadVersion;
    h.fontRevision = kFontRevision;
    h.magicNumber = kHeadMagic;
    h.flags = 0x0001;
    h.unitsPerEm = kDesignEm;
    h.xMin = 0;
    // The vertical extent of -144 to 880 spans exactly the 1024 units of the em; hhea and OS/2
    // start from the same pair.
    h.yMin = -144;
    h.xMax = 1024;
    h.yMax = 880;
    h.lowestRecPPEM = 7;
    h.fontDirectionHint = 1;
    // Long loca offsets. This must agree with longFormat in BuildWebFontLoca, or a reader would
    // take the table's entries at the wrong width.
    h.indexToLocFormat = 1;
    h.glyphDataFormat = 0;
    m_doc->m_dDataVersion = h.FontRevisionValue();
}

void CWebFontExport::BuildWebFontHhea()
{
    sfnt_hhea& h = m_doc->m_hhea;
    h = sfnt_hhea{};
    h.version = 0x00010000;
    h.ascender = 880;
    h.descender = -144;
    h.advanceWidthMax = 1024;
    h.xMaxExtent = 1024;
    h.caretSlopeRise = 1;
    // Every glyph has a full width and bearing pair, so hmtx carries no separate list of left side
    // bearings and BuildWebFontHmtx leaves that list empty.
    h.numberOfHMetrics = kGlyphCount;
}

void CWebFontExport::BuildWebFontMaxp()
{
    sfnt_maxp& m = m_doc->m_maxp;
    m = sfnt_maxp{};
    m.version = 0x00010000;
    m.numGlyphs = kGlyphCount;
    m.maxZones = 1;
    // Must cover the functions that the default fpgm defines, so it changes together with that
    // program.
    m.maxFunctionDefs = kDefaultFunctionCount;
    m.maxStackElements = 6144;
    m.maxSizeOfInstructions = 3;
}

void CWebFontExport::BuildWebFontHmtx()
{
    const uint16_t em = m_doc->m_head.unitsPerEm;
    // The square is one em wide with its outline starting at 402/1024 of the em. The other two
    // glyphs start at half an em, and BuildFont later replaces the entry of glyph 2 with the
    // character's own metrics.
    m_doc->m_hmtx.hMetrics = {{em, int16_t(int32_t(em) * 402 / kDesignEm)},
                              {uint16_t(em / 2), 0},
                              {uint16_t(em / 2), 0}};
    m_doc->m_hmtx.leftSideBearings.clear();
}

void CWebFontExport::BuildWebFontLoca()
{
    m_doc->m_loca.longFormat = true;
    // Three glyphs need four offsets, each glyph running from its own offset to the next. Equal
    // neighbours mean a glyph without data, so glyphs 1 and 2 are both empty here until BuildFont
    // moves the last offset to the end of the character.
    m_doc->m_loca.offsets = {0, uint32_t(kNotdefGlyphSize), uint32_t(kNotdefGlyphSize), uint32_t(kNotdefGlyphSize)};
}

// A code up to U+FFFF gets a single format 4 subtable. A higher one cannot be expressed there, so
// it goes into an additional format 12 subtable, and format 4 then covers codes 0 to 31 only.
void CWebFontExport::BuildWebFontCmap(uint32_t code)
{
    sfnt_cmap& c = m_doc->m_cmap;
    c = sfnt_cmap{};
    c.version = 0;
    sfnt_cmap_Format4& f = c.format4;
    f.language = 0;
    if (code <= 0xFFFF) {
        f.startCode = {uint16_t(code), 0xFFFF};
        f.endCode = {uint16_t(code), 0xFFFF};
        // A glyph number is the code plus idDelta modulo 65536, so the wrapping subtraction is
        // intended: for U+3042 the delta is 0xCFC0, and 0x3042 + 0xCFC0 = 0x10002 leaves glyph 2.
        // The closing segment gives 0xFFFF + 1, which is glyph 0.
        f.idDelta = {uint16_t(kCharacterGlyph - code), 1};
    } else {
        // Codes 0 to 31 map to the empty glyph: the font still has a BMP subtable,
        // and end-user-defined-character fonts look the same.
        for (uint32_t i = 0; i < 32; ++i) {
            f.startCode.push_back(uint16_t(i));
            f.endCode.push_back(uint16_t(i));
            // Code i plus 1 - i is 1 for each of the 32 codes, wrapping for i above 1. Each code
            // has a segment of its own because consecutive codes sharing one delta would run on to
            // glyphs 2, 3 and so on.
            f.idDelta.push_back(uint16_t(1 - i));
        }
        f.startCode.push_back(0xFFFF);
        f.endCode.push_back(0xFFFF);
        f.idDelta.push_back(1);
    }
    const size_t segCount = f.endCode.size();
    // A range offset of zero tells the reader to use idDelta alone, so no glyph number array
    // follows the segments.
    f.idRangeOffsetAndGlyphIdArray.assign(segCount, 0);
    f.segCountX2 = uint16_t(2 * segCount);
    // Twice the largest power of two not above the segment count. Two segments give searchRange 4,
    // entrySelector 1 and rangeShift 0; the 33 segments of a code above U+FFFF give 64, 5 and 2.
    f.searchRange = uint16_t(2u << FloorLog2(uint16_t(segCount)));
    f.entrySelector = uint16_t(FloorLog2(uint16_t(f.searchRange / 2)));
    f.rangeShift = uint16_t(f.segCountX2 - f.searchRange);
    // 16 bytes of fixed fields, the padding word included, plus four 16-bit arrays with one entry
    // per segment: 32 bytes for two segments, 280 for 33.
    f.length = uint16_t(16 + 8 * segCount);
    c.hasFormat4 = true;
    c.encodingRecords.push_back({kPlatformWindows, kWindowsEncodingUnicodeBmp, 0});
    // The position of the matching entry in encodingRecords. The BMP record is pushed before the
    // full-repertoire one because cmap records are sorted by platform and encoding.
    c.format4Record = 0;
    if (code > 0xFFFF) {
        c.hasFormat12 = true;
        c.encodingRecords.push_back({kPlatformWindows, kWindowsEncodingUnicodeFull, 1});
        c.format12Record = 1;
        c.format12.language = 0;
        c.format12.groups = {{code, code, kCharacterGlyph}};
        c.format12.numGroups = 1;
        // A 16-byte header and one group of 12 bytes; a second group would add 12 more.
        c.format12.length = 28;
    }
    c.numTables = uint16_t(c.encodingRecords.size());
}

// Measures are on the 1024-unit grid. BuildFont replaces the typographic and Windows ascent and
// descent with values taken from the source font; the remaining measures are scaled by
// ScaleMetricsToUnitsPerEm.
void CWebFontExport::BuildWebFontOS2(uint32_t code)
{
    sfnt_OS2& o = m_doc->m_os2;
    o = sfnt_OS2{};
    o.version = 1;
    o.xAvgCharWidth = 512;
    o.usWeightClass = 400;
    o.usWidthClass = 5;
    o.fsType = kFsTypeEditable;
    o.ySubscriptXSize = 512;
    o.ySubscriptYSize = 512;
    o.ySubscriptYOffset = 368;
    o.ySuperscriptXSize = 512;
    o.ySuperscriptYSize = 512;
    o.ySuperscriptYOffset = 440;
    o.yStrikeoutSize = 52;
    o.yStrikeoutPosition = 264;
    o.panose = {2, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    const std::array<uint32_t, 4> ranges = UnicodeRangeBits(code);
    o.ulUnicodeRange1 = ranges[0];
    o.ulUnicodeRange2 = ranges[1];
    o.ulUnicodeRange3 = ranges[2];
    o.ulUnicodeRange4 = ranges[3];
    o.achVendID = kKanvelVendorTag;
    o.fsSelection = kFsSelectionRegular;
    // Has to match the format 4 subtable: these 16-bit fields cannot hold a code above U+FFFF, so
    // such a font reports the codes 0 to 31 that BuildWebFontCmap maps to the empty glyph.
    o.usFirstCharIndex = code > 0xFFFF ? 0 : uint16_t(code);
    o.usLastCharIndex = code > 0xFFFF ? 31 : uint16_t(code);
    o.sTypoAscender = 880;
    o.sTypoDescender = -144;
    o.sTypoLineGap = 0;
    o.usWinAscent = 880;
    o.usWinDescent = 144;
    o.ulCodePageRange1 = kCodePageJapanese;
    o.ulCodePageRange2 = 0;
}

void CWebFontExport::BuildWebFontName()
{
    const QString strings[8] = {m_userName.trimmed(), kFamily, QStringLiteral("Regular"), kFamily, kFamily,
                                QStringLiteral("Version 1.00"), kFamily, kFamily};
    QByteArray ansi[8];
    QByteArray utf16[8];
    for (int i = 0; i < 8; ++i) {
        ansi[i] = AnsiBytes(strings[i]);
        // Converted from the bytes already cut rather than from the original text, so that the
        // Macintosh and Windows records hold the same characters.
        utf16[i] = ShiftJISToUTF16BE(ansi[i]);
    }
    struct Group {
        uint16_t platform, encoding, language;
        bool unicode;
    };
    // Groups ascend by platform, encoding and language, and the inner loop ascends by name ID.
    // That is the sort order the name table requires, so a new group has to be inserted at its
    // sorted place.
    const Group groups[4] = {{kPlatformMacintosh, 0, 0, false},
                             {kPlatformMacintosh, 1, 11, false},
                             {kPlatformWindows, kWindowsEncodingUnicodeBmp, 0x0409, true},
                             {kPlatformWindows, kWindowsEncodingUnicodeBmp, 0x0411, true}};
    sfnt_name& n = m_doc->m_name;
    n = sfnt_name{};
    n.format = 0;
    uint32_t offset = 0;
    for (const Group& g : groups) {
        for (uint16_t id = 0; id < 8; ++id) {
            const QByteArray& bytes = g.unicode ? utf16[id] : ansi[id];
            // The 16-bit offset has ample room: the user name is at most 255 bytes, or 510 as
            // UTF-16, and the other strings are short constants, each stored four times.
            n.nameRecords.push_back({g.platform, g.encoding, g.language, id, uint16_t(bytes.size()), uint16_t(offset)});
            n.strings.push_back(bytes);
            offset += uint32_t(bytes.size());
        }
    }
    n.count = uint16_t(n.nameRecords.size());
    // The strings start after the 6-byte header and the 12-byte records: 6 + 12 x 32 = 390.
    n.stringOffset = uint16_t(6 + 12 * n.count);
}

// Expects the values that BuildWebFontTables has just set for 1024 units, so it may run only once
// per build; a second run would scale scaled values. At an em of 2048 the head's yMax goes from
// 880 to 1760. The ascent and descent fields of hhea and OS/2 are left alone, as BuildFont sets
// them from the source font right after.
void CWebFontExport::ScaleMetricsToUnitsPerEm(uint16_t em)
{
    CKanvelDoc& d = *m_doc;
    d.m_head.unitsPerEm = em;
    auto scale16 = [em](int16_t& v) { v = ScaleFrom1024(v, em); };
    scale16(d.m_head.xMin);
    scale16(d.m_head.yMin);
    scale16(d.m_head.xMax);
    scale16(d.m_head.yMax);
    d.m_hhea.advanceWidthMax = uint16_t(int64_t(d.m_hhea.advanceWidthMax) * em / kDesignEm);
    scale16(d.m_hhea.xMaxExtent);
    sfnt_OS2& o = d.m_os2;
    for (int16_t* v : {&o.xAvgCharWidth, &o.ySubscriptXSize, &o.ySubscriptYSize, &o.ySubscriptXOffset,
                       &o.ySubscriptYOffset, &o.ySuperscriptXSize, &o.ySuperscriptYSize, &o.ySuperscriptXOffset,
                       &o.ySuperscriptYOffset, &o.yStrikeoutSize, &o.yStrikeoutPosition, &o.sTypoLineGap})
        scale16(*v);
    // post is not among them: the font's post is laid out once, with the 1024-unit
    // underline (-96, 48), and never written again for the em.
    for (sfnt_longHorMetric& m : d.m_hmtx.hMetrics)
        m.advanceWidth = uint16_t(int64_t(m.advanceWidth) * em / kDesignEm);
    // Glyph 0 is the one entry whose bearing is not zero at this point.
    if (!d.m_hmtx.hMetrics.empty())
        scale16(d.m_hmtx.hMetrics[0].lsb);
}

// A tag that is not in the directory gives a default-constructed record rather than an error, so a
// caller has to know that the table exists.
sfnt_TableRecord CWebFontExport::FindTableRecord(const std::array<uint8_t, 4>& tag) const
{
    const size_t count = std::min<size_t>(m_doc->m_offsetTable.numTables, kMaxTableRecords);
    for (size_t i = 0; i < count; ++i) {
        if (m_doc->m_tableDirectory[i].tag == tag)
            return m_doc->m_tableDirectory[i];
    }
    return sfnt_TableRecord{};
}

// Lays out the font file in a fixed order: default tables at 1024 units, their scaling to the
// chosen em, the character and its metrics, the recalculated font metrics, and last the serialised
// tables. The scaled points, em, ascent, descent and advance stay in the members, from which the
// SVG font is written afterwards, so that output needs this call first. Input that cannot be
// represented is refused with InvalidArgumentException.
std::vector<uint8_t> CWebFontExport::BuildFont(const CKanvelDoc& source, const WebFontGlyph& glyph)
{
    if (!IsExportableUnicode(glyph.code))
        throw InvalidArgumentException(kMsgBadUnicode);
    CKanvelDoc& d = *m_doc;
    BuildWebFontTables(glyph.code);
    d.m_head.created = d.m_head.modified = UnixTimeToLongDateTime(m_unixTime);

    // The em nearest the source's among the powers of two the square glyph has.
    const uint16_t sourceEm = source.m_head.unitsPerEm;
    // Checked before the scale is computed, because s divides by this value.
    if (sourceEm == 0)
        throw InvalidArgumentException(QStringLiteral("the source font has no unitsPerEm"));
    const uint16_t em = WebFontUnitsPerEm(sourceEm);
    const double s = double(em) / double(sourceEm);

    // Ascent and descent keep their sum when it was the source's em.
    const int32_t sourceAscent = source.m_nAscent;
    const int32_t sourceDescent = source.m_nDescent;
    m_ascent = NearestInt16(sourceAscent * s);
    // Rounding both parts could miss the em by one. With a source em of 8192, an ascent of 7001
    // and a descent of 1191, the scale of 0.5 gives 3500.5 and 595.5, which round to 3501 and 596,
    // a sum of 4097; the subtraction gives 595 instead.
    m_descent = sourceAscent + sourceDescent == int32_t(sourceEm) ? int32_t(em) - m_ascent
                                                                  : NearestInt16(sourceDescent * s);
    if (em != kDesignEm)
        ScaleMetricsToUnitsPerEm(em);
    m_em = em;
    // Set after the scaling, which does not touch these fields. m_descent counts downwards as a
    // positive number, while hhea and the typographic descender store it negated.
    d.m_os2.sTypoAscender = d.m_hhea.ascender = kvnum::LowInt16(m_ascent);
    d.m_os2.sTypoDescender = d.m_hhea.descender = kvnum::LowInt16(-m_descent);
    // The Windows pair is taken from the source's own OS/2 values, not from m_ascent and
    // m_descent, because a font may hold different numbers there.
    d.m_os2.usWinAscent = NearestUInt16(source.m_os2.usWinAscent * s);
    d.m_os2.usWinDescent = NearestUInt16(source.m_os2.usWinDescent * s);

    // The character in editing state 2, scaled to the em. A point the 16-bit
    // coordinates cannot hold after scaling is refused rather than wrapped.
    m_points = glyph.points;
    // With equal ems the scale is 1 and the points are taken over untouched.
    if (em != sourceEm) {
        for (CGlyphPoint& p : m_points) {
            const double x = p.x * s, y = p.y * s;
            // The bounds lie half a unit outside the type, so a value that rounds into range is
            // accepted. From 1000 to 1024 units, x = 31999 becomes 32766.976 and is stored as
            // 32767, while x = 32000 becomes 32768 and is refused. A value exactly on a bound
            // passes and is clamped by the rounding.
            if (x < -32768.5 || x > 32767.5 || y < -32768.5 || y > 32767.5)
                throw InvalidArgumentException(QStringLiteral("a point leaves the 16-bit range at %1 units").arg(em));
            p.x = NearestInt16(x);
            p.y = NearestInt16(y);
        }
    }
    m_advance = NearestUInt16(glyph.advanceWidth * s);
    d.m_arrViewData.resize(3);
    CCharData& chr = d.m_arrViewData[kCharacterView].m_charData;
    chr = CCharData(int32_t(glyph.code), 0, kCodeTypeUnicode, 0, kCharacterGlyph, 0, 0, int16_t(m_advance));
    // The view gets its own copy; m_points keeps the scaled outline for the SVG font.
    chr.m_arrPoints = m_points;
    chr.m_bModified = 1;
    d.SetAdvanceWidth(kCharacterGlyph, m_advance);

    // glyf: the square, the empty glyph, the character.
    const std::vector<uint8_t> instructions =
        d.m_prefs.bAddHint ? d.GlyphInstructions(kCharacterView) : std::vector<uint8_t>{};
    // Encoded after the view has been filled, since both the points and the optional instructions
    // come from it. The hint preference is the scratch document's, not that of source.
    const EncodedGlyph encoded = EncodeSimpleGlyph(chr.m_arrPoints, instructions, 0, 0);
    const auto square = NotdefSquareGlyph(em, true);
    if (!square)
        throw InvalidArgumentException(QStringLiteral("no square glyph for em %1").arg(em));
    // The square's bytes come first, the empty glyph adds none, and the character follows
    // directly. The offsets below hold only while the square is exactly kNotdefGlyphSize bytes
    // long.
    std::vector<uint8_t> glyf(square->begin(), square->end());
    glyf.insert(glyf.end(), encoded.bytes.begin(), encoded.bytes.end());
    d.m_loca.offsets = {0, uint32_t(kNotdefGlyphSize), uint32_t(kNotdefGlyphSize), uint32_t(glyf.size())};
    // A bearing equal to the outline's xMin leaves the glyph's origin at x = 0, so the character
    // is drawn where its points put it.
    d.SetLeftSideBearing(kCharacterGlyph, encoded.xMin);
    d.SetAdvanceWidth(0, em);
    d.SetLeftSideBearing(0, int16_t(int32_t(em) * 402 / kDesignEm));

    // Comes after glyf, loca and hmtx have their final content and before any table is serialised,
    // so that whatever this call and the next one change reaches the file.
    d.RecalcFontMetrics(BinaryReader(glyf, QStringLiteral("glyf")), false);
    d.SetStyleBitsFromSubfamily();

    std::vector<SfntTableData> tables;
    for (TableSlot slot : kLayout) {
        SfntTableData t;
        t.tag = TagBytes(kSlotTags[size_t(slot)]);
        // The glyf bytes come from the vector assembled above; the other tables are serialised
        // from the scratch document's structures.
        t.bytes = slot == kSlotGlyf ? glyf : d.SerializeTable(slot);
        tables.push_back(std::move(t));
    }
    SfntImage image = BuildSfnt(kSfntVersionTrueType, tables);

    // The scratch document now describes the font it laid out.
    d.m_offsetTable = image.offsetTable;
    d.m_tableDirectory = {};
    d.m_nTableSlots.fill(-1);
    for (size_t i = 0; i < image.records.size() && i < size_t(kMaxTableRecords); ++i) {
        d.m_tableDirectory[i] = image.records[i];
        // Slots are matched by tag, not by position in kLayout, so the mapping holds whatever
        // order the image's records are in.
        for (size_t slot = 0; slot < kSlotTags.size(); ++slot) {
            if (kSlotTags[slot] == image.records[i].TagValue())
                d.m_nTableSlots[slot] = int32_t(i);
        }
    }
    const sfnt_TableRecord head = FindTableRecord(TagBytes(kSlotTags[kSlotHead]));
    // The adjustment depends on the checksum of the whole file, so it exists only once the image
    // is complete and is read back from the head table's bytes there.
    d.m_head.checkSumAdjustment = ReadUInt32BE(image.bytes.data() + head.offset + kHeadChecksumAdjustmentOffset);
    return image.bytes.ToVector();
}

// ---------------------------------------------------------------------------
// WOFF

bool WriteWoff(std::span<const uint8_t> trueType, QByteArray& woff)
{
    // Packs each table separately and builds the file in memory. The output argument is assigned
    // at the very end, so it keeps its former content when this returns false, and the failures
    // caught or tested here have by then been shown to the user.
    try {
        const BinaryReader font(trueType, QStringLiteral("sfnt"));
        const sfnt_OffsetTable offsetTable = sfnt_OffsetTable::Parse(font, 0);
        BinaryReader directory = font;
        directory.seek(sfnt_OffsetTable::kSize);
        std::vector<sfnt_TableRecord> records;
        for (uint16_t i = 0; i < offsetTable.numTables; ++i)
            records.push_back(sfnt_TableRecord::Parse(directory));

        WoffHeader header;
        header.flavor = offsetTable.sfntVersion;
        header.numTables = offsetTable.numTables;
        // The size of the font when unpacked again: by the sfnt format 12 bytes of offset table,
        // 16 per table record, and each table rounded up to four bytes, so that a length of 54
        // counts as 56.
        header.totalSfntSize = uint32_t(sfnt_OffsetTable::kSize + sfnt_TableRecord::kSize * records.size());
        for (const sfnt_TableRecord& r : records)
            header.totalSfntSize += (r.length + 3) & ~3u;
        header.majorVersion = 1;
        header.minorVersion = 0;
        std::vector<WoffTableDirectoryEntry> entries;
        for (const sfnt_TableRecord& r : records) {
            // Tag, original length and checksum are known now; the offset and the packed length
            // are filled in while the tables are written.
            WoffTableDirectoryEntry e;
            e.tag = r.tag;
            e.origLength = r.length;
            e.origChecksum = r.checkSum;
            entries.push_back(e);
        }

        MemoryFile out;
        // Header and directory take up their space first, so that GetPosition gives each table its
        // final offset. Both are written again after the loop, when the offsets, packed lengths
        // and total length are known.
        WriteWoffHeader(out, header, true);
        WriteWoffTableDirectory(out, entries, true);
        for (size_t i = 0; i < records.size(); ++i) {
            const BinaryReader table = TableBytes(font, records[i]);
            WoffTableDirectoryEntry& e = entries[i];
            e.offset = uint32_t(out.GetPosition());
            // compressBound gives the worst case, so the buffer is large enough for data that does
            // not shrink. compress2 takes the capacity in size and returns the packed length in
            // it.
            uLongf size = compressBound(uLong(table.size()));
            std::vector<uint8_t> packed(size);
            const int status = compress2(packed.data(), &size, table.data().data(), uLong(table.size()), 9);
            if (status == Z_MEM_ERROR) {
                ShowError(kMsgNoMemory);
                return false;
            }
            if (status != Z_OK) {
                ShowError(kMsgCompressFailed);
                return false;
            }
            // WOFF recognises an uncompressed table by its packed length being equal to the
            // original one, so packed data may be used only when it is strictly shorter. A
            // 100-byte table that packs to 100 bytes has to be stored as it is.
            if (size < table.size()) {
                out.Write(packed.data(), size);
                e.compLength = uint32_t(size);
            } else {
                out.Write(table.data().data(), table.size());
                e.compLength = uint32_t(table.size());
            }
            const uint8_t zeros[3] = {};
            // Fills up to the next multiple of four, where WOFF tables must start: a length of 57
            // gets three zeros. The outer remainder turns the 4 of an already aligned length into
            // 0. The padding is not counted in compLength.
            out.Write(zeros, (4 - e.compLength % 4) % 4);
        }
        header.length = uint32_t(out.GetLength());
        WriteWoffHeader(out, header, true);
        WriteWoffTableDirectory(out, entries, true);
        woff = out.Detach();
        return true;
    } catch (const FontFormatError&) {
        ShowError(kMsgBrokenFont);
    } catch (const std::bad_alloc&) {
        ShowError(kMsgNoMemory);
    } catch (const MemoryException&) {
        ShowError(kMsgNoMemory);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Embedded OpenType

namespace {

// Little-endian items of the EOT header.
class LittleEndianWriter {
public:
    void u8(uint8_t v) { m_bytes.append(char(v)); }
    void u16(uint16_t v)
    {
        // Low byte first, the reverse of the order used in the font itself: 0x504C is written as
        // 4C 50.
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void bytes(const QByteArray& b) { m_bytes += b; }
    QByteArray& data() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The Windows English (3, 1, 0x409) string of a name ID as little-endian UTF-16.
QByteArray WindowsEnglishName(const sfnt_name& name, uint16_t nameID)
{
    // Records and strings are parallel lists, so the walk ends with the shorter one. The font
    // stores UTF-16 with the high byte first, hence the swap on the way out. A missing name gives
    // an empty array, which BuildEot writes as a length of zero.
    for (size_t i = 0; i < name.nameRecords.size() && i < name.strings.size(); ++i) {
        const sfnt_NameRecord& r = name.nameRecords[i];
        if (r.platformID == kPlatformWindows && r.encodingID == kWindowsEncodingUnicodeBmp && r.languageID == 0x0409
            && r.nameID == nameID)
            return SwapBytePairs(name.strings[i]);
    }
    return {};
}

} // namespace

// Puts a header in front of the unchanged font. The header repeats fields of OS/2, head and name,
// which are parsed from the given bytes rather than taken from the scratch document, so the two
// cannot disagree. A font without one of these tables is refused with FontFormatError, which
// WriteEotFile turns into a message.
QByteArray BuildEot(std::span<const uint8_t> trueType)
{
    constexpr uint32_t kEotVersion = 0x00020001;
    constexpr uint16_t kEotMagic = 0x504C;
    constexpr uint8_t kDefaultCharset = 1;

    const BinaryReader font(trueType, QStringLiteral("sfnt"));
    const sfnt_OffsetTable offsetTable = sfnt_OffsetTable::Parse(font, 0);
    BinaryReader directory = font;
    directory.seek(sfnt_OffsetTable::kSize);
    std::optional<sfnt_TableRecord> os2Record, headRecord, nameRecord;
    for (uint16_t i = 0; i < offsetTable.numTables; ++i) {
        const sfnt_TableRecord r = sfnt_TableRecord::Parse(directory);
        if (r.TagValue() == kSlotTags[kSlotOS2])
            os2Record = r;
        else if (r.TagValue() == kSlotTags[kSlotHead])
            headRecord = r;
        else if (r.TagValue() == kSlotTags[kSlotName])
            nameRecord = r;
    }
    if (!os2Record || !headRecord || !nameRecord)
        throw FontFormatError(QString(), 0, QStringLiteral("the font lacks OS/2, head or name"));
    const sfnt_OS2 os2 = sfnt_OS2::Parse(TableBytes(font, *os2Record));
    const sfnt_head head = sfnt_head::Parse(TableBytes(font, *headRecord));
    const sfnt_name name = sfnt_name::Parse(TableBytes(font, *nameRecord));

    LittleEndianWriter out;
    out.u32(0);                               // EOTSize, set below
    out.u32(uint32_t(trueType.size()));       // FontDataSize
    out.u32(kEotVersion);
    out.u32(0);                               // Flags: not subset, not compressed, not obfuscated
    for (uint8_t b : os2.panose)
        out.u8(b);
    out.u8(kDefaultCharset);
    out.u8(os2.fsSelection & 1);              // Italic
    out.u32(os2.usWeightClass);
    out.u16(os2.fsType);
    out.u16(kEotMagic);
    out.u32(os2.ulUnicodeRange1);
    out.u32(os2.ulUnicodeRange2);
    out.u32(os2.ulUnicodeRange3);
    out.u32(os2.ulUnicodeRange4);
    out.u32(os2.ulCodePageRange1);
    out.u32(os2.ulCodePageRange2);
    // Copied from the same bytes that are embedded below; it must equal the value in the font's
    // own head table.
    out.u32(head.checkSumAdjustment);
    for (int i = 0; i < 4; ++i)
        out.u32(0);                           // Reserved1-4
    // The header's order is family, style, version and full name, which is why ID 5 comes before
    // ID 4. Each length is in bytes, not characters.
    for (uint16_t id : {uint16_t(1), uint16_t(2), uint16_t(5), uint16_t(4)}) {
        const QByteArray text = WindowsEnglishName(name, id);
        out.u16(0);                           // Padding
        out.u16(uint16_t(text.size()));
        out.bytes(text);
    }
    out.u16(0);                               // Padding5
    out.u16(0);                               // RootStringSize: no root string
    // The font data follows the empty root string directly, without padding and neither compressed
    // nor altered, in keeping with the zero flags above.
    out.bytes(QByteArray(reinterpret_cast<const char*>(trueType.data()), qsizetype(trueType.size())));
    QByteArray& eot = out.data();
    const uint32_t size = uint32_t(eot.size());
    // The total length, font included, replaces the four zero bytes written at the start, low byte
    // first: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        eot[i] = char(uint8_t(size >> (8 * i)));
    return eot;
}

// Takes the font from disk, so the file has to be completely written and closed before this is
// called. An error in opening or reading it, or a font that cannot be parsed, is reported here,
// and no EOT file is written then.
bool WriteEotFile(const QString& trueTypePath, const QString& eotPath)
{
    QByteArray eot;
    try {
        DiskFile file(trueTypePath, DiskFile::OpenMode::read);
        const uint64_t length = file.GetLength();
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        size_t done = 0;
        // One Read may return fewer bytes than asked for, so reading goes on until the length is
        // reached or a read returns nothing. The array starts uninitialised and is cut to the
        // bytes actually read.
        while (done < length) {
            const size_t got = file.Read(bytes.data() + done, size_t(length) - done);
            if (got == 0)
                break;
            done += got;
        }
        bytes.truncate(qsizetype(done));
        eot = BuildEot(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), done));
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return false;
    } catch (const FontFormatError&) {
        ShowError(kMsgBrokenFont);
        return false;
    }
    return WriteFileSafely(eotPath, eot, true);
}

// ---------------------------------------------------------------------------
// SVG font and gzip

bool WriteSvgFont(const std::vector<CGlyphPoint>& points, QByteArray& out, uint16_t unitsPerEm, int32_t ascent,
                  int32_t descent, uint16_t advance, uint32_t code, const QString& userName)
{
    // No encoding declared: the text is UTF-8, the default of XML.
    out += "<?xml version=\"1.0\" standalone=\"no\"?>\r\n";
    // The text is appended to out, which is not cleared, so the caller passes an empty array.
    out += "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\">\r\n";
    out += "<metadata>\r\nCopyright:" + EscapeXml(userName) + "\r\n</metadata>\r\n";
    out += "<defs>\r\n<font>\r\n";
    out += "<font-face units-per-em=\"" + QByteArray::number(unitsPerEm) + "\" ascent=\"" + QByteArray::number(ascent)
           + "\" descent=\"" + QByteArray::number(descent) + "\" />\r\n";
    // The character is written as a hexadecimal reference, so a quote or an angle bracket cannot
    // break the attribute: U+0022 becomes &#x22;.
    out += "<glyph unicode=\"&#x" + QByteArray::number(code, 16) + ";\" horiz-adv-x=\"" + QByteArray::number(advance)
           + "\" d=\"";
    SvgPathStyle style;   // font units, y up, "z", unfinished contours left out
    out += SvgPathData(points, style);
    out += "\" />\r\n</font>\r\n</defs>\r\n</svg>\r\n";
    return true;
}

// An empty result means failure. That is unambiguous even for empty input, whose gzip form still
// has a header and a trailer.
QByteArray GzipBytes(const QByteArray& bytes)
{
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound must be asked after the stream is set up, since the result depends on its
    // settings. With room for the worst case the single deflate call with Z_FINISH can complete,
    // and any status other than Z_STREAM_END counts as failure.
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size())) + 32), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    // Releases the stream's memory before the status is examined, so that a failed run does not
    // leak it.
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return {};
    out.truncate(qsizetype(produced));
    return out;
}

// ---------------------------------------------------------------------------
// The sample page

QString BuildWebFontSampleHtml(uint32_t code, const QString& woffName, const QString& eotName,
                               const QString& trueTypeName, const QString& svgName)
{
    struct Source {
        const QString& name;
        // Put after the URL. Old browsers that know only EOT take the rest of the src list as part
        // of the first address; the question mark turns that rest into a query, and the file is
        // still found. This is also why EOT stands first in the list.
        const char* query;
        QString format;
    };
    // Decides only between one and two blanks before the format word, which makes no difference in
    // CSS. A name ending in .svgz does not match, as its last four characters are "svgz".
    const bool svgShort = svgName.size() >= 4 && svgName.right(4).compare(QLatin1String(".svg"), Qt::CaseInsensitive) == 0;
    const Source sources[4] = {
        {eotName, "?", QStringLiteral(") format('eot')")},
        {woffName, "", QStringLiteral(") format('woff')")},
        {trueTypeName, "", QStringLiteral(")  format('truetype')")},
        {svgName, "", svgShort ? QStringLiteral(")  format('svg')") : QStringLiteral(") format('svg')")},
    };
    // Counts the names present, so that the loop below can end the last entry with a semicolon and
    // the others with a comma.
    int remaining = 0;
    for (const Source& s : sources)
        remaining += s.name.isEmpty() ? 0 : 1;

    QString page;
    page += QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n");
    page += QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">\n<head>\n");
    page += QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n");
    // XHTML 1.0 Strict requires a title; a browser's tab shows it.
    page += QStringLiteral("<title>Webフォントのサンプル</title>\n");
    page += QStringLiteral("\n<style type=\"text/css\">\n@font-face {\n  font-family: \"myFont\";\n  src: url(\"");
    for (const Source& s : sources) {
        if (s.name.isEmpty())
            continue;
        // The opening url(" is already on the page, written by the text before the loop or by the
        // previous entry. This adds the name and the closing quote, and the format text starts
        // with the closing parenthesis.
        page += UrlOfFileName(s.name) + QLatin1String(s.query) + QLatin1Char('"') + s.format;
        page += remaining == 1 ? QStringLiteral(";\n") : QStringLiteral(",\n       url(\"");
        --remaining;
    }
    page += QStringLiteral("}\n.myFontClass {\n  font-family: \"myFont\";\n}\n</style>\n</head>\n\n<body>\n"
                           "<p>Webフォントの文字は「<span class=\"myFontClass\">");
    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    // Characters outside the ANSI code page, and those above U+FFFF, are written as numeric
    // references, for example &#x1F600;. The others appear as themselves, with markup characters
    // such as the ampersand escaped.
    if (code > 0xFFFF || !IsAnsiRepresentable(character))
        page += QString::asprintf("&#x%X;", code);
    else
        page += character.toHtmlEscaped();
    page += QStringLiteral("</span>」です。</p>\n</body>\n</html>\n");
    return page;
}

bool WriteWebFontSampleHtml(uint32_t code, const QString& pagePath, const QString& woffName, const QString& eotName,
                            const QString& trueTypeName, const QString& svgName)
{
    // UTF-8 is the charset that the page's meta element declares; the two have to change together.
    return WriteFileSafely(pagePath, BuildWebFontSampleHtml(code, woffName, eotName, trueTypeName, svgName).toUtf8(),
                           true);
}

// ---------------------------------------------------------------------------
// The export

bool CWebFontExport::ExportOneCharWebFont(const CKanvelDoc& source, const WebFontGlyph& glyph,
                                          const QString& basePath, const WebFontOutputs& outputs)
{
    // Builds the font once and derives the chosen files from those bytes or, for the SVG forms,
    // from the members that BuildFont left. The files are written one after another, and the first
    // failure ends the export with false; files already written stay in place.
    KvHost& host = CurrentHost();
    // BuildFont makes the same test, but its exception would be shown under the heading of a
    // broken font; testing here gives the user the plain message.
    if (!IsExportableUnicode(glyph.code)) {
        host.MessageBox(kMsgBadUnicode, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    std::vector<uint8_t> font;
    try {
        font = BuildFont(source, glyph);
    } catch (const InvalidArgumentException& e) {
        // InvalidArgumentException brings the reason for the refusal, such as a point out of
        // range, so it is caught ahead of the general KvException and its text is added to the
        // message.
        ShowError(kMsgBrokenFont + QLatin1Char('\n') + e.message());
        return false;
    } catch (const std::bad_alloc&) {
        ShowError(kMsgNoMemory);
        return false;
    } catch (const KvException&) {
        ShowError(kMsgBrokenFont);
        return false;
    }
    const QByteArray fontBytes(reinterpret_cast<const char*>(font.data()), qsizetype(font.size()));

    if (outputs.woff) {
        QByteArray woff;
        if (!WriteWoff(font, woff) || !WriteFileSafely(basePath + QStringLiteral(".woff"), woff, true))
            return false;
    }

    // The font on disk for the EOT writer, removed however the export ends.
    TemporaryFile temporary;
    if (outputs.eot) {
        if (!temporary.Create()) {
            // Create returns only true or false, so an access error naming the temporary folder is
            // made up here to tell the user where the problem lies.
            ReportFileOpenError(FileException(FileException::accessDenied, PrivateTempFolder()));
            return false;
        }
        try {
            DiskFile file(temporary.Path(), DiskFile::OpenMode::write);
            file.Write(fontBytes.constData(), size_t(fontBytes.size()));
            // Closed explicitly inside the try block, so that an error in finishing the file is
            // reported, and so that WriteEotFile finds it complete.
            file.Close();
        } catch (const FileException& e) {
            ReportFileWriteError(e);
            return false;
        }
    }
    if (outputs.trueType && !WriteFileSafely(basePath + QStringLiteral(".ttf"), fontBytes, true))
        return false;
    if (outputs.eot && !WriteEotFile(temporary.Path(), basePath + QStringLiteral(".eot")))
        return false;

    if (outputs.svg || outputs.svgz) {
        QByteArray text;
        // Points, em, ascent, descent and advance are the scaled ones from BuildFont, so the SVG
        // font has the same measures as the TrueType one.
        if (!WriteSvgFont(m_points, text, m_em, m_ascent, m_descent, m_advance, glyph.code, m_userName))
            return false;
        // When both forms are asked for, only the compressed one is written. The choice of svgName
        // for the sample page follows the same precedence, so the page names the file that exists.
        if (outputs.svgz) {
            const QString path = basePath + QStringLiteral(".svgz");
            const QByteArray packed = GzipBytes(text);
            if (packed.isEmpty()) {
                ShowError(kMsgCompressFailed);
                return false;
            }
            // The callback replaces the general error message with one of two that name the svgz
            // file, depending on whether opening or writing failed.
            const bool written = WriteFileSafely(path, packed, [&path](const FileException&, bool opening) {
                ShowError((opening ? kMsgSvgzOpen : kMsgSvgzWrite).arg(path));
            });
            if (!written)
                return false;
        } else if (!WriteFileSafely(basePath + QStringLiteral(".svg"), text, true)) {
            return false;
        }
    }

    if (outputs.sampleHtml) {
        // The page lies next to the font files, so it refers to them by bare file name without a
        // folder. An output that was not chosen gets an empty name, which BuildWebFontSampleHtml
        // leaves out of the src list.
        const QString name = QFileInfo(basePath).fileName();
        const QString woffName = outputs.woff ? name + QStringLiteral(".woff") : QString();
        const QString eotName = outputs.eot ? name + QStringLiteral(".eot") : QString();
        const QString ttfName = outputs.trueType ? name + QStringLiteral(".ttf") : QString();
        const QString svgName = outputs.svgz  ? name + QStringLiteral(".svgz")
                                : outputs.svg ? name + QStringLiteral(".svg")
                                              : QString();
        if (!WriteWebFontSampleHtml(glyph.code, basePath + QStringLiteral(".html"), woffName, eotName, ttfName,
                                    svgName))
            return false;
    }
    return true;
}

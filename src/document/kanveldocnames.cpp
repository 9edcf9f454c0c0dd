// The name table's two conversions: the 22 name strings read from the name records
// when a font is opened, and the records rebuilt from the strings before a name
// table is written. Records the strings do not stand for are carried over as they
// are, so a save never drops a name the program does not edit.

#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "fontfile/opentypeids.h"
#include "platform/codepage932.h"
#include "platform/textfunctions.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// Longest string the program puts into one record, in UTF-16 units: its bytes then
// fit the record's 16-bit length in every encoding (at most two bytes a unit).
constexpr qsizetype kMaxNameUnits = 0x7FFF;

// The data version from which the name table may change its length in place.
constexpr double kResizableNameVersion = 12.4 - 1.0 / 65536.0;

// ---- Decoding ----

// A Windows record: UTF-16 big-endian, an odd last byte dropped, up to the first NUL.
QString DecodeUtf16BE(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// A Macintosh record, up to the first zero byte: Roman text by its own table,
// anything else (Japanese above all) through code page 932, strictly: bytes that do
// not decode give an empty string.
QString DecodeMacintosh(const QByteArray& bytes, uint16_t encodingID)
{
    const qsizetype end = bytes.indexOf('\0');
    const QByteArrayView text(bytes.constData(), end < 0 ? bytes.size() : end);
    if (encodingID == kMacEncodingRoman)
        return MacRomanToUnicode(text);
    return Cp932ToUnicode(text).value_or(QString());
}

// ---- Encoding ----

enum class NameEncoding { Utf16BE, MacRoman, Cp932 };

QString CutToRecordSize(const QString& text)
{
    if (text.size() <= kMaxNameUnits)
        return text;
    qsizetype n = kMaxNameUnits;
    if (text[n - 1].isHighSurrogate())
        --n;   // never split a surrogate pair
    return text.left(n);
}

QByteArray EncodeName(const QString& source, NameEncoding encoding)
{
    const QString text = CutToRecordSize(source);
    switch (encoding) {
    case NameEncoding::MacRoman: return UnicodeToMacRoman(text);
    case NameEncoding::Cp932: return UnicodeToCp932(text).bytes;
    case NameEncoding::Utf16BE: break;
    }
    QByteArray bytes;
    bytes.reserve(2 * text.size());
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

struct NameRecordWithText {
    sfnt_NameRecord record;
    QByteArray bytes;
};

// One group of a builder: records of one platform, encoding and language for the
// name IDs given, each from its string; empty strings make no record.
struct NameGroup {
    uint16_t platformID;
    uint16_t encodingID;
    uint16_t languageID;
    NameEncoding encoding;
};

struct IdString {
    uint16_t nameID;
    int stringIndex;
};

// The strings of name IDs 0 to 9, 16 and 17 in each language.
constexpr IdString kEnglishSet[] = {
    {kNameIDCopyright, kNameCopyrightEn},       {kNameIDFamily, kNameFamilyEn},
    {kNameIDSubfamily, kNameSubfamily},         {kNameIDUniqueID, kNameUniqueIdEn},
    {kNameIDFullName, kNameFullNameEn},         {kNameIDVersion, kNameVersion},
    {kNameIDPostScript, kNamePostScript},       {kNameIDTrademark, kNameTrademarkEn},
    {kNameIDManufacturer, kNameManufacturerEn}, {kNameIDDesigner, kNameDesignerEn},
    {kNameIDTypoFamily, kNameTypoFamilyEn},     {kNameIDTypoSubfamily, kNameTypoSubfamilyEn},
};
constexpr IdString kJapaneseSet[] = {
    {kNameIDCopyright, kNameCopyrightJa},       {kNameIDFamily, kNameFamilyJa},
    {kNameIDSubfamily, kNameSubfamily},         {kNameIDUniqueID, kNameUniqueIdJa},
    {kNameIDFullName, kNameFullNameJa},         {kNameIDVersion, kNameVersion},
    {kNameIDPostScript, kNamePostScript},       {kNameIDTrademark, kNameTrademarkJa},
    {kNameIDManufacturer, kNameManufacturerJa}, {kNameIDDesigner, kNameDesignerJa},
    {kNameIDTypoFamily, kNameTypoFamilyJa},     {kNameIDTypoSubfamily, kNameTypoSubfamilyJa},
};
// Macintosh groups stop at name ID 9.
constexpr size_t kMacintoshIdCount = 10;

void AddGroup(std::vector<NameRecordWithText>& out, const NameGroup& group, std::span<const IdString> ids,
              const std::array<QString, kNameStringCount>& strings)
{
    for (const IdString& id : ids) {
        const QString& text = strings[size_t(id.stringIndex)];
        if (text.isEmpty())
            continue;
        NameRecordWithText r;
        r.record.platformID = group.platformID;
        r.record.encodingID = group.encodingID;
        r.record.languageID = group.languageID;
        r.record.nameID = id.nameID;
        r.bytes = EncodeName(text, group.encoding);
        out.push_back(std::move(r));
    }
}

// Whether the 22 strings stand for a record: Macintosh English and Japanese,
// Windows 1033 and 1041, name IDs 0 to 9, 16 and 17 (the encoding is not looked at,
// as the lookup does not look at it).
bool IsManagedRecord(const sfnt_NameRecord& r)
{
    const bool language = (r.platformID == kPlatformMacintosh
                           && (r.languageID == kMacLanguageEnglish || r.languageID == kMacLanguageJapanese))
                          || (r.platformID == kPlatformWindows
                              && (r.languageID == kWindowsLanguageEnglish || r.languageID == kWindowsLanguageJapanese));
    const bool id = r.nameID <= kNameIDDesigner || r.nameID == kNameIDTypoFamily || r.nameID == kNameIDTypoSubfamily;
    return language && id;
}

} // namespace

// ---------------------------------------------------------------------------
// Reading

bool CKanvelDoc::GetNameString(uint16_t nameID, QString& japanese, QString& english, bool fallBackToEnglish) const
{
    japanese.clear();
    english.clear();
    const size_t count = std::min(m_name.nameRecords.size(), m_name.strings.size());
    // The last matching record wins.
    auto lookUp = [&](uint16_t platformID, uint16_t languageID, QString& out) {
        for (size_t i = 0; i < count; ++i) {
            const sfnt_NameRecord& r = m_name.nameRecords[i];
            if (r.platformID != platformID || r.languageID != languageID || r.nameID != nameID)
                continue;
            out = platformID == kPlatformWindows ? DecodeUtf16BE(m_name.strings[i])
                                                 : DecodeMacintosh(m_name.strings[i], r.encodingID);
        }
    };
    lookUp(kPlatformWindows, kWindowsLanguageJapanese, japanese);
    if (japanese.isEmpty())
        lookUp(kPlatformMacintosh, kMacLanguageJapanese, japanese);
    lookUp(kPlatformWindows, kWindowsLanguageEnglish, english);
    if (english.isEmpty())
        lookUp(kPlatformMacintosh, kMacLanguageEnglish, english);
    if (fallBackToEnglish && japanese.isEmpty())
        japanese = english;
    return !japanese.isEmpty();
}

void CKanvelDoc::ReadNameStrings()
{
    QString ja, en;
    auto pair = [&](uint16_t id, int jaIndex, int enIndex, bool fallBack = true) {
        GetNameString(id, ja, en, fallBack);
        m_strNames[size_t(jaIndex)] = ja;
        m_strNames[size_t(enIndex)] = en;
    };
    auto single = [&](uint16_t id, int index) {
        GetNameString(id, ja, en, true);
        m_strNames[size_t(index)] = ja;
    };
    pair(kNameIDFamily, kNameFamilyJa, kNameFamilyEn);
    GetNameString(kNameIDSubfamily, ja, en, true);
    // A subfamily written in Japanese would never match the style names compared
    // with it; the English one stands for it.
    m_strNames[kNameSubfamily] = IsAsciiString(ja) ? ja : en;
    pair(kNameIDTypoFamily, kNameTypoFamilyJa, kNameTypoFamilyEn);
    pair(kNameIDTypoSubfamily, kNameTypoSubfamilyJa, kNameTypoSubfamilyEn);
    pair(kNameIDUniqueID, kNameUniqueIdJa, kNameUniqueIdEn);
    pair(kNameIDFullName, kNameFullNameJa, kNameFullNameEn);
    single(kNameIDPostScript, kNamePostScript);
    pair(kNameIDCopyright, kNameCopyrightJa, kNameCopyrightEn);
    pair(kNameIDTrademark, kNameTrademarkJa, kNameTrademarkEn);
    single(kNameIDVersion, kNameVersion);
    pair(kNameIDManufacturer, kNameManufacturerJa, kNameManufacturerEn, false);
    pair(kNameIDDesigner, kNameDesignerJa, kNameDesignerEn, false);
    single(kNameIDLicense, kNameLicense);
}

// ---------------------------------------------------------------------------
// Rebuilding

void CKanvelDoc::RebuildNameTable(bool eudcMode)
{
    // Characters a PostScript name may not hold.
    QString& postScript = m_strNames[kNamePostScript];
    for (QChar& c : postScript) {
        if (QStringView(u" []{}()<>/%").contains(c))
            c = QLatin1Char('-');
    }
    // The licence (name ID 13) is not rebuilt from its string: its records are among
    // those carried over unchanged, so the string keeps showing what the font holds.
    BuildNameRecords(m_nFontKind, eudcMode);
}

void CKanvelDoc::BuildNameRecords(int32_t fontKind, bool eudcMode)
{
    if (fontKind == kFontKindWestern || fontKind == kFontKindSymbol)
        BuildNameRecordsEnglishOnly(fontKind == kFontKindSymbol);
    else if (eudcMode)
        BuildNameRecordsEudc();
    else
        BuildNameRecordsDefault();
}

namespace {

// Replaces the managed records of name by built (already in table order), keeps the
// others, sorts, and packs the strings behind the records.
void InstallNameRecords(sfnt_name& name, std::vector<NameRecordWithText> built)
{
    const size_t count = std::min(name.nameRecords.size(), name.strings.size());
    for (size_t i = 0; i < count; ++i) {
        const sfnt_NameRecord& r = name.nameRecords[i];
        if (IsManagedRecord(r) || r.languageID >= kFirstLanguageTagID)
            continue;
        NameRecordWithText kept{r, name.strings[i].left(r.length)};
        built.push_back(std::move(kept));
    }
    std::stable_sort(built.begin(), built.end(), [](const NameRecordWithText& a, const NameRecordWithText& b) {
        return std::tie(a.record.platformID, a.record.encodingID, a.record.languageID, a.record.nameID)
               < std::tie(b.record.platformID, b.record.encodingID, b.record.languageID, b.record.nameID);
    });
    // Records and strings are addressed by 16-bit offsets and lengths: names that do
    // not fit refuse the save, in words the save shows to the user.
    const QString tooLarge = QStringLiteral("name テーブルが 64 KB を超えます。");
    if (built.size() > (0xFFFF - 6) / 12)
        throw InvalidArgumentException(tooLarge);

    sfnt_name rebuilt;
    rebuilt.format = 0;
    rebuilt.count = uint16_t(built.size());
    rebuilt.stringOffset = uint16_t(6 + 12 * built.size());
    size_t offset = 0;
    for (NameRecordWithText& r : built) {
        if (offset > 0xFFFF)
            throw InvalidArgumentException(tooLarge);
        r.record.length = uint16_t(r.bytes.size());
        r.record.offset = uint16_t(offset);
        offset += size_t(r.bytes.size());
        rebuilt.nameRecords.push_back(r.record);
        rebuilt.strings.push_back(std::move(r.bytes));
    }
    name = std::move(rebuilt);
}

} // namespace

void CKanvelDoc::BuildNameRecordsDefault()
{
    std::vector<NameRecordWithText> built;
    const std::span<const IdString> english(kEnglishSet);
    const std::span<const IdString> japanese(kJapaneseSet);
    AddGroup(built, {kPlatformMacintosh, kMacEncodingRoman, kMacLanguageEnglish, NameEncoding::MacRoman},
             english.first(kMacintoshIdCount), m_strNames);
    AddGroup(built, {kPlatformMacintosh, kMacEncodingJapanese, kMacLanguageJapanese, NameEncoding::Cp932},
             japanese.first(kMacintoshIdCount), m_strNames);
    AddGroup(built, {kPlatformWindows, kWindowsEncodingUnicodeBmp, kWindowsLanguageEnglish, NameEncoding::Utf16BE},
             english, m_strNames);
    AddGroup(built, {kPlatformWindows, kWindowsEncodingUnicodeBmp, kWindowsLanguageJapanese, NameEncoding::Utf16BE},
             japanese, m_strNames);
    InstallNameRecords(m_name, std::move(built));
    UpdateNameTableLength();
}

void CKanvelDoc::BuildNameRecordsEnglishOnly(bool symbol)
{
    std::vector<NameRecordWithText> built;
    const std::span<const IdString> english(kEnglishSet);
    AddGroup(built, {kPlatformMacintosh, kMacEncodingRoman, kMacLanguageEnglish, NameEncoding::MacRoman},
             english.first(kMacintoshIdCount), m_strNames);
    AddGroup(built,
             {kPlatformWindows, symbol ? kWindowsEncodingSymbol : kWindowsEncodingUnicodeBmp, kWindowsLanguageEnglish,
              NameEncoding::Utf16BE},
             english, m_strNames);
    InstallNameRecords(m_name, std::move(built));
    UpdateNameTableLength();
}

void CKanvelDoc::BuildNameRecordsEudc()
{
    // A gaiji font carries placeholder names whatever the document's strings say.
    static const char* const kTexts[] = {"00", "EUDC", "Regular", "00", "EUDC", "00", "00", "00"};
    std::vector<NameRecordWithText> built;
    for (uint16_t id = 0; id < 8; ++id) {
        NameRecordWithText r;
        r.record.platformID = kPlatformWindows;
        r.record.encodingID = kWindowsEncodingUnicodeBmp;
        r.record.languageID = kWindowsLanguageJapanese;
        r.record.nameID = id;
        r.bytes = EncodeName(QString::fromLatin1(kTexts[id]), NameEncoding::Utf16BE);
        built.push_back(std::move(r));
    }
    InstallNameRecords(m_name, std::move(built));
    UpdateNameTableLength();
}

void CKanvelDoc::UpdateNameTableLength()
{
    // Fonts of older data versions keep the old length: their name table cannot
    // move (the save refuses a name table that would grow).
    if (!HasTable(kSlotName) || m_head.FontRevisionValue() < kResizableNameVersion)
        return;
    m_tableDirectory[size_t(SlotIndex(kSlotName))].length = uint32_t(m_name.SerializedSize());
}

void CKanvelDoc::SetStyleBitsFromSubfamily()
{
    const QString& subfamily = m_strNames[kNameSubfamily];
    m_os2.xAvgCharWidth = int16_t(CalcAvgCharWidth());
    // fsSelection: bit 0 italic, bit 5 bold, bit 6 regular; the whole field is replaced.
    if (subfamily == QLatin1String("Italic"))
        m_os2.fsSelection = 0x0001;
    else if (subfamily == QLatin1String("Bold"))
        m_os2.fsSelection = 0x0020;
    else if (subfamily == QLatin1String("Bold Italic"))
        m_os2.fsSelection = 0x0021;
    else
        m_os2.fsSelection = 0x0040;
    const bool bold = subfamily == QLatin1String("Bold") || subfamily == QLatin1String("Bold Italic");
    m_os2.usWeightClass = bold ? 700 : 400;
}

uint16_t CKanvelDoc::CalcAvgCharWidth() const
{
    if (CurrentDocumentFrame().IsEudcMode())
        return uint16_t(m_head.unitsPerEm / 2);
    const uint16_t numGlyphs = m_maxp.numGlyphs;
    // The mean of the advances over every glyph, zero widths counted or not.
    auto meanAdvance = [&](bool countZeros) {
        uint64_t sum = 0;
        uint32_t count = 0;
        for (uint32_t g = 0; g < numGlyphs; ++g) {
            const uint16_t width = GetAdvanceWidth(uint16_t(g));
            if (width == 0 && !countZeros)
                continue;
            sum += width;
            ++count;
        }
        return count == 0 ? uint16_t(0) : uint16_t(sum / count);
    };
    if (m_os2.version > 2)
        return meanAdvance(false);

    // The weights of the space and of 'a' to 'z' per thousand characters of text.
    constexpr uint32_t kSpaceWeight = 166;
    constexpr uint32_t kLetterWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6,  35, 20,
                                             56, 56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2};
    auto advanceOf = [&](uint32_t code) -> std::optional<uint32_t> {
        if (!HasGlyphForCode(code, 0, kCodeTypeUnicode))
            return std::nullopt;
        const uint16_t glyph = FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        return glyph < numGlyphs ? std::optional<uint32_t>(GetAdvanceWidth(glyph)) : std::nullopt;
    };
    uint64_t sum = kSpaceWeight * advanceOf(u' ').value_or(0);
    bool allLetters = true;
    for (uint32_t i = 0; i < 26; ++i) {
        const std::optional<uint32_t> width = advanceOf(u'a' + i);
        if (!width)
            allLetters = false;
        else
            sum += kLetterWeights[i] * *width;
    }
    if (allLetters)
        return uint16_t(sum / 1000);
    if (m_nFontKind == kFontKindWestern)
        return meanAdvance(true);
    if (m_nFontKind == kFontKindSymbol)
        return meanAdvance(false);
    return uint16_t(m_head.unitsPerEm / 2);
}

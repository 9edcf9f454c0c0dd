// The name table: the 22 name strings read from the records, the records rebuilt
// from the strings (Windows records straight from UTF-16, code page 932 only for the
// Macintosh Japanese ones, records the strings do not stand for carried over), and
// the style fields taken from the subfamily.

#include "fontwritechecks.h"
#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "platform/codepage932.h"
#include "require.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The tests move names between two forms held by CKanvelDoc: the raw records in m_name and the
// editable strings in m_strNames. SetRecords or direct assignment fills one side, ReadNameStrings
// goes from records to strings, RebuildNameTable goes back, and Find picks out a resulting record
// by its full key. In m_name, nameRecords and strings are parallel, so index i in one belongs to
// index i in the other. A rebuild also consults the records already present, which is why tests of
// carried-over records read the strings first.
struct Rec {
    uint16_t platformID, encodingID, languageID, nameID;
    QByteArray bytes;
};

// Name strings on the Windows platform are big-endian UTF-16 without a byte order mark, so A
// becomes 00 41. Surrogates pass through as two units: 𠀋 (U+2000B) becomes D8 40 DC 0B.
QByteArray Utf16(const QString& s)
{
    QByteArray b;
    for (const QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

// Replaces the whole name table, laying the strings end to end in record order. Only the table is
// touched; m_strNames stays as it was until ReadNameStrings is called.
void SetRecords(CKanvelDoc& doc, const std::vector<Rec>& records)
{
    doc.m_name = {};
    doc.m_name.count = uint16_t(records.size());
    // The string area follows a 6-byte header and 12 bytes for each record, so two records put it
    // at 6 + 24 = 30.
    doc.m_name.stringOffset = uint16_t(6 + 12 * records.size());
    uint16_t offset = 0;
    for (const Rec& r : records) {
        doc.m_name.nameRecords.push_back({r.platformID, r.encodingID, r.languageID, r.nameID, uint16_t(r.bytes.size()), offset});
        doc.m_name.strings.push_back(r.bytes);
        offset = uint16_t(offset + r.bytes.size());
    }
}

// The record of (platform, encoding, language, ID); null when there is none.
const QByteArray* Find(const CKanvelDoc& doc, uint16_t p, uint16_t e, uint16_t l, uint16_t id)
{
    // The first match wins. The pointer returned refers into the document's own strings, so it
    // must be used before the next rebuild or SetRecords.
    for (size_t i = 0; i < doc.m_name.nameRecords.size(); ++i) {
        const sfnt_NameRecord& r = doc.m_name.nameRecords[i];
        if (r.platformID == p && r.encodingID == e && r.languageID == l && r.nameID == id)
            return &doc.m_name.strings[i];
    }
    return nullptr;
}

void FillAllStrings(CKanvelDoc& doc)
{
    // Every slot gets a different text, so a string landing in the wrong record is noticed. The
    // two slots set afterwards need realistic values: the subfamily is a style name, and the
    // PostScript name must hold nothing that a rebuild would replace.
    for (int i = 0; i < kNameStringCount; ++i)
        doc.m_strNames[size_t(i)] = QStringLiteral("S%1").arg(i);
    doc.m_strNames[kNameSubfamily] = QStringLiteral("Regular");
    doc.m_strNames[kNamePostScript] = QStringLiteral("Kanvel-Regular");
}

// ---------------------------------------------------------------------------
// Reading

TEST(NameStrings, EnglishOnlyFontFallsBackExceptForMakersAndDesigners)
{
    CKanvelDoc doc;
    std::vector<Rec> records;
    // Each text carries its own name ID, so en8 in a field shows that it was read from record 8.
    for (uint16_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 17})
        records.push_back({3, 1, 1033, id, Utf16(QStringLiteral("en%1").arg(id))});
    SetRecords(doc, records);
    doc.ReadNameStrings();
    EXPECT_EQ(doc.m_strNames[kNameFamilyJa], QStringLiteral("en1"));
    EXPECT_EQ(doc.m_strNames[kNameFamilyEn], QStringLiteral("en1"));
    EXPECT_EQ(doc.m_strNames[kNameTypoSubfamilyJa], QStringLiteral("en17"));
    EXPECT_EQ(doc.m_strNames[kNameCopyrightJa], QStringLiteral("en0"));
    EXPECT_EQ(doc.m_strNames[kNameLicense], QStringLiteral("en13"));
    EXPECT_EQ(doc.m_strNames[kNameManufacturerEn], QStringLiteral("en8"));
    EXPECT_TRUE(doc.m_strNames[kNameManufacturerJa].isEmpty());
    EXPECT_TRUE(doc.m_strNames[kNameDesignerJa].isEmpty());
}

// There is a single subfamily field for both languages, and only an English record may fill it.
TEST(NameStrings, SubfamilyInJapaneseGivesWayToTheEnglishOne)
{
    CKanvelDoc doc;
    SetRecords(doc, {{3, 1, 1033, 2, Utf16(QStringLiteral("Regular"))}, {3, 1, 1041, 2, Utf16(QStringLiteral("標準"))}});
    doc.ReadNameStrings();
    EXPECT_EQ(doc.m_strNames[kNameSubfamily], QStringLiteral("Regular"));
    // The same document is used again, so the empty result also shows that a read clears the
    // earlier Regular.
    SetRecords(doc, {{3, 1, 1041, 2, Utf16(QStringLiteral("標準"))}});
    doc.ReadNameStrings();
    EXPECT_TRUE(doc.m_strNames[kNameSubfamily].isEmpty());
}

TEST(NameStrings, LookupIgnoresTheEncodingAndTakesTheLastRecord)
{
    CKanvelDoc doc;
    // Both records for ID 1 are Windows Japanese and differ only in encoding, 1 against 10. The
    // later one is expected, so the encoding plays no part in the match.
    SetRecords(doc, {{3, 1, 1041, 1, Utf16(QStringLiteral("一"))}, {3, 10, 1041, 1, Utf16(QStringLiteral("二"))},
                     {3, 1, 1033, 4, Utf16(QStringLiteral("Full"))}});
    QString ja, en;
    EXPECT_TRUE(doc.GetNameString(1, ja, en, false));
    EXPECT_EQ(ja, QStringLiteral("二"));
    EXPECT_TRUE(en.isEmpty());
    // ID 4 exists only in English. Without the fallback flag the lookup reports false; with it the
    // English text is delivered as the Japanese one.
    EXPECT_FALSE(doc.GetNameString(4, ja, en, false));
    EXPECT_TRUE(doc.GetNameString(4, ja, en, true));
    EXPECT_EQ(ja, QStringLiteral("Full"));
}

TEST(NameStrings, MacintoshRecordsDecodeByTheirEncoding)
{
    CKanvelDoc doc;
    // Shift-JIS for Japanese, Macintosh Roman for English (0xA9 is the copyright sign);
    // text ends at a zero byte; an odd Windows string drops its last byte.
    SetRecords(doc, {{1, 0, 0, 0, QByteArray("\xA9 2024\0junk", 11)},
                     {1, 1, 11, 1, QByteArray("\x83\x4A\x83\x93")},
                     {3, 1, 1033, 4, QByteArray("\0A\0B\0", 5)},
                     {1, 1, 11, 3, QByteArray("\x81")}});   // a lone lead byte: not decodable
    doc.ReadNameStrings();
    // The record is 11 bytes long, and its length is passed explicitly because a plain C string
    // would end at the zero. Decoding stops there, so junk does not appear.
    EXPECT_EQ(doc.m_strNames[kNameCopyrightEn], QStringLiteral("© 2024"));
    EXPECT_EQ(doc.m_strNames[kNameFamilyJa], QStringLiteral("カン"));
    // The five bytes 00 41 00 42 00 make two whole units, A and B, and the unpaired fifth is
    // ignored.
    EXPECT_EQ(doc.m_strNames[kNameFullNameEn], QStringLiteral("AB"));
    // Undecodable bytes leave the field empty instead of putting a substitute character in it.
    EXPECT_TRUE(doc.m_strNames[kNameUniqueIdJa].isEmpty());
}

// Two ways in which names would be damaged if every Macintosh record went through
// code page 932 and every name through a 512-byte conversion buffer, each beside
// what the program does instead.
TEST(NameStrings, MacintoshRomanAndLongNamesSurviveARebuild)
{
    // A Roman record holding the copyright sign (0xA9): code page 932 reads that
    // byte as a half-width katakana.
    {
        const QByteArray bytes("\xA9 2024 Caf\x8E");
        // Only the start is compared, because the final 0x8E is a lead byte in code page 932 with
        // nothing after it.
        EXPECT_TRUE(Cp932ToUnicodeLossy(bytes).startsWith(QStringLiteral("ｩ 2024 Caf")));
        CKanvelDoc doc;
        SetRecords(doc, {{1, 0, 0, 0, bytes}});
        doc.ReadNameStrings();
        EXPECT_EQ(doc.m_strNames[kNameCopyrightEn], QStringLiteral("© 2024 Café"));
        // Written back through code page 932 the accent would become '?'; as Roman
        // text it is kept.
        EXPECT_EQ(UnicodeToCp932(QStringLiteral("© 2024 Café")).bytes, QByteArray("? 2024 Caf?"));
        doc.RebuildNameTable(false);
        // Comparing with the original bytes shows that reading and rebuilding are exact inverses
        // for this Roman text.
        EXPECT_EQ(*Find(doc, 1, 0, 0, 0), bytes);
    }
    // A Japanese name of 300 characters is 600 bytes in code page 932: a 512-byte
    // buffer would keep 255 of them. Every record keeps it whole.
    {
        // The character takes two bytes in code page 932 as well as in UTF-16, so both Japanese
        // records are 600 bytes long.
        const QString longName = QString(300, QChar(0x5B57));   // 字
        ASSERT_GT(UnicodeToCp932(longName).bytes.size(), 511);
        CKanvelDoc doc;
        doc.m_strNames[kNameFullNameJa] = longName;
        doc.m_strNames[kNameFullNameEn] = QStringLiteral("Long");
        doc.RebuildNameTable(false);
        EXPECT_EQ(*Find(doc, 3, 1, 1041, 4), Utf16(longName));
        EXPECT_EQ(*Find(doc, 1, 1, 11, 4), UnicodeToCp932(longName).bytes);
        // The field is emptied first, so that the long name found afterwards can only have come
        // from the records.
        doc.m_strNames[kNameFullNameJa].clear();
        doc.ReadNameStrings();
        EXPECT_EQ(doc.m_strNames[kNameFullNameJa], longName);
    }
}

// ---------------------------------------------------------------------------
// Rebuilding

TEST(NameRebuild, GaijiFontsGetEightPlaceholderRecords)
{
    CKanvelDoc doc;
    // The added table is a valid but empty one: format 0, no records, and a string area starting
    // right after the 6-byte header.
    const std::vector<testfont::Table> tables = [] {
        auto t = testfont::MinimalFont(3);
        t.push_back({testfont::Tag("name"), {0, 0, 0, 0, 0, 6}});
        return t;
    }();
    // ReadFontImage returns an error text, and an empty string means success.
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(testfont::BuildSfnt(tables)), 0, false), QString());
    FillAllStrings(doc);
    // Taken before the rebuild, since the directory entry is compared with its earlier value
    // below.
    const uint32_t oldLength = doc.TableRecord(kSlotName).length;

    doc.RebuildNameTable(true);
    ASSERT_EQ(doc.m_name.nameRecords.size(), 8u);
    EXPECT_EQ(doc.m_name.stringOffset, 102);
    // Lengths are in bytes, two for each character, so Regular takes 14. An offset is the sum of
    // the lengths before it: 4 + 8 = 12, then 12 + 14 = 26. The last string ends at 46 + 4 = 50.
    const uint16_t lengths[] = {4, 8, 14, 4, 8, 4, 4, 4};
    const uint16_t offsets[] = {0, 4, 12, 26, 30, 38, 42, 46};
    for (size_t i = 0; i < 8; ++i) {
        const sfnt_NameRecord& r = doc.m_name.nameRecords[i];
        EXPECT_EQ(std::tie(r.platformID, r.encodingID, r.languageID, r.nameID),
                  std::make_tuple(uint16_t(3), uint16_t(1), uint16_t(1041), uint16_t(i)));
        EXPECT_EQ(r.length, lengths[i]);
        EXPECT_EQ(r.offset, offsets[i]);
    }
    EXPECT_EQ(doc.m_name.strings[2], Utf16(QStringLiteral("Regular")));
    // The 102 bytes up to the string area and the 50 bytes of strings make 152.
    EXPECT_EQ(doc.m_name.SerializedSize(), 152u);
    EXPECT_EQ(doc.TableRecord(kSlotName).length, oldLength);   // font revision 1.0: the length stays

    // fontRevision is a 16.16 fixed-point number: 0x000C is 12 and 0x6666 / 65536 is about 0.4.
    // With this revision the directory entry does take the new length.
    doc.m_head.fontRevision = 0x000C6666;   // 12.4
    doc.RebuildNameTable(true);
    EXPECT_EQ(doc.TableRecord(kSlotName).length, 152u);
}

// Each forbidden character, the space included, becomes one hyphen, and neighbours are not merged:
// the bracket and space after W3 give two. The cleaned name is stored back in m_strNames as well.
TEST(NameRebuild, PostScriptNameLosesForbiddenCharacters)
{
    CKanvelDoc doc;
    doc.m_strNames[kNamePostScript] = QStringLiteral("My Font [W3] 100%{x}(y)<z>/");
    doc.RebuildNameTable(false);
    EXPECT_EQ(doc.m_strNames[kNamePostScript], QStringLiteral("My-Font--W3--100--x--y--z--"));
}

TEST(NameRebuild, JapaneseFontGetsMacintoshAndWindowsRecordsInBothLanguages)
{
    CKanvelDoc doc;
    FillAllStrings(doc);
    doc.RebuildNameTable(false);
    // A Macintosh group holds IDs 0 to 9, which is 10 records, and a Windows group adds 16 and 17
    // to make 12. Each platform has one group for each language. FillAllStrings also sets the
    // licence string, but that alone creates no record.
    ASSERT_EQ(doc.m_name.nameRecords.size(), 44u);   // 10 + 10 + 12 + 12, no licence record
    for (size_t i = 1; i < doc.m_name.nameRecords.size(); ++i) {
        const sfnt_NameRecord& a = doc.m_name.nameRecords[i - 1];
        const sfnt_NameRecord& b = doc.m_name.nameRecords[i];
        // The format wants records sorted by platform, encoding, language and name ID. The strict
        // comparison also rules out two records with the same key.
        EXPECT_LT(std::tie(a.platformID, a.encodingID, a.languageID, a.nameID),
                  std::tie(b.platformID, b.encodingID, b.languageID, b.nameID));
        // Strings must follow one another without gaps or sharing.
        EXPECT_EQ(b.offset, a.offset + a.length);
    }
    EXPECT_EQ(doc.m_name.stringOffset, 6 + 12 * 44);
    ASSERT_NE(Find(doc, 3, 1, 1041, 17), nullptr);
    EXPECT_EQ(*Find(doc, 3, 1, 1041, 17), Utf16(doc.m_strNames[kNameTypoSubfamilyJa]));
    EXPECT_EQ(*Find(doc, 1, 1, 11, 9), QByteArray("S20"));
    EXPECT_EQ(Find(doc, 1, 0, 0, 16), nullptr);   // Macintosh groups end at ID 9
}

TEST(NameRebuild, WesternAndSymbolFontsGetEnglishRecordsOnly)
{
    CKanvelDoc doc;
    FillAllStrings(doc);
    // An empty string produces no record, so the English trademark drops out of both groups: 10 -
    // 1 = 9 and 12 - 1 = 11.
    doc.m_strNames[kNameTrademarkEn].clear();
    doc.m_nFontKind = 1;
    doc.RebuildNameTable(false);
    EXPECT_EQ(doc.m_name.nameRecords.size(), 9u + 11u);
    EXPECT_EQ(Find(doc, 1, 0, 0, 7), nullptr);
    EXPECT_EQ(Find(doc, 3, 1, 1033, 7), nullptr);
    // The Japanese strings are filled in too, so it is the font kind that keeps them out, not a
    // lack of text.
    EXPECT_EQ(Find(doc, 3, 1, 1041, 1), nullptr);
    // Kind 2 writes its Windows records with encoding 0. The rebuild runs on the table left by
    // kind 1, so the checks also show that the old encoding 1 record is replaced and not carried
    // over.
    doc.m_nFontKind = 2;
    doc.RebuildNameTable(false);
    EXPECT_NE(Find(doc, 3, 0, 1033, 1), nullptr);
    EXPECT_EQ(Find(doc, 3, 1, 1033, 1), nullptr);
}

// The sample mixes characters that the encodings treat differently. 𠀋 is two UTF-16 units but
// becomes a single question mark in the Macintosh records, and 字 is lost only in the Roman one.
TEST(NameRebuild, CharactersOutsideCodePage932SurviveInWindowsRecords)
{
    CKanvelDoc doc;
    const QString family = QStringLiteral("Café ™ © 𠀋 字");
    doc.m_strNames[kNameFamilyJa] = family;
    doc.m_strNames[kNameFamilyEn] = family;
    doc.RebuildNameTable(false);
    EXPECT_EQ(*Find(doc, 3, 1, 1041, 1), Utf16(family));
    EXPECT_EQ(*Find(doc, 3, 1, 1033, 1), Utf16(family));
    // Macintosh Japanese: code page 932, characters it lacks become '?'.
    EXPECT_EQ(*Find(doc, 1, 1, 11, 1), QByteArray("Caf? ? ? ? \x8E\x9A"));
    // Macintosh Roman has é, ™ and ©.
    EXPECT_EQ(*Find(doc, 1, 0, 0, 1), QByteArray("Caf\x8E \xAA \xA9 ? ?"));

    // And they read back.
    doc.ReadNameStrings();
    // The Macintosh Japanese record now holds question marks, so getting the full text back means
    // that the Windows record takes precedence on reading.
    EXPECT_EQ(doc.m_strNames[kNameFamilyJa], family);
    EXPECT_EQ(doc.m_strNames[kNameFamilyEn], family);

    // No conversion buffer limits a name: 20000 characters are kept whole. Names the
    // table's 16-bit offsets cannot address are refused, the records left as they were.
    doc.m_strNames[kNameCopyrightEn] = QString(20000, QLatin1Char('c'));
    doc.RebuildNameTable(false);
    EXPECT_EQ(Find(doc, 3, 1, 1033, 0)->size(), 40000);
    const std::vector<sfnt_NameRecord> kept = doc.m_name.nameRecords;
    // At 40000 characters the Windows string alone would need 80000 bytes, more than a 16-bit
    // length or offset can express.
    doc.m_strNames[kNameCopyrightEn] = QString(40000, QLatin1Char('c'));
    EXPECT_THROW(doc.RebuildNameTable(false), InvalidArgumentException);
    EXPECT_EQ(doc.m_name.nameRecords.size(), kept.size());
}

TEST(NameRebuild, RecordsTheStringsDoNotStandForAreCarriedOver)
{
    CKanvelDoc doc;
    SetRecords(doc, {{0, 3, 0, 1, Utf16(QStringLiteral("unicode platform"))},
                     {1, 0, 0, 13, QByteArray("mac licence")},
                     {3, 1, 1033, 1, Utf16(QStringLiteral("Old Family"))},
                     {3, 1, 1033, 13, Utf16(QStringLiteral("licence"))},
                     {3, 1, 1033, 14, Utf16(QStringLiteral("https://example.org/licence"))},
                     {3, 1, 1033, 18, Utf16(QStringLiteral("compatible"))},
                     {3, 1, 1033, 256, Utf16(QStringLiteral("feature name"))},
                     {3, 1, 1041, 1, Utf16(QStringLiteral("旧名"))},
                     {3, 1, 2052, 1, Utf16(QStringLiteral("中文名"))},
                     {3, 1, 0x8000, 1, Utf16(QStringLiteral("tagged"))}});
    // The strings must be read before rebuilding, because English and Japanese records covered by
    // the strings are rewritten from them.
    doc.ReadNameStrings();
    EXPECT_EQ(doc.m_strNames[kNameLicense], QStringLiteral("licence"));
    doc.m_strNames[kNameFamilyJa] = QStringLiteral("新名");
    doc.m_strNames[kNameFamilyEn] = QStringLiteral("New Family");
    doc.RebuildNameTable(false);

    // The two family records come from the edited strings. Those checked next are kept because
    // their platform, language or name ID is not one that the strings stand for.
    EXPECT_EQ(*Find(doc, 3, 1, 1033, 1), Utf16(QStringLiteral("New Family")));
    EXPECT_EQ(*Find(doc, 3, 1, 1041, 1), Utf16(QStringLiteral("新名")));
    EXPECT_EQ(*Find(doc, 0, 3, 0, 1), Utf16(QStringLiteral("unicode platform")));
    EXPECT_EQ(*Find(doc, 1, 0, 0, 13), QByteArray("mac licence"));
    EXPECT_EQ(*Find(doc, 3, 1, 1033, 13), Utf16(QStringLiteral("licence")));
    EXPECT_EQ(*Find(doc, 3, 1, 1033, 14), Utf16(QStringLiteral("https://example.org/licence")));
    EXPECT_EQ(*Find(doc, 3, 1, 1033, 18), Utf16(QStringLiteral("compatible")));
    EXPECT_EQ(*Find(doc, 3, 1, 1033, 256), Utf16(QStringLiteral("feature name")));
    EXPECT_EQ(*Find(doc, 3, 1, 2052, 1), Utf16(QStringLiteral("中文名")));
    EXPECT_EQ(Find(doc, 3, 1, 0x8000, 1), nullptr);   // a language tag a format-0 table cannot have
    EXPECT_EQ(doc.m_strNames[kNameLicense], QStringLiteral("licence"));

    // Written and read again: the same strings and records.
    BinaryWriter out;
    // Comparing the string lists after parsing checks order as well as content, since strings are
    // stored in record order.
    doc.m_name.Serialize(out);
    const std::vector<uint8_t> bytes = out.release();
    CKanvelDoc again;
    again.m_name = sfnt_name::Parse(BinaryReader(bytes));
    EXPECT_EQ(again.m_name.strings, doc.m_name.strings);
    again.ReadNameStrings();
    EXPECT_EQ(again.m_strNames, doc.m_strNames);
}

TEST(NameRebuild, FontToolsReadsTheRebuiltNames)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools not installed";
    std::vector<testfont::Table> tables = testfont::MinimalFont(3);
    tables.push_back({testfont::Tag("name"), {0, 0, 0, 0, 0, 6}});
    // Puts in a version 3.0 post table, which is the 32-byte header alone (4 + 28) and carries no
    // glyph names.
    testfont::SetTable(tables, testfont::Tag("post"), [] {
        BinaryWriter w;
        w.u32(0x00030000);
        w.zeros(28);
        return w.release();
    }());
    const testfont::Bytes font = testfont::BuildSfnt(tables);
    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(font), 0, false), QString());
    FillAllStrings(doc);
    doc.m_strNames[kNameFamilyJa] = QStringLiteral("カンヴェル明朝 𠀋");
    doc.m_strNames[kNameCopyrightEn] = QStringLiteral("© Kanvel, Ünïcode");
    doc.RebuildNameTable(false);
    // Only the name table is handed over as a replacement; the rest of the image is built from the
    // source font.
    const SfntImage image = doc.BuildFontImage(BinaryReader(font), {{TagBytes(testfont::Tag("name")), doc.SerializeTable(kSlotName)}});
    const QJsonObject check =
        fontwrite::RunFontTools({QStringLiteral("font"), fontwrite::WriteTempFile(image.bytes)}).object();
    // The comparisons in the loop run only for records that turn up, so a missing one would go
    // unnoticed without this count.
    int found = 0;
    for (const QJsonValue& v : check[QStringLiteral("names")].toArray()) {
        const QJsonObject n = v.toObject();
        // The key is platform, language and name ID, in that order, and leaves out the encoding.
        const auto key = std::make_tuple(n[QStringLiteral("platformID")].toInt(), n[QStringLiteral("languageID")].toInt(),
                                         n[QStringLiteral("nameID")].toInt());
        const QString text = n[QStringLiteral("text")].toString();
        if (key == std::make_tuple(3, 1041, 1)) {
            EXPECT_EQ(text, doc.m_strNames[kNameFamilyJa]);
            ++found;
        } else if (key == std::make_tuple(3, 1033, 0)) {
            EXPECT_EQ(text, doc.m_strNames[kNameCopyrightEn]);
            ++found;
        } else if (key == std::make_tuple(1, 0, 0)) {
            EXPECT_EQ(text, doc.m_strNames[kNameCopyrightEn]);   // Macintosh Roman has ©, Ü and ï
            ++found;
        }
    }
    EXPECT_EQ(found, 3);
}

// In fsSelection bit 0 (1) is italic, bit 5 (32) bold and bit 6 (64) regular, so Bold Italic gives
// 1 + 32 = 33. The match is case-sensitive: lower-case bold is treated as a regular style with
// weight 400.
TEST(NameRebuild, StyleFieldsFollowTheSubfamilyExactly)
{
    struct Case {
        const char* subfamily;
        uint16_t fsSelection, weight;
    };
    for (const Case c : {Case{"Italic", 1, 400}, Case{"Bold", 32, 700}, Case{"Bold Italic", 33, 700},
                         Case{"bold", 64, 400}, Case{"Regular", 64, 400}}) {
        SCOPED_TRACE(c.subfamily);
        CKanvelDoc doc;
        // All bits start set, so the exact values expected below prove that the others are cleared
        // and not merely that the right ones are added.
        doc.m_os2.fsSelection = 0xFFFF;
        doc.m_strNames[kNameSubfamily] = QString::fromLatin1(c.subfamily);
        doc.SetStyleBitsFromSubfamily();
        EXPECT_EQ(doc.m_os2.fsSelection, c.fsSelection);
        EXPECT_EQ(doc.m_os2.usWeightClass, c.weight);
    }
}

} // namespace

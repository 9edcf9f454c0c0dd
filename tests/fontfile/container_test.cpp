// The sfnt container: file kind, collection header, offset table, directory and
// slots, and the refusals of a font whose container or tables are damaged.

#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"

#include <gtest/gtest.h>

using namespace testfont;

namespace {

} // namespace

TEST(SfntContainer, FileKindComesFromTheFirstFourBytes)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool isFont;
        bool isCollection;
    };
    const Case cases[] = {
        {"version 1.0", {0x00, 0x01, 0x00, 0x00, 0, 0}, true, false},
        {"'true'", {'t', 'r', 'u', 'e'}, true, false},
        {"'ttcf'", {'t', 't', 'c', 'f', 0}, true, true},
        {"'OTTO'", {'O', 'T', 'T', 'O', 0, 0}, false, false},
        {"anything else", {'w', 'O', 'F', 'F'}, false, false},
        {"three bytes", {0x00, 0x01, 0x00}, false, false},
        {"empty", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        doc.DetectFontFileKind(Reader(c.bytes));
        EXPECT_EQ(doc.m_bIsFont, c.isFont ? 1 : 0);
        EXPECT_EQ(doc.m_bIsCollection, c.isCollection ? 1 : 0);
    }
}

TEST(SfntContainer, DirectoryFillsSlotsInFileOrder)
{
    std::vector<Table> tables = MinimalFont();
    tables.push_back({Tag("zzzz"), Bytes(8, 1)});      // unknown: kept without a slot
    tables.push_back({Tag("cvt "), Bytes(4, 0)});      // tag with a trailing blank
    tables.push_back({Tag("glyf"), Bytes(12, 0)});     // glyf twice: the later record wins
    const Bytes font = BuildSfnt(tables);

    CKanvelDoc doc;
    EXPECT_EQ(doc.ReadFontImage(Reader(font), 0, false), QString());
    EXPECT_EQ(doc.m_offsetTable.numTables, tables.size());
    EXPECT_EQ(doc.SlotIndex(kSlotGlyf), int(tables.size()) - 1);
    EXPECT_EQ(doc.SlotIndex(kSlotCvt), int(tables.size()) - 2);
    EXPECT_EQ(doc.SlotIndex(kSlotCmap), 0);
    EXPECT_EQ(doc.SlotIndex(kSlotMaxp), 6);
    for (TableSlot absent : {kSlotDSIG, kSlotCFF, kSlotGPOS, kSlotOS2, kSlotVhea, kSlotGSUB})
        EXPECT_EQ(doc.SlotIndex(absent), -1) << TagToString(kSlotTags[absent]).toStdString();
    const sfnt_TableRecord& unknown = doc.m_tableDirectory[7];
    EXPECT_EQ(unknown.TagValue(), Tag("zzzz"));
    EXPECT_EQ(unknown.length, 8u);
    const sfnt_TableRecord& cvt = doc.m_tableDirectory[8];
    EXPECT_EQ(std::string(cvt.tag.begin(), cvt.tag.end()), "cvt ");
}

TEST(SfntContainer, MoreThanFortyTablesAreCutAndRefused)
{
    std::vector<Table> tables = MinimalFont();
    for (int i = 0; tables.size() < 50; ++i)
        tables.push_back({MakeTag('x', char('a' + i / 26), char('a' + i % 26), 'x'), Bytes(4, 0)});
    const Bytes font = BuildSfnt(tables);

    CKanvelDoc doc;
    const BinaryReader file = Reader(font);
    doc.DetectFontFileKind(file);
    doc.ReadOffsetTable(file);
    EXPECT_EQ(doc.m_offsetTable.numTables, 40);
    EXPECT_EQ(doc.m_nTablesInFile, 50u);
    EXPECT_EQ(doc.ReadTableDirectory(file), 40);
    EXPECT_EQ(doc.m_tableDirectory[39].TagValue(), tables[39].tag);
    // Saving would drop the ten tables the directory copy has no room for.
    EXPECT_EQ(doc.CheckTableDirectory(file), fontmsg::UnsupportedFormat());
}

TEST(SfntContainer, TablesMustLieInsideTheFile)
{
    const std::vector<Table> tables = MinimalFont();
    const Bytes font = BuildSfnt(tables);
    const size_t last = tables.size() - 1;   // maxp, the last table: nothing pads after it
    const size_t lengthField = DirectoryRecordAt(last) + 12;
    const size_t offsetField = DirectoryRecordAt(last) + 8;
    const uint32_t endOffset = GetU32(font, offsetField) + GetU32(font, lengthField);
    ASSERT_EQ(endOffset, font.size());

    struct Case {
        const char* what;
        uint32_t offset;
        uint32_t length;
        bool inside;
    };
    const uint32_t offset = GetU32(font, offsetField);
    const uint32_t length = GetU32(font, lengthField);
    const Case cases[] = {
        {"ending at the end", offset, length, true},
        {"one byte beyond", offset, length + 1, false},
        {"offset past the end", uint32_t(font.size() + 4), 0, false},
        {"offset + length wraps 32 bits", 0xFFFFFFF0u, 0x20, false},
        {"length wraps to a small end", offset, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes changed = font;
        PutU32(changed, offsetField, c.offset);
        PutU32(changed, lengthField, c.length);
        CKanvelDoc doc;
        const BinaryReader file = Reader(changed);
        doc.DetectFontFileKind(file);
        doc.ReadOffsetTable(file);
        doc.ReadTableDirectory(file);
        EXPECT_EQ(doc.AreTablesInsideFile(file), c.inside);
        EXPECT_EQ(doc.ReadFontImage(file, 0, false), c.inside ? QString() : fontmsg::FileMayBeBroken());
    }
}

TEST(SfntContainer, CollectionMemberIsChosenByIndex)
{
    std::vector<Table> first = MinimalFont(3);
    std::vector<Table> second = MinimalFont(5);
    const Bytes ttc = BuildCollection({first, second});

    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(Reader(ttc), 1, false), QString());
    EXPECT_EQ(doc.m_bIsCollection, 1);
    EXPECT_EQ(doc.m_ttcHeader.numFonts, 2u);
    EXPECT_EQ(doc.m_nChosenFont, 1);
    EXPECT_EQ(doc.m_maxp.numGlyphs, 5);
    // Table offsets count from the start of the file, also in a member.
    EXPECT_GT(doc.TableRecord(kSlotMaxp).offset, doc.m_ttcHeader.offsets[1]);

    // An index equal to numFonts (or negative) becomes 0.
    for (int member : {2, -1}) {
        CKanvelDoc other;
        ASSERT_EQ(other.ReadFontImage(Reader(ttc), member, false), QString());
        EXPECT_EQ(other.m_nChosenFont, 0);
        EXPECT_EQ(other.m_maxp.numGlyphs, 3);
    }
}

TEST(SfntContainer, RefusalsHaveTheirMessages)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool eudc;
        QString message;
    };
    std::vector<Table> noGlyf = MinimalFont();
    RemoveTable(noGlyf, Tag("glyf"));
    std::vector<Table> cff = noGlyf;
    cff.push_back({Tag("CFF "), Bytes(8, 0)});
    std::vector<Table> noHmtx = MinimalFont();
    RemoveTable(noHmtx, Tag("hmtx"));
    const Bytes otto = BuildSfnt(cff, kTagOtto);

    const Case cases[] = {
        {"not a font", {'a', 'b', 'c', 'd', 'e'}, false, fontmsg::NotTrueType()},
        {"empty file", {}, false, fontmsg::NotTrueType()},
        {"'OTTO' outside gaiji mode", otto, false, fontmsg::NotTrueType()},
        {"'OTTO' in gaiji mode", otto, true, fontmsg::GaijiIsPostScript()},
        {"not a font in gaiji mode", {'a', 'b', 'c', 'd'}, true, fontmsg::GaijiNotTrueType()},
        {"TrueType signature with CFF and no glyf", BuildSfnt(cff), false, fontmsg::PostScriptOpenType()},
        {"no glyf", BuildSfnt(noGlyf), false, fontmsg::NotTrueType()},
        {"no hmtx", BuildSfnt(noHmtx), false, fontmsg::NotValidFontFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        EXPECT_EQ(doc.ReadFontImage(Reader(c.bytes), 0, c.eudc), c.message);
    }
}

// Damaged containers and tables: every one is refused as broken, none is read past
// its table, none allocates what a count claims before checking it, none hangs.
TEST(SfntContainer, DamagedFontsAreRefused)
{
    const std::vector<Table> tables = MinimalFont();
    const Bytes font = BuildSfnt(tables);
    auto tableAt = [&](const char (&tag)[5]) { return TableOffset(font, tables, Tag(tag)); };

    // A damaged container or directory refuses the font as broken; a table whose
    // fields run past its end, with the read error of the read that ran out.
    struct Case {
        const char* what;
        Bytes bytes;
        QString message = fontmsg::FileMayBeBroken();
    };
    std::vector<Case> cases;
    cases.push_back({"offset table cut", Bytes(font.begin(), font.begin() + 8)});
    cases.push_back({"directory cut", Bytes(font.begin(), font.begin() + 12 + 16 * 3)});
    {
        Bytes b = font;
        PutU16(b, 4, 0xFFFF);   // numTables: far more records than the file holds
        cases.push_back({"numTables 65535", b});
    }
    {
        Bytes b = font;
        PutU16(b, tableAt("maxp") + 4, 0xFFFF);   // numGlyphs: loca and hmtx cannot hold them
        cases.push_back({"huge numGlyphs", b, fontmsg::ReadError()});
    }
    {
        Bytes b = font;
        PutU16(b, tableAt("hhea") + 34, 0);   // numberOfHMetrics 0 for a font with glyphs
        cases.push_back({"no long horizontal metric", b, fontmsg::ReadError()});
    }
    {
        Bytes b = font;
        PutU16(b, tableAt("cmap") + 2, 0xFFFF);   // numTables of cmap
        cases.push_back({"cmap record count", b, fontmsg::ReadError()});
    }
    {
        Bytes b = font;
        PutU32(b, tableAt("cmap") + 8, 0x7FFFFFF0);   // subtable offset past cmap
        cases.push_back({"cmap subtable offset", b, fontmsg::ReadError()});
    }
    {
        Bytes b = font;
        PutU16(b, tableAt("cmap") + 12 + 6, 0xFFFE);   // format-4 segCountX2
        cases.push_back({"format-4 segment count", b, fontmsg::ReadError()});
    }
    {
        Bytes b = font;
        PutU32(b, DirectoryRecordAt(RecordIndex(tables, Tag("head"))) + 12, 20);   // head shorter than 54
        cases.push_back({"head cut", b, fontmsg::ReadError()});
    }
    {
        Bytes b = font;
        const Bytes ttc = BuildCollection({tables});
        Bytes c = ttc;
        PutU32(c, 8, 0x40000000);   // numFonts: a billion offsets
        cases.push_back({"collection numFonts", c});
        Bytes d = ttc;
        PutU32(d, 12, 0xFFFFFFF0);   // member offset past the end
        cases.push_back({"collection member offset", d});
        Bytes e = ttc;
        PutU32(e, 8, 0);   // no members
        cases.push_back({"collection without members", e});
    }
    for (size_t cut : {size_t(100), font.size() - 1, font.size() / 2}) {
        cases.push_back({"truncated file", Bytes(font.begin(), font.begin() + ptrdiff_t(cut))});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        EXPECT_EQ(doc.ReadFontImage(Reader(c.bytes), 0, false), c.message);
    }
}

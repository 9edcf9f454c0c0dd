// The fixed-layout tables and records: bytes parse and serialize back to the same
// bytes for every layout and version, each field lands at its offset, and a table
// too short for its version is refused. A 68-byte OS/2 version 0 keeps its 68 bytes
// through the in-place writer; a whole save writes it in the 78-byte form.

#include "fakehost.h"
#include "testenv.h"
#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "platform/bytefile.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

namespace {

using testfont::Bytes;
using testfont::Reader;
using testfont::Tag;
using testing::HasSubstr;
using testing::ThrowsMessage;

// n bytes 1, 2, 3 ... behind the given leading bytes: every field reads as a value
// of its own.
Bytes Pattern(size_t n, Bytes leading = {})
{
    // Filling starts where the leading bytes end, so each byte keeps the value of its own position
    // plus one: Pattern(4, {0, 5}) is 0, 5, 3, 4. The lengths used here stop at 100, so the cast
    // to uint8_t does not wrap and no two filled bytes are alike.
    Bytes b = std::move(leading);
    for (size_t i = b.size(); i < n; ++i)
        b.push_back(uint8_t(i + 1));
    // Cuts the leading bytes when there are more than n of them. Otherwise the loop has already
    // brought the size to n and this changes nothing.
    b.resize(n);
    return b;
}

Bytes Os2Pattern(uint16_t version, size_t length)
{
    // The version goes in high byte first, as the file stores it. Os2Pattern(5, 100) starts 0, 5,
    // 3, 4, so the field at offset 2 reads 0x0304.
    return Pattern(length, {uint8_t(version >> 8), uint8_t(version)});
}

Bytes MaxpPattern(uint32_t version, size_t length)
{
    // Version 0x00010000 becomes 0, 1, 0, 0 and the count up starts at 5, which makes numGlyphs at
    // offset 4 read 0x0506.
    return Pattern(length, {uint8_t(version >> 24), uint8_t(version >> 16), uint8_t(version >> 8), uint8_t(version)});
}

// Parses bytes as one structure and serializes it again.
using RoundTrip = Bytes (*)(const Bytes&);

// Fits the tables whose Parse needs nothing but a reader. Each instantiation has the signature of
// RoundTrip, so different table types can stand in one array of cases.
template <class Table>
Bytes TableRoundTrip(const Bytes& bytes)
{
    BinaryWriter out;
    // A table that Parse refuses throws here and leaves through the caller, which the tests for
    // short tables rely on.
    Table::Parse(Reader(bytes)).Serialize(out);
    return out.release();
}

// The offset table's Parse also takes the position at which it starts, here 0, so it cannot go
// through TableRoundTrip.
Bytes OffsetTableRoundTrip(const Bytes& bytes)
{
    BinaryWriter out;
    sfnt_OffsetTable::Parse(Reader(bytes), 0).Serialize(out);
    return out.release();
}

Bytes TableRecordRoundTrip(const Bytes& bytes)
{
    // Parsing a record moves the reader on, so the reader is a named variable whose position can
    // be checked afterwards.
    BinaryReader directory = Reader(bytes);
    BinaryWriter out;
    sfnt_TableRecord::Parse(directory).Serialize(out);
    // Ending exactly at the end shows that one record takes up 16 bytes. Os2Of counts on this when
    // it parses record after record from one reader.
    EXPECT_TRUE(directory.atEnd());
    return out.release();
}

// The big-endian value of width bytes at offset.
uint64_t ValueAt(const Bytes& b, size_t offset, size_t width)
{
    uint64_t v = 0;
    // Each step moves the earlier bytes up by eight bits: in Pattern(54) two bytes at offset 18
    // are 19 and 20 and give 0x1314. at() throws on an offset beyond the table instead of reading
    // past it.
    for (size_t i = 0; i < width; ++i)
        v = v << 8 | b.at(offset + i);
    return v;
}

// A field's bits as stored (signed fields without their sign extension).
template <class T>
uint64_t StoredBits(T v)
{
    // An int16_t of -1 becomes 0xFFFF, which is what ValueAt makes of its two bytes; a direct
    // conversion to 64 bits would set the upper 48 bits too. The explicit conversion is also
    // needed because a braced initializer does not accept a signed variable for a uint64_t.
    return uint64_t(std::make_unsigned_t<T>(v));
}

// bytes cut to length, then zeros up to paddedLength.
Bytes ZeroPadded(Bytes bytes, size_t length, size_t paddedLength)
{
    // The order matters: the first resize drops what lies beyond length, and the second can then
    // only add zeros. With 96 and 100, bytes 96 to 99 are zero whatever the input held there.
    bytes.resize(length);
    bytes.resize(paddedLength, 0);
    return bytes;
}

TEST(FixedTables, BytesParseAndSerializeToTheSameBytes)
{
    struct Case {
        const char* what;
        RoundTrip roundTrip;
        Bytes bytes;
        // Left empty when the output must equal the input, so a case cannot use it to expect an
        // empty output.
        Bytes written = {};   // when not the bytes themselves
    };
    const Bytes maxp10 = MaxpPattern(0x00010000, 32);
    // The later cases fix which layout is chosen when length and version disagree. Version 0 with
    // 70 bytes does not reach 78 and falls back to 68. Version 5 with 98 bytes has just one of its
    // two optical sizes, so neither is taken over and both are written as zero.
    const Case cases[] = {
        {"head", TableRoundTrip<sfnt_head>, Pattern(54)},
        {"hhea", TableRoundTrip<sfnt_hhea>, Pattern(36)},
        {"vhea", TableRoundTrip<sfnt_vhea>, Pattern(36)},
        {"maxp 1.0", TableRoundTrip<sfnt_maxp>, maxp10},
        {"post header", TableRoundTrip<sfnt_post>, Pattern(32)},
        {"OS/2 original version 0 (68 bytes)", TableRoundTrip<sfnt_OS2>, Os2Pattern(0, 68)},
        {"OS/2 version 0 (78 bytes)", TableRoundTrip<sfnt_OS2>, Os2Pattern(0, 78)},
        {"OS/2 version 1", TableRoundTrip<sfnt_OS2>, Os2Pattern(1, 86)},
        {"OS/2 version 2", TableRoundTrip<sfnt_OS2>, Os2Pattern(2, 96)},
        {"OS/2 version 3", TableRoundTrip<sfnt_OS2>, Os2Pattern(3, 96)},
        {"OS/2 version 4", TableRoundTrip<sfnt_OS2>, Os2Pattern(4, 96)},
        {"OS/2 version 5", TableRoundTrip<sfnt_OS2>, Os2Pattern(5, 100)},
        {"offset table", OffsetTableRoundTrip, Pattern(12)},
        {"table record", TableRecordRoundTrip, Pattern(16)},

        // Tables longer or shorter than their version: written in the version's layout.
        {"maxp 0.5 with limits behind it", TableRoundTrip<sfnt_maxp>, MaxpPattern(sfnt_maxp::kVersion05, 32),
         MaxpPattern(sfnt_maxp::kVersion05, 6)},
        {"OS/2 version 0 of 70 bytes: the original one", TableRoundTrip<sfnt_OS2>, Os2Pattern(0, 70),
         Os2Pattern(0, 68)},
        {"OS/2 version 1 with bytes behind it", TableRoundTrip<sfnt_OS2>, Os2Pattern(1, 100), Os2Pattern(1, 86)},
        {"OS/2 version 4 of 100 bytes: no optical sizes", TableRoundTrip<sfnt_OS2>, Os2Pattern(4, 100),
         Os2Pattern(4, 96)},
        {"OS/2 version 5 cut before the optical sizes: written whole", TableRoundTrip<sfnt_OS2>, Os2Pattern(5, 98),
         ZeroPadded(Os2Pattern(5, 96), 96, 100)},
        {"post with glyph names behind the header", TableRoundTrip<sfnt_post>, Pattern(40), Pattern(32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.roundTrip(c.bytes), c.written.empty() ? c.bytes : c.written);
    }
}

// maxp is read as version and the 14 limits whatever the version says: a table of
// fewer than 32 bytes is cut short, and the read that runs past its end refuses it.
TEST(FixedTables, MaxpShorterThanItsFieldsIsRefused)
{
    // Four bytes of version and 14 two-byte fields make 32. The cases stop between two fields (20
    // bytes), inside the last one (31), after numGlyphs (6) and inside numGlyphs (5).
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"version 1.0 cut after numGlyphs", MaxpPattern(0x00010000, 20)},
        {"version 1.0 one byte short", MaxpPattern(0x00010000, 31)},
        {"version 0.5 of 6 bytes", MaxpPattern(sfnt_maxp::kVersion05, 6)},
        {"version and half of numGlyphs", MaxpPattern(0x00010000, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(sfnt_maxp::Parse(Reader(c.bytes)), FontFormatError);
    }
    // A version-0.5 label does not hide limits that are stored.
    const Bytes labelled05 = MaxpPattern(sfnt_maxp::kVersion05, 32);
    // Differs from the other table in the four version bytes alone, so any difference in the
    // limits could only come from the version.
    const Bytes full = MaxpPattern(0x00010000, 32);
    const sfnt_maxp a = sfnt_maxp::Parse(Reader(labelled05));
    const sfnt_maxp b = sfnt_maxp::Parse(Reader(full));
    EXPECT_EQ(a.maxPoints, b.maxPoints);
    EXPECT_EQ(a.maxComponentDepth, b.maxComponentDepth);
    // Equal limits would also result if both were left at zero. The pattern stores 0x1F20 here, so
    // a nonzero value shows that the field was read.
    EXPECT_NE(a.maxComponentDepth, 0);
}

TEST(FixedTables, EveryFieldIsReadFromItsOffset)
{
    // Pairs a parsed value, widened to 64 bits, with the place in the raw bytes from which ValueAt
    // works it out independently of Parse.
    struct Field {
        const char* what;
        uint64_t read;
        size_t offset;
        size_t width;
    };
    const Bytes head = Pattern(54);
    const sfnt_head h = sfnt_head::Parse(Reader(head));
    const Bytes hhea = Pattern(36);
    const sfnt_hhea hh = sfnt_hhea::Parse(Reader(hhea));
    // vhea has the same length as hhea, so it is parsed from the same bytes, and its rows below
    // refer to them.
    const sfnt_vhea vh = sfnt_vhea::Parse(Reader(hhea));
    const Bytes maxp = MaxpPattern(0x00010000, 32);
    const sfnt_maxp m = sfnt_maxp::Parse(Reader(maxp));
    const Bytes post = Pattern(32);
    const sfnt_post p = sfnt_post::Parse(Reader(post));
    // Version 5 at its full 100 bytes, so that the code page, height and optical size fields are
    // all present to be checked.
    const Bytes os2 = Os2Pattern(5, 100);
    const sfnt_OS2 o = sfnt_OS2::Parse(Reader(os2));
    const Bytes offsetTable = Pattern(12);
    const sfnt_OffsetTable ot = sfnt_OffsetTable::Parse(Reader(offsetTable), 0);
    const Bytes record = Pattern(16);
    BinaryReader recordReader = Reader(record);
    const sfnt_TableRecord r = sfnt_TableRecord::Parse(recordReader);

    // The rows refer to the byte arrays without copying them, so those must outlive this table.
    // For an array element the offset is that of the element itself: panose starts at 32, so
    // panose[9] is at 41, and reserved[3] is three two-byte steps after 24, at 30.
    const struct {
        const Bytes& bytes;
        Field field;
    } fields[] = {
        {head, {"head.fontRevision", h.fontRevision, 4, 4}},
        {head, {"head.unitsPerEm", h.unitsPerEm, 18, 2}},
        {head, {"head.created", StoredBits(h.created), 20, 8}},
        {head, {"head.modified", StoredBits(h.modified), 28, 8}},
        {head, {"head.yMax", StoredBits(h.yMax), 42, 2}},
        {head, {"head.indexToLocFormat", StoredBits(h.indexToLocFormat), 50, 2}},
        {head, {"head.glyphDataFormat", StoredBits(h.glyphDataFormat), 52, 2}},
        {hhea, {"hhea.advanceWidthMax", hh.advanceWidthMax, 10, 2}},
        {hhea, {"hhea.reserved[3]", StoredBits(hh.reserved[3]), 30, 2}},
        {hhea, {"hhea.numberOfHMetrics", hh.numberOfHMetrics, 34, 2}},
        {hhea, {"vhea.minBottomSideBearing", StoredBits(vh.minBottomSideBearing), 14, 2}},
        {hhea, {"vhea.numOfLongVerMetrics", vh.numOfLongVerMetrics, 34, 2}},
        {maxp, {"maxp.maxPoints", m.maxPoints, 6, 2}},
        {maxp, {"maxp.maxComponentDepth", m.maxComponentDepth, 30, 2}},
        {post, {"post.underlineThickness", StoredBits(p.underlineThickness), 10, 2}},
        {post, {"post.isFixedPitch", p.isFixedPitch, 12, 4}},
        {post, {"post.maxMemType1", p.maxMemType1, 28, 4}},
        {os2, {"OS/2.sFamilyClass", StoredBits(o.sFamilyClass), 30, 2}},
        {os2, {"OS/2.panose[9]", o.panose[9], 41, 1}},
        {os2, {"OS/2.ulUnicodeRange4", o.ulUnicodeRange4, 54, 4}},
        {os2, {"OS/2.achVendID[3]", o.achVendID[3], 61, 1}},
        {os2, {"OS/2.usLastCharIndex", o.usLastCharIndex, 66, 2}},
        {os2, {"OS/2.sTypoAscender", StoredBits(o.sTypoAscender), 68, 2}},
        {os2, {"OS/2.usWinDescent", o.usWinDescent, 76, 2}},
        {os2, {"OS/2.ulCodePageRange2", o.ulCodePageRange2, 82, 4}},
        {os2, {"OS/2.sxHeight", StoredBits(o.sxHeight), 86, 2}},
        {os2, {"OS/2.usMaxContext", o.usMaxContext, 94, 2}},
        {os2, {"OS/2.usLowerOpticalPointSize", o.usLowerOpticalPointSize, 96, 2}},
        {os2, {"OS/2.usUpperOpticalPointSize", o.usUpperOpticalPointSize, 98, 2}},
        {offsetTable, {"numTables", ot.numTables, 4, 2}},
        {offsetTable, {"rangeShift", ot.rangeShift, 10, 2}},
        {record, {"record tag[3]", r.tag[3], 3, 1}},
        {record, {"record checkSum", r.checkSum, 4, 4}},
        {record, {"record length", r.length, 12, 4}},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field.what);
        // For usWinDescent, offset 76 holds the bytes 77 and 78, so both sides must be 0x4D4E. A
        // neighbouring field or a swapped byte order would give another number.
        EXPECT_EQ(f.field.read, ValueAt(f.bytes, f.field.offset, f.field.width));
    }
}

TEST(FixedTables, ATableTooShortForItsVersionIsRefused)
{
    struct Case {
        const char* what;
        RoundTrip roundTrip;
        Bytes bytes;
        // A part of the message that must appear, so a table refused for some other reason fails
        // the test.
        const char* reason;
    };
    // Most cases are one byte short of the limit. Version 5 is refused at 95 bytes but not below
    // its full 100, because the optical sizes may be missing: 98 bytes are accepted in the
    // round-trip test.
    const Case cases[] = {
        {"head", TableRoundTrip<sfnt_head>, Pattern(53), "54 bytes needed"},
        {"hhea", TableRoundTrip<sfnt_hhea>, Pattern(35), "36 bytes needed"},
        {"vhea", TableRoundTrip<sfnt_vhea>, Pattern(35), "36 bytes needed"},
        {"maxp without numGlyphs", TableRoundTrip<sfnt_maxp>, MaxpPattern(0x00010000, 5), "maxp needs 32 bytes"},
        {"post header", TableRoundTrip<sfnt_post>, Pattern(31), "32 bytes needed"},
        {"OS/2 without a whole version", TableRoundTrip<sfnt_OS2>, Bytes{0}, "2 bytes needed"},
        {"OS/2 version 0 short of 68 bytes", TableRoundTrip<sfnt_OS2>, Os2Pattern(0, 67), "version 0 needs 68 bytes"},
        {"OS/2 version 1 of 78 bytes", TableRoundTrip<sfnt_OS2>, Os2Pattern(1, 78), "version 1 needs 86 bytes"},
        {"OS/2 version 2 of 86 bytes", TableRoundTrip<sfnt_OS2>, Os2Pattern(2, 86), "version 2 needs 96 bytes"},
        {"OS/2 version 5 of 95 bytes", TableRoundTrip<sfnt_OS2>, Os2Pattern(5, 95), "version 5 needs 96 bytes"},
        {"offset table", OffsetTableRoundTrip, Pattern(11), "lies outside 11 bytes"},
        {"table record", TableRecordRoundTrip, Pattern(15), "16 bytes needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call is wrapped in a lambda so that the matcher makes it and catches what it throws.
        // Both the exception type and the text have to match.
        EXPECT_THAT([&] { c.roundTrip(c.bytes); }, ThrowsMessage<FontFormatError>(HasSubstr(c.reason)));
    }
}

// Offsets of the two-byte fields that a save works out anew. All three lie within the first 68
// bytes, so they hold for every version and length tested here.
constexpr size_t kOs2AvgCharWidthAt = 2;
constexpr size_t kOs2WeightClassAt = 4;
constexpr size_t kOs2FsSelectionAt = 62;

// The bytes of the OS/2 table of a whole font, found through its directory.
Bytes Os2Of(std::span<const uint8_t> font)
{
    const BinaryReader file(font);
    const sfnt_OffsetTable offsetTable = sfnt_OffsetTable::Parse(file, 0);
    // The slice begins right behind the 12-byte offset table and holds exactly the records it
    // announces: ten tables give 160 bytes.
    BinaryReader directory = file.slice(sfnt_OffsetTable::kSize, offsetTable.numTables * sfnt_TableRecord::kSize);
    for (uint16_t i = 0; i < offsetTable.numTables; ++i) {
        // Parsing moves directory to the next record, so it has to happen on every pass, also for
        // tables that are not wanted.
        const sfnt_TableRecord r = sfnt_TableRecord::Parse(directory);
        if (r.TagValue() == Tag("OS/2")) {
            // The whole file is passed, not the directory slice, because a record's offset counts
            // from the start of the file.
            const std::span<const uint8_t> bytes = TableBytes(file, r).data();
            // Copied, because the span only points into the caller's font.
            return Bytes(bytes.begin(), bytes.end());
        }
    }
    // Records the failure without leaving the function, as the fatal ASSERT macros cannot be used
    // where a value is returned. The empty result then fails the caller's comparison too.
    ADD_FAILURE() << "no OS/2 table";
    return {};
}

TEST(FixedTables, OS2KeepsItsLengthThroughTheInPlaceWriterAndASaveMendsTheShortVersion0)
{
    // Both lengths of version 0 are here because they share a version number and only the length
    // tells them apart.
    for (const Bytes& os2 : {Os2Pattern(0, 68), Os2Pattern(0, 78), Os2Pattern(1, 86), Os2Pattern(3, 96)}) {
        SCOPED_TRACE(os2.size());
        std::vector<testfont::Table> tables = testfont::MinimalFont();
        testfont::SetTable(tables, Tag("OS/2"), os2);
        const Bytes font = testfont::BuildSfnt(tables);

        // Written over its own place in the file.
        CKanvelDoc inPlace;
        // Reading comes first, since it fills the document from which WriteOS2Table writes.
        ASSERT_EQ(inPlace.ReadFontImage(Reader(font), 0, false), QString());
        // The in-place writer needs the finished font to write into. A 68-byte table has to stay
        // at 68 there: the 78-byte form would run ten bytes beyond its place.
        MemoryFile file(testfont::ToQByteArray(font));
        inPlace.WriteOS2Table(file);
        EXPECT_EQ(Os2Of(file.Data()), os2);

        // A whole save, which lays every table out afresh.
        FakeHost host;
        const QString dir = testenv::MakeTempDir();
        const QString path = dir + QStringLiteral("/font.ttf");
        const QString copy = dir + QStringLiteral("/copy.ttf");
        {
            // The block ends the life of the QFile, which closes it and flushes its data before
            // the document opens the same path.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(testfont::ToQByteArray(font));
        }
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        // Saved under a second name, so the table read back below comes from what the save wrote
        // and not from the input file.
        ASSERT_TRUE(doc.OnSaveDocument(copy, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        const QByteArray saved = ReadWholeFile(copy);
        Bytes savedOs2 = Os2Of({reinterpret_cast<const uint8_t*>(saved.constData()), size_t(saved.size())});
        // ... except the original 68-byte version 0, which a save writes in its
        // 78-byte form so that the font passes the checkers.
        Bytes expected = os2;
        // Ten zero bytes stand for the fields from offset 68 to 77 that the short form does not
        // have.
        if (os2.size() == 68)
            expected.resize(78, 0);
        // Stops here on a wrong size, because the lines below index both arrays up to byte 63.
        ASSERT_EQ(savedOs2.size(), expected.size());
        // The save sets usWeightClass and fsSelection from the subfamily name, and
        // xAvgCharWidth by the average-width rule of the font's OS/2 version.
        EXPECT_EQ(uint16_t(savedOs2[kOs2AvgCharWidthAt] << 8 | savedOs2[kOs2AvgCharWidthAt + 1]), doc.CalcAvgCharWidth());
        // Once the average width has been checked, the three recomputed fields are overwritten
        // with the expected bytes. The final comparison then covers every other byte of the table.
        // Doing this earlier would wipe out the saved average width before its check.
        for (size_t at : {kOs2AvgCharWidthAt, kOs2WeightClassAt, kOs2FsSelectionAt}) {
            savedOs2[at] = expected[at];
            savedOs2[at + 1] = expected[at + 1];
        }
        EXPECT_EQ(savedOs2, expected);
    }
}

} // namespace

// Opening a font for its em box alone: the same ascent, descent and units per em as
// the full open on real fonts and on fonts with every OS/2 layout, and the same
// refusal, with the same message, of a damaged file.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "testfiles.h"
#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"

#include <QFile>

#include <memory>

#include <gtest/gtest.h>

namespace {

using testfont::Bytes;
using testfont::Tag;

// What one open left behind. The numbers stay 0 after a refusal, so two refused opens compare
// equal exactly when their messages match.
struct OpenedEmBox {
    bool opened = false;
    int ascent = 0;
    int descent = 0;
    int unitsPerEm = 0;
    QStringList messages;

    bool operator==(const OpenedEmBox&) const = default;
};

// GoogleTest finds this through the argument's namespace when a comparison fails; without it the
// failure would show raw bytes.
void PrintTo(const OpenedEmBox& b, std::ostream* os)
{
    *os << (b.opened ? "opened" : "refused") << " ascent " << b.ascent << " descent " << b.descent << " em "
        << b.unitsPerEm << " messages \"" << b.messages.join(QStringLiteral(" | ")).toStdString() << '"';
}

// Opens path one way or the other, member answering the collection dialog.
OpenedEmBox OpenEmBox(const QString& path, bool metricsOnly, int member = 0, bool eudcMode = false)
{
    // The collection dialog's answer is queued before the document opens anything. The host also
    // outlives the document, being destroyed after it.
    FakeHost host;
    host.m_memberAnswers.push_back(member);
    FakeDocumentFrame frame;
    frame.m_eudcMode = eudcMode;
    // The metrics are read as glyphtool reads them, by a document without preferences.
    std::unique_ptr<CKanvelDoc> doc =
        metricsOnly ? std::make_unique<CKanvelDoc>(CKanvelDoc::WithoutPreferences{}) : std::make_unique<CKanvelDoc>();
    OpenedEmBox box;
    box.opened = metricsOnly ? doc->OpenMetricsOnly(path) : doc->OnOpenDocument(path);
    // Copied only on success, so whatever a refused open left in the document stays out of the
    // comparison.
    if (box.opened) {
        box.ascent = doc->m_nAscent;
        box.descent = doc->m_nDescent;
        box.unitsPerEm = doc->m_head.unitsPerEm;
    }
    box.messages = host.Texts();
    return box;
}

// An OS/2 table of the given version and length, with its typographic ascender and
// descender when the layout has them (version 0 of 68 bytes does not).
Bytes Os2(uint16_t version, size_t length, int16_t typoAscender, int16_t typoDescender)
{
    Bytes b(length, 0);
    testfont::PutU16(b, 0, version);
    // The two values take bytes 68 to 71, so 72 is the shortest table that holds both. For a
    // 68-byte table they would fall past the end of the buffer, and the arguments are ignored.
    if (length >= 72) {
        testfont::PutU16(b, 68, uint16_t(typoAscender));
        testfont::PutU16(b, 70, uint16_t(typoDescender));
    }
    return b;
}

} // namespace

TEST(MetricsOnlyOpen, RealFontsGiveTheFullOpensEmBox)
{
    struct Font {
        QString path;
        int member;
    };
    const QString wqy = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    const QString gaiji = testenv::BinaryDir() + QStringLiteral("/System/GJ2_2048_1.bin");
    // The collection is listed once for each member index tested, so the dialog's answer has to
    // pick the same font in both ways of opening.
    const Font fonts[] = {
        {ipafonts::kIpaGothic, 0},
        {ipafonts::kIpaexGothic, 0},
        {ipafonts::kIpaexMincho, 0},
        {wqy, 0},
        {wqy, 1},
        {wqy, 2},
        {gaiji, 0},   // a gaiji font the program made
        {testenv::BinaryDir() + QStringLiteral("/System/GJ2_256_1.bin"), 0},
    };
    for (const Font& f : fonts) {
        SCOPED_TRACE(f.path.toStdString() + " member " + std::to_string(f.member));
        KV_REQUIRE(QFile::exists(f.path)) << "the font " << f.path.toStdString() << " is not installed or built";
        // The full open is the reference, so no expected numbers are written down. Its success is
        // asserted first, since two refusals with the same messages would also compare equal.
        const OpenedEmBox full = OpenEmBox(f.path, false, f.member);
        ASSERT_TRUE(full.opened);
        EXPECT_EQ(OpenEmBox(f.path, true, f.member), full);
    }
}

TEST(MetricsOnlyOpen, EveryOs2LayoutGivesTheFullOpensEmBox)
{
    struct Case {
        const char* what;
        bool withOs2;
        uint16_t version;
        size_t length;
        int16_t typoAscender, typoDescender;
        int16_t hheaAscender, hheaDescender;
        uint16_t unitsPerEm;
    };
    // Where OS/2 holds typographic values they differ from hhea's, so reading the wrong table
    // shows: version 3 has 880 and -120 against 900 and -100. INT16_MIN is included because its
    // magnitude, 32768, does not fit in 16 signed bits.
    const Case cases[] = {
        {"no OS/2: hhea's values", false, 0, 0, 0, 0, 850, -150, 1000},
        {"version 0 of 68 bytes, without typographic values", true, 0, 68, 0, 0, 860, -140, 1000},
        {"version 0 of 78 bytes", true, 0, 78, 800, -200, 860, -140, 1000},
        {"version 1", true, 1, 86, 1700, -348, 1800, -300, 2048},
        {"version 3", true, 3, 96, 880, -120, 900, -100, 1000},
        {"version 5", true, 5, 100, 224, -32, 230, -26, 256},
        {"a version past the known ones", true, 9, 100, 700, -300, 900, -100, 1000},
        {"a typographic ascender of 0: hhea's values", true, 4, 96, 0, -300, 870, -130, 1000},
        {"the most negative descender", true, 4, 96, 1000, INT16_MIN, 870, -130, 1024},
        {"a positive typographic descender", true, 4, 96, 1000, 24, 870, -130, 1024},
        {"hhea's most negative descender", false, 0, 0, 0, 0, 870, INT16_MIN, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tables = testfont::MinimalFont();
        testfont::SetTable(tables, Tag("head"), testfont::Head(0, 0x00010000, c.unitsPerEm));
        testfont::SetTable(tables, Tag("hhea"), testfont::Hhea(3, c.hheaAscender, c.hheaDescender));
        if (c.withOs2)
            testfont::SetTable(tables, Tag("OS/2"), Os2(c.version, c.length, c.typoAscender, c.typoDescender));
        const QString path = testfiles::WriteTempFile(testfont::ToQByteArray(testfont::BuildSfnt(tables)));
        const OpenedEmBox full = OpenEmBox(path, false);
        ASSERT_TRUE(full.opened) << full.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(OpenEmBox(path, true), full);
    }
}

TEST(MetricsOnlyOpen, DamagedFilesAreRefusedAsTheFullOpenRefusesThem)
{
    // The font is built after the removal, so its directory is consistent and the missing table is
    // the only damage.
    auto without = [](uint32_t tag) {
        auto t = testfont::MinimalFont();
        testfont::RemoveTable(t, tag);
        return testfont::ToQByteArray(testfont::BuildSfnt(t));
    };
    // The table is shortened before the font is built, so the reader meets a table too small for
    // its fields, not a record reaching past the file. OS/2 is put in first so that it can be cut
    // too.
    auto cut = [](uint32_t tag, size_t length) {
        auto t = testfont::MinimalFont();
        testfont::SetTable(t, Tag("OS/2"), Os2(4, 96, 880, -120));
        for (testfont::Table& table : t) {
            if (table.tag == tag)
                table.bytes.resize(length);
        }
        return testfont::ToQByteArray(testfont::BuildSfnt(t));
    };
    auto cffInsteadOfGlyf = testfont::MinimalFont();
    testfont::RemoveTable(cffInsteadOfGlyf, Tag("glyf"));
    testfont::SetTable(cffInsteadOfGlyf, Tag("CFF "), Bytes(8, 1));
    Bytes outside = testfont::BuildSfnt(testfont::MinimalFont());
    // A directory record is tag, checksum, offset and length, four bytes each, so + 12 is the
    // length and + 8 the offset. This length still fits a signed 32-bit integer, but offset plus
    // length does not.
    testfont::PutU32(outside, testfont::DirectoryRecordAt(1) + 12, 0x7FFFFFF0);   // glyf's length
    Bytes headOutside = testfont::BuildSfnt(testfont::MinimalFont());
    // With a head of 54 bytes, the table's end added up in 32 bits wraps round to 38, which would
    // look like a place inside the file.
    testfont::PutU32(headOutside, testfont::DirectoryRecordAt(2) + 8, 0xFFFFFFF0);   // head's offset
    Bytes manyTables = testfont::BuildSfnt(testfont::MinimalFont());
    testfont::PutU16(manyTables, 4, 41);   // more tables than are kept
    Bytes directoryPastTheEnd = testfont::BuildSfnt(testfont::MinimalFont());
    // The directory alone would then take 12 + 40 * 16 = 652 bytes.
    testfont::PutU16(directoryPastTheEnd, 4, 40);   // records past the file's end
    const QByteArray whole = testfont::ToQByteArray(testfont::BuildSfnt(testfont::MinimalFont()));
    Bytes collection = testfont::BuildCollection({testfont::MinimalFont(), testfont::MinimalFont()});
    // At four bytes an offset this asks for 2^32 bytes, which is 0 in 32-bit arithmetic; a size
    // worked out that way would seem to fit the file.
    testfont::PutU32(collection, 8, 0x40000000);   // numFonts: the offsets run past the end
    Bytes memberOutside = testfont::BuildCollection({testfont::MinimalFont(), testfont::MinimalFont()});
    // The member offsets start at byte 12, so byte 16 holds the second. The first member stays
    // whole, and the loop below answers the dialog with 1 to reach the damaged one.
    testfont::PutU32(memberOutside, 16, 0x7FFFFFF0);   // the second member's offset table

    struct Case {
        const char* what;
        QByteArray bytes;
        QString name;
        bool eudcMode;
    };
    const QString ttf = QStringLiteral("font.ttf");
    // The offset table takes 12 bytes, so a cut at 10 breaks it, and a cut at 40 ends inside the
    // second directory record, which runs from 28 to 44. The OTTO bytes are given with their
    // length because the text would otherwise end at the first zero byte.
    const Case cases[] = {
        {"not a font", QByteArray("plain text, not a font"), ttf, false},
        {"an empty file", QByteArray(), ttf, false},
        {"four bytes of a font", whole.left(4), ttf, false},
        {"the offset table cut", whole.left(10), ttf, false},
        {"the directory cut", whole.left(40), ttf, false},
        {"gaiji mode, PostScript-flavoured", QByteArray("OTTO\0\0\0\0", 8), ttf, true},
        {"a gaiji file that is not a font", QByteArray("plain text"), QStringLiteral("font.tte"), false},
        {"no glyf, CFF", testfont::ToQByteArray(testfont::BuildSfnt(cffInsteadOfGlyf)), ttf, false},
        {"no glyf", without(Tag("glyf")), ttf, false},
        {"no hmtx", without(Tag("hmtx")), ttf, false},
        {"a table outside the file", testfont::ToQByteArray(outside), ttf, false},
        {"head outside the file", testfont::ToQByteArray(headOutside), ttf, false},
        {"more tables than are kept", testfont::ToQByteArray(manyTables), ttf, false},
        {"a directory past the end", testfont::ToQByteArray(directoryPastTheEnd), ttf, false},
        {"head shorter than its fields", cut(Tag("head"), 20), ttf, false},
        {"hhea shorter than its fields", cut(Tag("hhea"), 10), ttf, false},
        {"OS/2 shorter than its version's layout", cut(Tag("OS/2"), 80), ttf, false},
        {"a collection whose offsets run past the end", testfont::ToQByteArray(collection),
         QStringLiteral("font.ttc"), false},
        {"a collection member outside the file", testfont::ToQByteArray(memberOutside), QStringLiteral("font.ttc"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = testfiles::WriteTempFile(c.bytes, c.name);
        const OpenedEmBox full = OpenEmBox(path, false, 1, c.eudcMode);
        // These two checks keep the comparison from passing on two opens that both succeed or both
        // fail silently. Both opens use the same path, so a message naming the file makes no
        // difference.
        EXPECT_FALSE(full.opened);
        EXPECT_FALSE(full.messages.isEmpty());
        EXPECT_EQ(OpenEmBox(path, true, 1, c.eudcMode), full);
    }
    // A file that cannot be read at all.
    const QString missing = testenv::MakeTempDir() + QStringLiteral("/missing.ttf");
    // The folder exists and the file does not, so the refusal cannot depend on any content.
    EXPECT_EQ(OpenEmBox(missing, true), OpenEmBox(missing, false));
    EXPECT_FALSE(OpenEmBox(missing, true).opened);
}

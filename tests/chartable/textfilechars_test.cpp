// Text-file characters: decoding of UTF-16 (both byte orders) and Shift-JIS files
// with their variation selectors, and the break into table lines.

#include "chartable/textfilechars.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "testenv.h"
#include "testfiles.h"
#include "require.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

using Chars = std::vector<CTextCharInfo>;

// Builds the bytes of a file: the byte order mark, then each unit split in two in the same order.
// Units are written as given, without pairing, so a test can include lone surrogates and stray
// selectors.
QByteArray Utf16(bool littleEndian, std::initializer_list<uint16_t> units)
{
    QByteArray b;
    b.append(littleEndian ? "\xFF\xFE" : "\xFE\xFF", 2);
    for (uint16_t u : units) {
        // 0x8FBB splits into lo 0xBB and hi 0x8F: the little-endian file holds BB 8F, the
        // big-endian one 8F BB.
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        if (littleEndian) {
            b.append(lo);
            b.append(hi);
        } else {
            b.append(hi);
            b.append(lo);
        }
    }
    return b;
}

TEST(TextFileDecode, Utf16InBothByteOrders)
{
    // The expected entries are pairs of code and variation selector, with selector 0 where none
    // follows the character.
    struct Case {
        const char* name;
        std::initializer_list<uint16_t> units;
        Chars expected;
    };
    // A surrogate pair joins as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D840 DC0B
    // gives 0x2000B, and DB40 DD00 gives the selector 0xE0100. A high surrogate before a non-low
    // unit uses up both, so 0x0041 is lost and decoding goes on at 0x0042. A high surrogate at the
    // very end adds nothing, not even a code 0.
    const Case cases[] = {
        {"only the mark", {}, {}},
        {"kanji + FE00", {0x8FBB, 0xFE00, 0x0041}, {{0x8FBB, 0xFE00}, {0x41, 0}}},
        {"kanji + E0100", {0x8FBB, 0xDB40, 0xDD00}, {{0x8FBB, 0xE0100}}},
        {"selector first is dropped", {0xFE01, 0x3042}, {{0x3042, 0}}},
        {"supplementary selector first", {0xDB40, 0xDD01, 0x3042}, {{0x3042, 0}}},
        {"pair", {0xD840, 0xDC0B}, {{0x2000B, 0}}},
        {"high + non-low gives code 0", {0xD840, 0x0041, 0x0042}, {{0, 0}, {0x42, 0}}},
        {"high surrogate last", {0x0041, 0xD840}, {{0x41, 0}}},
        {"controls kept", {0x0D, 0x0A, 0x09}, {{13, 0}, {10, 0}, {9, 0}}},
    };
    for (const Case& c : cases) {
        // Both byte orders are held to one expected list, so the order may not show in the result.
        for (bool le : {true, false}) {
            Chars out;
            EXPECT_EQ(DecodeTextFileChars(Utf16(le, c.units), out), KvTextFileError::None) << c.name;
            EXPECT_EQ(out, c.expected) << c.name << (le ? " LE" : " BE");
        }
    }
    // A last odd byte is ignored.
    Chars out;
    QByteArray odd = Utf16(true, {0x3042});
    // In little-endian this byte would be the low half of a unit whose high half is missing.
    odd.append('\x30');
    EXPECT_EQ(DecodeTextFileChars(odd, out), KvTextFileError::None);
    EXPECT_EQ(out, (Chars{{0x3042, 0}}));
}

TEST(TextFileDecode, ShiftJIS)
{
    // Without a byte order mark the bytes are read as Shift-JIS: 82 A0 is 0x3042 and 8A BF is
    // 0x6F22. CR and LF stay two separate entries; breaking into lines is left to the layout.
    Chars out;
    // "あ漢\r\nA" in code page 932.
    EXPECT_EQ(DecodeTextFileChars(QByteArray("\x82\xA0\x8A\xBF\r\nA"), out), KvTextFileError::None);
    EXPECT_EQ(out, (Chars{{0x3042, 0}, {0x6F22, 0}, {13, 0}, {10, 0}, {0x41, 0}}));
    // A file of no bytes is an error, while one holding just the mark decodes to an empty list
    // without error. The list still holds five characters from the call before, so the next check
    // shows that a failing call empties it.
    EXPECT_EQ(DecodeTextFileChars(QByteArray(), out), KvTextFileError::ParseFailed);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(TextFileErrorMessage(KvTextFileError::ParseFailed, {}), QStringLiteral("テキストの解析に失敗しました。"));
}

TEST(TextFileRead, FilesOnDisk)
{
    const QString dir = testenv::MakeTempDir();
    Chars out;
    EXPECT_EQ(ReadTextFileChars(dir + QStringLiteral("/none.txt"), out), KvTextFileError::Missing);
    EXPECT_EQ(TextFileErrorMessage(KvTextFileError::Missing, QStringLiteral("x.txt")),
              QStringLiteral("テキストファイル x.txt は存在しません。"));
    const QString big = dir + QStringLiteral("/big.txt");
    {
        // The inner block closes the file before it is read below.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit. Resizing sets the length without the test having to build that
        // much data.
        ASSERT_TRUE(f.resize(kMaxTextFileBytes + 1));
    }
    EXPECT_EQ(ReadTextFileChars(big, out), KvTextFileError::TooLarge);
    const QString sjis = dir + QStringLiteral("/sjis.txt");
    ASSERT_TRUE(testfiles::WriteFile(sjis, QByteArray("\x82\xA0")));
    EXPECT_EQ(ReadTextFileChars(sjis, out), KvTextFileError::None);
    EXPECT_EQ(out, (Chars{{0x3042, 0}}));
}

class TextLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open font.
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }
    // Gives the codes of each row and drops the selectors, so rows that differ in selectors alone
    // compare equal. A row without characters becomes an empty list.
    std::vector<std::vector<uint32_t>> Lines(const KvCharTableLayout& layout)
    {
        std::vector<std::vector<uint32_t>> lines;
        for (const auto& line : layout.TextLines()) {
            lines.emplace_back();
            for (const CTextCharInfo& c : line)
                lines.back().push_back(c.m_nCode);
        }
        return lines;
    }
    // Declared before the document, so it is built first and destroyed last.
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(TextLines, BreaksWrapsAndFilters)
{
    KvCharTableLayout layout(m_doc);
    layout.SetMode(KvCharTableMode::TextFile);
    layout.SetColumns(3);
    // CR LF, lone CR, lone LF, two breaks in a row, a tab, a line of five.
    Chars chars;
    for (uint32_t c : {0x41u, 13u, 10u, 0x42u, 13u, 0x43u, 10u, 10u, 9u, 0x3042u, 0x3043u, 0x3044u, 0x3045u, 0x3046u})
        chars.push_back({c, 0});
    layout.SetTextChars(chars);
    layout.LayoutTextLines();
    using L = std::vector<std::vector<uint32_t>>;
    // The second of the two LFs in a row ends an empty line, which keeps its row. The tab leaves
    // no cell, and the five characters after it wrap at three columns into 3 + 2.
    EXPECT_EQ(Lines(layout), (L{{0x41}, {0x42}, {0x43}, {}, {0x3042, 0x3043, 0x3044}, {0x3045, 0x3046}}));
    EXPECT_EQ(layout.UpdateRowCount(), 6);
    // The column comes first, then the row: column 1 of row 4 is the second character of that row.
    // Row 5 holds two characters, so its column 2 is not valid.
    const KvTableCell cell = layout.CellCode(1, 4);
    EXPECT_TRUE(cell.valid);
    EXPECT_EQ(cell.code, 0x3043u);
    EXPECT_EQ(cell.codeKind, kTableCodeUnicode);
    EXPECT_FALSE(layout.CellCode(2, 5).valid);
    EXPECT_EQ(layout.GetTopCode(4), 0x3042u);
    EXPECT_EQ(layout.ScrollToCode(0x3046, 0, 1), 5);
    EXPECT_EQ(layout.ScrollToCode(0x9999, 2, 1), 2);   // no line holds it: unchanged
    // Narrower: rewrapped.
    layout.SetColumns(2);
    // The text set earlier is still held, so a new width needs just another layout pass: 2 + 2 +
    // 1.
    layout.LayoutTextLines();
    EXPECT_EQ(Lines(layout), (L{{0x41}, {0x42}, {0x43}, {}, {0x3042, 0x3043}, {0x3044, 0x3045}, {0x3046}}));

    // Only created: a line whose characters all lack outlines leaves no row, an empty
    // line of the text stays. Space and U+E000 have no outline in IPAex Gothic.
    layout.SetOnlyCreated(true);
    layout.SetColumns(8);
    // The first line holds just a space and U+E000 and disappears; the second is empty in the text
    // and keeps its row; the third loses its space and keeps 0x3042.
    layout.SetTextChars({{0x20, 0}, {0xE000, 0}, {10, 0}, {10, 0}, {0x3042, 0}, {0x20, 0}});
    layout.LayoutTextLines();
    EXPECT_EQ(Lines(layout), (L{{}, {0x3042}}));
}

TEST_F(TextLines, Utf16AndShiftJISFilesLayOutAlike)
{
    const QString dir = testenv::MakeTempDir();
    const QString u16 = dir + QStringLiteral("/u16.txt"), sjis = dir + QStringLiteral("/sjis.txt");
    // "あい\r\n漢" + an ideographic selector after 漢 in the UTF-16 file.
    ASSERT_TRUE(testfiles::WriteFile(u16, Utf16(true, {0x3042, 0x3044, 0x0D, 0x0A, 0x6F22, 0xDB40, 0xDD00})));
    ASSERT_TRUE(testfiles::WriteFile(sjis, QByteArray("\x82\xA0\x82\xA2\r\n\x8A\xBF")));
    KvCharTableLayout a(m_doc), b(m_doc);
    // Same mode and width for both, so a difference can come from the decoded characters alone.
    for (auto* layout : {&a, &b}) {
        layout->SetMode(KvCharTableMode::TextFile);
        layout->SetColumns(16);
    }
    Chars chars;
    ASSERT_EQ(ReadTextFileChars(u16, chars), KvTextFileError::None);
    // The vector is reused, so this layout must get its characters before the second read replaces
    // them.
    a.SetTextChars(chars);
    ASSERT_EQ(ReadTextFileChars(sjis, chars), KvTextFileError::None);
    b.SetTextChars(chars);
    a.LayoutTextLines();
    b.LayoutTextLines();
    // Lines compares codes without selectors, which is why the selectors are checked separately
    // below.
    EXPECT_EQ(Lines(a), Lines(b));
    // Fatal, because the checks below index the second row.
    ASSERT_EQ(a.TextLines().size(), 2u);
    EXPECT_EQ(a.TextLines()[1][0], (CTextCharInfo{0x6F22, 0xE0100}));
    EXPECT_EQ(b.TextLines()[1][0], (CTextCharInfo{0x6F22, 0}));
}

} // namespace

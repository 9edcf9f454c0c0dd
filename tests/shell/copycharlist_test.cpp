// The batch copy's character list: encodings, numeric references, surrogates,
// variation selectors, order and duplicates.

#include "shell/copycharlist.h"

#include "platform/codepage932.h"

#include "fakehost.h"
#include "testenv.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace {

// Encodes text as UTF-16 with its byte order mark, one code unit at a time. U+5B57 becomes 5B 57
// in big-endian order and 57 5B in little-endian order.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        // A character above the BMP passes through here as two units, each swapped on its own:
        // U+20B9F is D842 followed by DF9F.
        const char16_t u = c.unicode();
        if (bigEndian)
            bytes.append(char(u >> 8)).append(char(u & 0xFF));
        else
            bytes.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return bytes;
}

// Starts from text that is already decoded, so the cases below involve neither a byte order mark
// nor an error message.
std::vector<CCharCode> Parse(const QString& text)
{
    return CopyCharListFromText(text);
}

} // namespace

TEST(CopyCharList, ScansCharactersReferencesAndSelectors)
{
    struct Case {
        const char* label;
        QString text;
        std::vector<CCharCode> expected;
    };
    // A selector joins the base before it, written directly or as a reference. In "A&#xFE00;B" the
    // A takes FE00 and gives {A, FE00}, then B has no selector and gives {B, 0}. A base that has
    // taken a selector is finished, which is why FE01 in the last row is dropped. The same base
    // with different selectors counts as different entries, and the one with selector 0 sorts
    // first.
    const Case cases[] = {
        {"selector reference after a base", QStringLiteral("A&#xFE00;B"), {{'A', 0xFE00}, {'B', 0}}},
        {"decimal reference to an emoji is a base", QStringLiteral("&#128512;"), {{0x1F600, 0}}},
        {"selector at the start is dropped", QStringLiteral("\uFE00A"), {{'A', 0}}},
        {"duplicates once", QStringLiteral("AA"), {{'A', 0}}},
        {"blanks, commas and line breaks count", QStringLiteral("B, \n"), {{'\n', 0}, {' ', 0}, {',', 0}, {'B', 0}}},
        {"sorted by code then selector",
         QStringLiteral("\u845B\U000E0101\u845B\U000E0100\u845B"),
         {{0x845B, 0}, {0x845B, 0xE0100}, {0x845B, 0xE0101}}},
        {"surrogate pair above the BMP", QStringLiteral("\U00020B9F"), {{0x20B9F, 0}}},
        {"an ampersand that starts no reference is a character", QStringLiteral("&#;&x"),
         {{'#', 0}, {'&', 0}, {';', 0}, {'x', 0}}},
        {"a high surrogate at the end is ignored", QStringLiteral("A") + QChar(0xD842), {{'A', 0}}},
        // A stray high surrogate is dropped alone: the character after it stays in the
        // list rather than vanishing into a bogus pair.
        {"a stray high surrogate keeps the next character", QStringLiteral("A") + QChar(0xD842) + QStringLiteral("B"),
         {{'A', 0}, {'B', 0}}},
        {"a stray high surrogate before a selector", QStringLiteral("A") + QChar(0xD842) + QStringLiteral("\uFE01"),
         {{'A', 0xFE01}}},
        {"two selectors: the second finds nothing pending", QStringLiteral("A\uFE00\uFE01"), {{'A', 0xFE00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Comparing whole vectors checks order and count as well, so an unsorted list or a
        // repeated entry fails too.
        EXPECT_EQ(Parse(c.text), c.expected);
    }
}

TEST(CopyCharList, DecodesTheFileByItsMark)
{
    const QString text = QStringLiteral("漢&#x5B57;\U00020B9F");
    // Sorted by code, not in text order: 字 (5B57) comes before 漢 (6F22) although the text has it
    // second, and it is written there as a reference.
    const std::vector<CCharCode> expected{{0x5B57, 0}, {0x6F22, 0}, {0x20B9F, 0}};
    // Shared by all the calls below, so each one must replace what the previous call left in the
    // list.
    std::vector<CCharCode> list;
    QString error;
    for (bool big : {false, true}) {
        ASSERT_TRUE(ParseCopyCharList(Utf16(text, big), list, error));
        EXPECT_EQ(list, expected);
    }
    // An odd trailing byte is no code unit.
    ASSERT_TRUE(ParseCopyCharList(Utf16(QStringLiteral("A"), false) + 'x', list, error));
    EXPECT_EQ(list, (std::vector<CCharCode>{{'A', 0}}));

    // Without a mark: code page 932.
    const QByteArray sjis = UnicodeToCp932(QStringLiteral("漢字")).bytes;
    ASSERT_TRUE(ParseCopyCharList(sjis, list, error));
    EXPECT_EQ(list, (std::vector<CCharCode>{{0x5B57, 0}, {0x6F22, 0}}));

    // A byte sequence code page 932 does not define fails with the message.
    ASSERT_FALSE(ParseCopyCharList(QByteArray("A\x81", 2), list, error));
    // 0x81 is a lead byte in code page 932 and needs a second byte, but the data ends there.
    EXPECT_EQ(error, kCopyListParseFailed);
    // The list held two characters from the call before, so a failure has to clear it; the valid A
    // ahead of the bad byte is not kept either.
    EXPECT_TRUE(list.empty());

    // An empty file is an empty list.
    ASSERT_TRUE(ParseCopyCharList(QByteArray(), list, error));
    EXPECT_TRUE(list.empty());
}

TEST(CopyCharList, AFileThatCannotBeReadIsReported)
{
    // Collects the messages the file reader shows. The reader reports failures there itself and
    // returns only false to its caller.
    FakeHost host;
    std::vector<CCharCode> list;
    const QString dir = testenv::MakeTempDir();
    EXPECT_FALSE(ParseCopyCharListFile(dir + QStringLiteral("/missing.txt"), list));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("missing.txt")));

    const QString bad = dir + QStringLiteral("/bad.txt");
    // Another lone lead byte, this time read from a file.
    ASSERT_TRUE(testfiles::WriteFile(bad, QByteArray("\x82", 1)));
    EXPECT_FALSE(ParseCopyCharListFile(bad, list));
    // The last message, because the one about the missing file is still first in the list.
    EXPECT_EQ(host.m_messages.back().text, kCopyListParseFailed);

    const QString good = dir + QStringLiteral("/good.txt");
    ASSERT_TRUE(testfiles::WriteFile(good, QByteArray("BA")));
    EXPECT_TRUE(ParseCopyCharListFile(good, list));
    EXPECT_EQ(list, (std::vector<CCharCode>{{'A', 0}, {'B', 0}}));
}

// A list longer than the bound is refused from its length with the file-read message
// whose cause names the bound; one of exactly the bound is read.
TEST(CopyCharList, AListLongerThanTheBoundIsRefusedFromItsLength)
{
    FakeHost host;
    const QString dir = testenv::MakeTempDir();
    std::vector<CCharCode> list;
    // The file starts with B and is zero bytes from there up to the bound.
    const QString atBound = testfiles::WriteSparseFile(dir + QStringLiteral("/bound.txt"), QByteArray("B"),
                                                       qint64(kMaxCopyCharListBytes));
    EXPECT_TRUE(ParseCopyCharListFile(atBound, list));
    EXPECT_TRUE(host.m_messages.empty());
    // The zero bytes decode to character 0, and however many there are, they leave a single entry,
    // sorted before B.
    EXPECT_EQ(list, (std::vector<CCharCode>{{0, 0}, {'B', 0}}));

    const QString over = testfiles::WriteSparseFile(dir + QStringLiteral("/over.txt"), QByteArray("B"),
                                                    qint64(kMaxCopyCharListBytes) + 1);
    EXPECT_FALSE(ParseCopyCharListFile(over, list));
    // The two entries read from the first file must be gone after the refusal.
    EXPECT_TRUE(list.empty());
    // The file at the bound added no message, so this one belongs to the longer file.
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text,
              QStringLiteral("ファイル%1の読み込みに失敗しました。\n原因：ファイルが大きすぎます（16 MBまで）。").arg(over));
}

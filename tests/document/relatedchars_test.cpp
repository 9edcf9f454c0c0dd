// The related-character lookup: its grouping, sorting and surrogate rules on small
// tables made here, the generated tables against the Unicode data they come from, and
// what the related-character window makes of the groups for one font.

#include "document/relatedchars.h"

#include "require.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using Groups = std::vector<CDWordArray2>;

const uint32_t kRelNoValues[] = {0, 0};

Groups Lookup(uint32_t cp, const RelatedCharTables& tables)
{
    Groups groups;
    EXPECT_EQ(LookupRelatedCharacters(cp, groups, tables), 1);
    return groups;
}

// Two related groups with a surrogate pair, an empty string and a repeated character;
// three radicals: one by ranges only, one whose members overlap its ranges and whose
// extra value lies in a range, one with a range listed twice.
const char16_t* const kSmallGroups[] = {
    u"\x3046\x3045\x3094",        // う ぅ ゔ, written unsorted
    u"",                          // never matches
    u"\x5C4B\xD863\xDD71\x63E1",  // 屋 U+28D71 握
    u"\x4E5D\x4E38\x4E5D",        // 九 twice: one group all the same
};
const uint32_t kRangesA[] = {0x4E00, 0x4E02, 0x3400, 0x3401, 0, 0};
const uint32_t kRangesB[] = {0x5182, 0x5184, 0, 0};
const uint32_t kExtrasB[] = {0x2F815, 0x5183, 0};
const uint32_t kRangesC[] = {0x4D7A, 0x4D7B, 0x4D7A, 0x4D7B, 0, 0};
const BushuRadicalEntry kSmallRadicals[] = {
    {1, 0x4E00, u"", kRangesA, kRelNoValues},
    {2, 0x5182, u"\x5183\x5C4B\xD840\xDC0B", kRangesB, kExtrasB},
    {13, 0x9F0E, u"", kRangesC, kRelNoValues},
};
const RelatedCharTables kSmall{kSmallGroups, kSmallRadicals};

TEST(RelatedCharsLookup, GroupingSortingAndSurrogateRulesOnASmallTable)
{
    struct Case {
        const char* what;
        uint32_t asked;
        Groups expected;
    };
    const Case cases[] = {
        {"held by nothing", 0x3042, {}},
        {"zero matches no end marker", 0, {}},
        {"beyond Unicode", 0x110000, {}},
        {"a related group comes back sorted", 0x3094, {{0x3045, 0x3046, 0x3094}}},
        {"a surrogate pair matches as one code point", 0x28D71, {{0x5C4B, 0x63E1, 0x28D71}}},
        {"half of a pair is not a character of the group", 0xD863, {}},
        {"a repeated character gives one group", 0x4E5D, {{0x4E38, 0x4E5D, 0x4E5D}}},
        {"a range alone matches, ranges in list order, then sorted", 0x3401,
         {{0x3400, 0x3401, 0x4E00, 0x4E01, 0x4E02}}},
        {"related groups first, then radicals; members inside a range once, extras always",
         0x5C4B, {{0x5C4B, 0x63E1, 0x28D71}, {0x5182, 0x5183, 0x5183, 0x5184, 0x5C4B, 0x2000B, 0x2F815}}},
        {"a member outside the BMP matches", 0x2000B, {{0x5182, 0x5183, 0x5183, 0x5184, 0x5C4B, 0x2000B, 0x2F815}}},
        {"an extra value matches", 0x2F815, {{0x5182, 0x5183, 0x5183, 0x5184, 0x5C4B, 0x2000B, 0x2F815}}},
        {"a repeated range stays twice", 0x4D7B, {{0x4D7A, 0x4D7A, 0x4D7B, 0x4D7B}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lookup(c.asked, kSmall), c.expected);
    }
}

TEST(RelatedCharsLookup, TheLookupOnlyAppends)
{
    Groups groups{{1, 2}};
    LookupRelatedCharacters(0x3045, groups, kSmall);
    EXPECT_EQ(groups, (Groups{{1, 2}, {0x3045, 0x3046, 0x3094}}));
}

// --- The generated tables ---

const BushuRadicalEntry* RadicalOf(uint32_t radical)
{
    for (const BushuRadicalEntry& e : BuiltInRelatedCharTables().radicals) {
        if (e.radical == radical)
            return &e;
    }
    return nullptr;
}

std::vector<std::pair<uint32_t, uint32_t>> RangesOf(const BushuRadicalEntry& e)
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const uint32_t* r = e.ranges; r[0]; r += 2)
        ranges.emplace_back(r[0], r[1]);
    return ranges;
}

TEST(RelatedCharTables, KeepTheShapeTheLookupReliesOn)
{
    const RelatedCharTables tables = BuiltInRelatedCharTables();
    EXPECT_GT(tables.groups.size(), 2000u);
    EXPECT_GT(tables.radicals.size(), 214u);   // every Kangxi radical, and variant forms
    for (const char16_t* text : tables.groups) {
        const std::u16string s(text);
        EXPECT_GE(s.size(), 2u);
        for (size_t i = 0; i < s.size(); ++i) {
            // Surrogates only in well-formed pairs.
            if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
                ASSERT_LT(i + 1, s.size());
                EXPECT_TRUE(s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF);
                ++i;
            } else {
                EXPECT_FALSE(s[i] >= 0xDC00 && s[i] <= 0xDFFF);
            }
        }
    }
    int previousStrokes = 0;
    for (const BushuRadicalEntry& e : tables.radicals) {
        EXPECT_GE(e.strokes, previousStrokes) << std::hex << e.radical;
        EXPECT_LE(e.strokes, 17);
        previousStrokes = e.strokes;
        for (const auto& [first, last] : RangesOf(e))
            EXPECT_LE(first, last);
    }
}

TEST(RelatedCharTables, HoldTheFactsTheDataGives)
{
    // 一 gathers the ranges of its radical in Extension A and the unified block.
    const BushuRadicalEntry* one = RadicalOf(0x4E00);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->strokes, 1);
    const auto ranges = RangesOf(*one);
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::make_pair(0x3400u, 0x3402u)), ranges.end());
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), std::make_pair(0x4E00u, 0x4E27u)), ranges.end());

    // 九: its numeral group comes first, as related groups precede radical groups.
    Groups nine;
    LookupRelatedCharacters(0x4E5D, nine);
    ASSERT_FALSE(nine.empty());
    EXPECT_EQ(nine.front(), (CDWordArray2{0x3228, 0x3288, 0x4E5D}));

    // The digit one with its full-width, circled, negative, double-circled,
    // parenthesised and full-stop forms.
    Groups digit;
    LookupRelatedCharacters(0x2776, digit);
    ASSERT_FALSE(digit.empty());
    for (uint32_t cp : {0x0031u, 0xFF11u, 0x2460u, 0x2776u, 0x2780u, 0x278Au, 0x24F5u, 0x2474u, 0x2488u})
        EXPECT_TRUE(std::binary_search(digit.front().begin(), digit.front().end(), cp)) << std::hex << cp;

    // Kana with small and voiced forms; a supplementary small kana found as one code point.
    Groups u;
    LookupRelatedCharacters(0x3094, u);
    ASSERT_FALSE(u.empty());
    EXPECT_EQ(u.front(), (CDWordArray2{0x3045, 0x3046, 0x3094}));
    Groups smallKo;
    LookupRelatedCharacters(0x1B132, smallKo);
    ASSERT_FALSE(smallKo.empty());
    EXPECT_EQ(smallKo.front(), (CDWordArray2{0x3053, 0x3054, 0x1B132}));

    // A kanji of a range finds its radical; the variant form has a record of its own.
    const BushuRadicalEntry* water = RadicalOf(0x6C34);
    const BushuRadicalEntry* waterLeft = RadicalOf(0x6C35);
    ASSERT_NE(water, nullptr);
    ASSERT_NE(waterLeft, nullptr);
    EXPECT_EQ(water->strokes, 4);
    EXPECT_EQ(waterLeft->strokes, 3);
    Groups sea;
    LookupRelatedCharacters(0x6D77, sea);   // 海
    const bool inLeftForm = std::any_of(sea.begin(), sea.end(), [](const CDWordArray2& g) {
        return std::binary_search(g.begin(), g.end(), 0x6C5Fu) && std::binary_search(g.begin(), g.end(), 0x6D77u);
    });
    EXPECT_TRUE(inLeftForm) << "海 and 江 share the three-stroke water radical";
    for (const CDWordArray2& g : sea)
        EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
}

TEST(RelatedCharTables, DecompositionGroupsAgreeWithPythonsUnicodeData)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3"))) << "Debian's python3";
    QByteArray lines;
    std::vector<uint32_t> bases;
    for (uint32_t cp = 0x3041; cp <= 0x30FF; ++cp)
        bases.push_back(cp);
    for (uint32_t cp = 'A'; cp <= 'Z'; ++cp) {
        bases.push_back(cp);
        bases.push_back(cp + 0x20);
    }
    for (uint32_t base : bases) {
        Groups groups;
        LookupRelatedCharacters(base, groups);
        lines += QByteArray::number(base, 16);
        if (!groups.empty()) {
            for (uint32_t cp : groups.front())
                lines += ' ' + QByteArray::number(cp, 16);
        }
        lines += '\n';
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {testenv::SourceDir() + QStringLiteral("/tests/document/relatedchars_oracle.py")});
    p.write(lines);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

TEST(RelatedCharTables, RerunningTheGeneratorReproducesTheCommittedSource)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/share/unicode/Unihan_IRGSources.txt.bz2")))
        << "Debian's unicode-data";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("relatedchartable.cpp"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {testenv::SourceDir() + QStringLiteral("/tools/gen_related_chars.py"), out});
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile made(out);
    QFile committed(testenv::SourceDir() + QStringLiteral("/src/document/relatedchartable.cpp"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    const QByteArray a = made.readAll();
    const QByteArray b = committed.readAll();
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the committed table differs from what the script makes now";
}

// --- What the window shows of the groups ---

// A font of chosen characters; Shift-JIS codes chosen to disagree with code point order.
RelatedCharFont FakeFont(std::set<uint32_t> has, std::set<uint32_t> created, std::map<uint32_t, uint16_t> sjis)
{
    RelatedCharFont font;
    font.hasGlyph = [has](uint32_t cp) { return has.count(cp) != 0; };
    font.isCreated = [created](uint32_t cp) { return created.count(cp) != 0; };
    font.shiftJis = [sjis](uint32_t cp) {
        const auto it = sjis.find(cp);
        return it == sjis.end() ? uint16_t(0) : it->second;
    };
    return font;
}

TEST(RelatedCharsFilter, DropsTheCharacterItselfMissingGlyphsAndEmptyGroups)
{
    // 0x10 is asked; 0x12 is missing from the font; 0x20 has no Shift-JIS code.
    const RelatedCharFont font = FakeFont({0x10, 0x11, 0x13, 0x20, 0x21, 0x20000}, {0x11, 0x20000},
                                          {{0x10, 0x8300}, {0x11, 0x8200}, {0x13, 0x8100}, {0x21, 0x8900}});
    const Groups in{{0x10, 0x11, 0x12, 0x13, 0x20000}, {0x10, 0x12}, {0x20, 0x21}};
    struct Case {
        const char* what;
        int order;
        bool onlyCreated;
        Groups expected;
    };
    const Case cases[] = {
        {"Unicode order keeps the lookup's order", kRelatedOrderUnicode, false, {{0x11, 0x13, 0x20000}, {0x20, 0x21}}},
        {"Shift-JIS order drops characters without a code and sorts by code", kRelatedOrderShiftJIS, false,
         {{0x13, 0x11}, {0x21}}},
        {"only created characters", kRelatedOrderUnicode, true, {{0x11, 0x20000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FilterRelatedGroups(0x10, in, c.order, c.onlyCreated, font), c.expected);
    }
    // A group left with no character that has a code goes.
    const RelatedCharFont noCodes = FakeFont({1, 2, 0x20000}, {}, {{0x20000, 0x8140}});
    EXPECT_EQ(FilterRelatedGroups(0, {{1, 2, 0x20000}}, kRelatedOrderShiftJIS, false, noCodes), Groups{});
}

TEST(RelatedCharsOutput, CopyTextAndListFile)
{
    const Groups groups{{0x3042, 0x20B9F}, {0x3044, 0x3042}};
    EXPECT_EQ(RelatedCharsCopyText(groups), QString::fromUtf8("あ𠮟\r\n\r\nいあ\r\n\r\n"));
    // Each character once at its first position, the pair high unit first.
    const QByteArray expected("\xFF\xFE\x42\x30\x42\xD8\x9F\xDF\x44\x30", 10);
    EXPECT_EQ(RelatedCharsFileBytes(groups), expected);
    EXPECT_TRUE(RelatedCharsFileBytes({}).isEmpty());
    EXPECT_EQ(RelatedCharsCopyText({}), QString());
}

} // namespace

// Small value types: code pairs, the narrow-string array with its archive form, the
// splitter, the IVS records and the guide line.

#include "document/guideline.h"
#include "document/valuetypes.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Checks the small value types by comparing whole results: sorted code pairs, split pieces, array
// contents, archive bytes and guide line values. The helpers build the inputs and turn results
// into plain vectors or byte arrays that can be compared in one step. The array tests go from
// growth and editing to refusals and then to the archive form, which is checked first as exact
// bytes, then by reading it back, then with damaged input. Refused operations are also checked for
// leaving the array as it was.
std::vector<CCharCode> Codes(std::initializer_list<uint32_t> codes)
{
    std::vector<CCharCode> v;
    for (uint32_t c : codes)
        v.emplace_back(c, 0);
    return v;
}

// The archive bytes of whatever write puts into a memory file.
template <class Write>
QByteArray Written(Write write)
{
    MemoryFile file;
    write(file);
    return file.Detach();
}

// The items are zero-terminated, so a string holding a zero byte cannot be built this way.
CStringAArray MakeArray(std::initializer_list<const char*> items)
{
    CStringAArray a;
    for (const char* s : items)
        a.Add(QByteArray(s));
    return a;
}

// The text with its digits, '.', '+' and '-' in their full-width forms.
QString FullWidth(const QString& text)
{
    QString out;
    for (QChar c : text) {
        // The full-width forms lie at a fixed distance from ASCII: '5' is 0x35, less 0x20 is 0x15,
        // which gives U+FF15.
        if (c.isDigit() || c == u'.' || c == u'+' || c == u'-')
            out += QChar(c.unicode() - 0x20 + 0xFF00);
        else
            out += c;
    }
    return out;
}

std::vector<QByteArray> Items(const CStringAArray& a)
{
    return {a.begin(), a.end()};
}

} // namespace

TEST(CharCode, LowerBound)
{
    struct Case { const char* what; std::vector<CCharCode> codes; uint32_t key; qsizetype want; };
    // The result is the index of the first code not below the key. An empty array gives -1 instead
    // of 0, while a key above every code gives the count, as 4 does in {1, 2, 3} with 3, so
    // callers must handle both ends.
    const Case cases[] = {
        {"empty array", {}, 5, -1},
        {"every code smaller", Codes({1, 2, 3}), 4, 3},
        {"every code larger", Codes({10, 20}), 4, 0},
        {"exact hit", Codes({1, 5, 9}), 5, 1},
        {"between two", Codes({1, 5, 9}), 6, 2},
        {"first of equal codes", Codes({1, 5, 5, 5, 9}), 5, 1},
        {"key above 0x7FFFFFFF is large, not negative", Codes({1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF}), 0x80000000, 2},
        {"largest key", Codes({1, 0xFFFFFFFE}), 0xFFFFFFFF, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LowerBoundCharCode(c.codes, c.key), c.want);
    }
}

TEST(CharCode, SortIsUnsignedByCodeThenValue)
{
    // Values are compared unsigned too: -1 counts as the largest value, so {0x41, -1} ends up
    // behind {0x41, 2}.
    std::vector<CCharCode> codes = {
        {0x80000000, 0}, {0x41, 2}, {0xFFFFFFFF, 0}, {0x41, -1}, {0x41, 0}, {0x7FFFFFFF, 0}, {0, 5},
    };
    SortCharCodes(codes);
    const std::vector<CCharCode> want = {
        {0, 5}, {0x41, 0}, {0x41, 2}, {0x41, -1}, {0x7FFFFFFF, 0}, {0x80000000, 0}, {0xFFFFFFFF, 0},
    };
    EXPECT_EQ(codes, want);
    // The search relies on the order that the sort has just made. With a signed comparison
    // 0x80000000 would sort before 0 and not be found at index 5.
    EXPECT_EQ(LowerBoundCharCode(codes, 0x80000000), 5);
}

TEST(StringSplit, PiecesBetweenSeparators)
{
    struct Case { QString text; QStringList want; };
    const Case cases[] = {
        {"12,34,56", {"12", "34", "56"}},
        {"12,34,56,", {"12", "34", "56"}},   // a trailing separator adds no piece
        {"3042", {"3042"}},
        {"", {}},
        {"a,,b", {"a", "b"}},                // no empty pieces
        {",a", {"a"}},
        {"4E00 E0100,4E01", {"4E00 E0100", "4E01"}},
    };
    CStringSplit splitter;
    // Leaves pieces from an earlier call, which must not show up in the first case.
    splitter.Split("left,over,from,before", ',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const CStringArray2& pieces = splitter.Split(c.text, ',');
        EXPECT_EQ(pieces, c.want);
        // The result is the splitter's own list, not a copy, so the next Split changes what an
        // earlier reference shows.
        EXPECT_EQ(&pieces, &splitter.GetPieces());
    }
}

TEST(StringAArray, GrowthRule)
{
    // Without a given step, the array grows by an eighth of its count, held between 4 and 1024, or
    // straight to the needed size if that is larger.
    CStringAArray a;
    a.Add("x");
    EXPECT_EQ(a.GetCapacity(), 4);   // count / 8 is below 4
    a.SetSize(4);
    EXPECT_EQ(a.GetCapacity(), 4);
    a.Add("y");                      // 4 / 8 → 4 more
    EXPECT_EQ(a.GetCapacity(), 8);

    a.SetSize(100);                  // a jump past one step takes exactly what it needs
    EXPECT_EQ(a.GetCapacity(), 100);
    a.Add("z");                      // 100 / 8 = 12
    EXPECT_EQ(a.GetCapacity(), 112);

    a.SetSize(20000);
    a.SetSize(20001);                // 20000 / 8 is clamped to 1024
    EXPECT_EQ(a.GetCapacity(), 21024);

    a.SetSize(3, 50);                // a given step is kept for later growth
    EXPECT_EQ(a.GetSize(), 3);
    // Trims the capacity to the 3 elements in use, so the next Add has to grow and shows the kept
    // step: 3 + 50 = 53.
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 3);
    a.Add("w");
    EXPECT_EQ(a.GetCapacity(), 53);
    EXPECT_EQ(a.GetAt(0), "x");
    EXPECT_EQ(a.GetAt(3), "w");

    a.SetSize(0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(StringAArray, Operations)
{
    CStringAArray a = MakeArray({"a", "b"});
    // Writing at index 4 of a two-element array fills the gap at 2 and 3 with empty strings.
    a.SetAtGrow(4, "e");
    EXPECT_EQ(Items(a), (std::vector<QByteArray>{"a", "b", "", "", "e"}));
    EXPECT_EQ(a.GetUpperBound(), 4);

    a.InsertAt(1, QByteArray("x"), 2);
    EXPECT_EQ(Items(a), (std::vector<QByteArray>{"a", "x", "x", "b", "", "", "e"}));
    a.RemoveAt(1, 2);
    // The first removal has already moved the two empty strings down to index 2.
    a.RemoveAt(2, 2);
    EXPECT_EQ(Items(a), (std::vector<QByteArray>{"a", "b", "e"}));

    a.InsertAt(5, QByteArray("z"));   // beyond the end: lands at its index
    EXPECT_EQ(Items(a), (std::vector<QByteArray>{"a", "b", "e", "", "", "z"}));
    a.RemoveAt(3, 3);

    // The elements to insert must be taken before the shift: a, b, e goes in whole behind the
    // first a, and the old b and e follow it.
    a.InsertAt(1, a);                  // the array into itself: its old elements
    EXPECT_EQ(Items(a), (std::vector<QByteArray>{"a", "a", "b", "e", "b", "e"}));
    // Index 5 holds "e". Making room at 0 moves the elements, so the value has to be secured
    // before that.
    a.InsertAt(0, a.GetAt(5), 1);      // an element of the array itself
    EXPECT_EQ(a.GetAt(0), "e");

    CStringAArray b = MakeArray({"p"});
    // Append returns the index of the first element added, here 1 because b held one element.
    EXPECT_EQ(b.Append(MakeArray({"q", "r"})), 1);
    EXPECT_EQ(Items(b), (std::vector<QByteArray>{"p", "q", "r"}));
    b.Copy(MakeArray({"only"}));
    EXPECT_EQ(Items(b), (std::vector<QByteArray>{"only"}));
    // Copying an array onto itself must not clear it first, or the contents would be lost.
    b.Copy(b);
    EXPECT_EQ(Items(b), (std::vector<QByteArray>{"only"}));
    b[0] = "changed";
    EXPECT_EQ(b.GetAt(0), "changed");
}

TEST(StringAArray, InvalidIndexesAndCountsAreRefused)
{
    CStringAArray a = MakeArray({"a", "b", "c"});
    EXPECT_THROW(a.GetAt(3), InvalidArgumentException);
    EXPECT_THROW(a.GetAt(-1), InvalidArgumentException);
    EXPECT_THROW(a.SetAt(3, "d"), InvalidArgumentException);
    EXPECT_THROW(a.ElementAt(-1), InvalidArgumentException);
    EXPECT_THROW(a.SetAtGrow(-1, "d"), InvalidArgumentException);
    EXPECT_THROW(a.SetSize(-1), InvalidArgumentException);
    EXPECT_THROW(a.InsertAt(-1, QByteArray("d")), InvalidArgumentException);
    // A count of zero is an error for InsertAt, not a request to do nothing.
    EXPECT_THROW(a.InsertAt(0, QByteArray("d"), 0), InvalidArgumentException);
    EXPECT_THROW(a.InsertAt(-1, MakeArray({"d"})), InvalidArgumentException);
    EXPECT_THROW(a.RemoveAt(2, 2), InvalidArgumentException);
    EXPECT_THROW(a.RemoveAt(-1), InvalidArgumentException);
    EXPECT_THROW(a.RemoveAt(0, -1), InvalidArgumentException);
    // Index plus count would overflow here, so a check that simply adds the two could let the
    // removal through.
    EXPECT_THROW(a.RemoveAt(1, std::numeric_limits<qsizetype>::max()), InvalidArgumentException);
    // Unlike InsertAt, which accepts the array itself, Append refuses it.
    EXPECT_THROW(a.Append(a), InvalidArgumentException);
    EXPECT_EQ(Items(a), (std::vector<QByteArray>{"a", "b", "c"}));
}

TEST(StringAArray, ArchiveBytes)
{
    // The count comes first as a little-endian 16-bit word, then each string with its length
    // before its bytes. The empty string is just the length byte 00.
    EXPECT_EQ(Written([](ByteFile& f) { MakeArray({"ab", ""}).Store(f); }),
              QByteArray::fromHex("0200" "02" "6162" "00"));

    // The three length forms of a narrow string, at their boundaries.
    struct Case { qsizetype length; QByteArray prefix; };
    // Lengths up to 254 take one byte. From 255 on, ff leads to a 16-bit length, and from 0xFFFE
    // on, ffff leads to a 32-bit one. 0xFFFE itself cannot be a 16-bit length because that value
    // marks UTF-16 text. 70000 is 0x00011170, stored as 70110100.
    const Case cases[] = {
        {254, QByteArray::fromHex("fe")},
        {255, QByteArray::fromHex("ffff00")},
        {0xFFFD, QByteArray::fromHex("fffdff")},
        {0xFFFE, QByteArray::fromHex("ffffff" "feff0000")},
        {70000, QByteArray::fromHex("ffffff" "70110100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray s = Written([&](ByteFile& f) { WriteArchiveStringA(f, QByteArray(c.length, 'k')); });
        EXPECT_EQ(s.left(c.prefix.size()), c.prefix);
        EXPECT_EQ(s.size(), c.prefix.size() + c.length);
    }

    // The count's two forms.
    const QByteArray count = Written([](ByteFile& f) {
        WriteArchiveCount(f, 0xFFFE);
        WriteArchiveCount(f, 0xFFFF);
        WriteArchiveCount(f, 0x12345678);
    });
    // A count has no such marker, so 0xFFFE still fits the short form and only 0xFFFF, the escape
    // value, needs the long one.
    EXPECT_EQ(count, QByteArray::fromHex("feff" "ffff" "ffff0000" "ffff" "78563412"));
}

TEST(StringAArray, ArchiveRoundTrip)
{
    CStringAArray a = MakeArray({"", "ascii", "\x82\xa0\x82\xa2"});   // Shift-JIS bytes stay bytes
    // This string and the next one bring the 16-bit and 32-bit length forms into the round trip.
    a.Add(QByteArray(255, 'L'));
    a.Add(QByteArray(70000, 'M'));
    MemoryFile file(QByteArray("prefix"));
    file.SeekToEnd();
    a.Store(file);
    file.Write("after", 5);

    // Skips the six bytes of "prefix". Loading has to start at the current position and stop right
    // behind its own data, which leaves the five bytes of "after".
    file.Seek(6, ByteFile::begin);
    CStringAArray b = MakeArray({"old"});
    b.Load(file);
    EXPECT_EQ(Items(b), Items(a));
    EXPECT_EQ(file.GetLength() - file.GetPosition(), 5u);

    // A count of 0xFFFF and more takes the long form and reads back.
    CStringAArray many;
    // 0x10000 is past the short form, so the bytes begin with ffff and then the count as a 32-bit
    // little-endian number.
    many.SetSize(0x10000);
    many.SetAt(0xFFFF, "last");
    MemoryFile big(Written([&](ByteFile& f) { many.Store(f); }));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(big.Data().data()), 6), QByteArray::fromHex("ffff" "00000100"));
    CStringAArray back;
    back.Load(big);
    EXPECT_EQ(back.GetSize(), 0x10000);
    EXPECT_EQ(back.GetAt(0xFFFF), "last");
    EXPECT_EQ(big.GetPosition(), big.GetLength());
}

TEST(StringAArray, DamagedArchivesAreRefusedAndLeaveTheArray)
{
    struct Case { const char* what; QByteArray bytes; };
    // A string takes at least one byte, so a count above the bytes left is already wrong: three
    // strings cannot fit into the two bytes 01 61. The huge counts must end in the same error, not
    // in an attempt to reserve that much.
    const Case cases[] = {
        {"nothing", {}},
        {"half a count", QByteArray::fromHex("02")},
        {"count above the bytes left", QByteArray::fromHex("0300" "01" "61")},
        {"huge 32-bit count", QByteArray::fromHex("ffff" "ffffff7f" "00")},
        {"huge 64-bit count", QByteArray::fromHex("ffff" "ffffffff" "ffffffffffffffff" "00")},
        {"string runs past the end", QByteArray::fromHex("0100" "05" "6162")},
        {"long string runs past the end", QByteArray::fromHex("0100" "ff" "0001" "6162")},
        {"32-bit length past the end", QByteArray::fromHex("0100" "ff" "ffff" "ffffff7f" "61")},
        {"UTF-16 marker", QByteArray::fromHex("0100" "ff" "feff" "01" "6100")},
        {"second string missing", QByteArray::fromHex("0200" "01" "61")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStringAArray a = MakeArray({"kept"});
        MemoryFile in(c.bytes);
        EXPECT_THROW(a.Load(in), FontFormatError);
        // The old contents have to survive even when part of the data was readable, as in the last
        // case, where the first string is complete and the second is missing.
        EXPECT_EQ(Items(a), (std::vector<QByteArray>{"kept"}));
    }

    // A position past the end leaves no bytes at all.
    MemoryFile in(QByteArray::fromHex("0000"));
    // The two bytes would read as an empty array from position 0. From position 10, the bytes left
    // must count as none, though 2 - 10 in unsigned arithmetic would be a huge number.
    in.Seek(10, ByteFile::begin);
    CStringAArray a;
    EXPECT_THROW(a.Load(in), FontFormatError);
}

TEST(IvsRecords, DefaultsAndCopies)
{
    const CUnicodeIVS empty;
    EXPECT_EQ(empty.m_nCodePoint, 0u);
    EXPECT_TRUE(empty.m_arrSelectors.empty());
    const CIVSVariationSelectorInfo info;
    EXPECT_EQ(info, CIVSVariationSelectorInfo(0, 0, 0));

    CUnicodeIVS a(0x845B);
    a.m_arrSelectors = {{0xE0100, 1200, 1}, {0xE0101, 4711, 0}};
    CUnicodeIVS b;
    b = a;
    // Changing the source after the assignment shows that b owns its selectors: it must still hold
    // 1200.
    a.m_arrSelectors[0].m_nGlyphIndex = 1;
    EXPECT_EQ(b.m_nCodePoint, 0x845Bu);
    EXPECT_EQ(b.m_arrSelectors[0].m_nGlyphIndex, 1200u);
    EXPECT_EQ(b.m_arrSelectors[1], CIVSVariationSelectorInfo(0xE0101, 4711, 0));
}

TEST(GuideLine, DefaultsAndColours)
{
    CGuideLine g(-250, 12.5);
    EXPECT_EQ(g.m_nOffset, -250);
    EXPECT_EQ(g.m_dAngle, 12.5);
    EXPECT_EQ(g.m_bLocked, 0);
    EXPECT_EQ(g.m_bShowDimensions, 0);
    EXPECT_EQ(g.m_clrNormal, 0xFF0000u);
    EXPECT_EQ(g.m_clrLocked, 0xFF8000u);

    // 0x00BBGGRR: the two defaults are blue shades.
    EXPECT_EQ(ColorRefToRgb(g.m_clrNormal), (RgbChannels{0, 0, 255}));
    EXPECT_EQ(ColorRefToRgb(g.m_clrLocked), (RgbChannels{0, 128, 255}));
    EXPECT_EQ(MakeColorRef(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(ColorRefToRgb(0xFF563412u), (RgbChannels{0x12, 0x34, 0x56}));   // the top byte is no channel

    g.m_bLocked = 1;
    g.m_clrNormal = MakeColorRef(255, 0, 0);
    const CGuideLine copy = g;
    EXPECT_EQ(copy.m_bLocked, 1);
    EXPECT_EQ(copy.m_clrNormal, 0x0000FFu);
    // Init also undoes the changed colour. The copy above was taken before it and is not affected.
    g.Init();
    EXPECT_EQ(g.m_nOffset, 0);
    EXPECT_EQ(g.m_dAngle, 0.0);
    EXPECT_EQ(g.m_clrNormal, CGuideLine::kDefaultNormalColor);
}

TEST(GuideLine, AngleTextOnOk)
{
    struct Case { const char* what; double angle; QString entered; bool accepted; double want; };
    const QString shown1 = FormatGuideLineAngle(12.345);
    // Text equal to what was shown keeps the stored angle, so pressing OK on "12.35" does not
    // round 12.345. Other text is read as a number and must lie within -45 to 45, both limits
    // included. A refused entry returns the old angle, and "nan" is refused although "abc" is
    // accepted as 0.
    const Case cases[] = {
        {"untouched text keeps every decimal", 12.345, shown1, true, 12.345},
        {"full-width form of the shown text is unchanged too", 12.345, FullWidth(shown1), true, 12.345},
        {"new angle", 12.345, "30.25", true, 30.25},
        {"full-width digits and sign", 0.0, QStringLiteral("－１０．５"), true, -10.5},
        {"full-width plus", 0.0, QStringLiteral("＋７"), true, 7.0},
        {"upper limit", 0.0, "45", true, 45.0},
        {"lower limit", 0.0, "-45.00", true, -45.0},
        {"above the range", 12.345, "45.5", false, 12.345},
        {"below the range", 12.345, "-45.01", false, 12.345},
        {"leading number only", 0.0, " 20deg", true, 20.0},
        {"no number reads as 0", 12.345, "abc", true, 0.0},
        {"not a number", 12.345, "nan", false, 12.345},
        {"infinite", 12.345, "-inf", false, 12.345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = FormatGuideLineAngle(c.angle);
        // The shown text is passed along with the entered one, since only their comparison tells
        // an untouched field from a newly typed angle.
        const GuideLineAngleResult r = ApplyGuideLineAngleText(c.angle, shown, c.entered);
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.angle, c.want);
    }
    EXPECT_EQ(shown1, "12.35");
    EXPECT_EQ(kGuideLineAngleRangeMessage, QStringLiteral("角度は-45～45で指定してください。"));
}

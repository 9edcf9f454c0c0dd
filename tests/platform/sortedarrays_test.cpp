// Searches, insertions and sorts of sorted arrays.

#include "platform/exceptions.h"
#include "platform/sortedarrays.h"

#include <gtest/gtest.h>

TEST(SortedArrays, SearchesAndUpdates)
{
    CDWordArray a = {1, 5, 9};
    // InsertSortedUnique returns the index the value went to, or -1 with the array unchanged when
    // the value is already there. The calls build on one another, so the order of these lines
    // matters.
    EXPECT_EQ(InsertSortedUnique(a, 5), -1);
    EXPECT_EQ(a, (CDWordArray{1, 5, 9}));
    EXPECT_EQ(InsertSortedUnique(a, 6), 2);
    EXPECT_EQ(InsertSortedUnique(a, 0x80000000u), 4);   // unsigned: after the small values
    EXPECT_EQ(InsertSortedUnique(a, 0), 0);
    EXPECT_EQ(a, (CDWordArray{0, 1, 5, 6, 9, 0x80000000u}));
    CDWordArray empty;
    EXPECT_EQ(InsertSortedUnique(empty, 7), 0);

    // The array now holds six values, and 9 is at index 4. A value that is absent gives -1, also
    // for an empty array.
    EXPECT_EQ(FindSortedDWord(a, 9), 4);
    EXPECT_EQ(FindSortedDWord(a, 8), -1);
    EXPECT_EQ(FindSortedDWord(CDWordArray(), 8), -1);
    EXPECT_EQ(FindSortedWord(CWordArray{2, 4, 0xFFFF}, 0xFFFF), 2);
    EXPECT_EQ(FindSortedWord(CWordArray{2, 4}, 3), -1);

    EXPECT_EQ(RemoveSortedDWord(a, 6), 3);
    EXPECT_EQ(RemoveSortedDWord(a, 6), -1);
    EXPECT_EQ(a, (CDWordArray{0, 1, 5, 9, 0x80000000u}));

    // LowerBoundWord gives the first index whose value is not less than the one sought: 20 finds
    // the first of the two equal entries, at 1, and 31 gives the count, 4.
    const uint16_t words[] = {10, 20, 20, 30};
    EXPECT_EQ(LowerBoundWord(words, 4, 20), 1);
    EXPECT_EQ(LowerBoundWord(words, 4, 31), 4);
    EXPECT_EQ(LowerBoundWord(words, 4, 0), 0);
    // A null pointer is accepted only together with a count of 0; with a count of 3 it throws.
    EXPECT_EQ(LowerBoundWord(nullptr, 0, 5), 0);
    EXPECT_THROW((void)LowerBoundWord(words, -1, 5), InvalidArgumentException);
    EXPECT_THROW((void)LowerBoundWord(nullptr, 3, 5), InvalidArgumentException);
}

TEST(SortedArrays, Sorts)
{
    // A signed comparison would put 0xFFFFFFFF and 0x80000000 before 1.
    CDWordArray d = {0xFFFFFFFFu, 3, 0x80000000u, 1};
    SortDWordArray(d);
    EXPECT_EQ(d, (CDWordArray{1, 3, 0x80000000u, 0xFFFFFFFFu}));

    // By Shift-JIS code: U+FF71 (0xB1) before U+3042 (0x82A0) before U+4E9C (0x889F);
    // characters without a code (U+00A5, U+20B9F) count as 0 and come first.
    CDWordArray s = {0x4E9C, 0x3042, 0x20B9F, 0xFF71, 0x00A5, 0x41};
    // The two characters that count as 0 come out in code point order, although the input had
    // U+20B9F first.
    SortDWordArrayByShiftJIS(s);
    EXPECT_EQ(s, (CDWordArray{0x00A5, 0x20B9F, 0x41, 0xFF71, 0x3042, 0x4E9C}));

    CWordArray w = {3, 0xFFFF, 1};
    SortWordArray(w, false);
    EXPECT_EQ(w, (CWordArray{1, 3, 0xFFFF}));
    SortWordArray(w, true);
    EXPECT_EQ(w, (CWordArray{0xFFFF, 3, 1}));

    // UTF-16 units, unit by unit: a surrogate (0xD8xx) sorts before U+FF21.
    CStringArray strings = {QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("a"),
                            QString::fromUtf16(u"\uFF21"), QString::fromUcs4(U"\U00020B9F"), QStringLiteral("B")};
    SortStringArray(strings);
    EXPECT_EQ(strings, (CStringArray{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                                     QStringLiteral("b"), QString::fromUcs4(U"\U00020B9F"),
                                     QString::fromUtf16(u"\uFF21")}));
}

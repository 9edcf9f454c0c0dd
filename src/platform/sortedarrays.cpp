/*
 * Keeps arrays ordered and finds values in them by binary search. The searches, the insertion and
 * the removal don't check the order, so they need an ascending array, sorted beforehand or built
 * up from empty by InsertSortedUnique. An array left descending or in Shift-JIS order can make
 * them miss values it holds.
 */
#include "platform/sortedarrays.h"

#include "platform/codeconvert.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <functional>
#include <utility>

qsizetype InsertSortedUnique(CDWordArray& array, uint32_t value)
{
    const auto it = std::lower_bound(array.begin(), array.end(), value);
    if (it != array.end() && *it == value)
        return -1;
    // Taken before the insertion, which may invalidate the iterator.
    const qsizetype index = qsizetype(it - array.begin());
    array.insert(it, value);
    return index;
}

namespace {

template <typename Array, typename Value>
qsizetype FindSorted(const Array& array, Value value)
{
    const auto it = std::lower_bound(array.begin(), array.end(), value);
    return (it != array.end() && *it == value) ? qsizetype(it - array.begin()) : -1;
}

} // namespace

qsizetype FindSortedDWord(const CDWordArray& array, uint32_t value) { return FindSorted(array, value); }

qsizetype FindSortedWord(const CWordArray& array, uint16_t value) { return FindSorted(array, value); }

qsizetype RemoveSortedDWord(CDWordArray& array, uint32_t value)
{
    // Among equal elements the first is found: removing 5 from {3, 5, 5} returns 1 and leaves {3,
    // 5}.
    const qsizetype index = FindSorted(array, value);
    if (index >= 0)
        array.erase(array.begin() + index);
    return index;
}

qsizetype LowerBoundWord(const uint16_t* values, qsizetype count, uint16_t key)
{
    if (count < 0 || (values == nullptr && count > 0))
        throw InvalidArgumentException(QStringLiteral("word array of %1 elements").arg(count));
    if (count == 0)
        return 0;
    // For {2, 5, 9}, key 6 gives 2 and key 10 gives 3, one past the end.
    return qsizetype(std::lower_bound(values, values + count, key) - values);
}

void SortDWordArray(CDWordArray& array) { std::sort(array.begin(), array.end()); }

void SortDWordArrayByShiftJIS(CDWordArray& array)
{
    auto key = [](uint32_t unicode) {
        uint32_t code = 0;
        UnicodeCharToShiftJIS(unicode, code);
        // The value breaks ties between equal codes, since std::sort alone doesn't keep their
        // order.
        return std::pair<uint32_t, uint32_t>(code, unicode);
    };
    std::sort(array.begin(), array.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
}

void SortWordArray(CWordArray& array, bool descending)
{
    if (descending)
        std::sort(array.begin(), array.end(), std::greater<uint16_t>());
    else
        std::sort(array.begin(), array.end());
}

void SortStringArray(CStringArray& array)
{
    // Units, not code points, decide: U+10000 (D800 DC00) comes before U+FF01.
    std::sort(array.begin(), array.end(), [](const QString& a, const QString& b) {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
}

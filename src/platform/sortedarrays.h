#pragma once
// Searches, insertions and sorts of sorted arrays. They hold no state.

#include "platform/arraytypes.h"

#include <QtGlobal>

#include <cstdint>

// Inserts value keeping the array sorted; returns the index it now has, or -1 (nothing
// inserted) when the array already holds it.
qsizetype InsertSortedUnique(CDWordArray& array, uint32_t value);
// Index of value in the sorted array; -1 when absent.
[[nodiscard]] qsizetype FindSortedDWord(const CDWordArray& array, uint32_t value);
[[nodiscard]] qsizetype FindSortedWord(const CWordArray& array, uint16_t value);
// Removes one element equal to value; returns its index, -1 when absent.
qsizetype RemoveSortedDWord(CDWordArray& array, uint32_t value);
// Index of the first of count sorted values that is not below key; count when all are.
// A negative count, or a null pointer with a positive count, raises InvalidArgumentException.
[[nodiscard]] qsizetype LowerBoundWord(const uint16_t* values, qsizetype count, uint16_t key);

void SortDWordArray(CDWordArray& array);
// Sorts Unicode values by their Shift-JIS codes; a value without one counts as 0 and
// comes first. Values with equal codes keep ascending value order.
void SortDWordArrayByShiftJIS(CDWordArray& array);
void SortWordArray(CWordArray& array, bool descending);
// Sorts by UTF-16 code units, unit by unit; a string comes before its extensions.
void SortStringArray(CStringArray& array);

#pragma once
// Checked element access for the program's arrays. The records of the document keep
// their elements in std::vector (or another random-access container); an index
// outside the array is a program error that must not become a stray read or write,
// so every access by an index that is not known to be valid goes through At(), which
// raises InvalidArgumentException instead.

#include "platform/exceptions.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Whether index addresses an element of an array of the given size. Works for signed
// and unsigned index types alike (a negative index is never valid).
template <std::integral Index>
constexpr bool IsValidIndex(Index index, std::size_t size)
{
    if constexpr (std::is_signed_v<Index>) {
        if (index < 0)
            return false;
    }
    return static_cast<std::make_unsigned_t<Index>>(index) < size;
}

// Raises the invalid-argument exception for an index outside 0..size-1.
[[noreturn]] inline void ThrowIndexOutOfRange(int64_t index, std::size_t size)
{
    throw InvalidArgumentException(
        QStringLiteral("index %1 outside an array of %2 elements").arg(index).arg(qulonglong(size)));
}

template <std::integral Index>
inline void CheckIndex(Index index, std::size_t size)
{
    if (!IsValidIndex(index, size))
        ThrowIndexOutOfRange(int64_t(index), size);
}

// The element at index; raises InvalidArgumentException when the index is outside the
// array. Returns a reference (const for a const container).
template <class Container, std::integral Index>
decltype(auto) At(Container& array, Index index)
{
    CheckIndex(index, std::size(array));
    return array[static_cast<std::size_t>(index)];
}

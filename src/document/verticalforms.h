#pragma once
// The built-in lists of characters that have a vertical writing form in a full
// Japanese font: 225 Unicode code points and 119 Shift-JIS codes.
//
// The Unicode list is ascending except that U+337F stands before U+337B-U+337E;
// the next and previous vertical forms are searched in list order, so that order is
// kept as it is.

#include <cstdint>
#include <span>

[[nodiscard]] std::span<const uint16_t> VerticalFormUnicodeList();
[[nodiscard]] std::span<const uint16_t> VerticalFormShiftJISList();

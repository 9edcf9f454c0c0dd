#pragma once
// UTF-16 surrogate arithmetic. It holds no state.

#include <QString>

#include <cstdint>

// The UTF-16 of one or two code points (0 = absent; a surrogate pair above U+FFFF;
// a value above U+10FFFF is left out).
[[nodiscard]] QString CodePointsToUTF16(uint32_t first, uint32_t second);
// Below U+10000: high 0 and low the code point; up to U+10FFFF the surrogate pair;
// above, the outputs are left unchanged.
void CodePointToSurrogates(uint32_t codePoint, uint16_t& high, uint16_t& low);
// The code point of a surrogate pair; 0 when high or low is not a surrogate of its kind.
[[nodiscard]] uint32_t SurrogatesToCodePoint(uint32_t high, uint32_t low);

// The text cut to at most maxUnits UTF-16 units, one fewer when the cut would leave
// the first half of a surrogate pair at the end (as a fixed-size text buffer holds it).
[[nodiscard]] QString CutWithoutSplittingPair(QString text, qsizetype maxUnits);

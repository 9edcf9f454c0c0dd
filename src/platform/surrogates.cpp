/*
 * Converts between code points and UTF-16 units, and shortens text without leaving half a pair at
 * its end.
 */
#include "platform/surrogates.h"

void CodePointToSurrogates(uint32_t codePoint, uint16_t& high, uint16_t& low)
{
    if (codePoint < 0x10000) {
        high = 0;
        low = uint16_t(codePoint);
    } else if (codePoint <= 0x10FFFF) {
        // Less 0x10000, the value fits in 20 bits, ten for each half: U+1F600 leaves 0xF600,
        // giving D83D and DE00.
        const uint32_t v = codePoint - 0x10000;
        high = uint16_t(0xD800 + (v >> 10));
        low = uint16_t(0xDC00 + (v & 0x3FF));
    }
}

uint32_t SurrogatesToCodePoint(uint32_t high, uint32_t low)
{
    if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
        return 0;
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

QString CodePointsToUTF16(uint32_t first, uint32_t second)
{
    QString out;
    for (uint32_t cp : {first, second}) {
        if (cp == 0 || cp > 0x10FFFF)
            continue;
        uint16_t high = 0;
        uint16_t low = 0;
        CodePointToSurrogates(cp, high, low);
        // A high of 0 marks a code point that takes a single unit.
        if (high != 0)
            out.append(QChar(high));
        out.append(QChar(low));
    }
    return out;
}

QString CutWithoutSplittingPair(QString text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    qsizetype length = maxUnits;
    // Cutting "a" plus a pair to 2 units keeps only "a".
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

#pragma once
// OS/2: weights, widths, Unicode and code-page coverage and the Windows metrics.
// The fields of versions 0 to 5 are kept in file order.

#include "fontfile/fieldlist.h"

#include <array>
#include <cstdint>

struct sfnt_OS2 {
    uint16_t version = 0;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 0;
    uint16_t usWidthClass = 0;
    uint16_t fsType = 0;
    int16_t ySubscriptXSize = 0;
    int16_t ySubscriptYSize = 0;
    int16_t ySubscriptXOffset = 0;
    int16_t ySubscriptYOffset = 0;
    int16_t ySuperscriptXSize = 0;
    int16_t ySuperscriptYSize = 0;
    int16_t ySuperscriptXOffset = 0;
    int16_t ySuperscriptYOffset = 0;
    int16_t yStrikeoutSize = 0;
    int16_t yStrikeoutPosition = 0;
    int16_t sFamilyClass = 0;
    std::array<uint8_t, 10> panose{};  // byte 3 (bProportion) 9 means monospaced
    uint32_t ulUnicodeRange1 = 0;
    uint32_t ulUnicodeRange2 = 0;
    uint32_t ulUnicodeRange3 = 0;
    uint32_t ulUnicodeRange4 = 0;
    std::array<uint8_t, 4> achVendID{};
    uint16_t fsSelection = 0;
    uint16_t usFirstCharIndex = 0;
    uint16_t usLastCharIndex = 0;
    // 78-byte version 0 onwards (the original 68-byte version 0 ends before these).
    int16_t sTypoAscender = 0;
    int16_t sTypoDescender = 0;
    int16_t sTypoLineGap = 0;
    uint16_t usWinAscent = 0;
    uint16_t usWinDescent = 0;
    // Version 1 onwards.
    uint32_t ulCodePageRange1 = 0;
    uint32_t ulCodePageRange2 = 0;
    // Version 2 onwards.
    int16_t sxHeight = 0;
    int16_t sCapHeight = 0;
    uint16_t usDefaultChar = 0;
    uint16_t usBreakChar = 0;
    uint16_t usMaxContext = 0;
    // Version 5 (kept so that a rewrite need not lose them).
    uint16_t usLowerOpticalPointSize = 0;
    uint16_t usUpperOpticalPointSize = 0;

    // Not stored: the table is the original version 0 of old fonts, 68 bytes long,
    // which ends before the typographic and Windows metrics (they read as 0 and are
    // not written back). Parse sets it from the table's length.
    bool shortVersion0 = false;

    // The stored fields in file order (see fieldlist.h); the comments give the
    // length of the table that ends there.
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.version, t.xAvgCharWidth, t.usWeightClass, t.usWidthClass, t.fsType, t.ySubscriptXSize,
          t.ySubscriptYSize, t.ySubscriptXOffset, t.ySubscriptYOffset, t.ySuperscriptXSize, t.ySuperscriptYSize,
          t.ySuperscriptXOffset, t.ySuperscriptYOffset, t.yStrikeoutSize, t.yStrikeoutPosition, t.sFamilyClass,
          t.panose, t.ulUnicodeRange1, t.ulUnicodeRange2, t.ulUnicodeRange3, t.ulUnicodeRange4, t.achVendID,
          t.fsSelection, t.usFirstCharIndex, t.usLastCharIndex);
        if (t.version == 0 && t.shortVersion0)
            return;   // 68: the original version 0
        f(t.sTypoAscender, t.sTypoDescender, t.sTypoLineGap, t.usWinAscent, t.usWinDescent);
        if (t.version < 1)
            return;   // 78: version 0
        f(t.ulCodePageRange1, t.ulCodePageRange2);
        if (t.version < 2)
            return;   // 86: version 1
        f(t.sxHeight, t.sCapHeight, t.usDefaultChar, t.usBreakChar, t.usMaxContext);
        // 96: versions 2 to 4. Version 5 adds the optical sizes (100 bytes); a
        // version-5 table cut before them reads them as 0 and is written whole.
        f.IfStored(t.version >= 5, t.usLowerOpticalPointSize, t.usUpperOpticalPointSize);
    }

    // Reads the fields the table's version has. A version 0 of fewer than 78 bytes is
    // the original 68-byte one (shortVersion0), accepted with its typographic and
    // Windows metrics 0. Throws FontFormatError when the table is shorter than its
    // version needs (68 bytes for version 0, 86 for version 1, 96 for versions 2 to
    // 5; the version-5 optical sizes are read when present).
    static sfnt_OS2 Parse(BinaryReader table);

    // The bytes Serialize writes: 68 for the original version 0, 78 for version 0,
    // 86 for version 1, 96 for versions 2 to 4 and 100 for version 5.
    size_t SerializedSize() const;
    // Appends the fields the layout has (see SerializedSize), as held.
    void Serialize(BinaryWriter& out) const;
};

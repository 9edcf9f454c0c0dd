#include "fontfile/os2table.h"

sfnt_OS2 sfnt_OS2::Parse(BinaryReader in)
{
    in.need(kSizeVersion0Short);
    sfnt_OS2 t;
    t.version = in.u16();
    const size_t needed = t.version >= 2 ? kSizeVersion2 : t.version == 1 ? kSizeVersion1 : kSizeVersion0Short;
    if (in.size() < needed)
        in.fail(QStringLiteral("OS/2 version %1 needs %2 bytes, the table has %3").arg(t.version).arg(needed).arg(in.size()));

    t.xAvgCharWidth = in.i16();
    t.usWeightClass = in.u16();
    t.usWidthClass = in.u16();
    t.fsType = in.u16();
    t.ySubscriptXSize = in.i16();
    t.ySubscriptYSize = in.i16();
    t.ySubscriptXOffset = in.i16();
    t.ySubscriptYOffset = in.i16();
    t.ySuperscriptXSize = in.i16();
    t.ySuperscriptYSize = in.i16();
    t.ySuperscriptXOffset = in.i16();
    t.ySuperscriptYOffset = in.i16();
    t.yStrikeoutSize = in.i16();
    t.yStrikeoutPosition = in.i16();
    t.sFamilyClass = in.i16();
    for (uint8_t& b : t.panose)
        b = in.u8();
    t.ulUnicodeRange1 = in.u32();
    t.ulUnicodeRange2 = in.u32();
    t.ulUnicodeRange3 = in.u32();
    t.ulUnicodeRange4 = in.u32();
    for (uint8_t& b : t.achVendID)
        b = in.u8();
    t.fsSelection = in.u16();
    t.usFirstCharIndex = in.u16();
    t.usLastCharIndex = in.u16();
    if (in.size() < kSizeVersion0)
        return t;   // the original 68-byte version 0
    t.sTypoAscender = in.i16();
    t.sTypoDescender = in.i16();
    t.sTypoLineGap = in.i16();
    t.usWinAscent = in.u16();
    t.usWinDescent = in.u16();
    if (t.version < 1)
        return t;
    t.ulCodePageRange1 = in.u32();
    t.ulCodePageRange2 = in.u32();
    if (t.version < 2)
        return t;
    t.sxHeight = in.i16();
    t.sCapHeight = in.i16();
    t.usDefaultChar = in.u16();
    t.usBreakChar = in.u16();
    t.usMaxContext = in.u16();
    if (t.version >= 5 && in.remaining() >= 4) {
        t.usLowerOpticalPointSize = in.u16();
        t.usUpperOpticalPointSize = in.u16();
    }
    return t;
}

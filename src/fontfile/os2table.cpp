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

size_t sfnt_OS2::SerializedSize() const
{
    if (version >= 5)
        return kSizeVersion5;
    if (version >= 2)
        return kSizeVersion2;
    return version == 1 ? kSizeVersion1 : kSizeVersion0;
}

void sfnt_OS2::Serialize(BinaryWriter& out) const
{
    out.u16(version);
    out.i16(xAvgCharWidth);
    out.u16(usWeightClass);
    out.u16(usWidthClass);
    out.u16(fsType);
    out.i16(ySubscriptXSize);
    out.i16(ySubscriptYSize);
    out.i16(ySubscriptXOffset);
    out.i16(ySubscriptYOffset);
    out.i16(ySuperscriptXSize);
    out.i16(ySuperscriptYSize);
    out.i16(ySuperscriptXOffset);
    out.i16(ySuperscriptYOffset);
    out.i16(yStrikeoutSize);
    out.i16(yStrikeoutPosition);
    out.i16(sFamilyClass);
    out.bytes(panose);
    out.u32(ulUnicodeRange1);
    out.u32(ulUnicodeRange2);
    out.u32(ulUnicodeRange3);
    out.u32(ulUnicodeRange4);
    out.bytes(achVendID);
    out.u16(fsSelection);
    out.u16(usFirstCharIndex);
    out.u16(usLastCharIndex);
    out.i16(sTypoAscender);
    out.i16(sTypoDescender);
    out.i16(sTypoLineGap);
    out.u16(usWinAscent);
    out.u16(usWinDescent);
    if (version < 1)
        return;
    out.u32(ulCodePageRange1);
    out.u32(ulCodePageRange2);
    if (version < 2)
        return;
    out.i16(sxHeight);
    out.i16(sCapHeight);
    out.u16(usDefaultChar);
    out.u16(usBreakChar);
    out.u16(usMaxContext);
    if (version < 5)
        return;
    out.u16(usLowerOpticalPointSize);
    out.u16(usUpperOpticalPointSize);
}

// The document's code converters: a code of any code type to Unicode, Shift-JIS or
// JIS, read the way the open font reads its codes (Japanese or Unicode, Western
// code page 1252, or symbol).

#include "document/fontkind.h"
#include "platform/codeconvert.h"
#include "document/kanveldoc.h"

namespace {

// A symbol font's one-byte codes 0x20..0xFF lie at U+F020..U+F0FF.
constexpr uint32_t kSymbolFirstByte = 0x20;
constexpr uint32_t kSymbolLastByte = 0xFF;
constexpr uint32_t kSymbolAreaOffset = 0xF000;

// Half-width katakana: Shift-JIS bytes 0xA1..0xDF are U+FF61..U+FF9F.
constexpr uint32_t kHalfWidthKanaFirst = 0xA1;
constexpr uint32_t kHalfWidthKanaLast = 0xDF;
constexpr uint32_t kHalfWidthKanaOffset = 0xFEC0;

bool IsSymbolByte(uint32_t code)
{
    return code >= kSymbolFirstByte && code <= kSymbolLastByte;
}

// A Unicode value of the symbol area (U+F020..U+F0FF).
bool IsSymbolAreaCode(uint32_t code)
{
    return code >= kSymbolAreaOffset + kSymbolFirstByte && code <= kSymbolAreaOffset + kSymbolLastByte;
}

uint32_t UnicodeToShiftJISCode(uint32_t unicode)
{
    uint32_t sjis = 0;
    UnicodeCharToShiftJIS(unicode, sjis);
    return sjis;   // 0 when the character has no code
}

} // namespace

uint32_t CKanvelDoc::CodeToUnicode(uint32_t code, int32_t codeType, int32_t fontKind) const
{
    switch (codeType) {
    case kCodeTypeUnicode:
        return code;
    case kCodeTypeFont:
        if (fontKind == kFontKindSymbol && !m_bSymbolCmapEmpty && IsSymbolByte(code))
            return code + kSymbolAreaOffset;
        return code;
    case kCodeTypeShiftJIS:
    case kCodeTypeJIS: {
        auto throughCodePage932 = [&]() -> uint32_t {
            return codeType == kCodeTypeShiftJIS ? ShiftJISToUnicodeChar(code) : JISToUnicodeChar(code);
        };
        if (fontKind == kFontKindSymbol) {
            if (m_bSymbolCmapEmpty) {
                // The font's codes stand for themselves.
                if (code < kSymbolFirstByte)
                    return throughCodePage932();
                if (code <= kSymbolLastByte)
                    return code;
                return throughCodePage932();
            }
            if (IsSymbolByte(code))
                return code + kSymbolAreaOffset;
            return throughCodePage932();
        }
        if (fontKind == kFontKindWestern) {
            if (const uint32_t u = Cp1252ToUnicode(code))
                return u;
            if (code >= 0x01 && code <= 0xFF)
                return code;
            return throughCodePage932();
        }
        if (code < 0x80)
            return code;
        if (code >= kHalfWidthKanaFirst && code <= kHalfWidthKanaLast)
            return code + kHalfWidthKanaOffset;
        return throughCodePage932();
    }
    default:
        return 0;
    }
}

uint32_t CKanvelDoc::CodeToShiftJIS(uint32_t code, int32_t codeType, int32_t fontKind) const
{
    switch (codeType) {
    case kCodeTypeShiftJIS:
        return code;
    case kCodeTypeJIS:
        return code < 0x100 ? code : JISToShiftJIS(code);
    case kCodeTypeFont:
    case kCodeTypeUnicode:
        // The code is taken as Unicode. A symbol font's area U+F020..U+F0FF holds its
        // one-byte codes; other code points are not moved, so that no Unicode value
        // outside that area turns into a one-byte code it never stood for.
        if (fontKind == kFontKindSymbol && IsSymbolAreaCode(code))
            return code - kSymbolAreaOffset;
        if (fontKind == kFontKindWestern) {
            if (const uint32_t byte = UnicodeToCp1252(code))
                return byte;
            if (code >= 0x01 && code <= 0xFF)
                return code;
        }
        return UnicodeToShiftJISCode(code);
    default:
        return 0;
    }
}

uint32_t CKanvelDoc::CodeToJIS(uint32_t code, int32_t codeType, int32_t fontKind) const
{
    switch (codeType) {
    case kCodeTypeJIS:
        return code;
    case kCodeTypeShiftJIS:
    case kCodeTypeFont:
    case kCodeTypeUnicode: {
        // One-byte codes are the same in both; a two-byte one is converted.
        const uint32_t sjis = CodeToShiftJIS(code, codeType, fontKind);
        return sjis < 0x100 ? sjis : ShiftJISToJIS(sjis);
    }
    default:
        return 0;
    }
}

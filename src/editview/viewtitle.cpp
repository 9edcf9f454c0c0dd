/*
 * Builds the texts that describe one character: a title, the character itself and its Shift-JIS,
 * JIS and Unicode codes. The character's code is first turned into Unicode; then symbol fonts take
 * their own short path, while other fonts go through Shift-JIS to JIS. A variation selector
 * appears only when it is set and is not the default for that code.
 */
#include "editview/viewtitle.h"

#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "platform/codeconvert.h"
#include "platform/surrogates.h"

namespace {

// Symbol codes at U+F000 and above show as their low byte's code: 0xF020 + 0x1000
// kept to 16 bits is 0x0020.
constexpr uint32_t kSymbolAreaStart = 0xF000;
constexpr uint32_t kSymbolAreaShift = 0x1000;

QString Hex(uint32_t v, int width = 0)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

KvViewTitleTexts MakeViewTitleTexts(const CKanvelDoc& doc, const CCharData& character)
{
    KvViewTitleTexts texts;
    const uint32_t code = uint32_t(character.m_nCode);
    const uint32_t selector = uint32_t(character.m_nVariationSelector);
    const int32_t fontKind = doc.m_nFontKind;
    const uint32_t u = doc.CodeToUnicode(code, character.m_nCodeType, fontKind);

    uint32_t first = 0, second = 0;
    if (fontKind == kFontKindSymbol) {
        first = code >= kSymbolAreaStart ? ((code + kSymbolAreaShift) & 0xFFFF) : code;
        second = first;
    } else {
        first = doc.CodeToShiftJIS(code, character.m_nCodeType, fontKind);
        // JIS is derived from the Shift-JIS result, so this call must follow the one above.
        second = doc.CodeToJIS(first, kCodeTypeShiftJIS, fontKind);
    }

    const QString charText = fontKind == kFontKindSymbol ? QString(QChar(char16_t(first))) : CodePointsToUTF16(u, 0);
    const bool showSelector = selector != 0 && !doc.IsDefaultUVS(u, selector);
    texts.drawnFromDocument = fontKind != kFontKindSymbol && IsPrivateUseCode(u);
    if (showSelector)
        texts.title = QStringLiteral("(U+%1 U+%2)").arg(Hex(u), Hex(selector));
    else
        texts.title = QStringLiteral("(U+%1)").arg(Hex(u, 4));
    // A private-use code has no standard character to print, so the title then starts with the
    // code.
    if (!texts.drawnFromDocument)
        texts.title.prepend(charText + QLatin1Char(' '));
    if (character.m_bVertical)
        texts.title += QStringLiteral(" - 縦");

    texts.character = showSelector ? CodePointsToUTF16(u, selector) : charText;
    // Qt captions take a single ampersand as a mnemonic mark; doubled, it shows as one.
    if (texts.character == QStringLiteral("&"))
        texts.character = QStringLiteral("&&");
    // A code of 0 leaves its field empty rather than showing 0.
    texts.shiftJis = first ? Hex(first) : QString();
    texts.jis = second ? Hex(second) : QString();
    if (u != 0)
        texts.unicode = showSelector ? QStringLiteral("%1 %2").arg(Hex(u), Hex(selector)) : Hex(u, 4);
    return texts;
}

/*
 * Carries the print settings between the settings store and the dialog, and checks the typed
 * ranges before a job uses them. Load reads each value with the current member as its fallback and
 * ends with Clamp, so stored numbers reach the rest of the program only in range. The range texts
 * pass through Load and Save as typed; ValidatePrintRanges turns them into numbers with
 * ParsePrintCode and ParsePrintPage, which accept a leading number and refuse one that is too
 * large. The first failed check decides the message and the control to focus.
 */
#include "editview/printsettings.h"

#include "platform/settingsstore.h"

#include <limits>

namespace {

const QString kPrintSection = QStringLiteral("PrintDlg");

// Gives back the fallback when the read reports failure, so a missing number leaves the setting as
// it was.
int32_t ReadPrintDword(const char* name, int32_t fallback)
{
    uint32_t value = 0;
    if (!RegReadDWORD(kPrintSection, QLatin1String(name), value))
        return fallback;
    // A stored 0xFFFFFFFF comes back as -1, which Clamp can then recognise as out of range.
    return int32_t(value);   // a DWORD read back as the signed value it was written from
}

// There is no fallback here: the read's result is not checked, and the current text is replaced by
// whatever the read leaves in an empty string.
QString ReadPrintString(const char* name)
{
    QString value;
    RegReadString(kPrintSection, QLatin1String(name), value);
    return value;
}

// Valid choices run from 0 to count - 1, so with a count of 3 a stored 3 gives the fallback, not
// the nearest choice.
int32_t ChoiceOrDefault(int32_t value, int32_t count, int32_t fallback)
{
    return value >= 0 && value < count ? value : fallback;
}

int32_t Flag(int32_t value)
{
    return value != 0 ? 1 : 0;
}

// Unlike a choice, a margin goes to the nearest limit: -5 becomes 0 and 1500 becomes 1000.
int32_t Margin(int32_t value)
{
    return value < 0 ? 0 : (value > kPrintMarginMaxMm ? kPrintMarginMaxMm : value);
}

// Only the ASCII space and the tab count; an ideographic space ends the number before it starts,
// which parses as 0.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Returns -1 for anything but an ASCII hex digit, which the parser takes as the end of the number.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The longest code any order prints: U+10FFFF has six hex digits.
constexpr int kMaxCodeDigits = 6;
// Needed beside the digit limit, because six digits can still reach 0xFFFFFF.
constexpr uint32_t kMaxPrintCode = 0x10FFFF;

// Shared by codes and pages; the focus id in the refusal tells the user which edit is meant.
const QString kBadInput = QStringLiteral("入力データが不適当です。");

} // namespace

// The members' current values serve as fallbacks, so the defaults apply only when this is called
// on a fresh object.
void KvPrintSettings::Load()
{
    nPrintType = ReadPrintDword("PrintType", nPrintType);
    nPrintSize = ReadPrintDword("PrintSize", nPrintSize);
    bPrintFill = ReadPrintDword("PrintFill", bPrintFill);
    nCodeKind = ReadPrintDword("CodeKind", nCodeKind);
    nPrintCharKind = ReadPrintDword("PrintCharKind", nPrintCharKind);
    nPrintPageKind = ReadPrintDword("PrintPageKind", nPrintPageKind);
    strStaCode = ReadPrintString("StaCode");
    strEndCode = ReadPrintString("EndCode");
    strStaPage = ReadPrintString("StaPage");
    strEndPage = ReadPrintString("EndPage");
    nMarginLeft = ReadPrintDword("MarginLeft", nMarginLeft);
    nMarginRight = ReadPrintDword("MarginRight", nMarginRight);
    nMarginTop = ReadPrintDword("MarginTop", nMarginTop);
    nMarginBottom = ReadPrintDword("MarginBottom", nMarginBottom);
    bPrintFontName = ReadPrintDword("PrintFontName", bPrintFontName);
    bPrintPageNumber = ReadPrintDword("PrintPageNumber", bPrintPageNumber);
    Clamp();
}

// Writes the members as they stand, without clamping. The value names must match those in Load, or
// a setting would not come back.
void KvPrintSettings::Save() const
{
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintFill"), uint32_t(bPrintFill));
    RegWriteDWORD(kPrintSection, QStringLiteral("CodeKind"), uint32_t(nCodeKind));
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintCharKind"), uint32_t(nPrintCharKind));
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintPageKind"), uint32_t(nPrintPageKind));
    RegWriteString(kPrintSection, QStringLiteral("StaCode"), strStaCode);
    RegWriteString(kPrintSection, QStringLiteral("EndCode"), strEndCode);
    RegWriteString(kPrintSection, QStringLiteral("StaPage"), strStaPage);
    RegWriteString(kPrintSection, QStringLiteral("EndPage"), strEndPage);
    RegWriteDWORD(kPrintSection, QStringLiteral("MarginLeft"), uint32_t(nMarginLeft));
    RegWriteDWORD(kPrintSection, QStringLiteral("MarginRight"), uint32_t(nMarginRight));
    RegWriteDWORD(kPrintSection, QStringLiteral("MarginTop"), uint32_t(nMarginTop));
    RegWriteDWORD(kPrintSection, QStringLiteral("MarginBottom"), uint32_t(nMarginBottom));
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintFontName"), uint32_t(bPrintFontName));
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintPageNumber"), uint32_t(bPrintPageNumber));
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintType"), uint32_t(nPrintType));
    RegWriteDWORD(kPrintSection, QStringLiteral("PrintSize"), uint32_t(nPrintSize));
}

// The four range texts are left alone here; they are judged only when a range is actually chosen.
void KvPrintSettings::Clamp()
{
    nPrintType = ChoiceOrDefault(nPrintType, 3, kPrintTypeList);
    nPrintSize = ChoiceOrDefault(nPrintSize, 2, 0);
    bPrintFill = Flag(bPrintFill);
    nCodeKind = ChoiceOrDefault(nCodeKind, 3, kPrintOrderShiftJIS);
    nPrintCharKind = ChoiceOrDefault(nPrintCharKind, 3, kPrintCharsAll);
    nPrintPageKind = ChoiceOrDefault(nPrintPageKind, 2, 0);
    nMarginLeft = Margin(nMarginLeft);
    nMarginRight = Margin(nMarginRight);
    nMarginTop = Margin(nMarginTop);
    nMarginBottom = Margin(nMarginBottom);
    bPrintFontName = Flag(bPrintFontName);
    bPrintPageNumber = Flag(bPrintPageNumber);
}

std::optional<uint32_t> ParsePrintCode(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Skipped before counting, so 00000041 is accepted as 0x41. In 0x41 the zero is skipped and
    // the x ends the number, giving 0.
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;   // leading zeros add no digit
    uint32_t value = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0)
            break;
        // Counted before the digit is added, so value stays below 0x1000000 and the multiplication
        // cannot overflow.
        if (++digits > kMaxCodeDigits)
            return std::nullopt;
        value = value * 16 + uint32_t(d);
    }
    // Catches six-digit codes past the end of Unicode, such as 110000.
    if (value > kMaxPrintCode)
        return std::nullopt;
    return value;
}

std::optional<int32_t> ParsePrintPage(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    // At most one sign is taken; a sign with no digits after it gives 0.
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            break;
        value = value * 10 + (u - u'0');
        // Checked at every digit, so a long text is refused before the 64-bit value can overflow.
        // The extra 1 lets 2147483648 through for now, since with a minus sign it is the smallest
        // int.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // The sign is known now: 2147483648 is refused here, while -2147483648 fits.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return int32_t(value);
}

// Changes s as it goes: the texts copied into empty edits stay there even when a later check
// refuses.
std::optional<KvPrintRangeRefusal> ValidatePrintRanges(KvPrintSettings& s, bool eudcMode)
{
    if (s.nPrintCharKind == kPrintCharsRange) {
        if (s.strStaCode.isEmpty() && s.strEndCode.isEmpty())
            return KvPrintRangeRefusal{QStringLiteral("印刷文字範囲を指定してください。"), kIdcPrintStaCode};
        // One filled edit means a range of a single code: 8140 alone becomes 8140 to 8140. Both
        // being empty was refused above, so there is text to copy.
        if (s.strStaCode.isEmpty())
            s.strStaCode = s.strEndCode;
        if (s.strEndCode.isEmpty())
            s.strEndCode = s.strStaCode;
        const std::optional<uint32_t> first = ParsePrintCode(s.strStaCode);
        if (!first)
            return KvPrintRangeRefusal{kBadInput, kIdcPrintStaCode};
        const std::optional<uint32_t> last = ParsePrintCode(s.strEndCode);
        if (!last)
            return KvPrintRangeRefusal{kBadInput, kIdcPrintEndCode};
        // Compares the parsed numbers, not the texts, so 9F comes before 100. Equal ends are
        // allowed.
        if (*last < *first)
            return KvPrintRangeRefusal{
                QStringLiteral("印刷範囲 文字 範囲指定の開始コードが終了コードより大きいです。"), kIdcPrintStaCode};
    }
    if (s.nPrintPageKind == 1) {
        if (s.strStaPage.isEmpty() && s.strEndPage.isEmpty())
            return KvPrintRangeRefusal{QStringLiteral("印刷ページ範囲を指定してください。"), kIdcPrintStaPage};
        if (s.strStaPage.isEmpty())
            s.strStaPage = s.strEndPage;
        if (s.strEndPage.isEmpty())
            s.strEndPage = s.strStaPage;
        const std::optional<int32_t> first = ParsePrintPage(s.strStaPage);
        if (!first)
            return KvPrintRangeRefusal{kBadInput, kIdcPrintStaPage};
        const std::optional<int32_t> last = ParsePrintPage(s.strEndPage);
        if (!last)
            return KvPrintRangeRefusal{kBadInput, kIdcPrintEndPage};
        if (*last < *first)
            return KvPrintRangeRefusal{
                QStringLiteral("印刷範囲 ページ指定の開始番号が終了番号より大きいです。"), kIdcPrintStaPage};
        // Tested after the order, so a positive first page guarantees a positive last one. A start
        // without digits parses as 0 and is refused here, provided the end is not negative.
        if (*first <= 0)
            return KvPrintRangeRefusal{QStringLiteral("印刷範囲 ページは0より大きな値を設定してください。"),
                                       kIdcPrintStaPage};
    }
    // Applies whichever characters and pages are chosen, but is reported only once the ranges have
    // passed.
    if (eudcMode && s.nCodeKind == kPrintOrderJIS)
        return KvPrintRangeRefusal{QStringLiteral("外字は「JISコード順」に印刷できません。"), kIdcPrintCodeKind};
    return std::nullopt;
}

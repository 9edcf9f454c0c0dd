/*
 * Checks and applies a font's name strings and its ascent and descent as a sheet edits them.
 * LoadFontInfoValues copies them out of the document together with a committed copy of the full
 * names and metrics; where the page later differs from that copy, the Propose functions derive the
 * dependent values from the page. The field-state functions turn KvFontInfoFlags into editable,
 * read-only or disabled, and the name checks look at editable fields alone and stop at the first
 * failure. ApplyFontInfo calls neither the checks nor the ranges, so callers run them before it.
 */
#include "document/fontinfo.h"

#include "document/documentframe.h"
#include "platform/codepage932.h"
#include "platform/stringtable.h"
#include "platform/textfunctions.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Messages of the string table.
constexpr int kIdsNameTooShortJa = 10142;
constexpr int kIdsFullNameJaTooLong = 10147;
constexpr int kIdsNotShiftJis = 10161;
constexpr int kIdsFullNameEnNotAscii = 10139;
constexpr int kIdsNameTooShortEn = 10143;
constexpr int kIdsCopyrightEmpty = 10146;
constexpr int kIdsCopyrightJaTooLong = 10162;
constexpr int kIdsCopyrightEnNotAscii = 10140;
constexpr int kIdsVersionEmpty = 10148;
constexpr int kIdsVersionNotAscii = 10141;
// CheckNameTable loads this message itself; its other texts are literals in its body, apart from
// those it gets through ShiftJisProblem, which the name page shares.
constexpr int kIdsExtendedAllOrNone = 10164;


// Decodes a narrow literal as UTF-8. The messages passed in are Japanese, so the literals must be
// compiled as UTF-8 or they come out garbled.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString MachineDependentMessage(uint16_t c)
{
    return QStringLiteral("機種依存文字「%1」は入力できません。").arg(QChar(c));
}

// A field the rules may look at: enabled and not read-only.
bool Usable(KvFieldState state)
{
    return state == KvFieldState::Editable;
}

// The Shift-JIS checks: a character without a Shift-JIS code, then a machine-dependent one.
std::optional<QString> ShiftJisProblem(const QString& text)
{
    // This test comes first, so a text with both kinds of problem gets the general message and not
    // the one that names a character.
    if (!IsAnsiRepresentable(text))
        return KvLoadString(kIdsNotShiftJis);
    // Zero means that no such character was found; any other value is the character itself, which
    // goes into the message.
    if (const uint16_t c = FindMachineDependentChar(text))
        return MachineDependentMessage(c);
    return std::nullopt;
}

// CheckNameTable trims the fields by walking this table and finds their strings through it, but
// its rules name the control ids one by one: a row added here is trimmed and not checked until a
// rule is written for it. The Japanese limits of 30 and 256 are repeated there as numbers, so
// change both together. The subfamily has a single string and is not marked as Japanese, which
// keeps it available in Western and symbol fonts.
constexpr KvNameTableControl kNameTable[] = {
    {1259, kNameFamilyJa, 30, true},         {1260, kNameFamilyEn, 31, false},
    {1262, kNameSubfamily, 31, false},       {1261, kNameTypoFamilyJa, 30, true},
    {1268, kNameTypoFamilyEn, 31, false},    {1273, kNameTypoSubfamilyJa, 30, true},
    {1274, kNameTypoSubfamilyEn, 31, false}, {1263, kNameUniqueIdJa, 256, true},
    {1264, kNameUniqueIdEn, 256, false},     {1265, kNameFullNameJa, 30, true},
    {1266, kNameFullNameEn, 31, false},      {1267, kNamePostScript, 31, false},
    {1269, kNameCopyrightJa, 256, true},     {1270, kNameCopyrightEn, 256, false},
    {1271, kNameTrademarkJa, 256, true},     {1272, kNameTrademarkEn, 256, false},
    {1275, kNameDesignerJa, 256, true},      {1276, kNameDesignerEn, 256, false},
    {1277, kNameManufacturerJa, 256, true},  {1278, kNameManufacturerEn, 256, false},
    {1055, kNameVersion, 256, false},
};

// Name fields that stay read-only for an installed font outside a protected folder.
bool IsNameField(int controlId)
{
    switch (controlId) {
    case 1259: case 1260: case 1262: case 1261: case 1268: case 1273: case 1274:
    case 1263: case 1264: case 1265: case 1266: case 1267: case 1271: case 1272:
        return true;
    default:
        return false;
    }
}

int NameIndexOfTableControl(int controlId)
{
    for (const KvNameTableControl& c : kNameTable) {
        if (c.controlId == controlId)
            return c.nameIndex;
    }
    return -1;
}

// Limits a shifted coordinate to 16 bits instead of letting it wrap: 32000 + 1000 gives 32767.
// Callers form the sum in 64 bits first, so that it can't overflow before it gets here.
int16_t ClampShiftToInt16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

// Converts the text to code page 932 and counts the result: 漢字 gives 4, and 漢A gives 3.
int ShiftJisByteLength(const QString& text)
{
    return int(UnicodeToCp932(text).bytes.size());
}

KvFontInfoFlags FontInfoFlagsOf(const CKanvelDoc& doc, bool eudcMode)
{
    KvFontInfoFlags f;
    f.fontKind = doc.m_nFontKind;
    f.editable = doc.IsSavable();
    f.installed = doc.m_bInstalledFont != 0;
    f.eudc = eudcMode;
    f.protectedLocation = doc.m_bProtectedLocation != 0;
    return f;
}

// Returns -1 for an id that is not on the name page. CheckNamePage uses the result as an array
// index without testing it, so each id in kNamePageControls needs a case here.
int NamePageNameIndex(int controlId)
{
    switch (controlId) {
    case 1051: return kNameFullNameJa;
    case 1053: return kNameFullNameEn;
    case 1052: return kNameCopyrightJa;
    case 1054: return kNameCopyrightEn;
    case 1055: return kNameVersion;
    default: return -1;
    }
}

// These limits count characters, while CheckNamePage measures the Japanese name in Shift-JIS
// bytes. A name of 20 kanji is within 30 characters but takes 40 bytes and is refused there.
int NamePageMaxChars(int controlId)
{
    return controlId == 1051 ? 30 : controlId == 1053 ? 31 : 256;
}

KvFieldState NamePageFieldState(int controlId, const KvFontInfoFlags& f)
{
    // Tested before the read-only cases, so a Japanese field of a Western or symbol font is
    // disabled even when the font can't be edited at all.
    if ((controlId == 1051 || controlId == 1052) && f.fontKind != 0)
        return KvFieldState::Disabled;
    if (!f.editable || f.eudc || (f.installed && f.protectedLocation))
        return KvFieldState::ReadOnly;
    if (f.installed && (controlId == 1051 || controlId == 1053))
        return KvFieldState::ReadOnly;
    return KvFieldState::Editable;
}

std::span<const KvNameTableControl> NameTableControls()
{
    return kNameTable;
}

KvFieldState NameTableFieldState(int controlId, const KvFontInfoFlags& f)
{
    // An id without a row in the table is not refused: it skips the column test and gets its state
    // from the flags alone.
    const auto it = std::find_if(std::begin(kNameTable), std::end(kNameTable),
                                 [&](const KvNameTableControl& c) { return c.controlId == controlId; });
    if (it != std::end(kNameTable) && it->japaneseColumn && f.fontKind != 0)
        return KvFieldState::Disabled;
    if (!f.editable || f.eudc || (f.installed && f.protectedLocation))
        return KvFieldState::ReadOnly;
    if (f.installed && IsNameField(controlId))
        return KvFieldState::ReadOnly;
    return KvFieldState::Editable;
}

std::optional<KvNameCheckFailure> CheckNamePage(KvNameStrings& names, const KvFontInfoFlags& flags)
{
    // Leaves before the trimming, so the names of a font that can't be edited stay as they are.
    // CheckNameTable, in contrast, trims whatever the flags say.
    if (!flags.editable)
        return std::nullopt;
    // Trimming has to precede the length tests: "ABC" followed by spaces is three characters long
    // and fails the minimum of four. The trimmed text stays in the caller's names even when a
    // check fails.
    for (const int id : kNamePageControls)
        TrimTrailingSpaces(names[size_t(NamePageNameIndex(id))]);
    const auto usable = [&](int id) { return Usable(NamePageFieldState(id, flags)); };
    const auto fail = [](int id, const QString& message) { return KvNameCheckFailure{id, message}; };

    if (usable(1051)) {
        const QString& t = names[kNameFullNameJa];
        const int bytes = ShiftJisByteLength(t);
        // The minimum is in bytes: two kanji make 4 and pass, one kanji and one ASCII letter make
        // 3 and fail. An empty name has 0 and fails here too.
        if (bytes < 4)
            return fail(1051, KvLoadString(kIdsNameTooShortJa));
        // Fifteen kanji make exactly 30 bytes and pass; a sixteenth makes 32.
        if (bytes > 30)
            return fail(1051, KvLoadString(kIdsFullNameJaTooLong));
        if (const auto problem = ShiftJisProblem(t))
            return fail(1051, *problem);
    }
    if (usable(1053)) {
        const QString& t = names[kNameFullNameEn];
        if (!IsAsciiString(t))
            return fail(1053, KvLoadString(kIdsFullNameEnNotAscii));
        // Once the text is known to be ASCII, its size in UTF-16 units is its number of
        // characters. An empty name is caught here as well.
        if (t.size() < 4)
            return fail(1053, KvLoadString(kIdsNameTooShortEn));
    }
    if (usable(1052)) {
        const QString& t = names[kNameCopyrightJa];
        if (t.isEmpty())
            return fail(1052, KvLoadString(kIdsCopyrightEmpty));
        if (ShiftJisByteLength(t) > 256)
            return fail(1052, KvLoadString(kIdsCopyrightJaTooLong));
        if (const auto problem = ShiftJisProblem(t))
            return fail(1052, *problem);
    }
    if (usable(1054)) {
        const QString& t = names[kNameCopyrightEn];
        if (t.isEmpty())
            return fail(1054, KvLoadString(kIdsCopyrightEmpty));
        if (!IsAsciiString(t))
            return fail(1054, KvLoadString(kIdsCopyrightEnNotAscii));
    }
    if (usable(1055)) {
        const QString& t = names[kNameVersion];
        if (t.isEmpty())
            return fail(1055, KvLoadString(kIdsVersionEmpty));
        if (!IsAsciiString(t))
            return fail(1055, KvLoadString(kIdsVersionNotAscii));
    }
    return std::nullopt;
}

std::optional<KvNameCheckFailure> CheckNameTable(KvNameStrings& names, const KvFontInfoFlags& flags)
{
    return CheckNameTable(names, flags, [](int) { return true; });
}

// Runs the rules from top to bottom and returns the first failure, so their order decides which
// message the user sees and which field takes the focus. Each rule is guarded by usable, which
// leaves out fields that can't be edited and those the caller did not ask for.
std::optional<KvNameCheckFailure> CheckNameTable(KvNameStrings& names, const KvFontInfoFlags& flags,
                                                 const std::function<bool(int controlId)>& checked)
{
    // Every field is trimmed, including those that checked leaves out, because the rule on
    // extended names reads fields other than the one it reports.
    for (const KvNameTableControl& c : kNameTable)
        TrimTrailingSpaces(names[size_t(c.nameIndex)]);
    const auto usable = [&](int id) { return Usable(NameTableFieldState(id, flags)) && checked(id); };
    // Hands out references into names, so the rules see the trimmed strings without copying them.
    // The empty string is static because the returned reference has to outlive the call; an id
    // without a table row reads as empty.
    const auto text = [&](int id) -> const QString& {
        static const QString none;
        const int index = NameIndexOfTableControl(id);
        return index >= 0 ? names[size_t(index)] : none;
    };
    std::optional<KvNameCheckFailure> failure;
    // Always returns true, which lets the helpers below be joined with && and ||: true means that
    // a failure has been recorded and the rule must return it.
    const auto fail = [&](int id, const QString& message) {
        failure = KvNameCheckFailure{id, message};
        return true;
    };
    // The checks take each field's messages whole, as the user reads them.
    // A Japanese-column field: the message when it has fewer than 4 Shift-JIS bytes
    // (none: no minimum) and when it has more than maxBytes, then the Shift-JIS checks.
    const auto japanese = [&](int id, const char* tooShort, int maxBytes, const char* tooLong) {
        const QString& t = text(id);
        const int bytes = ShiftJisByteLength(t);
        if (tooShort && bytes < 4)
            return fail(id, Text(tooShort));
        if (bytes > maxBytes)
            return fail(id, Text(tooLong));
        if (const auto problem = ShiftJisProblem(t))
            return fail(id, *problem);
        return false;
    };
    // An English-column field: ASCII only, then at least four characters when a
    // message for a shorter one is given.
    const auto english = [&](int id, const char* notAscii, const char* tooShort) {
        const QString& t = text(id);
        if (!IsAsciiString(t))
            return fail(id, Text(notAscii));
        if (tooShort && t.size() < 4)
            return fail(id, Text(tooShort));
        return false;
    };
    // A required field: its message when empty.
    const auto required = [&](int id, const char* empty) { return text(id).isEmpty() && fail(id, Text(empty)); };

    // 1, 2: family names.
    if (usable(1259)
        && japanese(1259, "ファミリーネーム[日本語用]は4文字(漢字で2文字)以上入力してください。", 30,
                    "ファミリーネーム[日本語用]は30文字(漢字で15文字)以内にしてください。"))
        return failure;
    if (usable(1260)
        && english(1260, "ファミリーネーム[英語用]にはASCII文字列を入力してください。\nｶﾀｶﾅや漢字は使用できません。",
                   "ファミリーネーム[英語用]は4文字以上入力してください。"))
        return failure;
    // 3: subfamily, one of four exact words.
    if (usable(1262)) {
        const QString& t = text(1262);
        if (t.isEmpty())
            return KvNameCheckFailure{1262, Text("サブファミリーネームを入力してください。")};
        // The comparison is exact and case-sensitive: "bold" is refused, while "Bold" with a
        // trailing space passes because it was trimmed above.
        static const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
        if (std::none_of(std::begin(kStyles), std::end(kStyles), [&](const char* s) { return t == QLatin1String(s); }))
            return KvNameCheckFailure{
                1262, Text("サブファミリーネームには、「Regular」　「Bold」　「Italic」　「Bold Italic」　のいずれかを入力してください。")};
    }
    // 4: extended names, all set or all empty.
    const bool any = !text(1261).isEmpty() || !text(1268).isEmpty() || !text(1273).isEmpty() || !text(1274).isEmpty();
    // Counts the English pair by itself, for the case where the Japanese field beside an English
    // one is not being checked.
    const bool anyEnglish = !text(1268).isEmpty() || !text(1274).isEmpty();
    const QString allOrNone = KvLoadString(kIdsExtendedAllOrNone);
    if (usable(1261)) {
        if (japanese(1261, nullptr, 30,
                     "拡張ファミリーネーム[日本語用]は30文字(漢字で15文字)以内にしてください。"))
            return failure;
        // An empty field fails as soon as one of the other three is set. With only 1268 filled in,
        // the user is sent here to 1261.
        if (text(1261).isEmpty() && any)
            return KvNameCheckFailure{1261, allOrNone};
    }
    if (usable(1268)) {
        if (english(1268, "拡張ファミリーネーム[英語用]にはASCII文字列を入力してください。\nｶﾀｶﾅや漢字は使用できません。", nullptr))
            return failure;
        // When 1261 is not usable, as in a Western font where it is disabled, only the two English
        // fields have to agree. A leftover Japanese text then doesn't force the user to fill in
        // 1268.
        if (text(1268).isEmpty() && (usable(1261) ? any : anyEnglish))
            return KvNameCheckFailure{1268, allOrNone};
    }
    if (usable(1273)) {
        if (japanese(1273, nullptr, 30,
                     "拡張サブファミリーネーム[日本語用]は30文字(漢字で15文字)以内にしてください。"))
            return failure;
        if (text(1273).isEmpty() && any)
            return KvNameCheckFailure{1273, allOrNone};
    }
    if (usable(1274)) {
        if (english(1274, "拡張サブファミリーネーム[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr))
            return failure;
        // Follows the same choice as 1268, decided by the Japanese field beside this one.
        if (text(1274).isEmpty() && (usable(1273) ? any : anyEnglish))
            return KvNameCheckFailure{1274, allOrNone};
    }
    // 5-8: unique identifiers and full names.
    if (usable(1263)
        && japanese(1263, "フォント識別文字[日本語用]は4文字(漢字で2文字)以上入力してください。", 256,
                    "フォント識別文字[日本語用]は256文字(漢字で128文字)以内にしてください。"))
        return failure;
    if (usable(1264)
        && english(1264, "フォント識別文字[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。",
                   "フォント識別文字[英語用]は4文字以上入力してください。"))
        return failure;
    if (usable(1265)
        && japanese(1265, "フルフォントネーム[日本語用]は4文字(漢字で2文字)以上入力してください。", 30,
                    "フルフォントネーム[日本語用]は30文字(漢字で15文字)以内にしてください。"))
        return failure;
    if (usable(1266)
        && english(1266, "フルフォントネーム[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。",
                   "フルフォントネーム[英語用]は4文字以上入力してください。"))
        return failure;
    // 9: PostScript name.
    if (usable(1267)) {
        const QString& t = text(1267);
        if (english(1267, "PostScriptネームにはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr))
            return failure;
        // These are the space and the PostScript delimiters, which would end a name written in
        // PostScript code.
        if (std::any_of(t.begin(), t.end(), [](QChar c) { return QStringLiteral(" []{}()<>/%").contains(c); }))
            return KvNameCheckFailure{
                1267, Text("PostScriptネームには半角スペース、[、]、(、)、{、}、<、>、/、%を使用できません。")};
        // Comes after the character test, so "A/B" is reported for its slash and not for its
        // length.
        if (t.size() < 4)
            return KvNameCheckFailure{1267, Text("PostScriptネームは4文字以上入力してください。")};
    }
    // 10-13: copyright and trademark, required in both languages.
    if (usable(1269)
        && (required(1269, "著作権[日本語用]を入力してください。")
            || japanese(1269, nullptr, 256,
                        "著作権[日本語用]は256文字(漢字で128文字)以内にしてください。")))
        return failure;
    if (usable(1270)
        && (english(1270, "著作権[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr)
            || required(1270, "著作権[英語用]を入力してください。")))
        return failure;
    // The test for an empty text is needed here because japanese gets no minimum and 0 bytes
    // breaks no upper limit. The || stops at the first of the two that fails.
    if (usable(1271)
        && (required(1271, "商標[日本語用]を入力してください。")
            || japanese(1271, nullptr, 256,
                        "商標[日本語用]は256文字(漢字で128文字)以内にしてください。")))
        return failure;
    if (usable(1272)
        && (english(1272, "商標[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr)
            || required(1272, "商標[英語用]を入力してください。")))
        return failure;
    // 14: version.
    if (usable(1055)
        && (english(1055, "バージョンにはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr)
            || required(1055, "バージョンを入力してください。")))
        return failure;
    // 15-18: designer and manufacturer, which may be empty.
    if (usable(1275)
        && japanese(1275, nullptr, 256,
                    "デザイナー[日本語用]は256文字(漢字で128文字)以内にしてください。"))
        return failure;
    if (usable(1276)
        && english(1276, "デザイナー[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr))
        return failure;
    if (usable(1277)
        && japanese(1277, nullptr, 256,
                    "製造元[日本語用]は256文字(漢字で128文字)以内にしてください。"))
        return failure;
    if (usable(1278)
        && english(1278, "製造元[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。", nullptr))
        return failure;
    return std::nullopt;
}

KvFontInfoValues LoadFontInfoValues(const CKanvelDoc& doc)
{
    KvFontInfoValues v;
    v.names = doc.m_strNames;
    // The committed copies start equal to the values themselves, so a sheet that was just loaded
    // counts as untouched and nothing is derived from it.
    v.committedFullNameJa = doc.m_strNames[kNameFullNameJa];
    v.committedFullNameEn = doc.m_strNames[kNameFullNameEn];
    // Read as unsigned 16 bits: a stored -100 becomes 65436. ApplyFontInfo compares through the
    // same conversion and casts back when it writes, so an untouched value is recognised and
    // survives unchanged.
    v.ascent = uint16_t(doc.m_nAscent);
    v.descent = uint16_t(doc.m_nDescent);
    v.committedAscent = v.ascent;
    v.committedDescent = v.descent;
    v.winAscent = doc.m_os2.usWinAscent;
    v.winDescent = doc.m_os2.usWinDescent;
    return v;
}

// Starts from the page's names and overwrites the dependent ones, each language by itself: a
// changed English full name leaves the Japanese names alone. With both full names equal to their
// committed copies the result is the page's names unchanged.
KvNameStrings ProposeNameTable(const KvFontInfoValues& page)
{
    KvNameStrings n = page.names;
    if (page.names[kNameFullNameJa] != page.committedFullNameJa) {
        const QString& full = page.names[kNameFullNameJa];
        n[kNameFamilyJa] = full;
        // An empty extended family stays empty. Filling it in a font without extended names would
        // leave the other extended fields empty and break the all-or-none rule of CheckNameTable.
        if (!n[kNameTypoFamilyJa].isEmpty())
            n[kNameTypoFamilyJa] = full;
        n[kNameUniqueIdJa] = full;
        n[kNameTrademarkJa] = full;
    }
    if (page.names[kNameFullNameEn] != page.committedFullNameEn) {
        const QString& full = page.names[kNameFullNameEn];
        n[kNameFamilyEn] = full;
        if (!n[kNameTypoFamilyEn].isEmpty())
            n[kNameTypoFamilyEn] = full;
        n[kNameUniqueIdEn] = full;
        n[kNameTrademarkEn] = full;
        n[kNamePostScript] = full;
    }
    return n;
}

KvMetricsDetail ProposeMetricsDetail(const KvFontInfoValues& page)
{
    // Both values must be unchanged for the Windows pair to be kept. With 880/120 committed and a
    // Windows pair of 1000/200, the dialog opens with 1000/200; after the ascent is changed to 900
    // it proposes 900/120 for Windows too.
    const bool untouched = page.ascent == page.committedAscent && page.descent == page.committedDescent;
    return {page.ascent, page.descent, untouched ? page.winAscent : page.ascent,
            untouched ? page.winDescent : page.descent};
}

void TakeMetricsDetail(KvFontInfoValues& page, const KvMetricsDetail& detail)
{
    page.winAscent = detail.winAscent;
    page.winDescent = detail.winDescent;
    // The committed pair moves along with the page's, so the page counts as untouched again.
    // Without that, ProposeMetricsDetail and ApplyFontInfo would replace the Windows pair just set
    // with the ascent and descent.
    page.ascent = page.committedAscent = detail.macAscent;
    page.descent = page.committedDescent = detail.macDescent;
}

KvIntRange AscentRange(int em) { return {em / 2, em}; }
KvIntRange DescentRange(int em) { return {0, em / 2}; }
// The upper end is cut to a whole number: an em of 2048 gives 1024 to 2457, from 2457.6.
KvIntRange MacAscentRange(int em) { return {em / 2, int(em * 1.2)}; }
KvIntRange WinAscentRange(int em) { return {em / 2, 2 * em}; }
KvIntRange WinDescentRange(int em) { return {0, em}; }

bool ApplyFontInfo(CKanvelDoc& doc, const KvFontInfoValues& v, bool eudcMode)
{
    const bool metricsSame = v.ascent == uint16_t(doc.m_nAscent) && v.descent == uint16_t(doc.m_nDescent)
                             && v.winAscent == doc.m_os2.usWinAscent && v.winDescent == doc.m_os2.usWinDescent;
    bool namesSame = true;
    for (int i = 0; i < kNameStringCount; ++i) {
        // The licence string is left out because it is not copied from the sheet below; a
        // difference in it alone would mark the document modified with nothing to show for it.
        if (i != kNameLicense && v.names[size_t(i)] != doc.m_strNames[size_t(i)])
            namesSame = false;
    }
    // The metrics the page's Windows pair goes with: it was set in the metrics dialog
    // (or nothing of the metrics was touched) exactly when the pair is the committed one.
    const bool windowsPairKept = v.ascent == v.committedAscent && v.descent == v.committedDescent;
    if (metricsSame && namesSame)
        return false;

    // Kept before step 1 overwrites them, since the shifts of step 6 are measured from the old
    // values.
    const int oldAscent = uint16_t(doc.m_nAscent);
    const int oldDescent = uint16_t(doc.m_nDescent);
    // 1. Ascent and descent.
    doc.m_nAscent = int16_t(uint16_t(v.ascent));
    doc.m_nDescent = int16_t(uint16_t(v.descent));

    // 2, 3. Names; a full name changed on the page alone carries the names built on it.
    KvNameStrings n = doc.m_strNames;
    // These twelve are taken from the page as they stand. Names in neither this list nor the next
    // keep the document's text, because n starts as a copy of it.
    for (const int i : {kNameFullNameJa, kNameFullNameEn, kNameCopyrightJa, kNameCopyrightEn, kNameVersion,
                        kNameManufacturerJa, kNameManufacturerEn, kNameDesignerJa, kNameDesignerEn, kNameSubfamily,
                        kNameTypoSubfamilyJa, kNameTypoSubfamilyEn})
        n[size_t(i)] = v.names[size_t(i)];
    // Built from the page's values and not from n, since only those carry the committed full names
    // to compare with. Where a full name is unchanged, this gives back the page's own strings.
    const KvNameStrings proposed = ProposeNameTable(v);
    for (const int i : {kNameFamilyJa, kNameTypoFamilyJa, kNameUniqueIdJa, kNameTrademarkJa, kNameFamilyEn,
                        kNameTypoFamilyEn, kNameUniqueIdEn, kNamePostScript, kNameTrademarkEn})
        n[size_t(i)] = proposed[size_t(i)];
    // 4. Western and symbol fonts keep one language.
    if (doc.m_nFontKind != 0) {
        const std::pair<int, int> twins[] = {
            {kNameFullNameJa, kNameFullNameEn},         {kNameCopyrightJa, kNameCopyrightEn},
            {kNameFamilyJa, kNameFamilyEn},             {kNameTypoFamilyJa, kNameTypoFamilyEn},
            {kNameTypoSubfamilyJa, kNameTypoSubfamilyEn}, {kNameUniqueIdJa, kNameUniqueIdEn},
            {kNameTrademarkJa, kNameTrademarkEn},       {kNameManufacturerJa, kNameManufacturerEn},
            {kNameDesignerJa, kNameDesignerEn}};
        // The Japanese fields are disabled for these fonts, so the English text is copied over
        // them. It has to run after the proposals, so that names derived from a new English full
        // name reach their Japanese twins as well.
        for (const auto& [ja, en] : twins)
            n[size_t(ja)] = n[size_t(en)];
    }
    doc.m_strNames = n;

    // 5. hhea and OS/2.
    doc.m_hhea.ascender = int16_t(uint16_t(v.ascent));
    doc.m_os2.sTypoAscender = int16_t(uint16_t(v.ascent));
    // The document and the sheet hold the descent as a positive distance, while hhea and OS/2
    // store it below the baseline: 120 is written as -120.
    doc.m_hhea.descender = int16_t(-v.descent);
    doc.m_os2.sTypoDescender = int16_t(-v.descent);
    // The same rule as in ProposeMetricsDetail: if either page value has moved away from the
    // committed pair, both Windows values follow the page.
    doc.m_os2.usWinAscent = uint16_t(windowsPairKept ? v.winAscent : v.ascent);
    doc.m_os2.usWinDescent = uint16_t(windowsPairKept ? v.winDescent : v.descent);

    // 6. The vertical lines follow the ascent and descent.
    const int dA = v.ascent - oldAscent;
    const int dD = v.descent - oldDescent;
    if (dA != 0 || dD != 0) {
        // The lines are shifted and not set, so a view whose top differs from the default keeps
        // its distance: when the ascent goes from 880 to 900, a top of 850 becomes 870.
        for (CViewData& view : doc.m_arrViewData) {
            CCharData& c = view.m_charData;
            c.m_nVertTop = ClampShiftToInt16(int64_t(c.m_nVertTop) + dA);
            c.m_nVertBottom = ClampShiftToInt16(int64_t(c.m_nVertBottom) + dD);
        }
        // The defaults are replaced outright, by the same assignment DeriveLookupData makes when a
        // font is opened.
        doc.m_nDefaultTop = doc.m_nAscent;
        doc.m_nDefaultBottom = doc.m_nDescent;
        // A top side bearing is measured down from the top line, so adding the ascent's change
        // keeps the glyph at its height. With the ascent going from 880 to 900, a bearing of 50
        // becomes 70 and the glyph's top stays at 830. A change of the descent alone does not
        // affect it.
        if (dA != 0 && doc.HasTable(kSlotVmtx)) {
            const uint16_t numGlyphs = doc.m_maxp.numGlyphs;
            for (uint32_t g = 0; g < numGlyphs; ++g) {
                // A glyph without an outline has no top edge to hold in place, so its bearing is
                // left alone.
                if (doc.GlyphHasOutline(uint16_t(g)))
                    doc.SetTopSideBearing(uint16_t(g), ClampShiftToInt16(int64_t(doc.GetTopSideBearing(uint16_t(g))) + dA));
            }
        }
    }

    // 7. Modified.
    doc.m_bFontInfoModified = 1;

    // 8. The main window's title.
    if (!eudcMode) {
        KvDocumentFrame& frame = CurrentDocumentFrame();
        // The Japanese name goes first and the English one stands in when it is empty. In Western
        // and symbol fonts step 4 has made the two equal.
        QString title = n[kNameFullNameJa].isEmpty() ? n[kNameFullNameEn] : n[kNameFullNameJa];
        // A document that has no path yet gets a title without the bracketed part.
        if (!doc.GetPathName().isEmpty())
            title += QStringLiteral(" [") + QFileInfo(doc.GetPathName()).absoluteFilePath() + QLatin1Char(']');
        title += QStringLiteral(" - ") + KvLoadString(kIdsProgramName);
        if (frame.MainWindowTitle() != title)
            frame.SetMainWindowTitle(title);
    }

    // 9. The character table's title follows the new face name.
    CurrentDocumentFrame().RetitleCharTableWnd(doc);
    return true;
}

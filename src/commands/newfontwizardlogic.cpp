/*
 * Decides what the new-font wizard accepts, with no widget involved. Typed numbers go through
 * ParseUnsigned and CheckRange, names through code page 932 and ASCII checks, and a check stops at
 * the first problem with a KvWizardRefusal: the message plus the id of the control to focus. An
 * empty result means the values passed. FromSettings and ApplyTo carry the values between the
 * caller's settings and the wizard's answers, and the texts come from one table looked up by
 * string id.
 */
#include "commands/newfontwizardlogic.h"

#include "platform/codepage932.h"
#include "platform/textfunctions.h"

#include <QHash>

#include <cstdint>

using namespace kvnewfont;

namespace {

constexpr int kIdsRange = 61714;
constexpr int kIdsNumber = 61719;

// Whole unsigned number, spaces around allowed; nothing for anything else.
std::optional<uint32_t> ParseUnsigned(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The total is kept in 64 bits and tested after each digit. It is at most 4294967295 before
    // the next step, so multiplying by ten and adding nine cannot overflow. "4294967296" is
    // refused at its last digit.
    uint64_t value = 0;
    for (QChar c : t) {
        // Only the ASCII digits pass, so a sign, a decimal point or a full-width digit makes the
        // whole text invalid.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + uint64_t(c.unicode() - '0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return uint32_t(value);
}

// Text that is no number gets the "positive integer" message and a number outside low..high gets
// the range message, so "-1" is reported as the former. Both limits must be zero or more because
// they are compared as unsigned. The output value is written only on success.
std::optional<KvWizardRefusal> CheckRange(const QString& text, int low, int high, int field, int& value)
{
    const std::optional<uint32_t> parsed = ParseUnsigned(text);
    if (!parsed)
        return KvWizardRefusal{NewFontWizardText(kIdsNumber), field};
    if (*parsed < uint32_t(low) || *parsed > uint32_t(high))
        return KvWizardRefusal{NewFontWizardText(kIdsRange).arg(low).arg(high), field};
    value = int(*parsed);
    return std::nullopt;
}

// Length in code page 932 bytes, the unit of the Japanese limits: two kanji count as 4, two
// half-width letters as 2.
qsizetype AnsiByteLength(const QString& text)
{
    return UnicodeToCp932(text).bytes.size();
}

QString MachineDependentMessage(uint16_t ch)
{
    return QStringLiteral("機種依存文字「%1」は入力できません。").arg(QChar(ch));
}

// The checks a Japanese text shares after its length: code page 932 and machine
// dependence.
std::optional<KvWizardRefusal> CheckJapaneseCharacters(const QString& text, int field)
{
    if (!IsAnsiRepresentable(text))
        return KvWizardRefusal{NewFontWizardText(10161), field};
    // A result of zero means that no such character was found; otherwise the character itself is
    // quoted in the message.
    if (const uint16_t ch = FindMachineDependentChar(text))
        return KvWizardRefusal{MachineDependentMessage(ch), field};
    return std::nullopt;
}

} // namespace

// The table is built on the first call and kept. An unknown id yields an empty string. The range
// text still holds its %1 and %2, which CheckRange fills in.
QString NewFontWizardText(int id)
{
    static const QHash<int, QString> kTexts = {
        {10029, QStringLiteral("日本語用のフォントを作成します。\n半角及びJIS第1水準、JIS第2水準、JIS補助漢字などを含む約16,000文字を作成できます。")},
        {10030, QStringLiteral("1バイトコードの通常フォントを作成します。\nWindowsに標準でインストールされているフォントでは、ArialやCourier Newに該当します。")},
        {10031, QStringLiteral("1バイトコードのシンボルフォントを作成します。\nWindowsに標準でインストールされているフォントでは、SymbolやWingDingsに該当します。")},
        {10032, QStringLiteral("文字毎に異なる文字幅を持つフォントです。")},
        {10033, QStringLiteral("全ての全角文字で同じ文字幅になります。半角文字の文字幅は全角文字の半分になります。\n文字幅を変更することはできません。")},
        {10034, QStringLiteral("日本語用の書体名を設定してください。和文フォントのみ必要です。")},
        {10035, QStringLiteral("英語用の書体名を設定してください。")},
        {10036, QStringLiteral("日本語用のフォント著作権を設定してください。和文フォントのみ必要です。")},
        {10037, QStringLiteral("英語用のフォント著作権を設定してください。")},
        {10038, QStringLiteral("フォントのバージョン番号を設定してください。")},
        {10039, QStringLiteral("アセントを設定してください。\nアセントとディセントの合計が仮想ボディの値になることを推奨します。")},
        {10040, QStringLiteral("ディセントを設定してください。\nアセントとディセントの合計が仮想ボディの値になることを推奨します。")},
        {10139, QStringLiteral("書体名[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。")},
        {10140, QStringLiteral("著作権[英語用]にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。")},
        {10141, QStringLiteral("バージョンにはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。")},
        {10142, QStringLiteral("書体名は4文字(漢字で2文字)以上入力してください。")},
        {10143, QStringLiteral("書体名は4文字以上入力してください。")},
        {10146, QStringLiteral("著作権を入力してください。")},
        {10147, QStringLiteral("書体名[日本語用]は30文字（漢字で15文字）以内にしてください。")},
        {10148, QStringLiteral("バージョンを入力してください。")},
        {10160, QStringLiteral("仮想ボディ（emスクエア）のサイズを選択してください。")},
        {10161, QStringLiteral("シフトJISに存在しない文字は入力できません。")},
        {10162, QStringLiteral("著作権[日本語用]は256文字（漢字で128文字）以内にしてください。")},
        {kIdsRange, QStringLiteral("%1 から %2 までの整数を入力してください。")},
        {kIdsNumber, QStringLiteral("正の整数を入力してください。")},
    };
    return kTexts.value(id);
}

// Because 220 + 36 = 256, the two proposals add up to the em size: 1024 units give 4 * 220 = 880
// and 4 * 36 = 144. The division comes first, so this is exact for multiples of 256.
std::optional<KvEmPreset> NewFontEmPreset(int emChoice)
{
    const int em = NewFontUnitsPerEm(emChoice);
    if (em == 0)
        return std::nullopt;
    // 220 and 36 per 256 units: the same proportions at every size.
    return KvEmPreset{em / 256 * 220, em / 256 * 36};
}

// With 2048 units the ascent must lie in 1024..2048 and the descent in 0..1024. Their sum is not
// checked; the description texts merely recommend that it equal the em size. The results go
// through locals, so a refused descent leaves both outputs as they were.
std::optional<KvWizardRefusal> CheckNewFontMetrics(const KvNewFontMetricsInput& input, int& ascent, int& descent)
{
    const int em = NewFontUnitsPerEm(input.emChoice);
    int a = 0;
    int d = 0;
    if (auto refusal = CheckRange(input.ascent, em / 2, em, kIdcAscent, a))
        return refusal;
    if (auto refusal = CheckRange(input.descent, 0, em / 2, kIdcDescent, d))
        return refusal;
    ascent = a;
    descent = d;
    return std::nullopt;
}

// The texts are changed in place, even when the check then refuses. The first problem in the order
// below decides the message and the focus, so moving a check changes what the user is told.
std::optional<KvWizardRefusal> CheckNewFontNames(KvNewFontNames& names, bool japaneseFieldsEnabled)
{
    // Read back within the fields' limits, then without trailing half-width spaces.
    names.faceNameJa.truncate(kMaxFaceNameJa);
    names.faceNameEn.truncate(kMaxFaceNameEn);
    names.copyrightJa.truncate(kMaxCopyright);
    names.copyrightEn.truncate(kMaxCopyright);
    names.version.truncate(kMaxVersion);
    // The Japanese texts are cut and trimmed here even when their fields are disabled; they are
    // just not checked afterwards.
    for (QString* text : {&names.faceNameJa, &names.faceNameEn, &names.copyrightJa, &names.copyrightEn, &names.version})
        TrimTrailingSpaces(*text);

    if (!IsAsciiString(names.faceNameEn))
        return KvWizardRefusal{NewFontWizardText(10139), kIdcFaceNameEn};
    if (!IsAsciiString(names.copyrightEn))
        return KvWizardRefusal{NewFontWizardText(10140), kIdcCopyrightEn};
    if (!IsAsciiString(names.version))
        return KvWizardRefusal{NewFontWizardText(10141), kIdcVersion};

    if (japaneseFieldsEnabled) {
        // The 30-character cut above does not replace this byte limit: 16 kanji survive the cut
        // but take 32 bytes and are refused. At the lower end two kanji, 4 bytes, are enough.
        const qsizetype bytes = AnsiByteLength(names.faceNameJa);
        if (bytes > 30)
            return KvWizardRefusal{NewFontWizardText(10147), kIdcFaceNameJa};
        if (bytes < 4)
            return KvWizardRefusal{NewFontWizardText(10142), kIdcFaceNameJa};
        if (auto refusal = CheckJapaneseCharacters(names.faceNameJa, kIdcFaceNameJa))
            return refusal;
    }
    // The ASCII check has already passed, so size() counts plain characters here.
    if (names.faceNameEn.size() < 4)
        return KvWizardRefusal{NewFontWizardText(10143), kIdcFaceNameEn};
    if (japaneseFieldsEnabled) {
        if (names.copyrightJa.isEmpty())
            return KvWizardRefusal{NewFontWizardText(10146), kIdcCopyrightJa};
        if (AnsiByteLength(names.copyrightJa) > 256)
            return KvWizardRefusal{NewFontWizardText(10162), kIdcCopyrightJa};
        if (auto refusal = CheckJapaneseCharacters(names.copyrightJa, kIdcCopyrightJa))
            return refusal;
    }
    if (names.copyrightEn.isEmpty())
        return KvWizardRefusal{NewFontWizardText(10146), kIdcCopyrightEn};
    if (names.version.isEmpty())
        return KvWizardRefusal{NewFontWizardText(10148), kIdcVersion};
    return std::nullopt;
}

// The list that fills names follows the member order of KvNewFontNames, so reordering that struct
// would silently swap the texts.
KvNewFontAnswers KvNewFontAnswers::FromSettings(const KvNewFontSettings& settings)
{
    KvNewFontAnswers answers;
    answers.fontKind = settings.fontKind;
    answers.addIvs = settings.variationSequences;
    answers.widthKind = settings.widthKind;
    answers.emChoice = settings.emChoice;
    answers.ascent = settings.ascent;
    answers.descent = settings.descent;
    answers.names = {settings.faceNameJa, settings.faceNameEn, settings.rightsHolderJa, settings.rightsHolderEn,
                     settings.version};
    return answers;
}

// Marks the settings as coming from the wizard and overwrites just the members listed here; other
// members keep what the caller put in.
void KvNewFontAnswers::ApplyTo(KvNewFontSettings& settings) const
{
    settings.origin = KvNewFontOrigin::Wizard;
    settings.fontKind = fontKind;
    settings.variationSequences = addIvs;
    settings.widthKind = widthKind;
    settings.emChoice = emChoice;
    settings.ascent = ascent;
    settings.descent = descent;
    settings.faceNameJa = names.faceNameJa;
    settings.faceNameEn = names.faceNameEn;
    settings.rightsHolderJa = names.copyrightJa;
    settings.rightsHolderEn = names.copyrightEn;
    settings.version = names.version;
}

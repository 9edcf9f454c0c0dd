/*
 * Turns an error number into a Japanese description and builds the exception objects that carry
 * it. One constructor looks the text up in a constant sorted table and picks the source from the
 * number's range; the other takes both from its caller and skips the table. Either way the line
 * stays 0 and the error non-fatal until the setters are called.
 */
#include "automation/vbscript/vberror.h"

#include <algorithm>
#include <iterator>

namespace vbs {

namespace {

struct VbErrorText {
    int32_t number;
    // Views a string literal, so a view handed out by the lookup stays valid for the whole run.
    std::u16string_view text;
};

// Sorted by number.
constexpr VbErrorText kVbErrorTexts[] = {
    {5, u"プロシージャの呼び出し、または引数が不正です。"},
    {6, u"オーバーフローしました。"},
    {7, u"メモリが不足しています。"},
    {9, u"インデックスが有効範囲にありません。"},
    {10, u"この配列は固定されているか、または一時的にロックされています。"},
    {11, u"0 で除算しました。"},
    {13, u"型が一致しません。"},
    {14, u"文字列領域が不足しています。"},
    {28, u"スタック領域が不足しています。"},
    {35, u"Sub または Function が定義されていません。"},
    {51, u"内部エラーです。"},
    {91, u"オブジェクト変数または With ブロック変数が設定されていません。"},
    {92, u"For ループが初期化されていません。"},
    {94, u"Null の使い方が不正です。"},
    {424, u"オブジェクトがありません。"},
    {429, u"ActiveX コンポーネントはオブジェクトを作成できません。"},
    {438, u"オブジェクトでサポートされていないプロパティまたはメソッドです。"},
    {450, u"引数の数が一致していません。または不正なプロパティを指定しています。"},
    {451, u"オブジェクトはコレクションではありません。"},
    {500, u"変数が定義されていません。"},
    {501, u"代入先が不正です。"},
    {1001, u"メモリが不足しています。"},
    {1002, u"構文エラーです。"},
    {1005, u"'(' がありません。"},
    {1006, u"')' がありません。"},
    {1010, u"識別子がありません。"},
    {1011, u"'=' がありません。"},
    {1012, u"'If' がありません。"},
    {1013, u"'To' がありません。"},
    {1014, u"'End' がありません。"},
    {1015, u"'Function' がありません。"},
    {1016, u"'Sub' がありません。"},
    {1017, u"'Then' がありません。"},
    {1018, u"'Wend' がありません。"},
    {1019, u"'Loop' がありません。"},
    {1020, u"'Next' がありません。"},
    {1021, u"'Case' がありません。"},
    {1022, u"'Select' がありません。"},
    {1023, u"式がありません。"},
    {1024, u"ステートメントがありません。"},
    {1025, u"ステートメントの末尾が不正です。"},
    {1026, u"整数の定数がありません。"},
    {1027, u"'While' または 'Until' がありません。"},
    {1029, u"'With' がありません。"},
    {1031, u"数値が不正です。"},
    {1032, u"不正な文字です。"},
    {1033, u"文字列定数が終了していません。"},
    {1039, u"'Exit' ステートメントが不正です。"},
    {1041, u"名前が再定義されています。"},
    {1042, u"最初のステートメントでなければなりません。"},
    {1044, u"Sub を呼び出すときにかっこは使えません。"},
    {1045, u"リテラル定数がありません。"},
    {1046, u"'In' がありません。"},
    {1055, u"予期しない 'Next' です。"},
};

} // namespace

std::u16string_view VbErrorDescription(int32_t number)
{
    // Binary search: a new entry must go in at its numeric place, or lookups can miss existing
    // numbers.
    const auto it = std::lower_bound(std::begin(kVbErrorTexts), std::end(kVbErrorTexts), number,
                                     [](const VbErrorText& e, int32_t n) { return e.number < n; });
    // The search stops at the first number not below the one asked for: 8 lands on 9 and is
    // rejected here, while 2000 reaches the end, which must be tested before dereferencing.
    if (it == std::end(kVbErrorTexts) || it->number != number)
        return {};
    return it->text;
}

// Numbers 1001 to 1099 get the compile source, so 1002 satisfies IsCompileError() and 13 does not.
VbError::VbError(int32_t number, std::u16string_view detail)
    : m_number(number),
      m_description(VbErrorDescription(number)),
      m_source(number > 1000 && number < 1100 ? kCompileErrorSource : kRuntimeErrorSource)
{
    // Appends to the error's own copy, leaving the table untouched; detail x on 11 gives "0
    // で除算しました。: 'x'".
    if (!detail.empty()) {
        m_description += u": '";
        m_description += detail;
        m_description += u"'";
    }
}

// The number is not checked against the source: 1002 with a source other than kCompileErrorSource
// is no compile error to IsCompileError().
VbError::VbError(int32_t number, std::u16string description, std::u16string source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source))
{
}

} // namespace vbs

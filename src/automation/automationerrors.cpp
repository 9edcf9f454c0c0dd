/*
 * Maps automation error numbers to their fixed descriptions and throws the two together. One
 * constant table feeds the three functions: the look-up scans it, the raise takes its text from
 * that look-up, and the list of codes is copied from it in row order. A new row therefore reaches
 * all of them with no other change here.
 */
#include "automation/automationerrors.h"

#include <utility>

namespace {

struct AutoErrorEntry {
    int32_t code;
    // Null-terminated UTF-16 text, so the conversion to QString needs no length.
    const char16_t* message;
};

// The application object's errors, then the document's; the last seven are this
// program's own additions for calls it refuses where the original stayed silent.
constexpr AutoErrorEntry kAutoErrorTable[] = {
    {1000, u"ファイルがオープンされています。\nファイルをクローズしてから実行する必要があります。"},
    {1001, u"ファイルのオープンに失敗しました。"},
    {1002, u"引数が間違っています。"},
    {1003, u"指定された書体名のフォントはインストールされていません。"},
    {1004, u"ファイル名はフルパスで指定してください。"},
    {1005, u"指定されたファイルは外字ファイルではありません。"},
    {1006, u"外字ファイルのコピーに失敗しました。"},
    {1007, u"指定されたファイルはWindows標準の外字ファイルですが、そのファイルは存在しません。"},
    {1008, u"指定された書体に外字ファイルは登録されていません。"},
    {2001, u"輪郭開始点を追加するには、既存の輪郭が閉じていなければなりません。"},
    {2002, u"輪郭終了点を追加するには、輪郭開始点との間に1点以上なければなりません。"},
    {2003, u"既存の輪郭が閉じていなければなりません。"},
    {2004, u"フィルタ名が無効です。"},
    {2005, u"この文字には設定できません。"},
    {2006, u"指定された文字は無効です。"},
    {2007, u"輪郭点がなにもないため設定できません。"},
    {2008, u"指定されたインデックスに点はありません。"},
    {2009, u"文字は存在しません。"},
    {2010, u"値が有効範囲内にありません。"},
    {2011, u"指定されたコード種別が不適当です。"},
    {2012, u"オープンされているファイルは、外字ファイルではありません。"},
    {2013, u"Kanvelで作成されたファイルでないため、この操作はできません。"},
    {2014, u"アクティブウィンドウが編集用ウィンドウでありません。"},
    {3000, u"ユーザにより中止されました。"},
    {2015, u"Win9x, WinMeではこの文字コードを指定できません。"},
    {2020, u"インストール済みフォントは上書き保存できません。"},
    {kAutoErrDocumentClosed, u"ドキュメントは既にクローズされています。"},
    {kAutoErrFileOpen, u"ファイルのオープンに失敗しました。"},
    {kAutoErrEudcSaveAs, u"外字ファイルは名前を付けて保存できません。"},
    {kAutoErrNotPointLine, u"点のデータではない行があります。"},
    {kAutoErrFileUnreadable, u"ファイルの内容を読み込めません。"},
    {kAutoErrSaveFailed, u"ファイルの保存に失敗しました。"},
    {kAutoErrOverlapRefused, u"輪郭の重なりを正しく解くことができなかったため、輪郭は元のままです。"},
};

} // namespace

QString AutomationErrorMessage(int32_t code)
{
    // Linear: the table is not in code order.
    for (const AutoErrorEntry& entry : kAutoErrorTable) {
        // The first match wins: a code entered twice would only ever show its earlier text.
        if (entry.code == code)
            return QString::fromUtf16(entry.message);
    }
    return {};
}

void RaiseAutomationError(int32_t code)
{
    // A code without a row is still thrown, with an empty description, so a new code needs its row
    // too.
    throw KvAutomationError(code, AutomationErrorMessage(code));
}

const std::vector<int32_t>& AutomationErrorCodes()
{
    // Built once, on the first call, and kept until the program ends, so a caller may hold the
    // reference.
    static const std::vector<int32_t> codes = [] {
        std::vector<int32_t> all;
        for (const AutoErrorEntry& entry : kAutoErrorTable)
            all.push_back(entry.code);
        return all;
    }();
    return codes;
}

// The automation runtime's tables, conversions and macro files, without a window.

#include "automation/applicationobject.h"
#include "automation/automationerrors.h"
#include "automation/documentobject.h"
#include "automation/macrofiles.h"
#include "platform/codepage932.h"
#include "testfiles.h"

#include "builtmanual.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Pins the error, member and flag tables, the argument conversions and the macro file helpers to
// literal values, then holds the manual's text against those same tables. The tests share no
// state: table tests read static tables, and file tests build their input in a temporary directory
// of their own. Error codes are compared by position as well as by value, so their order is part
// of what is fixed. The manual test walks the live tables rather than a copied list, which is why
// an entry added there also needs text in the manual.
TEST(AutomationErrorTable, EveryCodeHasItsMessageAndStopSitsBetween2014And2015)
{
    // Listed in table order, not numeric order: 3000 has to stand between 2014 and 2015, because
    // the loop compares position i here with position i of the program's table.
    const std::vector<std::pair<int, const char16_t*>> cases = {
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
    };
    const std::vector<int32_t>& codes = AutomationErrorCodes();
    // Lets the program's table be longer than this list but not shorter, so codes[i] in the loop
    // stays in range.
    ASSERT_GE(codes.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(codes[i], cases[i].first) << "position " << i;
        EXPECT_EQ(AutomationErrorMessage(cases[i].first), QString::fromUtf16(cases[i].second)) << cases[i].first;
        try {
            RaiseAutomationError(cases[i].first);
            // Reached only if the raise returns normally; without it a code that raised nothing
            // would pass unnoticed.
            ADD_FAILURE() << "nothing raised";
        } catch (const KvAutomationError& error) {
            EXPECT_EQ(error.Code(), cases[i].first);
            EXPECT_EQ(error.Description(), QString::fromUtf16(cases[i].second));
            EXPECT_EQ(error.Source(), QStringLiteral("Kanvel"));
        }
    }
}

TEST(AutomationMemberTables, PositionsNamesAndLookupIgnoringCase)
{
    // Ids are positions counted from 1, so id 26 is element 25. Inserting a member in the middle
    // of a table shifts the ids after it and breaks the cases below.
    const KvMemberTable& app = KvApplicationObject::MemberTable();
    const KvMemberTable& doc = KvDocumentObject::MemberTable();
    // The sizes are asserted first because the checks at the end index the document table
    // directly, as far as element 47.
    ASSERT_EQ(app.size(), 23u);
    ASSERT_EQ(doc.size(), 61u);
    const std::vector<std::tuple<const KvMemberTable*, const char*, int>> cases = {
        {&app, "Name", 1}, {&app, "activedocument", 12}, {&app, "NEWFILE", 13}, {&app, "OpenInstalledFont", 20},
        {&app, "SetSpecialMode", 23}, {&doc, "Name", 1}, {&doc, "totalpoint", 13}, {&doc, "SetCode", 17},
        {&doc, "AddPoint", 25}, {&doc, "GetPoint", 26}, {&doc, "CloseAskSave", 46}, {&doc, "GetCode", 48},
        {&doc, "GetPoint2", 49}, {&doc, "getpointflags", 58}, {&doc, "SetUnicodeIVS", 61}, {&doc, "NoSuchMember", -1},
    };
    for (const auto& [table, name, id] : cases)
        EXPECT_EQ(FindMemberId(*table, QString::fromLatin1(name)), id) << name;
    // The default value is Name; outputs are marked.
    EXPECT_STREQ(MemberById(doc, 0)->name, "Name");
    // Element 25 is GetPoint (id 26): its first parameter goes in and the next three come back to
    // the caller. Element 47 is GetCode (id 48), with its second parameter as output, while
    // element 24, AddPoint (id 25), takes its first as plain input.
    EXPECT_TRUE(doc[25].params[1].byRef && doc[25].params[2].byRef && doc[25].params[3].byRef);
    EXPECT_TRUE(doc[47].params[1].byRef);
    EXPECT_FALSE(doc[24].params[0].byRef);
}

TEST(AutomationArguments, ConversionsAndTheirErrors)
{
    struct Case {
        QVariant in;
        KvAutoType type;
        QVariant out;   // invalid: an error is expected
        int error;
    };
    // True becomes -1, as in VBScript, not 1. 40000 is above the 32767 a 16-bit integer can hold
    // and gives error 6, the script languages' overflow number, whereas text that is no number
    // gives a type mismatch.
    const std::vector<Case> cases = {
        {QVariant(2.5), KvAutoType::I2, QVariant::fromValue<short>(2), 0},   // half to even
        {QVariant(3.5), KvAutoType::I2, QVariant::fromValue<short>(4), 0},
        {QVariant(QStringLiteral("12")), KvAutoType::I4, QVariant(12), 0},
        {QVariant(true), KvAutoType::I2, QVariant::fromValue<short>(-1), 0},
        {QVariant(40000.0), KvAutoType::I2, QVariant(), 6},
        {QVariant(QStringLiteral("x")), KvAutoType::I4, QVariant(), kAutoErrTypeMismatch},
        {QVariant(0.0), KvAutoType::Bool, QVariant(false), 0},
        {QVariant(7), KvAutoType::Bstr, QVariant(QStringLiteral("7")), 0},
        {QVariant(10.9), KvAutoType::R4, QVariant(10.9f), 0},
    };
    // Both ways out are checked: a conversion that returns must have had error 0 expected, and one
    // that throws must carry the expected code, so a success case that throws fails as well.
    for (const Case& c : cases) {
        try {
            const QVariant out = ConvertAutoArgument(c.in, c.type);
            EXPECT_EQ(c.error, 0) << c.in.toString().toStdString();
            EXPECT_EQ(out, c.out) << c.in.toString().toStdString();
        } catch (const KvAutomationError& error) {
            EXPECT_EQ(error.Code(), c.error) << c.in.toString().toStdString();
        }
    }
}

TEST(AutomationPointFlags, StoredAndReportedFlags)
{
    // The mapping is not one to one: 2, 3 and 6 are all stored as 0x0101, which is reported as 3.
    // A macro that writes 2 or 6 therefore reads back 3.
    const std::vector<std::pair<int16_t, uint16_t>> stored = {
        {0, 0}, {1, 0x0001}, {2, 0x0101}, {3, 0x0101}, {4, 0x0200}, {5, 0x0201}, {6, 0x0101},
    };
    for (const auto& [flags, expected] : stored)
        EXPECT_EQ(StoredPointFlags(flags), expected) << flags;
    EXPECT_EQ(AutomationPointFlags(0x0000), 0);
    EXPECT_EQ(AutomationPointFlags(0x0101), 3);
    EXPECT_EQ(AutomationPointFlags(0x0201), 5);
    EXPECT_EQ(AutomationPointFlags(0x0401 | 0x0800), 1);   // selection and the temporary mark unreported
}

TEST(MacroFiles, ListKindsRealNamesAndSafeNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Extensions come in mixed case because matching must ignore it; x.jsx catches a match on the
    // mere beginning of an extension.
    for (const char* name : {"b.VBS", "a.js", "C.Js", "notes.txt", "x.jsx"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A folder with a macro's extension must not be listed, which leaves three entries out of six
    // names.
    QDir(dir.path()).mkdir(QStringLiteral("sub.js"));
    const std::vector<KvMacroEntry> entries = CollectMacroFiles(dir.path());
    ASSERT_EQ(entries.size(), 3u);
    // The order ignores case: by character code "C" would come before "a" and take this first
    // place.
    EXPECT_EQ(entries[0].name, QStringLiteral("a"));
    EXPECT_EQ(entries[0].kind, KvMacroKind::JScript);
    EXPECT_EQ(entries[1].fileName, QStringLiteral("b.VBS"));
    EXPECT_EQ(entries[1].kind, KvMacroKind::VBScript);
    // A name typed in other case finds the entry, whose real file name builds the path.
    const KvMacroEntry* found = FindMacro(entries, QStringLiteral("c"));
    ASSERT_NE(found, nullptr);
    // The folder is passed with a trailing slash and the result must hold just one. The typed "c"
    // yields C.Js, the spelling a case-sensitive file system needs to open it.
    EXPECT_EQ(JoinMacroPath(dir.path() + QStringLiteral("/"), found->fileName), dir.filePath(QStringLiteral("C.Js")));
    // Refused are the empty name, the parent folder and either kind of slash, so that a name
    // cannot lead out of the macro folder.
    for (const char* bad : {"", "../x", "a/b", "..", "a\\b"})
        EXPECT_FALSE(IsSafeMacroName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(IsSafeMacroName(QStringLiteral("新しいマクロ")));
    // The answer comes from the extension alone, in whatever case; no such file exists here.
    EXPECT_TRUE(IsVBScriptPath(QStringLiteral("/m/x.VbS")));
    EXPECT_FALSE(IsVBScriptPath(QStringLiteral("/m/x.txt")));
}

TEST(MacroFiles, TextIsUtf8WhenValidElseCodePage932AndEndsAtNul)
{
    const QString japanese = QStringLiteral("文字～");
    const QByteArray sjis = UnicodeToCp932(japanese).bytes;
    // The byte order mark must not show up in the text. The last case gives its length, 5, since a
    // QByteArray built from a bare literal would itself stop at the zero byte and leave nothing to
    // test.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {QByteArray("\xEF\xBB\xBF") + japanese.toUtf8(), japanese},
        {japanese.toUtf8(), japanese},
        {sjis, Cp932ToUnicodeLossy(sjis)},
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(DecodeMacroText(bytes), text);
    // Its first byte, 0x95, cannot begin a UTF-8 sequence, so these bytes are sure to take the
    // code page path.
    EXPECT_EQ(sjis, QByteArray("\x95\xB6\x8E\x9A\x81\x60"));   // U+FF5E is 0x8160 in code page 932
    // The table above expects whatever the converter returns for these bytes; this compares with
    // the real text, so a converter that lost a character would show.
    EXPECT_EQ(DecodeMacroText(sjis), japanese);

    QTemporaryDir dir;
    QString text, message;
    EXPECT_FALSE(ReadMacroFile(dir.filePath(QStringLiteral("gone.js")), text, message));
    EXPECT_EQ(message, dir.filePath(QStringLiteral("gone.js")) + QStringLiteral("のオープンに失敗しました"));
    QFile empty(dir.filePath(QStringLiteral("empty.js")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An empty file opens without trouble but still counts as a failed read, with a message of its
    // own that does not name the path.
    EXPECT_FALSE(ReadMacroFile(empty.fileName(), text, message));
    EXPECT_EQ(message, QStringLiteral("マクロは空です"));

    // The text ends at its first zero byte, and nothing behind it is read: a sparse
    // file of 8 GB reads at once, into its few letters.
    const QString huge = testfiles::WriteSparseFile(dir.filePath(QStringLiteral("huge.js")), QByteArray("x = 1;\0", 7));
    ASSERT_TRUE(ReadMacroFile(huge, text, message));
    EXPECT_EQ(text, QStringLiteral("x = 1;"));
    // A folder named as a macro says what it is.
    EXPECT_FALSE(ReadMacroFile(dir.path(), text, message));
    EXPECT_EQ(message, dir.path() + QStringLiteral("のオープンに失敗しました\n原因：ファイルではなくフォルダです。"));
}

// The manual's macro chapter describes the object model as the tables define it:
// every member of both objects under its own heading, and every error number with
// its description, so a member or an error added to a table fails here until the
// manual tells of it.
TEST(AutomationManual, TheMacroChapterDescribesEveryMemberAndEveryError)
{
    const builtmanual::Manual manual = builtmanual::Read();
    ASSERT_TRUE(manual.error.isEmpty()) << manual.error.toStdString();
    const struct {
        const char* anchor;
        const KvMemberTable& members;
    } objects[] = {{"macros-application", KvApplicationObject::MemberTable()},
                   {"macros-document", KvDocumentObject::MemberTable()}};
    for (const auto& object : objects) {
        const auto section = manual.sections.find(QString::fromLatin1(object.anchor));
        ASSERT_NE(section, manual.sections.end()) << object.anchor;
        // Missing names are gathered first, so one failure lists them all instead of stopping at
        // the first.
        QStringList undescribed;
        for (const KvMemberInfo& member : object.members) {
            if (!section->second.codes.contains(QString::fromLatin1(member.name)))
                undescribed << QString::fromLatin1(member.name);
        }
        EXPECT_TRUE(undescribed.isEmpty()) << object.anchor << " lacks " << undescribed.join(u' ').toStdString();
    }

    const auto errors = manual.sections.find(QStringLiteral("macros-errors"));
    ASSERT_NE(errors, manual.sections.end());
    // The cells form one flat list in which a code's description is the cell right after its
    // number; hence the search for the number and the bounds check on the next cell.
    const QStringList& cells = errors->second.cells;
    for (const int32_t code : AutomationErrorCodes()) {
        const qsizetype at = cells.indexOf(QString::number(code));
        ASSERT_GE(at, 0) << code << " is not in the table of errors";
        ASSERT_LT(at + 1, cells.size());
        // The description as the program gives it, its line break as a space.
        const QString description = AutomationErrorMessage(code).remove(u'\n');
        // Spaces are dropped from both sides, so a line break that the manual shows as a space, as
        // in the message of 1000, makes no difference. Only the beginning has to match, which
        // leaves the manual free to add an explanation after the description.
        EXPECT_TRUE(QString(cells[at + 1]).remove(u' ').startsWith(QString(description).remove(u' ')))
            << code << ": " << cells[at + 1].toStdString();
    }
}

// Errors: the reference's numbers and the line, On Error Resume Next and Err, and
// hostile scripts (deep nesting and recursion, endless loops, huge strings and
// arrays) that must end with an error instead of a crash or a hang.

#include "vbscripttesting.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs short VBScript texts through RunVbScript and checks what comes back: the error's number,
// line and text, and the MsgBox output, which the run joins with a bar between messages. Two
// tables of ErrorCase rows drive the plain fault checks, and the other tests spell out their
// scripts in place. A test that needs a step hook, or two runs on the same engine, makes its own
// vbs::VbScriptEngine and passes it in. The last test runs its script in a forked child and learns
// the result from the exit status.
struct ErrorCase {
    const char* label;
    const char* code;
    int number;
    int line;
};

} // namespace

TEST(VbErrors, FaultsGiveTheReferenceNumberAndLine)
{
    const ErrorCase cases[] = {
        {"division by zero", "x = 1\nMsgBox x / 0", 11, 2},
        {"integer division by zero", "x = 0\ny = 5 \\ x", 11, 2},
        {"zero divided by zero overflows", "x = 0 / 0", 6, 1},
        {"undeclared variable under Option Explicit", "Option Explicit\nDim a\na = 1\nb = 2", 500, 4},
        {"undeclared read in a procedure", "Option Explicit\nSub Main\nDim a\na = c\nEnd Sub", 500, 4},
        {"type mismatch", "x = \"abc\" * 2", 13, 1},
        {"CInt overflow", "x = CInt(40000)", 6, 1},
        {"CLng overflow", "x = CLng(3E+9)", 6, 1},
        {"\\ beyond Long", "x = 3E+10 \\ 2", 6, 1},
        {"subscript out of range", "Dim a(2)\na(3) = 1", 9, 2},
        {"UBound of a dimension that is not there", "Dim a(2)\nx = UBound(a, 2)", 9, 2},
        {"ReDim of a fixed array", "Dim a(2)\nReDim a(5)", 10, 2},
        {"ReDim Preserve of a first dimension", "ReDim a(1, 1)\nReDim Preserve a(2, 1)", 9, 2},
        {"invalid use of Null", "x = CStr(Null)", 94, 1},
        {"MsgBox of Null", "x = 1\nMsgBox Null", 94, 2},
        {"invalid procedure call", "x = Mid(\"abc\", 0)", 5, 1},
        {"object required", "x = 5\nx.Foo", 424, 2},
        {"Nothing has no members", "Set o = Nothing\no.Foo", 91, 2},
        {"wrong argument count", "Sub S(a)\nEnd Sub\nS 1, 2", 450, 3},
        {"a Const is read-only", "Const K = 1\nK = 2", 501, 2},
        {"For Each over a number", "For Each x In 5\nNext", 451, 1},
        {"Err.Raise", "Err.Raise 1234, \"src\", \"custom\"", 1234, 1},
        {"error inside a procedure keeps its line", "Sub Main\nCall F\nEnd Sub\nSub F\nx = 1 / 0\nEnd Sub", 11, 5},
        {"no other program's objects: CreateObject", "Set fso = CreateObject(\"Scripting.FileSystemObject\")", 429, 1},
        {"no other program's objects: GetObject", "x = 1\nSet o = GetObject(, \"Excel.Application\")", 429, 2},
        {"left-out statement Execute", "Execute \"x = 1\"", 13, 1},
        {"left-out Eval", "x = Eval(\"1 + 1\")", 13, 1},
        {"syntax error on line 3", "x = 1\ny = 2\nz = (3 +\n", 1023, 3},
        {"missing Then", "If x\nEnd If", 1017, 1},
        {"missing Next", "For i = 1 To 2\nx = 1\n", 1020, 3},
        {"Class is not supported", "Class Foo\nEnd Class", 1002, 1},
        {"unterminated string", "x = \"abc\ny = 1", 1033, 1},
        {"invalid character", "x = 1 $ 2", 1032, 1},
        {"Option Explicit not first", "x = 1\nOption Explicit", 1042, 2},
        {"parentheses in a Sub call", "Sub S(a, b)\nEnd Sub\nS(1, 2)", 1044, 3},
        {"Exit Do outside a loop", "Exit Do", 1039, 1},
        {"unexpected Next", "Next", 1055, 1},
        {"redefined name", "Dim a\nDim a", 1041, 2},
    };
    // The checks are EXPECT, so a failing row does not hide the rows after it; the label tells
    // which one failed.
    for (const ErrorCase& c : cases) {
        const VbScriptRun run = RunVbScript(QString::fromUtf8(c.code));
        EXPECT_EQ(run.ErrorNumber(), c.number) << c.label << ": " << run.ErrorText().toStdString();
        EXPECT_EQ(run.ErrorLine(), c.line) << c.label;
        EXPECT_FALSE(run.ErrorText().isEmpty()) << c.label;
    }
}

TEST(VbErrors, DescriptionsAreJapaneseAndNameTheUndefined)
{
    VbScriptRun run = RunVbScript(QStringLiteral("x = 1 / 0"));
    EXPECT_EQ(run.ErrorText(), QStringLiteral("0 で除算しました。"));
    run = RunVbScript(QStringLiteral("Option Explicit\nzz = 1"));
    EXPECT_EQ(run.ErrorText(), QStringLiteral("変数が定義されていません。: 'zz'"));
    // Raised with a number alone, an error with no message of its own gets the general
    // application-defined text.
    run = RunVbScript(QStringLiteral("Err.Raise 9999"));
    EXPECT_EQ(run.ErrorText(), QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。"));
    // An object no program here can make is named as a script expects, and the script
    // may handle the error and go on.
    run = RunVbScript(QStringLiteral("Set d = CreateObject(\"Scripting.Dictionary\")"));
    EXPECT_EQ(run.ErrorText(), QStringLiteral("ActiveX コンポーネントはオブジェクトを作成できません。: 'Scripting.Dictionary'"));
    // The failed Set assigns nothing, so d is still Empty and IsEmpty gives True. The run itself
    // ends with number 0 because the script handled the error.
    run = RunVbScript(QStringLiteral("On Error Resume Next\nSet d = CreateObject(\"Scripting.Dictionary\")\n"
                                     "MsgBox Err.Number & \" \" & IsEmpty(d)"));
    EXPECT_EQ(run.ErrorNumber(), 0) << run.ErrorText().toStdString();
    EXPECT_EQ(run.output, QStringLiteral("429 True"));
}

TEST(VbErrors, ResumeNextGoesOnAndErrHoldsTheError)
{
    const VbScriptRun run = RunVbScript(QStringLiteral(
        "On Error Resume Next\n"
        "x = 1 / 0\n"
        "MsgBox Err.Number & \":\" & Err.Description\n"
        "Err.Clear\n"
        "MsgBox Err.Number\n"
        "Err.Raise vbObjectError + 5, \"mine\", \"own\"\n"
        "MsgBox (Err.Number - vbObjectError) & Err.Source & Err.Description & Err\n"
        "On Error GoTo 0\n"
        "MsgBox Err.Number\n"
        "y = 1 / 0\n"
        "MsgBox \"never\""));
    EXPECT_EQ(run.output, QStringLiteral("11:0 で除算しました。|0|5mineown-2147221499|0"));
    EXPECT_EQ(run.ErrorNumber(), 11);
    EXPECT_EQ(run.ErrorLine(), 10);
}

TEST(VbErrors, AnErrorInACalleeIsHandledByTheCallersResumeNext)
{
    // Fails has no handler of its own, so the error abandons the rest of it, and Main goes on at
    // the statement after the call, not inside Fails. Nothing in the script calls Main: the output
    // shows that the run starts it.
    const VbScriptRun run = RunVbScript(QStringLiteral(
        "Sub Fails\nMsgBox \"in\"\nx = 1 / 0\nMsgBox \"not reached\"\nEnd Sub\n"
        "Sub Main\nOn Error Resume Next\nFails\nMsgBox \"after \" & Err.Number\nEnd Sub"));
    EXPECT_TRUE(run.NoError());
    EXPECT_EQ(run.output, QStringLiteral("in|after 11"));
}

TEST(VbHostile, DeepRecursionRaisesOutOfStackSpace)
{
    const VbScriptRun run = RunVbScript(QStringLiteral("Function F(n)\nF = F(n + 1)\nEnd Function\nx = F(1)"));
    EXPECT_EQ(run.ErrorNumber(), 28);
    EXPECT_EQ(run.ErrorLine(), 2);
    // The engine stays usable after it.
    vbs::VbScriptEngine engine;
    // The error passes up through all the open calls of R to the top level, the only place with
    // Resume Next, where the next statement reads 28.
    VbScriptRun again = RunVbScript(engine, QStringLiteral("Sub R(n)\nR n + 1\nEnd Sub\nOn Error Resume Next\nR 1\nMsgBox Err.Number"));
    EXPECT_TRUE(again.NoError());
    EXPECT_EQ(again.output, QStringLiteral("28"));
    again = RunVbScript(engine, QStringLiteral("MsgBox \"still \" & 1"));
    EXPECT_EQ(again.output, QStringLiteral("still 1"));
}

TEST(VbHostile, DeepNestingIsRefusedWhenRead)
{
    const int depth = 100000;
    const QString parens = QStringLiteral("x = ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1")
                           + QString(depth, QLatin1Char(')'));
    EXPECT_EQ(RunVbScript(parens).ErrorNumber(), 28);
    // A chain without parentheses is deep as well: & groups to the left, so each further operand
    // puts the whole expression so far one level down.
    QString chain = QStringLiteral("x = 1");
    for (int i = 0; i < depth; ++i)
        chain += QStringLiteral(" & 1");
    EXPECT_EQ(RunVbScript(chain).ErrorNumber(), 28);
    QString negations = QStringLiteral("x = ") + QString(depth, QLatin1Char('-')) + QStringLiteral("1");
    EXPECT_EQ(RunVbScript(negations).ErrorNumber(), 28);
    // No End If is written, so 28 also shows that the depth is refused before the reader gets to
    // the end and misses the closing lines.
    QString ifs;
    for (int i = 0; i < 5000; ++i)
        ifs += QStringLiteral("If True Then\n");
    EXPECT_EQ(RunVbScript(ifs).ErrorNumber(), 28);
    QString calls = QStringLiteral("x = ");
    for (int i = 0; i < 5000; ++i)
        calls += QStringLiteral("Abs(");
    calls += QStringLiteral("1") + QString(5000, QLatin1Char(')'));
    EXPECT_EQ(RunVbScript(calls).ErrorNumber(), 28);
    // Within the bounds, nesting works.
    const VbScriptRun ok = RunVbScript(QStringLiteral("MsgBox ") + QString(50, QLatin1Char('(')) + QStringLiteral("7")
                                       + QString(50, QLatin1Char(')')));
    EXPECT_EQ(ok.output, QStringLiteral("7"));
}

TEST(VbHostile, TheStepHookEndsEndlessLoopsEvenUnderResumeNext)
{
    // Two of the loops run under Resume Next, one at the top level and one inside Main, where an
    // ordinary error would be swallowed and the loop would go on. Step 0 leaves i at 1, so that
    // For cannot reach its end.
    const char* loops[] = {
        "Do : Loop",
        "On Error Resume Next\nDo\nx = 1 / 0\nLoop",
        "While True : Wend",
        "For i = 1 To 2 Step 0 : Next",
        "Sub Main\nOn Error Resume Next\nDo : n = n + 1 : Loop\nEnd Sub",
        "For Each x In Array(1)\nDo\nLoop\nNext",
    };
    for (const char* code : loops) {
        vbs::VbScriptEngine engine;
        int steps = 0;
        // Returning true stops the script: the first 10000 calls return false and call 10001
        // returns true. The engine and the counter are made anew for each loop, so every script
        // gets the full allowance.
        engine.SetStepHook([&steps] { return ++steps > 10000; });
        const VbScriptRun run = RunVbScript(engine, QString::fromUtf8(code));
        EXPECT_EQ(run.ErrorNumber(), vbs::kStoppedByUserNumber) << code;
        EXPECT_EQ(run.ErrorText(), QStringLiteral("ユーザにより中止されました。")) << code;
        // Being fatal sets this error apart from those a script can handle. The first operand
        // guards the dereference when the run ended without an error.
        EXPECT_TRUE(run.error && run.error->IsFatal()) << code;
    }
}

// Three numbers are told apart: 14 for a string that is too long, 7 for an array with too many
// elements, such as 30001 * 30001 = 900060001, and 6 for a bound like 1E+20 that does not fit a
// Long at all. In the loops the line is that of the growing assignment, not of the Do.
TEST(VbHostile, HugeStringsAndArraysRaiseInsteadOfExhaustingMemory)
{
    // The growing strings start where a few steps reach the limit (2^26 units): the
    // doublings from a little over 2^22 units succeed four times and pass the limit the
    // fifth, the Replace that makes a hundred spaces of each succeeds twice and passes
    // it within the third call. Each string copied on the way costs time, most of all
    // the last ones, so the steps are few and large.
    const ErrorCase cases[] = {
        {"Space beyond the limit", "x = Space(2000000000)", 14, 1},
        {"String beyond the limit", "x = String(100000000, \"a\")", 14, 1},
        {"doubling a string", "s = String(4194305, \"a\")\nDo\ns = s & s\nLoop", 14, 3},
        {"doubling with +", "s = String(4194305, \"a\")\nDo\ns = s + s\nLoop", 14, 3},
        {"Replace that grows", "s = Space(1000)\nDo\ns = Replace(s, \" \", Space(100))\nLoop", 14, 3},
        {"ReDim too large", "ReDim a(100000, 100000)", 7, 1},
        {"ReDim overflow", "ReDim a(1E+20)", 6, 1},
        {"Dim too large", "Dim a(30000, 30000)", 7, 1},
    };
    for (const ErrorCase& c : cases) {
        const VbScriptRun run = RunVbScript(QString::fromUtf8(c.code));
        EXPECT_EQ(run.ErrorNumber(), c.number) << c.label;
        EXPECT_EQ(run.ErrorLine(), c.line) << c.label;
    }
}

// Splitting a text of sixty million delimiters is refused before any item is made: in
// a process of its own, so that its peak memory is this run's alone, the refusal
// comes with the error and well under the gigabytes the items would have taken.
TEST(VbHostile, SplitRefusesTooManyItemsBeforeBuildingThem)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The peak is read before and after, so that what the child already held from its parent
        // at the fork is not counted.
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        const VbScriptRun run = RunVbScript(QStringLiteral("s = String(60000000, \",\")\na = Split(s, \",\")"));
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        const long grownKb = after.ru_maxrss - before.ru_maxrss;
        // A gtest failure recorded in the child would not reach the parent, so the result is coded
        // as a status: 1 for a wrong error or line, 2 for a peak that grew by more than 1 GiB
        // (ru_maxrss counts kilobytes on Linux), 0 for success. The error is judged first, so 2
        // means that the refusal itself was right.
        const int status = run.ErrorNumber() != 7 || run.ErrorLine() != 2 ? 1 : (grownKb > 1024L * 1024 ? 2 : 0);
        // _exit ends the child here without the exit handlers and stream flushing it inherited;
        // returning would let it run the remaining tests a second time.
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal, for instance when memory runs out, fails here; WEXITSTATUS has a
    // meaning only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "not refused with error 7 on line 2";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the items were built before the refusal";
}

// glyphtool macro with VBScript macros written from the language reference's own
// examples, a macro per group of statements or functions: what their message boxes
// print, and the error number and line of the elements left out and of the faults.

#include "glyphtoolmacro.h"
#include "waitallowance.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace macrotool;

namespace {

struct MacroCase {
    const char* label;
    const char* macro;
    const char* printed;   // standard output, a line per message box
};

void ExpectPrinted(const MacroCase* cases, size_t count, int exitCode)
{
    const QString font = CopyOwnFont();
    for (size_t i = 0; i < count; ++i) {
        const MacroCase& c = cases[i];
        const MacroToolRun run = RunGlyphtoolMacro(font, QString::fromUtf8(c.macro));
        EXPECT_EQ(run.out.toStdString(), std::string(c.printed)) << c.label << "\n" << run.err.toStdString();
        EXPECT_EQ(run.exitCode, exitCode) << c.label;
    }
}

} // namespace

TEST(GlyphtoolMacro, TheReferenceExamplesPrintTheirResults)
{
    const MacroCase cases[] = {
        {"Do Loop with Exit Do, While Wend",
         "Sub Main\n"
         "  Dim Check, Counter\n"
         "  Check = True: Counter = 0\n"
         "  Do\n"
         "    Do While Counter < 20\n"
         "      Counter = Counter + 1\n"
         "      If Counter = 10 Then\n"
         "        Check = False\n"
         "        Exit Do\n"
         "      End If\n"
         "    Loop\n"
         "  Loop Until Check = False\n"
         "  MsgBox Counter\n"
         "  Counter = 0\n"
         "  While Counter < 20\n"
         "    Counter = Counter + 1\n"
         "  Wend\n"
         "  MsgBox Counter\n"
         "End Sub\n",
         "10\n20\n"},
        {"For Next, For Each, If Then ElseIf, Select Case",
         "Sub Main\n"
         "  Dim Words, Chars, MyString\n"
         "  For Words = 10 To 1 Step -1\n"
         "    For Chars = 0 To 9\n"
         "      MyString = MyString & Chars\n"
         "    Next\n"
         "    MyString = MyString & \" \"\n"
         "  Next\n"
         "  MsgBox Len(MyString) & \" \" & Left(MyString, 11)\n"
         "  Dim d, s\n"
         "  For Each d In Array(\"a\", \"b\", \"c\")\n"
         "    s = s & d\n"
         "  Next\n"
         "  MsgBox s\n"
         "  Dim Number, Digits\n"
         "  For Each Number In Array(5, 50, 500, 5000)\n"
         "    If Number < 10 Then\n"
         "      Digits = 1\n"
         "    ElseIf Number < 100 Then\n"
         "      Digits = 2\n"
         "    Else\n"
         "      Digits = 3\n"
         "    End If\n"
         "    Select Case Number\n"
         "      Case 1, 2, 3, 4, 5\n"
         "        MsgBox Digits & \" small\"\n"
         "      Case 6 To 99\n"
         "        MsgBox Digits & \" medium\"\n"
         "      Case Else\n"
         "        MsgBox Digits & \" large\"\n"
         "    End Select\n"
         "  Next\n"
         "End Sub\n",
         "110 0123456789 \nabc\n1 small\n2 medium\n3 large\n3 large\n"},
        {"Sub, Function, Call, ByRef, ByVal, Exit, Const",
         "Const MyVar = 459\n"
         "Function Celsius(fDegrees)\n"
         "  Celsius = (fDegrees - 32) * 5 / 9\n"
         "End Function\n"
         "Sub Twice(ByRef a, ByVal b)\n"
         "  a = a * 2: b = b * 2\n"
         "  Exit Sub\n"
         "  a = 0\n"
         "End Sub\n"
         "Sub Main\n"
         "  MsgBox \"The temperature is \" & Celsius(98.6) & \" degrees C.\"\n"
         "  Dim x, y: x = 3: y = 3\n"
         "  Call Twice(x, y)\n"
         "  Twice x, y\n"
         "  MsgBox x & \" \" & y & \" \" & MyVar\n"
         "End Sub\n",
         "The temperature is 37 degrees C.\n12 3 459\n"},
        {"Dim, ReDim Preserve, Erase, several dimensions, LBound and UBound",
         "Sub Main\n"
         "  Dim A(100, 3, 4)\n"
         "  MsgBox UBound(A, 1) & \" \" & UBound(A, 2) & \" \" & UBound(A, 3) & \" \" & LBound(A, 3)\n"
         "  Dim X()\n"
         "  ReDim X(10, 10, 10)\n"
         "  X(10, 10, 10) = \"last\"\n"
         "  ReDim Preserve X(10, 10, 15)\n"
         "  MsgBox X(10, 10, 10) & \" \" & UBound(X, 3)\n"
         "  Dim NumArray(9)\n"
         "  NumArray(9) = 7\n"
         "  Erase NumArray\n"
         "  MsgBox IsEmpty(NumArray(9)) & \" \" & UBound(NumArray)\n"
         "End Sub\n",
         "100 3 4 0\nlast 15\nTrue 9\n"},
        {"Err object, On Error Resume Next and GoTo 0, Err.Raise",
         "Sub Main\n"
         "  On Error Resume Next\n"
         "  Err.Raise 6\n"
         "  MsgBox \"Error # \" & CStr(Err.Number) & \" \" & Err.Description\n"
         "  Err.Clear\n"
         "  MsgBox Err.Number\n"
         "  Err.Raise vbObjectError + 1, \"MySource\", \"MyDescription\"\n"
         "  MsgBox (Err.Number - vbObjectError) & \" \" & Err.Source & \" \" & Err.Description\n"
         "  On Error GoTo 0\n"
         "  MsgBox Err.Number\n"
         "End Sub\n",
         "Error # 6 オーバーフローしました。\n0\n1 MySource MyDescription\n0\n"},
        // Under Option Explicit a left-out function is a name never declared; no other
        // program's object can be made.
        {"faults and left-out elements handled under On Error Resume Next",
         "Option Explicit\n"
         "Sub Main\n"
         "  Dim x\n"
         "  On Error Resume Next\n"
         "  x = 1 / 0: MsgBox Err.Number: Err.Clear\n"
         "  x = \"abc\" * 2: MsgBox Err.Number: Err.Clear\n"
         "  undeclared = 1: MsgBox Err.Number: Err.Clear\n"
         "  x = CInt(40000): MsgBox Err.Number: Err.Clear\n"
         "  Execute \"x = 1\": MsgBox Err.Number: Err.Clear\n"
         "  Set x = CreateObject(\"WScript.Shell\"): MsgBox Err.Number: Err.Clear\n"
         "  MsgBox \"end\"\n"
         "End Sub\n",
         "11\n13\n500\n6\n500\n429\nend\n"},
        {"operators and their precedence, Is",
         "Sub Main\n"
         "  MsgBox 2 + 3 * 4 ^ 2 / 8 - 1\n"
         "  MsgBox 19 \\ 6.7 & \" \" & 19 Mod 6.7 & \" \" & -2 ^ 2\n"
         "  MsgBox (\"4\" + 5) & \" \" & (\"4\" & 5) & \" \" & (4 & 5 + 1)\n"
         "  MsgBox (True And False) & \" \" & (True Or False) & \" \" & (True Xor True) & \" \" & (5 Eqv 5) & \" \" & (5 Imp 3)\n"
         "  Dim o: Set o = Nothing\n"
         "  MsgBox (o Is Nothing) & \" \" & (3 <> 4) & \" \" & (\"a\" < \"B\")\n"
         "End Sub\n",
         "7\n2 5 -4\n9 45 46\nFalse True False -1 -5\nTrue True False\n"},
        {"string functions",
         "Sub Main\n"
         "  Dim MyString: MyString = \"VBSCript\"\n"
         "  MsgBox Left(MyString, 3) & \" \" & Right(\"Hello World\", 5) & \" \" & Mid(\"Mid Function Demo\", 1, 3) & \" \" & Len(\"VBSCRIPT\")\n"
         "  Dim SearchString: SearchString = \"XXpXXpXXPXXP\"\n"
         "  MsgBox InStr(4, SearchString, \"P\", 1) & \" \" & InStr(1, SearchString, \"P\", 0) & \" \" & InStr(SearchString, \"P\") & \" \" & InStr(1, SearchString, \"W\")\n"
         "  MsgBox InStrRev(SearchString, \"P\", 10, 0) & \" \" & InStrRev(SearchString, \"P\", -1, 1) & \" \" & InStrRev(SearchString, \"P\", 8)\n"
         "  MsgBox Replace(\"XXpXXPXXp\", \"p\", \"Y\") & \" \" & Replace(\"XXpXXPXXp\", \"p\", \"Y\", 1, -1, 1) & \" \" & StrReverse(\"VBScript\")\n"
         "  MsgBox \"<\" & LTrim(\"  vbscript \") & \"><\" & RTrim(\" vbscript  \") & \"><\" & Trim(\"  vbscript  \") & \">\"\n"
         "  MsgBox LCase(\"VBScript\") & \" \" & UCase(\"Hello World\") & \" \" & String(5, \"*\") & String(5, 42) & \"[\" & Space(3) & \"]\"\n"
         "  MsgBox StrComp(\"ABCD\", \"abcd\", 1) & \" \" & StrComp(\"ABCD\", \"abcd\", 0) & \" \" & StrComp(\"abcd\", \"ABCD\")\n"
         "  Dim MyArray: MyArray = Split(\"VBScriptXisXfun!\", \"x\", -1, 1)\n"
         "  MsgBox MyArray(0) & \" \" & MyArray(1) & \" \" & MyArray(2) & \" \" & Join(MyArray, \"-\")\n"
         "  MsgBox Join(Filter(Array(\"Sunday\", \"Monday\", \"Tuesday\"), \"Mon\"), \",\") & \" \" & UBound(Filter(Array(\"ab\", \"cd\"), \"a\", False))\n"
         "End Sub\n",
         "VBS World Mid 8\n6 9 9 0\n9 12 0\nXXYXXPXXY XXYXXYXXY tpircSBV\n<vbscript >< vbscript><vbscript>\n"
         "vbscript HELLO WORLD **********[   ]\n0 -1 1\nVBScript is fun! VBScript-is-fun!\nMonday 0\n"},
        {"conversion functions, Asc and Chr",
         "Sub Main\n"
         "  Dim A, B: A = 5: B = 5\n"
         "  MsgBox CBool(A = B) & \" \" & CBool(0) & \" \" & CByte(125.5678) & \" \" & CInt(2345.5678) & \" \" & CLng(25427.45) & \" \" & CLng(25427.55)\n"
         "  MsgBox CSng(75.3421115) & \" \" & CDbl(\"234.5\") * 2 & \" \" & CStr(437.324) & \" \" & TypeName(CStr(1))\n"
         "  MsgBox Asc(\"A\") & \" \" & Asc(\"a\") & \" \" & Asc(\"Apple\") & \" \" & Chr(65) & Chr(97) & Chr(62) & Chr(37)\n"
         "  MsgBox Hex(5) & \" \" & Hex(10) & \" \" & Hex(459) & \" \" & Oct(4) & \" \" & Oct(8) & \" \" & Oct(459)\n"
         "  MsgBox AscW(\"あ\") & \" \" & ChrW(12354) & \" \" & Asc(\"あ\") & \" \" & Chr(&H82A0)\n"
         "End Sub\n",
         "True False 126 2346 25427 25428\n75.34211 469 437.324 String\n65 97 65 Aa>%\n5 A 1CB 4 10 713\n12354 あ -32096 あ\n"},
        {"math functions, Randomize and Rnd",
         "Sub Main\n"
         "  MsgBox Abs(-50.3) & \" \" & Sgn(-2.4) & \" \" & Sgn(0) & \" \" & Sgn(12)\n"
         "  MsgBox Int(99.8) & \" \" & Fix(99.2) & \" \" & Int(-99.8) & \" \" & Fix(-99.8) & \" \" & Int(-99.2) & \" \" & Fix(-99.2)\n"
         "  MsgBox Sqr(4) & \" \" & Sqr(23) & \" \" & Sqr(0)\n"
         "  Dim pi: pi = 4 * Atn(1)\n"
         "  MsgBox Round(pi, 2) & \" \" & Round(Sin(pi / 2), 5) & \" \" & Cos(0) & \" \" & Round(Tan(pi / 4), 5) & \" \" & Exp(0) & \" \" & Log(1)\n"
         "  Randomize 42\n"
         "  Dim r: r = Int((6 * Rnd) + 1)\n"
         "  MsgBox (r >= 1 And r <= 6) & \" \" & TypeName(Rnd)\n"
         "End Sub\n",
         "50.3 -1 0 1\n99 99 -100 -99 -100 -99\n2 4.79583152331272 0\n3.14 1 1 1 1 0\nTrue Single\n"},
        {"date and time functions",
         "Sub Main\n"
         "  Dim MyDate: MyDate = DateSerial(1969, 2, 12)\n"
         "  MsgBox MyDate & \" \" & Year(MyDate) & \" \" & Month(MyDate) & \" \" & Day(MyDate)\n"
         "  MsgBox Weekday(#10/19/1962#) & \" \" & WeekdayName(6) & \" \" & MonthName(10) & \" \" & MonthName(10, True)\n"
         "  Dim MyTime: MyTime = #4:35:17 PM#\n"
         "  MsgBox Hour(MyTime) & \" \" & Minute(MyTime) & \" \" & Second(MyTime) & \" \" & TimeSerial(12 - 6, -15, 0)\n"
         "  MsgBox TypeName(Now) & \" \" & TypeName(Date) & \" \" & TypeName(Time) & \" \" & TypeName(Timer) & \" \" & (Now >= Date)\n"
         "End Sub\n",
         "1969/02/12 1969 2 12\n6 金曜日 10月 10月\n16 35 17 5:45:00\nDate Date Date Single True\n"},
        {"type information, Empty, Null, MsgBox's result, RGB and the vb constants",
         "Sub Main\n"
         "  Dim MyCheck, MyVar, NullVar, MyArray(3)\n"
         "  NullVar = Null\n"
         "  MsgBox IsEmpty(MyVar) & \" \" & IsNull(NullVar) & \" \" & IsNumeric(\"53\") & \" \" & IsNumeric(\"459.95x\") & \" \" & IsArray(MyArray) & \" \" & IsObject(Nothing)\n"
         "  MsgBox VarType(\"VBScript\") & \" \" & VarType(4) & \" \" & VarType(#10/19/62#) & \" \" & VarType(MyArray) & \" \" & VarType(NullVar) & \" \" & VarType(MyVar)\n"
         "  MsgBox TypeName(4) & \" \" & TypeName(\"VBScript\") & \" \" & TypeName(Null) & \" \" & TypeName(MyArray) & \" \" & TypeName(Application.ActiveDocument)\n"
         "  MsgBox RGB(255, 0, 0) & \" \" & RGB(0, 0, 255) & \" \" & vbBlue & \" \" & vbOKOnly & vbYesNo & \" \" & (vbCrLf = Chr(13) & Chr(10)) & \" \" & MsgBox(\"ok?\", vbOKCancel)\n"
         "End Sub\n",
         "True True True False True True\n8 2 7 8204 1 0\nInteger String Null Variant() Object\nok?\n255 16711680 16711680 04 True 1\n"},
    };
    ExpectPrinted(cases, std::size(cases), 0);
}

TEST(GlyphtoolMacro, LeftOutElementsAndFaultsGiveTheReferenceNumberAndLine)
{
    // What is printed before the error shows the macro ran up to the line.
    const MacroCase cases[] = {
        {"division by zero",
         "Sub Main\n  MsgBox \"start\"\n  Dim x: x = 0\n  MsgBox 5 / x\nEnd Sub\n",
         "start\n行番号=4\r\n0 で除算しました。\n"},
        {"undeclared variable under Option Explicit",
         "Option Explicit\nSub Main\n  Dim declared\n  declared = 1\n  undeclared = 2\nEnd Sub\n",
         "行番号=5\r\n変数が定義されていません。: 'undeclared'\n"},
        {"type mismatch",
         "Sub Main\n  Dim s: s = \"abc\"\n  MsgBox s * 2\nEnd Sub\n",
         "行番号=3\r\n型が一致しません。\n"},
        {"Class", "Sub Main\nEnd Sub\n\nClass Point\n  Public X\nEnd Class\n", "行番号=4\r\n構文エラーです。\n"},
        {"Property outside a class", "Sub Main\nEnd Sub\nProperty Get Size\nEnd Property\n", "行番号=3\r\n構文エラーです。\n"},
        {"Execute", "Sub Main\n  MsgBox 1\n  Execute \"MsgBox 2\"\nEnd Sub\n", "1\n行番号=3\r\n型が一致しません。: 'Execute'\n"},
        {"ExecuteGlobal", "Sub Main\n  ExecuteGlobal \"x = 1\"\nEnd Sub\n", "行番号=2\r\n型が一致しません。: 'ExecuteGlobal'\n"},
        {"CreateObject",
         "Sub Main\n  Dim fso\n  Set fso = CreateObject(\"Scripting.FileSystemObject\")\nEnd Sub\n",
         "行番号=3\r\nActiveX コンポーネントはオブジェクトを作成できません。: 'Scripting.FileSystemObject'\n"},
        {"GetObject", "Sub Main\n  Set o = GetObject(\"x\")\nEnd Sub\n",
         "行番号=2\r\nActiveX コンポーネントはオブジェクトを作成できません。: 'x'\n"},
        {"GetRef", "Sub Main\n  Set f = GetRef(\"Main\")\nEnd Sub\n", "行番号=2\r\n型が一致しません。: 'GetRef'\n"},
        {"Eval", "Sub Main\n  x = Eval(\"1 + 1\")\nEnd Sub\n", "行番号=2\r\n型が一致しません。: 'Eval'\n"},
        {"CDate", "Sub Main\n  x = CDate(\"2024/1/1\")\nEnd Sub\n", "行番号=2\r\n型が一致しません。: 'CDate'\n"},
        {"a file object is not reachable from the object model",
         "Sub Main\n  Application.FileSystem.DeleteFile \"x\"\nEnd Sub\n",
         "行番号=2\r\nオブジェクトでサポートされていないプロパティまたはメソッドです。: 'FileSystem'\n"},
    };
    ExpectPrinted(cases, std::size(cases), 1);
}

TEST(GlyphtoolMacro, TheEngineFollowsTheExtensionInAnyCaseAndARefusedFontRunsNothing)
{
    const QString font = CopyOwnFont();
    MacroToolRun run = RunGlyphtoolMacro(font, QStringLiteral("Sub Main\n  MsgBox \"vb \" & (1 = 1)\nEnd Sub\n"),
                                         QStringLiteral("upper.VBS"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "vb True\n");
    run = RunGlyphtoolMacro(font, QStringLiteral("function Main() {\n  Application.ActiveDocument.GetPointX(-1);\n}\n"),
                            QStringLiteral("mixed.Js"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), "行番号=2\r\n指定されたインデックスに点はありません。\n");
    // A JScript text under a .vbs name is read as VBScript: a syntax error.
    run = RunGlyphtoolMacro(font, QStringLiteral("function Main() {\n}\n"), QStringLiteral("wrong.vbs"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("行番号=1\r\n"))) << run.out.toStdString();

    run = RunGlyphtoolMacro(font, QStringLiteral("Sub Main\nEnd Sub\n"), QStringLiteral("macro.txt"));
    EXPECT_EQ(run.exitCode, 2);
    const QString notAFont = testenv::MakeTempDir() + QStringLiteral("/not a font.ttf");
    QFile bytes(notAFont);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write("not a font at all");
    bytes.close();
    run = RunGlyphtoolMacro(notAFont, QStringLiteral("Sub Main\n  MsgBox \"ran\"\nEnd Sub\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_FALSE(run.err.isEmpty());
}

// JScript macros that ask one built-in for more than a bulk call may make (the array
// fills that ran for half a minute and ended the tool at gigabytes, a spread, a join,
// a typed array) end with error 7 at once, and the tool exits as after any unhandled
// error, with the font as it was. The ordinary build gives each run 4 GiB of address
// space, so that a guard that failed cannot take the machine's memory.
TEST(GlyphtoolMacro, JScriptBulkCallsBeyondTheBoundEndWithError7AndTheToolExits)
{
    const QString font = CopyOwnFont();
    const QByteArray before = [&] {
        QFile file(font);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    programrun::RunOptions options;
    options.timeoutMs = testenv::Allowing(60000);
#if !defined(__SANITIZE_ADDRESS__)
    options.addressSpaceBytes = qint64(4) << 30;
#endif
    const char* const bombs[] = {
        "var a = new Array(4294967295).fill(0);",
        "var a = []; a.length = 4294967295; a.fill(1.5);",
        "var a = new Array(200000000).fill(0);",
        "var a = []; a.push(...new Array(4294967295));",
        "var s = new Array(4294967295).join('-');",
        "var t = new Float64Array(1 << 30);",
        "var a = []; a[4294967294] = 1; a.copyWithin(0, 1);",
    };
    for (const char* bomb : bombs) {
        const MacroToolRun run = RunGlyphtoolMacro(
            font, QStringLiteral("function Main() {\n  %1\n}\n").arg(QString::fromLatin1(bomb)), QStringLiteral("bulk.js"),
            options);
        EXPECT_EQ(run.exitCode, 1) << bomb << "\n" << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), "行番号=2\r\nメモリが足りません。\n") << bomb;
    }
    QFile file(font);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Every function of the arrays', typed arrays', texts' and their constructors' built-ins,
// Object and JSON, called on each kind of value that costs the engine most, as this and
// as an argument, at sizes growing sixteenfold and just beyond what one call may take
// (the walk: tests/tools/builtinwalk.js): each call is refused with error 7, ends with
// the engine's own error, or gives what the bound allows; and the walk ends within the
// memory watch (which would end it before its end) and within the run's time, which
// only a call the guards leave out (minutes; a case mapping of a million ß took one,
// four JSON texts of control characters gigabytes) could take. How a call's time grows
// with its size is the benchmark's (bench/jsguard_growth.py runs the same walk timed).
TEST(GlyphtoolMacro, EveryBuiltInFunctionAtGrowingSizesEndsWithItsResultOrItsErrorWithinTheWatch)
{
    QFile source(testenv::SourceDir() + QStringLiteral("/tests/tools/builtinwalk.js"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
    // Under AddressSanitizer, where the engine's memory is slower and kept aside a while,
    // each kind is called at its sizes but the largest and beyond what a call may take.
#if defined(__SANITIZE_ADDRESS__)
    const bool everySize = false;
#else
    const bool everySize = true;
#endif
    const QString walk = QString::fromUtf8(source.readAll())
                             .replace(QStringLiteral("TIMED"), QStringLiteral("false"))
                             .replace(QStringLiteral("CEILING"), QStringLiteral("0"))
                             .replace(QStringLiteral("EVERYSIZE"), everySize ? QStringLiteral("true") : QStringLiteral("false"));
    // Under a minute of processor time on a quiet machine (some 22,000 calls); a call
    // left unguarded takes minutes.
    programrun::RunOptions options;
    options.timeoutMs = testenv::Allowing(150000);
#if !defined(__SANITIZE_ADDRESS__)
    options.addressSpaceBytes = qint64(4) << 30;
#endif
    const MacroToolRun run = RunGlyphtoolMacro(CopyOwnFont(), walk, QStringLiteral("walk.js"), options);
    // The walk's end, thrown at its last line: its counts, and no line of a fault after
    // them (a call that ended otherwise, or made more than a call may make).
    const QStringList lines = run.out.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2) << run.out.toStdString() << "\n" << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    const int endLine = int(walk.left(walk.indexOf(QStringLiteral("throw new Error(bad.length"))).count(QLatin1Char('\n'))) + 1;
    EXPECT_EQ(lines[0].toStdString(), "行番号=" + std::to_string(endLine)) << run.out.toStdString();
    EXPECT_EQ(lines.size(), 2) << run.out.toStdString();
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("^(\\d+) calls of (\\d+) functions\n$")).match(lines[1]);
    ASSERT_TRUE(counts.hasMatch()) << lines[1].toStdString();
    // Qt 6.4's arrays, typed arrays, texts, Object and JSON have some 110 functions, each
    // called with each kind at several sizes.
    EXPECT_GE(counts.captured(2).toInt(), 100) << lines[1].toStdString();
    EXPECT_GE(counts.captured(1).toInt(), counts.captured(2).toInt() * 50) << lines[1].toStdString();
}

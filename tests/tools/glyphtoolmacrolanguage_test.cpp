// glyphtool macro with VBScript macros written from the language reference's own
// examples, a macro per group of statements or functions: what their message boxes
// print, and the error number and line of the elements left out and of the faults.

#include "glyphtoolmacro.h"

#include <QElapsedTimer>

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
    options.timeoutMs = 60000;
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
        QElapsedTimer elapsed;
        elapsed.start();
        const MacroToolRun run = RunGlyphtoolMacro(
            font, QStringLiteral("function Main() {\n  %1\n}\n").arg(QString::fromLatin1(bomb)), QStringLiteral("bulk.js"),
            options);
        EXPECT_LT(elapsed.elapsed(), 30000) << bomb;
        EXPECT_EQ(run.exitCode, 1) << bomb << "\n" << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), "行番号=2\r\nメモリが足りません。\n") << bomb;
    }
    QFile file(font);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Every function of the arrays', typed arrays', texts' and their constructors' built-ins,
// Object and JSON, called on each kind of value (texts whose characters cost the engine's
// case mapping, normalization and JSON text the most, arrays, sparse arrays,
// array-likes, one whose length answers more after its first read, arrays one inside
// another, typed arrays), as this and as an argument, at sizes growing sixteenfold and
// just beyond what one call may take: each call is refused with error 7, ends with the
// engine's own error, or gives what the bound allows; and it ends within the memory
// watch (which would end the walk before its end) and within a ceiling that tells a
// bounded call, a second or two and a few where the guards carry it out in steps the
// stop can end, from one of minutes (a case mapping of a million ß took one, four JSON
// texts of control characters gigabytes); a call over it is timed again twice, the
// machine may be busy. A call's time may not grow more than some four times as fast as
// its size from one size to the next, which tells a call whose engine is quadratic
// before it takes minutes. A function stops growing once what it would take at the
// most a call may be given is well within the ceiling, at the rate its time has grown;
// a function the guards leave out, or bound by its input's length where its cost grows
// faster, ends the tool, ends the walk or runs over the ceiling.
TEST(GlyphtoolMacro, EveryBuiltInFunctionAtGrowingSizesEndsWithinTheCeilingAndTheWatch)
{
    // Under AddressSanitizer, where the engine's memory is slower and kept aside a while
    // and a time says little of the release, each kind is called at its sizes but the
    // largest and beyond what a call may take.
#if defined(__SANITIZE_ADDRESS__)
    const int limitMs = 15000;
    const bool everySize = false;
#else
    const int limitMs = 6000;
    const bool everySize = true;
#endif
    const QString walk = QStringLiteral(R"JS(function Main() {
    var global = this;
    var limit = LIMIT;
    var everySize = EVERYSIZE;
    var TypedArray = Object.getPrototypeOf(Int8Array);
    // Each place with its functions' own receiver (null: a small typed array), whether
    // its functions call back, and whether they walk this as elements.
    var places = [['Array.prototype', Array.prototype, [1, 2, 3], true, true], ['TypedArray.prototype', TypedArray.prototype, null, true, true],
                  ['String.prototype', String.prototype, 'abc'], ['String', String, String], ['Object', Object, Object],
                  ['JSON', JSON, JSON], ['Array', Array, Array], ['TypedArray', TypedArray, Int8Array]];
    ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
     'Float32Array', 'Float64Array'].forEach(function (name) {
        places.push([name, global[name], global[name]], [name + '.prototype', global[name].prototype, null, true, true]);
    });
    var functions = [];
    places.forEach(function (place) {
        Object.getOwnPropertyNames(place[1]).concat(Object.getOwnPropertySymbols(place[1])).forEach(function (key) {
            var f = Object.getOwnPropertyDescriptor(place[1], key).value;
            if (typeof f === 'function' && key !== 'constructor')
                functions.push({name: place[0] + '.' + String(key), f: f, receiver: place[2], callsBack: place[3] === true,
                                walks: place[4] === true, ofTexts: place[1] === String.prototype || place[1] === String || place[1] === JSON});
        });
    });
    var callback = function (x, y) { return 0; };
    // The arguments: the first five with the value as this, the rest with it inside;
    // past a kind's smallest size only none, the value, and a function to call back
    // where the function calls back.
    var shapes = [function (v) { return []; }, function (v) { return ['x', 0]; }, function (v) { return [callback]; },
                  function (v) { return [0, 1]; }, function (v) { return [callback, 0]; }, function (v) { return [v]; },
                  function (v) { return [{}, v]; }, function (v) { return [0, v]; }, function (v) { return [callback, v]; }];
    // What one call may take: a text of 2^26 characters, 2^22 elements (a text's
    // characters as elements where an array's function walks it), 2^28 bytes.
    var mostCharacters = 1 << 26;
    var mostElements = 1 << 22;
    // A long text is one piece doubled, so that it is made of that piece alone.
    function repeated(unit) {
        return function (n) {
            var text = unit.repeat((n < (1 << 22) ? n : 1 << 22) / unit.length);
            while (text.length < n)
                text = text + text;
            return text;
        };
    }
    // The sizes grow up to a sixty-fourth of the most (a typed array's as many elements as
    // an array's, an array-like's, read through a proxy, a quarter of those), from which
    // what a call would take at the most is worked out: a text of the most characters, or
    // a copy of it, and the values left of the sizes before, would take the memory watch,
    // and calls at the most, a few hundred milliseconds each, would make the walk minutes.
    var texts = [1 << 8, 1 << 12, 1 << 16, 1 << 20];
    var elements = [1 << 4, 1 << 8, 1 << 12, 1 << 16];
    // The kinds of value: a name, the sizes, what makes one, the most of it a call may
    // take, and whether only the texts' functions are called with it (the characters
    // that cost a text's functions the most are the same elements to an array's).
    // One text just beyond the most characters, made once, serves both kinds of text.
    var longest;
    function xs(n) {
        if (n <= mostCharacters)
            return repeated('x')(n);
        if (longest === undefined)
            longest = repeated('x')(mostCharacters) + 'x';
        return longest;
    }
    var kinds = [['a text of x', texts.concat([mostCharacters + 1]), xs, mostCharacters],
                 ['a String', texts.concat([mostCharacters + 1]), function (n) { return new String(xs(n)); }, mostCharacters],
                 ['a text of all of them', texts, repeated('x\u00df\u0130\u1e9b\u0323\u0001\u0301\u0316\u304c\ud800 '), mostCharacters],
                 ['a text of ß', texts, repeated('\u00df'), mostCharacters, true],
                 ['a text of İ', texts, repeated('\u0130'), mostCharacters, true],
                 ['a text of ẛ̣', texts, repeated('\u1e9b\u0323'), mostCharacters, true],
                 ['a text of controls', texts, repeated('\u0001'), mostCharacters, true],
                 ['a text of marks', texts, repeated('\u0301\u0316'), mostCharacters, true],
                 ['a text of が', texts, repeated('\u304c'), mostCharacters, true],
                 ['a text of lone surrogates', texts, repeated('\ud800'), mostCharacters, true],
                 ['a JSON text', texts, function (n) { return '[' + repeated('{},')(n - 4) + '{}]'; }, mostCharacters],
                 ['an array of numbers and texts', elements,
                  function (n) { var a = []; for (var i = 0; i < n; ++i) a[i] = i % 2 ? 'x' + i : i * 1.5; return a; }, mostElements],
                 ['an array of four texts of controls', texts, function (n) { var s = repeated('\u0001')(n / 4); return [s, s, s, s]; }, mostCharacters],
                 ['a sparse array', elements.concat([4294967295]), function (n) { var a = []; a[n - 1] = 1; return a; }, mostElements],
                 ['an array-like', [1 << 4, 1 << 8, 1 << 12, 1 << 14, 4294967295], function (n) { return {length: n, 0: 1}; }, mostElements],
                 ['an array-like whose length grows', [1 << 4, 1 << 8, 1 << 12, 1 << 14, 4294967295],
                  function (n) { var reads = 0; return {get length() { return reads++ === 0 ? 1 : n; }, 0: 1}; }, mostElements],
                 ['arrays one inside another', [1 << 4, 1 << 8, 1 << 12, 1 << 16],
                  function (n) { var a = []; for (var i = 0; i < n; ++i) a = [a, 'x']; return a; }, 1 << 16],
                 ['a typed array of bytes', [1 << 8, 1 << 12, 1 << 16], function (n) { return new Uint8Array(n); }, 1 << 28],
                 ['a typed array of doubles', [1 << 11, 1 << 15, 1 << 19], function (n) { return new Float64Array(n / 8); }, 1 << 28]];
    // Whether the value is to be made again: a text or a typed array never is, an
    // array or a String when a call changed it (its length, ends or extensibility), any
    // other object (an array-like, cheap to make) always. An array of numbers and texts
    // is copied from one made once.
    var made = {};
    function changed(value) {
        if (typeof value !== 'object' || ArrayBuffer.isView(value))
            return false;
        if (made.value !== value || !Object.isExtensible(value))
            return true;
        if (value instanceof String)
            return false;
        return !Array.isArray(value) || value.length !== made.length || value[0] !== made.first
               || value[value.length - 1] !== made.last;
    }
    function remember(value) {
        made = {value: value};
        if (Array.isArray(value))
            made = {value: value, length: value.length, first: value[0], last: value[value.length - 1]};
        return value;
    }
    var bad = [];
    var calls = 0;
    var slowest = [0, ''];
    kinds.forEach(function (kind) {
        // Per function and arguments: done with (refused or ended otherwise: all sizes;
        // bounded: those up to the most a call may take), and its time at the size before.
        var done = [];
        var before = [];
        kind[1].forEach(function (size, step) {
            var value;
            var pristine;
            var make = function () {
                if (pristine === undefined)
                    pristine = kind[2](size);
                return remember(Array.isArray(pristine) && 0 in pristine && size > 4096 ? pristine.slice() : kind[2](size));
            };
            var beyond = size > kind[3];
            if (!everySize && !beyond && step === kind[1].filter(function (n) { return n <= kind[3]; }).length - 1)
                return;
            functions.forEach(function (f, index) {
                if (kind[4] && !f.ofTexts)
                    return;
                shapes.forEach(function (shape, s) {
                    var at = index * shapes.length + s;
                    if (done[at] === 'all' || (done[at] && !beyond) || (step !== 0 && s !== 0 && s !== 5 && (s !== 2 || !f.callsBack)))
                        return;
                    var what = f.name + ' with ' + kind[0] + ' of ' + size + (s < 5 ? ' as this, ' : ' in ') + 'arguments ' + s;
                    var ms;
                    var outcome;
                    for (var attempt = 0; attempt < 3; ++attempt) {
                        if (value === undefined || changed(value))
                            value = make();
                        var receiver = s < 5 ? value : Array.isArray(f.receiver) ? f.receiver.slice() : f.receiver;
                        if (receiver === null)
                            receiver = new Uint8Array([3, 1, 2]);
                        var args = shape(value);
                        ++calls;
                        var start = Date.now();
                        try {
                            var result = Reflect.apply(f.f, receiver, args);
                            outcome = (typeof result === 'string' && result.length > mostCharacters)
                                      || (Array.isArray(result) && result.length > mostElements) ? 'made ' + result.length : 'made';
                        } catch (e) {
                            outcome = e.number === 7 ? 'refused' : e instanceof TypeError || e instanceof RangeError
                                      || e instanceof SyntaxError ? 'threw' : String(e);
                        }
                        ms = Date.now() - start;
                        result = undefined;
                        if (ms <= limit)
                            break;
                    }
                    if (ms > slowest[0])
                        slowest = [ms, what];
                    if (ms > limit)
                        bad.push(what + ': ' + ms + ' ms');
                    if (outcome !== 'made' && outcome !== 'refused' && outcome !== 'threw')
                        bad.push(what + ': ' + outcome);
                    // Sixteen times the size in more than sixty-four times the time, past
                    // what the machine's moods and fresh memory explain (a tenth of the
                    // ceiling: a nesting's circle check is quadratic, and bounded).
                    if (step !== 0 && !beyond && ms > 64 * before[at] + limit / 10)
                        bad.push(what + ': ' + ms + ' ms after ' + before[at] + ' ms at a sixteenth');
                    // Done with every size once refused or ended otherwise; with those up
                    // to the most a call may take (a text's characters as elements where
                    // it is walked so) once what the call would take there stays within
                    // half the ceiling even at the square of the sizes' ratio, or at the
                    // ratio once its time has grown no faster than the size.
                    var most = s < 5 && f.walks && typeof value === 'string' ? mostElements : kind[3];
                    var ratio = most / size;
                    var linear = step !== 0 && ms >= 16 && ms <= 32 * before[at] + 16;
                    if (outcome !== 'made')
                        done[at] = 'all';
                    else if (step !== 0 && (ms > 0 ? ms : 1) * ratio * (linear ? 1 : ratio) <= limit / 2)
                        done[at] = 'up to the most';
                    before[at] = ms;
                });
            });
        });
    });
    var report = calls + ' calls of ' + functions.length + ' functions, the slowest ' + slowest[0] + ' ms: ' + slowest[1];
    throw new Error(bad.length ? report + '\n' + bad.join('\n') : report);
}
)JS")
                             .replace(QStringLiteral("LIMIT"), QString::number(limitMs))
                             .replace(QStringLiteral("EVERYSIZE"), everySize ? QStringLiteral("true") : QStringLiteral("false"));
    programrun::RunOptions options;
    options.timeoutMs = 300000;
#if !defined(__SANITIZE_ADDRESS__)
    options.addressSpaceBytes = qint64(4) << 30;
#endif
    const MacroToolRun run = RunGlyphtoolMacro(CopyOwnFont(), walk, QStringLiteral("walk.js"), options);
    // The walk's end, thrown at its last line, with no call beyond the limit after it.
    const QStringList lines = run.out.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2) << run.out.toStdString() << "\n" << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    const int endLine = int(walk.left(walk.indexOf(QStringLiteral("throw new Error(bad.length"))).count(QLatin1Char('\n'))) + 1;
    EXPECT_EQ(lines[0].toStdString(), "行番号=" + std::to_string(endLine)) << run.out.toStdString();
    EXPECT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_EQ(lines[1].count(QLatin1Char('\n')), 1) << lines[1].toStdString();
    const QStringList count = lines[1].split(QLatin1Char(' '));
    ASSERT_GE(count.size(), 4) << lines[1].toStdString();
    EXPECT_EQ(count[1] + count[2] + count[4], QStringLiteral("callsoffunctions,")) << lines[1].toStdString();
    // Qt 6.4's arrays, typed arrays, texts, Object and JSON have some 110 functions, each
    // called with each kind at several sizes.
    EXPECT_GE(count[3].toInt(), 100) << lines[1].toStdString();
    EXPECT_GE(count[0].toInt(), count[3].toInt() * 50) << lines[1].toStdString();
}

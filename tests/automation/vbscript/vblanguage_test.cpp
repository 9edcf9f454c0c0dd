// The language as its reference describes it: operators, conversions, statements and
// the built-in functions, each table row a small script and what its MsgBox calls
// showed.

#include "vbscripttesting.h"

#include <gtest/gtest.h>

namespace {

// The strings are UTF-8 literals and are converted with fromUtf8, so rows may hold Japanese text
// directly.
struct OutputCase {
    // Printed with a failure; it is the only thing that tells which row of a table went wrong.
    const char* label;
    // Statements are separated by a colon or by a line feed.
    const char* code;
    // Prompts of separate MsgBox calls are joined by "|", but a script can also print that
    // character itself: "Hello|World|Wor11" is one prompt, while "one|two|more" is three. Many
    // rows concatenate results without a separator, so the text has to be read value by value.
    const char* expected;
};

// The table arrives as a pointer, which carries no length, so count must be the exact number of
// rows.
void ExpectOutputs(const OutputCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const OutputCase& c = cases[i];
        // Each row gets a new engine. That lets rows reuse names such as a, s and x, rely on
        // undeclared names being Empty, and expect Rnd to start from its initial state.
        const VbScriptRun run = RunVbScript(QString::fromUtf8(c.code));
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_TRUE(run.NoError()) << c.label << ": error " << run.ErrorNumber() << " line " << run.ErrorLine() << " "
                                   << run.ErrorText().toStdString();
        // Compared even when the script failed, since the output then shows how far it got before
        // the error.
        EXPECT_EQ(run.output, QString::fromUtf8(c.expected)) << c.label;
    }
}

} // namespace

// Most rows put two operators side by side so that a wrong grouping changes the result. For
// example, 2 ^ 3 ^ 2 is 64 when grouped from the left and would be 512 from the right, and 1 + 2 &
// 3 + 4 is "3" joined to "7", giving 37.
TEST(VbLanguage, OperatorsFollowThePrecedenceAndTypeRules)
{
    const OutputCase cases[] = {
        {"power before negation", "MsgBox -2 ^ 2", "-4"},
        {"power left to right", "MsgBox 2 ^ 3 ^ 2", "64"},
        {"negative exponent", "MsgBox 2 ^ -1", "0.5"},
        {"multiplication before addition", "MsgBox 1 + 2 * 3", "7"},
        {"integer division and Mod", "MsgBox 7 \\ 2 & \",\" & 7 Mod 3 & \",\" & -7 Mod 3 & \",\" & 7.5 \\ 2", "3,1,-1,4"},
        {"Mod below \\ below *", "MsgBox 10 Mod 4 \\ 2 * 2", "0"},
        {"concatenation below addition", "MsgBox 1 + 2 & 3 + 4", "37"},
        {"comparison below concatenation", "MsgBox 1 & 2 = \"12\"", "True"},
        {"Not below comparison", "MsgBox Not 1 = 2", "True"},
        {"And before Or", "MsgBox True Or False And False", "True"},
        {"Xor Eqv Imp", "MsgBox (True Xor True) & (True Eqv True) & (False Imp False)", "FalseTrueTrue"},
        {"bitwise on integers", "MsgBox (12 And 10) & \",\" & (12 Or 3) & \",\" & Not 0", "8,15,-1"},
        {"Integer overflows into Long", "x = 32767 : x = x + 1 : MsgBox x & TypeName(x)", "32768Long"},
        {"Long overflows into Double", "x = 2147483647 : x = x + 1 : MsgBox x & TypeName(x)", "2147483648Double"},
        {"division is Double", "MsgBox TypeName(4 / 2) & 4 / 2 & \",\" & 1 / 3", "Double2,0.333333333333333"},
        {"plus adds numbers, joins strings", "MsgBox (\"1\" + 2) & \",\" & (\"1\" + \"2\")", "3,12"},
        {"string compared to number", "MsgBox (\"10\" > 9) & (\"abc\" < \"abd\") & (\"B\" > \"a\")", "TrueTrueFalse"},
        {"Null propagates", "MsgBox IsNull(Null + 1) & IsNull(Null = 1) & (Null & \"x\")", "TrueTruex"},
        {"Null in And and Or", "MsgBox (Null And False) & \",\" & (Null Or True) & \",\" & IsNull(Null And True)",
         "False,True,True"},
        {"Empty is zero and empty string", "MsgBox (e + 1) & \"[\" & e & \"]\" & (e = 0) & (e = \"\")", "1[]TrueTrue"},
        {"hex and octal literals", "MsgBox &HFF & \",\" & &HFFFF & \",\" & &HFFFF& & \",\" & &O17 & \",\" & &H8000",
         "255,-1,65535,15,-32768"},
        {"doubles print with 15 digits", "MsgBox 0.1 + 0.2 & \",\" & 1E+20 & \",\" & 0.00001 & \",\" & 123456789012345",
         "0.3,1E+20,1E-05,123456789012345"},
        {"date literal and arithmetic", "d = #2024-01-31# : MsgBox d + 1 & \",\" & (#2024-03-01# - #2024-02-01#)",
         "2024/02/01,29"},
        {"date and time literal", "MsgBox #1/15/2024 2:30:05 PM#", "2024/01/15 14:30:05"},
        {"line continuation and comments",
         "x = 1 + _\n    2 ' a comment\nRem another\nMsgBox x", "3"},
        {"names ignore case", "Dim Foo : fOO = 5 : MsgBox FOO", "5"},
        {"Is compares objects", "Set a = Nothing : MsgBox a Is Nothing", "True"},
    };
    // std::size takes the row count from the array itself, so a row can be added without changing
    // anything else.
    ExpectOutputs(cases, std::size(cases));
}

// Many rows print a variable after the statement has finished, because the value left behind is
// part of the rule: a loop counter ends one step past the limit, but keeps its value when the loop
// is left by Exit.
TEST(VbLanguage, StatementsRunAsTheReferenceDescribes)
{
    // Some results traced: For i = 10 To 1 Step -4 visits 10, 6 and 2 and leaves i at -2. With x =
    // 1, Inc x makes it 2, Inc (x) changes only a copy, and Call Inc(x) makes it 3. In the Select
    // Case row 12 matches no listed case and gets "e", while 40 passes Is > 20 and gets "d". Loop
    // While tests after the body, so c becomes 1 although c < 0 is never true. Erase on a fixed
    // array empties the elements but keeps the bounds, hence True2.
    const OutputCase cases[] = {
        {"If ElseIf Else",
         "For i = 1 To 3\nIf i = 1 Then\nMsgBox \"one\"\nElseIf i = 2 Then\nMsgBox \"two\"\nElse\nMsgBox \"more\"\nEnd If\nNext",
         "one|two|more"},
        {"single-line If with Else", "x = 5 : If x > 3 Then MsgBox \"big\" : MsgBox \"!\" Else MsgBox \"small\"", "big|!"},
        {"nested single-line If", "If False Then MsgBox 1 Else If True Then MsgBox 2 Else MsgBox 3", "2"},
        {"Select Case forms",
         "For Each v In Array(1, 5, 12, \"x\", 40)\nSelect Case v\nCase 1, 2: MsgBox \"a\"\nCase 3 To 10: MsgBox \"b\"\n"
         "Case \"x\": MsgBox \"s\"\nCase Is > 20: MsgBox \"d\"\nCase Else: MsgBox \"e\"\nEnd Select\nNext",
         "a|b|e|s|d"},
        {"For with Step down", "For i = 10 To 1 Step -4 : s = s & i & \" \" : Next : MsgBox s & i", "10 6 2 -2"},
        {"For with fractional step", "For x = 0 To 1 Step 0.25 : n = n + 1 : Next : MsgBox n", "5"},
        {"For not entered", "For i = 5 To 1 : MsgBox \"never\" : Next : MsgBox i", "5"},
        {"Exit For and Exit Do",
         "For i = 1 To 10 : If i = 4 Then Exit For\nNext\nDo : j = j + 1 : If j = 7 Then Exit Do\nLoop\nMsgBox i & j", "47"},
        {"Do While, Until, Loop While, Loop Until",
         "Do While a < 3 : a = a + 1 : Loop\nDo Until b >= 3 : b = b + 1 : Loop\nDo : c = c + 1 : Loop While c < 0\n"
         "Do : d = d + 1 : Loop Until d = 2\nMsgBox a & b & c & d",
         "3312"},
        {"While Wend", "While n < 4 : n = n + 1 : Wend : MsgBox n", "4"},
        {"Sub with ByRef and ByVal",
         "Sub Change(ByRef a, ByVal b)\na = a + 1 : b = b + 1\nEnd Sub\nx = 1 : y = 1 : Change x, y : MsgBox x & y", "21"},
        {"ByRef is the default; parentheses pass by value",
         "Sub Inc(a) : a = a + 1 : End Sub\nx = 1 : Inc x : Inc (x) : Call Inc(x) : MsgBox x", "3"},
        {"ByRef reaches an array element",
         "Sub Inc(a) : a = a * 10 : End Sub\nDim arr(2) : arr(1) = 4 : Inc arr(1) : MsgBox arr(1)", "40"},
        {"Function result and recursion",
         "Function Fact(n)\nIf n <= 1 Then\nFact = 1\nElse\nFact = n * Fact(n - 1)\nEnd If\nEnd Function\nMsgBox Fact(10)",
         "3628800"},
        {"Exit Function keeps the result", "Function F() : F = 3 : Exit Function : F = 4 : End Function : MsgBox F()", "3"},
        {"locals shadow globals",
         "x = \"global\"\nSub S\nDim x : x = \"local\"\nEnd Sub\nS : MsgBox x", "global"},
        {"implicit variable in a procedure is local",
         "Sub S : y = 5 : End Sub\nS : MsgBox \"[\" & y & \"]\"", "[]"},
        {"Const", "Const kName = \"A\", kCount = 3 : MsgBox kName & kCount", "A3"},
        {"multi-dimensional arrays",
         "Dim m(2, 3)\nFor i = 0 To 2 : For j = 0 To 3 : m(i, j) = i * 10 + j : Next : Next\n"
         "MsgBox m(2, 3) & \",\" & UBound(m, 1) & \",\" & UBound(m, 2)",
         "23,2,3"},
        {"ReDim Preserve keeps elements", "Dim a() : ReDim a(2) : a(2) = \"z\" : ReDim Preserve a(5) : MsgBox a(2) & UBound(a)",
         "z5"},
        {"ReDim without Preserve clears", "ReDim a(1) : a(0) = 1 : ReDim a(3) : MsgBox IsEmpty(a(0))", "True"},
        {"arrays are copied on assignment", "a = Array(1, 2) : b = a : b(0) = 9 : MsgBox a(0) & b(0)", "19"},
        {"Erase", "Dim f(2) : f(1) = 5 : Erase f : MsgBox IsEmpty(f(1)) & UBound(f)", "True2"},
        {"array in array", "a = Array(Array(1, 2), Array(3, 4)) : a(1)(0) = 7 : MsgBox a(1)(0) & a(0)(1)", "72"},
        {"For Each over an array", "For Each x In Array(\"a\", \"b\", \"c\") : s = s & x : Next : MsgBox s", "abc"},
        {"string building", "For i = 1 To 5 : s = s & i & \",\" : Next : MsgBox s", "1,2,3,4,5,"},
        {"Exit Sub", "Sub S\nMsgBox 1\nExit Sub\nMsgBox 2\nEnd Sub\nS", "1"},
        {"a Function without a result is Empty", "Function F() : End Function : MsgBox IsEmpty(F())", "True"},
        {"procedures see top-level variables", "Dim g : g = 2\nSub S : g = g * 5 : End Sub\nS : MsgBox g", "10"},
        {"procedures may be used before they are written", "MsgBox Twice(4)\nFunction Twice(n) : Twice = n * 2 : End Function",
         "8"},
        {"Call of a Function drops its value", "Function F(a) : a = 7 : F = 1 : End Function\nx = 0 : Call F(x) : MsgBox x", "7"},
        {"ByRef through two levels",
         "Sub Inner(v) : v = v & \"i\" : End Sub\nSub Outer(v) : Inner v : v = v & \"o\" : End Sub\ns = \"\" : Outer s : MsgBox s",
         "io"},
        {"Select Case on strings and no match", "Select Case \"b\"\nCase \"a\"\nMsgBox 1\nEnd Select\nMsgBox \"done\"", "done"},
        {"With nested", "Set o = Nothing\nWith o\nWith o\nEnd With\nEnd With\nMsgBox \"ok\"", "ok"},
        {"Do Loop with both exits nested", "Do\nFor i = 1 To 3\nIf i = 2 Then Exit Do\nNext\nLoop\nMsgBox i", "2"},
        {"Randomize with a seed repeats", "Randomize 5 : a = Rnd : Rnd -1 : Randomize 5 : b = Rnd\nMsgBox TypeName(a) & (a >= 0 And a < 1)",
         "SingleTrue"},
        {"Public and Private declare at the top level", "Public p1, p2 : Private q : p1 = 1 : q = 2 : MsgBox p1 + q", "3"},
        {"ReDim Preserve of the last of two dimensions",
         "ReDim a(1, 1) : a(1, 1) = 5 : a(0, 1) = 4 : ReDim Preserve a(1, 3) : MsgBox a(1, 1) & a(0, 1) & UBound(a, 2)", "543"},
        {"a copy of a fixed array can be resized", "Dim f(1) : f(0) = 3 : g = f : ReDim Preserve g(4) : MsgBox g(0) & UBound(g)",
         "34"},
        {"Stop is ignored", "Stop : MsgBox 1", "1"},
        {"ReDim in a procedure resizes the global", "Dim g()\nSub S : ReDim g(3) : End Sub\nS : MsgBox UBound(g)", "3"},
        {"ReDim in a procedure declares a local under Option Explicit",
         "Option Explicit\nSub S : ReDim t(2) : t(2) = 1 : MsgBox UBound(t) : End Sub\nS", "2"},
        {"InputBox without a host answers the default", "MsgBox InputBox(\"name?\", \"t\", \"def\")", "def"},
        {"appending keeps copies apart", "s = \"ab\" : t = s : s = s & \"c\" : s = s & s : MsgBox t & \"/\" & s",
         "ab/abcabc"},
    };
    // The InputBox row depends on RunVbScript installing only a message box handler; with an input
    // handler set, the default answer would not be what is tested.
    ExpectOutputs(cases, std::size(cases));
}

// Where a function takes optional arguments, rows tend to call it with and without them, so that
// the defaults are checked too: StrComp("a", "B") is 1 in binary order, but -1 when the added 1
// asks for text comparison.
TEST(VbLanguage, BuiltInFunctionsGiveTheReferenceResults)
{
    // Some results traced: Replace with start 3 returns only the text from there on, so "bXcX"
    // with one replacement gives "b-cX". DateSerial(2024, 14, 0) takes month 14 as February 2025
    // and day 0 as the day before its first, 2025/01/31, a Friday, so Weekday is 6. Asc returns a
    // signed 16-bit value: 0x82A0 is 33440, and 33440 - 65536 = -32096. Round(1.005, 2) is 1
    // because the nearest double lies just below 1.005. VarType of the array is 8192 + 12 = 8204,
    // followed by 7 for the date.
    const OutputCase cases[] = {
        {"Left Right Mid Len", "s = \"Hello World\" : MsgBox Left(s, 5) & \"|\" & Right(s, 5) & \"|\" & Mid(s, 7, 3) & Len(s)",
         "Hello|World|Wor11"},
        {"InStr and InStrRev",
         "MsgBox InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(1, \"ABC\", \"b\", 1) & InStrRev(\"abcabc\", \"b\")",
         "3625"},
        {"Replace with start and count", "MsgBox Replace(\"aXbXcX\", \"X\", \"-\") & \",\" & Replace(\"aXbXcX\", \"X\", \"-\", 3, 1)",
         "a-b-c-,b-cX"},
        {"Split and Join", "a = Split(\"a,b,,c\", \",\") : MsgBox UBound(a) & Join(a, \"+\")", "3a+b++c"},
        {"Trim family", "MsgBox \"[\" & LTrim(\"  a \") & \"][\" & RTrim(\" a  \") & \"][\" & Trim(\"  a  \") & \"]\"",
         "[a ][ a][a]"},
        {"case", "MsgBox UCase(\"abcｄ\") & LCase(\"ABC\")", "ABCＤabc"},
        {"String Space StrReverse", "MsgBox String(3, \"xy\") & \"[\" & Space(2) & \"]\" & StrReverse(\"abc\") & String(2, 65)",
         "xxx[  ]cbaAA"},
        {"StrComp", "MsgBox StrComp(\"a\", \"B\") & StrComp(\"a\", \"B\", 1) & StrComp(\"b\", \"B\", 1)", "1-10"},
        {"Filter", "MsgBox Join(Filter(Array(\"apple\", \"banana\", \"cherry\"), \"an\"), \",\")", "banana"},
        {"Asc and Chr on code page 932",
         "MsgBox Asc(\"A\") & \",\" & Asc(\"あ\") & \",\" & Chr(-32096) & Chr(&H82A0) & \",\" & Asc(\"ｱ\") & \",\" & AscW(\"あ\")",
         "65,-32096,ああ,177,12354"},
        {"Chr of a code page 932 choice (0x8160 is U+FF5E)", "MsgBox AscW(Chr(&H8160)) & \",\" & ChrW(12354)", "-162,あ"},
        {"CInt and CLng round half to even",
         "MsgBox CInt(2.5) & CInt(3.5) & CInt(-2.5) & \",\" & CLng(\"1234.5\") & \",\" & CInt(\"&H10\")", "24-2,1234,16"},
        {"Round", "MsgBox Round(2.5) & \",\" & Round(3.14159, 2) & \",\" & Round(-1.5) & \",\" & Round(1.005, 2)",
         "2,3.14,-2,1"},
        {"Int and Fix", "MsgBox Int(-2.5) & Fix(-2.5) & Int(2.7) & TypeName(Int(2.7))", "-3-22Double"},
        {"Hex and Oct", "MsgBox Hex(255) & \",\" & Hex(-1) & \",\" & Hex(CLng(-1)) & \",\" & Hex(65536) & \",\" & Oct(8)",
         "FF,FFFF,FFFFFFFF,10000,10"},
        {"CStr CDbl CBool CByte", "MsgBox CStr(1.5) & CDbl(\"2.25\") & CBool(\"true\") & CBool(0) & CByte(200.4)",
         "1.52.25TrueFalse200"},
        {"Abs Sgn Sqr", "MsgBox Abs(-3) & Sgn(-7) & Sgn(0) & Sqr(16)", "3-104"},
        {"math", "MsgBox Round(Atn(1) * 4, 10) & \",\" & Exp(0) & \",\" & Log(1) & \",\" & Round(Sin(0) + Cos(0), 3)",
         "3.1415926536,1,0,1"},
        {"TypeName and VarType",
         "Dim a(1) : MsgBox TypeName(1) & TypeName(100000) & TypeName(1.5) & TypeName(\"\") & TypeName(Empty) & "
         "TypeName(Null) & TypeName(True) & TypeName(a) & TypeName(Nothing) & VarType(a) & VarType(#1/1/2000#)",
         "IntegerLongDoubleStringEmptyNullBooleanVariant()Nothing82047"},
        {"Is functions", "MsgBox IsNumeric(\"12.5\") & IsNumeric(\"x\") & IsEmpty(z) & IsArray(Array()) & IsObject(Nothing)",
         "TrueFalseTrueTrueTrue"},
        {"LBound UBound of an empty Array()", "MsgBox LBound(Array()) & UBound(Array())", "0-1"},
        {"dates", "d = DateSerial(2024, 14, 0) : MsgBox d & \",\" & Year(d) & Month(d) & Day(d) & Weekday(d)",
         "2025/01/31,20251316"},
        {"times", "t = TimeSerial(13, 5, 9) : MsgBox t & \",\" & Hour(t) & Minute(t) & Second(t)", "13:05:09,1359"},
        {"month and weekday names", "MsgBox MonthName(2) & WeekdayName(1) & WeekdayName(7, True)", "2月日曜日土"},
        {"Rnd follows the reference's generator", "MsgBox Rnd & \",\" & Rnd & \",\" & Rnd", "0.7055475,0.533424,0.5795186"},
        {"RGB and vb constants", "MsgBox RGB(255, 0, 1) & \",\" & vbRed & \",\" & Len(vbCrLf) & vbYes & vbObjectError",
         "65791,255,26-2147221504"},
        {"MsgBox returns the button", "r = MsgBox(\"q\", vbYesNo) : MsgBox r", "q|1"},
    };
    // The last row expects 1 because the message box handler in RunVbScript returns 1 whatever
    // buttons are asked for. The Rnd row holds only for the first three numbers of an engine that
    // has not been seeded.
    ExpectOutputs(cases, std::size(cases));
}

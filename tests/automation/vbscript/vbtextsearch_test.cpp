// The searches of Replace, Split, InStr and Filter: under text comparison and with a
// long needle they find the places binary comparison finds in the folded texts, and
// a needle that nearly matches everywhere (a long run of one character ended by
// another, over a long run of that character) is found or not found correctly.

#include "vbscripttesting.h"

#include <gtest/gtest.h>

namespace {

struct SearchCase {
    const char* what;
    const char* code;
    const char* output;
};

TEST(VbTextSearch, TextComparisonAndLongNeedlesFindWhatBinaryComparisonFinds)
{
    const SearchCase cases[] = {
        {"Replace by text comparison, every place",
         "MsgBox Replace(\"aAbBaA\", \"a\", \"-\", 1, -1, 1) & \",\" & Replace(\"aAbBaA\", \"a\", \"-\")", "--bB--,-AbB-A"},
        {"Replace by text comparison with a count and a start",
         "MsgBox Replace(\"xAxaXa\", \"XA\", \"+\", 2, 1, 1)", "A+Xa"},
        {"Split by text comparison",
         "a = Split(\"1x2X3x4\", \"X\", -1, 1) : MsgBox UBound(a) & Join(a, \"+\")", "31+2+3+4"},
        {"Split by text comparison with a limit",
         "a = Split(\"1x2X3x4\", \"X\", 2, 1) : MsgBox UBound(a) & Join(a, \"+\")", "11+2X3x4"},
        {"InStr by text comparison, full-width letters fold too",
         "MsgBox InStr(1, \"abｃＤe\", \"CD\", 1) & InStr(1, \"abｃＤe\", \"ｃｄ\", 1) & InStr(1, \"abｃＤe\", \"ｃｄ\", 0)", "030"},
        {"a long needle: a run ended by another character, over the run",
         "s = String(100000, \"a\") : n = String(4096, \"a\") & \"b\"\n"
         "MsgBox InStr(s, n) & \",\" & InStr(s & \"b\", n) & \",\" & InStr(1, s & \"B\", n, 1) & \",\" & InStr(95000, s & \"b\", n)",
         "0,95905,95905,95905"},
        {"a long needle with borders of its own",
         "n = String(20, \"a\") & \"b\" & String(20, \"a\") : s = String(30, \"a\") & \"b\" & String(20, \"a\") & \"b\" & String(20, \"a\")\n"
         "MsgBox InStr(s, n) & \",\" & InStr(12, s, n) & \",\" & Len(Replace(s, n, \"-\")) & \",\" & UBound(Split(s & s, n))",
         "11,32,32,2"},
        {"a long needle repeated back to back",
         "n = String(17, \"x\") & \"y\" : s = n & n & n & \"z\"\n"
         "MsgBox InStr(s, n) & InStr(2, s, n) & \",\" & Replace(s, n, \"-\") & \",\" & UBound(Split(s, n, -1, 1))",
         "119,---z,3"},
    };
    for (const SearchCase& c : cases) {
        const VbScriptRun run = RunVbScript(QString::fromUtf8(c.code));
        EXPECT_TRUE(run.NoError()) << c.what << ": " << run.ErrorText().toStdString();
        EXPECT_EQ(run.output, QString::fromUtf8(c.output)) << c.what;
    }
}

} // namespace

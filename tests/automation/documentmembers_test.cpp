// The document object's members as macros use them, in both languages: every setter
// read back through its getter, and the questions of which characters are made or
// free answered from the outlines the user has now, saved or not.

#include "automationfixture.h"

#include "automation/jscriptengine.h"
#include "automation/vbscriptengine.h"
#include "chartable/chartablelayout.h"
#include "document/charlisttext.h"
#include "shell/mainframe.h"
#include "shell/selectgaijicodedlg.h"

#include <QFile>
#include <QImage>

#include <string>
#include <tuple>
#include <vector>

using namespace autotest;

namespace {

struct MembersLanguage {
    const char* name;
    std::unique_ptr<KvScriptEngine> (*engine)();
    bool vbscript;
};

const MembersLanguage kMembersLanguages[] = {
    {"VBScript", &MakeVBScriptEngine, true},
    {"JScript", &MakeJScriptEngine, false},
};

// The text a macro raised (VBScript) or threw (JScript) between "<<" and ">>"; the
// whole description when there is none.
QString MembersRaisedText(const KvScriptError& error)
{
    const qsizetype from = error.description.indexOf(QStringLiteral("<<"));
    const qsizetype to = error.description.lastIndexOf(QStringLiteral(">>"));
    return from >= 0 && to > from ? error.description.mid(from + 2, to - from - 2) : error.description;
}

// One setter of the object model, called once, and what its getters read after it.
// Arguments and readbacks are written so that they read the same in both languages
// (booleans as "true" and "false", methods with parentheses).
struct MembersSetterCase {
    const char* object;   // "d" (the document) or "Application"
    const char* member;
    bool property;        // a property put, else a method call
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> readbacks;   // expression, value
};

// In order: each case works on what the ones before it left (a square drawn into
// あ of the program's own font, then its metrics, then the font's).
const std::vector<MembersSetterCase> kMembersSetterCases = {
    {"d", "SetCode", false, {"2", "12354", "false"}, {{"d.GetCode2(2)", "12354"}, {"d.IsVertical()", "false"}}},
    {"d", "ViewNextCode", false, {}, {{"d.GetCode2(2)", "12355"}}},
    {"d", "ViewPreviousCode", false, {}, {{"d.GetCode2(2)", "12354"}, {"d.GetCode2(0)", "33440"}}},
    {"d", "AddPoint", false, {"100", "100", "3"},
     {{"d.TotalPoint", "1"}, {"d.GetPointX(0)", "100"}, {"d.GetPointY(0)", "100"}, {"d.GetPointFlags(0)", "3"}}},
    {"d", "AddPoint", false, {"700", "100", "1"}, {{"d.GetPointX(1)", "700"}, {"d.GetPointFlags(1)", "1"}}},
    {"d", "AddPoint", false, {"700", "800", "1"}, {{"d.GetPointY(2)", "800"}}},
    {"d", "AddPoint", false, {"100", "800", "5"}, {{"d.TotalPoint", "4"}, {"d.GetPointFlags(3)", "5"}}},
    {"d", "MovePoint", false, {"1", "650", "120"}, {{"d.GetPointX(1)", "650"}, {"d.GetPointY(1)", "120"}}},
    {"d", "Select", false, {"2", "2"}, {}},
    {"d", "MoveSelectedPoint", false, {"10", "20"},
     {{"d.GetPointX(2)", "710"}, {"d.GetPointY(2)", "820"}, {"d.GetPointX(3)", "100"}}},
    {"d", "UnSelectAll", false, {}, {}},
    {"d", "MoveSelectedPoint", false, {"5", "5"}, {{"d.GetPointX(2)", "710"}}},
    {"d", "Width", true, {"900"}, {{"d.Width", "900"}}},
    // The centre is half the width: setting one sets the other.
    {"d", "VerticalCenter", true, {"400"}, {{"d.VerticalCenter", "400"}, {"d.Width", "800"}}},
    {"d", "SetLeftRightSideBearing", false, {"50", "60", "false"},
     {{"d.LeftSideBearing", "50"}, {"d.RightSideBearing", "60"}, {"d.Width", "720"}, {"d.GetPointX(0)", "50"}}},
    {"d", "SetTopBottomSideBearing", false, {"50", "60"},
     {{"d.TopSideBearing", "50"}, {"d.BottomSideBearing", "60"}, {"d.GetPointY(0)", "100"}}},
    {"d", "Ascent", true, {"880"}, {{"d.Ascent", "880"}}},
    {"d", "Descent", true, {"144"}, {{"d.Descent", "144"}}},
    {"d", "SetCode2", false, {"2", "12353", "true", "true"}, {{"d.GetCode2(2)", "12353"}, {"d.IsVertical()", "true"}}},
    {"Application", "Left", true, {"30"}, {{"Application.Left", "30"}}},
    {"Application", "Top", true, {"20"}, {{"Application.Top", "20"}}},
    {"Application", "Width", true, {"900"}, {{"Application.Width", "900"}}},
    {"Application", "Height", true, {"650"}, {{"Application.Height", "650"}}},
    {"Application", "Visible", true, {"false"}, {{"Application.Visible", "false"}}},
    {"Application", "Visible", true, {"true"}, {{"Application.Visible", "true"}}},
};

std::string MembersArgument(const std::string& arg, bool vbscript)
{
    if (vbscript && (arg == "true" || arg == "false"))
        return arg == "true" ? "True" : "False";
    return arg;
}

// A macro that makes every call of the table and gathers "member expression=value;"
// of every readback, then raises the gathered text.
QString MembersSetterMacro(bool vbscript)
{
    std::string body;
    for (const MembersSetterCase& c : kMembersSetterCases) {
        std::string args;
        for (size_t i = 0; i < c.args.size(); ++i)
            args += (i ? ", " : "") + MembersArgument(c.args[i], vbscript);
        const std::string target = std::string(c.object) + "." + c.member;
        if (c.property)
            body += "  " + target + " = " + args + (vbscript ? "\n" : ";\n");
        else
            body += vbscript ? "  Call " + target + "(" + args + ")\n" : "  " + target + "(" + args + ");\n";
        for (const auto& [expression, value] : c.readbacks) {
            const std::string label = std::string(c.member) + " " + expression + "=";
            body += vbscript ? "  r = r & \"" + label + "\" & CStr(" + expression + ") & \";\"\n"
                             : "  r += '" + label + "' + String(" + expression + ") + ';';\n";
        }
    }
    if (vbscript)
        return QString::fromStdString("Sub Main\n  Dim d, r\n  Set d = Application.ActiveDocument\n  r = \"\"\n" + body
                                      + "  Err.Raise 5, \"readback\", \"<<\" & r & \">>\"\nEnd Sub\n");
    return QString::fromStdString("function Main() {\n  var d = Application.ActiveDocument;\n  var r = '';\n" + body
                                  + "  throw new Error('<<' + r + '>>');\n}\n");
}

QStringList MembersExpectedReadbacks()
{
    QStringList lines;
    for (const MembersSetterCase& c : kMembersSetterCases) {
        for (const auto& [expression, value] : c.readbacks)
            lines << QString::fromStdString(std::string(c.member) + " " + expression + "=" + value);
    }
    return lines;
}

} // namespace

TEST(DocumentMembers, EverySetterReadsBackWhatItSetInBothLanguages)
{
    for (const MembersLanguage& language : kMembersLanguages) {
        SCOPED_TRACE(language.name);
        AutomationShell shell;
        ASSERT_NE(shell.OpenOwnFont(), nullptr);
        const KvScriptError error = RunScriptText(language.engine(), MembersSetterMacro(language.vbscript), shell.Application());
        // The macro ends by raising what it read: anything else is a call that failed.
        const QStringList read = MembersRaisedText(error).split(u';', Qt::SkipEmptyParts);
        const QStringList expected = MembersExpectedReadbacks();
        ASSERT_EQ(read.size(), expected.size()) << error.description.toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_EQ(read[i].toLower().toStdString(), expected[i].toLower().toStdString());
    }
}

TEST(DocumentMembers, SideBearingsThatWouldWrapAreRefusedAndChangeNothing)
{
    AutomationShell shell;
    ASSERT_NE(shell.OpenOwnFont(), nullptr);
    KvAutoObjectPtr doc = shell.Document();
    Call(doc, "SetCode", {2, 0x3042, false});
    for (const auto& [x, y, flags] : std::vector<std::tuple<int, int, int>>{
             {100, -700, 3}, {700, -700, 1}, {700, 800, 1}, {100, 800, 5}})
        Call(doc, "AddPoint", {x, y, flags});
    Call(doc, "SetTopBottomSideBearing", {50, 60});
    const CCharData before = shell.Char();
    // A top line above 32767 or a bottom line below -32768 cannot be held, though the
    // advance height can.
    for (const auto& [top, bottom] : std::vector<std::pair<int, int>>{{32000, -32000}, {-32000, 32500}}) {
        EXPECT_EQ(ErrorOf([&] { Call(doc, "SetTopBottomSideBearing", {top, bottom}); }), 2010) << top;
        EXPECT_EQ(shell.Char().m_nVertTop, before.m_nVertTop);
        EXPECT_EQ(shell.Char().m_nVertBottom, before.m_nVertBottom);
    }
    EXPECT_EQ(Call(doc, "TopSideBearing").toInt(), 50);
    EXPECT_EQ(Call(doc, "BottomSideBearing").toInt(), 60);
}

namespace {

// A gaiji file of the program's template (1,024 units, every glyph empty) open in
// end-user-defined-character mode, its first four characters (F040..F043, U+E000..
// U+E003) drawn and saved.
KvAutoObjectPtr MembersOpenGaiji(AutomationShell& shell)
{
    const QString path = testenv::MakeTempDir(QStringLiteral("gaiji")) + QStringLiteral("/gaiji.tte");
    if (!QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/GJ2_1024_1.bin"), path))
        return nullptr;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!shell.app.OpenDocumentFile(path))
        return nullptr;
    shell.frame->EnterEudcMode();
    KvAutoObjectPtr doc = shell.Document();
    for (int code = 0xF040; code <= 0xF043; ++code) {
        Call(doc, "SetCode", {0, code, false});
        for (const auto& [x, y, flags] : std::vector<std::tuple<int, int, int>>{
                 {100, 100, 3}, {900, 100, 1}, {900, 800, 1}, {100, 800, 5}})
            Call(doc, "AddPoint", {x, y, flags});
    }
    Call(doc, "Save");
    return Call(doc, "Saved").toBool() ? doc : nullptr;
}

// Black pixels of the chooser's large picture of a code.
int MembersChooserInk(CKanvelDoc& doc, uint32_t unicode)
{
    CSelectGaijiCodeDlg dialog(doc);
    dialog.m_bUnicode = true;
    dialog.m_nCode = unicode;
    dialog.Initialise();
    dialog.Grid().SetCurrent(unicode);
    QImage image(120, 120, QImage::Format_RGB32);
    dialog.DrawPreview(image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    return ink;
}

// The macro of a user who fills the next two free codes with a square each.
const char* const kMembersFillTwoFreeCodes[] = {
    "Sub Main\n"
    "  Dim doc, i, c\n"
    "  Set doc = Application.ActiveDocument\n"
    "  For i = 1 To 2\n"
    "    c = doc.GetNoRegisteredEUDCCode\n"
    "    doc.SetCode 0, c, False\n"
    "    doc.AddPoint 200, 200, 3\n"
    "    doc.AddPoint 800, 200, 1\n"
    "    doc.AddPoint 800, 700, 1\n"
    "    doc.AddPoint 200, 700, 5\n"
    "  Next\n"
    "End Sub\n",
    "function Main() {\n"
    "  var doc = Application.ActiveDocument;\n"
    "  for (var i = 1; i <= 2; ++i) {\n"
    "    var c = doc.GetNoRegisteredEUDCCode();\n"
    "    doc.SetCode(0, c, false);\n"
    "    doc.AddPoint(200, 200, 3);\n"
    "    doc.AddPoint(800, 200, 1);\n"
    "    doc.AddPoint(800, 700, 1);\n"
    "    doc.AddPoint(200, 700, 5);\n"
    "  }\n"
    "}\n",
};

} // namespace

TEST(DocumentMembers, FreeGaijiCodesAndMadeCharactersFollowTheOutlinesNowSavedOrNot)
{
    for (const MembersLanguage& language : kMembersLanguages) {
        SCOPED_TRACE(language.name);
        AutomationShell shell;
        KvAutoObjectPtr doc = MembersOpenGaiji(shell);
        ASSERT_TRUE(doc);
        CKanvelDoc& font = *shell.frame->m_pOutlineDoc;
        EXPECT_EQ(Call(doc, "GetNoRegisteredEUDCCode").toInt(), 0xF044);

        const KvScriptError error = RunScriptText(language.engine(),
                                                  QString::fromLatin1(kMembersFillTwoFreeCodes[language.vbscript ? 0 : 1]),
                                                  shell.Application());
        ASSERT_EQ(error.number, -1) << error.description.toStdString();
        // Each square went into a character of its own, the second one still in the
        // window, the first one in no window: neither is saved.
        EXPECT_EQ(Call(doc, "GetCode2", {0}).toInt(), 0xF045);
        EXPECT_EQ(Call(doc, "TotalPoint").toInt(), 4);
        EXPECT_FALSE(Call(doc, "Saved").toBool());
        for (int code : {0xE003, 0xE004, 0xE005})
            EXPECT_TRUE(Call(doc, "IsRegisteredCode", {2, code, false}).toBool()) << std::hex << code;
        EXPECT_FALSE(Call(doc, "IsRegisteredCode", {2, 0xE006, false}).toBool());
        EXPECT_EQ(Call(doc, "GetNoRegisteredEUDCCode").toInt(), 0xF046);

        // The chooser draws both unsaved squares, as it draws the saved ones.
        for (uint32_t code : {0xE003u, 0xE004u, 0xE005u})
            EXPECT_GT(MembersChooserInk(font, code), 100) << std::hex << code;
        EXPECT_EQ(MembersChooserInk(font, 0xE006), 0);

        // The character table's made characters and the list of them.
        KvCharTableLayout layout(font);
        layout.SetCodeKind(kTableCodeUnicode);
        layout.SetOnlyCreated(true);
        layout.BuildCreatedList();
        std::vector<uint32_t> created(layout.CreatedCodes().begin(), layout.CreatedCodes().end());
        EXPECT_EQ(created, (std::vector<uint32_t>{0xE000, 0xE001, 0xE002, 0xE003, 0xE004, 0xE005}));
        const std::vector<uint8_t> list = BuildCharListText(font, {kCodeTypeUnicode, true, false});
        EXPECT_EQ(list, (std::vector<uint8_t>{0xFF, 0xFE, 0x00, 0xE0, 0x01, 0xE0, 0x02, 0xE0, 0x03, 0xE0, 0x04, 0xE0,
                                              0x05, 0xE0}));

        // A saved character whose outline was deleted and not saved is free again.
        Call(doc, "SetCode", {0, 0xF041, false});
        Call(doc, "SelectAll");
        Call(doc, "Delete");
        ASSERT_EQ(Call(doc, "TotalPoint").toInt(), 0);
        EXPECT_FALSE(Call(doc, "IsRegisteredCode", {0, 0xF041, false}).toBool());
        EXPECT_EQ(Call(doc, "GetNoRegisteredEUDCCode").toInt(), 0xF041);
        EXPECT_EQ(MembersChooserInk(font, 0xE001), 0);
    }
}

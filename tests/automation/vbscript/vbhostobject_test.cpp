// The engine's side of the host's objects: members by name in any case, by-reference
// outputs back into variables and array elements, default members, the host's own
// error numbers, and only the objects the host added being reachable.

#include "vbscripttesting.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A small object model in the shape of the program's: a document with points.
class FakeDocument final : public vbs::VbObject {
public:
    std::u16string TypeName() const override { return u"Document"; }

    // One function serves reads, assignments and calls: the folded name picks the branch and kind
    // tells a read from an assignment. A name that matches no branch reaches the final throw,
    // which a script sees as error 438.
    vbs::VbValue Invoke(std::u16string_view name, vbs::VbInvokeKind kind, std::vector<vbs::VbValue>& args) override
    {
        const std::u16string key = vbs::VbNameKey(name);
        // The name is recorded as received, before any branch can throw, so a failing call is
        // listed too.
        calls.push_back(QString::fromStdU16String(std::u16string(name)));
        // An empty key is the default member: the script's use of doc as a bare value yields the
        // same text as doc.Name.
        if (key.empty() || key == u"name") {
            if (kind == vbs::VbInvokeKind::Let) {
                // On an assignment the new value is the last argument, so args must not be empty
                // here.
                m_name = vbs::VbToString(args.back());
                return {};
            }
            return vbs::VbValue::String(m_name);
        }
        if (key == u"addpoint") {
            // Exactly three arguments are required, although only the first two are stored.
            if (args.size() != 3)
                throw vbs::VbError(vbs::vberr::kWrongArgumentCount, name);
            points.push_back({vbs::VbToLong(args[0]), vbs::VbToLong(args[1])});
            return {};
        }
        if (key == u"getpoint") {   // GetPoint(index, x, y): x and y by reference
            const int32_t index = vbs::VbToLong(args.at(0));
            // Valid indexes run from 0 to points.size() - 1, so with no points added every index
            // ends here with error 2008.
            if (index < 0 || size_t(index) >= points.size())
                throw vbs::VbError(2008, u"指定されたインデックスに点はありません。", u"Kanvel");
            // Writing into args is what hands x and y back to the caller's variables. The Integer
            // type is visible to the script: TypeName(x) must answer "Integer", not "Long".
            args.at(1) = vbs::VbValue::Integer(int16_t(points[size_t(index)].first));
            args.at(2) = vbs::VbValue::Integer(int16_t(points[size_t(index)].second));
            return vbs::VbValue::Boolean(true);
        }
        if (key == u"setcode") {
            // Throws whatever the arguments are, giving the error test a number, text and source
            // to read back through Err.
            throw vbs::VbError(2006, u"指定された文字は無効です。", u"Kanvel");
        }
        if (key == u"pointcount")
            return vbs::VbValue::Long(int32_t(points.size()));
        if (key == u"width") {
            if (kind == vbs::VbInvokeKind::Let) {
                width = vbs::VbToLong(args.back());
                return {};
            }
            return vbs::VbValue::Long(width);
        }
        throw vbs::VbError(vbs::vberr::kNoSuchMember, name);
    }

    // For Each sees only the first coordinate of each point, so the points (100, 200) and (300,
    // -50) enumerate as 100 and 300.
    bool Enumerate(std::vector<vbs::VbValue>& items) override
    {
        for (const auto& p : points)
            items.push_back(vbs::VbValue::Long(p.first));
        return true;
    }

    std::vector<std::pair<int32_t, int32_t>> points;
    int32_t width = 0;
    QStringList calls;

private:
    std::u16string m_name = u"doc.ttf";
};

class FakeApplication final : public vbs::VbObject {
public:
    std::u16string TypeName() const override { return u"Application"; }
    vbs::VbValue Invoke(std::u16string_view name, vbs::VbInvokeKind kind, std::vector<vbs::VbValue>& args) override
    {
        const std::u16string key = vbs::VbNameKey(name);
        // Any other use of ActiveDocument, such as assigning to it or passing arguments, falls
        // through to the no-such-member error.
        if (key == u"activedocument" && kind == vbs::VbInvokeKind::Get && args.empty())
            return vbs::VbValue::Object(document);
        if (key.empty() || key == u"name")
            return vbs::VbValue::String(u"Kanvel");
        throw vbs::VbError(vbs::vberr::kNoSuchMember, name);
    }
    // Each read of ActiveDocument hands out this same object, so a test can inspect afterwards
    // what the script changed.
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
};

// The engine lives as long as this struct, so successive Run calls share one engine and one
// document. Members are destroyed in reverse order, so the engine goes before the test's own
// reference to app.
struct HostRun {
    std::shared_ptr<FakeApplication> app = std::make_shared<FakeApplication>();
    vbs::VbScriptEngine engine;
    HostRun() { engine.AddObject(u"Application", app); }
    VbScriptRun Run(const char* code) { return RunVbScript(engine, QString::fromUtf8(code)); }
};

} // namespace

TEST(VbHostObject, MembersAnswerInAnyCaseAndByReferenceOutputsComeBack)
{
    HostRun host;
    // The code defines only Sub Main, so nothing is shown until RunVbScript finds Main and calls
    // it.
    const VbScriptRun run = host.Run(
        "Sub Main\n"
        "  Set doc = Application.ActiveDocument\n"
        "  doc.AddPoint 100, 200, 1\n"
        "  DOC.addpoint 300, -50, 0\n"
        "  Dim x, y, pts(1, 1)\n"
        "  ok = doc.GetPoint(1, x, y)\n"
        "  MsgBox ok & \" \" & x & \",\" & y & \" \" & TypeName(x)\n"
        "  Call doc.GetPoint(0, pts(0, 0), pts(0, 1))\n"
        "  MsgBox pts(0, 0) & \",\" & pts(0, 1)\n"
        "  doc.Width = 1000\n"
        "  With Application.ActiveDocument\n"
        "    .Width = .Width + 24\n"
        "    MsgBox .PointCount & \" \" & .Name\n"
        "  End With\n"
        "  For Each p In doc : s = s & p & \";\" : Next\n"
        "  MsgBox s & \" \" & doc & \" \" & TypeName(doc) & \" \" & Application\n"
        "End Sub");
    ASSERT_TRUE(run.NoError()) << run.ErrorNumber() << " line " << run.ErrorLine() << " " << run.ErrorText().toStdString();
    EXPECT_EQ(run.output, QStringLiteral("True 300,-50 Integer|100,200|2 doc.ttf|100;300; doc.ttf Document Kanvel"));
    // The With block reads Width and then assigns it: 1000 + 24 = 1024.
    EXPECT_EQ(host.app->document->width, 1024);
    // The names reach the host as the script wrote them.
    EXPECT_TRUE(host.app->document->calls.contains(QStringLiteral("addpoint")));
}

TEST(VbHostObject, TheHostsErrorsCarryItsNumberAndCanBeHandled)
{
    HostRun host;
    // Error handling is switched off again before GetPoint, so the first error is only reported
    // through Err while the second ends the run on the script's sixth line. The message shown
    // before that stays in run.output.
    VbScriptRun run = host.Run(
        "Set doc = Application.ActiveDocument\n"
        "On Error Resume Next\n"
        "doc.SetCode &H3042, 2\n"
        "MsgBox Err.Number & \" \" & Err.Description & \" \" & Err.Source\n"
        "On Error GoTo 0\n"
        "doc.GetPoint 5, a, b");
    EXPECT_EQ(run.output, QStringLiteral("2006 指定された文字は無効です。 Kanvel"));
    EXPECT_EQ(run.ErrorNumber(), 2008);
    EXPECT_EQ(run.ErrorLine(), 6);
    EXPECT_EQ(run.ErrorText(), QStringLiteral("指定されたインデックスに点はありません。"));

    // These scripts run on the same engine after a failed one, so they also need it to stay usable
    // after an error.
    run = host.Run("Application.ActiveDocument.NoSuchThing");
    EXPECT_EQ(run.ErrorNumber(), 438);
    run = host.Run("Set Application = Nothing");
    EXPECT_EQ(run.ErrorNumber(), 501);
}

TEST(VbHostObject, RunCallsTheEntryByNameAndReportsAMissingOne)
{
    vbs::VbScriptEngine engine;
    // Adding the code runs its Dim and defines Twice without calling it, so calls is still Empty
    // until the Run below.
    ASSERT_TRUE(engine.AddCode(u"Dim calls\nFunction Twice(n)\nTwice = n * 2\ncalls = calls + 1\nEnd Function"));
    vbs::VbValue result;
    EXPECT_EQ(engine.Run(u"TWICE", {vbs::VbValue::Integer(21)}, &result), vbs::VbScriptEngine::RunResult::Ok);
    EXPECT_EQ(vbs::VbToLong(result), 42);
    EXPECT_EQ(vbs::VbToLong(engine.GlobalValue(u"calls")), 1);
    // A missing procedure has its own result, apart from Error, which means that the call itself
    // failed.
    EXPECT_EQ(engine.Run(u"Main"), vbs::VbScriptEngine::RunResult::NoSuchProcedure);
    EXPECT_EQ(engine.Run(u"Twice"), vbs::VbScriptEngine::RunResult::Error);
    // LastError must be read right after the failing call; 450 comes from calling Twice without
    // its one argument.
    EXPECT_EQ(engine.LastError()->Number(), 450);
}

TEST(VbHostObject, NothingButTheAddedObjectsIsReachable)
{
    // The objects other hosts of the language offer are not names here, and no other
    // program's object can be made.
    const std::pair<const char*, int> cases[] = {
        {"WScript.Echo 1", 424}, {"Set o = CreateObject(\"WScript.Shell\")", 429}, {"Set o = GetObject(\"x\")", 429},
        {"ExecuteGlobal \"x = 1\"", 13}, {"Set f = GetRef(\"Main\")", 13}};
    for (const auto& [code, number] : cases) {
        // This overload makes a new engine for every script, so no case can depend on names left
        // by an earlier one.
        const VbScriptRun run = RunVbScript(QString::fromUtf8(code));
        EXPECT_EQ(run.ErrorNumber(), number) << code;
    }
}

TEST(VbHostObject, DatesAndTimesComeFromTheHostsClock)
{
    // The clock must be set before the script runs. Its value is a day number plus a fraction of a
    // day: 18:30:15 is 64800 + 1800 + 15 = 66615 seconds, which is also what Timer must print.
    vbs::VbScriptEngine engine;
    // 2024-02-29 18:30:15
    engine.SetClock([] { return 45351.0 + (18 * 3600 + 30 * 60 + 15) / 86400.0; });
    const VbScriptRun run = RunVbScript(engine, QStringLiteral(
        "MsgBox Now & \"|\" & Date & \"|\" & Time & \"|\" & Timer & \"|\" & Year(Now) & Month(Date) & Day(Now) & Hour(Now)"));
    EXPECT_TRUE(run.NoError());
    // The last group is 2024, 2, 29 and 18 run together, without leading zeros.
    EXPECT_EQ(run.output, QStringLiteral("2024/02/29 18:30:15|2024/02/29|18:30:15|66615|202422918"));
}

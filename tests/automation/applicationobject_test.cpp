// The application object through its member table: identity, the refusals and their
// order, the face checks, the open of a collection member, the window's geometry.

#include "automationfixture.h"
#include "eudcfixture.h"

#include "automation/jscriptengine.h"
#include "automation/vbscriptengine.h"
#include "document/fontkind.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "platform/eudclinks.h"
#include "require.h"
#include "shell/mainframe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace autotest;

namespace {

// Two installed collections: the first is opened member by member, and the second, whose outlines
// are CFF, stands for a file the open refuses.
const QString kZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
const QString kNotoCjk = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

// Installed faces as a test lists them; records the link requests.
class FakeFontServices final : public KvAutomationFontServices {
public:
    // The three look-ups differ on purpose: "Gaiji Face" is in both lists, "Plain" just in the
    // TrueType one, and "Family Only" in neither, known solely through FamilyHasTrueTypeFont.
    QStringList JapaneseFaces() override { return {QStringLiteral("Gaiji Face")}; }
    QStringList TrueTypeFaces() override { return {QStringLiteral("Gaiji Face"), QStringLiteral("Plain")}; }
    bool FamilyHasTrueTypeFont(const QString& face) override { return face == QStringLiteral("Family Only"); }
    QString FontFilePath(const QString& face) override
    {
        // Faces other than "Plain" get an empty path, so "Family Only" passes the face check and
        // then has no file to open.
        return face == QStringLiteral("Plain") ? ipafonts::kIpaGothic : QString();
    }
    QString EudcFilePath(const QString& face) override
    {
        // Overwritten by each look-up, so it tells of the latest one. The null check covers the
        // time before the test sets the owner.
        seenFlag = owner && owner->IsAutomationCall();
        return face == QStringLiteral("SystemDefaultEUDCFont") ? QString() : QString();
    }
    int LinkEudcFile(const QString& face, const QString& file) override
    {
        (void)face;
        // The file name doubles as the result code: "3" makes the service return 3, which the
        // application object reports as 1006. Text that is no number gives 0, the code for
        // success.
        return file.toInt();
    }
    // Not owned, and set after construction, because the application object takes ownership of
    // these services while it is being built.
    KvApplicationObject* owner = nullptr;
    bool seenFlag = false;
};

} // namespace

TEST(ApplicationObject, IdentityGeometryAndReadOnlyMembers)
{
    // Nothing is opened in this shell, which is why ActiveDocument gives a null object below.
    AutomationShell shell;
    KvAutoObjectPtr app = shell.Application();
    EXPECT_EQ(Call(app, "Name").toString(), QStringLiteral("Kanvel"));
    std::vector<QVariant> none;
    // Member id 0 is the default member, which a script reaches by using the object as a value;
    // here it gives the same text as Name.
    EXPECT_EQ(app->Invoke(0, KvInvokeKind::Get, none).toString(), QStringLiteral("Kanvel"));
    EXPECT_EQ(Call(app, "Version").toString(), QStringLiteral("14.1.0"));
    // Path carries no closing slash, so the next check can add exactly one between the folder and
    // the program's file name.
    EXPECT_FALSE(Call(app, "Path").toString().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(Call(app, "FullName").toString().startsWith(Call(app, "Path").toString() + QLatin1Char('/')));
    EXPECT_EQ(Call(app, "Application").value<KvAutoObjectPtr>(), app);
    EXPECT_FALSE(Call(app, "ActiveDocument").value<KvAutoObjectPtr>());
    // Each of these has a getter alone. The value put is a plausible number, so the refusal comes
    // from the member and not from the argument.
    for (const char* member : {"Name", "Hwnd", "ActiveDocument", "Version"})
        EXPECT_EQ(ErrorOf([&] { Put(app, member, 1); }), kAutoErrSetNotSupported) << member;
    // Truncated toward zero.
    Put(app, "Left", 10.9);
    Put(app, "Top", 20.7);
    // Read from the frame geometry, so Left and Top place the window's outer frame, not its client
    // area.
    EXPECT_EQ(shell.frame->frameGeometry().left(), 10);
    EXPECT_EQ(shell.frame->frameGeometry().top(), 20);
    // Truncation and not rounding: 800.99 gives 800, where rounding would give 801.
    Put(app, "Width", 800.99);
    EXPECT_EQ(Call(app, "Width").toInt(), 800);
    Call(app, "SetSpecialMode", {1, 2, 3, 4, 5});
    // The fifth argument lands in the last place checked, index 4, so the five arguments are
    // stored in the order given.
    EXPECT_EQ(shell.app.m_nSpecialMode[4], 5);
    Call(app, "PeekAndPumpMessage");
}

TEST(ApplicationObject, RefusalsComeFirstAndFaceChecksAreExact)
{
    AutomationShell shell;
    auto fonts = std::make_unique<FakeFontServices>();
    // A plain pointer is kept because the next line moves the ownership away; it stays valid as
    // long as app lives.
    FakeFontServices* fake = fonts.get();
    // An application object built by hand over the same program, since the fake font services have
    // to be handed in at construction.
    auto app = std::make_shared<KvApplicationObject>(shell.app, std::move(fonts));
    // Has to come before the calls: with no owner the fake would record false for the automation
    // flag.
    fake->owner = app.get();
    KvAutoObjectPtr object = app;

    struct Case {
        const char* member;
        std::vector<QVariant> args;
        int error;
    };
    // Run with no font open, so the arguments themselves are judged. Error 0 means the call
    // succeeds. In the LinkEUDC rows the second argument is the code the fake returns: 1 to 4
    // become 1004 to 1007.
    const std::vector<Case> closed = {
        {"NewFile", {3, false}, 1002},
        {"NewFile", {0, 2}, 1002},    // the proportional flag is 0 or 1 (or True)
        {"NewFile", {-1, true}, 1002},   // the kind read as unsigned: 65535
        {"OpenFile", {ipafonts::kIpaGothic, 1.5}, 1002},
        {"OpenEUDC", {QString()}, 1002},
        {"OpenEUDC", {QStringLiteral("gaiji face")}, 1003},   // letter case counts
        {"OpenEUDC", {QStringLiteral("SystemDefaultEUDCFont")}, 1008},
        {"GetEUDCFilePath", {QStringLiteral("Nope")}, 1003},
        {"GetFontFilePath", {QString()}, 1002},
        {"GetFontFilePath", {QStringLiteral("plain")}, 1003},
        {"OpenInstalledFont", {QStringLiteral("Nope")}, 1003},
        {"LinkEUDC", {QStringLiteral("Gaiji Face"), QStringLiteral("1")}, 1004},
        {"LinkEUDC", {QStringLiteral("Gaiji Face"), QStringLiteral("2")}, 1005},
        {"LinkEUDC", {QStringLiteral("Gaiji Face"), QStringLiteral("3")}, 1006},
        {"LinkEUDC", {QStringLiteral("Gaiji Face"), QStringLiteral("4")}, 1007},
        {"LinkEUDC", {QStringLiteral("Gaiji Face"), QStringLiteral("0")}, 0},
        {"LinkEUDC", {QStringLiteral("SystemDefaultEUDCFont"), QStringLiteral("9")}, 0},
    };
    for (const Case& c : closed) {
        EXPECT_EQ(ErrorOf([&] { Call(object, c.member, c.args); }), c.error) << c.member;
        // The flag has to be down again after refused calls as well as successful ones; left set,
        // it would make a later open by the user look like one made by a script.
        EXPECT_FALSE(app->IsAutomationCall()) << c.member;
    }
    EXPECT_TRUE(fake->seenFlag) << "the look-up runs with the automation-open flag set";
    // A face with no file: nothing, and no error.
    EXPECT_FALSE(Call(object, "OpenInstalledFont", {QStringLiteral("Family Only")}).value<KvAutoObjectPtr>());

    // The hand-built object shares shell.app, so a font opened through the shell counts as open
    // for it too.
    ASSERT_NE(shell.OpenIpag(), nullptr);
    // A font is open: refused before the arguments are looked at.
    const std::vector<Case> open = {
        {"NewFile", {3, false}, 1000},
        {"OpenFile", {QString(), 1.5}, 1000},
        {"OpenEUDC", {QString()}, 1000},
        {"OpenInstalledFont", {QString()}, 1000},
        {"GetFontFilePath", {QStringLiteral("Plain")}, 0},
    };
    // The arguments of OpenFile, OpenEUDC and OpenInstalledFont are bad as well; getting 1000
    // instead of an argument error shows the order of the checks. GetFontFilePath opens nothing
    // and is not refused.
    for (const Case& c : open)
        EXPECT_EQ(ErrorOf([&] { Call(object, c.member, c.args); }), c.error) << c.member;
    EXPECT_EQ(Call(object, "GetFontFilePath", {QStringLiteral("Plain")}).toString(), ipafonts::kIpaGothic);
}

namespace {

// The application's new-font service, except that a wizard it would show is counted
// and cancelled instead.
class WizardCounter final : public KvNewFontHost {
public:
    // Installs itself as the new-font host and keeps the one it replaces, which the destructor
    // puts back. Declared after the shell in the test, it is destroyed first, while the
    // application it refers to still exists.
    explicit WizardCounter(KvNewFontHost& app) : m_app(app), m_previous(SetNewFontHost(this)) {}
    ~WizardCounter() override { SetNewFontHost(m_previous); }
    bool RunNewFontWizard(KvNewFontSettings&) override
    {
        // Returning false cancels the wizard, so no dialog waits for input and the settings stay
        // as they were.
        ++wizards;
        return false;
    }
    // Passed on to the real application, so the kind and width mode given to NewFile still reach
    // the code that makes the font.
    std::optional<KvNewFontSettings> AutomationNewFont() const override { return m_app.AutomationNewFont(); }
    int wizards = 0;

private:
    KvNewFontHost& m_app;
    KvNewFontHost* m_previous;
};

} // namespace

// NewFile makes the font of the kind and width mode it is given, without the wizard.
TEST(ApplicationObject, NewFileMakesTheKindAndWidthModeItIsGiven)
{
    // The templates are taken from the build folder. The setting is shared by the whole process,
    // so the test clears it at its end.
    SetProgramFolderForTemplates(testenv::BinaryDir());
    struct Case {
        // Variants, because scripts may pass the proportional flag as a boolean or as a number,
        // and both forms are tried.
        QVariant kind, proportional;
        int32_t fontKind;
        int32_t fixedWidth;
    };
    // The flag is inverted on its way into the document: proportional true, 1 or -1 gives a fixed
    // width of 0, and false or 0 gives 1.
    const std::vector<Case> cases = {
        {1, true, kFontKindWestern, 0},
        {0, false, kFontKindJapanese, 1},
        {2, 1, kFontKindSymbol, 0},
        {1, -1, kFontKindWestern, 0},   // True as a number
        {0, 0, kFontKindJapanese, 1},
    };
    // A new shell for each case, since NewFile is refused with 1000 while a font is open.
    for (const Case& c : cases) {
        AutomationShell shell;
        WizardCounter wizard(shell.app.NewFontHost());
        const QString what = c.kind.toString() + QLatin1Char(',') + c.proportional.toString();
        KvAutoObjectPtr made;
        EXPECT_EQ(ErrorOf([&] { made = Call(shell.Application(), "NewFile", {c.kind, c.proportional}).value<KvAutoObjectPtr>(); }), 0)
            << what.toStdString();
        // Checked before the New below, which does go to the wizard and raises the count to 1.
        EXPECT_EQ(wizard.wizards, 0) << what.toStdString();
        ASSERT_NE(shell.frame->m_pOutlineDoc, nullptr) << what.toStdString();
        EXPECT_EQ(made, shell.Document());
        EXPECT_EQ(shell.frame->m_pOutlineDoc->m_nFontKind, c.fontKind) << what.toStdString();
        EXPECT_EQ(shell.frame->m_pOutlineDoc->m_bFixedWidth, c.fixedWidth) << what.toStdString();
        EXPECT_TRUE(shell.frame->m_pOutlineDoc->m_bOpenedByAutomation);
        EXPECT_FALSE(shell.app.m_bNewFileRequest);
        // A New of the window's own asks the wizard again.
        shell.app.DocManager().CloseAllDocuments();
        // If the kind and width of the script's request were still held, this New would make a
        // font from them and the count would stay 0.
        shell.app.OnFileNew();
        EXPECT_EQ(wizard.wizards, 1) << what.toStdString();
    }
    SetProgramFolderForTemplates(QString());
}

// Each member that gives an object gives the script the very object it already has,
// in both languages: VBScript's Is and JScript's === hold.
TEST(ApplicationObject, MembersGiveTheSameObjectInBothLanguages)
{
    struct Case {
        const char* language;
        // A maker function and not an engine, so each run starts with an engine of its own.
        std::unique_ptr<KvScriptEngine> (*engine)();
        QString text;
    };
    const QString font = ipafonts::kIpaGothic;
    // Each failed comparison adds its letter to n, and the script raises an error carrying the
    // letters at the end, so one run names all the failures. The "x" comparison is the opposite
    // check: two different objects must not compare as the same.
    const Case cases[] = {
        {"VBScript", MakeVBScriptEngine, QStringLiteral(
             "Sub Main\n"
             "  Dim d, n\n"
             "  If Not Application.Application Is Application Then n = n & \"a\"\n"
             "  If Not Application.Parent Is Application.Application Then n = n & \"p\"\n"
             "  Set d = Application.OpenFile(\"%1\", 0)\n"
             "  If Not d Is Application.ActiveDocument Then n = n & \"o\"\n"
             "  If Not Application.ActiveDocument Is Application.ActiveDocument Then n = n & \"d\"\n"
             "  If Not d.Application Is Application Or Not d.Parent Is Application Then n = n & \"r\"\n"
             "  If Application Is d Then n = n & \"x\"\n"
             "  If n <> \"\" Then Err.Raise 5, \"identity\", n\n"
             "End Sub\n").arg(font)},
        {"JScript", MakeJScriptEngine, QStringLiteral(
             "function Main() {\n"
             "  var n = '';\n"
             "  if (Application.Application !== Application) n += 'a';\n"
             "  if (Application.Parent !== Application.Application) n += 'p';\n"
             "  var d = Application.OpenFile('%1', 0);\n"
             "  if (d !== Application.ActiveDocument) n += 'o';\n"
             "  if (Application.ActiveDocument !== Application.ActiveDocument) n += 'd';\n"
             "  if (d.Application !== Application || d.Parent !== Application) n += 'r';\n"
             "  if (Application === d) n += 'x';\n"
             "  if (n != '') throw new Error(n);\n"
             "}\n").arg(font)},
    };
    for (const Case& c : cases) {
        AutomationShell shell;
        const KvScriptError error = RunScriptText(c.engine(), c.text, shell.Application());
        // The number -1 stands for a script that ran without error; otherwise the description
        // holds the letters collected.
        EXPECT_EQ(error.number, -1) << c.language << ": " << error.description.toStdString();
        // An open document proves that Main really ran, as a script that did nothing would also
        // end without error.
        EXPECT_NE(shell.frame->m_pOutlineDoc, nullptr) << c.language;
    }
}

TEST(ApplicationObject, OpenFileTakesACollectionMemberByNameOrIndexAndRefusesCff)
{
    KV_REQUIRE(QFile::exists(kZenHei)) << "fonts-wqy-zenhei is not installed";
    KV_REQUIRE(QFile::exists(kNotoCjk)) << "fonts-noto-cjk is not installed";
    struct Case {
        // The variant's type selects the look-up: text is matched against the members' names, a
        // number is a zero-based index. A short and an int are both tried.
        QVariant option;
        int member;   // -1: the open fails (1001)
    };
    const std::vector<Case> cases = {
        // The collection has no Japanese name record: its first Windows one names it.
        {QStringLiteral("文泉驛等寬正黑"), 1},
        {QStringLiteral("文泉驛點陣正黑"), 2},
        {QVariant::fromValue<short>(2), 2},
        {QVariant(1), 1},
        {QVariant(7), 0},   // past the last member: the first
        {QString(), -1},    // no member of that name
    };
    for (const Case& c : cases) {
        AutomationShell shell;
        KvAutoObjectPtr app = shell.Application();
        // The check on doc runs just when the call returns normally; a refused open leaves the
        // lambda early and shows in the error number alone.
        const int error = ErrorOf([&] {
            KvAutoObjectPtr doc = Call(app, "OpenFile", {kZenHei, c.option}).value<KvAutoObjectPtr>();
            EXPECT_TRUE(doc);
        });
        EXPECT_EQ(error, c.member < 0 ? 1001 : 0) << c.option.toString().toStdString() << shell.host.Texts().join(QStringLiteral(" / ")).toStdString();
        if (c.member >= 0) {
            ASSERT_NE(shell.frame->m_pOutlineDoc, nullptr);
            // The name and the index have to agree on the member: 文泉驛點陣正黑 and the number 2 both
            // choose 2, while 7 falls back to 0.
            EXPECT_EQ(shell.frame->m_pOutlineDoc->m_nChosenFont, c.member) << c.option.toString().toStdString();
            EXPECT_TRUE(shell.frame->m_pOutlineDoc->m_bOpenedByAutomation);
        }
        EXPECT_FALSE(shell.Application()->IsAutomationCall());
    }
    AutomationShell shell;
    // Index 0 is a valid member, so the refusal is due to the kind of font and not to the option.
    EXPECT_EQ(ErrorOf([&] { Call(shell.Application(), "OpenFile", {kNotoCjk, 0}); }), 1001);
    EXPECT_EQ(shell.frame->m_pOutlineDoc, nullptr);
    EXPECT_FALSE(shell.host.m_messages.empty()) << "the open reports its own refusal";
}

TEST(ApplicationObject, LinkEudcMakesTheGaijiFontTheFacesFallback)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/fc-match"))) << "fontconfig's tools are missing";
    AutomationShell shell;
    // fc-match and fc-cache, run as children, see the program's fragment.
    eudcfixture::FragmentConfiguration configuration;
    SetProgramFolderForTemplates(testenv::BinaryDir());   // the built gaiji templates
    KvAutoObjectPtr app = shell.Application();
    // The spaces in the folder and file name check that the path survives being written to the
    // font configuration and read back.
    const QString gaiji = testenv::HomeDir() + QStringLiteral("/gaiji files/ipa eudc.tte");
    // Just the folder is made. The file must not exist yet, because the successful link below is
    // expected to create it.
    QDir().mkpath(QFileInfo(gaiji).absolutePath());
    // Three outcomes in turn: a relative path gives 1004, an existing file that is no gaiji font
    // gives 1005, and an absolute path with no file yet is accepted.
    EXPECT_EQ(ErrorOf([&] { Call(app, "LinkEUDC", {QStringLiteral("IPAGothic"), QStringLiteral("relative.tte")}); }), 1004);
    EXPECT_EQ(ErrorOf([&] { Call(app, "LinkEUDC", {QStringLiteral("IPAGothic"), kNotoCjk}); }), 1005);
    EXPECT_EQ(ErrorOf([&] { Call(app, "LinkEUDC", {QStringLiteral("IPAGothic"), gaiji}); }), 0);
    ASSERT_TRUE(QFile::exists(gaiji)) << "a new gaiji file comes from the template";
    EXPECT_EQ(Call(app, "GetEUDCFilePath", {QStringLiteral("IPAGothic")}).toString(), gaiji);
    // The link belongs to one face: the proportional sister face stays without one.
    EXPECT_EQ(Call(app, "GetEUDCFilePath", {QStringLiteral("IPAPGothic")}).toString(), QString());

    // The desktop sees the link: fc-match lists the gaiji font's family right after the
    // face's own, once the font cache has been refreshed behind the call.
    WaitForEudcCacheRefresh();
    // The sorted list of all matches is asked for, because the fallback order matters here and not
    // just the best match.
    const QString out = eudcfixture::RunTool(QStringLiteral("fc-match"), {QStringLiteral("-s"), QStringLiteral("-a"),
                                                                          QStringLiteral("IPAGothic"), QStringLiteral("family")});
    QStringList families;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        // Neighbouring repeats are folded, as several fonts of one family give the same line: A,
        // A, B becomes A, B, and index 1 is then the second family.
        if (families.isEmpty() || families.last() != line)
            families << line;
    }
    // Stops the test here when fc-match gave too little, since the next lines read the first two
    // entries.
    ASSERT_GE(families.size(), 2) << out.toStdString();
    EXPECT_TRUE(families[0].contains(QStringLiteral("IPAGothic"))) << out.toStdString();
    EXPECT_EQ(families[1], EudcFamilyForFile(gaiji)) << families.mid(0, 4).join(u'|').toStdString();

    // OpenEUDC opens the linked file as the gaiji font.
    KvAutoObjectPtr doc = Call(app, "OpenEUDC", {QStringLiteral("IPAGothic")}).value<KvAutoObjectPtr>();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(shell.frame->IsEudcMode());
    EXPECT_EQ(Call(doc, "GetNoRegisteredEUDCCode").toInt(), 0xF040);
    EXPECT_EQ(ErrorOf([&] { Put(doc, "Width", 100); }), 2005);
    // A gaiji font is not saved elsewhere silently: refused, nothing written.
    const QString elsewhere = testenv::MakeTempDir() + QStringLiteral("/copy.tte");
    EXPECT_EQ(ErrorOf([&] { Call(doc, "SaveAs", {elsewhere}); }), kAutoErrEudcSaveAs);
    EXPECT_FALSE(QFile::exists(elsewhere));
    // The gaiji document is still open, so even the face that opened a moment ago is refused.
    EXPECT_EQ(ErrorOf([&] { Call(app, "OpenEUDC", {QStringLiteral("IPAGothic")}); }), 1000);

    // Unlinked: the fallback goes with the link.
    EXPECT_EQ(ErrorOf([&] { Call(app, "LinkEUDC", {QStringLiteral("IPAGothic"), QString()}); }), 0);
    // An empty file name removes the link, and the look-up is back to an empty path as for a face
    // never linked.
    EXPECT_EQ(Call(app, "GetEUDCFilePath", {QStringLiteral("IPAGothic")}).toString(), QString());
    SetProgramFolderForTemplates(QString());
}

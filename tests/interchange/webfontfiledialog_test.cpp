// The web-font export's file dialog: its rules (base path, the Unicode text, the
// proposed name, the checks before it closes, the kept check boxes), the dialog on
// the offscreen platform, and the command that shows it and runs the export.

#include "fakehost.h"
#include "interchange/webfontfiledialog.h"
#include "platform/settingsstore.h"
#include "testenv.h"
#include "webfonttestutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Makes an empty file, since the overwrite check needs only its existence. The assertion leaves
// this helper alone, not the calling test.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The values are placed by position, in the order of the members of WebFontDialogFlags. All are
// bool, so a changed order there would still compile and switch the wrong outputs.
WebFontDialogFlags Flags(bool woff, bool eot, bool svg, bool trueType, bool html)
{
    return {woff, eot, svg, trueType, html};
}

// Called before a test that depends on missing values and again at its end, so that stored check
// boxes do not carry over to another test.
void ClearSettings()
{
    RegDeleteSection(kWebFontDialogSection);
}

} // namespace

// The comparison ignores case and removes one extension only: a.b.woff becomes a.b. An unknown one
// such as .txt is part of the name, and a dot in a folder name is left alone.
TEST(WebFontFileRules, BasePathDropsOnlyTheExportsOwnExtensions)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/d/abc.woff", "/d/abc"}, {"/d/abc.HTML", "/d/abc"}, {"/d/abc.svgz", "/d/abc"}, {"/d/abc.Ttf", "/d/abc"},
        {"/d/abc.eot", "/d/abc"},  {"/d/abc.htm", "/d/abc"},  {"/d/abc.svg", "/d/abc"},  {"/d/abc.txt", "/d/abc.txt"},
        {"/d/abc", "/d/abc"},      {"/d.x/abc", "/d.x/abc"},  {"/d/a.b.woff", "/d/a.b"},
    };
    for (const auto& [chosen, base] : cases)
        EXPECT_EQ(WebFontBasePath(QString::fromUtf8(chosen)), QString::fromUtf8(base)) << chosen;
}

// The text is read as strtoul does with base 16: leading blanks, a sign and 0x are accepted, and
// reading stops at the first other character. So 3042zz gives 0x3042 and U+3042 gives 0. -1 wraps
// round to 0xFFFFFFFF, and a number that is too long ends at that same value. No error is reported
// here; the range check comes later.
TEST(WebFontFileRules, UnicodeTextReadAsHexadecimal)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"3042", 0x3042},          {"0x3042", 0x3042},  {" 3042", 0x3042},      {"\t0X3042", 0x3042},
        {"3042zz", 0x3042},        {"U+3042", 0},       {"0", 0},               {"", 0},
        {"x", 0},                  {"0x", 0},           {"20b9f", 0x20B9F},     {"-1", 0xFFFFFFFF},
        {"+41", 0x41},             {"110000", 0x110000}, {"123456789abcdef01", 0xFFFFFFFF},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseHexCodeText(QString::fromUtf8(text)), value) << text;
}

// Blanks are dropped, characters such as the slash, colon and asterisk become underscores, and the
// code follows in small hexadecimal digits. With the first argument true, the font's name is
// ignored and EUDC stands in its place.
TEST(WebFontFileRules, ProposedFileName)
{
    EXPECT_EQ(WebFontDefaultFileName(false, QStringLiteral("My Font/Regular"), 0x3042), QStringLiteral("MyFont_Regular_3042"));
    EXPECT_EQ(WebFontDefaultFileName(true, QStringLiteral("Whatever"), 0xE000), QStringLiteral("EUDC_e000"));
    EXPECT_EQ(WebFontDefaultFileName(false, QStringLiteral("a:b*c"), 0x20B9F), QStringLiteral("a_b_c_20b9f"));
}

// Goes through the three checks: at least one font format, a usable code, and consent to
// overwrite. A refusal shows exactly one message, and success fills in the code.
TEST(WebFontFileRules, ChecksBeforeTheDialogCloses)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("webfontrules"));
    const QString chosen = dir + QStringLiteral("/abc.woff");
    uint32_t code = 0;
    {
        // The sample page alone is not a web font.
        FakeHost host;
        EXPECT_FALSE(ValidateWebFontChoice(Flags(false, false, false, false, true), chosen, QStringLiteral("3042"), code));
        EXPECT_EQ(host.Texts(), QStringList{kMsgNoWebFontChosen});
    }
    {
        FakeHost host;
        // The chosen name ends in .woff although only SVG is asked for. The check boxes decide the
        // outputs; the name gives just the base path.
        EXPECT_TRUE(ValidateWebFontChoice(Flags(false, false, true, false, false), chosen, QStringLiteral("0x3042"), code));
        EXPECT_EQ(code, 0x3042u);
        EXPECT_TRUE(host.m_messages.empty());
    }
    // Existing files: one question however many exist, only for chosen outputs; an
    // existing .svgz never counts.
    Touch(dir + QStringLiteral("/abc.woff"));
    Touch(dir + QStringLiteral("/abc.ttf"));
    Touch(dir + QStringLiteral("/abc.svgz"));
    {
        FakeHost host;
        host.Answer(KvHost::IdNo);
        // Two chosen outputs exist, .woff and .ttf, yet a single question is expected. Answering
        // No makes the check fail, which keeps the dialog open.
        EXPECT_FALSE(ValidateWebFontChoice(Flags(true, false, false, true, false), chosen, QStringLiteral("41"), code));
        EXPECT_EQ(host.Texts(), QStringList{kMsgWebFontOverwrite});
        EXPECT_EQ(host.m_messages[0].buttons, KvHost::Buttons::YesNo);
    }
    {
        FakeHost host;
        host.Answer(KvHost::IdYes);
        EXPECT_TRUE(ValidateWebFontChoice(Flags(true, true, true, true, true), chosen, QStringLiteral("41"), code));
        EXPECT_EQ(host.Texts(), QStringList{kMsgWebFontOverwrite});
    }
    {
        FakeHost host;
        // The same files are on disk, but WOFF and TrueType are not chosen. SVG is chosen and only
        // abc.svgz exists, so no question comes.
        EXPECT_TRUE(ValidateWebFontChoice(Flags(false, true, true, false, true), chosen, QStringLiteral("41"), code));
        EXPECT_TRUE(host.m_messages.empty());
    }
    // Values no font can map.
    for (const char* text : {"U+3042", "0", "", "d800", "DFFF", "ffff", "110000", "-1", "fffffffff"}) {
        // EOT is the chosen output and no abc.eot exists, so the message about the code is the
        // only one that can appear. The nine-digit text overflows and is refused like -1.
        FakeHost host;
        EXPECT_FALSE(ValidateWebFontChoice(Flags(false, true, false, false, false), chosen, QString::fromUtf8(text), code))
            << text;
        EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("Unicodeの入力が不適当です。")}) << text;
    }
}

TEST(WebFontFileRules, CheckBoxesKeptInTheSettings)
{
    ClearSettings();
    const WebFontDialogFlags missing = LoadWebFontDialogFlags();
    // With nothing stored, every box counts as checked; this is what a first use of the dialog
    // shows.
    EXPECT_TRUE(missing.woff && missing.eot && missing.svg && missing.trueType && missing.sampleHtml);
    SaveWebFontDialogFlags(Flags(false, true, false, true, false));
    const WebFontDialogFlags read = LoadWebFontDialogFlags();
    EXPECT_FALSE(read.woff);
    EXPECT_TRUE(read.eot);
    EXPECT_FALSE(read.svg);
    EXPECT_TRUE(read.trueType);
    EXPECT_FALSE(read.sampleHtml);
    // Starts from a value other than 0 or 1, so that the 0 expected below can only come from the
    // settings.
    uint32_t value = 7;
    EXPECT_TRUE(RegReadDWORD(kWebFontDialogSection, QStringLiteral("SampleHTML"), value));
    EXPECT_EQ(value, 0u);
    ClearSettings();
}

// Takes one dialog through two refusals and a final success. The same object is used throughout,
// so each step depends on the entries left by the one before.
TEST(WebFontFileDialog, ControlsStartFromTheMembersAndRefuseBadChoices)
{
    FakeHost host;
    const QString dir = testenv::MakeTempDir(QStringLiteral("webfontdialog"));
    CWebFontFileDialog dialog(QStringLiteral("abc"), nullptr, dir);
    // The members are set after construction and before show(), and the controls must start from
    // them. Those not set here, EOT and TrueType, are expected to be off.
    dialog.m_bWoff = true;
    dialog.m_bSvg = true;
    dialog.m_bSampleHtml = true;
    dialog.m_nCode = 0x3042;
    dialog.show();
    QApplication::processEvents();
    // The controls are found by their numbers, used as object names: 1351 WOFF, 1352 EOT, 1353
    // TrueType, 1354 SVG, 1355 sample page. TrueType comes before SVG here, unlike in Flags().
    auto box = [&](int id) { return dialog.findChild<QCheckBox*>(QString::number(id)); };
    auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
    ASSERT_TRUE(box(1351) && box(1352) && box(1353) && box(1354) && box(1355) && code);
    EXPECT_EQ(box(1351)->text(), QStringLiteral("WOFF(&W)"));
    EXPECT_EQ(box(1355)->text(), QStringLiteral("サンプルHTML(&L)"));
    EXPECT_TRUE(box(1351)->isChecked());
    EXPECT_FALSE(box(1352)->isChecked());
    EXPECT_FALSE(box(1353)->isChecked());
    EXPECT_TRUE(box(1354)->isChecked());
    EXPECT_TRUE(box(1355)->isChecked());
    EXPECT_EQ(code->text(), QStringLiteral("3042"));
    // The added controls and the name field are widgets inside Qt's own dialog; a native one would
    // have no such children to find.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));

    // Saves a picture of the dialog only when this environment variable names a file; an ordinary
    // run skips it.
    if (const QByteArray shot = qgetenv("KANVEL_WEBFONT_DIALOG_PNG"); !shot.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(shot));

    // Nothing but the page: refused, the dialog stays open with its entries.
    box(1351)->setChecked(false);
    box(1354)->setChecked(false);
    // The name typed over the one proposed.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("abc.woff"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(host.Texts(), QStringList{kMsgNoWebFontChosen});
    EXPECT_TRUE(box(1355)->isChecked());

    // A Unicode value that is not one.
    host.m_messages.clear();
    // TrueType is switched on first, since otherwise the check for a chosen format would refuse
    // again and the code would not be reached.
    box(1353)->setChecked(true);
    code->setText(QStringLiteral("U+3042"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("Unicodeの入力が不適当です。")});

    // A good choice closes it; the members hold the final state.
    host.m_messages.clear();
    code->setText(QStringLiteral(" 20b9f"));
    dialog.accept();
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Compared as std::string so that a failure prints both paths as readable text.
    EXPECT_EQ(dialog.ChosenPath().toStdString(), (dir + QStringLiteral("/abc.woff")).toStdString());
    EXPECT_FALSE(dialog.m_bWoff);
    EXPECT_TRUE(dialog.m_bTrueType);
    EXPECT_TRUE(dialog.m_bSampleHtml);
    EXPECT_EQ(dialog.m_nCode, 0x20B9Fu);
}

// Runs the command twice against the same settings: first cancelled, which must leave them as they
// were, then accepted, which must store the boxes and write the files.
TEST(WebFontCommand, OkKeepsTheBoxesAndExportsCancelChangesNothing)
{
    FakeHost host;
    ClearSettings();
    // Only SVG is stored, as off. The other boxes have no value and so start checked.
    RegWriteDWORD(kWebFontDialogSection, QStringLiteral("SVG"), 0);
    const auto source = webfonttest::SourceDocument(1024, 880, 144);
    source->m_strNames[kNamePostScript] = QStringLiteral("Sample Font");
    const WebFontGlyph glyph{webfonttest::SampleGlyph(), 1000, 0x3042};
    const QString dir = testenv::MakeTempDir(QStringLiteral("webfontcommand"));

    // Cancel: nothing written, not even the settings.
    QString proposed;
    // RunWebFontCommand does not return until its dialog closes, so the dialog is operated from a
    // timer queued beforehand, which fires once the dialog's own event loop runs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CWebFontFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    EXPECT_FALSE(RunWebFontCommand(*source, glyph, false));
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("SampleFont_3042"));
    uint32_t value = 9;
    // WOFF had no stored value before the command. Still finding none shows that cancelling did
    // not save the boxes.
    EXPECT_FALSE(RegReadDWORD(kWebFontDialogSection, QStringLiteral("WOFF"), value));

    // OK: the boxes as the settings kept them (SVG off), EOT turned off by the user.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CWebFontFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("1354"))->isChecked());
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("1000"))->text(), QStringLiteral("3042"));
        dialog->findChild<QCheckBox*>(QStringLiteral("1352"))->setChecked(false);
        // The capital extension is removed to give the base path, and the exporter adds its own,
        // so the page is written as out.html.
        dialog->selectFile(dir + QStringLiteral("/out.HTML"));
        dialog->accept();
    });
    EXPECT_TRUE(RunWebFontCommand(*source, glyph, false));
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();
    QStringList files = QDir(dir).entryList(QDir::Files);
    files.sort();
    // The three boxes left on give exactly these files: SVG was off through the settings and EOT
    // through the click.
    EXPECT_EQ(files, (QStringList{QStringLiteral("out.html"), QStringLiteral("out.ttf"), QStringLiteral("out.woff")}));
    // After OK the boxes are stored as the user left them, both the one switched off and those
    // never stored before.
    EXPECT_TRUE(RegReadDWORD(kWebFontDialogSection, QStringLiteral("EOT"), value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(RegReadDWORD(kWebFontDialogSection, QStringLiteral("WOFF"), value));
    EXPECT_EQ(value, 1u);
    ClearSettings();
}

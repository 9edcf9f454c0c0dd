// The new-font wizard: its checks as plain functions, the wizard driven offscreen
// through every page with its refusals, and a font made from its answers.

#include "fakehost.h"
#include "fontwritechecks.h"
#include "testenv.h"

#include "commands/newfontwizard.h"
#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "require.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace kvnewfont;

namespace {

// Looks a control up by its number: the object name is the decimal id, and the widget type is part
// of the search. A miss is reported by EXPECT, which doesn't stop the test, so callers that use
// the result directly would then go through a null pointer.
template <typename T>
T* Control(QWidget& page, int id)
{
    T* widget = page.findChild<T*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

// The kind, width and name pages each have a label under this same id, so the search has to start
// at one page and not at the whole sheet.
QString Description(QWidget& page)
{
    return Control<QLabel>(page, kIdcDescription)->text();
}

// ---- the checks ------------------------------------------------------------------

TEST(NewFontWizardLogic, EmPresetsAndMetricRanges)
{
    // Each row is ascent, then descent, and the two add up to the em size of the choice: 220 + 36
    // = 256 for choice 0, doubling with each step up to 3520 + 576 = 4096 for choice 4.
    const int presets[5][2] = {{220, 36}, {440, 72}, {880, 144}, {1760, 288}, {3520, 576}};
    for (int choice = 0; choice < 5; ++choice) {
        const auto preset = NewFontEmPreset(choice);
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->ascent, presets[choice][0]);
        EXPECT_EQ(preset->descent, presets[choice][1]);
    }
    // One past the last choice gives an empty result, not the nearest preset.
    EXPECT_FALSE(NewFontEmPreset(5));

    const QString range = QStringLiteral("%1 から %2 までの整数を入力してください。");
    const QString number = QStringLiteral("正の整数を入力してください。");
    // Choice 3 is an em of 2048: the ascent may run from half the em to the em, 1024 to 2048, and
    // the descent from 0 to 1024. With "1024" and "1025" the ascent passes at its lower end, so
    // the refusal falls on the descent. The two need not add up to the em: 256 and 128 pass for an
    // em of 256. A negative number and one too big for an int are refused as no number, not as out
    // of range.
    const struct {
        int em;
        const char* ascent;
        const char* descent;
        std::optional<KvWizardRefusal> refusal;
    } cases[] = {
        {3, "1760", "288", std::nullopt},
        {3, "1000", "288", KvWizardRefusal{range.arg(1024).arg(2048), kIdcAscent}},
        {3, "2049", "0", KvWizardRefusal{range.arg(1024).arg(2048), kIdcAscent}},
        {3, "1024", "1025", KvWizardRefusal{range.arg(0).arg(1024), kIdcDescent}},
        {0, " 256 ", "128", std::nullopt},
        {2, "abc", "144", KvWizardRefusal{number, kIdcAscent}},
        {2, "-880", "144", KvWizardRefusal{number, kIdcAscent}},
        {2, "880", "", KvWizardRefusal{number, kIdcDescent}},
        {2, "99999999999", "144", KvWizardRefusal{number, kIdcAscent}},
    };
    for (const auto& c : cases) {
        // Both start at -1, which no accepted case expects, so the ascent compared below must have
        // been written by the check itself.
        int ascent = -1;
        int descent = -1;
        const auto refusal = CheckNewFontMetrics({c.em, QString::fromUtf8(c.ascent), QString::fromUtf8(c.descent)},
                                                 ascent, descent);
        EXPECT_EQ(refusal, c.refusal) << c.ascent << " " << c.descent;
        // The numbers are looked at for accepted input alone; what a refusal leaves in them is not
        // laid down here.
        if (!c.refusal) {
            EXPECT_EQ(ascent, QString::fromUtf8(c.ascent).trimmed().toInt());
        }
    }
}

TEST(NewFontWizardLogic, NameChecksInOrder)
{
    // Passes every check as it stands. The cases below change a copy of it, so a refusal can come
    // from nothing but the change.
    const KvNewFontNames good{QStringLiteral("新書体"), QStringLiteral("Kanvel"), QStringLiteral("著作権者"),
                              QStringLiteral("Copyright"), QStringLiteral("Version 1.00")};
    const struct {
        const char* what;
        bool japanese;
        std::function<void(KvNewFontNames&)> change;
        int textId;   // 0: accepted
        int field;
    } cases[] = {
        {"all good", true, [](KvNewFontNames&) {}, 0, 0},
        {"two kanji pass", true, [](KvNewFontNames& n) { n.faceNameJa = QStringLiteral("漢字"); }, 0, 0},
        {"one kanji", true, [](KvNewFontNames& n) { n.faceNameJa = QStringLiteral("漢"); }, 10142, kIdcFaceNameJa},
        {"16 kanji", true, [](KvNewFontNames& n) { n.faceNameJa = QString(16, QChar(0x6F22)); }, 10147,
         kIdcFaceNameJa},
        {"not in code page 932", true, [](KvNewFontNames& n) { n.faceNameJa = QStringLiteral("書体😀"); }, 10161,
         kIdcFaceNameJa},
        {"English name not ASCII", true, [](KvNewFontNames& n) { n.faceNameEn = QStringLiteral("Kanvelｱ"); }, 10139,
         kIdcFaceNameEn},
        {"English copyright not ASCII", true,
         [](KvNewFontNames& n) { n.copyrightEn = QStringLiteral("©"); }, 10140, kIdcCopyrightEn},
        {"version not ASCII", true, [](KvNewFontNames& n) { n.version = QStringLiteral("版1"); }, 10141, kIdcVersion},
        {"ASCII before length", true,
         [](KvNewFontNames& n) {
             // Two faults at once: the one-kanji name alone would give text 10142. Getting 10141
             // for the version shows that the ASCII checks of all fields run before any length
             // check.
             n.faceNameJa = QStringLiteral("漢");
             n.version = QStringLiteral("版");
         },
         10141, kIdcVersion},
        {"English name short after trimming", true,
         [](KvNewFontNames& n) { n.faceNameEn = QStringLiteral("Abc   "); }, 10143, kIdcFaceNameEn},
        {"Japanese copyright empty", true, [](KvNewFontNames& n) { n.copyrightJa = QStringLiteral("  "); }, 10146,
         kIdcCopyrightJa},
        {"Japanese copyright too long", true,
         [](KvNewFontNames& n) { n.copyrightJa = QString(129, QChar(0x6F22)); }, 10162, kIdcCopyrightJa},
        {"English copyright empty", true, [](KvNewFontNames& n) { n.copyrightEn.clear(); }, 10146, kIdcCopyrightEn},
        {"version empty", true, [](KvNewFontNames& n) { n.version = QStringLiteral(" "); }, 10148, kIdcVersion},
        {"Western font skips Japanese texts", false,
         [](KvNewFontNames& n) {
             n.faceNameJa.clear();
             n.copyrightJa.clear();
         },
         0, 0},
    };
    for (const auto& c : cases) {
        // The check takes the names by reference and trims them in place, so each case needs its
        // own copy or the next one would start from altered names.
        KvNewFontNames names = good;
        c.change(names);
        const auto refusal = CheckNewFontNames(names, c.japanese);
        if (c.textId == 0) {
            EXPECT_FALSE(refusal) << c.what << ": " << refusal->message.toStdString();
        } else {
            // ASSERT and not EXPECT, because the next line reads the refusal and an empty optional
            // must not be dereferenced.
            ASSERT_TRUE(refusal) << c.what;
            EXPECT_EQ(*refusal, (KvWizardRefusal{NewFontWizardText(c.textId), c.field})) << c.what;
        }
    }

    // A machine-dependent character is quoted; trailing full-width spaces stay.
    KvNewFontNames circled = good;
    // Code page 932 can encode this character, so the encoding check would let it through. It has
    // a refusal of its own, with the character put into the message.
    circled.faceNameJa = QStringLiteral("書体①");
    const auto refusal = CheckNewFontNames(circled, true);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QStringLiteral("機種依存文字「①」は入力できません。"));
    EXPECT_EQ(refusal->field, kIdcFaceNameJa);
    KvNewFontNames spaces = good;
    // Ends in a full-width space followed by an ASCII one, and just the ASCII one is cut off.
    // QString::trimmed() counts both as white space and would remove the two, so it can't stand in
    // for the trimming done here.
    spaces.faceNameJa = QStringLiteral("新書体　 ");
    spaces.faceNameEn = QStringLiteral("Kanvel  ");
    EXPECT_FALSE(CheckNewFontNames(spaces, true));
    EXPECT_EQ(spaces.faceNameJa, QStringLiteral("新書体　"));
    EXPECT_EQ(spaces.faceNameEn, QStringLiteral("Kanvel"));
}

TEST(NewFontWizardLogic, AnswersRoundTripTheSettings)
{
    KvNewFontSettings settings = KvNewFontSettings::WizardPreset();
    settings.rightsHolderEn = QStringLiteral("Someone");
    KvNewFontAnswers answers = KvNewFontAnswers::FromSettings(settings);
    EXPECT_EQ(answers.fontKind, 0);
    EXPECT_EQ(answers.emChoice, 2);
    EXPECT_EQ(answers.ascent, 880);
    EXPECT_EQ(answers.names.faceNameJa, QStringLiteral("書体名未設定"));
    EXPECT_EQ(answers.names.copyrightEn, QStringLiteral("Someone"));
    answers.fontKind = 2;
    answers.widthKind = 1;
    answers.emChoice = 4;
    // A fresh settings object, so the kind, width and em choice found in it afterwards have come
    // through ApplyTo. Choice 4 must read back as 256 doubled four times, 4096.
    KvNewFontSettings out;
    answers.ApplyTo(out);
    EXPECT_EQ(out.fontKind, 2);
    EXPECT_EQ(out.widthKind, 1);
    EXPECT_EQ(NewFontUnitsPerEm(out.emChoice), 4096);
    EXPECT_EQ(out.origin, KvNewFontOrigin::Wizard);
}

// ---- the wizard ---------------------------------------------------------------------

struct DrivenWizard {
    // Declared before the sheet, so it is built first and destroyed last and is there for the
    // sheet's whole life. The sheet isn't handed the host, yet its refusals arrive in m_messages.
    FakeHost host;
    CNewFontSheet sheet{QString(), nullptr, 0};

    explicit DrivenWizard(const KvNewFontSettings& presets)
    {
        // The answers go in before show(), because QWizard prepares its start page when it is
        // first shown and the pages take their first values from here.
        sheet.m_answers = KvNewFontAnswers::FromSettings(presets);
        sheet.show();
        QApplication::processEvents();
    }
    // click() does nothing on a disabled button, and a refused page stays where it is. Check
    // currentId() after a step instead of taking the move for granted.
    void Next() { sheet.button(QWizard::NextButton)->click(); }
    // The sheet's way back is a custom button, not QWizard's own BackButton, so that its page
    // checks can be exercised in this direction too.
    void Back() { sheet.button(QWizard::CustomButton1)->click(); }
    // The list isn't emptied by a step that succeeds, so an old refusal can still be the last
    // message. Pair this with a check of the page or of the message count.
    QString LastMessage() const { return host.m_messages.empty() ? QString() : host.m_messages.back().text; }
};

TEST(NewFontWizard, WesternFontThroughEveryPageWithRefusals)
{
    KvNewFontSettings presets = KvNewFontSettings::WizardPreset();
    DrivenWizard w(presets);
    CNewFontSheet& sheet = w.sheet;

    // Kind page: Next only; the Japanese kind is preset, the IVS box enabled.
    ASSERT_EQ(sheet.currentId(), 0);
    QWidget& kind = sheet.KindPage();
    EXPECT_EQ(sheet.KindPage().title(), QStringLiteral("フォント種類の選択"));
    EXPECT_FALSE(sheet.button(QWizard::CustomButton1)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(kind, kIdcKindJapanese)->isChecked());
    EXPECT_EQ(Description(kind), NewFontWizardText(10029));
    // Has to be ticked while the Japanese kind is chosen, since the Western kind disables the box.
    // The tick outlives that and comes out as addIvs in the answers at the end.
    Control<QCheckBox>(kind, kIdcAddIvs)->setChecked(true);
    Control<QRadioButton>(kind, kIdcKindSymbol)->click();
    EXPECT_EQ(Description(kind), NewFontWizardText(10031));
    Control<QRadioButton>(kind, kIdcKindWestern)->click();
    EXPECT_EQ(Description(kind), NewFontWizardText(10030));
    EXPECT_FALSE(Control<QCheckBox>(kind, kIdcAddIvs)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(kind, kIdcAddIvs)->isChecked());   // disabled, value kept
    w.Next();

    // Width page.
    ASSERT_EQ(sheet.currentId(), 1);
    QWidget& width = sheet.WidthPage();
    EXPECT_TRUE(sheet.button(QWizard::CustomButton1)->isEnabled());
    EXPECT_EQ(Description(width), NewFontWizardText(10032));
    Control<QRadioButton>(width, kIdcFixedWidth)->click();
    EXPECT_EQ(Description(width), NewFontWizardText(10033));
    w.Next();

    // Metrics page: the em list fills the presets; a wrong ascent keeps the page
    // whichever way it is left.
    ASSERT_EQ(sheet.currentId(), 2);
    QWidget& metrics = sheet.BaseLinePage();
    auto* em = Control<QComboBox>(metrics, kIdcEmSize);
    auto* ascent = Control<QLineEdit>(metrics, kIdcAscent);
    auto* descent = Control<QLineEdit>(metrics, kIdcDescent);
    EXPECT_EQ(em->currentText(), QStringLiteral("1024"));
    EXPECT_EQ(ascent->text(), QStringLiteral("880"));
    em->setCurrentIndex(3);
    // setCurrentIndex() from code doesn't emit activated(), which Qt keeps for a choice by the
    // user. Without this line the page would not fill in the ascent and descent of the new em.
    emit em->activated(3);
    EXPECT_EQ(ascent->text(), QStringLiteral("1760"));
    EXPECT_EQ(descent->text(), QStringLiteral("288"));
    // Below 1024, half of the em of 2048 chosen above. Next and then Back are each refused with a
    // message of their own, which makes the two messages counted below.
    ascent->setText(QStringLiteral("1000"));
    w.Next();
    EXPECT_EQ(sheet.currentId(), 2);
    EXPECT_EQ(w.LastMessage(), QStringLiteral("1024 から 2048 までの整数を入力してください。"));
    w.Back();
    EXPECT_EQ(sheet.currentId(), 2);
    EXPECT_EQ(w.host.m_messages.size(), 2u);
    // The ascent is put right in the same go, so the refusal that follows can come from the
    // descent alone.
    descent->setText(QStringLiteral("x"));
    ascent->setText(QStringLiteral("1800"));
    w.Next();
    EXPECT_EQ(sheet.currentId(), 2);
    EXPECT_EQ(w.LastMessage(), QStringLiteral("正の整数を入力してください。"));
    // Offscreen there may be no focus widget at all, so that is accepted; a focus on some other
    // widget is not.
    EXPECT_TRUE(descent->hasFocus() || !QApplication::focusWidget());
    descent->setText(QStringLiteral("248"));
    // Back and forth again: the values stay.
    w.Back();
    ASSERT_EQ(sheet.currentId(), 1);
    EXPECT_TRUE(Control<QRadioButton>(width, kIdcFixedWidth)->isChecked());
    w.Next();
    EXPECT_EQ(ascent->text(), QStringLiteral("1800"));
    w.Next();

    // Name page: a Western font leaves the Japanese texts disabled and unchecked.
    ASSERT_EQ(sheet.currentId(), 3);
    QWidget& names = sheet.NamePage();
    EXPECT_FALSE(Control<QLineEdit>(names, kIdcFaceNameJa)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(names, kIdcCopyrightJa)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(names, kIdcFaceNameEn)->text(), QStringLiteral("KanvelFont"));
    EXPECT_EQ(Control<QLineEdit>(names, kIdcFaceNameEn)->maxLength(), 31);
    Control<QLineEdit>(names, kIdcVersion)->setFocus();
    QApplication::processEvents();
    // The description follows the focus, and the platform may not grant it to the window. The text
    // is checked just when the field really has the focus.
    if (Control<QLineEdit>(names, kIdcVersion)->hasFocus()) {
        EXPECT_EQ(Description(names), NewFontWizardText(10038));
    }
    sheet.button(QWizard::FinishButton)->click();
    // 0 is both the initial result and the value of Rejected, so this says no more than that the
    // sheet wasn't accepted. The message on the next line shows that a check stopped it.
    EXPECT_EQ(sheet.result(), 0);   // refused: no English copyright
    EXPECT_EQ(w.LastMessage(), NewFontWizardText(10146));
    // The trailing spaces are there on purpose: the answers checked at the end must hold the text
    // without them.
    Control<QLineEdit>(names, kIdcCopyrightEn)->setText(QStringLiteral("Copyright (c) Someone  "));
    // Three characters, one short of the four that pass, so leaving the name page by Back is
    // refused just as Finish is.
    Control<QLineEdit>(names, kIdcFaceNameEn)->setText(QStringLiteral("Abc"));
    w.Back();
    EXPECT_EQ(sheet.currentId(), 3);
    EXPECT_EQ(w.LastMessage(), NewFontWizardText(10143));
    Control<QLineEdit>(names, kIdcFaceNameEn)->setText(QStringLiteral("Kanvel Sans"));
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted));

    // Read after the sheet was accepted. The values come from all four pages, so this also shows
    // that moving back and forth lost none of them.
    const KvNewFontAnswers& a = sheet.m_answers;
    EXPECT_EQ(a.fontKind, 1);
    EXPECT_TRUE(a.addIvs);
    EXPECT_EQ(a.widthKind, 1);
    EXPECT_EQ(a.emChoice, 3);
    EXPECT_EQ(a.ascent, 1800);
    EXPECT_EQ(a.descent, 248);
    EXPECT_EQ(a.names.faceNameEn, QStringLiteral("Kanvel Sans"));
    EXPECT_EQ(a.names.copyrightEn, QStringLiteral("Copyright (c) Someone"));
}

// The arrows beside a metric field step from the number the field shows, also while
// its digits are the full-width ones an input method types.
TEST(NewFontWizard, MetricArrowsStepFromFullWidthDigitsInTheField)
{
    DrivenWizard w(KvNewFontSettings::WizardPreset());
    CNewFontSheet& sheet = w.sheet;
    w.Next();
    w.Next();
    ASSERT_EQ(sheet.currentId(), 2);
    QWidget& metrics = sheet.BaseLinePage();
    auto* ascent = Control<QLineEdit>(metrics, kIdcAscent);
    auto* ascentSpin = Control<QSpinBox>(metrics, kIdcAscentSpin);
    auto* descent = Control<QLineEdit>(metrics, kIdcDescent);
    auto* descentSpin = Control<QSpinBox>(metrics, kIdcDescentSpin);
    ASSERT_EQ(ascent->text(), QStringLiteral("880"));

    // The up arrow, clicked where the style draws it.
    auto clickUp = [](QSpinBox* spin) {
        // The option is filled by hand because the spin box's own initStyleOption() is protected.
        // The style then tells where it draws the up arrow, and the click goes to the middle of
        // that rectangle.
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_SpinBoxUp;
        option.buttonSymbols = spin->buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
        QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up.center());
    };
    // Set in the field and not in the spin box, which has to read 900 from the text before it
    // steps. The result is written back in ASCII digits.
    ascent->setText(QStringLiteral("９００"));
    clickUp(ascentSpin);
    EXPECT_EQ(ascent->text(), QStringLiteral("901"));
    ascent->setText(QStringLiteral(" １０２３ "));
    ascentSpin->stepDown();
    EXPECT_EQ(ascent->text(), QStringLiteral("1022"));
    // Mixed widths read as one number; a text that is no number leaves the last value.
    descent->setText(QStringLiteral("1５0"));
    descentSpin->stepUp();
    EXPECT_EQ(descent->text(), QStringLiteral("151"));
    descent->setText(QStringLiteral("１x"));
    descentSpin->stepUp();
    EXPECT_EQ(descent->text(), QStringLiteral("152"));
}

TEST(NewFontWizard, JapaneseNamesAreCheckedAndCancelMakesNothing)
{
    DrivenWizard w(KvNewFontSettings::WizardPreset());
    CNewFontSheet& sheet = w.sheet;
    w.Next();
    w.Next();
    w.Next();
    ASSERT_EQ(sheet.currentId(), 3);
    QWidget& names = sheet.NamePage();
    auto* faceJa = Control<QLineEdit>(names, kIdcFaceNameJa);
    EXPECT_TRUE(faceJa->isEnabled());
    EXPECT_EQ(faceJa->text(), QStringLiteral("書体名未設定"));
    faceJa->setText(QStringLiteral("漢"));
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(w.LastMessage(), NewFontWizardText(10142));
    faceJa->setText(QStringLiteral("書体①"));
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(w.LastMessage(), QStringLiteral("機種依存文字「①」は入力できません。"));
    faceJa->setText(QStringLiteral("新書体"));
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(w.LastMessage(), NewFontWizardText(10146));   // the Japanese copyright
    EXPECT_EQ(sheet.currentId(), 3);
    sheet.button(QWizard::CancelButton)->click();
    EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
}

// ---- a whole font ---------------------------------------------------------------

TEST(NewFontWizard, AFontFromTheAnswersSavesAndPassesTheSanitizer)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize missing";
    SetProgramFolderForTemplates(testenv::BinaryDir());
    struct Restore {
        // A destructor, because a failing ASSERT returns from the test at once; the folder set
        // above must not stay in force for the tests that follow.
        ~Restore() { SetProgramFolderForTemplates(QString()); }
    } restore;

    KvNewFontSettings settings = KvNewFontSettings::WizardPreset();
    {
        // The wizard lives in its own block so that its fake host is gone before the next one is
        // created below. The settings stand outside, and ApplyTo carries the answers over to them.
        DrivenWizard w(settings);
        w.sheet.KindPage().findChild<QCheckBox*>(QString::number(kIdcAddIvs))->setChecked(true);
        w.Next();
        w.Next();
        auto* em = w.sheet.BaseLinePage().findChild<QComboBox*>(QString::number(kIdcEmSize));
        em->setCurrentIndex(3);
        emit em->activated(3);
        w.Next();
        QWidget& names = w.sheet.NamePage();
        Control<QLineEdit>(names, kIdcFaceNameJa)->setText(QStringLiteral("新書体"));
        Control<QLineEdit>(names, kIdcCopyrightJa)->setText(QStringLiteral("著作権者"));
        Control<QLineEdit>(names, kIdcCopyrightEn)->setText(QStringLiteral("Copyright Someone"));
        w.sheet.button(QWizard::FinishButton)->click();
        ASSERT_EQ(w.sheet.result(), int(QDialog::Accepted)) << w.LastMessage().toStdString();
        w.sheet.m_answers.ApplyTo(settings);
    }

    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.CreateNewFont(settings)) << host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(doc.m_head.unitsPerEm, 2048);
    const QString path = testenv::MakeTempDir(QStringLiteral("wizardfont")) + QStringLiteral("/new.ttf");
    // The answer is queued before saving: the new document has no path yet, and the fake host
    // hands this one out when it is asked for a file name.
    host.m_saveAnswers.push_back(path);
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(u'\n').toStdString();
    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}

} // namespace

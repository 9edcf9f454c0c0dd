// The font dialogs of the glyph imports, offscreen: the character text read into a
// code point and selector, the glyph test against the real font (FreeType through
// the installed-font layer), the questions and refusals, the preview font.

#include "fakehost.h"

#include "commands/fontimportdlg.h"
#include "commands/guidecommandsother.h"
#include "commands/importnameglyphdlg.h"
#include "framework/commandids.h"
#include "require.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Covers the glyph import from text to finished dialog. The two plain functions,
// ParseImportCharText and ChooseImportFamily, run on tables of cases with made-up lists, so they
// need no installed font. The fixture tests then drive the real dialogs, reaching their controls
// by object names that are numeric control ids, such as 1143 for the character field and 1136 for
// the family box. Messages and answers to questions go through a FakeHost, which must exist before
// a dialog asks anything.
const QString kIpaexGothicFamily = QStringLiteral("IPAexGothic");

// Length in UTF-16 units cannot decide these cases alone. Two units may be one supplementary
// character, a character with U+FE0E, or two characters, of which the last is refused. Four units
// pass as a supplementary character with a selector but not as two supplementary characters.
TEST(ImportCharText, OneCharacterWithAtMostOneSelector)
{
    const QString onlyOne = QStringLiteral("1文字しか指定できません。");
    struct Case {
        const char* what;
        QString text;
        uint32_t codePoint;   // 0: refused with message
        uint32_t selector;
        QString message;
    };
    const QString a = QStringLiteral("あ");
    // Characters beyond U+FFFF do not fit one QChar, so each of these becomes a surrogate pair: あ
    // with U+E0100 is three units long. U+E0110 and U+E0111 sit on either side of the last
    // selector accepted.
    const QString e0100 = QString::fromUcs4(U"\U000E0100");
    const QString e0110 = QString::fromUcs4(U"\U000E0110");
    const QString e0111 = QString::fromUcs4(U"\U000E0111");
    const QString supplementary = QString::fromUcs4(U"\U00020B9F");
    const Case cases[] = {
        {"empty", QString(), 0, 0, QStringLiteral("文字を入力してください。")},
        {"one unit", a, 0x3042, 0, {}},
        {"standard selector", a + QChar(0xFE0E), 0x3042, 0xFE0E, {}},
        {"supplementary character", supplementary, 0x20B9F, 0, {}},
        {"two BMP characters", QStringLiteral("あい"), 0, 0, onlyOne},
        {"supplementary selector", a + e0100, 0x3042, 0xE0100, {}},
        {"last selector accepted", a + e0110, 0x3042, 0xE0110, {}},
        {"selector past the range", a + e0111, 0, 0, onlyOne},
        {"supplementary character and selector", supplementary + e0110, 0x20B9F, 0xE0110, {}},
        {"supplementary character and a second one", supplementary + supplementary, 0, 0, onlyOne},
        {"five units", a + a + e0100 + a, 0, 0, onlyOne},
        {"lone low surrogate after a character", a + QChar(0xDC00), 0, 0, onlyOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::variant<KvImportChar, QString> r = ParseImportCharText(c.text);
        if (c.codePoint == 0) {
            // The variant's alternative is asserted first, because std::get on the wrong one
            // throws instead of reporting a failed check.
            ASSERT_TRUE(std::holds_alternative<QString>(r));
            EXPECT_EQ(std::get<QString>(r), c.message);
        } else {
            ASSERT_TRUE(std::holds_alternative<KvImportChar>(r));
            EXPECT_EQ(std::get<KvImportChar>(r).codePoint, c.codePoint);
            EXPECT_EQ(std::get<KvImportChar>(r).selector, c.selector);
        }
    }
}

// Where the first import of a document starts, from what the dialog lists: the
// document's typeface under whichever of its names the list uses, else a face the
// program draws its Japanese with, else a family with a Japanese name; never simply
// the first family of the list.
TEST(ImportFamilyChoice, TheDocumentsTypefaceElseAJapaneseOne)
{
    // The Chinese family leads the lists on purpose: a choice that fell back to the first entry
    // would show up as AR PL UMing CN.
    const QStringList english = {QStringLiteral("AR PL UMing CN"), QStringLiteral("IPAexGothic"),
                                 QStringLiteral("IPAexMincho"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList japanese = {QStringLiteral("AR PL UMing CN"), QStringLiteral("IPAexゴシック"),
                                  QStringLiteral("IPAex明朝")};
    const QStringList mincho = {QStringLiteral("IPAexMincho"), QStringLiteral("IPAex明朝")};
    // As the font matching keeps them: in lower case.
    const QStringList windowsGothic = {QStringLiteral("ipagothic"), QStringLiteral("ipaexgothic"),
                                       QStringLiteral("noto sans mono cjk jp")};
    struct Case {
        const char* what;
        QStringList listed;
        KvImportFamilyCandidates candidates;
        QString chosen;
    };
    // Candidates are tried in the order document, program's Japanese faces, Japanese-named
    // families. In the third case ipagothic is not listed, so ipaexgothic matches IPAexGothic
    // regardless of case. In the fourth the list has only Japanese names, which no lower-case
    // Latin name matches, so IPAex明朝 comes from the last group. With no match the result is an
    // empty string.
    const Case cases[] = {
        {"the document's typeface", english, {mincho, windowsGothic, mincho}, QStringLiteral("IPAexMincho")},
        {"listed by its Japanese name", japanese, {mincho, windowsGothic, mincho}, QStringLiteral("IPAex明朝")},
        {"not installed: a face the program draws Japanese with", english, {{}, windowsGothic, mincho},
         QStringLiteral("IPAexGothic")},
        {"none of those: a family with a Japanese name", japanese, {{}, windowsGothic, mincho},
         QStringLiteral("IPAex明朝")},
        {"nothing Japanese installed", {QStringLiteral("AR PL UMing CN")}, {{}, windowsGothic, mincho}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChooseImportFamily(c.listed, c.candidates), c.chosen);
    }
}

class FontImportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before every test of the fixture, since the expected glyphs and sequences belong
        // to this very font.
        KV_REQUIRE(QFontDatabase::families().contains(kIpaexGothicFamily)) << "fonts-ipaexfont-gothic missing";
    }
    FakeHost m_host;
};

// OK first parses the text, then looks the result up in the chosen font. あ with U+E0100 parses
// well but the font lacks the sequence, so the question follows: Yes accepts 0x3042 with selector
// 0, No keeps the dialog open without a second message.
TEST_F(FontImportDialog, OkTestsTheGlyphInTheChosenFont)
{
    struct Case {
        const char* what;
        QString text;
        int answer;            // to the selector question; 0: none asked
        bool accepted;
        uint32_t codePoint;
        uint32_t selector;
        QStringList messages;
    };
    const QString question = QStringLiteral("異体字セレクタ付きの文字は存在しません。\n異体字セレクタなしで実行しますか？");
    const Case cases[] = {
        {"a character of the font", QStringLiteral("あ"), 0, true, 0x3042, 0, {}},
        {"a sequence the font has", QStringLiteral("練") + QChar(0xFE01), 0, true, 0x7DF4, 0xFE01, {}},
        {"a sequence it lacks, taken without the selector", QStringLiteral("あ") + QString::fromUcs4(U"\U000E0100"),
         KvHost::IdYes, true, 0x3042, 0, {question}},
        {"a sequence it lacks, declined", QStringLiteral("あ") + QString::fromUcs4(U"\U000E0100"), KvHost::IdNo,
         false, 0, 0, {question}},
        {"a character it lacks", QString(QChar(0x0E01)), 0, false, 0, 0,
         {QStringLiteral("選択されているフォントには存在しない文字です。")}},
        {"nothing entered", QString(), 0, false, 0, 0, {QStringLiteral("文字を入力してください。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is shared by all cases of the loop, so messages of the case before would
        // otherwise be compared too.
        m_host.m_messages.clear();
        if (c.answer)
            m_host.Answer(c.answer);
        CFontImportDlg dialog(kIpaexGothicFamily);
        ASSERT_EQ(dialog.CurrentFamily(), kIpaexGothicFamily);
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1143"));
        ASSERT_NE(edit, nullptr);
        edit->setText(c.text);
        // A click on the button, not a call of accept(), so that the button's connection is tested
        // along with the checks.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        // A refusal must leave the dialog open; the result alone would not tell that from a dialog
        // closed by cancelling.
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(m_host.Texts(), c.messages);
        // The text is kept as entered, even when it is refused or when the selector was dropped
        // from the result.
        EXPECT_EQ(dialog.m_strText, c.text);
        if (c.accepted) {
            EXPECT_EQ(dialog.m_nCodePoint, c.codePoint);
            EXPECT_EQ(dialog.m_nVariationSelector, c.selector);
        } else {
            EXPECT_EQ(dialog.focusWidget(), edit);
        }
    }
}

TEST_F(FontImportDialog, TheCharacterIsShownInTheChosenFontAt24Pixels)
{
    KV_REQUIRE(QFontDatabase::families().contains(QStringLiteral("IPAexMincho"))) << "fonts-ipaexfont-mincho missing";
    CFontImportDlg dialog(kIpaexGothicFamily);
    dialog.show();
    // Lets the events queued by show() run before the field's font is read.
    QTest::qWait(1);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1143"));
    EXPECT_EQ(edit->font().family(), kIpaexGothicFamily);
    EXPECT_EQ(edit->font().pixelSize(), 24);
    auto* families = dialog.findChild<QComboBox*>(QStringLiteral("1136"));
    // findText gives -1 for a family not in the list, which would clear the selection; hence the
    // requirement on IPAexMincho above.
    families->setCurrentIndex(families->findText(QStringLiteral("IPAexMincho")));
    EXPECT_EQ(edit->font().family(), QStringLiteral("IPAexMincho"));
    EXPECT_EQ(edit->font().pixelSize(), 24);
    // The styles and scripts follow the family.
    EXPECT_GT(dialog.findChild<QComboBox*>(QStringLiteral("1137"))->count(), 0);
    auto* scripts = dialog.findChild<QComboBox*>(QStringLiteral("1140"));
    EXPECT_EQ(scripts->currentData().toInt(), int(QFontDatabase::Japanese));
}

TEST_F(FontImportDialog, NameGlyphImportStartsOnTheDocumentsTypefaceElseAJapaneseOne)
{
    KV_REQUIRE(QFontDatabase::families().contains(QStringLiteral("IPAexMincho"))) << "fonts-ipaexfont-mincho missing";
    // Without document names, what remains are the Japanese groups, which the second case is
    // judged by.
    const KvImportFamilyCandidates candidates = ImportFamilyCandidates({});
    const auto japanese = [&](const QString& family) {
        for (const QStringList* names : {&candidates.japaneseFaces, &candidates.japaneseNamed}) {
            // Compared without case, as these names may be kept in lower case while the box shows
            // the font's own spelling.
            for (const QString& name : *names) {
                if (family.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    };
    struct Case {
        const char* what;
        QStringList documentNames;
        QString expected;   // empty: any Japanese face
    } cases[] = {
        {"the document's typeface, installed", {QStringLiteral("IPAexMincho"), QStringLiteral("IPAex明朝")},
         QStringLiteral("IPAexMincho")},
        {"a typeface nobody has installed", {QStringLiteral("KvNowhereFace")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        // Armed before the call below, which does not return until its modal dialog closes. The
        // timer fires inside that dialog's event loop, notes the family shown and cancels.
        QTimer::singleShot(0, [&shown] {
            if (auto* dialog = qobject_cast<CImportNameGlyphDlg*>(QApplication::activeModalWidget())) {
                shown = dialog->findChild<QComboBox*>(QStringLiteral("1136"))->currentText();
                dialog->reject();
            }
        });
        // A cancelled dialog yields an empty family name.
        EXPECT_TRUE(ChooseNameGlyphImportFamily(QStringLiteral("説明"), c.documentNames, nullptr).isEmpty());
        // Still empty if the timer found no such dialog, and then there is nothing to compare.
        ASSERT_FALSE(shown.isEmpty());
        // Which Japanese face comes up depends on the machine's fonts, so any candidate will do
        // here.
        if (c.expected.isEmpty())
            EXPECT_TRUE(japanese(shown)) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.expected);
    }
}

TEST_F(FontImportDialog, NameGlyphDialogShowsItsTextOverTheFontRows)
{
    CImportNameGlyphDlg dialog(QStringLiteral("説明"), kIpaexGothicFamily);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("書体名文字へのグリフ取り込み"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1350"))->text(), QStringLiteral("説明"));
    auto* families = dialog.findChild<QComboBox*>(QStringLiteral("1136"));
    EXPECT_EQ(families->currentText(), kIpaexGothicFamily);
    // Names with a leading @ are the vertical variants Windows lists beside the normal families;
    // none may be offered.
    for (int i = 0; i < families->count(); ++i)
        EXPECT_FALSE(families->itemText(i).startsWith(u'@'));
    for (const int id : {1, 2, kvcmd::kHelp})
        EXPECT_NE(dialog.findChild<QPushButton*>(QString::number(id)), nullptr) << id;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    // This dialog has no character to test, so OK accepts at once, and the family can still be
    // read after it has closed.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CurrentFamily(), kIpaexGothicFamily);
}

} // namespace

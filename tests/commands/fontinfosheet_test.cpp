// The font information sheet and its dialogs as the user meets them: each check's
// message with the focus on its field, read-only and disabled fields, the name table
// proposed from the page and taken back, the metrics dialog's Windows pair; and the
// small font dialogs.

#include "framework/floatspinbutton.h"
#include "commands/fontinfosheet.h"

#include "fakehost.h"
#include "namestrings.h"
#include "framework/smallfontdialogs.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namestrings::SoundNames;

// Tests the font information sheet, the name table and metrics dialogs it opens, and three small
// choosers. Each test begins with valid values, from SoundNames or PageValues, and spoils one
// thing, so that a message can be traced to its rule; FakeHost collects the messages. The sheet's
// detail dialogs run through the hooks m_showNameTable and m_showMetrics, which a test replaces to
// fill in and accept the dialog without a modal loop. Focus checks need the window shown and
// active first.
void Activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
}

// One field is spoiled per case, and accept() must stop at it with a single message. Widths count
// a kanji or kana as two: あ is 2, short of 4, and the sixteen kanji for field 1265 make 32, over
// the limit of 30. The lower-case "bold" is refused because the subfamily must match the listed
// spelling exactly.
TEST(NameTableDialog, EveryRuleShowsItsMessageAndFocusesItsField)
{
    const QString ascii = QStringLiteral("にはASCII文字列を入力してください。\n半角カタカナやひらがな、漢字は使用できません。");
    struct Case {
        int field;
        const char* text;
        QString message;
    };
    const Case cases[] = {
        {1259, "あ", QStringLiteral("ファミリーネーム[日本語用]は4文字(漢字で2文字)以上入力してください。")},
        {1260, "abc", QStringLiteral("ファミリーネーム[英語用]は4文字以上入力してください。")},
        {1262, "bold", QStringLiteral("サブファミリーネームには、「Regular」　「Bold」　「Italic」　「Bold Italic」　のいずれかを入力してください。")},
        {1268, "Ext", KvLoadString(10164)},
        {1263, "あ", QStringLiteral("フォント識別文字[日本語用]は4文字(漢字で2文字)以上入力してください。")},
        {1264, "テスト", QStringLiteral("フォント識別文字[英語用]") + ascii},
        {1265, "漢字漢字漢字漢字漢字漢字漢字漢字", QStringLiteral("フルフォントネーム[日本語用]は30文字(漢字で15文字)以内にしてください。")},
        {1266, "abc", QStringLiteral("フルフォントネーム[英語用]は4文字以上入力してください。")},
        {1267, "Test Face", QStringLiteral("PostScriptネームには半角スペース、[、]、(、)、{、}、<、>、/、%を使用できません。")},
        {1269, "", QStringLiteral("著作権[日本語用]を入力してください。")},
        {1270, "", QStringLiteral("著作権[英語用]を入力してください。")},
        {1271, "", QStringLiteral("商標[日本語用]を入力してください。")},
        {1272, "", QStringLiteral("商標[英語用]を入力してください。")},
        {1055, "", QStringLiteral("バージョンを入力してください。")},
        {1275, "①", QStringLiteral("機種依存文字「①」は入力できません。")},
        {1276, "デザイナー", QStringLiteral("デザイナー[英語用]") + ascii},
        {1277, "\u4E02", KvLoadString(10161)},
        {1278, "製造元", QStringLiteral("製造元[英語用]") + ascii},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        FakeHost host;
        KvNameStrings names = SoundNames();
        names[kNameTypoFamilyJa].clear();
        CNameTableDlg dialog(names, KvFontInfoFlags{});
        Activate(dialog);
        QLineEdit* field = dialog.Field(c.field);
        field->setText(QString::fromUtf8(c.text));
        // With 1261, 1273 and 1274 filled in, emptying 1268 leaves it as the gap in the set, so
        // both message and focus must point there. The text from the table is dropped for this
        // case.
        if (c.field == 1268) {   // the extended names, all or none: the Japanese family first
            dialog.Field(1261)->setText(QStringLiteral("拡張"));
            dialog.Field(1273)->setText(QStringLiteral("標準"));
            dialog.Field(1274)->setText(QStringLiteral("Regular"));
            field->clear();
        }
        dialog.accept();
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text, c.message);
        // focusWidget() of the window tells which field would take the keys, so this checks where
        // the refusal put the user.
        EXPECT_EQ(field->window()->focusWidget(), field);
        EXPECT_EQ(dialog.result(), 0);
    }
}

TEST(NameTableDialog, ColumnsOfAWesternFontAndOfAnInstalledFont)
{
    KvFontInfoFlags western;
    western.fontKind = 1;
    CNameTableDlg w(SoundNames(), western);
    EXPECT_FALSE(w.Field(1259)->isEnabled());
    EXPECT_TRUE(w.Field(1260)->isEnabled());
    EXPECT_EQ(w.Field(1265)->maxLength(), 30);
    EXPECT_EQ(w.Field(1266)->maxLength(), 31);

    KvFontInfoFlags installed;
    installed.installed = true;
    FakeHost host;
    KvNameStrings names = SoundNames();
    names[kNameFamilyEn] = QStringLiteral("x");   // read-only here: never checked
    CNameTableDlg dialog(names, installed);
    EXPECT_TRUE(dialog.Field(1260)->isReadOnly());
    EXPECT_FALSE(dialog.Field(1269)->isReadOnly());
    // The three trailing spaces must be gone from the names after accept().
    dialog.Field(1270)->setText(QStringLiteral("New Copyright   "));
    dialog.accept();
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Names()[kNameCopyrightEn], QStringLiteral("New Copyright"));
}

// The committed values equal the current ones, so a sheet built from this starts with nothing
// changed. Ascent and descent, 880 and 120, add up to the em of 1000.
KvFontInfoValues PageValues()
{
    KvFontInfoValues v;
    v.names = SoundNames();
    v.committedFullNameJa = v.names[kNameFullNameJa];
    v.committedFullNameEn = v.names[kNameFullNameEn];
    v.ascent = v.committedAscent = 880;
    v.descent = v.committedDescent = 120;
    // Kept apart from 880 and 120 so that a test can tell whether the Windows pair was left alone
    // or made to follow the page.
    v.winAscent = 1000;
    v.winDescent = 300;
    return v;
}

// The name page is checked twice: once with a full name too short to accept, then with a good one
// carried into the detail dialog and back into the sheet's values.
TEST(FontInfoSheet, NamePageChecksFocusTheFieldAndTheDetailDialogProposesTheNewName)
{
    FakeHost host;
    CFontInfoSheet sheet(PageValues(), 1000, KvFontInfoFlags{}, true);
    Activate(sheet);
    auto* fullJa = sheet.findChild<QLineEdit*>(QStringLiteral("1051"));
    ASSERT_NE(fullJa, nullptr);
    fullJa->setText(QStringLiteral("あ"));
    sheet.accept();
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, KvLoadString(10142));
    EXPECT_EQ(fullJa->window()->focusWidget(), fullJa);
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_EQ(sheet.Page(0)->findChild<QLabel*>(QStringLiteral("1129"))->text(), KvLoadString(10034));

    // 詳細 proposes the new full name as the family; a family edited there is kept.
    fullJa->setText(QStringLiteral("新書体名"));
    QString proposedFamily;
    // Stands in for showing the dialog. Returning d.result() instead of a fixed Accepted means
    // that a refused accept() reaches the sheet as 0.
    sheet.m_showNameTable = [&](CNameTableDlg& d) {
        proposedFamily = d.Field(1259)->text();
        d.Field(1259)->setText(QStringLiteral("別の家族名"));
        d.accept();
        return d.result();
    };
    sheet.m_showMetrics = [](CMetricsDetailDlg&) { return int(QDialog::Rejected); };   // never shown here
    // Looked up on page 0 because the metrics page has a button of the same id, which opens the
    // other dialog.
    sheet.Page(0)->findChild<QPushButton*>(QStringLiteral("1260"))->click();
    EXPECT_EQ(proposedFamily, QStringLiteral("新書体名"));
    EXPECT_EQ(sheet.Values().names[kNameFamilyJa], QStringLiteral("別の家族名"));
    // The full name counts as committed once the detail dialog is accepted, even though the family
    // was edited to something else.
    EXPECT_EQ(sheet.Values().committedFullNameJa, QStringLiteral("新書体名"));
}

TEST(FontInfoSheet, MetricsRangesAndTheWindowsPairSetInTheDetailDialog)
{
    FakeHost host;
    CFontInfoSheet sheet(PageValues(), 1000, KvFontInfoFlags{}, false);
    ASSERT_EQ(sheet.PageCount(), 1);   // gaiji mode: the metrics page alone
    Activate(sheet);
    auto* ascent = sheet.findChild<QLineEdit*>(QStringLiteral("1106"));
    ascent->setText(QStringLiteral("800"));
    // With the cursor at the end, any key let through would lengthen 800 visibly.
    ascent->setCursorPosition(3);
    QTest::keyClicks(ascent, QStringLiteral("a,b"));   // letters are refused as they are typed
    EXPECT_EQ(ascent->text(), QStringLiteral("800"));
    auto* ascentSpin = sheet.findChild<CFloatSpinButtonCtrl*>(QStringLiteral("1108"));
    ASSERT_NE(ascentSpin, nullptr);
    EXPECT_EQ(ascentSpin->Buddy(), ascent);
    ascentSpin->Step(true);
    EXPECT_EQ(ascent->text(), QStringLiteral("801"));
    ascent->setText(QStringLiteral("1000"));
    ascentSpin->Step(true);   // the page's range: em/2..em
    EXPECT_EQ(ascent->text(), QStringLiteral("1000"));
    EXPECT_NE(sheet.findChild<CFloatSpinButtonCtrl*>(QStringLiteral("1109")), nullptr);
    // setText is not held to the range, so 499, one below half of the em of 1000, stays in the
    // field until accept() refuses it.
    ascent->setText(QStringLiteral("499"));
    sheet.accept();
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("500 から 1000 までの整数を入力してください。"));

    // This differs from the committed 880, which is what makes the Windows pair follow: the detail
    // dialog must open with 900, not the 1000 of PageValues.
    ascent->setText(QStringLiteral("900"));
    KvMetricsDetail shown;
    sheet.m_showMetrics = [&](CMetricsDetailDlg& d) {
        shown = d.Values();
        // Its fields take no letters, and each has its spin within its own range.
        auto* macAscent = d.findChild<QLineEdit*>(QStringLiteral("1000"));
        QTest::keyClicks(macAscent, QStringLiteral("x"));
        EXPECT_EQ(macAscent->text(), QStringLiteral("900"));
        auto* winAscentSpin = d.findChild<CFloatSpinButtonCtrl*>(QStringLiteral("1353"));
        // An ASSERT would not compile here, since it returns without a value and this lambda
        // returns int; hence the check followed by an if.
        EXPECT_NE(winAscentSpin, nullptr);
        if (winAscentSpin) {
            EXPECT_EQ(winAscentSpin->Buddy(), d.findChild<QLineEdit*>(QStringLiteral("1001")));
            EXPECT_EQ(winAscentSpin->Upper(), 2000);
        }
        for (const char* spin : {"1352", "1354", "1355"})
            EXPECT_NE(d.findChild<CFloatSpinButtonCtrl*>(QString::fromLatin1(spin)), nullptr) << spin;
        // 2001 is one above twice the em, so the first accept() leaves the result at 0. The dialog
        // stays usable, and 1100 then passes.
        d.findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QStringLiteral("2001"));   // above 2 em
        d.accept();
        EXPECT_EQ(d.result(), 0);
        d.findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QStringLiteral("1100"));
        d.accept();
        return d.result();
    };
    sheet.findChild<QPushButton*>(QStringLiteral("1260"))->click();
    EXPECT_EQ(shown.macAscent, 900);
    EXPECT_EQ(shown.winAscent, 900);   // the page's ascent changed: the Windows pair follows it
    // The last message is taken, as the one for 499 is still first in the list.
    EXPECT_EQ(host.m_messages.back().text, QStringLiteral("500 から 2000 までの整数を入力してください。"));
    // The value set in the detail dialog wins over the 900 it was opened with, while the committed
    // ascent moves from 880 to 900.
    EXPECT_EQ(sheet.Values().winAscent, 1100);
    EXPECT_EQ(sheet.Values().committedAscent, 900);
}

// The first five ids are fields of the name page, the last two the ascent and descent of the
// metrics page, so both pages are covered.
TEST(FontInfoSheet, AProtectedInstalledFontShowsEveryFieldReadOnly)
{
    KvFontInfoFlags flags;
    flags.installed = true;
    flags.protectedLocation = true;
    CFontInfoSheet sheet(PageValues(), 1000, flags, true);
    for (const char* id : {"1051", "1053", "1052", "1054", "1055", "1106", "1107"}) {
        auto* e = sheet.findChild<QLineEdit*>(QString::fromLatin1(id));
        ASSERT_NE(e, nullptr) << id;
        EXPECT_TRUE(e->isReadOnly()) << id;
        EXPECT_EQ(e->palette().color(QPalette::Base), QColor(240, 240, 240)) << id;
    }
    // The spins are disabled as well, because a read-only QLineEdit still takes text set by the
    // program.
    for (const char* id : {"1108", "1109"})
        EXPECT_FALSE(sheet.findChild<CFloatSpinButtonCtrl*>(QString::fromLatin1(id))->isEnabled()) << id;
}

TEST(SmallFontDialogs, MemberChooserTypefaceChooserAndGaijiEmSize)
{
    // The entry of question marks must keep its row: the chosen index is the position in this
    // list, so dropping it would shift Third from 2 to 1.
    CFontNumberDlg members({QStringLiteral("First"), QStringLiteral("????"), QStringLiteral("Third")});
    auto* list = members.findChild<QListWidget*>(QStringLiteral("1007"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->count(), 3);
    // Emitting the signal by hand does not move the selection as a real double click would, so the
    // row is set first.
    list->setCurrentRow(2);   // a double click selects, then acts as OK
    emit list->itemDoubleClicked(list->item(2));
    EXPECT_EQ(members.result(), QDialog::Accepted);
    EXPECT_EQ(members.ChosenIndex(), 2);

    CGaijiOptionDlg gaiji(2);
    auto* combo = gaiji.findChild<QComboBox*>(QStringLiteral("1252"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("1024"));
    // Index 4 is only pending in the box. reject() leaves SelectedIndex() at the 2 passed in, and
    // accept() then takes over the 4.
    combo->setCurrentIndex(4);
    gaiji.reject();
    EXPECT_EQ(gaiji.SelectedIndex(), 2);   // キャンセル leaves the caller's setting
    gaiji.accept();
    EXPECT_EQ(gaiji.SelectedIndex(), 4);

    KvLogFont font;
    // A name the list does not have, so the face found after accept() can only come from the row
    // chosen below.
    font.lfFaceName = QStringLiteral("no such face");
    CFontNoSizeDlg faces(font);
    auto* faceList = faces.findChild<QListWidget*>(QStringLiteral("1136"));
    ASSERT_NE(faceList, nullptr);
    ASSERT_GT(faceList->count(), 0);
    for (int i = 0; i < faceList->count(); ++i)
        EXPECT_FALSE(faceList->item(i)->text().startsWith(QLatin1Char('@')));
    faceList->setCurrentRow(faceList->count() - 1);
    const QString chosen = faceList->currentItem()->text();
    faces.accept();
    // accept() writes into the caller's own KvLogFont, which must therefore outlive the dialog.
    // Names longer than kLogFontFaceNameMax are cut to it.
    EXPECT_EQ(font.lfFaceName, chosen.left(kLogFontFaceNameMax));
    EXPECT_TRUE(faces.findChildren<QComboBox*>().isEmpty());   // no size to choose
}

} // namespace

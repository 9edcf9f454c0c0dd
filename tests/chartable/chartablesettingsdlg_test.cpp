// The settings dialog of the character table: the checks of OK with their messages,
// the enable rules, the colour reset, and the table taking what the dialog gave.

#include "chartable/chartablesettingsdlg.h"
#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "labelmnemonics.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "testenv.h"
#include "require.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

// Checks the settings dialog in three layers: the validation and colour reset as plain functions,
// the dialog driven through its controls, and the table window running the dialog from its
// command. Controls are found by object names that are the dialog's control numbers. Values go
// into the dialog as a KvCharTableDlgValues and come back through Values() after OK; the window
// then applies and stores them. The family list set for testing is shared by all dialogs and given
// as a pointer to a local, so it is set before a dialog is made and reset before the test ends.
TEST(CharTableSettingsDlg, OkRefusesOutOfRangeAndInconsistentValues)
{
    // The file check is passed in, so the cases need no real files: just this one path counts as
    // existing.
    const auto exists = [](const QString& p) { return p == QStringLiteral("/there.txt"); };
    const QString range = QStringLiteral("12 から 512 までの整数を入力してください。");
    KvCharTableDlgValues v;
    struct Case {
        const char* font;
        const char* sample;
        bool sameFrame;
        bool textFile;
        const char* file;
        QString message;   // empty: accepted
        // The control that should get the focus after a refusal: 1074 the character size, 1075 the
        // sample size, 1401 the file name.
        int focus;
    } cases[] = {
        {"24", "16", false, false, "", QString(), 0},
        {"11", "11", false, false, "", range, 1074},
        {"513", "16", false, false, "", range, 1074},
        {"x", "16", false, false, "", range, 1074},
        {"24", "600", false, false, "", range, 1075},
        {"20", "24", false, false, "", QStringLiteral("サンプルサイズは文字サイズ以下にしてください。"), 1075},
        // With samples in the glyph frame the sample size may exceed the character
        // size, but it is still read and kept, so it must still be a size.
        {"20", "24", true, false, "", QString(), 0},
        {"20", "9999", true, false, "", range, 1075},
        {"24", "16", false, true, "", QStringLiteral("表示するテキストファイルを指定してください。"), 1401},
        {"24", "16", false, true, "/gone.txt", QStringLiteral("テキストファイル /gone.txt は存在しません。"), 1401},
        {"24", "16", false, true, "/there.txt", QString(), 0},
        // Without the option an empty or missing file name is accepted.
        {"24", "16", false, false, "/gone.txt", QString(), 0},
    };
    // The values object is reused, so each case sets all three fields it depends on. Sizes are
    // passed as typed text, which lets a case hold something that is not a number. The character
    // size is checked first: with 11 in both fields the refusal points at 1074.
    for (const Case& c : cases) {
        v.sameFrame = c.sameFrame;
        v.textFile = c.textFile;
        v.textFileName = QString::fromUtf8(c.file);
        const auto refusal = ValidateCharTableDlg(QString::fromUtf8(c.font), QString::fromUtf8(c.sample), v, exists);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(refusal.has_value()) << c.font << " " << c.sample;
        } else {
            ASSERT_TRUE(refusal.has_value()) << c.font << " " << c.sample;
            EXPECT_EQ(refusal->message, c.message);
            EXPECT_EQ(refusal->focusId, c.focus);
        }
    }
}

TEST(CharTableSettingsDlg, ResetChangesOnlyTheSevenColours)
{
    KvCharTableDlgValues v;
    v.fontSize = 40;
    v.colorChar = 0x123456;
    v.colorIVSMark = 0x1;
    v.onlyCreated = true;
    // The second argument becomes the cell background; the other six colours get fixed values.
    ResetCharTableColours(v, 0xF0F0F0);
    EXPECT_EQ(v.colorChar, 0x000000u);
    EXPECT_EQ(v.colorBack, 0xF0F0F0u);
    EXPECT_EQ(v.colorOpenBack, 0xFFFFFFu);
    EXPECT_EQ(v.colorSampleOther, 0x000000u);
    EXPECT_EQ(v.colorSample, 0xFFFFFFu);
    // KvRgb puts red in the lowest byte, so this equals 0xFFC0FF, the default the settings load.
    EXPECT_EQ(v.colorOpenSample, KvRgb(255, 192, 255));
    EXPECT_EQ(v.colorIVSMark, KvRgb(0, 128, 128));
    EXPECT_EQ(v.fontSize, 40);
    EXPECT_TRUE(v.onlyCreated);
}

TEST(CharTableSettingsDlg, DialogRefusesWithItsMessageAndKeepsTheRest)
{
    FakeHost host;
    const QStringList families{QStringLiteral("@IPAexGothic"), QStringLiteral("IPAexGothic"),
                               QStringLiteral("IPAexMincho")};
    CSetCharTblSizeDlg::SetFamilyListForTesting(&families);
    KvCharTableDlgValues v;
    // No listed family has exactly this name; the box still has to settle on a real one, and OK
    // hands that one back.
    v.sampleFontName = QStringLiteral("IPAexMin");
    CSetCharTblSizeDlg dialog(v);
    dialog.show();
    auto* size = dialog.findChild<QSpinBox*>(QStringLiteral("1074"));
    auto* sample = dialog.findChild<QSpinBox*>(QStringLiteral("1075"));
    auto* sameFrame = dialog.findChild<QCheckBox*>(QStringLiteral("1322"));
    auto* textFile = dialog.findChild<QCheckBox*>(QStringLiteral("1400"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("1401"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    // Checked together before use, since findChild gives null for a name that does not exist.
    ASSERT_TRUE(size && sample && sameFrame && textFile && file && ok);
    // The vertical family is not offered; the current sample font is selected.
    auto* fonts = dialog.findChild<QComboBox*>(QStringLiteral("1411"));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->count(), 2);
    EXPECT_EQ(fonts->currentText(), QStringLiteral("IPAexMincho"));
    // Enable rules.
    EXPECT_TRUE(sample->isEnabled());
    EXPECT_FALSE(file->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("1330"))->isEnabled());
    // Sharing the glyph's frame disables the sample size and button 1324 but leaves button 1318
    // usable.
    sameFrame->setChecked(true);
    EXPECT_FALSE(sample->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("1318"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("1324"))->isEnabled());
    sameFrame->setChecked(false);
    // The file name and check box 1330 depend on the text file option alone.
    textFile->setChecked(true);
    EXPECT_TRUE(file->isEnabled());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("1330"))->isEnabled());
    textFile->setChecked(false);

    // The spin box itself lets 600 through, so it is OK that has to refuse it.
    size->setValue(600);
    ok->click();
    // 0 is also the result of a dialog that has not finished, so the visibility is checked as
    // well.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(host.Texts().isEmpty());
    EXPECT_EQ(host.Texts().back(), QStringLiteral("12 から 512 までの整数を入力してください。"));

    // The next steps fail one rule at a time: 10 is below 12; then 30 is in range but smaller than
    // the sample size 40; with the sample at 18 both rules hold and OK closes the dialog.
    size->setValue(10);
    sample->setValue(40);
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    size->setValue(30);
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(host.Texts().back(), QStringLiteral("サンプルサイズは文字サイズ以下にしてください。"));
    sample->setValue(18);
    // Sets the colour behind button 1316, the character colour, without opening a colour picker.
    dialog.SetColour(1316, 0x0000FF);
    ok->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.Values().fontSize, 30);
    EXPECT_EQ(dialog.Values().sampleSize, 18);
    EXPECT_EQ(dialog.Values().colorChar, 0x0000FFu);
    EXPECT_EQ(dialog.Values().sampleFontName, QStringLiteral("IPAexMincho"));
    // The dialog class holds a pointer to the local list, which must not outlive this test.
    CSetCharTblSizeDlg::SetFamilyListForTesting(nullptr);
}

// The default sample face names a font this desktop lacks: the box shows the face the
// table draws with instead of nothing, and lists the faces in order.
TEST(CharTableSettingsDlg, TheSampleFontBoxShowsTheFaceDrawnAndListsTheFacesInOrder)
{
    FakeHost host;
    // Deliberately unsorted and with one vertical family, whose name starts with @.
    const QStringList families{QStringLiteral("IPAexMincho"), QStringLiteral("DejaVu Sans"), QStringLiteral("@IPAexGothic"),
                               QStringLiteral("IPAexGothic"), QStringLiteral("DejaVu Sans Mono")};
    CSetCharTblSizeDlg::SetFamilyListForTesting(&families);
    KvCharTableDlgValues v;
    v.sampleFontName = QStringLiteral("ＭＳ 明朝");
    CSetCharTblSizeDlg dialog(v);
    dialog.show();
    auto* fonts = dialog.findChild<QComboBox*>(QStringLiteral("1411"));
    ASSERT_NE(fonts, nullptr);
    QStringList listed;
    for (int i = 0; i < fonts->count(); ++i)
        listed << fonts->itemText(i);
    // Of the five families the vertical one is dropped and the other four are in alphabetical
    // order.
    EXPECT_EQ(listed, (QStringList{"DejaVu Sans", "DejaVu Sans Mono", "IPAexGothic", "IPAexMincho"}));
    EXPECT_EQ(fonts->currentText(), QStringLiteral("IPAexMincho"));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    // OK returns the face shown in the box, so the name the desktop lacks is replaced by one it
    // has.
    EXPECT_EQ(dialog.Values().sampleFontName, QStringLiteral("IPAexMincho"));
    CSetCharTblSizeDlg::SetFamilyListForTesting(nullptr);
}

TEST(CharTableSettingsDlg, ASampleSizeTypedBeforeSharingTheFrameIsKept)
{
    FakeHost host;
    const QStringList families{QStringLiteral("IPAexGothic")};
    CSetCharTblSizeDlg::SetFamilyListForTesting(&families);
    KvCharTableDlgValues v;
    // Equal sizes at the start, so any larger sample size breaks the rule that it may not exceed
    // the character size.
    v.fontSize = 16;
    v.sampleSize = 16;
    CSetCharTblSizeDlg dialog(v);
    dialog.show();
    auto* sample = dialog.findChild<QSpinBox*>(QStringLiteral("1075"));
    auto* sameFrame = dialog.findChild<QCheckBox*>(QStringLiteral("1322"));
    ASSERT_TRUE(sample && sameFrame);
    // Selected first so that the typed digits replace the 16 instead of being added to it.
    sample->selectAll();
    QTest::keyClicks(sample, QStringLiteral("30"));
    // The size has to be typed before this click, because the check box disables its field.
    QTest::mouseClick(sameFrame, Qt::LeftButton);
    ASSERT_TRUE(sameFrame->isChecked());
    EXPECT_FALSE(sample->isEnabled());
    // A sample size of 30 over a character size of 16 is accepted, since sharing the frame lifts
    // the comparison; only the range from 12 to 512 still applies.
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(host.Texts().isEmpty());
    EXPECT_TRUE(dialog.Values().sameFrame);
    EXPECT_EQ(dialog.Values().sampleSize, 30);
    CSetCharTblSizeDlg::SetFamilyListForTesting(nullptr);
}

TEST(CharTableSettingsDlg, TableAppliesAndStoresTheDialogsValues)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    // Starts from the defaults, so the character size is 24 before the dialog changes it.
    RegDeleteSection(QStringLiteral("CharTableWnd"));
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    CCharTableWnd wnd(doc);
    wnd.resize(700, 600);
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    // Kept to compare after the dialog, as the cell height follows the character size.
    const int cell = wnd.CellHeight();
    // Through the dialog itself: bigger glyphs, another colour, single-click opening.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CSetCharTblSizeDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QSpinBox*>(QStringLiteral("1074"))->setValue(36);
        dialog->findChild<QCheckBox*>(QStringLiteral("1080"))->setChecked(true);
        // Button 1314 is the cell background; 0x00FFFF is yellow, with red in the lowest byte.
        dialog->SetColour(1314, 0x00FFFF);
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    wnd.OnTableCommand(1253);
    EXPECT_GT(wnd.CellHeight(), cell);
    EXPECT_EQ(wnd.Settings().nFontSize, 36);
    EXPECT_TRUE(wnd.Settings().bSGClick);
    EXPECT_EQ(wnd.Settings().colorBack, 0x00FFFFu);
    uint32_t stored = 0;
    // The values are in the store right after OK, while the window is still open.
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nFontSize"), stored));
    EXPECT_EQ(stored, 36u);
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_bSGClick"), stored));
    EXPECT_EQ(stored, 1u);
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_ColorBack"), stored));
    EXPECT_EQ(stored, 0x00FFFFu);

    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CSetCharTblSizeDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // 12 is a valid size that OK would accept, so the 36 below survives only because the
        // dialog was cancelled.
        dialog->findChild<QSpinBox*>(QStringLiteral("1074"))->setValue(12);
        dialog->reject();
    });
    wnd.OnTableCommand(1253);
    EXPECT_EQ(wnd.Settings().nFontSize, 36);
}

} // namespace

TEST(CharTableSettingsDlg, EveryMnemonicLabelHasTheFieldItNames)
{
    FakeHost host;
    const QStringList families{QStringLiteral("IPAexGothic")};
    CSetCharTblSizeDlg::SetFamilyListForTesting(&families);
    CSetCharTblSizeDlg dialog(KvCharTableDlgValues{});
    // A QLabel shows its ampersand as text when it has no buddy, so a label in this list would
    // have a mnemonic that leads to no field.
    EXPECT_EQ(testlabels::LabelsShowingTheirAmpersand(dialog), QStringList());
    CSetCharTblSizeDlg::SetFamilyListForTesting(nullptr);
}

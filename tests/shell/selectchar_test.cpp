// The character chooser: the forms an entry may take, what is read out of it, the
// two histories it keeps; and the dialog run through the "other character" command
// on an IPA font.

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/selectchar.h"
#include "shell/mainframe.h"
#include "shell/selectchardlg.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "shellfixture.h"
#include "require.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct EntryCase {
    const char* entry;   // UTF-8
    int method;
    bool valid;
    uint32_t code;
    uint32_t selector;
};

void ClearHistory()
{
    RegDeleteSection(QStringLiteral("SelectOtherChar_Unicode"));
}

}   // namespace

TEST(SelectChar, EntryFormsAndWhatTheyName)
{
    const EntryCase cases[] = {
        {" ", kInputChar, true, 0x20, 0},                       // one blank is the character itself
        {"漢", kInputChar, true, 0x6F22, 0},
        {"葛\U000E0100", kInputChar, true, 0x845B, 0xE0100},      // a character and an ideographic selector
        {"渡\uFE00", kInputChar, true, 0x6E21, 0xFE00},
        {"𠮟", kInputChar, true, 0x20B9F, 0},                     // a surrogate pair
        {"𠮟\U000E0101", kInputChar, true, 0x20B9F, 0xE0101},
        {"漢字", kInputChar, false, 0, 0},
        {"漢字漢", kInputChar, false, 0, 0},
        {"88BF", kInputShiftJis, true, 0x88BF, 0},
        {"12345", kInputShiftJis, false, 0, 0},                  // more than four digits
        {"3441", kInputJis, true, 0x3441, 0},
        {"g1", kInputJis, false, 0, 0},
        {"12345", kInputUnicode, true, 0x12345, 0},
        {"3042 E0100", kInputUnicode, true, 0x3042, 0xE0100},
        {"3042   e0100", kInputUnicode, true, 0x3042, 0xE0100},
        {"30 42 1", kInputUnicode, false, 0, 0},                 // two runs of blanks
        {"110000", kInputUnicode, false, 0, 0},                  // beyond Unicode: refused, not cut short
        {"100000000041", kInputUnicode, false, 0, 0},
        {"3042 110000", kInputUnicode, false, 0, 0},
        {"0003042", kInputUnicode, false, 0, 0},                 // seven digits: more than a code point has
        {"3042 00E0100", kInputUnicode, false, 0, 0},
        {"10FFFF", kInputUnicode, true, 0x10FFFF, 0},
    };
    for (const EntryCase& c : cases) {
        const QString entry = PrepareCharInput(QString::fromUtf8(c.entry), c.method);
        EXPECT_EQ(IsValidCharInput(entry, c.method), c.valid) << c.entry << " method " << c.method;
        if (!c.valid)
            continue;
        uint32_t code = 0, selector = 0;
        ParseCharInput(entry, c.method, code, selector);
        EXPECT_EQ(code, c.code) << c.entry;
        EXPECT_EQ(selector, c.selector) << c.entry;
    }
    // Blanks around a code are not part of it.
    EXPECT_EQ(PrepareCharInput(QStringLiteral("  6f22 "), kInputUnicode), QStringLiteral("6f22"));
}

TEST(SelectChar, HistoriesMoveTheChosenToTheFrontAndKeepTheirLength)
{
    ClearHistory();
    for (uint32_t code : {0x41u, 0x42u, 0x43u})
        SaveCharHistory(kInputUnicode, code, 0, false);
    SaveCharHistory(kInputUnicode, 0x41, 0, false);   // third place: to the front, no growth
    std::vector<KvRecentCode> recent = LoadRecentCodes(kInputUnicode);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].code, 0x41u);
    EXPECT_EQ(recent[1].code, 0x43u);
    for (uint32_t code : {0x44u, 0x45u, 0x46u, 0x47u})
        SaveCharHistory(kInputUnicode, code, 0, false);
    recent = LoadRecentCodes(kInputUnicode);
    ASSERT_EQ(recent.size(), 6u);   // the seventh distinct code dropped the oldest (0x42)
    EXPECT_EQ(recent.front().code, 0x47u);
    EXPECT_EQ(recent.back().code, 0x43u);

    // A selector makes another entry; the labels show it.
    SaveCharHistory(kInputUnicode, 0x845B, 0xE0100, true);
    recent = LoadRecentCodes(kInputUnicode);
    EXPECT_EQ(RecentCodeLabels(recent, kInputUnicode).front(), QStringLiteral("845B E0100"));
    EXPECT_EQ(RecentCodeLabels({{0x20B9F, 0}}, kInputChar).front(), QString::fromUtf8("𠮟"));

    // The combined history: newest first, at most ten, in the stored forms.
    const std::vector<KvCharHistoryEntry> history = LoadCharHistory();
    ASSERT_EQ(history.size(), 8u);
    EXPECT_EQ(history[0].code, 0x845Bu);
    EXPECT_EQ(history[0].selector, 0xE0100u);
    EXPECT_EQ(history[0].vertical, 1);
    QString stored;
    ASSERT_TRUE(RegReadString(QStringLiteral("SelectOtherChar_Unicode"), QStringLiteral("CodeListHistry0"), stored));
    EXPECT_EQ(stored, QStringLiteral("3,845b e0100,1"));
    for (uint32_t code = 0x100; code < 0x103; ++code)
        SaveCharHistory(kInputShiftJis, code, 0, false);
    EXPECT_EQ(LoadCharHistory().size(), 10u);
    uint32_t size = 0;
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("SelectOtherChar_Unicode"), QStringLiteral("CodeListHistrySize"), size));
    EXPECT_EQ(size, 10u);
    ClearHistory();
}

TEST(SelectChar, OtherCharacterCommandOpensTheChosenCharacterOrRefusesTheEntry)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    ClearHistory();
    shelltest::Shell s;
    auto* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    CChildFrame* frame = s.Active();
    ASSERT_NE(frame, nullptr);

    // An entry of the wrong form keeps the dialog open with its message; then one the
    // font has opens in the same window.
    int shown = 0;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<CFntSlctDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, drive);
            return;
        }
        ++shown;
        dialog->findChild<QRadioButton*>(QStringLiteral("1004"))->click();
        auto* entry = dialog->findChild<QComboBox*>(QStringLiteral("1268"));
        entry->setEditText(QStringLiteral("30 42 1"));
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        entry->setEditText(QStringLiteral("10FFFD"));   // not in the font
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        entry->setEditText(QStringLiteral("6f22"));
        dialog->accept();
    };
    QTimer::singleShot(0, drive);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewOtherSame));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(s.host.m_messages.size(), 2u);
    EXPECT_EQ(s.host.m_messages[0].text, QStringLiteral("入力データが不適当です。"));
    EXPECT_EQ(s.host.m_messages[1].text, QStringLiteral("ファイルに存在しない文字です。"));
    EXPECT_EQ(s.Active(), frame);
    EXPECT_EQ(frame->GetActiveOutlineView()->GetCurrentCode(), 0x6F22);
    EXPECT_EQ(font->Doc().m_prefs.nFntSlctDlgCodeKind, kInputUnicode);
    uint32_t kind = 0;
    ASSERT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("nFntSlctDlgCodeKind"), kind));
    EXPECT_EQ(kind, 3u);

    // The new-window form, starting in the method kept: a second frame.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CFntSlctDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("1004"))->isChecked());
        dialog->findChild<QComboBox*>(QStringLiteral("1268"))->setEditText(QStringLiteral("5b57"));
        dialog->accept();
    });
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewOtherNew));
    EXPECT_EQ(s.frame->MdiClient()->subWindowList().size(), 2);
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->GetCurrentCode(), 0x5B57);
    ClearHistory();
}

TEST(SelectChar, HelpAsksTheMainFrameForTheDialogsTopic)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    shelltest::Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    CFntSlctDlg dialog(font->Doc(), s.frame);
    auto* help = dialog.findChild<QPushButton*>(QString::number(kvcmd::kHelp));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_TRUE(help->isEnabled());
    // The tests' program folder holds no manual: the main frame says so.
    ASSERT_TRUE(FindHelpFile(QCoreApplication::applicationDirPath()).isEmpty());
    help->click();
    EXPECT_EQ(s.host.Texts(), QStringList{QStringLiteral("ヘルプを起動できませんでした。\n原因：ヘルプのファイルがインストールされていません。")});
}

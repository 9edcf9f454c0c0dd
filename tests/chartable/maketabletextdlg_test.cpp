// The character-list text file's dialog and command.

#include "chartable/maketabletextdlg.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

// Code kind 3 shows as Unicode, and index 0 of the combo box gives code kind 1, so the index and
// the kind are different numbers. Options() takes the check state whether or not the box is
// enabled. That way the user's choice survives a change to Shift JIS and back.
TEST(MakeTableTextFileDlg, ShiftJisOrderDisablesTheVariationSequencesButKeepsTheirValue)
{
    CMakeTableTextFileDlg dialog(QStringLiteral("文字一覧_x"), {3, false, true});
    EXPECT_EQ(dialog.CodeOrder()->currentText(), QStringLiteral("Unicode"));
    EXPECT_TRUE(dialog.WithIVS()->isEnabled());
    dialog.CodeOrder()->setCurrentIndex(0);
    EXPECT_FALSE(dialog.WithIVS()->isEnabled());
    EXPECT_TRUE(dialog.WithIVS()->isChecked());
    EXPECT_EQ(dialog.Options().codeKind, 1);
    EXPECT_TRUE(dialog.Options().withIVS);
}

// The command runs twice on one document. The callback plays the user: it sets the controls, picks
// the file and returns true to accept the dialog.
TEST(MakeTableTextFileDlg, TheCommandWritesTheListAndKeepsItsChoices)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    // A CodeKind left by an earlier run would replace the default that the first callback expects.
    RegDeleteSection(QStringLiteral("MakeTableText"));
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    EXPECT_TRUE(CharListDefaultFileName(doc).startsWith(QStringLiteral("文字一覧_")));
    EXPECT_FALSE(CharListDefaultFileName(doc).contains(QLatin1Char('/')));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    RunCharListTextCommand(doc, nullptr, [&](CMakeTableTextFileDlg& dialog) {
        EXPECT_EQ(dialog.CodeOrder()->currentText(), QStringLiteral("シフトJIS"));   // the stored default
        dialog.CodeOrder()->setCurrentIndex(1);
        dialog.selectFile(path);
        return true;
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 4);
    // The length is given because the literal holds a zero byte. FF FE marks UTF-16 little endian,
    // and 20 00 is U+0020 in that order.
    EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xFE\x20\x00", 4));   // the mark, then the space
    // Two bytes of mark are skipped and the rest is counted in 16-bit units: 10 bytes give (10 -
    // 2) / 2 = 4. fromUtf16 reads units in the machine's own byte order, so this expects a
    // little-endian machine.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QChar(0x3042)));
    EXPECT_TRUE(text.isValidUtf16());
    // Starts at 0 so that a failed read cannot pass for the expected 3.
    uint32_t kind = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("MakeTableText"), QStringLiteral("CodeKind"), kind));
    EXPECT_EQ(kind, 3u);

    // Only glyphs with outlines of a modified font: saved first, nothing written.
    QFile::remove(path);
    ASSERT_FALSE(doc.m_arrCharTbl.empty());
    doc.m_arrCharTbl[0].m_bModified = 1;
    ASSERT_TRUE(doc.IsModified());
    RunCharListTextCommand(doc, nullptr, [&](CMakeTableTextFileDlg& dialog) {
        dialog.ExistGlyphOnly()->setChecked(true);
        dialog.selectFile(path);
        return true;
    });
    EXPECT_FALSE(QFile::exists(path));
    // The host has collected messages since the start of the test, so exactly one also shows that
    // the first, successful run reported nothing.
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("フォントファイルを保存してから再度行ってください。"));
}

// A font whose name holds a dot ("Ver.2") still gets a text file: the dialog's
// default suffix is added only to a name without one. A name ending in ".txt" (any
// case) keeps it, and with all files' filter the name is taken as typed.
TEST(MakeTableTextFileDlg, ANameWithADotStillGetsTheTextExtension)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    QTemporaryDir dir;
    struct Case {
        const char* typed;
        bool allFiles;
        const char* written;
    };
    const Case cases[] = {
        {"文字一覧_Font Ver.2", false, "文字一覧_Font Ver.2.txt"},
        {"list", false, "list.txt"},
        {"LIST.TXT", false, "LIST.TXT"},
        {"data.2", true, "data.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RunCharListTextCommand(doc, nullptr, [&](CMakeTableTextFileDlg& dialog) {
            // The filter at index 1 is the one for all files, under which "data.2" gets no suffix.
            if (c.allFiles)
                dialog.selectNameFilter(dialog.nameFilters().at(1));
            dialog.selectFile(dir.filePath(QString::fromUtf8(c.typed)));
            return true;
        });
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(c.written))));
    }
    // The cases share one directory, so four files for four cases means that no second file, such
    // as "data.2.txt", was written beside an expected one. "list.txt" and "LIST.TXT" count as two
    // only where file names are case sensitive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(host.m_messages.empty());
}

}   // namespace

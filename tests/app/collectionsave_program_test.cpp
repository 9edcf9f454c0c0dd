// The whole program on a virtual display with a member of a collection (a copy of AR PL
// UMing's collection, its second member chosen): Ctrl+S in the embedded-bitmap window
// says why the member is not saved in place, as the outline window does; quitting with
// the edit unsaved and answering はい goes on to 名前を付けて保存 with a TrueType name
// of its own, which saves the member there and leaves the collection as it was. The
// screens are kept in test-artifacts/ (collection_*.png) to be looked at.

#include "fontwritechecks.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kUmingMembers = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");

QByteArray CollectionDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

class CollectionSaveProgram : public KvVirtualDisplayTest {
protected:
    std::string Windows() const { return "windows:\n" + m_display.ProgramWindowTitles().toStdString(); }
};

TEST_F(CollectionSaveProgram, AnEditedMemberIsSavedUnderANameOfItsOwnWhenQuitting)
{
    KV_REQUIRE(QFile::exists(kUmingMembers)) << "AR PL UMing is not installed (fonts-arphic-uming)";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("collectionprogram"));
    const QString collection = dir + QStringLiteral("/uming.ttc");
    ASSERT_TRUE(QFile::copy(kUmingMembers, collection));
    QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = CollectionDigest(collection);

    ASSERT_TRUE(m_display.StartProgram({collection}));
    const QString chooser = m_display.WaitForWindow(QStringLiteral("^フォントの指定$"), 30000);
    ASSERT_FALSE(chooser.isEmpty()) << Windows();
    m_display.Focus(chooser);
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    const QString main = m_display.WaitForMainWindow(60000);
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);

    // The first character's window is active: its points are all deleted.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    QThread::msleep(500);

    // 表示(&V) > ビットマップフォントを表示(&B), then Ctrl+S there: the refusal.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    QThread::msleep(2500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("collection_bitmaps")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    const QString refusal = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(refusal.isEmpty()) << "Ctrl+S in the embedded-bitmap window showed nothing; " << Windows();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("collection_refusal")).isEmpty());
    m_display.Focus(refusal);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$"))) << Windows();
    EXPECT_EQ(CollectionDigest(collection), original);

    // Back in the outline window (its title bar, at the workspace's top left, where the
    // first window opens), アプリケーションの終了: はい goes on to the save dialog.
    m_display.Focus(main);
    const std::optional<QRect> area = m_display.WindowGeometry(main);
    ASSERT_TRUE(area.has_value());
    ASSERT_TRUE(m_display.Click(area->topLeft() + QPoint(200, 93)));
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const QString question = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(question.isEmpty()) << Windows();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("collection_question")).isEmpty());
    m_display.Focus(question);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("y")}));
    const QString saveDialog = m_display.WaitForWindow(QStringLiteral("名前を付けて保存"), 15000);
    ASSERT_FALSE(saveDialog.isEmpty()) << "no save dialog after はい; " << Windows();
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("collection_save_as")).isEmpty());
    // The name proposed is taken as it is.
    m_display.Focus(saveDialog);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(60000)) << Windows();

    const QStringList saved = QDir(dir).entryList({QStringLiteral("*.ttf")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << saved.join(u',').toStdString();
    EXPECT_TRUE(saved[0].startsWith(QStringLiteral("uming_"))) << saved[0].toStdString();
    const QString member = dir + u'/' + saved[0];
    EXPECT_EQ(CollectionDigest(collection), original) << "the collection was written";
    const fontwrite::OtsResult ots = fontwrite::RunOts(member);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;

    // fontTools: the saved font is the second member with one outline emptied (the
    // composite glyphs built from it change with it).
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.ttLib import TTFont\n"
        "a = TTFont(sys.argv[1], fontNumber=1, lazy=True)\nb = TTFont(sys.argv[2], lazy=True)\n"
        "assert b.reader.sfntVersion == '\\x00\\x01\\x00\\x00', b.reader.sfntVersion\n"
        "assert a['name'].getDebugName(4) == b['name'].getDebugName(4)\n"
        "ga, gb = a['glyf'], b['glyf']\n"
        "changed = [n for n in a.getGlyphOrder() if ga[n].getCoordinates(ga)[0] != gb[n].getCoordinates(gb)[0]]\n"
        "simple = [n for n in changed if not gb[n].isComposite()]\n"
        "assert len(simple) == 1 and gb[simple[0]].numberOfContours == 0, changed[:10]\n"
        "print(changed)\n");
    QProcess check;
    check.start(fontwrite::kPython, {QStringLiteral("-c"), script, kUmingMembers, member});
    ASSERT_TRUE(check.waitForFinished(300000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

} // namespace

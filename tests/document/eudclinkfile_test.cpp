// Linking a gaiji file: the path rules, the TrueType check of an existing file, the
// creation of a missing one from the gaiji template (checked with ots-sanitize and
// fontTools), the default file that is never created, and a failed write.

#include "eudcfixture.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "notfiles.h"

#include "document/eudclinkfile.h"
#include "document/templatefonts.h"
#include "platform/eudclinks.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Gives each test a temporary folder of its own, templates found from the test binary's folder and
// a refresher that does nothing. The tests then call LinkEudcFile and read the stored link back
// with GetEudcFilePath, so both the returned result and what was stored are checked.
class LinkEudcFileTest : public eudcfixture::EudcLinksTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the settings changed in between
        // are undone while its environment still stands.
        EudcLinksTest::SetUp();
        SetProgramFolderForTemplates(testenv::BinaryDir());
        SetEudcCacheRefresher([](const QString&, bool) {});
        m_folder = testenv::MakeTempDir(QStringLiteral("link"));
    }
    void TearDown() override
    {
        SetEudcCacheRefresher({});
        SetProgramFolderForTemplates(QString());
        // Deleted after every test, so the em index that one test stores cannot choose the
        // template in the next.
        RegDeleteValue(kvsettings::kGaijiEMSquareIndex.section, kvsettings::kGaijiEMSquareIndex.name);
        EudcLinksTest::TearDown();
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. The file closes
    // when f leaves scope, so the bytes are written out before the caller uses the path.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString m_folder;
};

TEST_F(LinkEudcFileTest, RefusesWhatIsNoTrueTypeFileAndWritesNothing)
{
    struct Case {
        const char* what;
        QString path;
        KvEudcLinkResult expected;
    };
    // Byte arrays holding zeros are given their lengths: without the 3, "\0\1\0" would end at its
    // first zero and repeat the empty-file case.
    const Case cases[] = {
        {"relative path", QStringLiteral("fonts/a.tte"), KvEudcLinkResult::MalformedPath},
        {"too short", QStringLiteral("/a"), KvEudcLinkResult::MalformedPath},
        {"OpenType with CFF", WriteFile(QStringLiteral("cff.otf"), QByteArray("OTTO\0\0\0\0", 8)),
         KvEudcLinkResult::NotTrueType},
        {"empty file", WriteFile(QStringLiteral("empty.tte"), QByteArray()), KvEudcLinkResult::NotTrueType},
        {"three bytes", WriteFile(QStringLiteral("short.tte"), QByteArray("\0\1\0", 3)), KvEudcLinkResult::NotTrueType},
        {"a folder", m_folder, KvEudcLinkResult::NotTrueType},
        {"missing default file", DefaultEudcFilePath(), KvEudcLinkResult::NoDefaultFile},
        {"missing folder", m_folder + QStringLiteral("/no/such/new.tte"), KvEudcLinkResult::CannotCreate},
    };
    // The missing-default case means something only while no such file exists.
    ASSERT_FALSE(QFileInfo::exists(DefaultEudcFilePath()));
    for (const Case& c : cases) {
        EXPECT_EQ(LinkEudcFile(QStringLiteral("IPAGothic"), c.path), c.expected) << c.what;
        // All cases use the same face, so a link stored by any refused path shows up here.
        EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), QString()) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(DefaultEudcFilePath()));
}

TEST_F(LinkEudcFileTest, CreatesAMissingFileFromTheTemplateOfTheConfiguredEm)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize missing";
    // Index 3 leads to the 2048 units per em read back from the new file below.
    ASSERT_TRUE(RegWriteDWORD(kvsettings::kGaijiEMSquareIndex.section, kvsettings::kGaijiEMSquareIndex.name, 3));
    const QString path = m_folder + QStringLiteral("/new gaiji.tte");
    ASSERT_EQ(LinkEudcFile(QStringLiteral("IPAGothic"), path), KvEudcLinkResult::Linked);
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(path).isWritable());
    // The new file is dated at its creation, within five seconds either way, rather than carrying
    // over an older template's time.
    EXPECT_LE(qAbs(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_TRUE(FileBeginsAsTrueType(path));
    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    // The path goes in as an argument of its own, not inside the script text, so the space in its
    // name needs no quoting.
    const QString em = eudcfixture::RunTool(
        eudcfixture::kPython, {QStringLiteral("-c"),
                               QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                              "f = TTFont(sys.argv[1])\nprint(f['head'].unitsPerEm)"),
                               path});
    EXPECT_EQ(em.trimmed(), QStringLiteral("2048"));

    // Linking it again to another face uses the file as it is.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Equal bytes before and after show that an existing file is not written anew from the
    // template.
    ASSERT_EQ(LinkEudcFile(kSystemDefaultEudcFace, path), KvEudcLinkResult::Linked);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // An empty path removes the link; the file stays.
    ASSERT_EQ(LinkEudcFile(QStringLiteral("IPAGothic"), QString()), KvEudcLinkResult::Linked);
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), QString());
    // Links are kept per face: removing one leaves the other face's link to the same file.
    EXPECT_EQ(GetEudcFilePath(kSystemDefaultEudcFace), path);
}

TEST_F(LinkEudcFileTest, AnExistingDefaultFileIsLinked)
{
    const QString path = DefaultEudcFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The inner scope closes the file, so its four bytes are on disk before it is linked.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\0\1\0\0", 4));
    }
    EXPECT_EQ(LinkEudcFile(kSystemDefaultEudcFace, path), KvEudcLinkResult::Linked);
    EXPECT_EQ(GetEudcFilePath(kSystemDefaultEudcFace), path);
    // The refusal test needs this path to be absent, so the file must not outlive this test.
    QFile::remove(path);
}

TEST_F(LinkEudcFileTest, AFailedWriteOfTheLinkIsNotReportedAsLinked)
{
    FakeHost host;
    const QString path = WriteFile(QStringLiteral("ok.tte"), QByteArray("\0\1\0\0", 4));
    const QString store = SettingsStorePath();
    // A folder put in place of the settings file makes writing it fail. The file has to go first,
    // since mkpath cannot make a folder where a file stands.
    QFile::remove(store);
    ASSERT_TRUE(QDir().mkpath(store));
    const KvEudcLinkResult result = LinkEudcFile(QStringLiteral("IPAGothic"), path);
    // The folder is removed before the checks, so a failing ASSERT cannot leave it behind for
    // TearDown and later tests.
    QDir(store).removeRecursively();
    EXPECT_EQ(result, KvEudcLinkResult::WriteFailed);
    // Why the store is not written, then the failed write.
    ASSERT_EQ(host.Texts().size(), 2);
    EXPECT_TRUE(host.Texts()[0].contains(store)) << host.Texts()[0].toStdString();
    EXPECT_EQ(host.Texts()[1], QStringLiteral("レジストリの書き込みに失敗しました。"));
}

// What stands at the path is looked at before anything is opened: a named pipe (or
// a link to one), a socket, a folder and a link to nothing are refused at once as no
// TrueType file, with what they are; nothing is stored, created or waited on. A
// regular TrueType file beside them is linked.
TEST_F(LinkEudcFileTest, RefusesWhatIsNoRegularFileAtOnce)
{
    const notfiles::NotFiles n(m_folder);
    // A failure inside the constructor does not end the test by itself, so it stops here if the
    // special files could not be made.
    ASSERT_FALSE(HasFailure());
    const QString& pipe = n.pipe;
    const QString font = WriteFile(QStringLiteral("font.tte"), QByteArray("\0\1\0\0rest", 8));
    struct Case {
        const char* what;
        QString path;
        KvFileType type;
        KvEudcLinkResult expected;
    };
    // The regular file comes last: its link stays stored for the shared face and would make the
    // empty lookup of any later refused case fail.
    const Case cases[] = {
        {"a named pipe", pipe, KvFileType::namedPipe, KvEudcLinkResult::NotTrueType},
        {"a link to a named pipe", n.toPipe, KvFileType::namedPipe, KvEudcLinkResult::NotTrueType},
        {"a socket", n.socket, KvFileType::socket, KvEudcLinkResult::NotTrueType},
        {"a folder", m_folder, KvFileType::folder, KvEudcLinkResult::NotTrueType},
        {"a link to nothing", n.dangling, KvFileType::danglingLink, KvEudcLinkResult::NotTrueType},
        {"a regular file", font, KvFileType::regularFile, KvEudcLinkResult::Linked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects WriteFailed or other, so a call that leaves either value unset is
        // noticed.
        KvEudcLinkResult result = KvEudcLinkResult::WriteFailed;
        KvFileType found = KvFileType::other;
        // Opening a pipe for reading normally blocks until a writer appears, hence the check that
        // the call returns without waiting.
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(
            pipe, [&] { result = LinkEudcFile(QStringLiteral("IPAGothic"), c.path, &found); }));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(found, c.type) << FileTypeWords(found);
        EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")),
                  c.expected == KvEudcLinkResult::Linked ? c.path : QString());
        KvFileType seen = KvFileType::other;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(pipe, [&] { FileBeginsAsTrueType(c.path, &seen); }));
        EXPECT_EQ(seen, c.type);
    }
    // Opening a dangling link for writing could create its target, so the target must still be
    // absent.
    EXPECT_FALSE(QFileInfo::exists(n.nothing));
    EXPECT_EQ(FileTypeAt(pipe), KvFileType::namedPipe);
}

} // namespace

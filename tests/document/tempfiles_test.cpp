// Temporary files in a private folder, the temporary installation of a document's
// font (this process's font configuration, the program's font database through its
// hooks, other programs through the font cache) and its removal, the CFF test and
// the report file. HOME and XDG_DATA_HOME point into the test's own folder, so the
// installed copies land there.

#include "fakehost.h"
#include "testenv.h"

#include "document/installedfonts.h"
#include "document/kanveldoc.h"
#include "document/tempfiles.h"
#include "platform/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests check that this font exists before using it, and skip or leave out their checks where it
// is not installed.
const QString kIpaGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");

// Uses lstat, so a symbolic link is judged itself and not its target. The mask drops the file type
// and keeps the permission and special bits: 0100600 becomes 0600. A path that cannot be read
// gives 0, which equals none of the modes expected below.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// A file that cannot be opened gives the same empty result as an empty file, so callers that care
// must check existence separately.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held before. A short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Asks for a fresh list on every call, so a test can compare the state before and after an
// installation. The path must match exactly as listed.
bool ListedByFontConfig(const QString& path)
{
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (f.filePath == path)
            return true;
    }
    return false;
}

// Restores an environment variable when it goes.
class EnvGuard {
public:
    // Only records the present state, so it must be constructed before the test changes the
    // variable. Whether the variable was set is kept apart from its value, so that one that was
    // unset is unset again and not left as an empty string.
    explicit EnvGuard(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Not copied: the name must outlive the guard, as the string literals passed here do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(TempFiles, NewEmptyPrivateFilesWithFreshNames)
{
    // Each call leaves a file on disk, not just a name, so the loop below deletes both.
    QString a, b;
    ASSERT_TRUE(GetTempFilePath(a));
    ASSERT_TRUE(GetTempFilePath(b));
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).size(), 0);
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("KV")));
        const QString folder = QFileInfo(path).absolutePath();
        EXPECT_EQ(ModeOf(folder), 0700u);
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
        // Mode 0700 protects only if the folder belongs to the user running the test, so the owner
        // is checked as well.
        EXPECT_EQ(st.st_uid, geteuid());
        QFile::remove(path);
    }
}

// Puts three things in turn at the path of the per-user folder: a link, a folder open to all, and
// a private folder. Only the last may be used; for the first two the program must find another
// folder that is itself 0700.
TEST(TempFiles, UnsafeSharedFolderIsNeverUsed)
{
    EnvGuard tmpdir("TMPDIR");
    const QString base = testenv::MakeTempDir(QStringLiteral("tmpbase"));
    qputenv("TMPDIR", QFile::encodeName(base));
    // Repeats the program's own naming, such as kanvel-1000 for user 1000. The final check, which
    // expects exactly this path, shows that the earlier two stages were set up at the right place.
    const QString perUser = base + QStringLiteral("/kanvel-%1").arg(geteuid());
    const QString elsewhere = testenv::MakeTempDir(QStringLiteral("elsewhere"));

    // A link planted where the folder would be.
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(perUser).constData()), 0);
    QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(folder, perUser);
    // Resolving the link and using its target would be just as wrong as using the link, so both
    // paths are ruled out.
    EXPECT_FALSE(folder.startsWith(elsewhere));
    EXPECT_EQ(ModeOf(folder), 0700u);
    QString file;
    ASSERT_TRUE(GetTempFilePath(file));
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "a file went through the link";

    // A folder everybody may enter.
    ASSERT_TRUE(QFile::remove(perUser));
    ASSERT_TRUE(QDir().mkdir(perUser));
    // Set explicitly because the mode given by mkdir depends on the umask.
    ASSERT_EQ(chmod(QFile::encodeName(perUser).constData(), 0777), 0);
    folder = PrivateTempFolder();
    EXPECT_NE(folder, perUser);
    EXPECT_EQ(ModeOf(folder), 0700u);

    // A proper private folder is the folder.
    ASSERT_EQ(chmod(QFile::encodeName(perUser).constData(), 0700), 0);
    // Only the mode has changed since the refusal above, so the mode alone decided it.
    EXPECT_EQ(PrivateTempFolder(), perUser);
}

// Gives each test a document on its own copy of the font, and replaces the cache refresher and the
// font database hooks with recorders. The tests can then check which folders were refreshed, which
// files were added and which ids were removed, without running fc-cache.
class TemporaryInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(kIpaGothic))
            GTEST_SKIP() << "fonts-ipafont-gothic missing";
        m_source = testenv::MakeTempDir(QStringLiteral("src")) + QStringLiteral("/My Font.ttf");
        ASSERT_TRUE(QFile::copy(kIpaGothic, m_source));
        m_previousRefresher = SetFontCacheRefresher([this](const QString& folder) { m_refreshed.append(folder); });
        KvApplicationFontHooks hooks;
        // Every installation gets the same id, 7, so a removal that passes on the right id always
        // records a 7.
        hooks.add = [this](const QString& path) {
            m_added.append(path);
            return 7;
        };
        hooks.remove = [this](int id) {
            m_removedIds.push_back(id);
            return true;
        };
        m_previousHooks = SetApplicationFontHooks(hooks);
        m_doc = std::make_unique<CKanvelDoc>();
        m_doc->SetPathName(m_source);
    }
    // The document goes first, while the recorders are still in place for anything its destruction
    // calls. The earlier refresher and hooks must then come back, because the recorders capture
    // this fixture and would dangle after it.
    void TearDown() override
    {
        m_doc.reset();
        SetFontCacheRefresher(m_previousRefresher);
        SetApplicationFontHooks(m_previousHooks);
    }

    // Declared before the document, so it is constructed earlier and, even without the reset in
    // TearDown, would be destroyed later.
    FakeHost m_host;
    QString m_source;
    std::unique_ptr<CKanvelDoc> m_doc;
    QStringList m_refreshed;
    QStringList m_added;
    std::vector<int> m_removedIds;
    KvFontCacheRefresher m_previousRefresher;
    KvApplicationFontHooks m_previousHooks;
};

TEST_F(TemporaryInstall, CopyIsInstalledForEveryUserOfFontsAndRemovedAgain)
{
    const QString fonts = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("fonts"));
    // Stops the test before anything is installed unless the font folder lies beside the test's
    // own home folder.
    ASSERT_TRUE(fonts.startsWith(QFileInfo(testenv::HomeDir()).path() + u'/')) << "the test must not touch the real home";

    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString path = m_doc->m_strTempFontPath;
    EXPECT_EQ(QFileInfo(path).absolutePath(), fonts);
    // The installed name is generated and keeps nothing of "My Font" but the extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Temp[0-9a-f]+\\.ttf$")).match(QFileInfo(path).fileName()).hasMatch())
        << path.toStdString();
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadAll(path), ReadAll(m_source));
    EXPECT_EQ(m_doc->m_bTempInstalled, 1);
    EXPECT_EQ(m_added, QStringList{path});
    // The refresher is given the folder, not the font file, and is called once for one
    // installation.
    EXPECT_EQ(m_refreshed, QStringList{fonts});
    EXPECT_TRUE(ListedByFontConfig(path));

    // Installing again replaces the copy by a new one under a new name.
    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    // The second installation must first take the old copy out everywhere: the file, the font
    // configuration and, as the ids checked below show, the font database.
    const QString second = m_doc->m_strTempFontPath;
    EXPECT_NE(second, path);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(ListedByFontConfig(path));
    EXPECT_TRUE(ListedByFontConfig(second));

    // Forgets the refreshes of the two installations, so the check below sees only the one made by
    // the removal.
    m_refreshed.clear();
    m_doc->RemoveTemporaryFont(true);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(ListedByFontConfig(second));
    EXPECT_TRUE(m_doc->m_strTempFontPath.isEmpty());
    EXPECT_EQ(m_doc->m_bTempInstalled, 0);
    // One 7 comes from replacing the first copy and one from the final removal.
    EXPECT_EQ(m_removedIds, (std::vector<int>{7, 7}));
    EXPECT_EQ(m_refreshed, QStringList{fonts});
    // This list holds copies whose deletion failed, so it stays empty when all goes well.
    EXPECT_TRUE(m_doc->m_arrTempFiles.isEmpty());
    EXPECT_TRUE(m_host.m_messages.empty());

    EXPECT_EQ(RemoveFontResourceGuarded(second), 0);   // no longer installed
}

TEST_F(TemporaryInstall, CopyThatCannotBeDeletedIsRetriedLater)
{
    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString path = m_doc->m_strTempFontPath;
    // Something now stands in the copy's place that deleting a file cannot remove.
    ASSERT_TRUE(QFile::remove(path));
    // A folder that is not empty resists both a file deletion and a plain rmdir, so the removal
    // has to fail whichever is tried.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));

    m_refreshed.clear();
    m_doc->RemoveTemporaryFont(false);
    EXPECT_TRUE(m_doc->m_strTempFontPath.isEmpty());
    // The path moves from the current copy to the list of leftovers, so the document counts as
    // having no installed font and still remembers what to delete.
    EXPECT_EQ(m_doc->m_arrTempFiles, QStringList{path});
    EXPECT_TRUE(m_refreshed.isEmpty());   // not announced
    EXPECT_FALSE(ListedByFontConfig(path));

    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(WriteFile(path, "x"));
    // No font is installed at this point; the call still works through the leftovers, and a plain
    // file can now be deleted.
    m_doc->RemoveTemporaryFont(false);
    EXPECT_TRUE(m_doc->m_arrTempFiles.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(TemporaryInstall, MissingSourceFileIsReportedAndLeavesNothing)
{
    m_doc->SetPathName(m_source + QStringLiteral(".gone"));
    const QString fonts = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("fonts"));
    // Compared with the listing after the failure, so files already there do not matter. A folder
    // that does not exist yet lists as empty.
    const QStringList before = QDir(fonts).entryList(QDir::Files);
    try {
        m_doc->InstallTemporaryFont();
        ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    }
    EXPECT_EQ(QDir(fonts).entryList(QDir::Files), before);
    EXPECT_TRUE(m_doc->m_strTempFontPath.isEmpty());
    // The failure must come before the font database is told, or an entry would be left without a
    // file.
    EXPECT_TRUE(m_added.isEmpty());
}

TEST_F(TemporaryInstall, OtherProgramsSeeTheFontThroughTheFontCache)
{
    QProcess probe;
    probe.start(QStringLiteral("fc-cache"), {QStringLiteral("--version")});
    if (!probe.waitForStarted() || !probe.waitForFinished(10000))
        GTEST_SKIP() << "fc-cache missing";

    // Other programs (the fc-list started below, and fc-cache) read a configuration
    // of only the user's font folder with a cache folder of the test's own; this
    // process has its configuration already.
    (void)ListInstalledFontFiles();
    const QString dir = testenv::MakeTempDir(QStringLiteral("fcconf"));
    const QString cache = dir + QStringLiteral("/cache");
    const QString conf = dir + QStringLiteral("/fonts.conf");
    // The xdg prefix resolves "fonts" against XDG_DATA_HOME, the folder into which the document
    // installs its copy. The separate cache folder makes it visible whether fc-cache wrote
    // anything.
    ASSERT_TRUE(WriteFile(conf, QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                               "<fontconfig><dir prefix=\"xdg\">fonts</dir><cachedir>%1</cachedir></fontconfig>\n")
                                    .arg(cache)
                                    .toUtf8()));
    EnvGuard guard("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    // Replaces the recorder from SetUp for this test only; TearDown still puts back the refresher
    // that was there before.
    SetFontCacheRefresher({});   // the real fc-cache

    // Starts a new process each time, which inherits FONTCONFIG_FILE and reads the configuration
    // afresh. One path per line lets the whole line be compared, so a path that merely contains
    // the wanted one does not match.
    const auto otherProgramLists = [](const QString& path) {
        QProcess fcList;
        fcList.start(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{file}\n")});
        fcList.waitForFinished(60000);
        return QString::fromUtf8(fcList.readAllStandardOutput()).split(u'\n').contains(path);
    };

    ASSERT_TRUE(m_doc->InstallTemporaryFont());
    const QString path = m_doc->m_strTempFontPath;
    EXPECT_FALSE(QDir(cache).isEmpty()) << "fc-cache did not write the folder's cache";
    EXPECT_TRUE(otherProgramLists(path));

    // Passing true asks for the cache refresh; with false, the retry test above sees none.
    m_doc->RemoveTemporaryFont(true);
    EXPECT_FALSE(otherProgramLists(path));
}

TEST(CffTest, SignatureOfTheFontOrTheFirstMember)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("cff"));
    // Writes the most significant byte first, the order font files use: 0x00010000 becomes 00 01
    // 00 00.
    const auto be32 = [](uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    // The collection header is four fields of 4 bytes: tag, version, member count and the first
    // member's offset. That makes 16 bytes, so offset 16 points at the signature that follows
    // directly.
    const QByteArray ttcOtto = "ttcf" + be32(0x00010000) + be32(1) + be32(16) + "OTTO" + QByteArray(8, '\0');
    const QByteArray ttcTrue = "ttcf" + be32(0x00010000) + be32(1) + be32(16) + be32(0x00010000) + QByteArray(8, '\0');
    // The file ends after 16 bytes, so offset 1000 leads past the end and the answer must be
    // false, not a failed read taken for a match.
    const QByteArray ttcPastEnd = "ttcf" + be32(0x00010000) + be32(1) + be32(1000);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool cff;
    };
    // Both spellings of the collection extension appear, so its case must not matter. The case
    // notattc.ttf holds the same bytes as member.TTC and differs only in name, and short.otf has
    // too few bytes for a signature.
    const Case cases[] = {
        {"plain.otf", "OTTO" + QByteArray(8, '\0'), true},
        {"plain.ttf", be32(0x00010000) + QByteArray(8, '\0'), false},
        {"member.TTC", ttcOtto, true},
        {"member.ttc", ttcTrue, false},
        {"notattc.ttf", ttcOtto, false},   // a collection is known by its extension too
        {"broken.ttc", ttcPastEnd, false},
        {"short.otf", "OT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(WriteFile(path, c.bytes));
        EXPECT_EQ(IsCFFOpenTypeFile(path), c.cff);
    }
    // A missing file is answered with false and not with an exception, unlike in AppendTextToFile
    // below.
    EXPECT_FALSE(IsCFFOpenTypeFile(dir + QStringLiteral("/missing.otf")));
    const QString noto = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    if (QFileInfo::exists(noto)) {
        EXPECT_TRUE(IsCFFOpenTypeFile(noto));
    }
    if (QFileInfo::exists(kIpaGothic)) {
        EXPECT_FALSE(IsCFFOpenTypeFile(kIpaGothic));
    }
}

TEST(ReportFile, TextIsAppendedAsCodePage932WithCrLf)
{
    const QString path = testenv::MakeTempDir(QStringLiteral("report")) + QStringLiteral("/report.txt");
    ASSERT_TRUE(WriteFile(path, "head\r\n"));
    EXPECT_TRUE(AppendTextToFile(path, QStringLiteral("あA\nB")));
    // The two bytes 82 A0 are あ in code page 932, and the line feed has become CR LF. No line end
    // is added after B. The literal is split because the A would otherwise be read as another
    // digit of the hex escape.
    EXPECT_EQ(ReadAll(path), QByteArray("head\r\n\x82\xa0" "A\r\nB"));

    // Appending needs a file that is already there; the exception must carry the path as well as
    // the cause.
    const QString missing = path + QStringLiteral(".missing");
    try {
        AppendTextToFile(missing, QStringLiteral("x"));
        ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.m_cause, FileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, missing);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));   // never created
}

} // namespace

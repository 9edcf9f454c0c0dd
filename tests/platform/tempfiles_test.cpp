// Temporary files in a private folder: new, empty and the user's own, never in a
// folder someone else could reach or plant a link in.

#include "testenv.h"
#include "testfiles.h"

#include "platform/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::ScopedEnv;
using testfiles::ModeOf;

TEST(TempFiles, NewEmptyPrivateFilesWithFreshNames)
{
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
        EXPECT_EQ(st.st_uid, geteuid());
        QFile::remove(path);
    }
}

TEST(TempFiles, UnsafeSharedFolderIsNeverUsed)
{
    ScopedEnv tmpdir("TMPDIR");
    const QString base = testenv::MakeTempDir(QStringLiteral("tmpbase"));
    qputenv("TMPDIR", QFile::encodeName(base));
    const QString perUser = base + QStringLiteral("/kanvel-%1").arg(geteuid());
    const QString elsewhere = testenv::MakeTempDir(QStringLiteral("elsewhere"));

    // A link planted where the folder would be.
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(perUser).constData()), 0);
    QString folder = PrivateTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(folder, perUser);
    EXPECT_FALSE(folder.startsWith(elsewhere));
    EXPECT_EQ(ModeOf(folder), 0700u);
    QString file;
    ASSERT_TRUE(GetTempFilePath(file));
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "a file went through the link";

    // A folder everybody may enter.
    ASSERT_TRUE(QFile::remove(perUser));
    ASSERT_TRUE(QDir().mkdir(perUser));
    ASSERT_EQ(chmod(QFile::encodeName(perUser).constData(), 0777), 0);
    folder = PrivateTempFolder();
    EXPECT_NE(folder, perUser);
    EXPECT_EQ(ModeOf(folder), 0700u);

    // A proper private folder is the folder.
    ASSERT_EQ(chmod(QFile::encodeName(perUser).constData(), 0700), 0);
    EXPECT_EQ(PrivateTempFolder(), perUser);
}

} // namespace

// Folder trees copied and deleted (links never followed) and searched for files.

#include "platform/folders.h"

#include "testenv.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testfiles::ReadAll;
using testfiles::WriteFile;

// Runs the copy, delete and search functions on real trees built in temporary folders, with
// symbolic links leading out of the tree wherever following one would do harm. Each test writes
// its files, makes the links, calls one function and then looks at both the result and the folder
// outside. This helper turns a Qt path into a std::filesystem one through Qt's file name encoding,
// so both libraries name the same file; the time helpers depend on it.
fs::path FsPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Looks at the entry itself and not at its target, so a link to nothing still counts as a link,
// where an existence check would say no.
bool IsLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

// Uses the overload without an error code, which throws on failure, so a time that could not be
// set stops the test instead of spoiling a later comparison.
void SetTime(const QString& path, fs::file_time_type time)
{
    fs::last_write_time(FsPath(path), time);
}

// Follows links and throws if the file is missing, so a copy that was never made fails here as
// well.
fs::file_time_type TimeOf(const QString& path)
{
    return fs::last_write_time(FsPath(path));
}

// ---------------------------------------------------------------------------
// CopyFolderTree

TEST(CopyFolderTree, CopiesFilesAndSubfoldersButNoDotEntries)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("copy"));
    const QString src = root + QStringLiteral("/Data");
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/sub/deeper/b.txt"), "b"));
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/.hidden"), "h"));
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/.dotdir/c.txt"), "c"));
    // A day back, so that a copy stamped with the current time cannot match by chance.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    SetTime(src + QStringLiteral("/a.txt"), old);

    // None of the folders from user downwards exist yet, so the copy has to create the whole chain
    // of parents.
    const QString dst = root + QStringLiteral("/user/Tornvik System/Kanvel/Data");
    ASSERT_TRUE(CopyFolderTree(src, dst, false));
    EXPECT_EQ(ReadAll(dst + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(ReadAll(dst + QStringLiteral("/sub/deeper/b.txt")), "b");
    // The hidden file and the file inside the hidden folder were both written to the source, so
    // their absence here comes from the copy skipping names that begin with a dot, together with
    // all that lies below them.
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.dotdir")));
    // The copy keeps its source's time, so a later newer-only copy compares like with like.
    EXPECT_EQ(TimeOf(dst + QStringLiteral("/a.txt")), old);

    // The destination is there from the first copy, so these refusals can only come from the
    // source.
    EXPECT_FALSE(CopyFolderTree(root + QStringLiteral("/missing"), dst, false));
    EXPECT_FALSE(CopyFolderTree(src + QStringLiteral("/a.txt"), dst, false));   // a file is no folder
}

TEST(CopyFolderTree, RefusesToCopyAFolderIntoItself)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("copyself"));
    const QString src = root + QStringLiteral("/Data");
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(QFile::link(src, root + QStringLiteral("/alias")));

    // The spellings differ from the source path as text, so comparing strings is not enough: dot
    // steps, a trailing slash and links have to be resolved first. The last one does not exist yet
    // and still has to be recognised as lying inside the source.
    const QString sameFolder[] = {
        src,
        src + QStringLiteral("/"),
        root + QStringLiteral("/./Data/../Data"),
        root + QStringLiteral("/alias"),               // the same folder through a link
        src + QStringLiteral("/nested/copy"),           // inside the source: the copy would feed itself
    };
    for (const QString& dst : sameFolder) {
        SCOPED_TRACE(dst.toStdString());
        EXPECT_FALSE(CopyFolderTree(src, dst, false));
    }
    // The refusal has to come before any folder is made; otherwise the nested destination would be
    // left behind in the source and listed here.
    EXPECT_EQ(QDir(src).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a.txt")});

    // Paths compare case-sensitively: a folder whose name differs only in case is
    // another folder here, and the copy goes ahead.
    ASSERT_TRUE(CopyFolderTree(src, root + QStringLiteral("/data"), false));
    EXPECT_EQ(ReadAll(root + QStringLiteral("/data/a.txt")), "a");
}

TEST(CopyFolderTree, OnlyWhenNewerKeepsANewerDestination)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("newer"));
    const QString dst = root + QStringLiteral("/dst");
    // Two days back, so that the destination that is 60 seconds newer still has a time in the
    // past.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(48);
    struct Case {
        const char* name;
        std::chrono::seconds destinationOffset;   // destination time minus source time
        bool onlyWhenNewer;
        const char* expected;
    };
    // With the flag, a file is skipped only if the destination is strictly newer: at +60 seconds
    // the old copy stays, while at 0 and -60 the source replaces it.
    const Case cases[] = {
        {"newer.txt", std::chrono::seconds(60), true, "old copy"},
        {"equal.txt", std::chrono::seconds(0), true, "source"},
        {"older.txt", std::chrono::seconds(-60), true, "source"},
        {"forced.txt", std::chrono::seconds(60), false, "source"},   // without the flag every file is copied
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The flag holds for a whole call, so the cases are split over two source folders. Both
        // are copied into the same destination, where the different file names keep the second
        // call from touching the results of the first.
        const QString src = root + (c.onlyWhenNewer ? QStringLiteral("/newer-only") : QStringLiteral("/always"));
        ASSERT_TRUE(WriteFile(src + u'/' + name, "source"));
        SetTime(src + u'/' + name, base);
        ASSERT_TRUE(WriteFile(dst + u'/' + name, "old copy"));
        SetTime(dst + u'/' + name, base + c.destinationOffset);
    }
    ASSERT_TRUE(CopyFolderTree(root + QStringLiteral("/newer-only"), dst, true));
    ASSERT_TRUE(CopyFolderTree(root + QStringLiteral("/always"), dst, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(dst + u'/' + QString::fromLatin1(c.name)), c.expected);
    }
}

TEST(CopyFolderTree, LinksAreCopiedAsLinksNeverFollowed)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("copylinks"));
    const QString outside = root + QStringLiteral("/outside");
    ASSERT_TRUE(WriteFile(outside + QStringLiteral("/secret.txt"), "secret"));
    const QString src = root + QStringLiteral("/src");
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/plain.txt"), "plain"));
    ASSERT_TRUE(QFile::link(outside, src + QStringLiteral("/folderlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), src + QStringLiteral("/filelink")));
    // Nothing exists at this target, so reading through the link would fail; the copy succeeds
    // only if it recreates the link itself.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nothing"), src + QStringLiteral("/dangling")));

    const QString dst = root + QStringLiteral("/dst");
    ASSERT_TRUE(CopyFolderTree(src, dst, false));
    EXPECT_EQ(ReadAll(dst + QStringLiteral("/plain.txt")), "plain");
    for (const char* name : {"folderlink", "filelink", "dangling"}) {
        SCOPED_TRACE(name);
        const QString copied = dst + u'/' + QString::fromLatin1(name);
        EXPECT_TRUE(IsLink(copied));
        // symLinkTarget gives an absolute path, so equal values mean that the copied link leads to
        // the same place as the one in the source.
        EXPECT_EQ(QFileInfo(copied).symLinkTarget(), QFileInfo(src + u'/' + QString::fromLatin1(name)).symLinkTarget());
    }
    // The folder behind the link was not copied as contents.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("secret.txt")});
}

TEST(CopyFolderTree, NeverWritesThroughALinkInTheDestination)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("dstlinks"));
    const QString outside = root + QStringLiteral("/outside");
    ASSERT_TRUE(WriteFile(outside + QStringLiteral("/keep.txt"), "outside file"));
    const QString src = root + QStringLiteral("/src");
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/sub/new.txt"), "new"));
    ASSERT_TRUE(WriteFile(src + QStringLiteral("/file.txt"), "from source"));
    const QString dst = root + QStringLiteral("/dst");
    // Creating a link does not create its parent folder, so the destination has to exist first.
    QDir().mkpath(dst);
    // The source has a real folder named sub. Writing sub/new.txt through this link would put the
    // file into the outside folder.
    ASSERT_TRUE(QFile::link(outside, dst + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), dst + QStringLiteral("/file.txt")));

    ASSERT_TRUE(CopyFolderTree(src, dst, false));
    // The listing shows that new.txt did not land outside, and the content check that follows
    // shows that keep.txt was not overwritten through the file link.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/keep.txt")), "outside file");
    // Reading new.txt alone would prove little, since it would also succeed through the link; the
    // link must have been replaced by a real folder.
    EXPECT_FALSE(IsLink(dst + QStringLiteral("/sub")));
    EXPECT_EQ(ReadAll(dst + QStringLiteral("/sub/new.txt")), "new");
    EXPECT_FALSE(IsLink(dst + QStringLiteral("/file.txt")));
    EXPECT_EQ(ReadAll(dst + QStringLiteral("/file.txt")), "from source");
}

// ---------------------------------------------------------------------------
// DeleteFolderTree

TEST(DeleteFolderTree, RemovesTheTreeButNothingALinkPointsAt)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("delete"));
    const QString outside = root + QStringLiteral("/outside");
    ASSERT_TRUE(WriteFile(outside + QStringLiteral("/precious.txt"), "keep"));
    const QString tree = root + QStringLiteral("/Tornvik System/Kanvel");
    ASSERT_TRUE(WriteFile(tree + QStringLiteral("/Data/a.txt"), "a"));
    // Deleting must include the dot entries that copying leaves out, because a folder that still
    // holds one cannot be removed.
    ASSERT_TRUE(WriteFile(tree + QStringLiteral("/Data/deep/.hidden"), "h"));
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/Data/folderlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious.txt"), tree + QStringLiteral("/filelink")));

    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/precious.txt")), "keep");

    EXPECT_FALSE(DeleteFolderTree(tree));   // gone already
}

TEST(DeleteFolderTree, AFolderThatIsALinkLosesOnlyTheLink)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("deletelink"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/real/a.txt"), "a"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link")));
    EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("/link")));
    // Asks for the link itself, because an existence check would also say no if the link were left
    // dangling after its target had been deleted.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(ReadAll(root + QStringLiteral("/real/a.txt")), "a");
}

TEST(DeleteFolderTree, RefusesAnEmptyPathAndTheRoot)
{
    EXPECT_FALSE(DeleteFolderTree(QString()));
    EXPECT_FALSE(DeleteFolderTree(QStringLiteral("/")));
    // Another spelling of the root, which a plain comparison with a single slash would let
    // through.
    EXPECT_FALSE(DeleteFolderTree(QStringLiteral("/.")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/usr")));
}

// ---------------------------------------------------------------------------
// FindFilesInFolder and small path functions

TEST(FindFilesInFolder, ListsMatchesDepthFirstAndSkipsSystemFolders)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("find"));
    const QString outside = root + QStringLiteral("/outside");
    ASSERT_TRUE(WriteFile(outside + QStringLiteral("/z.csv"), ""));
    const QString dir = root + QStringLiteral("/in");
    // The names mix upper and lower case on purpose: the pattern has to match B.CSV, and both
    // spellings of the recycle bin folder have to be skipped.
    for (const char* file : {"a.csv", "B.CSV", "c.txt", "noext", "$RECYCLE.BIN/x.csv", "System Volume Information/y.csv",
                             "sub/d.csv", "sub/deeper/e.csv", "$Recycle.Bin/w.csv"})
        ASSERT_TRUE(WriteFile(dir + u'/' + QString::fromLatin1(file), ""));
    QDir().mkpath(dir + QStringLiteral("/folder.csv"));   // a folder is never listed as a file
    // The file z.csv behind this link matches the pattern, so it would appear in the recursive
    // result if the search followed links.
    ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("/linked")));

    QStringList files;
    FindFilesInFolder(dir, QStringLiteral("*.csv"), true, files);
    const QString base = dir + u'/';
    // The files of a folder come before those of its subfolders, and the order ignores case: by
    // character code B (0x42) would come before a (0x61).
    EXPECT_EQ(files, (QStringList{base + QStringLiteral("a.csv"), base + QStringLiteral("B.CSV"),
                                  base + QStringLiteral("sub/d.csv"), base + QStringLiteral("sub/deeper/e.csv")}));

    files = QStringList{QStringLiteral("kept")};
    FindFilesInFolder(dir + u'/', QStringLiteral("*.csv"), false, files);   // appends; trailing '/' is fine
    EXPECT_EQ(files, (QStringList{QStringLiteral("kept"), base + QStringLiteral("a.csv"), base + QStringLiteral("B.CSV")}));

    files.clear();
    // This pattern stands for every file, even one without a dot in its name. The four are a.csv,
    // B.CSV, c.txt and noext; folder.csv and the link are not files, and subfolders are not
    // entered.
    FindFilesInFolder(dir, QStringLiteral("*.*"), false, files);
    EXPECT_TRUE(files.contains(base + QStringLiteral("noext")));
    EXPECT_EQ(files.size(), 4);
}

} // namespace

// Questions about paths: files, folders and sizes, and the folder a file needs.

#include "platform/filepaths.h"

#include "testenv.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace {

using testfiles::WriteFile;

// Checks the path queries against real entries in a temporary folder, then lets CreateFolderOfPath
// build a missing chain of parents. Each table row asks all three queries about one path, so their
// answers have to agree with each other.
TEST(PathQueries, FilesFoldersAndSizes)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("paths"));
    const QString file = root + QStringLiteral("/f.bin");
    ASSERT_TRUE(WriteFile(file, QByteArray(1234, 'x')));
    const QString missing = root + QStringLiteral("/missing");
    struct Case {
        QString path;
        bool file;
        bool folder;
        qint64 size;
    };
    // The size tells a folder (0) from a path where nothing exists (-1), and an empty path counts
    // as nothing there.
    const Case cases[] = {
        {file, true, false, 1234},
        {root, false, true, 0},
        {missing, false, false, -1},
        {QStringLiteral("/"), false, true, 0},
        {QString(), false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(DirectoryExists(c.path), c.folder);
        EXPECT_EQ(GetFileSizeOfPath(c.path), c.size);
    }

    const QString nested = root + QStringLiteral("/a/b/c/out.txt");
    EXPECT_TRUE(CreateFolderOfPath(nested));
    EXPECT_TRUE(DirectoryExists(root + QStringLiteral("/a/b/c")));
    // Only the parents are made; the last part of the path is left for whoever writes the file.
    EXPECT_FALSE(FileExists(nested));
    EXPECT_TRUE(CreateFolderOfPath(nested));   // already there
}

} // namespace

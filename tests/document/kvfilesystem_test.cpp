// Folder copy and delete (links never followed), file listing, the settings tree,
// new instances, the file-error boxes and the trace log.

#include "document/kvfilesystem.h"

#include "platform/exceptions.h"
#include "platform/settingsstore.h"

#include "fakehost.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// QFile::encodeName gives the bytes Qt itself uses for a file name, so std::filesystem reaches the
// same file as QFile does, also when the name holds Japanese characters.
fs::path FsPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Creates missing parent folders first, so tests can name a deep path straight away. The ASSERT
// leaves only this helper: if the file can't be opened the test is marked as failed, but the
// caller runs on. The time of a file written here is the current one, so SetTime has to come after
// it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that can't be opened yields the marker "<missing>" rather than an empty array, so a
// comparison can tell an absent file from an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Looks at the entry itself and not at its target, so a link whose target is gone still counts as
// a link, where QFileInfo::exists would answer false.
bool IsLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

void SetTime(const QString& path, fs::file_time_type time)
{
    fs::last_write_time(FsPath(path), time);
}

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
    WriteFile(src + QStringLiteral("/a.txt"), "a");
    WriteFile(src + QStringLiteral("/sub/deeper/b.txt"), "b");
    WriteFile(src + QStringLiteral("/.hidden"), "h");
    WriteFile(src + QStringLiteral("/.dotdir/c.txt"), "c");
    // A day in the past, so a copy stamped with the moment of copying could not pass the time
    // check below.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    SetTime(src + QStringLiteral("/a.txt"), old);

    // Several levels of this path don't exist yet; the copy has to create them all before it can
    // place the first file.
    const QString dst = root + QStringLiteral("/user/Tornvik System/Kanvel/Data");
    ASSERT_TRUE(CopyFolderTree(src, dst, false));
    EXPECT_EQ(ReadFile(dst + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(ReadFile(dst + QStringLiteral("/sub/deeper/b.txt")), "b");
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.dotdir")));
    // The copy keeps its source's time, so a later newer-only copy compares like with like.
    EXPECT_EQ(TimeOf(dst + QStringLiteral("/a.txt")), old);

    // Both refusals run while dst already exists from the copy above, so the false can only come
    // from the source: one is absent, the other is a file.
    EXPECT_FALSE(CopyFolderTree(root + QStringLiteral("/missing"), dst, false));
    EXPECT_FALSE(CopyFolderTree(src + QStringLiteral("/a.txt"), dst, false));   // a file is no folder
}

TEST(CopyFolderTree, RefusesToCopyAFolderIntoItself)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("copyself"));
    const QString src = root + QStringLiteral("/Data");
    WriteFile(src + QStringLiteral("/a.txt"), "a");
    ASSERT_TRUE(QFile::link(src, root + QStringLiteral("/alias")));

    // Every entry resolves to src or to a place below it, though most are spelled differently.
    // "/./Data/../Data", for example, reduces to "/Data", and the alias only shows itself once the
    // link is resolved, so comparing the raw strings would not be enough.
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
    // A refusal must come before anything is created. Had the last case made its folder first,
    // "nested" would show up in this list beside a.txt.
    EXPECT_EQ(QDir(src).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a.txt")});

    // Paths compare case-sensitively: a folder whose name differs only in case is
    // another folder here, and the copy goes ahead.
    ASSERT_TRUE(CopyFolderTree(src, root + QStringLiteral("/data"), false));
    EXPECT_EQ(ReadFile(root + QStringLiteral("/data/a.txt")), "a");
}

TEST(CopyFolderTree, OnlyWhenNewerKeepsANewerDestination)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("newer"));
    const QString dst = root + QStringLiteral("/dst");
    // All times are set relative to one fixed moment, so the offsets are exact and don't depend on
    // how fast the files are written.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(48);
    struct Case {
        const char* name;
        // Example: with +60 the destination is a minute newer and keeps "old copy" when the flag
        // is on; with 0 the times are equal and the source still wins, so only a strictly newer
        // destination is spared.
        std::chrono::seconds destinationOffset;   // destination time minus source time
        bool onlyWhenNewer;
        const char* expected;
    };
    const Case cases[] = {
        {"newer.txt", std::chrono::seconds(60), true, "old copy"},
        {"equal.txt", std::chrono::seconds(0), true, "source"},
        {"older.txt", std::chrono::seconds(-60), true, "source"},
        {"forced.txt", std::chrono::seconds(60), false, "source"},   // without the flag every file is copied
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The flag holds for a whole CopyFolderTree call, so the forced case needs a source folder
        // of its own. Both sources share dst, and since the names differ neither copy touches the
        // other's files.
        const QString src = root + (c.onlyWhenNewer ? QStringLiteral("/newer-only") : QStringLiteral("/always"));
        WriteFile(src + u'/' + name, "source");
        SetTime(src + u'/' + name, base);
        WriteFile(dst + u'/' + name, "old copy");
        SetTime(dst + u'/' + name, base + c.destinationOffset);
    }
    ASSERT_TRUE(CopyFolderTree(root + QStringLiteral("/newer-only"), dst, true));
    ASSERT_TRUE(CopyFolderTree(root + QStringLiteral("/always"), dst, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFile(dst + u'/' + QString::fromLatin1(c.name)), c.expected);
    }
}

TEST(CopyFolderTree, LinksAreCopiedAsLinksNeverFollowed)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("copylinks"));
    const QString outside = root + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/secret.txt"), "secret");
    const QString src = root + QStringLiteral("/src");
    WriteFile(src + QStringLiteral("/plain.txt"), "plain");
    ASSERT_TRUE(QFile::link(outside, src + QStringLiteral("/folderlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), src + QStringLiteral("/filelink")));
    // The target never existed. A copy that opened or resolved each entry would fail here, yet the
    // call below must still return true and recreate the link.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nothing"), src + QStringLiteral("/dangling")));

    const QString dst = root + QStringLiteral("/dst");
    ASSERT_TRUE(CopyFolderTree(src, dst, false));
    EXPECT_EQ(ReadFile(dst + QStringLiteral("/plain.txt")), "plain");
    for (const char* name : {"folderlink", "filelink", "dangling"}) {
        SCOPED_TRACE(name);
        const QString copied = dst + u'/' + QString::fromLatin1(name);
        EXPECT_TRUE(IsLink(copied));
        // Comparing the targets matters because a link that exists but points elsewhere would pass
        // the IsLink check alone. For "dangling" this works without the target being there.
        EXPECT_EQ(QFileInfo(copied).symLinkTarget(), QFileInfo(src + u'/' + QString::fromLatin1(name)).symLinkTarget());
    }
    // The folder behind the link was not copied as contents.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("secret.txt")});
}

TEST(CopyFolderTree, NeverWritesThroughALinkInTheDestination)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("dstlinks"));
    const QString outside = root + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/keep.txt"), "outside file");
    const QString src = root + QStringLiteral("/src");
    WriteFile(src + QStringLiteral("/sub/new.txt"), "new");
    WriteFile(src + QStringLiteral("/file.txt"), "from source");
    const QString dst = root + QStringLiteral("/dst");
    QDir().mkpath(dst);
    // The destination holds a link exactly where the source has a real folder, and the next line
    // does the same for a file. Following either one would write into "outside".
    ASSERT_TRUE(QFile::link(outside, dst + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), dst + QStringLiteral("/file.txt")));

    ASSERT_TRUE(CopyFolderTree(src, dst, false));
    // If the copy had gone through the "sub" link, new.txt would be listed here; if it had gone
    // through the "file.txt" link, keep.txt would hold "from source" in the next check.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(ReadFile(outside + QStringLiteral("/keep.txt")), "outside file");
    // The link is replaced by a real folder of the same name, which then receives the source's
    // contents; the file link is treated likewise.
    EXPECT_FALSE(IsLink(dst + QStringLiteral("/sub")));
    EXPECT_EQ(ReadFile(dst + QStringLiteral("/sub/new.txt")), "new");
    EXPECT_FALSE(IsLink(dst + QStringLiteral("/file.txt")));
    EXPECT_EQ(ReadFile(dst + QStringLiteral("/file.txt")), "from source");
}

// ---------------------------------------------------------------------------
// DeleteFolderTree

TEST(DeleteFolderTree, RemovesTheTreeButNothingALinkPointsAt)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("delete"));
    const QString outside = root + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/precious.txt"), "keep");
    const QString tree = root + QStringLiteral("/Tornvik System/Kanvel");
    WriteFile(tree + QStringLiteral("/Data/a.txt"), "a");
    // CopyFolderTree leaves dot entries out, but deletion has to take them too: a folder that
    // still holds one is not empty and can't be removed.
    WriteFile(tree + QStringLiteral("/Data/deep/.hidden"), "h");
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/Data/folderlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious.txt"), tree + QStringLiteral("/filelink")));

    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    // The links inside the tree are removed as entries, so the file reached through both of them
    // keeps its contents.
    EXPECT_EQ(ReadFile(outside + QStringLiteral("/precious.txt")), "keep");

    EXPECT_FALSE(DeleteFolderTree(tree));   // gone already
}

TEST(DeleteFolderTree, AFolderThatIsALinkLosesOnlyTheLink)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("deletelink"));
    WriteFile(root + QStringLiteral("/real/a.txt"), "a");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link")));
    EXPECT_TRUE(DeleteFolderTree(root + QStringLiteral("/link")));
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(ReadFile(root + QStringLiteral("/real/a.txt")), "a");
}

TEST(DeleteFolderTree, RefusesAnEmptyPathAndTheRoot)
{
    EXPECT_FALSE(DeleteFolderTree(QString()));
    EXPECT_FALSE(DeleteFolderTree(QStringLiteral("/")));
    // "/." is the root only once the path is cleaned, so a plain comparison with "/" would miss
    // it. These calls name the real root of the machine running the test, which is why the refusal
    // has to come before any entry is touched.
    EXPECT_FALSE(DeleteFolderTree(QStringLiteral("/.")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/usr")));
}

// ---------------------------------------------------------------------------
// FindFilesInFolder and small path functions

TEST(FindFilesInFolder, ListsMatchesDepthFirstAndSkipsSystemFolders)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("find"));
    const QString outside = root + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/z.csv"), "");
    const QString dir = root + QStringLiteral("/in");
    // B.CSV checks that the pattern ignores case, and the two spellings of the recycle bin folder
    // check the same for the skipped names. The files in those folders match "*.csv", so only the
    // skipping keeps them out of the result.
    for (const char* file : {"a.csv", "B.CSV", "c.txt", "noext", "$RECYCLE.BIN/x.csv", "System Volume Information/y.csv",
                             "sub/d.csv", "sub/deeper/e.csv", "$Recycle.Bin/w.csv"})
        WriteFile(dir + u'/' + QString::fromLatin1(file), "");
    QDir().mkpath(dir + QStringLiteral("/folder.csv"));   // a folder is never listed as a file
    // z.csv lies behind this link and is absent from the expected list, so a recursive search does
    // not descend through a link to a folder.
    ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("/linked")));

    QStringList files;
    FindFilesInFolder(dir, QStringLiteral("*.csv"), true, files);
    const QString base = dir + u'/';
    // The order is part of the check: a folder's own files come before those of its subfolders,
    // and names sort without regard to case, since by character code "B" would precede "a".
    EXPECT_EQ(files, (QStringList{base + QStringLiteral("a.csv"), base + QStringLiteral("B.CSV"),
                                  base + QStringLiteral("sub/d.csv"), base + QStringLiteral("sub/deeper/e.csv")}));

    files = QStringList{QStringLiteral("kept")};
    FindFilesInFolder(dir + u'/', QStringLiteral("*.csv"), false, files);   // appends; trailing '/' is fine
    EXPECT_EQ(files, (QStringList{QStringLiteral("kept"), base + QStringLiteral("a.csv"), base + QStringLiteral("B.CSV")}));

    files.clear();
    // "*.*" also matches a name without a dot. The four results are a.csv, B.CSV, c.txt and noext;
    // folder.csv and the linked folder are not files and don't count.
    FindFilesInFolder(dir, QStringLiteral("*.*"), false, files);
    EXPECT_TRUE(files.contains(base + QStringLiteral("noext")));
    EXPECT_EQ(files.size(), 4);
}

TEST(PathQueries, FilesFoldersAndSizes)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("paths"));
    const QString file = root + QStringLiteral("/f.bin");
    WriteFile(file, QByteArray(1234, 'x'));
    const QString missing = root + QStringLiteral("/missing");
    struct Case {
        QString path;
        bool file;
        bool folder;
        // Keeps two outcomes apart: 0 for a folder, -1 for a path where nothing exists, the empty
        // path included.
        qint64 size;
    };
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

    // The argument is the path of a file, and only its folder part is created: a/b/c appears,
    // out.txt does not.
    const QString nested = root + QStringLiteral("/a/b/c/out.txt");
    EXPECT_TRUE(CreateFolderOfPath(nested));
    EXPECT_TRUE(DirectoryExists(root + QStringLiteral("/a/b/c")));
    EXPECT_FALSE(FileExists(nested));
    EXPECT_TRUE(CreateFolderOfPath(nested));   // already there
}

TEST(DeleteRegistryTree, RemovesASectionWithItsSubsections)
{
    const QString config = testenv::MakeTempDir(QStringLiteral("regtree"));
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // The settings store is pointed at the temporary folder before the first write. The order
    // matters, as the test ends by deleting the whole tree. The former value is put back on the
    // last line.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("EUDC\\932"), QStringLiteral("SystemDefaultEUDCFont"), 1));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("EUDC"), QStringLiteral("Top"), 2));
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), 1));

    // Must remove the section's own value and the one in its subsection "932", while the sibling
    // section "Settings" stays.
    EXPECT_TRUE(DeleteRegistryTree(QStringLiteral("EUDC")));
    uint32_t v = 0;
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("EUDC\\932"), QStringLiteral("SystemDefaultEUDCFont"), v));
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("EUDC"), QStringLiteral("Top"), v));
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), v));
    EXPECT_TRUE(DeleteRegistryTree(QStringLiteral("EUDC")));   // a missing key counts as deleted

    // An empty key name stands for the top of the tree, so even "Settings", which outlived the
    // first deletion, goes now.
    EXPECT_TRUE(DeleteRegistryTree(QString()));
    EXPECT_FALSE(RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("FirstOperation"), v));
    qputenv("XDG_CONFIG_HOME", previous);
}

// ---------------------------------------------------------------------------
// Folder dialog and new instances

TEST(BrowseForFolder, ReturnsTheWholePathOrCancels)
{
    QString path = QStringLiteral("untouched");
    // The setter hands back the hook it replaces. It is kept and reinstalled at the end, because
    // the hook outlives this test.
    const FolderBrowserHook previous = SetFolderBrowserHook({});
    EXPECT_EQ(BrowseForFolder(QString(), path), kBrowseFolderCancelled);   // no dialog installed

    const QString longPath = QStringLiteral("/") + QString(1000, u'長');
    QString seenTitle, seenInitial;
    // The lambda captures locals by reference, so it must not stay installed after the test
    // returns; it is replaced by the cancelling hook below and then by the previous one.
    SetFolderBrowserHook([&](const QString& title, const QString& initial) -> std::optional<QString> {
        seenTitle = title;
        seenInitial = initial;
        return longPath;
    });
    EXPECT_EQ(BrowseForFolder(QStringLiteral("/start"), path), kBrowseFolderChosen);
    EXPECT_EQ(path, longPath);   // no capacity: a long path is returned whole
    EXPECT_EQ(seenTitle, QStringLiteral("フォルダを選択してください"));
    EXPECT_EQ(seenInitial, QStringLiteral("/start"));

    path = QStringLiteral("untouched");
    SetFolderBrowserHook([](const QString&, const QString&) { return std::optional<QString>(); });
    EXPECT_EQ(BrowseForFolder(QString(), path), kBrowseFolderCancelled);
    // Cancelling leaves the caller's string alone, so a caller can pass in its current folder and
    // ignore the result.
    EXPECT_EQ(path, QStringLiteral("untouched"));
    SetFolderBrowserHook(previous);
}

TEST(StartNewInstance, PassesTheArgumentWholeWithoutAShell)
{
    QString program;
    QStringList arguments;
    int starts = 0;
    // Stands in for the real launch, so no process is started. It records what would have been
    // run, and as it refers to locals it has to be taken out again before the test ends.
    const InstanceLauncher previous = SetInstanceLauncher([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        ++starts;
        return true;
    });

    // Spaces, quotes, a semicolon, "$(x)" and text that looks like an option would each be split
    // or expanded by a shell or a command-line parser. The name has to arrive as one unchanged
    // list element.
    const QString file = QStringLiteral("/tmp/My Fonts/a \"quoted\" name; /WaitTerminate 1 $(x).ttf");
    EXPECT_TRUE(StartNewInstance(file));
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(arguments, QStringList{file});

    EXPECT_TRUE(StartNewInstance(QStringLiteral("/NewFile")));
    EXPECT_EQ(arguments, QStringList{QStringLiteral("/NewFile")});
    EXPECT_TRUE(StartNewInstance());
    // Without a file the list is empty; one empty string in it would reach the new instance as an
    // argument.
    EXPECT_TRUE(arguments.isEmpty());
    EXPECT_EQ(starts, 3);
    SetInstanceLauncher(previous);
}

// ---------------------------------------------------------------------------
// Messages

TEST(FileErrorMessages, CauseTexts)
{
    // 15 and -1 lie outside the known causes and fall back to the text of cause 1, so an
    // unexpected number still gives a readable message.
    const std::pair<int, const char*> cases[] = {
        {0, "エラーなし"},
        {1, "未定義エラー"},
        {2, "ファイルが見つからない"},
        {5, "ファイル アクセス禁止"},
        {12, "ロック済み領域のロック要求"},
        {14, "ファイルの終わりに到達"},
        {15, "未定義エラー"},
        {-1, "未定義エラー"},
    };
    for (const auto& [cause, text] : cases)
        EXPECT_EQ(FileErrorCauseText(cause), QString::fromUtf8(text)) << cause;
}

TEST(FileErrorMessages, ReportsGoToTheHostWithTheErrorIcon)
{
    FakeHost host;
    const FileException locked(FileException::lockViolation, QStringLiteral("/fonts/a.ttf"));
    const FileException other(15, QStringLiteral("b.ttf"));
    ReportFileOpenError(locked);
    ReportFileWriteError(other);
    ReportFileReadError(locked);
    ReportFileAccessError(FileException(FileException::none, QStringLiteral("c.ttf")));
    // The four reports share one pattern and differ in the verb: open, write, read, access. The
    // file name is inserted exactly as the exception holds it, with or without a folder.
    EXPECT_EQ(host.Texts(), (QStringList{
                                QStringLiteral("ファイル/fonts/a.ttfのオープンに失敗しました。\n原因：ロック済み領域のロック要求"),
                                QStringLiteral("ファイルb.ttfの書き込みに失敗しました。\n原因：未定義エラー"),
                                QStringLiteral("ファイル/fonts/a.ttfの読み込みに失敗しました。\n原因：ロック済み領域のロック要求"),
                                QStringLiteral("ファイルc.ttfのアクセスに失敗しました。\n原因：エラーなし"),
                            }));
    for (const FakeHost::Message& m : host.m_messages) {
        EXPECT_EQ(m.icon, KvHost::Icon::Error);
        EXPECT_EQ(m.buttons, KvHost::Buttons::Ok);
    }

    // The text alone, without a box.
    EXPECT_EQ(FormatFileReadErrorText(FileException(FileException::endOfFile, QStringLiteral("d.ttf"))),
              QStringLiteral("ファイルd.ttfの読み込みに失敗しました。\n原因：ファイルの終わりに到達"));
    // Still four, so building the text did not show a box of its own.
    EXPECT_EQ(host.m_messages.size(), 4u);
}

TEST(Messages, ErrorBoxesAndFormattedBoxes)
{
    FakeHost host;
    // This number yields the same text as cause 2 in the CauseTexts table.
    ShowErrorMessage(10001);
    ShowSystemErrorMessage(QStringLiteral("コピーに失敗しました: "), ENOENT);
    MessageBoxFormat("%s=%d", "書体名", 5);
    ASSERT_EQ(host.m_messages.size(), 3u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("ファイルが見つからない"));
    EXPECT_EQ(host.m_messages[0].icon, KvHost::Icon::Error);
    EXPECT_EQ(host.m_messages[1].text, QStringLiteral("コピーに失敗しました: ") + FormatSystemErrorText(ENOENT));
    // Both sides follow the locale of the machine, so the check doesn't depend on the language of
    // the system messages.
    EXPECT_EQ(FormatSystemErrorText(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(host.m_messages[1].icon, KvHost::Icon::Error);
    EXPECT_EQ(host.m_messages[2].text, QStringLiteral("書体名=5"));
    EXPECT_EQ(host.m_messages[2].icon, KvHost::Icon::None);
    EXPECT_EQ(host.m_messages[2].buttons, KvHost::Buttons::Ok);

    // The formatting buffer holds 511 characters; a pair is never cut in half.
    const QByteArray longText(600, 'x');
    MessageBoxFormat("%s", longText.constData());
    EXPECT_EQ(host.m_messages.back().text, QString(511, u'x'));
    // The limit counts UTF-16 units, not bytes. The character needs two units: 510 + 2 = 512 is
    // one too many, and keeping only its first half would leave an invalid string, so the result
    // stops at 510.
    const QByteArray pairAtEnd = QByteArray(510, 'y') + QByteArray("\xF0\xA0\x80\x8B");   // U+2000B at 510..511
    MessageBoxFormat("%s", pairAtEnd.constData());
    EXPECT_EQ(host.m_messages.back().text, QString(510, u'y'));
}

// ---------------------------------------------------------------------------
// Trace log

class TraceLogTest : public ::testing::Test {
protected:
    // The path and the switch belong to the whole process, so both are saved here before being
    // changed. Only the path is set; no file is made, and each test decides whether one exists.
    void SetUp() override
    {
        m_path = testenv::MakeTempDir(QStringLiteral("log")) + QStringLiteral("/Kanvelログ.txt");
        m_wasOn = KvAppPaths::LoggingOn();
        m_oldPath = KvAppPaths::LogPath();
        KvAppPaths::SetLogPath(m_path);
    }
    // Runs after a failed ASSERT as well, so later tests find the switch and the path as they
    // were.
    void TearDown() override
    {
        KvAppPaths::SetLoggingOn(m_wasOn);
        KvAppPaths::SetLogPath(m_oldPath);
    }

    QString m_path;
    bool m_wasOn = false;
    QString m_oldPath;
};

TEST_F(TraceLogTest, LinesAreAppendedInTheirFormat)
{
    // The file has to exist beforehand, because logging adds to an existing file but doesn't
    // create one. Its first line also shows that nothing is overwritten.
    WriteFile(m_path, "start\n");
    KvAppPaths::SetLoggingOn(true);
    WriteTraceLog("kanveldoc.cpp", 42, QStringLiteral("ドキュメント作成"), "CKanvelDoc::CKanvelDoc");
    // "%2" in the name would be taken for a placeholder if the line were built by chained arg()
    // calls. With no function given, the "()" part is left out altogether.
    WriteTraceLog("100%2d.cpp", 7, QStringLiteral("no function"));
    KV_TRACE_LOG(QStringLiteral("macro"));
    WriteLogFormat("エラー：OpenInstalledFont()　書体名=%s\n", "IPA明朝");
    // Has to be the last write: it adds no line end, so anything logged after it would land on the
    // same line.
    WriteLogFormat("%s", QByteArray(600, 'z').constData());

    const QString text = QString::fromUtf8(ReadFile(m_path));
    const QStringList lines = text.split(u'\n');
    // Stops the test before the indexing below could go past the end of the list.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("start"));
    EXPECT_EQ(lines[1], QStringLiteral("ファイル：kanveldoc.cpp 行：42 CKanvelDoc::CKanvelDoc() ドキュメント作成"));
    EXPECT_EQ(lines[2], QStringLiteral("ファイル：100%2d.cpp 行：7 no function"));
    // Only the text around the line number is compared, so edits higher up in this file don't
    // break the check. TestBody is the method GoogleTest generates for the body of a test.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ファイル：") + QString::fromUtf8(__FILE__) + QStringLiteral(" 行：")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" TestBody() macro")));
    EXPECT_EQ(lines[4], QStringLiteral("エラー：OpenInstalledFont()　書体名=IPA明朝"));
    EXPECT_EQ(lines[5], QString(511, u'z'));   // no line end added, cut at 511
    EXPECT_TRUE(text.endsWith(QString(511, u'z')));
}

TEST_F(TraceLogTest, NothingIsWrittenWhenOffOrWithoutAFile)
{
    KvAppPaths::SetLoggingOn(true);
    WriteTraceLog("a.cpp", 1, QStringLiteral("x"), nullptr);
    WriteLogFormat("y");
    EXPECT_FALSE(QFileInfo::exists(m_path));   // the log file is never created here

    WriteFile(m_path, "before\n");
    // The file exists now, so it is the switch alone that keeps the following calls from writing.
    KvAppPaths::SetLoggingOn(false);
    WriteTraceLog("a.cpp", 1, QStringLiteral("x"), "F");
    WriteLogFormat("y");
    DebugTraceStub(QStringLiteral("MakeGlyphInstruction:ｽﾀｯｸ ｵｰﾊﾞﾌﾛｰ"));
    EXPECT_EQ(ReadFile(m_path), "before\n");

    KvAppPaths::SetLoggingOn(true);
    // The reverse case: logging is on but there is no path. The call has to return quietly and
    // must not fall back to the file used before.
    KvAppPaths::SetLogPath(QString());
    WriteTraceLog("a.cpp", 1, QStringLiteral("x"), "F");
    EXPECT_EQ(ReadFile(m_path), "before\n");
}

} // namespace

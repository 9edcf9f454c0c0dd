/*
 * Exercises saving through a temporary copy: bytes go to a hidden file beside the target, and a
 * commit renames it over the target, so a failure before that step leaves the old file as it was.
 * Helper objects make the disk fail, limit file sizes or make a path read-only while they live,
 * and the tests then compare content, mode and the folder's listing. The probe, which asks
 * beforehand whether a path can be saved to, and the batch, which leaves flushing to one step at
 * the end, are checked in the same way.
 */
#include "platform/safesavefile.h"

#include "platform/fileerrors.h"

#include "filefaults.h"
#include "testenv.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QByteArray kOriginal("original font bytes\n");

// The mode is set with chmod after writing, so the umask has no influence on it. A failed ASSERT
// in here returns from this helper alone; the calling test goes on.
void WriteWithMode(const QString& path, const QByteArray& bytes, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// An unreadable or missing file gives a marker text instead of an empty array, so it cannot pass
// for an empty file in a comparison.
QByteArray Content(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Everything in the folder, hidden files included: a save must leave no litter.
QStringList Entries(const QString& dir)
{
    // Qt lists pipes and links that lead nowhere only when System is given. The result is sorted
    // by name, so the expected lists have to be in that order too.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void Put(ByteFile& file, const QByteArray& bytes)
{
    file.Write(bytes.constData(), size_t(bytes.size()));
}

// Runs op and hands back the exception, so that its cause, error number and file name can be
// checked one by one. If nothing is thrown, the test is marked as failed and the returned cause is
// none.
FileException CatchSaveError(const std::function<void()>& op)
{
    try {
        op();
    } catch (const FileException& e) {
        return e;
    }
    ADD_FAILURE() << "no FileException";
    return FileException(FileException::none, QString());
}

using filefaults::DiskPlan;
using filefaults::FailingDisk;
using filefaults::FileSizeLimit;
using filefaults::ReadOnlyPath;
using testfiles::ModeOf;

// A save killed between writing its temporary file and renaming it leaves the
// complete copy beside the font; the next opening removes it. A save still writing
// is left alone, and so is anything that only looks like such a copy.
TEST(SafeSaveFile, CopiesThatKilledSavesLeftAreRemovedAndLiveOnesKept)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/font.ttf");
    WriteWithMode(target, kOriginal);

    // The save runs in a child process because SIGKILL ends it without running destructors, which
    // would otherwise remove the temporary file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeSaveFile out(target);
        Put(out, QByteArray("the new content, never renamed"));
        out.Flush();
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    // Waiting for the child makes sure it is gone before the folder is examined, and WIFSIGNALED
    // rules out that it got as far as _exit.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    QStringList left = Entries(dir);
    // The font and the copy that the killed child left.
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();

    // What is not a copy of a save to this font stays: another font's copy, a name
    // that does not fit the pattern, a link with the pattern's name.
    const QString other = dir + QStringLiteral("/.other.ttf.0123456789abcdef.kvsave");
    // A copy is named with a dot, the target's file name, a dot, sixteen hexadecimal digits and
    // .kvsave. This name has the right start and end but other characters where the digits belong.
    const QString odd = dir + QStringLiteral("/.font.ttf.not-random-digits.kvsave");
    const QString link = dir + QStringLiteral("/.font.ttf.fedcba9876543210.kvsave");
    WriteWithMode(other, "x");
    WriteWithMode(odd, "x");
    ASSERT_TRUE(QFile::link(target, link));

    // A save still writing: its copy is kept, and it still commits.
    SafeSaveFile live(target);
    // Left uncommitted here, so that two copies with fitting names, one abandoned and one in use,
    // lie in the folder during the cleanup.
    Put(live, QByteArray("a live save"));
    // The count is 1 for the killed child's copy; the live copy and the three lookalikes are
    // passed over.
    EXPECT_EQ(SafeSaveFile::RemoveAbandonedTemps(target), 1);
    QStringList expected{QFileInfo(other).fileName(), QFileInfo(odd).fileName(), QFileInfo(link).fileName(),
                         QFileInfo(live.TempPath()).fileName(), QStringLiteral("font.ttf")};
    // The digits in the live copy's name are not known beforehand, so its place in the listing is
    // found by sorting.
    expected.sort();
    EXPECT_EQ(Entries(dir), expected);
    live.Commit();
    EXPECT_EQ(Content(target), QByteArray("a live save"));
    // The commit renamed the live copy to the target, so no copy is left to remove.
    EXPECT_EQ(SafeSaveFile::RemoveAbandonedTemps(target), 0);

    // Through a link to the font, the copies beside the file it points to are meant.
    const QString elsewhere = testenv::MakeTempDir();
    const QString viaLink = elsewhere + QStringLiteral("/font-link.ttf");
    ASSERT_TRUE(QFile::link(target, viaLink));
    // Made by hand: the name fits and no save is writing to it, so it counts as abandoned.
    WriteWithMode(dir + QStringLiteral("/.font.ttf.00000000000000aa.kvsave"), "abandoned");
    EXPECT_EQ(SafeSaveFile::RemoveAbandonedTemps(viaLink), 1);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/.font.ttf.00000000000000aa.kvsave")));
}

} // namespace

TEST(SafeSaveFile, CommitReplacesTheContentAndKeepsTheMode)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/フォント.ttf");
    // 0640 differs both from the helper's default and from the copy's 0600, so finding it after
    // the commit shows that the old file's mode was carried over.
    WriteWithMode(target, kOriginal, 0640);

    SafeSaveFile out(target);
    EXPECT_EQ(out.GetFilePath(), target);
    // A rename cannot cross file systems, so the copy has to lie in the target's own folder.
    EXPECT_TRUE(QFileInfo(out.TempPath()).absolutePath() == QFileInfo(target).absolutePath());
    EXPECT_EQ(ModeOf(out.TempPath()), 0600u);   // nobody else sees the half-written file
    Put(out, QByteArray("new content, longer than before\n"));
    // Going back overwrites three bytes in place: "new content" becomes "NEW content" and the rest
    // keeps its length.
    out.Seek(0, ByteFile::begin);
    Put(out, QByteArray("NEW"));
    EXPECT_EQ(Content(target), kOriginal);   // untouched until the commit
    out.Commit();

    EXPECT_TRUE(out.IsCommitted());
    EXPECT_TRUE(out.TempPath().isEmpty());
    EXPECT_EQ(Content(target), QByteArray("NEW content, longer than before\n"));
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("フォント.ttf")});
    EXPECT_THROW(out.Write("x", 1), FileException);   // finished: no more writes
}

TEST(SafeSaveFile, ANewFileGets0644LessTheUmaskAndCloseCommits)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/new.ttf");
    // 0644 without the bits in 027 gives 0640, the mode expected below. The umask belongs to the
    // whole process, so the old one is put back after the save.
    const mode_t oldMask = ::umask(027);
    {
        SafeSaveFile out(target);
        Put(out, QByteArray("abc"));
        out.Close();
        EXPECT_TRUE(out.IsCommitted());
    }
    ::umask(oldMask);
    EXPECT_EQ(Content(target), QByteArray("abc"));
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Entries(dir).size(), 1);
}

TEST(SafeSaveFile, AbortOrDestructionLeavesTheTargetAndNoTemporaryFile)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/a.ttf");
    WriteWithMode(target, kOriginal);
    {
        SafeSaveFile out(target);
        Put(out, QByteArray("discarded"));
        // Remembered here because the abort empties TempPath, and the file's absence has to be
        // checked by name.
        const QString temp = out.TempPath();
        EXPECT_TRUE(QFile::exists(temp));
        out.Abort();
        EXPECT_FALSE(QFile::exists(temp));
        EXPECT_TRUE(out.TempPath().isEmpty());
        out.Abort();   // harmless
        // After an abort there is no copy left to rename, so a commit is refused and the target
        // stays untouched.
        EXPECT_EQ(CatchSaveError([&] { out.Commit(); }).m_cause, FileException::invalidFile);
    }
    {
        SafeSaveFile out(target);   // dropped without a commit, as when an exception unwinds
        Put(out, QByteArray("discarded"));
    }
    {
        // Nothing is written and nothing stood at this path before; after the destructor neither
        // the copy nor an empty never.ttf may appear in the listing.
        SafeSaveFile out(dir + QStringLiteral("/never.ttf"));
    }
    EXPECT_EQ(Content(target), kOriginal);
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("a.ttf")});
}

TEST(SafeSaveFile, AWriteThatFailsMidwayLeavesTheTargetByteIdentical)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/big.ttf");
    const QByteArray original(200000, 'o');   // larger than the limit: the target itself is never written
    WriteWithMode(target, original);

    SafeSaveFile out(target);
    const QByteArray block(1 << 20, 'n');
    FileException failure(FileException::none, QString());
    {
        // The block of 1 MiB runs into the limit of 64 KiB partway through. The limit ends with
        // this scope, before the results are checked and the commit is tried.
        FileSizeLimit limit(64 * 1024);
        failure = CatchSaveError([&] { Put(out, block); });
    }
    EXPECT_EQ(failure.m_cause, FileException::diskFull);
    EXPECT_EQ(failure.m_strFileName, target);   // reported under the name the user knows

    // A caller that ignores the failure still cannot commit the cut-off file.
    EXPECT_EQ(CatchSaveError([&] { out.Commit(); }).m_cause, FileException::diskFull);
    EXPECT_EQ(Content(target), original);
    // The save object is still alive here, so the copy was removed on failure and not by the
    // destructor.
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("big.ttf")});
}

TEST(SafeSaveFile, AFailingDiskGivesItsCauseAndKeepsNothing)
{
    struct Case {
        const char* what;
        // bytesBefore is how much the disk accepts before writeError strikes: with 5000, the block
        // of 20000 bytes is cut off after a quarter.
        DiskPlan plan;
        int cause;
    };
    const Case cases[] = {
        {"disk full at the first byte", {.writeError = ENOSPC}, FileException::diskFull},
        {"disk full after a short write", {.writeError = ENOSPC, .bytesBefore = 5000}, FileException::diskFull},
        {"quota used up", {.writeError = EDQUOT, .bytesBefore = 100}, FileException::diskFull},
        {"file too large", {.writeError = EFBIG, .bytesBefore = 100}, FileException::diskFull},
        {"hardware error on writing", {.writeError = EIO, .bytesBefore = 100}, FileException::hardIO},
        {"hardware error on flushing", {.syncError = EIO}, FileException::hardIO},
        {"disk full on flushing (space taken only then)", {.syncError = ENOSPC}, FileException::diskFull},
    };
    const QByteArray block(20000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = testenv::MakeTempDir();
        const QString target = dir + QStringLiteral("/font.ttf");
        WriteWithMode(target, kOriginal);
        {
            SafeSaveFile out(target);
            FileException failure(FileException::none, QString());
            {
                // The faults end with this scope, so the checks and the removal of the copy run on
                // the real disk calls.
                FailingDisk disk(c.plan);
                // Writing and committing form one operation because the rows fail at different
                // points: a write error can strike in Put, while a plan with only a flush error
                // lets the bytes through and fails in the commit.
                failure = CatchSaveError([&] {
                    Put(out, block);
                    out.Commit();
                });
            }
            EXPECT_EQ(failure.m_cause, c.cause);
            // Each row sets just one of the two errors, so the nonzero one is the number the
            // exception has to carry.
            EXPECT_EQ(failure.m_lOsError, c.plan.writeError != 0 ? c.plan.writeError : c.plan.syncError);
            EXPECT_EQ(failure.m_strFileName, target);
            EXPECT_FALSE(out.IsCommitted());
            // Nothing complete was written: there is no copy to point the user to.
            EXPECT_TRUE(out.KeptPath().isEmpty());
        }
        // Checked after the save object is gone, so its destructor's work is included.
        EXPECT_EQ(Content(target), kOriginal);
        EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("font.ttf")});
    }
}

TEST(SafeSaveFile, AReadOnlyFolderIsRefusedBeforeAnythingIsWritten)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/a.ttf");
    WriteWithMode(target, kOriginal);
    ReadOnlyPath readOnly(dir);
    // Asserted, because if the folder could still be written to, the refusals below would prove
    // nothing.
    ASSERT_TRUE(readOnly.ok());
    // The operation is the constructor alone: the refusal has to come on opening, before the
    // caller has produced a byte.
    const FileException e = CatchSaveError([&] { SafeSaveFile out(target); });
    EXPECT_EQ(e.m_cause, FileException::accessDenied);
    EXPECT_EQ(e.m_strFileName, target);
    // A name that does not exist yet is refused as well, since it needs a new entry in the same
    // folder.
    EXPECT_EQ(CatchSaveError([&] { SafeSaveFile out(dir + QStringLiteral("/b.ttf")); }).m_cause,
              FileException::accessDenied);
    EXPECT_EQ(Content(target), kOriginal);
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("a.ttf")});
}

TEST(SafeSaveFile, TargetsThatAreNotWritableRegularFilesAreRefused)
{
    const QString dir = testenv::MakeTempDir();
    QDir(dir).mkdir(QStringLiteral("folder"));
    const QString pipe = dir + QStringLiteral("/pipe.ttf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString dangling = dir + QStringLiteral("/dangling.ttf");
    ASSERT_EQ(::symlink("nothing.ttf", QFile::encodeName(dangling).constData()), 0);
    // The cause a writer's refusal names is what stands there, in a reader's words.
    struct Case { const char* what; QString path; int cause; QString said; };
    // The cause alone does not tell a folder, a device and a pipe apart, as all three give
    // accessDenied; the text is what distinguishes them for the user. Where nothing unusual stands
    // in the way, the text is the general one for the cause.
    const Case cases[] = {
        {"a folder", dir + QStringLiteral("/folder"), FileException::accessDenied, QStringLiteral("ファイルではなくフォルダです。")},
        {"a path ending in a slash", dir + QStringLiteral("/folder/"), FileException::accessDenied,
         QStringLiteral("ファイルではなくフォルダです。")},
        {"a device", QStringLiteral("/dev/null"), FileException::accessDenied, QStringLiteral("ファイルではなくデバイスです。")},
        {"a pipe", pipe, FileException::accessDenied, QStringLiteral("ファイルではなく名前付きパイプです。")},
        {"a link to nothing", dangling, FileException::invalidFile, QStringLiteral("リンク先のファイルがありません。")},
        {"a missing folder", dir + QStringLiteral("/none/a.ttf"), FileException::fileNotFound,
         FileErrorCauseText(FileException::fileNotFound)},
        {"no path", QString(), FileException::fileNotFound, FileErrorCauseText(FileException::fileNotFound)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileException e = CatchSaveError([&] { SafeSaveFile out(c.path); });
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(FileErrorCauseText(e), c.said);
    }
    EXPECT_EQ(Entries(dir), (QStringList{QStringLiteral("dangling.ttf"), QStringLiteral("folder"), QStringLiteral("pipe.ttf")}));
    // The pipe and the link go so that the last listing has just the folder and the read-only
    // file.
    QFile::remove(pipe);
    QFile::remove(dangling);
    EXPECT_TRUE(Entries(dir + QStringLiteral("/folder")).isEmpty());

    // A file its owner made read-only, root's included.
    const QString readOnlyFile = dir + QStringLiteral("/ro.ttf");
    WriteWithMode(readOnlyFile, kOriginal);
    {
        // The folder stays writable here. Under ordinary permissions a rename asks only the
        // folder, so the save has to look at the file's own protection or it would replace a file
        // its owner locked.
        ReadOnlyPath readOnly(readOnlyFile);
        ASSERT_TRUE(readOnly.ok());
        EXPECT_EQ(CatchSaveError([&] { SafeSaveFile out(readOnlyFile); }).m_cause, FileException::accessDenied);
    }
    EXPECT_EQ(Content(readOnlyFile), kOriginal);
    EXPECT_EQ(Entries(dir), (QStringList{QStringLiteral("folder"), QStringLiteral("ro.ttf")}));
}

TEST(SafeSaveFile, ASymbolicLinkSurvivesAndItsTargetGetsTheContent)
{
    const QString dir = testenv::MakeTempDir();
    QDir(dir).mkdir(QStringLiteral("real"));
    const QString real = dir + QStringLiteral("/real/font.ttf");
    WriteWithMode(real, kOriginal, 0600);
    const QString link = dir + QStringLiteral("/link.ttf");
    const QString linkToLink = dir + QStringLiteral("/link2.ttf");
    ASSERT_EQ(::symlink("real/font.ttf", QFile::encodeName(link).constData()), 0);   // relative to its folder
    ASSERT_EQ(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(linkToLink).constData()), 0);

    SafeSaveFile out(linkToLink);
    // Both links, one relative and one absolute, are followed to the real file. A rename onto the
    // link's own path would replace the link with a plain file and leave the real font unchanged.
    EXPECT_EQ(out.ResolvedTargetPath(), real);
    Put(out, QByteArray("through the link"));
    out.Commit();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(linkToLink).isSymLink());
    EXPECT_EQ(Content(real), QByteArray("through the link"));
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_EQ(Entries(dir + QStringLiteral("/real")), QStringList{QStringLiteral("font.ttf")});

    // A link to nothing names no file: the save and its probe refuse it, and its
    // target is never created, through one link or two.
    const QString dangling = dir + QStringLiteral("/dangling.ttf");
    const QString toDangling = dir + QStringLiteral("/to-dangling.ttf");
    ASSERT_EQ(::symlink("real/created.ttf", QFile::encodeName(dangling).constData()), 0);
    ASSERT_EQ(::symlink("dangling.ttf", QFile::encodeName(toDangling).constData()), 0);
    for (const QString& path : {dangling, toDangling}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(CatchSaveError([&] { SafeSaveFile out(path); }).m_cause, FileException::invalidFile);
        EXPECT_EQ(CatchSaveError([&] { SafeSaveFile::ProbeTarget(path); }).m_cause, FileException::invalidFile);
        // Opening with create follows the same rule, because a plain creating open would go
        // through the link and make created.ttf.
        EXPECT_EQ(CatchSaveError([&] { DiskFile out(path, DiskFile::OpenMode::create); }).m_cause,
                  FileException::invalidFile);
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/real/created.ttf")));
    EXPECT_EQ(Entries(dir + QStringLiteral("/real")), QStringList{QStringLiteral("font.ttf")});

    // A loop of links is refused.
    const QString loopA = dir + QStringLiteral("/loopA");
    const QString loopB = dir + QStringLiteral("/loopB");
    ASSERT_EQ(::symlink("loopB", QFile::encodeName(loopA).constData()), 0);
    ASSERT_EQ(::symlink("loopA", QFile::encodeName(loopB).constData()), 0);
    // The two links point at each other, so no file is ever reached; this gives badPath, unlike
    // the invalidFile of a link whose target is missing.
    EXPECT_EQ(CatchSaveError([&] { SafeSaveFile out(loopA); }).m_cause, FileException::badPath);
}

TEST(SafeSaveFile, AFailedRenameKeepsTheCompleteTemporaryFile)
{
    const QString dir = testenv::MakeTempDir();
    const QString target = dir + QStringLiteral("/late.ttf");
    // Opened while nothing stands at the target, so the check that refuses folders on opening
    // passes and the obstacle is met only by the rename.
    SafeSaveFile out(target);
    Put(out, QByteArray("the only complete copy"));
    EXPECT_TRUE(out.KeptPath().isEmpty());   // still being written: nothing kept yet
    // Something else puts a non-empty folder where the target goes: the rename fails.
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("late.ttf/inside")));
    const FileException e = CatchSaveError([&] { out.Commit(); });
    EXPECT_EQ(e.m_cause, FileException::accessDenied);   // a file cannot replace a folder
    EXPECT_EQ(e.m_strFileName, target);
    ASSERT_FALSE(out.TempPath().isEmpty());
    // KeptPath is filled once the copy is complete but could not be renamed. After a failed write
    // or flush it stays empty, as the failing disk test checks.
    EXPECT_EQ(out.KeptPath(), out.TempPath());
    EXPECT_EQ(Content(out.KeptPath()), QByteArray("the only complete copy"));
    const QString kept = out.TempPath();
    out.Abort();   // a kept file stays kept
    EXPECT_TRUE(QFile::exists(kept));
    // The save gave up removing this file, so the test does it.
    QFile::remove(kept);
}

TEST(SafeSaveFile, ExtendedAttributesAndALongNameCarryOver)
{
    const QString dir = testenv::MakeTempDir();
    // A name near the file system's limit still leaves room for the temporary name.
    const QString target = dir + QLatin1Char('/') + QString(80, QChar(0x5B57)) + QStringLiteral(".ttf");   // 244 bytes
    WriteWithMode(target, kOriginal);
    const QByteArray native = QFile::encodeName(target);
    // Not every file system takes user attributes. Where setting one fails, the check at the end
    // is skipped and the rest of the test still counts.
    const bool hasXattr = ::setxattr(native.constData(), "user.kanvel", "kept", 4, 0) == 0;

    // The usual pattern adds 25 bytes to the name: two dots, sixteen digits and .kvsave. With 244
    // bytes that makes 269, more than the 255 that common Linux file systems allow, so the copy
    // needs a shorter name here.
    SafeSaveFile out(target);
    Put(out, QByteArray("x"));
    out.Commit();
    EXPECT_EQ(Content(target), QByteArray("x"));
    EXPECT_EQ(Entries(dir).size(), 1);
    if (hasXattr) {
        // getxattr adds no terminator; the zeroed array supplies the one that the string
        // comparison needs after the four bytes.
        char value[16] = {};
        EXPECT_EQ(::getxattr(native.constData(), "user.kanvel", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
}

TEST(SafeSaveFile, TheProbeRefusesAnythingButAWritableRegularFileWithoutWaiting)
{
    const QString dir = testenv::MakeTempDir();
    const QString pipe = dir + QStringLiteral("/pipe.ttf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString linkToPipe = dir + QStringLiteral("/link.ttf");
    ASSERT_EQ(::symlink("pipe.ttf", QFile::encodeName(linkToPipe).constData()), 0);
    const QString regular = dir + QStringLiteral("/font.ttf");
    WriteWithMode(regular, kOriginal);
    const QString linkToRegular = dir + QStringLiteral("/font-link.ttf");
    ASSERT_EQ(::symlink("font.ttf", QFile::encodeName(linkToRegular).constData()), 0);
    QDir(dir).mkdir(QStringLiteral("folder"));

    struct Case { const char* what; QString path; int cause; };   // cause none: accepted
    const Case cases[] = {
        {"a pipe", pipe, FileException::accessDenied},
        {"a link to a pipe", linkToPipe, FileException::accessDenied},
        {"a device", QStringLiteral("/dev/null"), FileException::accessDenied},
        {"a folder", dir + QStringLiteral("/folder"), FileException::accessDenied},
        {"a regular file", regular, FileException::none},
        {"a link to a regular file", linkToRegular, FileException::none},
        {"nothing there yet", dir + QStringLiteral("/new.ttf"), FileException::none},
    };
    // The callback only gathers results, one entry in each list per row; they are compared after
    // the helper has reported whether the probing came to an end.
    std::vector<int> causes;
    QStringList said;
    // Opening a pipe for writing waits until somebody reads from it, so a probe that simply opened
    // its target would hang. The helper reports such a wait as false.
    const bool finished = filefaults::FinishesWithoutWaitingOnPipes(
        [&] {
            for (const Case& c : cases) {
                try {
                    SafeSaveFile::ProbeTarget(c.path);
                    causes.push_back(FileException::none);
                    said << QString();
                } catch (const FileException& e) {
                    causes.push_back(e.m_cause);
                    said << FileErrorCauseText(e);
                }
            }
        },
        {pipe});
    EXPECT_TRUE(finished) << "the probe waited for a reader of the pipe";
    // Asserted before the loop, which uses the same index for both lists.
    ASSERT_EQ(causes.size(), std::size(cases));
    for (size_t i = 0; i < causes.size(); ++i)
        EXPECT_EQ(causes[i], cases[i].cause) << cases[i].what;
    // What stands there, in a reader's words.
    EXPECT_EQ(said.mid(0, 4), (QStringList{QStringLiteral("ファイルではなく名前付きパイプです。"),
                                           QStringLiteral("ファイルではなく名前付きパイプです。"),
                                           QStringLiteral("ファイルではなくデバイスです。"),
                                           QStringLiteral("ファイルではなくフォルダです。")}));

    // new.ttf is absent on purpose: probing a path where nothing stands must not create a file
    // there.
    QStringList expected{QStringLiteral("folder"), QStringLiteral("font-link.ttf"), QStringLiteral("font.ttf"),
                         QStringLiteral("link.ttf"), QStringLiteral("pipe.ttf")};
    // A file its owner made read-only, root's included.
    const QString readOnlyFile = dir + QStringLiteral("/ro.ttf");
    WriteWithMode(readOnlyFile, kOriginal);
    {
        ReadOnlyPath readOnly(readOnlyFile);
        ASSERT_TRUE(readOnly.ok());
        EXPECT_EQ(CatchSaveError([&] { SafeSaveFile::ProbeTarget(readOnlyFile); }).m_cause, FileException::accessDenied);
    }
    EXPECT_EQ(Content(readOnlyFile), kOriginal);
    // The name sorts after pipe.ttf, so appending it keeps the list in the order of the listing.
    expected << QStringLiteral("ro.ttf");
    // The probe writes nothing and leaves nothing behind.
    EXPECT_EQ(Content(regular), kOriginal);
    EXPECT_EQ(Entries(dir), expected);
}

namespace {

// Counts the flushes every disk file asks for while it lives (the system's calls do
// the work).
class CountedFlushes {
public:
    // The hooks are plain functions without an object, so the counts are static and start again
    // from zero here. Two of these alive at once would share their counts.
    CountedFlushes()
    {
        s_fsyncs = 0;
        s_syncfs = 0;
        // The null entry leaves that call to the system; the other two count and then pass the
        // call on with its result.
        m_previous = SetDiskFileCalls({nullptr, &Fsync, &Syncfs});
    }
    ~CountedFlushes() { SetDiskFileCalls(m_previous); }
    // A copy would put the previous calls back a second time when it is destroyed, possibly over
    // hooks set since.
    CountedFlushes(const CountedFlushes&) = delete;
    CountedFlushes& operator=(const CountedFlushes&) = delete;

    int fsyncs() const { return s_fsyncs; }
    int syncfs() const { return s_syncfs; }

private:
    static int Fsync(int fd)
    {
        ++s_fsyncs;
        return ::fsync(fd);
    }
    static int Syncfs(int fd)
    {
        ++s_syncfs;
        return ::syncfs(fd);
    }
    static inline int s_fsyncs = 0;
    static inline int s_syncfs = 0;
    // The calls in force before this object, put back by the destructor even when an ASSERT leaves
    // the test early.
    DiskFileCalls m_previous;
};

// A binary PBM picture of 16 by 16 dots takes 32 bytes after its header. The letter repeats after
// 26 files, so the number at the end is what makes files 0 and 26 differ.
QByteArray BatchContent(int i)
{
    return QByteArray("P4\n16 16\n") + QByteArray(32, char('a' + i % 26)) + QByteArray::number(i);
}

} // namespace

// Many files saved as one batch: each is in place with its content and its mode and
// nothing is left beside them, and the disk was asked to flush once for all of them
// at the end instead of twice a file.
TEST(SafeSaveBatch, EveryFileIsInPlaceAndTheDiskIsFlushedOnceAtTheEnd)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("batch"));
    const QString one = dir + QStringLiteral("/16");
    const QString two = dir + QStringLiteral("/24");
    ASSERT_TRUE(QDir().mkpath(one) && QDir().mkpath(two));
    WriteWithMode(one + QStringLiteral("/0.pbm"), kOriginal, 0640);   // an earlier export's file
    constexpr int kFiles = 300;
    // New files are expected with 0644 below, which holds only under a known umask. File 0 already
    // exists and has to keep its 0640.
    const mode_t oldMask = ::umask(022);
    SafeSaveBatch batch;
    {
        CountedFlushes flushes;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray bytes = BatchContent(i);
            // Files whose number leaves 2 when divided by 3 go to the second folder, so the batch
            // switches folders all the way through.
            batch.WriteFile((i % 3 == 2 ? two : one) + QStringLiteral("/%1.pbm").arg(i), bytes.constData(),
                            size_t(bytes.size()));
        }
        // Up to this point the files are written without a single flush; the one request comes
        // from Finish.
        EXPECT_EQ(flushes.fsyncs(), 0);
        EXPECT_EQ(flushes.syncfs(), 0);
        batch.Finish();
        EXPECT_EQ(flushes.fsyncs(), 0);
        EXPECT_EQ(flushes.syncfs(), 1);   // both folders lie on one file system
    }
    ::umask(oldMask);
    EXPECT_EQ(batch.FileCount(), size_t(kFiles));
    QStringList inOne, inTwo;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = (i % 3 == 2 ? two : one) + QStringLiteral("/%1.pbm").arg(i);
        (i % 3 == 2 ? inTwo : inOne) << QStringLiteral("%1.pbm").arg(i);
        ASSERT_EQ(Content(path), BatchContent(i)) << path.toStdString();
        ASSERT_EQ(ModeOf(path), i == 0 ? 0640u : 0644u) << path.toStdString();
    }
    // Text order is not number order: 10.pbm comes before 2.pbm, as in the listing.
    inOne.sort();
    inTwo.sort();
    EXPECT_EQ(Entries(one), inOne);
    EXPECT_EQ(Entries(two), inTwo);
}

// A batch still says what the disk refused: a write that fails leaves the file an
// earlier export wrote at that path as it was and nothing beside it, and a flush at
// the end that fails is reported under the folder written to.
TEST(SafeSaveBatch, WhatTheDiskRefusesIsStillReported)
{
    struct Case {
        const char* what;
        // The first two files use up 100 bytes. With bytesBefore at 120 the third gets 20 bytes in
        // before the error, and with 100 it gets none.
        DiskPlan plan;
        int cause;
        bool atFinish;   // the failure comes from the flush at the end
    };
    // Three files of 50 bytes; the third is the one an earlier export left.
    const Case cases[] = {
        {"disk full in the third file", {.writeError = ENOSPC, .bytesBefore = 120}, FileException::diskFull, false},
        {"hardware error in the third file", {.writeError = EIO, .bytesBefore = 100}, FileException::hardIO, false},
        {"hardware error on the final flush", {.syncError = EIO}, FileException::hardIO, true},
        {"disk full on the final flush", {.syncError = ENOSPC}, FileException::diskFull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = testenv::MakeTempDir(QStringLiteral("batchfault"));
        const QString earlier = dir + QStringLiteral("/2.pbm");
        WriteWithMode(earlier, kOriginal);
        const QByteArray bytes(50, 'n');
        FileException failure(FileException::none, QString());
        QString failedAt;
        {
            SafeSaveBatch batch;
            // Declared after the batch and so destroyed first: the faults are over when the
            // batch's destructor runs.
            FailingDisk disk(c.plan);
            failure = CatchSaveError([&] {
                for (int i = 0; i < 3; ++i) {
                    // Set before each step, so that after an exception it names the step that
                    // threw.
                    failedAt = dir + QStringLiteral("/%1.pbm").arg(i);
                    batch.WriteFile(failedAt, bytes.constData(), size_t(bytes.size()));
                }
                failedAt = dir;
                batch.Finish();
            });
        }
        EXPECT_EQ(failure.m_cause, c.cause);
        EXPECT_EQ(failure.m_lOsError, c.plan.writeError != 0 ? c.plan.writeError : c.plan.syncError);
        // A failed write names the file being written. The final flush covers the files together,
        // so its failure names their folder.
        EXPECT_EQ(failure.m_strFileName, c.atFinish ? dir : earlier);
        EXPECT_EQ(failedAt, c.atFinish ? dir : earlier);
        EXPECT_EQ(Content(dir + QStringLiteral("/0.pbm")), bytes);
        EXPECT_EQ(Content(dir + QStringLiteral("/1.pbm")), bytes);
        // A failed write leaves the earlier export's bytes. When the final flush fails, the
        // renames are already done, so the new bytes stand there although an error is reported.
        EXPECT_EQ(Content(earlier), c.atFinish ? bytes : kOriginal);
        EXPECT_EQ(Entries(dir), (QStringList{QStringLiteral("0.pbm"), QStringLiteral("1.pbm"), QStringLiteral("2.pbm")}));
    }
}

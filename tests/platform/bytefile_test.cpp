#include "platform/bytefile.h"
#include "platform/fileerrors.h"

#include "fifoprobe.h"
#include "notfiles.h"
#include "localsockets.h"
#include "testenv.h"
#include "testfiles.h"

#include <QFile>
#include <QFileInfo>

#include "testbytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {


QByteArray ReadBack(ByteFile& file, size_t count)
{
    QByteArray out(qsizetype(count), '\x55');
    out.resize(qsizetype(file.Read(out.data(), count)));
    return out;
}

FileException CatchFileError(const std::function<void()>& op)
{
    try {
        op();
    } catch (const FileException& e) {
        return e;
    }
    ADD_FAILURE() << "no FileException";
    return FileException(FileException::none, QString());
}

// The behaviour both forms must share, run on each of them.
void CheckSeekableFileContract(ByteFile& file)
{
    const QByteArray hello("hello, world");
    file.Write(hello.constData(), size_t(hello.size()));
    EXPECT_EQ(file.GetPosition(), 12u);
    EXPECT_EQ(file.GetLength(), 12u);

    // Absolute, relative and end-relative seeks; reading moves the position.
    EXPECT_EQ(file.Seek(7, ByteFile::begin), 7u);
    EXPECT_EQ(ReadBack(file, 5), QByteArray("world"));
    EXPECT_EQ(file.Seek(-12, ByteFile::current), 0u);
    EXPECT_EQ(ReadBack(file, 5), QByteArray("hello"));
    EXPECT_EQ(file.Seek(-5, ByteFile::end), 7u);

    // A read that reaches the end returns what there is; at the end, nothing.
    EXPECT_EQ(ReadBack(file, 100), QByteArray("world"));
    EXPECT_EQ(ReadBack(file, 4), QByteArray());
    EXPECT_EQ(file.GetPosition(), 12u);

    // Overwrite in the middle keeps the length.
    file.Seek(0, ByteFile::begin);
    file.Write("J", 1);
    EXPECT_EQ(file.GetLength(), 12u);

    // A seek before the beginning fails and leaves the position.
    file.Seek(3, ByteFile::begin);
    const FileException bad = CatchFileError([&] { file.Seek(-4, ByteFile::current); });
    EXPECT_EQ(bad.m_cause, FileException::badSeek);
    EXPECT_EQ(file.GetPosition(), 3u);

    // Past the end: allowed; the gap reads as zero bytes once written behind.
    EXPECT_EQ(file.Seek(4, ByteFile::end), 16u);
    EXPECT_EQ(file.GetLength(), 12u);
    file.Write("!", 1);
    EXPECT_EQ(file.GetLength(), 17u);
    file.SeekToBegin();
    EXPECT_EQ(ReadBack(file, 100), QByteArray("Jello, world") + QByteArray(4, '\0') + "!");

    // Cutting and extending; the position stays where it was.
    file.Seek(10, ByteFile::begin);
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_EQ(ReadBack(file, 1), QByteArray());
    file.SetLength(8);
    file.SeekToBegin();
    EXPECT_EQ(ReadBack(file, 100), QByteArray("Jello") + QByteArray(3, '\0'));
    EXPECT_EQ(file.SeekToEnd(), 8u);
    file.Flush();
}

} // namespace

TEST(ByteFile, MemoryFileKeepsTheSeekableFileContract)
{
    MemoryFile file;
    CheckSeekableFileContract(file);
}

TEST(ByteFile, DiskFileKeepsTheSeekableFileContract)
{
    const QString path = testenv::MakeTempDir() + QStringLiteral("/contract.bin");
    DiskFile file(path, DiskFile::OpenMode::create);
    CheckSeekableFileContract(file);
    EXPECT_EQ(file.GetFilePath(), path);
    file.Close();
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("Jello") + QByteArray(3, '\0'));
}

TEST(ByteFile, MemoryFileSharesItsStartingBytesUntilWrittenAndHandsThemOver)
{
    const QByteArray original = ByteString({0x00, 0x01, 0x00, 0x00, 0xAA});
    MemoryFile file(original, QStringLiteral("font.ttf"));
    EXPECT_EQ(file.GetFilePath(), QStringLiteral("font.ttf"));
    EXPECT_EQ(file.GetPosition(), 0u);
    file.Seek(4, ByteFile::begin);
    file.Write("\xBB", 1);
    EXPECT_EQ(original, ByteString({0x00, 0x01, 0x00, 0x00, 0xAA}));   // the caller's copy is untouched
    ASSERT_EQ(file.Data().size(), 5u);
    EXPECT_EQ(file.Data()[4], 0xBB);

    const QByteArray taken = file.Detach();
    EXPECT_EQ(taken, ByteString({0x00, 0x01, 0x00, 0x00, 0xBB}));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);

    MemoryFile closed(taken);
    closed.Close();
    EXPECT_EQ(closed.GetLength(), 0u);
}

TEST(ByteFile, MemoryFileRefusesAWriteAtAnAbsurdPositionWithoutAllocating)
{
    // A damaged offset must not turn into a request for terabytes.
    MemoryFile file;
    file.Seek(int64_t(1) << 40, ByteFile::begin);
    EXPECT_EQ(CatchFileError([&] { file.Write("x", 1); }).m_cause, FileException::diskFull);
    EXPECT_EQ(CatchFileError([&] { file.SetLength(uint64_t(1) << 40); }).m_cause, FileException::diskFull);
    EXPECT_EQ(file.GetLength(), 0u);
    // The largest seek that still fits, then one more byte forward, does not wrap.
    file.Seek(std::numeric_limits<int64_t>::max(), ByteFile::begin);
    EXPECT_EQ(CatchFileError([&] { file.Seek(1, ByteFile::current); }).m_cause, FileException::badSeek);
}

TEST(ByteFile, DiskFileOpenModes)
{
    const QString dir = testenv::MakeTempDir();
    const QString path = dir + QStringLiteral("/modes.bin");
    {
        DiskFile f(path, DiskFile::OpenMode::create);
        f.Write("abcdef", 6);
    }
    {
        DiskFile f(path, DiskFile::OpenMode::write);   // keeps the content
        EXPECT_EQ(f.GetLength(), 6u);
        f.Seek(2, ByteFile::begin);
        f.Write("XY", 2);
        // A file opened for writing only cannot be read.
        char c;
        EXPECT_EQ(CatchFileError([&] { f.Read(&c, 1); }).m_strFileName, path);
    }
    {
        DiskFile f(path, DiskFile::OpenMode::readWrite);
        EXPECT_EQ(ReadBack(f, 10), QByteArray("abXYef"));
        f.Write("g", 1);
    }
    {
        DiskFile f(path, DiskFile::OpenMode::read);
        EXPECT_EQ(ReadBack(f, 10), QByteArray("abXYefg"));
        EXPECT_THROW(f.Write("z", 1), FileException);
        f.Close();
        f.Close();   // harmless
        const FileException closed = CatchFileError([&] { f.Read(nullptr, 0); });
        EXPECT_EQ(closed.m_cause, FileException::invalidFile);
    }
    {
        DiskFile f(path, DiskFile::OpenMode::create);   // empties an existing file
        EXPECT_EQ(f.GetLength(), 0u);
    }
}

TEST(ByteFile, DiskFileErrorsCarryCauseAndPath)
{
    const QString dir = testenv::MakeTempDir();
    struct Case { const char* what; QString path; DiskFile::OpenMode mode; int cause; };
    const Case cases[] = {
        {"missing file", dir + QStringLiteral("/none.ttf"), DiskFile::OpenMode::read, FileException::fileNotFound},
        {"missing folder", dir + QStringLiteral("/no/x.ttf"), DiskFile::OpenMode::create, FileException::fileNotFound},
        {"folder opened as a file", dir, DiskFile::OpenMode::read, FileException::accessDenied},
        {"folder opened for writing", dir, DiskFile::OpenMode::readWrite, FileException::accessDenied},
        {"empty path", QString(), DiskFile::OpenMode::read, FileException::fileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileException e = CatchFileError([&] { DiskFile f(c.path, c.mode); });
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_strFileName, c.path);
        EXPECT_NE(e.m_lOsError, 0);
    }
}

TEST(ByteFile, DiskFileReportsAFullDiskAsDiskFull)
{
    // /dev/full answers every write with ENOSPC.
    DiskFile full(QStringLiteral("/dev/full"), DiskFile::OpenMode::write);
    const QByteArray block(4096, 'x');
    const FileException e = CatchFileError([&] { full.Write(block.constData(), size_t(block.size())); });
    EXPECT_EQ(e.m_cause, FileException::diskFull);
    EXPECT_EQ(e.m_lOsError, ENOSPC);
    EXPECT_EQ(e.m_strFileName, QStringLiteral("/dev/full"));
}

TEST(ByteFile, ReadWholeFileReadsRealFilesAndReportsErrors)
{
    const QString font = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    QFile check(font);
    if (check.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = ReadWholeFile(font);
        EXPECT_EQ(bytes, check.readAll());
        EXPECT_GT(bytes.size(), 1000000);
    }
    // A file that reports no length is still read whole.
    EXPECT_TRUE(ReadWholeFile(QStringLiteral("/proc/self/status")).contains("Umask"));

    const QString dir = testenv::MakeTempDir();
    const QString empty = dir + QStringLiteral("/empty.bin");
    DiskFile(empty, DiskFile::OpenMode::create).Close();
    EXPECT_TRUE(ReadWholeFile(empty).isEmpty());

    EXPECT_EQ(CatchFileError([&] { ReadWholeFile(dir + QStringLiteral("/none")); }).m_cause,
              FileException::fileNotFound);
    EXPECT_EQ(CatchFileError([&] { ReadWholeFile(dir); }).m_cause, FileException::accessDenied);
}

TEST(ByteFile, APipeOrFolderInAFilesPlaceIsRefusedWithoutWaiting)
{
    // A named pipe opened for reading waits for a writer, for ever when none comes:
    // every open for reading refuses it (and a folder) at once.
    const QString dir = testenv::MakeTempDir(QStringLiteral("fifo"));
    const QString fifo = dir + QStringLiteral("/block.bin");
    ASSERT_TRUE(fifoprobe::MakeFifo(fifo));
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"ReadWholeFile", [&] { ReadWholeFile(fifo); }},
        {"DiskFile read", [&] { DiskFile(fifo, DiskFile::OpenMode::read); }},
        {"DiskFile readWrite", [&] { DiskFile(fifo, DiskFile::OpenMode::readWrite); }},
    };
    for (const auto& [name, open] : opens) {
        SCOPED_TRACE(name);
        FileException caught(FileException::none, QString());
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(fifo, [&] { caught = CatchFileError(open); }));
        EXPECT_EQ(caught.m_cause, FileException::accessDenied);
        EXPECT_EQ(caught.m_strFileName, fifo);
    }
    for (const QString& path : {fifo, dir}) {
        QFile file(path);
        bool opened = true;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(fifo, [&] { opened = OpenRegularFileForReading(file); }));
        EXPECT_FALSE(opened);
        EXPECT_FALSE(file.isOpen());
    }
    errno = 0;
    EXPECT_EQ(OpenRegularFile(QFile::encodeName(dir), O_RDONLY), -1);
    EXPECT_EQ(errno, EISDIR);
    // A regular file opens, and reads as usual.
    const QString plain = dir + QStringLiteral("/plain.bin");
    {
        QFile out(plain);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("abc");
    }
    QFile in(plain);
    ASSERT_TRUE(OpenRegularFileForReading(in));
    EXPECT_EQ(in.readAll(), QByteArray("abc"));
}

// Whatever stands in a file's place, the opener answers at once and says what it
// found: only a regular file (or a link to one) opens; a link is refused under
// O_NOFOLLOW; O_CREAT makes a missing file but never the target of a link to nothing.
TEST(ByteFile, TheOpenerSaysWhatStandsInAFilesPlace)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("opener"));
    const auto at = [&](const char* name) { return dir + u'/' + QString::fromUtf8(name); };
    ASSERT_TRUE(fifoprobe::MakeFifo(at("pipe")));
    {
        QFile plain(at("plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("abc");
    }
    ASSERT_TRUE(QFile::link(at("pipe"), at("to pipe")));
    ASSERT_TRUE(QFile::link(at("plain"), at("to plain")));
    ASSERT_TRUE(QFile::link(at("gone"), at("dangling")));
    const localsockets::Listener socket(at("socket"));
    ASSERT_TRUE(socket.IsListening());
    struct Case {
        const char* name;
        int flags;
        KvFileType type;
        int err;   // 0: opened
    };
    const Case cases[] = {
        {"plain", O_RDONLY, KvFileType::regularFile, 0},
        {"to plain", O_RDONLY, KvFileType::regularFile, 0},
        {"plain", O_RDWR | O_APPEND, KvFileType::regularFile, 0},
        {"pipe", O_RDONLY, KvFileType::namedPipe, EACCES},
        {"pipe", O_WRONLY, KvFileType::namedPipe, EACCES},
        {"pipe", O_RDWR | O_CREAT, KvFileType::namedPipe, EACCES},
        {"to pipe", O_RDONLY, KvFileType::namedPipe, EACCES},
        {"socket", O_RDONLY, KvFileType::socket, EACCES},
        {"socket", O_WRONLY, KvFileType::socket, EACCES},
        {"", O_RDONLY, KvFileType::folder, EISDIR},
        {"", O_WRONLY | O_CREAT, KvFileType::folder, EISDIR},
        {"dangling", O_RDONLY, KvFileType::danglingLink, ENOENT},
        {"dangling", O_WRONLY | O_CREAT, KvFileType::danglingLink, ENOENT},
        {"to plain", O_RDONLY | O_NOFOLLOW, KvFileType::symbolicLink, ELOOP},
        {"missing", O_RDONLY, KvFileType::missing, ENOENT},
        {"plain/inside", O_RDONLY, KvFileType::missing, ENOTDIR},
        {"made", O_WRONLY | O_CREAT | O_EXCL, KvFileType::regularFile, 0},
        {"made", O_WRONLY | O_CREAT | O_EXCL, KvFileType::regularFile, EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with flags " + std::to_string(c.flags));
        KvFileType found = KvFileType::other;
        int fd = -1;
        int err = 0;
        const QString path = *c.name ? at(c.name) : dir;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(at("pipe"), [&] {
            fd = OpenRegularFile(QFile::encodeName(path), c.flags, 0600, &found);
            err = fd < 0 ? errno : 0;
        }));
        EXPECT_EQ(found, c.type) << FileTypeWords(found);
        EXPECT_EQ(err, c.err) << std::strerror(err);
        EXPECT_EQ(fd >= 0, c.err == 0);
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);   // reads as usual
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }
    }
    // The link to nothing made nothing at its target.
    EXPECT_FALSE(QFileInfo::exists(at("gone")));
    EXPECT_EQ(FileTypeAt(at("pipe")), KvFileType::namedPipe);
    EXPECT_EQ(FileTypeAt(at("dangling"), false), KvFileType::symbolicLink);
    EXPECT_EQ(FileTypeAt(at("dangling")), KvFileType::danglingLink);
}

// A pipe is looked at, never opened: a program waiting to write into it is not let
// go by a refused open (it would then find its reader gone).
TEST(ByteFile, ARefusedPipeIsNotOpenedAtAll)
{
    const QString pipe = testenv::MakeTempDir(QStringLiteral("writer")) + QStringLiteral("/pipe");
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    const QByteArray native = QFile::encodeName(pipe);
    std::atomic<int> writer{-2};
    std::thread waiting([&] { writer = ::open(native.constData(), O_WRONLY | O_CLOEXEC); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OpenRegularFile(native, O_RDONLY), -1);
        QFile file(pipe);
        EXPECT_FALSE(OpenRegularFileForReading(file));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(writer.load(), -2) << "the writer was let go";
    // Let it go now.
    const int reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    waiting.join();
    if (writer >= 0)
        ::close(writer);
    if (reader >= 0)
        ::close(reader);
}

// A refusal says what stands in the file's place, where the cause code alone would
// say "access denied" for a folder, a pipe or a device alike.
TEST(ByteFile, RefusalsSayWhatStandsInAFilesPlace)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("refusals"));
    const notfiles::NotFiles notFiles(dir);
    const struct {
        const char* what;
        QString path;
        const char* cause;
    } cases[] = {
        {"folder", dir, "ファイルではなくフォルダです。"},
        {"named pipe", notFiles.pipe, "ファイルではなく名前付きパイプです。"},
        {"link to a pipe", notFiles.toPipe, "ファイルではなく名前付きパイプです。"},
        {"socket", notFiles.socket, "ファイルではなくソケットです。"},
        {"device", QStringLiteral("/dev/null"), "ファイルではなくデバイスです。"},
        {"link to nothing", notFiles.dangling, "リンク先のファイルがありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileException e = CatchFileError([&] { ReadWholeFile(c.path); });
        EXPECT_EQ(FileErrorCauseText(e), QString::fromUtf8(c.cause));
        EXPECT_EQ(FormatFileReadErrorText(e),
                  QStringLiteral("ファイル%1の読み込みに失敗しました。\n原因：%2").arg(c.path, QString::fromUtf8(c.cause)));
    }
    // A missing file keeps its cause code's text.
    const FileException missing = CatchFileError([&] { DiskFile(notFiles.nothing, DiskFile::OpenMode::read); });
    EXPECT_TRUE(missing.m_strCauseText.isEmpty());
    EXPECT_EQ(FileErrorCauseText(missing), FileErrorCauseText(FileException::fileNotFound));
}

// Sparse files of any size cost nothing on disk: a file longer than the bound is
// refused from its length, and a read to a stop byte reads no further, whatever
// follows it.
TEST(ByteFile, HugeFilesAreRefusedFromTheirLengthAndReadNoFurtherThanNeeded)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("huge"));
    const QString huge = testfiles::WriteSparseFile(dir + QStringLiteral("/huge.bin"), QByteArray("abc\0def", 7));
    const FileException whole = CatchFileError([&] { ReadWholeFile(huge); });
    EXPECT_EQ(FileErrorCauseText(whole), QStringLiteral("ファイルが大きすぎます（4096 MBまで）。"));
    EXPECT_EQ(whole.m_strFileName, huge);
    const FileException bounded = CatchFileError([&] { ReadWholeFile(huge, 1 << 20); });
    EXPECT_EQ(FileErrorCauseText(bounded), QStringLiteral("ファイルが大きすぎます（1 MBまで）。"));

    const KvFileStart start = ReadFileUntil(huge, '\0', 1 << 20);
    EXPECT_EQ(start.bytes, QByteArray("abc"));
    EXPECT_EQ(start.fileLength, uint64_t(8) << 30);

    // No stop byte within the bound: refused, however short the file is past it.
    const QString text = dir + QStringLiteral("/text.bin");
    const QByteArray letters((1 << 20) + 1, 'x');
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(letters), letters.size());
    }
    EXPECT_EQ(FileErrorCauseText(CatchFileError([&] { ReadFileUntil(text, '\0', 1 << 20); })),
              QStringLiteral("ファイルが大きすぎます（1 MBまで）。"));
    EXPECT_EQ(FileErrorCauseText(CatchFileError([&] { ReadWholeFile(text, 1 << 20); })),
              QStringLiteral("ファイルが大きすぎます（1 MBまで）。"));
    EXPECT_EQ(ReadFileUntil(text, '\0', 2 << 20).bytes, letters);
    EXPECT_EQ(ReadWholeFile(text, 2 << 20), letters);
}

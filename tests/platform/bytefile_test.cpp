#include "platform/bytefile.h"

#include "fifoprobe.h"
#include "testenv.h"

#include <QFile>

#include "testbytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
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

#pragma once
// Seekable byte files: the one interface every font reader and writer moves bytes
// through, with a disk form and a memory form. Failures throw FileException with
// the cause and the path; reading at or near the end is not a failure (a read
// returns the bytes there were).

#include "platform/exceptions.h"
#include "platform/regularfile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>

class ByteFile {
public:
    // Where a seek counts from.
    enum SeekOrigin { begin, current, end };

    ByteFile() = default;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    virtual ~ByteFile() = default;

    // Reads up to count bytes at the current position into buffer and moves past
    // them. Returns the bytes read: fewer than count only at the end of the file
    // (0 there), never an error for that.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes count bytes at the current position, growing the file as needed.
    // All bytes are written or FileException is thrown (diskFull when the disk or
    // the file size limit allows no more).
    virtual void Write(const void* buffer, size_t count) = 0;
    // Moves the position; returns the new position from the beginning. A position
    // past the end is allowed (a later write fills the gap with zero bytes); one
    // before the beginning throws FileException badSeek and leaves the position.
    virtual uint64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    // Cuts or extends the file (extension reads as zero bytes); the position stays.
    virtual void SetLength(uint64_t length) = 0;
    // Pushes written bytes to the storage (for a disk file: to the disk itself).
    virtual void Flush() = 0;
    // Ends the use of the file; further calls fail (disk) or see an empty file
    // (memory). Closing twice is harmless.
    virtual void Close() = 0;
    // The path the file stands for; empty for a memory file without a name.
    virtual QString GetFilePath() const = 0;

    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
};

// A file on disk, read and written with unbuffered system calls: callers that make
// many small reads should read the file into a MemoryFile (or a buffer) first.
class DiskFile : public ByteFile {
public:
    enum class OpenMode {
        read,        // an existing file, for reading
        write,       // an existing file, for writing; its content is kept
        readWrite,   // an existing file, for reading and writing; its content is kept
        create,      // created, or emptied when it exists; for reading and writing
    };

    DiskFile() = default;
    // Opens path; throws FileException (cause from errno, with path) on failure.
    // A folder is refused as accessDenied.
    DiskFile(const QString& path, OpenMode mode);
    ~DiskFile() override;

    void Open(const QString& path, OpenMode mode);
    bool IsOpen() const { return m_fd >= 0; }

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void SetLength(uint64_t length) override;
    // Writes go straight to the system, so this is fsync: the bytes are on the disk
    // when it returns.
    void Flush() override;
    // Closes the descriptor; a failure reported by the system (a network file
    // system's late write error) throws.
    void Close() override;
    QString GetFilePath() const override { return m_path; }

    // Takes over an open descriptor (the safe-save file creates its own).
    void Attach(int fd, const QString& path);
    int Descriptor() const { return m_fd; }

private:
    int RequireOpen() const;
    [[noreturn]] void ThrowErrno(int err) const;

    int m_fd = -1;
    QString m_path;
};

// The system calls through which every disk file writes and flushes its bytes. Tests
// put in their own to make a disk fail as a real one does (ENOSPC, EIO, a write that
// takes part of the bytes) without filling one; the program itself never changes
// them. A null entry stands for the system's own call.
struct DiskFileCalls {
    ssize_t (*write)(int fd, const void* buffer, size_t count) = nullptr;
    int (*fsync)(int fd) = nullptr;
    int (*syncfs)(int fd) = nullptr;
};
// Installs calls for every disk file from now on; returns the ones they replace.
// DiskFileCalls{} restores the system's.
DiskFileCalls SetDiskFileCalls(DiskFileCalls calls);
// Flushes everything written to the file system that fd lies on (syncfs) through
// the calls installed. 0, or -1 with errno: since Linux 5.8 also a write-back error
// that struck any file of that file system after fd was opened.
int SyncFileSystemOf(int fd);

// A file in memory. It grows on write; a position past the end is allowed and the
// gap is zero-filled when written. Allocation failure throws MemoryException.
class MemoryFile : public ByteFile {
public:
    MemoryFile() = default;
    // A file holding these bytes, positioned at 0 (shares the buffer until written).
    explicit MemoryFile(QByteArray bytes, QString name = {});

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return uint64_t(m_bytes.size()); }
    void SetLength(uint64_t length) override;
    void Flush() override {}
    // Frees the bytes: the file is empty afterwards.
    void Close() override;
    QString GetFilePath() const override { return m_name; }
    void SetFilePath(const QString& name) { m_name = name; }

    // The file's bytes (valid until the next write or length change).
    std::span<const uint8_t> Data() const
    {
        return {reinterpret_cast<const uint8_t*>(m_bytes.constData()), size_t(m_bytes.size())};
    }
    // Hands the bytes over; the file is empty and at position 0 afterwards.
    QByteArray Detach();

private:
    void Resize(uint64_t length);

    QByteArray m_bytes;
    uint64_t m_position = 0;
    QString m_name;
};

// The most a file read whole into memory may hold: what a font's 32-bit offsets
// address.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t(1) << 32;

// The whole content of a file. Throws FileException (cause from errno, with path; a
// folder, pipe or device said as what it is); a file longer than maxBytes is refused
// from its length, before anything is read, with a FileException whose cause says
// so; MemoryException when it cannot be held.
QByteArray ReadWholeFile(const QString& path, uint64_t maxBytes = kMaxWholeFileBytes);

// The start of a file: its bytes up to the first stop byte (not included) or its end,
// read a block at a time so that nothing behind the stop byte is read. A file whose
// first maxBytes bytes hold no stop byte is refused as too large (FileException, as
// ReadWholeFile). fileLength is the file's whole length.
struct KvFileStart {
    QByteArray bytes;
    uint64_t fileLength = 0;
};
KvFileStart ReadFileUntil(const QString& path, char stop, uint64_t maxBytes);

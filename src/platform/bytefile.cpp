#include "platform/bytefile.h"

#include "platform/fileerrors.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One system call moves at most this much; Linux transfers no more than about
// 2 GiB per call anyway, and a smaller chunk keeps a huge request simple.
constexpr size_t kMaxBytesPerCall = size_t(1) << 30;

// A memory file holds at most what a font's 32-bit offsets can address. A position
// beyond it can only come from a damaged offset; writing there must fail instead of
// asking for an absurd allocation.
constexpr uint64_t kMaxMemoryFileBytes = kMaxWholeFileBytes;

constexpr int kNewFileMode = 0666;   // the umask takes away what the user does not want

// The calls SetDiskFileCalls installed; null: the system's.
std::atomic<ssize_t (*)(int, const void*, size_t)> g_writeCall{nullptr};
std::atomic<int (*)(int)> g_fsyncCall{nullptr};
std::atomic<int (*)(int)> g_syncfsCall{nullptr};

ssize_t WriteCall(int fd, const void* buffer, size_t count)
{
    const auto call = g_writeCall.load(std::memory_order_relaxed);
    return call ? call(fd, buffer, count) : ::write(fd, buffer, count);
}

int FsyncCall(int fd)
{
    const auto call = g_fsyncCall.load(std::memory_order_relaxed);
    return call ? call(fd) : ::fsync(fd);
}

} // namespace

int SyncFileSystemOf(int fd)
{
    const auto call = g_syncfsCall.load(std::memory_order_relaxed);
    return call ? call(fd) : ::syncfs(fd);
}

namespace {

int OpenFlags(DiskFile::OpenMode mode)
{
    switch (mode) {
    case DiskFile::OpenMode::read: return O_RDONLY;
    case DiskFile::OpenMode::write: return O_WRONLY;
    case DiskFile::OpenMode::readWrite: return O_RDWR;
    case DiskFile::OpenMode::create: return O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

// The position a seek asks for, or -1 when it lies before the beginning or beyond
// what 64 bits hold.
int64_t SeekTarget(uint64_t base, int64_t offset)
{
    if (base > uint64_t(std::numeric_limits<int64_t>::max()))
        return -1;
    const int64_t from = int64_t(base);
    if (offset > 0 && from > std::numeric_limits<int64_t>::max() - offset)
        return -1;
    const int64_t target = from + offset;
    return target < 0 ? -1 : target;
}

} // namespace

// ---- DiskFile ----

DiskFileCalls SetDiskFileCalls(DiskFileCalls calls)
{
    DiskFileCalls previous;
    previous.write = g_writeCall.exchange(calls.write);
    previous.fsync = g_fsyncCall.exchange(calls.fsync);
    previous.syncfs = g_syncfsCall.exchange(calls.syncfs);
    return previous;
}

DiskFile::DiskFile(const QString& path, OpenMode mode)
{
    Open(path, mode);
}

DiskFile::~DiskFile()
{
    if (m_fd >= 0)
        ::close(m_fd);   // a destructor cannot report; callers that care call Close()
}

void DiskFile::Open(const QString& path, OpenMode mode)
{
    if (m_fd >= 0)
        Close();
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        throw FileException::FromErrno(ENOENT, path);
    int fd = -1;
    if (mode == OpenMode::read || mode == OpenMode::readWrite) {
        KvFileType found = KvFileType::missing;
        fd = OpenRegularFile(native, OpenFlags(mode), kNewFileMode, &found);
        if (fd < 0)
            throw OpenRefusal(errno, found, path);
    } else {
        // Written files go through the safe save, which refuses pipes itself; a
        // device written to on purpose stays writable. A link to nothing is refused:
        // the create would make its target, a file nobody named.
        if (FileTypeAt(path) == KvFileType::danglingLink)
            throw FileException(FileException::invalidFile, path, ENOENT);
        do {
            fd = ::open(native.constData(), OpenFlags(mode) | O_CLOEXEC, kNewFileMode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            throw FileException::FromErrno(errno, path);
        struct stat st {};
        const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (err != 0) {
            ::close(fd);
            throw FileException::FromErrno(err, path);
        }
    }
    m_fd = fd;
}

void DiskFile::Attach(int fd, const QString& path)
{
    if (m_fd >= 0)
        Close();
    m_fd = fd;
    m_path = path;
}

int DiskFile::RequireOpen() const
{
    if (m_fd < 0)
        throw FileException(FileException::invalidFile, m_path, EBADF);
    return m_fd;
}

void DiskFile::ThrowErrno(int err) const
{
    throw FileException::FromErrno(err, m_path);
}

size_t DiskFile::Read(void* buffer, size_t count)
{
    const int fd = RequireOpen();
    auto* out = static_cast<char*>(buffer);
    size_t total = 0;
    while (total < count) {
        const ssize_t n = ::read(fd, out + total, std::min(count - total, kMaxBytesPerCall));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;   // the end of the file
        total += size_t(n);
    }
    return total;
}

void DiskFile::Write(const void* buffer, size_t count)
{
    const int fd = RequireOpen();
    const auto* in = static_cast<const char*>(buffer);
    size_t total = 0;
    while (total < count) {
        const ssize_t n = WriteCall(fd, in + total, std::min(count - total, kMaxBytesPerCall));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);   // ENOSPC, EDQUOT and EFBIG come out as diskFull
        }
        if (n == 0)
            ThrowErrno(ENOSPC);   // a regular file that takes nothing more is full
        total += size_t(n);
    }
}

uint64_t DiskFile::Seek(int64_t offset, SeekOrigin origin)
{
    const int fd = RequireOpen();
    const int whence = origin == begin ? SEEK_SET : origin == current ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(fd, off_t(offset), whence);
    if (pos < 0) {
        const int err = errno;
        // EINVAL here means a position before the beginning: a seek error, not a bad path.
        if (err == EINVAL || err == EOVERFLOW)
            throw FileException(FileException::badSeek, m_path, err);
        ThrowErrno(err);
    }
    return uint64_t(pos);
}

uint64_t DiskFile::GetPosition() const
{
    const off_t pos = ::lseek(RequireOpen(), 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno);
    return uint64_t(pos);
}

uint64_t DiskFile::GetLength() const
{
    struct stat st;
    if (::fstat(RequireOpen(), &st) != 0)
        ThrowErrno(errno);
    return uint64_t(st.st_size);
}

void DiskFile::SetLength(uint64_t length)
{
    const int fd = RequireOpen();
    if (length > uint64_t(std::numeric_limits<off_t>::max()))
        throw FileException(FileException::diskFull, m_path, EFBIG);
    int rc;
    do {
        rc = ::ftruncate(fd, off_t(length));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        ThrowErrno(errno);
}

void DiskFile::Flush()
{
    const int fd = RequireOpen();
    if (FsyncCall(fd) != 0 && errno != EINVAL && errno != EROFS)   // special files cannot sync
        ThrowErrno(errno);
}

void DiskFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;   // never closed twice, even when close fails: the descriptor is gone either way
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

// ---- MemoryFile ----

MemoryFile::MemoryFile(QByteArray bytes, QString name)
    : m_bytes(std::move(bytes)), m_name(std::move(name))
{
}

size_t MemoryFile::Read(void* buffer, size_t count)
{
    const uint64_t length = GetLength();
    if (m_position >= length || count == 0)
        return 0;
    const size_t n = size_t(std::min<uint64_t>(count, length - m_position));
    std::memcpy(buffer, m_bytes.constData() + m_position, n);
    m_position += n;
    return n;
}

void MemoryFile::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    if (m_position > kMaxMemoryFileBytes || count > kMaxMemoryFileBytes - m_position)
        throw FileException(FileException::diskFull, m_name, EFBIG);
    const uint64_t endPos = m_position + count;
    if (endPos > GetLength())
        Resize(endPos);
    char* data;
    try {
        data = m_bytes.data();   // detaches a buffer shared with the caller's copy
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    }
    std::memcpy(data + m_position, buffer, count);
    m_position = endPos;
}

uint64_t MemoryFile::Seek(int64_t offset, SeekOrigin origin)
{
    const uint64_t base = origin == begin ? 0 : origin == current ? m_position : GetLength();
    const int64_t target = SeekTarget(base, offset);
    if (target < 0)
        throw FileException(FileException::badSeek, m_name, EINVAL);
    m_position = uint64_t(target);
    return m_position;
}

void MemoryFile::SetLength(uint64_t length)
{
    if (length > kMaxMemoryFileBytes)
        throw FileException(FileException::diskFull, m_name, EFBIG);
    Resize(length);
}

void MemoryFile::Resize(uint64_t length)
{
    const qsizetype oldLength = m_bytes.size();
    const qsizetype newLength = qsizetype(length);
    try {
        // Grow geometrically: the font writers append a few bytes at a time.
        if (newLength > m_bytes.capacity())
            m_bytes.reserve(std::max<qsizetype>(newLength, std::min<qsizetype>(m_bytes.capacity() * 2, qsizetype(kMaxMemoryFileBytes))));
        m_bytes.resize(newLength);
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    }
    if (newLength > oldLength)
        std::memset(m_bytes.data() + oldLength, 0, size_t(newLength - oldLength));
}

void MemoryFile::Close()
{
    m_bytes = QByteArray();
    m_position = 0;
}

QByteArray MemoryFile::Detach()
{
    QByteArray out = std::move(m_bytes);
    m_bytes = QByteArray();
    m_position = 0;
    return out;
}

// ---- whole files ----

namespace {

[[noreturn]] void RefuseAsTooLarge(const QString& path, uint64_t maxBytes)
{
    throw FileException::WithCauseText(FileException::genericException, path, FileTooLargeCauseText(maxBytes), EFBIG);
}

} // namespace

QByteArray ReadWholeFile(const QString& path, uint64_t maxBytes)
{
    maxBytes = std::min(maxBytes, kMaxMemoryFileBytes);
    DiskFile file(path, DiskFile::OpenMode::read);
    const uint64_t length = file.GetLength();
    if (length > maxBytes)
        RefuseAsTooLarge(path, maxBytes);
    QByteArray bytes;
    try {
        bytes.resize(qsizetype(length));
        bytes.resize(qsizetype(file.Read(bytes.data(), size_t(length))));   // it may have shrunk
        // Files that report no length (under /proc) or that grew meanwhile: read on.
        char chunk[64 * 1024];
        while (const size_t n = file.Read(chunk, sizeof chunk)) {
            if (uint64_t(bytes.size()) + n > maxBytes)
                RefuseAsTooLarge(path, maxBytes);
            bytes.append(chunk, qsizetype(n));
        }
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    }
    file.Close();
    return bytes;
}

KvFileStart ReadFileUntil(const QString& path, char stop, uint64_t maxBytes)
{
    maxBytes = std::min(maxBytes, kMaxMemoryFileBytes);
    DiskFile file(path, DiskFile::OpenMode::read);
    KvFileStart start;
    start.fileLength = file.GetLength();
    try {
        char chunk[64 * 1024];
        while (const size_t n = file.Read(chunk, sizeof chunk)) {
            const char* end = static_cast<const char*>(std::memchr(chunk, stop, n));
            const size_t keep = end ? size_t(end - chunk) : n;
            if (uint64_t(start.bytes.size()) + keep > maxBytes)
                RefuseAsTooLarge(path, maxBytes);
            start.bytes.append(chunk, qsizetype(keep));
            if (end)
                break;
        }
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    }
    file.Close();
    return start;
}

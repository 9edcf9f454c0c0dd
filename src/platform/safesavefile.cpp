#include "platform/safesavefile.h"

#include "platform/fileerrors.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40;              // as the kernel's own limit for a path walk
constexpr mode_t kTempFileMode = 0600;        // nobody else reads the half-written file
constexpr mode_t kNewTargetMode = 0644;       // a new font: readable by all, as a copied file would be
constexpr qsizetype kMaxBaseBytesInTempName = 200;   // leaves room for the suffix within NAME_MAX
constexpr int kTempNameAttempts = 100;
constexpr int kTempRandomDigits = 16;
const QByteArray kTempSuffix = QByteArrayLiteral(".kvsave");

// The start of every temporary file of saves to a target's resolved path.
QByteArray TempPrefixFor(const QByteArray& resolvedName)
{
    return '.' + resolvedName + '.';
}

// The folder part and the name part of a native path.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A link to nothing where a file is to be written, refused as the readers refuse it.
FileException DanglingLinkRefusal(const QString& path, int err)
{
    FileException e(FileException::invalidFile, path, err);
    e.m_strCauseText = FileTypeCauseText(KvFileType::danglingLink);
    return e;
}

// Follows symbolic links from path until a path that is not a link (or does not
// exist yet: a new file). A link to nothing is refused, as every opener refuses it:
// writing through it would create its target, a file nobody named.
QByteArray ResolveLinks(QByteArray path, const QString& reportedPath)
{
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT)
                throw FileException::FromErrno(errno, reportedPath);
            if (hops > 0)
                throw DanglingLinkRefusal(reportedPath, ENOENT);
            return path;
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        if (hops == kMaxLinkHops)
            throw FileException::FromErrno(ELOOP, reportedPath);
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.constData(), buffer.data(), buffer.size());
        if (n < 0)
            throw FileException::FromErrno(errno, reportedPath);
        if (size_t(n) >= buffer.size())
            throw FileException::FromErrno(ENAMETOOLONG, reportedPath);
        const QByteArray link(buffer.data(), qsizetype(n));
        path = link.startsWith('/') ? link : FolderOf(path) + '/' + link;
    }
}

// Shortens a file name's bytes without cutting a UTF-8 sequence in two, so the
// temporary file's path still reads as text in a message.
QByteArray ShortenName(QByteArray name)
{
    if (name.size() <= kMaxBaseBytesInTempName)
        return name;
    name.truncate(kMaxBaseBytesInTempName);
    while (!name.isEmpty() && (uchar(name.back()) & 0xC0) == 0x80)
        name.chop(1);   // continuation bytes of the cut character
    if (!name.isEmpty() && uchar(name.back()) >= 0xC0)
        name.chop(1);   // its lead byte
    return name;
}

// The process umask, read without changing it where the kernel tells it.
mode_t CurrentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        if (found)
            return mode_t(value);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Makes a rename in folder durable. Best effort: the rename has happened either way,
// and a failure here must not turn a completed save into a reported failure.
void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies the extended attributes of source (access control lists among them) onto
// fd. Attributes the file system or our privileges refuse are skipped: the file
// keeps its mode either way.
void CopyExtendedAttributes(const QByteArray& source, int fd)
{
    const ssize_t listSize = ::listxattr(source.constData(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(size_t(listSize) + 1, '\0');
    const ssize_t got = ::listxattr(source.constData(), names.data(), size_t(listSize));
    if (got <= 0)
        return;
    for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1) {
        const ssize_t valueSize = ::getxattr(source.constData(), name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(size_t(valueSize) + 1);
        const ssize_t n = ::getxattr(source.constData(), name, value.data(), size_t(valueSize));
        if (n >= 0)
            ::fsetxattr(fd, name, value.data(), size_t(n), 0);
    }
}

} // namespace

SafeSaveFile::SafeSaveFile(const QString& targetPath) : SafeSaveFile(targetPath, nullptr) {}

SafeSaveFile::SafeSaveFile(const QString& targetPath, SafeSaveBatch& batch) : SafeSaveFile(targetPath, &batch) {}

SafeSaveFile::SafeSaveFile(const QString& targetPath, SafeSaveBatch* batch)
    : m_targetPath(targetPath)
{
    const QByteArray native = QFile::encodeName(targetPath);
    if (native.isEmpty())
        throw FileException::FromErrno(ENOENT, targetPath);
    const QByteArray resolved = ResolveLinks(native, targetPath);
    const QByteArray name = NameOf(resolved);
    if (name.isEmpty() || name == "." || name == "..")
        throw OpenRefusal(EISDIR, KvFileType::folder, targetPath);
    m_resolvedNative = resolved;
    m_resolvedPath = QFile::decodeName(resolved);

    struct stat st {};
    if (::stat(resolved.constData(), &st) == 0) {
        // Only a regular file is replaced: renaming over a folder, a device or a pipe
        // would destroy something that is not a font file.
        // The refusal says what stands there, in the words a reader uses.
        if (!S_ISREG(st.st_mode))
            throw OpenRefusal(S_ISDIR(st.st_mode) ? EISDIR : EACCES, kvregularfile::TypeOfMode(st.st_mode), targetPath);
        // A file its owner made read-only is not overwritten behind their back, even
        // though the folder would allow the rename.
        if (::faccessat(AT_FDCWD, resolved.constData(), W_OK, AT_EACCESS) != 0)
            throw FileException::FromErrno(errno, targetPath);
        m_targetExists = true;
        m_targetMode = st.st_mode;
        m_targetUid = st.st_uid;
        m_targetGid = st.st_gid;
    } else if (errno != ENOENT) {
        throw FileException::FromErrno(errno, targetPath);
    }

    // The temporary file: hidden, beside the target (the rename must stay within one
    // file system), named with 64 random bits and created exclusively, so no file or
    // link planted in the folder is ever opened or followed.
    if (batch && batch->Enlist(FolderOf(resolved)))
        m_batch = batch;
    const QByteArray prefix = FolderOf(resolved) + '/' + TempPrefixFor(ShortenName(name));
    for (int attempt = 0;; ++attempt) {
        const quint64 random = QRandomGenerator::system()->generate64();
        const QByteArray tempPath =
            prefix + QByteArray::number(random, 16).rightJustified(kTempRandomDigits, '0') + kTempSuffix;
        const int fd = ::open(tempPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              kTempFileMode);
        if (fd >= 0) {
            m_tempNative = tempPath;
            m_tempPath = QFile::decodeName(tempPath);
            m_file.Attach(fd, m_tempPath);
            // The mark of a live writer, held until the file is renamed or removed (on
            // a description of its own, so closing the file for the rename keeps it):
            // RemoveAbandonedTemps leaves a locked file alone.
            m_lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (m_lockFd >= 0)
                ::flock(m_lockFd, LOCK_EX | LOCK_NB);
            return;
        }
        const int err = errno;
        if ((err != EEXIST && err != EINTR) || attempt == kTempNameAttempts)
            throw FileException::FromErrno(err, targetPath);   // a read-only folder: accessDenied
    }
}

void SafeSaveFile::ProbeTarget(const QString& targetPath)
{
    const QByteArray native = QFile::encodeName(targetPath);
    if (native.isEmpty())
        return;
    // Opening a pipe for writing waits for a reader, possibly for ever; a device or
    // a socket is no font file either, and a link to nothing names none.
    KvFileType found = KvFileType::missing;
    const int fd = OpenRegularFile(native, O_WRONLY, 0600, &found);
    if (fd < 0) {
        const int err = errno;
        if (found == KvFileType::danglingLink)
            throw DanglingLinkRefusal(targetPath, err);
        if (err == ENOENT)
            return;   // a new file: the folder is checked when the save creates its file
        throw OpenRefusal(err, found, targetPath);
    }
    ::close(fd);
}

SafeSaveFile::~SafeSaveFile()
{
    if (m_state == State::writing)
        Abort();
}

void SafeSaveFile::RequireWriting() const
{
    if (m_state != State::writing)
        throw FileException(FileException::invalidFile, m_targetPath, EBADF);
}

template <typename Op>
auto SafeSaveFile::Guarded(Op&& op, bool changesContent) -> decltype(op())
{
    RequireWriting();
    try {
        return op();
    } catch (const FileException& e) {
        // The user knows the target, not our temporary name.
        FileException reported(e.m_cause, m_targetPath, e.m_lOsError);
        if (changesContent)
            m_contentFailure = reported;
        throw reported;
    }
}

size_t SafeSaveFile::Read(void* buffer, size_t count)
{
    return Guarded([&] { return m_file.Read(buffer, count); }, false);
}

void SafeSaveFile::Write(const void* buffer, size_t count)
{
    Guarded([&] { m_file.Write(buffer, count); }, true);
}

uint64_t SafeSaveFile::Seek(int64_t offset, SeekOrigin origin)
{
    return Guarded([&] { return m_file.Seek(offset, origin); }, false);
}

uint64_t SafeSaveFile::GetPosition() const
{
    RequireWriting();
    try {
        return m_file.GetPosition();
    } catch (const FileException& e) {
        throw FileException(e.m_cause, m_targetPath, e.m_lOsError);
    }
}

uint64_t SafeSaveFile::GetLength() const
{
    RequireWriting();
    try {
        return m_file.GetLength();
    } catch (const FileException& e) {
        throw FileException(e.m_cause, m_targetPath, e.m_lOsError);
    }
}

void SafeSaveFile::SetLength(uint64_t length)
{
    Guarded([&] { m_file.SetLength(length); }, true);
}

void SafeSaveFile::Flush()
{
    Guarded([&] { m_file.Flush(); }, true);
}

void SafeSaveFile::Close()
{
    if (m_state == State::writing)
        Commit();
}

void SafeSaveFile::ApplyTargetAttributes()
{
    const int fd = m_file.Descriptor();
    if (!m_targetExists) {
        const mode_t umask = m_batch ? m_batch->Umask() : CurrentUmask();
        if (::fchmod(fd, kNewTargetMode & ~umask) != 0)
            throw FileException::FromErrno(errno, m_tempPath);
        return;
    }
    // Owner and group as before where we may set them (a root save of another user's
    // file, or a group we belong to); otherwise the file becomes ours, as any
    // program's rewrite would make it.
    bool sameOwner = m_targetUid == ::geteuid() && m_targetGid == ::getegid();
    if (!sameOwner) {
        if (::fchown(fd, m_targetUid, m_targetGid) == 0)
            sameOwner = true;
        else
            ::fchown(fd, uid_t(-1), m_targetGid);
    }
    // The permission bits as before. Set-id bits are kept only when the owner was
    // kept too: they must never end up on a file of a different owner.
    const mode_t keep = sameOwner ? 07777 : 0777;
    if (::fchmod(fd, m_targetMode & keep) != 0)
        throw FileException::FromErrno(errno, m_tempPath);
    CopyExtendedAttributes(m_resolvedNative, fd);
}

void SafeSaveFile::Commit()
{
    RequireWriting();
    if (m_contentFailure) {
        // Part of the content never reached the temporary file: it must not replace
        // the target.
        const FileException failure = *m_contentFailure;
        Abort();
        throw failure;
    }
    try {
        ApplyTargetAttributes();
        if (!m_batch)
            m_file.Flush();   // the bytes are on the disk before the name points at them
        m_file.Close();
    } catch (const FileException& e) {
        const FileException reported(e.m_cause, m_targetPath, e.m_lOsError);
        Abort();
        throw reported;
    }
    if (::rename(m_tempNative.constData(), m_resolvedNative.constData()) != 0) {
        // The temporary file is now the only complete copy of the new content: keep
        // it and leave its path for the message.
        const int err = errno;
        m_state = State::renameFailed;
        ReleaseLock();
        throw FileException::FromErrno(err, m_targetPath);
    }
    m_state = State::committed;
    m_tempPath.clear();
    m_tempNative.clear();
    ReleaseLock();
    if (m_batch)
        m_batch->Committed();
    else
        SyncFolder(FolderOf(m_resolvedNative));
}

void SafeSaveFile::Abort() noexcept
{
    if (m_state != State::writing)
        return;
    m_state = State::aborted;
    try {
        m_file.Close();
    } catch (...) {
        // The content is being thrown away; a close error changes nothing.
    }
    RemoveTemp();
}

void SafeSaveFile::RemoveTemp() noexcept
{
    if (!m_tempNative.isEmpty())
        ::unlink(m_tempNative.constData());
    m_tempPath.clear();
    m_tempNative.clear();
    ReleaseLock();
}

void SafeSaveFile::ReleaseLock() noexcept
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

int SafeSaveFile::RemoveAbandonedTemps(const QString& targetPath) noexcept
{
    QByteArray resolved;
    try {
        resolved = ResolveLinks(QFile::encodeName(targetPath), targetPath);
    } catch (const FileException&) {
        return 0;
    }
    const QByteArray folder = FolderOf(resolved);
    const QByteArray prefix = TempPrefixFor(ShortenName(NameOf(resolved)));
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return 0;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + kTempRandomDigits + kTempSuffix.size() || !name.startsWith(prefix)
            || !name.endsWith(kTempSuffix))
            continue;
        const QByteArray digits = name.mid(prefix.size(), kTempRandomDigits);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)) != 0; }))
            names.push_back(name);
    }
    int removed = 0;
    for (const QByteArray& name : names) {
        // Only a regular file of this user, opened without following a link or
        // waiting, and only when no writer holds it.
        struct stat named {};
        if (::fstatat(dirfd(dir), name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
            || named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(dirfd(dir), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirfd(dir), name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

// ---- SafeSaveBatch ----

SafeSaveBatch::~SafeSaveBatch()
{
    for (const FileSystem& fs : m_fileSystems)
        ::close(fs.fd);
}

bool SafeSaveBatch::Enlist(const QByteArray& folder)
{
    if (m_unflushable.count(folder) != 0)
        return false;
    if (!m_folders.insert(folder).second)
        return true;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        m_folders.erase(folder);
        m_unflushable.insert(folder);
        return false;
    }
    for (const FileSystem& fs : m_fileSystems) {
        if (fs.device == st.st_dev) {
            ::close(fd);
            return true;
        }
    }
    m_fileSystems.push_back({st.st_dev, fd, QFile::decodeName(folder)});
    return true;
}

mode_t SafeSaveBatch::Umask()
{
    if (!m_umask)
        m_umask = CurrentUmask();
    return *m_umask;
}

void SafeSaveBatch::WriteFile(const QString& path, const void* bytes, size_t count)
{
    SafeSaveFile out(path, *this);
    out.Write(bytes, count);
    out.Commit();
}

void SafeSaveBatch::Finish()
{
    std::optional<FileException> failure;
    for (const FileSystem& fs : m_fileSystems) {
        int rc;
        do {
            rc = SyncFileSystemOf(fs.fd);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 && !failure)
            failure = FileException::FromErrno(errno, fs.folder);
    }
    if (failure)
        throw *failure;
}

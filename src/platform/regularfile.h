#pragma once
// The one way a path that came from a user or from a file is opened: fonts,
// pictures, vector and CSV files, lists, guide and preview files, macros, the tool
// list, gaiji links, reports and logs in the user's folders, plug-ins and settings
// files, the tools' inputs. A named pipe put in a file's place stops whoever opens
// it until some other program writes to it (for ever when none does), a socket or
// a device is no file at all, and a link to nothing names no file either. What
// stands at the path is looked at before anything is opened, the open itself never
// waits, and what was opened is looked at again (the path may have been replaced
// meanwhile): only a regular file is kept, and anything else is refused with what
// it is.
//
// Header-only, so that the filter plug-ins, which see nothing of the program but a
// few headers, open their settings files the same way.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What stands at a path where a file was expected.
enum class KvFileType {
    regularFile,
    missing,        // nothing (or a path through something that is no folder)
    folder,
    namedPipe,
    socket,
    device,         // a character or block device
    danglingLink,   // a symbolic link to nothing
    symbolicLink,   // a link, where links were not to be followed
    other,          // anything else, or what the system would not let us look at
};

namespace kvregularfile {

inline KvFileType TypeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return KvFileType::regularFile;
    if (S_ISDIR(mode))
        return KvFileType::folder;
    if (S_ISFIFO(mode))
        return KvFileType::namedPipe;
    if (S_ISSOCK(mode))
        return KvFileType::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return KvFileType::device;
    if (S_ISLNK(mode))
        return KvFileType::symbolicLink;
    return KvFileType::other;
}

// What stands at a path, by stat (or lstat), and the errno an open refuses it with:
// the system's own when it cannot look (a path too long, a folder not searchable).
struct Look {
    KvFileType type;
    int err;
};

inline Look LookAt(const QByteArray& path, bool followLinks)
{
    if (path.isEmpty())
        return {KvFileType::missing, ENOENT};
    struct stat st {};
    if ((followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) == 0) {
        const KvFileType type = TypeOfMode(st.st_mode);
        switch (type) {
        case KvFileType::regularFile: return {type, 0};
        case KvFileType::folder: return {type, EISDIR};
        case KvFileType::symbolicLink: return {type, ELOOP};
        default: return {type, EACCES};
        }
    }
    const int err = errno;
    if (err != ENOENT)
        return {err == ENOTDIR ? KvFileType::missing : KvFileType::other, err};
    if (followLinks && ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return {KvFileType::danglingLink, ENOENT};
    return {KvFileType::missing, ENOENT};
}

} // namespace kvregularfile

// What a refusal says of the thing found, in a few words ("a named pipe").
inline const char* FileTypeWords(KvFileType type)
{
    switch (type) {
    case KvFileType::regularFile: return "a file";
    case KvFileType::missing: return "nothing";
    case KvFileType::folder: return "a folder";
    case KvFileType::namedPipe: return "a named pipe";
    case KvFileType::socket: return "a socket";
    case KvFileType::device: return "a device";
    case KvFileType::danglingLink: return "a link to nothing";
    case KvFileType::symbolicLink: return "a symbolic link";
    case KvFileType::other: return "no file";
    }
    return "no file";
}

// What stands at the path, looked at without opening it; links are followed unless
// followLinks is false.
inline KvFileType FileTypeAt(const QString& path, bool followLinks = true)
{
    return kvregularfile::LookAt(QFile::encodeName(path), followLinks).type;
}

// Opens the path with the open(2) flags. Links are followed unless the flags hold
// O_NOFOLLOW; with O_CREAT a missing file is created, but never through a link to
// nothing (that would create its target elsewhere).
// Returns a descriptor of a regular file (close-on-exec; reads and writes wait as
// usual); otherwise -1 with errno set: ENOENT nothing there or a link to nothing,
// EISDIR a folder, ELOOP a link refused by O_NOFOLLOW, EACCES a pipe, socket, device
// or anything else that is no file, or the system's own errno for a regular file it
// will not open. found, when given, receives what stands there.
inline int OpenRegularFile(const QByteArray& nativePath, int flags, unsigned mode = 0600,
                           KvFileType* found = nullptr)
{
    using kvregularfile::Look;
    const bool followLinks = (flags & O_NOFOLLOW) == 0;
    const auto refuse = [found](const Look& look) {
        if (found)
            *found = look.type;
        errno = look.err;
        return -1;
    };
    // Look first: a pipe, socket or device is never opened at all (even opening a
    // pipe's reading end without waiting lets a writer waiting on it go on).
    Look before = kvregularfile::LookAt(nativePath, followLinks);
    int fd = -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool create = (flags & O_CREAT) != 0 && before.type == KvFileType::missing && before.err == ENOENT;
        if (before.type != KvFileType::regularFile && !create)
            return refuse(before);
        // Where nothing stood, the file is made right there: O_EXCL does not follow a
        // link put in its place meanwhile. Should a file have come meanwhile, it is
        // looked at again, once.
        const int openFlags = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_EXCL : 0);
        do {
            fd = ::open(nativePath.constData(), openFlags, mode_t(mode));
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST || !create || (flags & O_EXCL) != 0 || attempt == 1)
            break;
        before = kvregularfile::LookAt(nativePath, followLinks);
    }
    if (fd < 0) {
        const int err = errno;
        // Replaced meanwhile (ENXIO: a pipe without a reader, or a socket): say what
        // stands there now; a regular file the system refuses keeps its errno.
        const Look now = kvregularfile::LookAt(nativePath, followLinks);
        if (now.type != KvFileType::regularFile && now.type != KvFileType::missing)
            return refuse(now);
        return refuse({now.type, err == ENXIO ? EACCES : err});
    }
    struct stat st {};
    const KvFileType opened = ::fstat(fd, &st) == 0 ? kvregularfile::TypeOfMode(st.st_mode) : KvFileType::other;
    if (opened != KvFileType::regularFile) {
        ::close(fd);
        return refuse({opened, opened == KvFileType::folder ? EISDIR : EACCES});
    }
    if (found)
        *found = opened;
    // A regular file never waits; the flag goes so that it reads and writes as usual.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// The same for a QFile, by its file name, in the mode given (ReadOnly, or WriteOnly
// and ReadWrite with Append, Truncate or NewOnly, creating the file unless
// ExistingOnly is given): false, with nothing open, when the file cannot be opened or
// is no regular file. Once open, the QFile holds the descriptor and answers no file
// name (callers that need the name keep it).
inline bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                            KvFileType* found = nullptr)
{
    int flags = O_RDONLY;
    if (mode & QIODevice::WriteOnly) {
        flags = (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
        if (!(mode & QIODevice::ExistingOnly))
            flags |= O_CREAT;
        if (mode & QIODevice::NewOnly)
            flags |= O_EXCL;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
        else if ((mode & QIODevice::Truncate) || !(mode & QIODevice::ReadOnly))
            flags |= O_TRUNC;
    }
    const int fd = OpenRegularFile(QFile::encodeName(file.fileName()), flags, 0666, found);
    if (fd < 0)
        return false;
    if (!file.open(fd, mode & ~(QIODevice::ExistingOnly | QIODevice::NewOnly), QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Reading only: the open most callers want.
inline bool OpenRegularFileForReading(QFile& file, KvFileType* found = nullptr)
{
    return OpenRegularFile(file, QIODevice::ReadOnly, found);
}

// The whole of a small file of settings or a list (a plug-in's settings, the tool
// list): false, with nothing read, when it cannot be opened as a regular file or
// holds more than maxBytes, which is told from its size before anything is read.
inline bool ReadRegularFileWithin(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile file(path);
    if (path.isEmpty() || !OpenRegularFileForReading(file) || file.size() > maxBytes)
        return false;
    bytes = file.read(maxBytes);
    return file.error() == QFileDevice::NoError;
}

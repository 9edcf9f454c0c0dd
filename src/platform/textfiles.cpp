/*
 * Appends to a file through one open, one run of writes and one close, where the first errno met
 * decides the outcome. AppendTextToFile converts its text to bytes and hands them to
 * AppendBytesToFile, which returns failures as a value; only the text function turns them into
 * exceptions.
 */
#include "platform/textfiles.h"

#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

bool WriteAllBytes(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;   // no progress: never loop on it
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

KvAppendResult AppendBytesToFile(const QString& path, const QByteArray& bytes)
{
    KvFileType found = KvFileType::missing;
    const int fd = OpenRegularFile(QFile::encodeName(path), O_RDWR | O_APPEND, 0600, &found);
    if (fd < 0)
        return {false, errno, found};
    KvAppendResult result {true, 0};
    // A failed write still goes on to the close, so the descriptor is released, and its errno is
    // kept over one from the close.
    if (!WriteAllBytes(fd, bytes.constData(), bytes.size()))
        result.err = errno;
    // A late write error (a network file system's) comes with the close.
    if (::close(fd) != 0 && result.err == 0)
        result.err = errno;
    return result;
}

bool AppendTextToFile(const QString& path, const QString& text)
{
    QString crlf = text;
    // Pairs become LF first; otherwise an existing CR LF would end up as CR CR LF.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    const KvAppendResult result = AppendBytesToFile(path, UnicodeToCp932(crlf).bytes);
    if (result.err != 0)
        throw result.opened ? FileException::FromErrno(result.err, path) : OpenRefusal(result.err, result.found, path);
    return true;
}

#include "platform/textfiles.h"

#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool AppendTextToFile(const QString& path, const QString& text)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = OpenRegularFile(name, O_RDWR | O_APPEND);
    if (fd < 0)
        throw FileException::FromErrno(errno, path);
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = UnicodeToCp932(crlf).bytes;
    const bool written = WriteAll(fd, bytes.constData(), bytes.size());
    const int writeError = errno;
    ::close(fd);
    if (!written)
        throw FileException::FromErrno(writeError, path);
    return true;
}

#include "document/filecheckreport.h"

#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that a check of a big font writes in a few hundred calls.
constexpr qsizetype kReportFlushBytes = 64 * 1024;

} // namespace

void KvCheckExtremes::Take(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    xMin = std::min(xMin, left);
    yMin = std::min(yMin, bottom);
    xMax = std::max(xMax, right);
    yMax = std::max(yMax, top);
}

bool KvCheckExtremes::AllSet() const
{
    return xMin != std::numeric_limits<int32_t>::max() && yMin != std::numeric_limits<int32_t>::max()
           && xMax != std::numeric_limits<int32_t>::min() && yMax != std::numeric_limits<int32_t>::min();
}

KvCheckReport::~KvCheckReport()
{
    if (m_fd < 0)
        return;
    try {
        Flush();
    } catch (...) {
    }
    ::close(m_fd);
}

void KvCheckReport::Create(const QString& path)
{
    // Only a regular file is a report: a pipe planted under the name is refused
    // without waiting for a reader, a link is not followed.
    const int fd = OpenRegularFile(QFile::encodeName(path), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0)
        throw FileException::FromErrno(errno == ELOOP ? EACCES : errno, path);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_path = path;
    m_pending.clear();
}

void KvCheckReport::Append(const QString& text)
{
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    m_pending += UnicodeToCp932(crlf).bytes;
    if (m_pending.size() >= kReportFlushBytes)
        Flush();
}

void KvCheckReport::Flush()
{
    if (m_fd < 0) {
        m_pending.clear();
        return;
    }
    const char* data = m_pending.constData();
    qsizetype left = m_pending.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            m_pending.clear();
            throw FileException::FromErrno(err, m_path);
        }
        data += n;
        left -= n;
    }
    m_pending.clear();
}

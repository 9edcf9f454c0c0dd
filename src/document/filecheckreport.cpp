#include "document/filecheckreport.h"

#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <utility>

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

KvCheckReport::KvCheckReport() = default;

// Unfinished, the temporary file goes and the earlier report stays.
KvCheckReport::~KvCheckReport() = default;

void KvCheckReport::Create(const QString& path)
{
    // The report replaces only a regular file of its own name; a link is not followed.
    if (FileTypeAt(path, false) == KvFileType::symbolicLink)
        throw FileException::FromErrno(EACCES, path);
    m_out = std::make_unique<SafeSaveFile>(path);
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
    const QByteArray bytes = std::exchange(m_pending, {});
    if (m_out && !bytes.isEmpty())
        m_out->Write(bytes.constData(), size_t(bytes.size()));
}

void KvCheckReport::Finish()
{
    Flush();
    if (m_out)
        m_out->Commit();
}

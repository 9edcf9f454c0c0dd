/*
 * Builds the file and font-format exceptions. FromErrno maps an errno value to a cause code and
 * keeps the raw value beside it, while WithCauseText takes the cause from its caller and adds
 * words of its own. Those words go only into m_strCauseText, so what() still gives just the cause
 * number and the file name.
 */
#include "platform/exceptions.h"

#include <cerrno>
#include <cstring>

FileException::FileException(int cause, QString fileName, int osError)
    : KvException(QStringLiteral("file error %1 on %2").arg(cause).arg(fileName)),
      m_cause(cause),
      m_strFileName(std::move(fileName)),
      m_lOsError(osError)
{
}

int FileException::CauseFromErrno(int err)
{
    // Several errno values share a cause, so the mapping cannot be reversed: ENOSPC and EDQUOT
    // both give diskFull (13), and only m_lOsError still tells them apart.
    switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

FileException FileException::FromErrno(int err, const QString& fileName)
{
    return FileException(CauseFromErrno(err), fileName, err);
}

FileException FileException::WithCauseText(int cause, const QString& fileName, QString causeText, int osError)
{
    FileException e(cause, fileName, osError);
    e.m_strCauseText = std::move(causeText);
    return e;
}

// The base is initialised before the members, so the message is built from tag before tag is moved
// into m_tag.
FontFormatError::FontFormatError(QString tag, size_t offset, const QString& what)
    : KvException(tag.isEmpty() ? QStringLiteral("%1 (offset %2)").arg(what).arg(offset)
                                : QStringLiteral("%1: %2 (offset %3)").arg(tag, what).arg(offset)),
      m_tag(std::move(tag)),
      m_offset(offset)
{
}

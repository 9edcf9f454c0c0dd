#include "platform/fileerrors.h"

#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/stringtable.h"

namespace {

// String ids of the file-error texts.
constexpr int kIdsCauseFirst = 10001;       // cause 2 (file not found); causes 2..14 follow in order
constexpr int kIdsCauseNone = 10014;        // cause 0
constexpr int kIdsCauseGeneric = 10015;     // cause 1 and every unknown code
constexpr int kIdsFileOpenFailed = 10016;
constexpr int kIdsFileWriteFailed = 10017;
constexpr int kIdsFileReadFailed = 10018;
constexpr int kIdsFileAccessFailed = 10019;

QString FileErrorText(int id, const FileException& e)
{
    return KvFormatString(id, e.m_strFileName, FileErrorCauseText(e.m_cause));
}

void ShowFileError(int id, const FileException& e)
{
    CurrentHost().MessageBox(FileErrorText(id, e), KvHost::Buttons::Ok, KvHost::Icon::Error);
}

} // namespace

QString FileErrorCauseText(int cause)
{
    if (cause == FileException::none)
        return KvLoadString(kIdsCauseNone);
    if (cause >= FileException::fileNotFound && cause <= FileException::endOfFile)
        return KvLoadString(kIdsCauseFirst + (cause - FileException::fileNotFound));
    return KvLoadString(kIdsCauseGeneric);
}

void ReportFileOpenError(const FileException& e)
{
    ShowFileError(kIdsFileOpenFailed, e);
}

void ReportFileWriteError(const FileException& e)
{
    ShowFileError(kIdsFileWriteFailed, e);
}

void ReportFileReadError(const FileException& e)
{
    ShowFileError(kIdsFileReadFailed, e);
}

void ReportFileAccessError(const FileException& e)
{
    ShowFileError(kIdsFileAccessFailed, e);
}

QString FormatFileReadErrorText(const FileException& e)
{
    return FileErrorText(kIdsFileReadFailed, e);
}

/*
 * Turns a FileException into Japanese text and shows it in an error box on the current host. Each
 * report function picks the string id of its sentence; FileErrorText fills in the file name and
 * the cause, which is the exception's own words if it has any and otherwise the string for its
 * cause code. OpenRefusal supplies such words when the thing found at the path explains the
 * failure better than errno does.
 */
#include "platform/fileerrors.h"

#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/stringtable.h"

namespace {

// String ids of the file-error texts.
constexpr int kIdsCauseFirst = 10001;       // cause 2 (file not found); causes 2..14 follow in order
// Causes 0 and 1 lie after the run of named causes, which ends at 10013 (cause 14), so neither can
// be reached by the offset from kIdsCauseFirst.
constexpr int kIdsCauseNone = 10014;        // cause 0
constexpr int kIdsCauseGeneric = 10015;     // cause 1 and every unknown code
constexpr int kIdsFileOpenFailed = 10016;
constexpr int kIdsFileWriteFailed = 10017;
constexpr int kIdsFileReadFailed = 10018;
constexpr int kIdsFileAccessFailed = 10019;

QString FileErrorText(int id, const FileException& e)
{
    return KvFormatString(id, e.m_strFileName, FileErrorCauseText(e));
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
    // The ids must stay in the order of the Cause enum: diskFull is 13, so it loads 10001 + (13 -
    // 2) = 10012. Cause 1, negative codes and codes above 14 fall through to the generic text.
    if (cause >= FileException::fileNotFound && cause <= FileException::endOfFile)
        return KvLoadString(kIdsCauseFirst + (cause - FileException::fileNotFound));
    return KvLoadString(kIdsCauseGeneric);
}

QString FileTypeCauseText(KvFileType type)
{
    switch (type) {
    case KvFileType::folder: return QStringLiteral("ファイルではなくフォルダです。");
    case KvFileType::namedPipe: return QStringLiteral("ファイルではなく名前付きパイプです。");
    case KvFileType::socket: return QStringLiteral("ファイルではなくソケットです。");
    case KvFileType::device: return QStringLiteral("ファイルではなくデバイスです。");
    case KvFileType::danglingLink: return QStringLiteral("リンク先のファイルがありません。");
    case KvFileType::symbolicLink: return QStringLiteral("ファイルではなくシンボリック リンクです。");
    case KvFileType::regularFile:
    case KvFileType::missing:
    case KvFileType::other: break;
    }
    // An empty result means the type explains nothing, and FileErrorCauseText then falls back on
    // the text of the cause code.
    return {};
}

QString FileTooLargeCauseText(uint64_t maxBytes)
{
    // The shift divides by 1048576 and drops the remainder: 67108864 bytes shows as 64, and a
    // limit below 1048576 would show as 0.
    return QStringLiteral("ファイルが大きすぎます（%1 MBまで）。").arg(qulonglong(maxBytes >> 20));
}

FileException OpenRefusal(int err, KvFileType found, const QString& fileName)
{
    FileException e = FileException::FromErrno(err, fileName);
    // The cause code still comes from errno: a folder refused with EISDIR keeps accessDenied in
    // m_cause, but the box says it is a folder.
    e.m_strCauseText = FileTypeCauseText(found);
    return e;
}

QString FileErrorCauseText(const FileException& e)
{
    return e.m_strCauseText.isEmpty() ? FileErrorCauseText(e.m_cause) : e.m_strCauseText;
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

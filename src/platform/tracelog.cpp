#include "platform/tracelog.h"

#include "platform/apppaths.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/surrogates.h"
#include "platform/textfiles.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdarg>

namespace {

// The log's formatting buffer holds 512 characters with the terminator; longer
// texts are cut.
constexpr qsizetype kLogBufferChars = 511;

// Says once per run that the log could not be written, from the user-interface
// thread's event loop: a trace line may come from any thread and from the middle of
// any operation.
void TellLogWriteFailed(const QString& path, int err)
{
    static std::atomic<bool> told {false};
    if (told.exchange(true))
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [path, err] { ReportFileWriteError(FileException::FromErrno(err, path)); }, Qt::QueuedConnection);
    }
}

// Appends text to the log file when logging is on; the file is opened only then,
// and never created. A log that cannot be opened takes nothing and says nothing (it
// was said at the start); one that cannot be written is said.
void AppendToLog(const QString& text)
{
    if (!KvAppPaths::LoggingOn())
        return;
    const QString path = KvAppPaths::LogPath();
    if (path.isEmpty())
        return;
    const KvAppendResult result = AppendBytesToFile(path, text.toUtf8());
    if (result.opened && result.err != 0)
        TellLogWriteFailed(path, result.err);
}

} // namespace

void WriteTraceLog(const char* sourceFile, int line, const QString& message, const char* function)
{
    if (!KvAppPaths::LoggingOn())
        return;
    // One pass, so a '%' in the file name is never taken for a placeholder.
    QString text = QStringLiteral("ファイル：%1 行：%2 ")
                       .arg(QString::fromUtf8(sourceFile ? sourceFile : ""), QString::number(line));
    if (function)
        text += QString::fromUtf8(function) + QStringLiteral("() ");
    text += message;
    text += u'\n';
    AppendToLog(text);
}

void WriteLogFormat(const char* format, ...)
{
    if (!KvAppPaths::LoggingOn())
        return;
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    AppendToLog(CutWithoutSplittingPair(text, kLogBufferChars));
}

#include "platform/tracelog.h"

#include "platform/apppaths.h"
#include "platform/regularfile.h"
#include "platform/surrogates.h"

#include <QFile>

#include <cstdarg>

namespace {

// The log's formatting buffer holds 512 characters with the terminator; longer
// texts are cut.
constexpr qsizetype kLogBufferChars = 511;

// Appends text to the log file when logging is on; the file is opened only then,
// and never created.
void AppendToLog(const QString& text)
{
    if (!KvAppPaths::LoggingOn())
        return;
    const QString path = KvAppPaths::LogPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!OpenRegularFile(file, QIODevice::ReadWrite | QIODevice::Append | QIODevice::ExistingOnly))
        return;
    file.write(text.toUtf8());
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

/*
 * Turns string ids, errno values and printf formats into finished texts and hands each one to the
 * current host as a box with an OK button.
 */
#include "platform/messages.h"

#include "platform/host.h"
#include "platform/stringtable.h"
#include "platform/surrogates.h"

#include <cstdarg>

namespace {

// The message box's formatting buffer holds 512 characters with the terminator; longer
// texts are cut.
constexpr qsizetype kMessageBufferChars = 511;

} // namespace

void ShowErrorMessage(int id)
{
    CurrentHost().MessageBox(KvLoadString(id), KvHost::Buttons::Ok, KvHost::Icon::Error);
}

void ShowSystemErrorMessage(const QString& prefix, int errorCode)
{
    CurrentHost().MessageBox(prefix + FormatSystemErrorText(errorCode), KvHost::Buttons::Ok, KvHost::Icon::Error);
}

QString FormatSystemErrorText(int errorCode)
{
    // Qt takes -1 as a request for the current errno, not as a code of its own.
    return qt_error_string(errorCode);
}

int MessageBoxFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    // text already holds the expanded arguments, so the list can end before the box opens.
    va_end(args);
    return CurrentHost().MessageBox(CutWithoutSplittingPair(text, kMessageBufferChars), KvHost::Buttons::Ok, KvHost::Icon::None);
}

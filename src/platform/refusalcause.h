#pragma once
// A refusal's message with its cause on a line of its own, as the file-error boxes
// give it ("ファイル%1のオープンに失敗しました。\n原因：%2"): "message\n原因：cause".

#include <QString>

inline QString MessageWithCause(const QString& message, const QString& cause)
{
    return message + QStringLiteral("\n原因：") + cause;
}

// The message of an import that read nothing it could take (a drawing, a metafile,
// a point list), and the same with its cause.
inline constexpr const char* kImportReadFailedMessage = "ファイルの読み込みに失敗しました。";
inline QString ImportReadFailedMessage(const QString& cause)
{
    return MessageWithCause(QString::fromUtf8(kImportReadFailedMessage), cause);
}

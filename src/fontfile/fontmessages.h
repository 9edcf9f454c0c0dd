#pragma once
// The messages with which reading a font refuses a file or reports a failed read,
// and the one for a failure nothing can go on from (reading or saving). They are
// shown exactly as written here.

#include <QString>

namespace fontmsg {

// A read that got part of an item.
inline QString ReadError() { return QStringLiteral("リードエラーが発生しました"); }

// The file does not begin with a TrueType signature.
inline QString NotTrueType() { return QStringLiteral("TrueType フォントではありません。"); }
// The same, while gaiji (end-user-defined characters) are being edited: the file
// begins with "OTTO", or with anything else.
inline QString GaijiIsPostScript()
{
    return QStringLiteral("OpenType 形式（PostScriptフォーマット）の外字ファイルです。\nPellane をご利用ください。");
}
inline QString GaijiNotTrueType() { return QStringLiteral("TrueType 形式の外字ファイルではありません。"); }
// No glyf table but a CFF table.
inline QString PostScriptOpenType()
{
    return QStringLiteral("TrueTypeフォントではなく、PostScriptフォーマットのOpenTypeフォントです。");
}
// A table outside the file, or a table whose contents do not fit in it.
inline QString FileMayBeBroken() { return QStringLiteral("ファイルが壊れている可能性があります。"); }
// No hmtx table.
inline QString NotValidFontFile() { return QStringLiteral("有効なフォント ファイルではありません。"); }
// A font the program cannot edit without losing part of it.
inline QString UnsupportedFormat() { return QStringLiteral("このファイル形式には対応していません。"); }

// A failure the operation cannot go on from (memory or an inconsistent font).
inline QString Fatal() { return QStringLiteral("継続できないエラーが発生しました。"); }

} // namespace fontmsg

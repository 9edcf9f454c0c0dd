#pragma once
// The windows draw their texts in the Windows faces their layouts were designed with
// ("ＭＳ ゴシック" for the rulers, the point table and the labels, "ＭＳ Ｐゴシック",
// "ＭＳ 明朝"), which no Linux machine has. Without a substitute fontconfig answers
// with whatever face it likes best, often a Latin one without kana, so each of those
// names is given the Japanese faces of the same kind (fixed or proportional pitch,
// gothic or mincho) that Debian packages, in order of preference.

#include <QFont>

class QString;

// Registers the substitutes with Qt's font matching; call once, after the
// application object is made and before any window. The interface font becomes the
// face the desktop's family resolves to followed by the Japanese faces (see there).
void SubstituteWindowsFaces();

// A font of a Windows face ("ＭＳ ゴシック"): it names the installed faces that stand in
// for it, best first, so that Qt takes the first at once. A font that names the
// Windows face itself gets the same faces through the substitutes, but only after
// Qt has asked the font configuration for the fallbacks of a name no font has, for
// each writing system it draws. The Windows name alone when none of its faces is
// installed or the substitutes are not registered yet.
QFont WindowsFaceFont(const QString& windowsName);

#pragma once
// The windows draw their texts in the Windows faces their layouts were designed with
// ("ＭＳ ゴシック" for the rulers, the point table and the labels, "ＭＳ Ｐゴシック",
// "ＭＳ 明朝"), which no Linux machine has. Without a substitute fontconfig answers
// with whatever face it likes best, often a Latin one without kana, so each of those
// names is given the Japanese faces of the same kind (fixed or proportional pitch,
// gothic or mincho) that Debian packages, in order of preference.

// Registers the substitutes with Qt's font matching; call once, after the
// application object is made and before any window.
void SubstituteWindowsFaces();

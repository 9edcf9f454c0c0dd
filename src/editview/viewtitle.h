#pragma once
// The texts the edit view puts around itself for its character: the child frame's
// title and the four fields of the code bar (character, Shift-JIS, JIS, Unicode).

#include <QString>

class CKanvelDoc;
class CCharData;

struct KvViewTitleTexts {
    QString title;        // "%s (U+%04X)" or "%s (U+%X U+%X)", with " - 縦" for a vertical form
    QString character;    // code-bar field 1003 (a lone "&" doubled, for a label that reads mnemonics)
    QString shiftJis;     // field 1004: "%X", empty for 0
    QString jis;          // field 1005: "%X", empty for 0
    QString unicode;      // field 1006: "%04X", "%X %X" with a selector, empty for 0
};

KvViewTitleTexts MakeViewTitleTexts(const CKanvelDoc& doc, const CCharData& character);

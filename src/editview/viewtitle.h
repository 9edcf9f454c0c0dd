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
    // A private-use character: no face but the document's own shows it, so the code
    // bar draws the document's glyph and the title (drawn by others) names the code
    // alone, as "(U+E000)". character still holds it, for copying.
    bool drawnFromDocument = false;
};

KvViewTitleTexts MakeViewTitleTexts(const CKanvelDoc& doc, const CCharData& character);

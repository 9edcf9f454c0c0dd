#pragma once
// The character table's input without a widget: the corner of a cell that asks for
// the variation sequences, the texts a copied character or sequence puts on the
// clipboard, and the commands of the table's menus.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class CKanvelDoc;
class QMimeData;

// Controls of the table (its menus' commands are in framework/commandids.h).
namespace kvtable {
inline constexpr int kIdSettings = 1253;           // "設定..."
inline constexpr int kIdAnotherWnd = 1254;         // "別ｳｨﾝﾄﾞｳ"
inline constexpr int kIdSample = 1256;             // "ｻﾝﾌﾟﾙを表示"
inline constexpr int kIdWindowMenu = 1371;         // the window menu button
// The help context of the main menu command that shows the table.
inline constexpr int kHelpContext = 0x1807C;
} // namespace kvtable

// The variation mark's area of a cell: the pentagon on its bottom left corner, 10
// pixels (at 96 dpi) wide and high, cut at the corner opposite the cell's corner.
// rowBottom is the y just below the row.
bool InVariationMarkArea(QPoint p, int cellLeft, int rowBottom);

// The face name as RTF text: \ { } escaped, bytes beyond ASCII written \'hh in the
// program's ANSI code page (a crafted font name can then add no RTF control words).
QByteArray RtfFaceName(const QString& faceName);
// Each UTF-16 unit of the text as \uN? with N the signed 16-bit value RTF defines.
QByteArray RtfUnicodeUnits(QStringView text);
// "{\rtf1\ansi{\fonttbl{\f0\fcharsetC <face>;}}\f0<body>}" with C 0 for a Western
// font kind, 2 for a symbol font, 128 otherwise.
QByteArray BuildCharRtf(int32_t fontKind, const QString& faceName, const QByteArray& body);

// What copying one character of the table puts on the clipboard as text.
struct KvCharCopyText {
    QByteArray rtf;        // empty: none
    QByteArray shiftJis;   // the Shift-JIS bytes, lead byte first; empty: none
    QString unicode;       // the code point and its selector in UTF-16; empty: none
};
// The outline block ("KanvelFormat") of a character of the table: the outline of its
// edit window when one shows it, else the glyph as the file holds it, every contour
// whole. Empty for a character without an outline or a file that cannot be read.
struct KvTableCell;
QByteArray CharOutlineBlock(CKanvelDoc& doc, const KvTableCell& cell, bool vertical);

// The texts of a character of the table (code in codeKind, selector 0 for none).
// withRtf: the RTF names the font, which other programs only have when it is installed.
KvCharCopyText BuildCharCopyText(const CKanvelDoc& doc, uint32_t code, uint32_t selector, int32_t codeKind,
                                 bool withRtf);
// The face name the copied RTF names: the English face for Western and symbol fonts,
// the Japanese one otherwise (each falls back to the other).
QString RtfFaceNameOf(const CKanvelDoc& doc);

// The variation sequences as text: the base and each selector after one another.
QString VariationSequencesText(uint32_t base, const std::vector<uint32_t>& selectors);

// The clipboard data: Unicode text, the Shift-JIS bytes and the RTF under the names
// other programs know them by.
QMimeData* MakeCopyMimeData(const KvCharCopyText& text);

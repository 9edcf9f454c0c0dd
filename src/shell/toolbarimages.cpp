/*
 * Draws the pictures of commands with strokes and shapes on a square of 16 units and serves them
 * as icons. ToolbarIcon wraps an engine that draws nothing until Qt asks for an image; it then
 * picks one of four edges, has DrawToolbarImage paint it and keeps the result. DrawToolbarImage
 * takes the first source that fits: a lettered tile for an id that Known does not accept, the
 * picture from the tool or palette table, or the case in Draw. The list in Known and the cases in
 * Draw name the same ids, so a new picture needs an entry in both.
 */
#include "shell/toolbarimages.h"

#include "editview/tooltable.h"
#include "framework/commandids.h"
#include "framework/iconpen.h"
#include "platform/stringtable.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using namespace kvcmd;

using namespace kvicon;
using Pen = KvIconPen;

void Page(Pen& d)
{
    // Coordinates here and in the other shapes are units of the 16 by 16 square, whatever the
    // pixel size. The slanted edge from (10, 1.5) to (13, 4.5) and the two lines below form the
    // folded corner.
    d.Poly({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}}, kInk, kPaper);
    d.Line(10, 1.5, 10, 4.5, kInk, 0.8);
    d.Line(10, 4.5, 13, 4.5, kInk, 0.8);
}

void Folder(Pen& d)
{
    d.Poly({{1.5, 4}, {6, 4}, {7.5, 5.5}, {13.5, 5.5}, {13.5, 13.5}, {1.5, 13.5}}, kInk, kYellow);
    d.Poly({{3, 7.5}, {15, 7.5}, {13.5, 13.5}, {1.5, 13.5}}, kInk, QColor(250, 225, 120));
}

void Disk(Pen& d)
{
    d.Rect(2, 2, 12, 12, kInk, kBlue);
    d.Rect(4.5, 2, 7, 4.5, kInk, kPaper, 0.7);
    d.Rect(4, 9, 8, 5, kInk, QColor(220, 220, 230), 0.7);
}

void Glyph(Pen& d, const QString& text, const QColor& c)
{
    d.Text(QRectF(0, 0, 16, 16), text, c, 11);
}

// An outline contour with points: the subject of most editing commands.
void Contour(Pen& d, bool on = true)
{
    QPainterPath path;
    // Two curves meet at (8, 3) with both control points at the same height, which makes the top
    // smooth. The three ends of the curves are the points marked below; several editing commands
    // in Draw pass on as false and mark the same coordinates in their own colours, so those must
    // move together with this path.
    path.moveTo(3, 12);
    path.quadTo(3, 3, 8, 3);
    path.quadTo(13, 3, 13, 12);
    path.closeSubpath();
    d.Path(path, kInk, QColor(200, 215, 240));
    if (on) {
        d.Square(3, 12, kInk);
        d.Square(8, 3, kInk);
        d.Square(13, 12, kInk);
    }
}

void Magnifier(Pen& d, bool in)
{
    d.Ellipse(6.5, 6.5, 4.5, 4.5, kInk, kPaper, 1.4);
    // The handle starts at the rim: from the centre 6.5 the radius 4.5 reaches 6.5 + 4.5 * 0.707,
    // about 9.7, along the diagonal.
    d.Line(9.8, 9.8, 14, 14, kInk, 2.2);
    d.Line(4.5, 6.5, 8.5, 6.5, kInk, 1.3);
    if (in)
        d.Line(6.5, 4.5, 6.5, 8.5, kInk, 1.3);
}

// The sign of arrow picks the mark: below 0 an arrow to the left, above 0 one to the right, 0 a
// question mark.
void CharWindow(Pen& d, int arrow, bool newWindow)
{
    d.Rect(1.5, 2.5, 11, 11, kInk, kPaper);
    if (newWindow)
        d.Rect(4.5, 0.5, 11, 3, kInk, kBlue);
    // Painted after the second window's strip, so it covers the part where both overlap, between y
    // 2.5 and 3.5, and the strip seems to lie behind.
    d.Rect(1.5, 2.5, 11, 2, kInk, kBlue);
    d.Text(QRectF(1.5, 4.5, 11, 9), QStringLiteral("字"), kInk, 7.5, false);
    if (arrow < 0)
        d.Poly({{16, 9}, {12, 6}, {12, 12}}, kGreen, kGreen);
    else if (arrow > 0)
        d.Poly({{12, 6}, {16, 9}, {12, 12}}, kGreen, kGreen);
    else
        d.Text(QRectF(11, 7, 5, 8), QStringLiteral("?"), kRed, 6.5);
}

void Draw(int id, Pen& d)
{
    // An id without a case leaves the image transparent. Later shapes paint over earlier ones, so
    // the order of the calls within a case is part of the picture.
    switch (id) {
    case kFileNew:
        Page(d);
        d.Text(QRectF(3, 5, 10, 9), QStringLiteral("A"), kBlue, 8);
        break;
    case kFileOpen:
        Folder(d);
        break;
    case kFileSave:
        Disk(d);
        break;
    case kFileSaveAs:
        Disk(d);
        d.Line(9, 15, 15, 9, kRed, 1.6);
        break;
    case kFilePrint:
        d.Rect(4, 1.5, 8, 5, kInk, kPaper);
        d.Rect(1.5, 6, 13, 6, kInk, kGrey);
        d.Rect(4, 10, 8, 5, kInk, kPaper);
        break;
    case kFileOpenInstalled:
        Folder(d);
        d.Text(QRectF(5, 6, 10, 9), QStringLiteral("F"), kBlue, 7.5);
        break;
    case kFileGaiji:
        Page(d);
        d.Text(QRectF(3, 4, 10, 10), QStringLiteral("外"), kRed, 8, false);
        break;
    case kFileBatchCopy:
        Page(d);
        d.Rect(1, 5, 9, 10, kInk, QColor(200, 215, 240));
        d.Arrow(5, 10, 12, 10, kGreen);
        break;
    case kFileImportBitmap:
        d.Rect(1.5, 2.5, 13, 11, kInk, kPaper);
        d.Poly({{2, 13}, {6, 7}, {9, 11}, {11, 9}, {14, 13}}, kGreen, kGreen);
        d.Dot(11, 5.5, kYellow, 1.6);
        break;
    case kFileImportCsv:
    case kFileExportCsv:
        Page(d);
        for (int r = 0; r < 3; ++r)
            d.Line(5, 6.5 + r * 2.5, 11, 6.5 + r * 2.5, kGrey, 0.9);
        d.Text(QRectF(2, 8, 12, 8), QStringLiteral("CSV"), id == kFileImportCsv ? kGreen : kRed, 4.5);
        break;
    case kFileImportEmf:
        Page(d);
        d.Ellipse(8, 9, 3.5, 3, kBlue, Qt::transparent, 1.2);
        d.Line(4.5, 13, 11.5, 5, kRed, 1.2);
        break;
    case kFileImportSvg:
    case kFileExportSvg:
        Page(d);
        d.Text(QRectF(2, 6, 12, 8), QStringLiteral("SVG"), id == kFileImportSvg ? kGreen : kRed, 4.5);
        break;
    case kFileExportWebFont:
        d.Ellipse(8, 8, 6.5, 6.5, kBlue, QColor(200, 225, 250), 1.0);
        d.Line(1.5, 8, 14.5, 8, kBlue, 0.7);
        d.Ellipse(8, 8, 3, 6.5, kBlue, Qt::transparent, 0.7);
        d.Text(QRectF(4, 4, 8, 8), QStringLiteral("A"), kRed, 7);
        break;
    case kFileTempInstall:
        Page(d);
        d.Arrow(8, 4, 8, 12, kGreen);
        break;
    case kFileCheck:
        Page(d);
        d.Poly({{4.5, 9}, {7, 12}, {12, 5}}, kGreen, Qt::transparent, 1.8);
        break;
    case kEditCut:
        d.Ellipse(4.5, 12, 2.3, 2.3, kInk, Qt::transparent, 1.2);
        d.Ellipse(11.5, 12, 2.3, 2.3, kInk, Qt::transparent, 1.2);
        d.Line(6, 10.3, 11, 1.5, kGrey, 1.5);
        d.Line(10, 10.3, 5, 1.5, kGrey, 1.5);
        break;
    case kEditCopy:
        d.Rect(1.5, 1.5, 8, 10, kInk, kPaper);
        d.Rect(6.5, 4.5, 8, 10, kInk, kPaper);
        break;
    case kEditPaste:
        d.Rect(2, 2.5, 10, 12, kInk, QColor(190, 140, 80));
        d.Rect(5, 1, 4, 3, kInk, kGrey);
        d.Rect(7.5, 6.5, 7, 8.5, kInk, kPaper);
        break;
    case kEditUndo:
    case kEditRedo: {
        QPainterPath path;
        const bool undo = id == kEditUndo;
        path.moveTo(undo ? 4 : 12, 6);
        // Redo is undo mirrored about x = 8, each x becoming 16 - x: the start 4 turns into 12,
        // the control point 16 into 0, the tip 1.5 into 14.5, and the end at 8 stays. A change to
        // one number has to be made in its partner too.
        path.cubicTo(undo ? 12 : 4, 2, undo ? 16 : 0, 12, undo ? 8 : 8, 13);
        d.Path(path, kBlue, Qt::transparent, 1.6);
        d.Poly({{undo ? 1.5 : 14.5, 6.0}, {undo ? 6.0 : 10.0, 3.0}, {undo ? 6.0 : 10.0, 9.0}}, kBlue, kBlue);
        break;
    }
    case kEditDelete:
        d.Line(3.5, 3.5, 12.5, 12.5, kRed, 2.4);
        d.Line(12.5, 3.5, 3.5, 12.5, kRed, 2.4);
        break;
    case kEditSelectAll:
        Contour(d, false);
        d.Square(3, 12, kRed);
        d.Square(8, 3, kRed);
        d.Square(13, 12, kRed);
        break;
    case kEditAddPoints:
        Contour(d);
        d.Text(QRectF(8, 6, 8, 8), QStringLiteral("+"), kRed, 9);
        break;
    case kEditToOnCurve:
        Contour(d, false);
        d.Square(8, 3, kRed, 1.8);
        break;
    case kEditToOffCurve:
        Contour(d, false);
        d.Dot(8, 3, kRed, 2);
        break;
    case kEditReverse:
        d.Ellipse(8, 8, 5.5, 5.5, kInk, Qt::transparent, 1.2);
        d.Poly({{13.5, 5}, {11, 9}, {16, 9}}, kBlue, kBlue);
        d.Poly({{2.5, 11}, {0, 7}, {5, 7}}, kRed, kRed);
        break;
    case kEditFixDirection:
        d.Ellipse(8, 8, 5.5, 5.5, kInk, Qt::transparent, 1.2);
        d.Poly({{13.5, 6}, {11, 10}, {16, 10}}, kGreen, kGreen);
        break;
    case kEditRemoveDuplicateOnCurve:
        Contour(d, false);
        d.Square(7, 3, kInk);
        d.Square(9, 3, kRed);
        break;
    case kEditRemoveOverlap:
        d.Rect(1.5, 1.5, 9, 9, kInk, QColor(200, 215, 240));
        d.Rect(5.5, 5.5, 9, 9, kInk, QColor(200, 215, 240));
        // The shared area of the two squares: the first ends at 1.5 + 9 = 10.5 and the second
        // begins at 5.5, which leaves 5 by 5.
        d.Rect(5.5, 5.5, 5, 5, kRed, Qt::transparent, 1.2);
        break;
    case kEditBolder:
        d.Text(QRectF(0, 0, 16, 16), QStringLiteral("B"), kInk, 13);
        d.Text(QRectF(9, 0, 8, 8), QStringLiteral("+"), kRed, 8);
        break;
    case kEditThinner:
        d.Text(QRectF(0, 0, 16, 16), QStringLiteral("B"), kGrey, 13, false);
        d.Text(QRectF(9, 0, 8, 8), QStringLiteral("-"), kBlue, 9);
        break;
    case kViewCharTable:
        d.Rect(1.5, 1.5, 13, 13, kInk, kPaper);
        for (int i = 1; i < 3; ++i) {
            // Lines at one and two thirds of 13, at 5.83 and 10.17, give nine cells; the character
            // below fits the first.
            d.Line(1.5 + i * 13.0 / 3, 1.5, 1.5 + i * 13.0 / 3, 14.5, kGrey, 0.7);
            d.Line(1.5, 1.5 + i * 13.0 / 3, 14.5, 1.5 + i * 13.0 / 3, kGrey, 0.7);
        }
        d.Text(QRectF(1.5, 1.5, 4.3, 4.3), QStringLiteral("あ"), kBlue, 3.5, false);
        break;
    case kViewPointTable:
        d.Rect(1.5, 2.5, 13, 11, kInk, kPaper);
        d.Rect(1.5, 2.5, 13, 2.5, kInk, QColor(210, 210, 210));
        for (int r = 1; r < 4; ++r)
            d.Line(1.5, 5 + r * 2.2, 14.5, 5 + r * 2.2, kGrey, 0.6);
        d.Line(6, 2.5, 6, 13.5, kGrey, 0.6);
        break;
    case kViewGrid:
        for (int i = 0; i < 4; ++i) {
            d.Line(2 + i * 4, 2, 2 + i * 4, 14, kGrey, 0.8);
            d.Line(2, 2 + i * 4, 14, 2 + i * 4, kGrey, 0.8);
        }
        break;
    case kViewBitmapFontWindow:
        // A character of square dots: the embedded bitmaps.
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                // The six rows read 111111, 010000, 010000, 111110, 010010, 010010. A step of 2.2
                // with squares of 1.8 leaves gaps of 0.4, and the last square ends at 1.5 + 11 +
                // 1.8 = 14.3, inside the picture.
                const bool on = x == 1 || y == 0 || (y == 3 && x < 5) || (x == 4 && y > 2);
                d.Rect(1.5 + x * 2.2, 1.5 + y * 2.2, 1.8, 1.8, on ? kInk : kGrey, on ? kInk : kPaper);
            }
        }
        break;
    case kViewGuides:
        d.Line(1, 5, 15, 5, kBlue, 1);
        d.Line(10, 1, 10, 15, kBlue, 1);
        d.Line(2, 14, 14, 2, QColor(255, 128, 0), 1);
        break;
    case kViewScale:
        d.Rect(1.5, 5, 13, 6, kInk, QColor(250, 235, 180));
        for (int i = 0; i < 6; ++i)
            d.Line(3 + i * 2.2, 5, 3 + i * 2.2, i % 2 ? 7 : 8.5, kInk, 0.8);
        break;
    case kViewZoomIn:
    case kViewZoomStepIn:
        Magnifier(d, true);
        break;
    case kViewZoomOut:
    case kViewZoomStepOut:
        Magnifier(d, false);
        break;
    case kViewFitWindow:
        d.Rect(1.5, 1.5, 13, 13, kInk, kPaper);
        d.Arrow(5, 5, 2.5, 2.5, kBlue);
        d.Arrow(11, 11, 13.5, 13.5, kBlue);
        d.Text(QRectF(4, 4, 8, 8), QStringLiteral("字"), kInk, 6, false);
        break;
    case kViewPrevNew:
        CharWindow(d, -1, true);
        break;
    case kViewNextNew:
        CharWindow(d, 1, true);
        break;
    case kViewOtherNew:
        CharWindow(d, 0, true);
        break;
    case kViewPrevSame:
        CharWindow(d, -1, false);
        break;
    case kViewNextSame:
        CharWindow(d, 1, false);
        break;
    case kViewOtherSame:
        CharWindow(d, 0, false);
        break;
    case kViewPreview:
        d.Rect(1.5, 2.5, 13, 11, kInk, kPaper);
        d.Text(QRectF(1.5, 2.5, 13, 11), QStringLiteral("永"), kInk, 9, false);
        break;
    case kViewRelated:
        d.Text(QRectF(0, 0, 9, 9), QStringLiteral("木"), kInk, 7.5, false);
        d.Text(QRectF(7, 7, 9, 9), QStringLiteral("林"), kBlue, 7.5, false);
        break;
    case kMacroDialog:
    case kMacroRepeat:
        Page(d);
        d.Poly({{6, 6}, {11, 9}, {6, 12}}, kGreen, kGreen);
        if (id == kMacroRepeat)
            d.Text(QRectF(0, 0, 8, 8), QStringLiteral("↻"), kBlue, 6);
        break;
    case kMacroStop:
        Page(d);
        d.Rect(5.5, 6.5, 5, 5, kRed, kRed);
        break;
    case kRunFontsControlPanel:
        Folder(d);
        d.Text(QRectF(4, 6, 10, 8), QStringLiteral("A"), kRed, 7);
        break;
    case kRunCharMap:
        d.Rect(1.5, 1.5, 13, 13, kInk, kPaper);
        d.Text(QRectF(1.5, 1.5, 6.5, 6.5), QStringLiteral("Ω"), kBlue, 5);
        d.Text(QRectF(8, 8, 6.5, 6.5), QStringLiteral("あ"), kRed, 5, false);
        break;
    case kFilterSettings:
        d.Poly({{1.5, 2}, {14.5, 2}, {9.5, 8}, {9.5, 14}, {6.5, 12.5}, {6.5, 8}}, kInk, QColor(180, 200, 240));
        break;
    case kAppAbout:
        d.Ellipse(8, 8, 6.5, 6.5, kBlue, kBlue);
        d.Text(QRectF(1.5, 1.5, 13, 13), QStringLiteral("i"), kPaper, 10);
        break;
    case kHistoryBack:
        d.Ellipse(8, 8, 6.5, 6.5, kGreen, kGreen);
        d.Arrow(12, 8, 3.5, 8, kPaper);
        break;
    case kHistoryForward:
        d.Ellipse(8, 8, 6.5, 6.5, kGreen, kGreen);
        d.Arrow(4, 8, 12.5, 8, kPaper);
        break;
    case kHistoryRecent:
        d.Rect(1.5, 1.5, 10, 10, kInk, kPaper);
        d.Text(QRectF(1.5, 1.5, 10, 10), QStringLiteral("字"), kInk, 7, false);
        d.Ellipse(11, 11, 4, 4, kBlue, kPaper, 1.1);
        d.Line(11, 11, 11, 8.5, kBlue, 1);
        d.Line(11, 11, 13, 11, kBlue, 1);
        break;
    default:
        break;
    }
}

// The image a drawing tool or a shape palette gives a command; false when the command
// is none of theirs.
bool DrawToolImage(int id, Pen& d)
{
    // A tool match settles the matter: a tool without an icon gives false and the palettes are not
    // asked. IsToolImage follows the same order, and has to, because DrawToolbarImage relies on
    // its answer through Known; a yes there and a false here would fall through to Draw and could
    // leave an empty picture.
    if (const KvToolInfo* tool = ToolOfCommand(id)) {
        if (!tool->icon)
            return false;
        tool->icon(d);
        return true;
    }
    int32_t style = 0;
    if (const KvToolPalette* palette = PaletteOfCommand(id, &style)) {
        if (!palette->drawIcon)
            return false;
        palette->drawIcon(d, style);
        return true;
    }
    return false;
}

bool IsToolImage(int id)
{
    if (const KvToolInfo* tool = ToolOfCommand(id))
        return tool->icon != nullptr;
    const KvToolPalette* palette = PaletteOfCommand(id);
    return palette && palette->drawIcon;
}

bool Known(int id)
{
    static const int kIds[] = {
        kFileNew, kFileOpen, kFileSave, kFileSaveAs, kFilePrint, kFileOpenInstalled, kFileGaiji, kFileBatchCopy,
        kFileImportBitmap, kFileImportCsv, kFileExportCsv, kFileImportEmf, kFileImportSvg, kFileExportSvg,
        kFileExportWebFont, kFileTempInstall, kFileCheck, kEditCut, kEditCopy, kEditPaste, kEditUndo, kEditRedo,
        kEditDelete, kEditSelectAll, kEditAddPoints, kEditToOnCurve, kEditToOffCurve, kEditReverse,
        kEditFixDirection, kEditRemoveDuplicateOnCurve, kEditRemoveOverlap, kEditBolder, kEditThinner,
        kViewCharTable, kViewPointTable, kViewGrid, kViewGuides, kViewBitmapFontWindow, kViewScale, kViewZoomIn, kViewZoomStepIn,
        kViewZoomOut, kViewZoomStepOut, kViewFitWindow, kViewPrevNew, kViewNextNew, kViewOtherNew, kViewPrevSame,
        kViewNextSame, kViewOtherSame, kViewPreview, kViewRelated, kMacroDialog, kMacroRepeat, kMacroStop,
        kRunFontsControlPanel, kRunCharMap, kFilterSettings, kAppAbout, kHistoryBack, kHistoryForward, kHistoryRecent};
    // Tool and palette commands need no entry here, as the tables answer for them. An id listed
    // without a case in Draw would give an empty picture, a case without an entry the lettered
    // tile.
    for (const int k : kIds) {
        if (k == id)
            return true;
    }
    return IsToolImage(id);
}

// A command without its own picture (a plug-in, an external tool): a tile with the
// first letter of its tool tip, or its number within its range.
void Lettered(int id, Pen& d)
{
    QString letter;
    // Ten ids share the funnel of kFilterSettings and are numbered from 1: kFilterFirst gives "1",
    // kFilterFirst + 9 gives "10".
    if (id >= kFilterFirst && id < kFilterFirst + 10) {
        d.Poly({{1.5, 2}, {14.5, 2}, {9.5, 8}, {9.5, 14}, {6.5, 12.5}, {6.5, 8}}, kInk, QColor(180, 200, 240));
        d.Text(QRectF(0, 0, 16, 9), QString::number(id - kFilterFirst + 1), kRed, 7);
        return;
    }
    if (id >= kExternalToolFirst && id < kExternalToolFirst + 3) {
        d.Rect(1.5, 2.5, 13, 11, kInk, QColor(60, 60, 60));
        d.Text(QRectF(1.5, 2.5, 13, 11), QStringLiteral(">%1").arg(id - kExternalToolFirst + 1), kPaper, 6);
        return;
    }
    const QString text = KvLoadString(id);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // The tool tip is what follows the first line break: "Open a file", a break and "Open" give
    // the tip "Open" and the letter O. Text without a break serves whole, and an empty tip gives
    // "?".
    const QString tip = nl >= 0 ? text.mid(nl + 1) : text;
    letter = tip.isEmpty() ? QStringLiteral("?") : tip.left(1);
    d.Rect(1.5, 1.5, 13, 13, kGrey, QColor(235, 235, 235));
    Glyph(d, letter, kInk);
}

} // namespace

int ToolbarImageSize(int buttonSizeKind)
{
    // Kind 0 and any value outside 1 to 3 take 16. The results are the edges of
    // kToolbarImageEdges, so an icon painted at one of them with a pixel ratio of 1 need not be
    // scaled.
    switch (buttonSizeKind) {
    case 1:
        return 24;
    case 2:
        return 32;
    case 3:
        return 48;
    default:
        return 16;
    }
}

bool HasToolbarImage(int commandId)
{
    return Known(commandId);
}

QImage DrawToolbarImage(int commandId, int size)
{
    // A size of 0 or less would give a null image that QPainter cannot paint on.
    size = std::max(size, 1);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the 16 units to the pixels asked for: 24 gives 1.5, so a line at 10 lands at 15. The
    // division has to be in floating point, or 24 / 16 would be 1.
    const double scale = size / 16.0;
    p.scale(scale, scale);
    Pen d(p);
    d.SetScale(scale);
    // The tool tables come before Draw, so their picture wins for an id that both know.
    if (!Known(commandId))
        Lettered(commandId, d);
    else if (!DrawToolImage(commandId, d))
        Draw(commandId, d);
    return image;
}

namespace {

// Must stay in rising order, as ToolbarEdgeFor takes the first that is large enough.
constexpr int kToolbarImageEdges[] = {16, 24, 32, 48};

// The edge an icon holding the image at all four sizes gives for a requested size: the
// smallest whose area covers the request, or else the largest (scaled down or shown
// as it is, as Qt does with any icon of several pixmaps).
int ToolbarEdgeFor(const QSize& size)
{
    // Compares areas, not sides: 20 by 20 is 400, more than 256 and less than 576, so the edge is
    // 24, and 40 by 10 gives the same. 64 by 64 exceeds even 48 * 48 = 2304 and gets 48; a zero
    // size gets 16. The 64-bit products keep large sizes from overflowing.
    const qint64 area = qint64(size.width()) * size.height();
    for (int edge : kToolbarImageEdges) {
        if (qint64(edge) * edge >= area)
            return edge;
    }
    return kToolbarImageEdges[std::size(kToolbarImageEdges) - 1];
}

// A command's icon whose images are drawn when first asked for, at the edge the
// request needs, instead of every image of every command at every size before the
// window shows. Each image, once drawn, is handed to a plain icon of that one pixmap,
// which then scales it and makes the disabled and selected forms exactly as an icon
// of all four would.
class KvToolbarIconEngine : public QIconEngine {
public:
    explicit KvToolbarIconEngine(int commandId) : m_commandId(commandId) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // rect is in logical units, while the image is chosen in device pixels: a rect of 16 at a
        // ratio of 1.5 asks for the edge 24 and stays sharp. The painting itself still uses rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qGuiApp->devicePixelRatio();
        Drawn(ToolbarEdgeFor(rect.size() * ratio)).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn(ToolbarEdgeFor(size)).pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Answers without drawing anything. The result exceeds neither the edge nor the request:
        // 20 by 20 chooses 24 and shrinks to 20, 24 by 16 becomes 16 by 16, and 64 by 64 stays at
        // 48.
        const int edge = ToolbarEdgeFor(size);
        QSize actual(edge, edge);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        // Drawn adds its pixmap with the default mode and state, Normal and Off; the other forms
        // are derived from it, so they have no sizes of their own.
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (int edge : kToolbarImageEdges)
                sizes.append(QSize(edge, edge));
        }
        return sizes;
    }
    QIconEngine* clone() const override { return new KvToolbarIconEngine(*this); }
    QString key() const override { return QStringLiteral("KvToolbarIconEngine"); }

private:
    QIcon& Drawn(int edge)
    {
        // edge has to be one of the four: 32 gives index 2, while an unlisted value would give 4,
        // past the end of m_drawn. The callers pass results of ToolbarEdgeFor, which returns
        // listed edges only.
        const size_t at = size_t(std::find(std::begin(kToolbarImageEdges), std::end(kToolbarImageEdges), edge)
                                 - std::begin(kToolbarImageEdges));
        // A null icon marks an edge not yet drawn; adding the pixmap ends that state, so later
        // requests for the edge reuse the image.
        if (m_drawn[at].isNull())
            m_drawn[at].addPixmap(QPixmap::fromImage(DrawToolbarImage(m_commandId, edge)));
        return m_drawn[at];
    }

    int m_commandId;
    QIcon m_drawn[std::size(kToolbarImageEdges)];
};

}   // namespace

QIcon ToolbarIcon(int commandId)
{
    // QIcon takes ownership of the engine. Creating the icon paints nothing, so it costs little
    // for commands that are never shown.
    return QIcon(new KvToolbarIconEngine(commandId));
}

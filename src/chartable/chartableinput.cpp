/*
 * Turns what the user does in the character table window into actions: a click becomes a cell and
 * then a request to open its character, keys and wheel move the scroll bars, and menu commands
 * copy, filter or reconfigure the table. Clicks and the context menu use the same arithmetic,
 * adding the scroll position to the place on screen and asking the layout for the cell.
 * PrepareContextMenu has to run before the cell commands, which work on the cell it stored.
 * Copying gathers plain text, optional RTF and the glyph's outline into one clipboard object.
 * Changes of filter or settings note the top character first, so that the rebuilt table can scroll
 * back to it.
 */
#include "chartable/chartableinput.h"

#include "chartable/chartablelayout.h"
#include "chartable/chartablesettingsdlg.h"
#include "chartable/chartablewnd.h"
#include "chartable/subchartable.h"
#include "document/fontkind.h"
#include "document/fontfileimage.h"
#include "document/kanveldoc.h"
#include "document/outlineblock.h"
#include "framework/commandids.h"
#include "framework/screendpi.h"
#include "platform/codepage932.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/surrogates.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPolygon>
#include <QScrollBar>

// The mark is a square in the cell's bottom left corner with its upper right corner cut off. With
// a cell at x 0, a row bottom of 100 and a scaled side of 10, the corners are (0,100), (0,90),
// (5,90), (10,95) and (10,100), so (2,98) hits while (9,91) falls in the cut and misses.
bool InVariationMarkArea(QPoint p, int cellLeft, int rowBottom)
{
    const int x0 = cellLeft, x1 = cellLeft + CScreenDpi::ScaleX(10);
    const int yb = rowBottom, yt = rowBottom - CScreenDpi::ScaleY(10);
    const QPolygon pentagon({QPoint(x0, yb), QPoint(x0, yt), QPoint((x0 + x1) / 2, yt), QPoint(x1, (yb + yt) / 2),
                             QPoint(x1, yb)});
    return pentagon.containsPoint(p, Qt::OddEvenFill);
}

// Works on code page 932 bytes, not on characters, so the second byte of a double-byte character
// is escaped by its own value. The character 表 is 0x95 0x5C: the first byte becomes \'95 and the
// second, equal to a backslash, becomes a double backslash. A bare 0x5C, or a bare brace, would be
// read as RTF syntax.
QByteArray RtfFaceName(const QString& faceName)
{
    QByteArray out;
    const QByteArray bytes = UnicodeToCp932(faceName).bytes;
    for (const char ch : bytes) {
        // char may be signed; without the cast a byte such as 0x95 would be negative and its hex
        // form wrong.
        const auto b = uint8_t(ch);
        if (b == '\\' || b == '{' || b == '}') {
            out += '\\';
            out += char(b);
        } else if (b < 0x20 || b >= 0x80) {
            // RTF expects exactly two hex digits after \', hence the padding: 0x0A gives 0a, not
            // a.
            out += QByteArray("\\'") + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            out += char(b);
        }
    }
    return out;
}

QByteArray RtfUnicodeUnits(QStringView text)
{
    QByteArray out;
    for (const QChar unit : text) {
        const int n = int(int16_t(unit.unicode()));
        out += "\\u" + QByteArray::number(n) + '?';
    }
    return out;
}

// The body follows \f0 directly, so it has to begin with a character that ends that control word.
// Both bodies built by BuildCharCopyText begin with a backslash; one starting with a digit would
// change the font number.
QByteArray BuildCharRtf(int32_t fontKind, const QString& faceName, const QByteArray& body)
{
    QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset");
    // The charset numbers are RTF's own: 0 ANSI, 2 symbol, 128 Shift-JIS. The space ends the
    // control word, so that a face name starting with a digit is not read as part of the number.
    rtf += fontKind == kFontKindWestern ? "0 " : fontKind == kFontKindSymbol ? "2 " : "128 ";
    rtf += RtfFaceName(faceName);
    rtf += ";}}\\f0";
    rtf += body;
    rtf += '}';
    return rtf;
}

// Western and symbol fonts go by their English family name, others by the Japanese one. Each falls
// back to the other name when its own is empty, so the result is empty only when both are.
QString RtfFaceNameOf(const CKanvelDoc& doc)
{
    const QString& ja = doc.m_strNames[kNameFamilyJa];
    const QString& en = doc.m_strNames[kNameFamilyEn];
    if (doc.m_nFontKind == kFontKindWestern || doc.m_nFontKind == kFontKindSymbol)
        return en.isEmpty() ? ja : en;
    return ja.isEmpty() ? en : ja;
}

namespace {

// Lead byte first: 0x82A0 gives 82 A0, while 0x41 gives the single byte 41. Bits above the low 16
// are dropped and 0 would give one zero byte, so the caller checks for 1 to 0xFFFF beforehand.
QByteArray ShiftJisBytes(uint32_t sjis)
{
    QByteArray b;
    if (sjis > 0xFF)
        b += char(uint8_t(sjis >> 8));
    b += char(uint8_t(sjis & 0xFF));
    return b;
}

} // namespace

// Fills each form independently and leaves a form empty when the code has no value in it;
// MakeCopyMimeData and CopyChar read empty as "do not offer". A selector above 0x10FFFF counts as
// no selector and is passed on as 0.
KvCharCopyText BuildCharCopyText(const CKanvelDoc& doc, uint32_t code, uint32_t selector, int32_t codeKind,
                                 bool withRtf)
{
    KvCharCopyText out;
    const int32_t fontKind = doc.m_nFontKind;
    const uint32_t sjis = doc.CodeToShiftJIS(code, codeKind, fontKind);
    const uint32_t unicode = codeKind == kTableCodeUnicode ? code : doc.CodeToUnicode(code, codeKind, fontKind);
    if (sjis != 0 && sjis <= 0xFFFF)
        out.shiftJis = ShiftJisBytes(sjis);
    // A sequence keeps its selector: the base alone would be another character.
    if (unicode != 0 && unicode <= 0x10FFFF)
        out.unicode = CodePointsToUTF16(unicode, selector <= 0x10FFFF ? selector : 0);
    if (!withRtf)
        return out;
    QByteArray body;
    if (codeKind == kTableCodeUnicode) {
        if (code <= 0x10FFFF)
            body = RtfUnicodeUnits(CodePointsToUTF16(code, selector <= 0x10FFFF ? selector : 0));
    } else if (sjis != 0 && sjis <= 0xFFFF) {
        if (sjis > 0xFF)
            body += "\\'" + QByteArray::number(sjis >> 8, 16);
        body += "\\'" + QByteArray::number(sjis & 0xFF, 16);
    }
    // Without a body there is no RTF at all; a frame naming only the font would paste as nothing,
    // and a program that prefers RTF would then ignore the plain text.
    if (!body.isEmpty())
        out.rtf = BuildCharRtf(fontKind, RtfFaceNameOf(doc), body);
    return out;
}

// Repeats the base before every selector, because a selector applies only to the character just
// before it. An empty list gives an empty string.
QString VariationSequencesText(uint32_t base, const std::vector<uint32_t>& selectors)
{
    QString text;
    for (const uint32_t s : selectors)
        text += CodePointsToUTF16(base, s);
    return text;
}

// The caller owns the returned object until it hands it to the clipboard.
QMimeData* MakeCopyMimeData(const KvCharCopyText& text)
{
    auto* data = new QMimeData;
    // The same bytes go under two names: the MIME type and the format name that Windows programs
    // register for RTF.
    if (!text.rtf.isEmpty()) {
        data->setData(QStringLiteral("text/rtf"), text.rtf);
        data->setData(QStringLiteral("Rich Text Format"), text.rtf);
    }
    if (!text.shiftJis.isEmpty())
        data->setData(QStringLiteral("text/plain;charset=Shift_JIS"), text.shiftJis);
    if (!text.unicode.isEmpty())
        data->setText(text.unicode);
    return data;
}

// ---------------------------------------------------------------------------
// The character table window's input.


bool CCharTableWnd::OnCellClick(QPoint p, bool doubleClick)
{
    const int rowHeight = GetRowHeight();
    // Besides rejecting list mode and the headers, this keeps the divisions below from dividing by
    // zero. False means that the point is on no cell; from the cell lookup on, the result is true
    // even when nothing opens.
    if (m_settings.bListMode || p.x() < m_nRowHeaderWidth || p.y() < m_nColumnHeaderHeight || m_nCellWidth <= 0
        || rowHeight <= 0)
        return false;
    const bool special = m_layout.IsSpecialLayout();
    // The column on screen is kept apart from the table column because the variation mark is
    // located on screen. With a header of 40, cells 30 wide and x at 105, the screen column is 65
    // / 30 = 2; scrolled by 3 columns, the table column is 5.
    const int screenColumn = (p.x() - m_nRowHeaderWidth) / m_nCellWidth;
    // A special layout has its own column count and takes no horizontal scroll offset; the others
    // are 16 columns wide.
    const int column = screenColumn + (special ? 0 : m_nFirstColumn);
    const int screenRow = (p.y() - m_nColumnHeaderHeight) / rowHeight;
    const int row = screenRow + m_nFirstRow;
    if (column >= (special ? m_layout.Columns() : 16) || row >= m_layout.Rows())
        return false;
    const KvTableCell cell = m_layout.CellCode(column, row);
    // A cell without a glyph takes the click but opens nothing. A vertical cell also needs a glyph
    // that is found by the vertical lookup, since the horizontal glyph alone would not match what
    // the cell stands for.
    if (!cell.valid || !m_doc.HasGlyphForCode(cell.code, cell.selector, cell.codeKind, -1)
        || (cell.vertical && m_doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind, true) == kNoGlyph))
        return true;
    bool variation = false;
    // Only a single click tests the mark, so a double click on it opens the character itself. A
    // single click away from the mark opens the character only when bSGClick is set.
    if (!doubleClick) {
        const int cellLeft = m_nRowHeaderWidth + screenColumn * m_nCellWidth;
        const int rowBottom = m_nColumnHeaderHeight + rowHeight * (screenRow + 1);
        variation = InVariationMarkArea(p, cellLeft, rowBottom);
        if (!variation && !m_settings.bSGClick)
            return true;
    }
    GridWidget()->update();
    if (variation) {
        // The variation table is looked up by Unicode, so a cell coded otherwise is converted
        // first.
        const uint32_t base = cell.codeKind == kTableCodeUnicode
                                  ? cell.code
                                  : m_doc.CodeToUnicode(cell.code, cell.codeKind, m_doc.m_nFontKind);
        ShowVariationTable(base, QCursor::pos());
    } else {
        OpenChar(cell.code, cell.selector, cell.codeKind, cell.vertical);
    }
    return true;
}

void CCharTableWnd::OpenChar(uint32_t code, uint32_t selector, int32_t codeKind, bool vertical)
{
    emit openCharRequested(code, selector, codeKind, vertical, m_anotherWndCheck->isChecked());
}

// The sub-table is made on first use as a child of this window and then reused. While it is open,
// a further call only repaints it and counts as success; codePoint and screen are used only when
// it is created.
bool CCharTableWnd::ShowVariationTable(uint32_t codePoint, QPoint screen)
{
    if (!m_pIvsTable)
        m_pIvsTable = new CIVSSubCharTableWnd(this);
    if (m_pIvsTable->IsOpen()) {
        m_pIvsTable->update();
        return true;
    }
    if (!m_pIvsTable->Create(screen, this, codePoint, m_nCellWidth, m_nCellHeight, m_nSampleHeight, 0))
        return false;
    m_pIvsTable->repaint();
    return true;
}

// Variation sequences exist only in Unicode, so the code kind is fixed and the vertical flag off,
// whatever the table shows. A std::exception from a directly connected slot ends here without a
// message.
void CCharTableWnd::OpenVariation(uint32_t base, uint32_t selector)
{
    try {
        emit openCharRequested(base, selector, kTableCodeUnicode, false, m_anotherWndCheck->isChecked());
    } catch (const std::exception&) {
    }
}

// activeViewChar is an optional callback: when it is unset, or reports no character, the table
// stays where it is.
void CCharTableWnd::SelectActiveViewChar()
{
    uint32_t code = 0;
    int32_t kind = 0;
    if (activeViewChar && activeViewChar(code, kind))
        SelectChar(code, kind);
}

// Scroll keys become slider actions, so the scroll bar does the range checks and its value change
// moves the table. True means the key is used up, which holds for scroll keys even when all rows
// fit.
bool CCharTableWnd::OnKeyDown(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers)
{
    if (m_settings.bListMode)
        return false;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key) {
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_M:
        // A held M would repeat the jump, and Ctrl+M is left for others to handle.
        if (autoRepeat || modifiers.testFlag(Qt::ControlModifier))
            return false;
        SelectActiveViewChar();
        return true;
    default: return false;
    }
    // Nothing scrolls while everything fits.
    if (m_vScroll.visible > 0)
        m_vBar->triggerAction(action);
    return true;
}

// Moves one row per call, whatever the size of delta. With 100 rows and 20 visible the last first
// row is 80: a downward turn there is clamped from 81 back to 80 and returns false, as nothing
// moved.
bool CCharTableWnd::OnMouseWheel(int delta)
{
    if (m_vScroll.visible <= 0)
        return false;
    const int maxFirst = std::max(0, m_layout.Rows() - m_vScroll.visible);
    const int row = std::clamp(m_nFirstRow + (delta < 0 ? 1 : -1), 0, maxFirst);
    if (row == m_nFirstRow)
        return false;
    m_vBar->setValue(row);   // sets the first row, the block combo and repaints
    return true;
}

// The sign is the reverse of the vertical wheel: a positive delta goes right. With 12 of the 16
// columns visible the first column ranges from 0 to 4.
bool CCharTableWnd::OnMouseHWheel(int delta)
{
    if (m_hScroll.visible <= 0)
        return false;
    const int maxFirst = std::max(0, 16 - m_hScroll.visible);
    const int column = std::clamp(m_nFirstColumn + (delta < 0 ? -1 : 1), 0, maxFirst);
    if (column == m_nFirstColumn)
        return false;
    m_hBar->setValue(column);
    return true;
}

// The test is an exclusive or: with the setting on, dragging scrolls live unless Shift is held;
// with it off, only when Shift is held. The choice is made once at the press and holds for the
// whole drag.
void CCharTableWnd::OnVScrollPressed()
{
    // Without live redraw the grid waits for the end of the drag; Shift turns it round.
    m_bLiveTracking = m_settings.bViewWhenScrool != QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    // With tracking off, Qt holds back the value change until the slider is released but still
    // reports its movement, which is what the tip needs.
    m_vBar->setTracking(m_bLiveTracking);
}

// While the grid stands still, the tip tells which code would be at the top for the slider's
// position. Live scrolling shows that in the grid itself, and modes other than Normal get no tip.
void CCharTableWnd::OnVScrollMoved(int position)
{
    if (m_bLiveTracking || m_layout.Mode() != KvCharTableMode::Normal)
        return;
    if (!m_pScrollTip)
        m_pScrollTip = new KvPopupTip(this);
    m_pScrollTip->ShowAt(QCursor::pos() - QPoint(10, 0), m_layout.GetTopCodeText(position));
}

void CCharTableWnd::OnVScrollReleased()
{
    if (m_pScrollTip)
        m_pScrollTip->hide();
    m_vBar->setTracking(true);
    // Back to live, so that OnVScrollMoved shows no tip until a new press decides otherwise.
    m_bLiveTracking = true;
}

void CCharTableWnd::keyPressEvent(QKeyEvent* event)
{
    try {
        if (OnKeyDown(event->key(), event->isAutoRepeat(), event->modifiers()))
            return;
    } catch (const std::exception&) {
        // An exception must not travel through Qt's event loop; the key then counts as used and is
        // not passed on.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CCharTableWnd::PrepareContextMenu(QPoint p)
{
    // Cleared before any test, so that a failed hit leaves no earlier cell behind. The cell
    // commands take a negative column to mean that there is no cell.
    m_menuCell = QPoint(-1, -1);
    const int rowHeight = GetRowHeight();
    if (m_settings.bListMode || p.x() < m_nRowHeaderWidth || p.y() < m_nColumnHeaderHeight || m_nCellWidth <= 0
        || rowHeight <= 0)
        return false;
    const bool special = m_layout.IsSpecialLayout();
    const int column = (p.x() - m_nRowHeaderWidth) / m_nCellWidth + (special ? 0 : m_nFirstColumn);
    const int row = (p.y() - m_nColumnHeaderHeight) / rowHeight + m_nFirstRow;
    if (column >= (special ? m_layout.Columns() : 16) || row >= m_layout.Rows())
        return false;
    const KvTableCell cell = m_layout.CellCode(column, row);
    // Unlike a click, a cell without a glyph returns false here and leaves m_menuCell cleared.
    if (!cell.valid || !m_doc.HasGlyphForCode(cell.code, cell.selector, cell.codeKind, -1)
        || (cell.vertical && m_doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind, true) == kNoGlyph))
        return false;
    // Table coordinates with the scroll offset included, so the commands can hand them straight to
    // CellCode.
    m_menuCell = QPoint(column, row);
    return true;
}

namespace {

// The action is not connected here; its object name, the id in decimal, is what ties it to a case
// in OnTableCommand. The menu owns the action.
QAction* AddCommand(QMenu& menu, int id, const QString& text)
{
    QAction* a = menu.addAction(text);
    a->setObjectName(QString::number(id));
    return a;
}

} // namespace

// The menu is a child of this window and is also held by the returned pointer, so the pointer has
// to be released while the window still exists; otherwise both would delete it.
std::unique_ptr<QMenu> CCharTableWnd::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    if (m_layout.Mode() == KvCharTableMode::VerticalForms) {
        menu->setObjectName(QStringLiteral("546"));
        AddCommand(*menu, kvcmd::kCharTableShowHorizontal, QStringLiteral("横書き用を表示"));
        menu->addSeparator();
    } else {
        menu->setObjectName(QStringLiteral("278"));
    }
    AddCommand(*menu, kvcmd::kCharTableCopy, QStringLiteral("コピー"));
    return menu;
}

// Check marks are a snapshot taken here, so the menu has to be built again each time it is shown.
// As with BuildContextMenu, the returned pointer must not outlive the window.
std::unique_ptr<QMenu> CCharTableWnd::BuildWindowMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("408"));
    AddCommand(*menu, kvcmd::kCharTableSelectChar, QStringLiteral("編集文字指定..."));
    QAction* created = AddCommand(*menu, kvcmd::kCharTableOnlyCreated, QStringLiteral("作成済み文字のみ表示"));
    created->setCheckable(true);
    created->setChecked(m_layout.OnlyCreated());
    // The list (menu 544) has no scroll bar to slide.
    if (!m_settings.bListMode) {
        QAction* live = AddCommand(*menu, kvcmd::kCharTableLiveScroll, QStringLiteral("スライド中も画面をスクロールする"));
        live->setCheckable(true);
        live->setChecked(m_settings.bViewWhenScrool);
    } else {
        menu->setObjectName(QStringLiteral("544"));
    }
    QAction* list = AddCommand(*menu, kvcmd::kCharTableListMode, QStringLiteral("リストで表示"));
    list->setCheckable(true);
    list->setChecked(m_settings.bListMode);
    AddCommand(*menu, kvcmd::kHelp, QStringLiteral("ヘルプ"));
    return menu;
}

// Returns false only for an id that has no case here. A known command gives true even when it had
// nothing to act on or failed with a message.
bool CCharTableWnd::OnTableCommand(int id)
{
    try {
        switch (id) {
        case kvcmd::kCharTableCopy:
            CopyMenuCell();
            return true;
        case kvcmd::kCharTableShowHorizontal: {
            if (m_settings.bListMode) {
                uint32_t code = 0, selector = 0;
                if (SelectedListChar(code, selector))
                    OpenChar(code, 0, m_layout.CodeKind(), false);
                return true;
            }
            // Text file mode is left out, and a negative column means that no cell was hit. The
            // character is opened with selector 0 and the vertical flag off, whatever the cell
            // holds.
            if (m_layout.Mode() == KvCharTableMode::TextFile || m_menuCell.x() < 0)
                return true;
            const KvTableCell cell = m_layout.CellCode(m_menuCell.x(), m_menuCell.y());
            if (cell.valid)
                OpenChar(cell.code, 0, m_layout.CodeKind(), false);
            return true;
        }
        case kvcmd::kCharTableSelectChar:
            emit selectCharRequested(m_anotherWndCheck->isChecked());
            return true;
        case kvcmd::kCharTableOnlyCreated: {
            // The filter changes which character each row holds, so the top character has to be
            // read before the filter is switched; a row number alone would point elsewhere
            // afterwards.
            const uint32_t top = m_layout.GetTopCode(m_nFirstRow);
            const bool on = !m_layout.OnlyCreated();
            m_layout.SetOnlyCreated(on);
            m_settings.bDispOnlyCreatedChar = on;
            RegWriteDWORD(KvCharTableSettings::kSection, QStringLiteral("CHRTBLWND_bDispOnlyCreatedChar"), on ? 1 : 0);
            if (m_settings.bListMode) {
                if (on)
                    m_layout.BuildCreatedList();
                FillList(m_layout.Mode() != KvCharTableMode::TextFile, -1);
                return true;
            }
            // The order matters: text lines are laid out for the new column count, rows are
            // counted once the lines and the created list are ready, and only then can the old top
            // character be looked up and the scroll bars set.
            UpdateMargins();
            UpdateColumnCount();
            if (m_layout.Mode() == KvCharTableMode::TextFile)
                m_layout.LayoutTextLines();
            if (on)
                m_layout.BuildCreatedList();
            m_layout.UpdateRowCount();
            // A top code of 0 gives nothing to return to, so the first row keeps its number. The
            // visible count is raised to at least 1 for the search.
            if (top != 0)
                m_nFirstRow = m_layout.ScrollToCode(top, m_nFirstRow, std::max(1, m_vScroll.visible));
            UpdateScrollBars();
            ApplyWindowWidthRule();
            SyncBlockCombo();
            GridWidget()->update();
            return true;
        }
        case kvcmd::kCharTableLiveScroll:
            m_settings.bViewWhenScrool = !m_settings.bViewWhenScrool;
            RegWriteDWORD(KvCharTableSettings::kSection, QStringLiteral("CHRTBLWND_bViewWhenScrool"),
                          m_settings.bViewWhenScrool ? 1 : 0);
            return true;
        case kvcmd::kCharTableListMode:
            // The window is made again in the other form by its owner; this one keeps
            // its own form until then, so that it stores what it shows.
            RegWriteDWORD(KvCharTableSettings::kSection, QStringLiteral("bListMode"), m_settings.bListMode ? 0 : 1);
            emit recreateRequested();
            return true;
        case kvcmd::kHelp:
            emit helpRequested(kvtable::kHelpContext);
            return true;
        case kvtable::kIdSettings:
            OnSettings();
            return true;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
        return true;
    }
}

void CCharTableWnd::CopyMenuCell()
{
    if (m_settings.bListMode) {
        uint32_t code = 0, selector = 0;
        // The selected list row takes the place of the menu cell. In text file mode its code is
        // Unicode, whatever kind the layout reports.
        if (SelectedListChar(code, selector))
            CopyChar(code, selector,
                     m_layout.Mode() == KvCharTableMode::TextFile ? kTableCodeUnicode : m_layout.CodeKind());
        return;
    }
    if (m_menuCell.x() < 0)
        return;
    const KvTableCell cell = m_layout.CellCode(m_menuCell.x(), m_menuCell.y());
    if (!cell.valid || cell.code == 0)
        return;
    CopyChar(cell.code, cell.selector, cell.codeKind);
}

void CCharTableWnd::CopyChar(uint32_t code, uint32_t selector, int32_t codeKind)
{
    const KvTableCell cell{true, code, selector, codeKind, false};
    const bool installed = m_doc.m_bInstalledFont || m_doc.m_bTempInstalled;
    // The lookup follows the table's mode, so in the vertical forms it is the vertical glyph whose
    // unsaved changes count.
    const uint16_t glyph = m_doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind,
                                                m_layout.Mode() == KvCharTableMode::VerticalForms);
    // The size test comes first, so an index beyond the table is never used to read an entry.
    const bool modified = glyph < m_doc.m_arrCharTbl.size() && m_doc.m_arrCharTbl[glyph].m_bModified;
    // The RTF names the font: only an installed font that shows what the file holds
    // reaches other programs as that text.
    const bool withRtf = installed && m_layout.Mode() != KvCharTableMode::VerticalForms && !modified;
    const KvCharCopyText text = BuildCharCopyText(m_doc, cell.code, cell.selector, cell.codeKind, withRtf);
    const QByteArray outline = CharOutlineBlock(m_doc, cell, m_layout.Mode() == KvCharTableMode::VerticalForms);
    // With nothing to offer, the clipboard keeps what it had.
    if (text.rtf.isEmpty() && text.shiftJis.isEmpty() && text.unicode.isEmpty() && outline.isEmpty())
        return;
    QMimeData* data = MakeCopyMimeData(text);
    // The outline itself, so that an edit window can paste the glyph even where no
    // other program knows the font.
    if (!outline.isEmpty())
        data->setData(kOutlineMimeFormat, outline);
    // setMimeData takes ownership of the object; without a clipboard it has to be deleted here.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data);
    else
        delete data;
}

QByteArray CharOutlineBlock(CKanvelDoc& doc, const KvTableCell& cell, bool vertical)
{
    std::vector<CGlyphPoint> points;
    const uint16_t glyph = doc.FindGlyphIndex(cell.code, cell.selector, cell.codeKind, vertical);
    // An edit window's outline is what the user sees, saved or not; the file is read
    // only for a glyph no window holds.
    bool open = false;
    // The loop runs to the end, so when several windows hold the glyph the last one counts. An
    // open window with no points still sets open: the result is then empty rather than the outline
    // saved in the file.
    for (const CViewData& v : doc.m_arrViewData) {
        if (glyph != kNoGlyph && v.m_charData.m_nGlyphIndex == glyph) {
            points = v.m_charData.m_arrPoints;
            open = true;
        }
    }
    if (!open && doc.HasSavedOutlineForCode(cell.code, cell.selector, cell.codeKind, vertical)) {
        try {
            KvFontFileImage file;
            file.Open(doc.GetPathName());
            doc.ReadGlyph(points, cell.code, cell.selector, cell.codeKind, vertical, file.Reader());
        } catch (const std::exception&) {
            // A file that cannot be read costs only the outline; CopyChar still offers the text
            // forms.
            return {};
        }
    }
    if (points.empty())
        return {};
    // Marks each point as selected in this copy; the points of the edit window stay as they were.
    for (CGlyphPoint& p : points)
        p.flags |= kPointSelected;
    return EncodeOutlineBlock(doc.m_nAscent, doc.m_nDescent, doc.m_head.unitsPerEm, points);
}

KvCharTableDlgValues CCharTableWnd::SettingsDialogValues() const
{
    KvCharTableDlgValues v;
    v.fontSize = m_settings.nFontSize;
    v.sampleSize = m_settings.nSampleSize;
    v.widthType = m_settings.nWidthType;
    v.sampleFontName = m_settings.sampleFontName;
    v.colorChar = m_settings.colorChar;
    v.colorBack = m_settings.colorBack;
    v.colorOpenBack = m_settings.colorOpenBack;
    v.colorIVSMark = m_settings.colorIVSMark;
    v.colorSampleOther = m_settings.colorSampleOther;
    v.colorSample = m_settings.colorSample;
    v.colorOpenSample = m_settings.colorOpenSample;
    // The filter and the table mode come from the layout, not from the settings, because
    // ApplySettingsDialog compares the returned values with the layout too.
    v.onlyCreated = m_layout.OnlyCreated();
    v.textFile = m_layout.Mode() == KvCharTableMode::TextFile;
    v.textFileName = m_settings.textFileName;
    v.dispCode = m_settings.bDispCode;
    v.sameFrame = m_settings.bSameFrameSampleGlyph;
    v.singleClick = m_settings.bSGClick;
    v.topMost = m_settings.bTopMost;
    v.viewWhenScroll = m_settings.bViewWhenScrool;
    v.hidesOnDeactivate = m_settings.bHidesOnDeactivate;
    v.symbolFont = m_doc.m_nFontKind == 2;
    // Kind 2 sets both flags: a symbol font is also a single-byte font. Kind 1 sets only this one.
    v.singleByteFont = m_doc.m_nFontKind == 1 || m_doc.m_nFontKind == 2;
    v.verticalForms = m_layout.Mode() == KvCharTableMode::VerticalForms;
    return v;
}

void CCharTableWnd::ApplySettingsDialog(const KvCharTableDlgValues& v)
{
    const QString& S = KvCharTableSettings::kSection;
    const uint32_t top = m_layout.GetTopCode(m_nFirstRow);
    // All comparisons have to come before the assignments below, which overwrite the old values;
    // the flags then decide how much is rebuilt.
    const bool layoutChanged = v.fontSize != m_settings.nFontSize || v.widthType != m_settings.nWidthType;
    const bool sampleChanged = v.sampleSize != m_settings.nSampleSize || v.sameFrame != m_settings.bSameFrameSampleGlyph;
    const bool filterChanged = v.onlyCreated != m_layout.OnlyCreated();
    const bool wasTextFile = m_layout.Mode() == KvCharTableMode::TextFile;
    const bool textFileChanged = v.textFile != wasTextFile;
    const bool pathChanged = v.textFileName != m_settings.textFileName;
    const bool codesChanged = v.dispCode != m_settings.bDispCode;
    const bool fontNameChanged = v.sampleFontName != m_settings.sampleFontName;

    // Values out of range are pulled to the nearest limit, so a width type of 3 is stored as 2.
    // The registry gets the limited numbers as well.
    m_settings.nFontSize = std::clamp(v.fontSize, kCharTableMinSize, kCharTableMaxSize);
    m_settings.nSampleSize = std::clamp(v.sampleSize, kCharTableMinSize, kCharTableMaxSize);
    m_settings.nWidthType = std::clamp(v.widthType, 0, 2);
    m_settings.colorChar = v.colorChar;
    m_settings.colorBack = v.colorBack;
    m_settings.colorOpenBack = v.colorOpenBack;
    m_settings.colorIVSMark = v.colorIVSMark;
    m_settings.colorSampleOther = v.colorSampleOther;
    m_settings.colorSample = v.colorSample;
    m_settings.colorOpenSample = v.colorOpenSample;
    m_settings.bDispOnlyCreatedChar = v.onlyCreated;
    m_settings.bDrawTextFileChar = v.textFile;
    m_settings.textFileName = v.textFileName;
    m_settings.bDispCode = v.dispCode;
    m_settings.bSameFrameSampleGlyph = v.sameFrame;
    m_settings.bSGClick = v.singleClick;
    m_settings.bTopMost = v.topMost;
    m_settings.bViewWhenScrool = v.viewWhenScroll;
    m_settings.bHidesOnDeactivate = v.hidesOnDeactivate;
    // A symbol font or an empty name leaves the sample font as it was.
    if (!v.symbolFont && !v.sampleFontName.isEmpty())
        m_settings.sampleFontName = v.sampleFontName;

    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_nFontSize"), uint32_t(m_settings.nFontSize));
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_nSampleSize"), uint32_t(m_settings.nSampleSize));
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_nWidthType"), uint32_t(m_settings.nWidthType));
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bSameFrameSampleGlyph"), v.sameFrame ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bDispOnlyCreatedChar"), v.onlyCreated ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bDispCode"), v.dispCode ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bSGClick"), v.singleClick ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bViewWhenScrool"), v.viewWhenScroll ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bTopMost"), v.topMost ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorChar"), v.colorChar);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorBack"), v.colorBack);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorOpenBack"), v.colorOpenBack);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorSampleOther"), v.colorSampleOther);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorSample"), v.colorSample);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorOpenSample"), v.colorOpenSample);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_ColorIVSMark"), v.colorIVSMark);
    RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bHidesOnDeactivate"), v.hidesOnDeactivate ? 1 : 0);
    RegWriteDWORD(S, QStringLiteral("bDrawTextFileChar"), v.textFile ? 1 : 0);
    RegWriteString(S, QStringLiteral("TextFileCharFileName"), v.textFileName);
    // The text file goes before the vertical forms.
    if (v.textFile && m_layout.Mode() == KvCharTableMode::VerticalForms) {
        m_settings.bDispVert = false;
        RegWriteDWORD(S, QStringLiteral("CHRTBLWND_bDispVert"), 0);
    }
    if (fontNameChanged && !v.symbolFont) {
        // Kinds 0 and 1 each remember a sample font under their own name, so changing it for one
        // leaves the other alone. For other kinds the choice is not stored.
        if (m_doc.m_nFontKind == 1)
            RegWriteString(S, QStringLiteral("CHRTBLWND_EngSampleFontName"), m_settings.sampleFontName);
        else if (m_doc.m_nFontKind == 0)
            RegWriteString(S, QStringLiteral("CHRTBLWND_JapSampleFontName"), m_settings.sampleFontName);
    }
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != v.topMost) {
        // Changing the flag hides a shown window; it comes back where it was.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, v.topMost);
        if (shown)
            show();
    }

    m_layout.SetOnlyCreated(v.onlyCreated);
    bool reread = false;
    // The file is read when text mode is switched on or the path changes; confirming the dialog
    // with the same file does not read it again. Setting reread makes the table below rebuild in
    // both cases.
    if (v.textFile && (!wasTextFile || pathChanged)) {
        m_layout.SetMode(KvCharTableMode::TextFile);
        reread = true;
        // A failed read leaves the text mode on with an empty table.
        ReadTextFile();
    } else if (!v.textFile && wasTextFile) {
        // Leaving text mode leads to the normal table. A table in the vertical forms with the text
        // file still off takes neither branch and keeps its mode.
        m_layout.SetMode(KvCharTableMode::Normal);
    }
    if (v.onlyCreated && (filterChanged || textFileChanged))
        m_layout.BuildCreatedList();
    if (m_pList) {
        // The list shows the table's characters again; it has no cells to size.
        if (reread || filterChanged || textFileChanged)
            FillList(m_layout.Mode() != KvCharTableMode::TextFile, -1);
        FillModeCombo();
        return;
    }

    // Each of these can change the size of a cell, so the stored masks are dropped along with it.
    // A change of colours alone skips this and needs only the repaint at the end.
    if (layoutChanged || sampleChanged || filterChanged || textFileChanged || reread || codesChanged) {
        UpdateCellSize();
        UpdateSampleBand();
        m_glyphMasks.clear();
        m_maskPool.clear();
    }
    // Only these changes affect which character is in which row. A new sample size or code display
    // keeps the rows, so the first row stays valid and the other branch just sets the scroll bars
    // for the new cell height.
    if (layoutChanged || filterChanged || textFileChanged || reread) {
        UpdateMargins();
        UpdateColumnCount();
        if (m_layout.Mode() == KvCharTableMode::TextFile)
            m_layout.LayoutTextLines();
        m_layout.UpdateRowCount();
        // Without a top character the table starts at row 0, as the old row number has no meaning
        // in the new rows.
        m_nFirstRow = top != 0 ? m_layout.ScrollToCode(top, m_nFirstRow, std::max(1, m_vScroll.visible)) : 0;
        UpdateScrollBars();
        m_blockCombo->setEnabled(m_layout.BlockComboEnabled());
        ApplyWindowWidthRule();
    } else {
        UpdateScrollBars();
    }
    FillModeCombo();
    GridWidget()->update();
}

void CCharTableWnd::OnSettings()
{
    // The dialog works on a copy of the values, so cancelling leaves settings, registry and table
    // untouched.
    CSetCharTblSizeDlg dialog(SettingsDialogValues(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplySettingsDialog(dialog.Values());
}

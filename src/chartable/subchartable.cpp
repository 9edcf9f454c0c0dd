/*
 * Draws and runs a pop-up grid in which the user picks one of a base character's variation
 * sequences. Create gathers the entries, shapes the grid from their number, takes sizes and
 * settings from the owning table, then places and shows the window. Each paint rebuilds the whole
 * picture in a back buffer: grid lines, then the subclass's backgrounds, samples and glyphs, then
 * the highlight. Mouse moves keep m_nHotCell in step with the pointer, and the release, the
 * highlight and the single copy work from that index. Closing hides the window and leaves its
 * entries and hot cell readable, which the release and copy handlers depend on.
 */
#include "chartable/subchartable.h"

#include "chartable/chartableinput.h"
#include "chartable/chartablewnd.h"
#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "framework/canvas.h"
#include "framework/commandids.h"
#include "framework/screendpi.h"
#include "platform/surrogates.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr KvColorRef kSubTableWhite = 0xFFFFFF;
constexpr KvColorRef kGrey = 0x808080;
constexpr KvColorRef kLightGrey = 0xC0C0C0;
// Blue is the high byte of the colour value, so yellow is 0x00FFFF.
constexpr KvColorRef kHotCellColour = 0x00FFFF;   // yellow

void SubTableLine(KvCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// Joins the geometry of every screen into one box. With no screens the result stays empty, and
// Create then leaves the position as asked.
QRect VirtualScreen()
{
    QRect r;
    for (const QScreen* s : QGuiApplication::screens())
        r = r.united(s->geometry());
    return r;
}

bool HasFamily(const QStringList& families, const QString& name)
{
    return families.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Works from m, the whole square root of the count. For 12, m is 3 and 3 * 4 holds all 12, so the
// grid is 4 columns by 3 rows; for 13 it does not, so a fourth row is added. A count of 0 or less
// gives 0 × 0, which the base Create refuses.
KvSubGridShape SubTableGridShape(int count)
{
    if (count <= 0)
        return {};
    int m = int(std::sqrt(double(count)));
    // The two loops correct a floating-point root that was cut to the wrong whole number, so that
    // m * m <= count < (m + 1) * (m + 1) holds for the cases below.
    while ((m + 1) * (m + 1) <= count)
        ++m;
    while (m * m > count)
        --m;
    if (m * m == count)
        return {m, m};
    return {m + 1, m * (m + 1) < count ? m + 1 : m};
}

// Codes are upper-case hex without padding. Base 0x845B with selector 0xE0100, marked as default
// and with a glyph that maps back to 0x845B, gives "Unicode:845B E0100" and the default line; the
// middle line is left out because it would repeat the base.
QString SubTableTipText(uint32_t base, const CIVSVariationSelectorInfo& entry, uint32_t codeOfGlyph)
{
    QString text = QStringLiteral("Unicode:%1 %2")
                       .arg(QString::number(base, 16).toUpper(), QString::number(entry.m_nVariationSelector, 16).toUpper());
    if (codeOfGlyph != 0 && codeOfGlyph != base)
        text += QStringLiteral("\nUnicode:%1").arg(QString::number(codeOfGlyph, 16).toUpper());
    if (entry.m_bDefault)
        text += QStringLiteral("\nUnicode %1のデフォルト").arg(QString::number(base, 16).toUpper());
    return text;
}

// ---------------------------------------------------------------------------

KvPopupTip::KvPopupTip(QWidget* parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
}

// The size is fitted to the new text before the window moves and shows. The repaint draws it at
// once instead of waiting for the event loop.
void KvPopupTip::ShowAt(const QPoint& screen, const QString& text)
{
    setText(text);
    adjustSize();
    move(screen);
    show();
    repaint();
}

// ---------------------------------------------------------------------------

CSubCharTableWnd::CSubCharTableWnd(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    // The back buffer covers the whole client area, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is down, and the hot cell would not
    // follow a free pointer.
    setMouseTracking(true);
}

CSubCharTableWnd::~CSubCharTableWnd() = default;

// The height of one grid row: the glyph area plus the sample band above it if there is one. A
// glyph height of 52 and a sample height of 20 give 72, or 52 without the band.
int CSubCharTableWnd::RowHeight() const
{
    return m_nGlyphHeight + (HasSampleRows() ? m_nSampleHeight : 0);
}

// The band needs both the owner's setting and an installed sample face. If no face was found, the
// rows shrink to the glyph area instead of keeping an empty band.
bool CSubCharTableWnd::HasSampleRows() const
{
    return m_bSampleRow && m_bSampleFaceFound;
}

QSize CSubCharTableWnd::ClientSize() const
{
    return {m_nColumns * m_nCellWidth + 2 * m_nMarginX, m_nRows * RowHeight() + 2 * m_nMarginY};
}

// Entries run left to right, then down: with 3 columns, index 5 is column 2 of row 1. The lower
// bound of 1 prevents a division by zero while no grid has been set up.
int CSubCharTableWnd::CellX(int index) const
{
    return m_nMarginX + (index % std::max(1, m_nColumns)) * m_nCellWidth;
}

// The top of the glyph area, not of the row: the sample band, when present, lies above it and is
// skipped.
int CSubCharTableWnd::GlyphTop(int index) const
{
    const int row = index / std::max(1, m_nColumns);
    return m_nMarginY + row * RowHeight() + (HasSampleRows() ? m_nSampleHeight : 0);
}

// Picks the first installed face from a preference list that depends on which test sequences the
// font maps. The result lasts for the life of the window.
void CSubCharTableWnd::ChooseSampleFace()
{
    if (m_bFontSearchDone || !m_pDoc)
        return;
    // Set before the search, so a search that finds nothing is not repeated at each opening
    // either. Without a document the flag stays clear and a later call can still search.
    m_bFontSearchDone = true;
    const QStringList families = QFontDatabase::families();
    // Faces that draw variation sequences, in the order each kind of font suits: a
    // font of the newer collection (U+9022 U+E0104) first with the faces that know its
    // sequences; another with the older set; else a mincho that carries the basic set.
    const QStringList mj = {QStringLiteral("IPAmj明朝"), QStringLiteral("IPAmjMincho")};
    const QStringList mincho = {QStringLiteral("IPAexMincho"), QStringLiteral("IPAex明朝"), QStringLiteral("IPAMincho"),
                                QStringLiteral("IPA明朝"), QStringLiteral("Noto Serif CJK JP")};
    QStringList order;
    if (m_pDoc->FindGlyphIndex(0x9022, 0xE0104, 3, false) != kNoGlyph)
        order = mj + mincho;
    else if (m_pDoc->FindGlyphIndex(0x9022, 0xE0100, 3, false) != kNoGlyph)
        order = mincho + mj;
    else
        order = mincho;
    for (const QString& face : order) {
        if (HasFamily(families, face)) {
            m_strSampleFace = face;
            m_bSampleFaceFound = true;
            return;
        }
    }
}

bool CSubCharTableWnd::Create(QPoint screen, CCharTableWnd* owner, int cellWidth, int glyphHeight, int columns,
                              int rows, int sampleRowHeight, int id)
{
    if (!owner || columns <= 0 || rows <= 0)
        return false;
    // A borrowed pointer: the document belongs to the owner. The owner itself is held in a
    // QPointer, which becomes null when the table is deleted.
    m_pDoc = &owner->Document();
    m_pOwner = owner;
    m_nCellWidth = cellWidth;
    m_nGlyphHeight = glyphHeight;
    m_nSampleHeight = sampleRowHeight;
    m_nColumns = columns;
    m_nRows = rows;
    // The program answers as a system before Windows 10: no margins, no own frame.
    m_nMarginX = 0;
    m_nMarginY = 0;
    m_bShowSamples = owner->m_sampleCheck && owner->m_sampleCheck->isChecked();
    // The band setting and the sample face must be settled before ClientSize below, because
    // RowHeight depends on both.
    m_bSampleRow = owner->IsSampleBandShown();
    ChooseSampleFace();

    const QSize client = ClientSize();
    const QRect screenBox = VirtualScreen();
    int x = screen.x(), y = screen.y();
    if (!screenBox.isEmpty()) {
        // QRect::right() is the last column inside the box, hence the + 1. On a screen 1920 wide,
        // a pop-up 100 wide asked for at x = 1900 would end at 2000, so it moves to 1820. The
        // bottom edge works the same way.
        if (x + client.width() > screenBox.right() + 1)
            x = screenBox.right() + 1 - client.width();
        if (y + client.height() > screenBox.bottom() + 1)
            y = screenBox.bottom() + 1 - client.height();
    }
    setObjectName(QString::number(id));
    setFixedSize(client);
    move(x, y);
    // A reopened window must not start with the cell that was hot at its last closing, since the
    // release and copy handlers act on this index.
    m_nHotCell = -1;
    // The tip is made once and reused by later openings; as a child widget it is deleted with the
    // pop-up.
    if (!m_pTip)
        m_pTip = new KvPopupTip(this);
    show();
    raise();
    // Places the tip just below the grid with no text and hides it again; it appears when the
    // pointer first enters a cell with an entry.
    m_pTip->ShowAt(QPoint(x, y + client.height() + 2), QString());
    m_pTip->hide();
    return true;
}

// Hides the window without deleting it. The entries, base and hot cell are kept, so callers may
// still read them afterwards.
void CSubCharTableWnd::Destroy()
{
    if (m_pTip)
        m_pTip->hide();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    hide();
}

// The unchanged index returns early, so moving inside one cell causes no repaint. A change
// schedules a paint of the whole picture, which also removes the old highlight.
void CSubCharTableWnd::SetHotCell(int index)
{
    if (index == m_nHotCell)
        return;
    m_nHotCell = index;
    update();
}

// Redraws everything from the background up, so nothing of the previous picture survives. The
// order matters: later steps draw over earlier ones.
void CSubCharTableWnd::PaintBackBuffer()
{
    const QSize size = ClientSize();
    if (size.isEmpty() || !m_pOwner)
        return;
    // The image is allocated again only when the grid's size changes.
    if (m_backBuffer.size() != size)
        m_backBuffer = QImage(size, QImage::Format_RGB32);
    KvCanvas canvas(m_backBuffer);
    canvas.SetYUp(false);
    const KvCharTableSettings& s = m_pOwner->Settings();
    canvas.FillRect(0, 0, size.width(), size.height(), KvBrush{KvBrushStyle::Solid, s.colorBack});
    canvas.SetBkMode(KvBkMode::Transparent);
    DrawGridLines(canvas);
    DrawCellBackgrounds(canvas);
    if (m_bShowSamples && m_bSampleFaceFound)
        DrawSamples(canvas);
    DrawGlyphs(canvas);
    // The highlight comes last because it inverts the pixels already there; anything drawn
    // afterwards would not be inverted.
    if (m_nHotCell >= 0)
        ToggleHotCell(canvas, m_nHotCell);
}

// The xor turns a white pixel, 0xFFFFFF, into 0xFF0000 and a black one into 0x00FFFF. The canvas's
// mode, pen and brush are put back afterwards.
void CSubCharTableWnd::ToggleHotCell(KvCanvas& canvas, int index)
{
    if (index < 0 || m_nCellWidth <= 0 || m_nGlyphHeight <= 0)
        return;
    // An inside-frame pen as wide as the cell covers the whole glyph area once: the
    // area xor yellow, so that the glyph stays readable and a second toggle restores
    // the cell.
    const QRect area(CellX(index), GlyphTop(index), m_nCellWidth, m_nGlyphHeight);
    const KvRop2 rop = canvas.SetRop2(KvRop2::XorPen);
    const KvPen pen = canvas.SelectPen(kNullPen);
    const KvBrush brush = canvas.SelectBrush({KvBrushStyle::Solid, kHotCellColour});
    // The rectangle below is deliberately larger than the area, so the clip keeps the excess out
    // of the neighbouring cells.
    canvas.SetClipRect(area);
    // Without a pen the fill leaves out the right and bottom edges: one more each way.
    canvas.Rectangle(area.left(), area.top(), area.right() + 2, area.bottom() + 2);
    canvas.ClearClip();
    canvas.SelectBrush(brush);
    canvas.SelectPen(pen);
    canvas.SetRop2(rop);
}

void CSubCharTableWnd::paintEvent(QPaintEvent*)
{
    try {
        PaintBackBuffer();
        QPainter p(this);
        p.drawImage(0, 0, m_backBuffer);
    } catch (const std::exception&) {
        // The previous picture stays; nothing may leave the event loop.
    }
}

// Draws each cell with white top and left lines and grey bottom and right lines, which makes it
// look raised. The loops cover the full grid, so cells beyond the last entry get their lines too.
void CSubCharTableWnd::DrawGridLines(KvCanvas& canvas)
{
    const int W = m_nCellWidth, rh = RowHeight();
    for (int r = 0; r < m_nRows; ++r) {
        const int top = m_nMarginY + r * rh;
        for (int c = 0; c < m_nColumns; ++c) {
            const int x = m_nMarginX + c * W;
            canvas.SelectPen({KvPenStyle::Solid, 0, kSubTableWhite});
            SubTableLine(canvas, x, top, x + W, top);
            // Separates the sample band from the glyph area. With top 0 and a sample height of 20,
            // the light grey line is at y = 19 and the white one at y = 20, the first line of the
            // glyph area.
            if (HasSampleRows()) {
                const int bottom = top + m_nSampleHeight;
                canvas.SelectPen({KvPenStyle::Solid, 0, kLightGrey});
                SubTableLine(canvas, x, bottom - 1, x + W - 1, bottom - 1);
                canvas.SelectPen({KvPenStyle::Solid, 0, kSubTableWhite});
                SubTableLine(canvas, x, bottom, x + W - 1, bottom);
            }
            canvas.SelectPen({KvPenStyle::Solid, 0, kGrey});
            SubTableLine(canvas, x + 1, top + rh - 1, x + W, top + rh - 1);
            canvas.SelectPen({KvPenStyle::Solid, 0, kSubTableWhite});
            SubTableLine(canvas, x, top, x, top + rh);
            canvas.SelectPen({KvPenStyle::Solid, 0, kGrey});
            SubTableLine(canvas, x + W - 1, top + 1, x + W - 1, top + rh);
        }
    }
}

// ---------------------------------------------------------------------------

CIVSSubCharTableWnd::CIVSSubCharTableWnd(QWidget* parent) : CSubCharTableWnd(parent) {}

// Looks for the base first among those with several sequences, then among the single ones, and
// sizes the grid to the number found. The base and entries are stored before the base class's
// Create, so the first paint already finds them.
bool CIVSSubCharTableWnd::Create(QPoint screen, CCharTableWnd* owner, uint32_t base, int cellWidth, int glyphHeight,
                                 int sampleRowHeight, int id)
{
    if (!owner)
        return false;
    const CKanvelDoc& doc = owner->Document();
    std::vector<CIVSVariationSelectorInfo> entries;
    if (!doc.FindUnicodeIVS(base, entries)) {
        // A base with one sequence is kept in a list of its own.
        const auto& singles = doc.m_arrSingleIVS;
        // The binary search requires the single list to be sorted by code point. It returns the
        // first entry not below the base, so the check after it must still compare for equality.
        const auto it = std::lower_bound(singles.begin(), singles.end(), base,
                                         [](const CUnicodeIVS& a, uint32_t b) { return a.m_nCodePoint < b; });
        if (it == singles.end() || it->m_nCodePoint != base)
            return false;
        entries = it->m_arrSelectors;
    }
    if (entries.empty())
        return false;
    m_nBase = base;
    m_entries = std::move(entries);
    m_strTip.clear();
    const KvSubGridShape shape = SubTableGridShape(int(m_entries.size()));
    return CSubCharTableWnd::Create(screen, owner, cellWidth, glyphHeight, shape.columns, shape.rows, sampleRowHeight,
                                    id);
}

// With cells 40 wide and rows 50 high in 3 columns, the point (85, 60) is column 2, row 1, so
// index 5. Unfilled cells give -1: 7 entries in a 3 × 3 grid leave indexes 7 and 8 without a hit.
int CIVSSubCharTableWnd::HitTest(QPoint p) const
{
    const QSize client = ClientSize();
    // Positions left of or above the grid are refused before dividing, because integer division
    // rounds -1 / 40 to 0 and would report the first cell. The size checks keep the divisors above
    // zero.
    if (p.x() < m_nMarginX || p.y() < m_nMarginY || p.x() >= client.width() || p.y() >= client.height()
        || m_nCellWidth <= 0 || RowHeight() <= 0)
        return -1;
    const int column = (p.x() - m_nMarginX) / m_nCellWidth;
    const int row = (p.y() - m_nMarginY) / RowHeight();
    // Without this check, a point right of the last column would count as a cell of the next row.
    if (column >= m_nColumns)
        return -1;
    const int index = column + row * m_nColumns;
    return index < int(m_entries.size()) ? index : -1;
}

QString CIVSSubCharTableWnd::TipText() const
{
    return m_strTip;
}

std::vector<uint16_t> CIVSSubCharTableWnd::OpenGlyphs() const
{
    return m_pOwner ? m_pOwner->Layout().OpenGlyphSet() : std::vector<uint16_t>{};
}

// Fills the glyph area of those entries whose glyph is in the owner's open set. The set must be
// sorted, as it is searched by halves here and in DrawSamples.
void CIVSSubCharTableWnd::DrawCellBackgrounds(KvCanvas& canvas)
{
    const std::vector<uint16_t> open = OpenGlyphs();
    if (open.empty() || !m_pOwner)
        return;
    canvas.SelectPen({KvPenStyle::Solid, 0, kLightGrey});
    canvas.SelectBrush({KvBrushStyle::Solid, m_pOwner->Settings().colorOpenBack});
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const auto glyph = uint16_t(m_entries[i].m_nGlyphIndex);
        if (!std::binary_search(open.begin(), open.end(), glyph))
            continue;
        const int x = CellX(int(i)), y = GlyphTop(int(i));
        canvas.Rectangle(x, y, x + m_nCellWidth - 1, y + m_nGlyphHeight - 1);
    }
}

void CIVSSubCharTableWnd::DrawGlyphs(KvCanvas& canvas)
{
    if (!m_pOwner || !m_pDoc)
        return;
    CCharTableWnd& owner = *m_pOwner;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const auto glyph = uint16_t(m_entries[i].m_nGlyphIndex);
        // An entry whose glyph index lies outside the document's table is passed over, leaving its
        // cell without an outline.
        if (glyph >= m_pDoc->m_arrCharTbl.size())
            continue;
        // Variant glyphs are loaded when first drawn. This has to come before the points are
        // fetched below.
        if (!m_pDoc->m_arrCharTbl[glyph].m_bLoaded)
            m_pDoc->LoadVariantGlyph(m_pDoc->m_fontFile, m_nBase, m_entries[i].m_nVariationSelector);
        bool live = false;
        const std::span<const CGlyphPoint> points = owner.GetGlyphPoints(glyph, live);
        DrawGlyphOutline(canvas, points, CellX(int(i)) + CScreenDpi::ScaleX(2), GlyphTop(int(i)) + CScreenDpi::ScaleY(2),
                         m_pDoc->m_nAscent, m_pDoc->m_nDescent, m_nGlyphHeight, owner.Settings().colorChar);
    }
}

// Works in two modes. With the same-frame setting, the sample goes into the glyph's own cell at
// the same left inset, under the outline drawn later; otherwise it is centred in the band above
// the glyph.
void CIVSSubCharTableWnd::DrawSamples(KvCanvas& canvas)
{
    if (!m_pOwner)
        return;
    const KvCharTableSettings& s = m_pOwner->Settings();
    const bool sameFrame = s.bSameFrameSampleGlyph;
    QFont font;
    font.setFamilies({m_strSampleFace});
    // Qt needs a pixel size above 0, so the result is held at 1 or more.
    font.setPixelSize(std::max(1, CScreenDpi::PointsToPixels(sameFrame ? s.nFontSize : s.nSampleSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFont saved = canvas.SelectFont(font);
    const uint32_t savedAlign = canvas.SetTextAlign(sameFrame ? kTextAlignBaseline : (kTextAlignBaseline | kTextAlignCenter));
    const std::vector<uint16_t> open = OpenGlyphs();
    const QRect all(QPoint(0, 0), ClientSize());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int x = CellX(int(i));
        const int rowTop = m_nMarginY + (int(i) / std::max(1, m_nColumns)) * RowHeight();
        const auto glyph = uint16_t(m_entries[i].m_nGlyphIndex);
        KvColorRef colour = s.colorSampleOther;
        QRect clip(x, rowTop, m_nCellWidth, m_nSampleHeight);
        int tx = x + m_nCellWidth / 2;
        // In this mode the colour tells open glyphs from the rest, and the clip moves from the
        // band to the glyph area. It needs no band, so it also works when HasSampleRows is false.
        if (sameFrame) {
            colour = std::binary_search(open.begin(), open.end(), glyph) ? s.colorOpenSample : s.colorSample;
            clip = QRect(x, GlyphTop(int(i)), m_nCellWidth, m_nGlyphHeight);
            tx = x + CScreenDpi::ScaleX(2);
        } else if (!HasSampleRows()) {
            continue;
        }
        canvas.SetTextColor(colour);
        canvas.SetClipRect(clip.intersected(all));
        canvas.TextOut(tx, clip.top() + CScreenDpi::ScaleY(2) + m_pOwner->m_nSampleBaseline,
                       CodePointsToUTF16(m_nBase, m_entries[i].m_nVariationSelector));
    }
    // Widens the clip from the last cell to the whole picture; DrawGlyphs runs next on the same
    // canvas and would otherwise be cut to that cell.
    canvas.SetClipRect(all);
    canvas.SetTextAlign(savedAlign);
    canvas.SelectFont(saved);
}

void CIVSSubCharTableWnd::mouseMoveEvent(QMouseEvent* event)
{
    try {
        const int index = HitTest(event->position().toPoint());
        // Within one cell nothing changes, so the tip stays where it appeared instead of following
        // each move.
        if (index == m_nHotCell)
            return;
        if (index >= 0 && m_pDoc) {
            const CIVSVariationSelectorInfo& e = m_entries[size_t(index)];
            m_strTip = SubTableTipText(m_nBase, e, m_pDoc->GetCodeOfGlyph(uint16_t(e.m_nGlyphIndex)));
            if (m_pTip)
                m_pTip->ShowAt(event->globalPosition().toPoint() + QPoint(16, 16), m_strTip);
        }
        // Off the grid the tip keeps its last text.
        SetHotCell(index);
    } catch (const std::exception&) {
    }
}

void CIVSSubCharTableWnd::mouseReleaseEvent(QMouseEvent* event)
{
    try {
        if (event->button() != Qt::LeftButton)
            return;
        // The release picks the cell under the pointer, as the last move left it.
        const int index = HitTest(event->position().toPoint());
        if (index != m_nHotCell)
            SetHotCell(index);
        // Releasing off the grid leaves -1 here: the pop-up just closes and nothing is opened.
        const int hot = m_nHotCell;
        Destroy();
        if (hot >= 0 && m_pOwner) {
            // Copied by value because the call runs later from the event loop, when this window
            // may already hold another base's entries.
            const uint32_t base = m_nBase, selector = m_entries[size_t(hot)].m_nVariationSelector;
            QPointer<CCharTableWnd> owner = m_pOwner;
            // The owner opens the sequence once this pop-up is gone.
            QMetaObject::invokeMethod(
                owner.data(),
                [owner, base, selector] {
                    if (owner)
                        owner->OpenVariation(base, selector);
                },
                Qt::QueuedConnection);
        }
    } catch (const std::exception&) {
    }
}

void CIVSSubCharTableWnd::contextMenuEvent(QContextMenuEvent* event)
{
    try {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("388"));
        menu.setTitle(QStringLiteral("文字一覧ウィンドウにおけるポップアップメニュー"));   // the menu resource's caption
        QAction* one = menu.addAction(QStringLiteral("この文字をコピー"));
        one->setObjectName(QString::number(kvcmd::kSubTableCopyOne));
        QAction* all = menu.addAction(QStringLiteral("すべての文字をコピー"));
        all->setObjectName(QString::number(kvcmd::kSubTableCopyAll));
        // Blocks until the menu closes. Dismissing it returns null, which matches neither action,
        // so nothing is copied.
        QAction* chosen = menu.exec(event->globalPos());
        if (chosen == one)
            CopyOne();
        else if (chosen == all)
            CopyAll();
    } catch (const std::exception&) {
    }
}

// Closes the pop-up first, even when no cell is hot and nothing gets copied. The index is checked
// against the entries before use.
void CIVSSubCharTableWnd::CopyOne()
{
    const int hot = m_nHotCell;
    Destroy();
    if (m_nBase == 0 || hot < 0 || size_t(hot) >= m_entries.size())
        return;
    PutOnClipboard({m_entries[size_t(hot)].m_nVariationSelector});
}

void CIVSSubCharTableWnd::CopyAll()
{
    Destroy();
    if (m_nBase == 0)
        return;
    std::vector<uint32_t> selectors;
    for (const CIVSVariationSelectorInfo& e : m_entries)
        selectors.push_back(e.m_nVariationSelector);
    PutOnClipboard(selectors);
}

void CIVSSubCharTableWnd::PutOnClipboard(const std::vector<uint32_t>& selectors)
{
    if (!m_pDoc)
        return;
    // The plain text is set in any case. The RTF is built from that same text, so both forms carry
    // the same sequences.
    KvCharCopyText text;
    text.unicode = VariationSequencesText(m_nBase, selectors);
    // Other programs have the font only when it is installed: only then the RTF that
    // names it.
    if (m_pDoc->m_bInstalledFont || m_pDoc->m_bTempInstalled)
        text.rtf = BuildCharRtf(m_pDoc->m_nFontKind, RtfFaceNameOf(*m_pDoc), RtfUnicodeUnits(text.unicode));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(MakeCopyMimeData(text));
}

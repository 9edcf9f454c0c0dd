// The character table window's list form: the list of its characters, the band above
// it that shows the selection large among its neighbours, and their input.

#include "chartable/chartablelistctrl.h"
#include "chartable/chartablewnd.h"
#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "framework/canvas.h"
#include "framework/screendpi.h"
#include "platform/host.h"
#include "platform/stringtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// The band: paints what the table draws for the selection and its neighbours.
class CCharTableWnd::Strip final : public QWidget {
public:
    // The table is both parent and data source. The band keeps no state of its own: the buffer,
    // selection and animation tick it paints from all belong to the table.
    explicit Strip(CCharTableWnd& table) : QWidget(&table), m_table(table)
    {
        // Qt does not erase the background first. That holds only while paintEvent covers the
        // whole exposed area, which it does by copying from a buffer that DrawStrip fills edge to
        // edge.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setObjectName(QStringLiteral("strip"));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // An exception must not travel out of a Qt event handler, so a failed paint ends here and
        // the band keeps its earlier picture.
        try {
            QImage& buffer = m_table.m_stripBuffer;
            // The buffer is made again only when the band's size has changed. A new QImage has
            // undefined pixels, so DrawStrip has to fill it before anything else.
            if (buffer.size() != size()) {
                buffer = QImage(size(), QImage::Format_RGB32);
                // QImage gives a null image when it cannot be allocated. Its size is then 0 by 0,
                // so the next paint tries to allocate again.
                if (buffer.isNull()) {
                    CurrentHost().MessageBox(KvLoadString(10027), KvHost::Buttons::Ok, KvHost::Icon::Error);
                    return;
                }
            }
            KvCanvas canvas(buffer);
            canvas.SetYUp(false);
            m_table.DrawStrip(canvas, rect());
            QPainter p(this);
            // The band is composed completely in the buffer, then only the exposed part is copied,
            // which avoids flicker during the slide.
            p.drawImage(event->rect(), buffer, event->rect());
        } catch (const std::exception&) {
        }
    }

private:
    CCharTableWnd& m_table;
};

namespace {

// The list's context menu: the table's menu for the selected item.
class ListMenuFilter final : public QObject {
public:
    explicit ListMenuFilter(CCharTableWnd& table) : QObject(&table), m_table(table) {}

protected:
    // Context menu events are consumed in each case, even without a selection or after an
    // exception, so the view never handles them itself. Other events pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        try {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            if (!m_table.ListCtrl() || m_table.ListCtrl()->SelectedItem() < 0)
                return true;
            // The menu is owned here and lives until the chosen command has run, because the
            // chosen action is still read after exec returns.
            const std::unique_ptr<QMenu> menu = m_table.BuildContextMenu();
            // exec blocks until the menu closes and gives null when it is dismissed. The action's
            // object name holds the command number as decimal text.
            if (QAction* chosen = menu->exec(menuEvent->globalPos()))
                m_table.OnTableCommand(chosen->objectName().toInt());
        } catch (const std::exception&) {
        }
        return true;
    }

private:
    CCharTableWnd& m_table;
};

} // namespace

QWidget* CCharTableWnd::StripWidget() const
{
    return m_pStrip;
}

// Builds the band, the list and the slide timer, and connects the list's signals to the handlers
// below. The order matters: FillList and UpdateStripHeight at the end return without effect unless
// the list and the band exist.
void CCharTableWnd::CreateListMode()
{
    m_pStrip = new Strip(*this);
    m_pList = new CCharTableListCtrl(m_doc, this);
    m_pList->List().SetCodeKind(m_layout.CodeKind());
    m_pList->List().SetVertical(m_layout.Mode() == KvCharTableMode::VerticalForms);
    m_pList->List().SetTextFile(m_layout.Mode() == KvCharTableMode::TextFile);
    // A scroll area receives mouse-driven context menu events on its viewport, so the filter goes
    // there and not on the list itself. The table window owns the filter.
    m_pList->viewport()->installEventFilter(new ListMenuFilter(*this));
    m_pStripTimer = new QTimer(this);
    // Only the interval is set here. StartStripAnimation starts the timer and OnStripTimer stops
    // it.
    m_pStripTimer->setInterval(kStripTickMs);
    connect(m_pStripTimer, &QTimer::timeout, this, [this] {
        try {
            OnStripTimer();
        } catch (const std::exception&) {
        }
    });
    connect(m_pList, &CCharTableListCtrl::itemClicked, this, [this](int item) { OnListClick(item, false); });
    connect(m_pList, &CCharTableListCtrl::itemDoubleClicked, this, [this](int item) { OnListClick(item, true); });
    connect(m_pList, &CCharTableListCtrl::itemSelected, this, [this](int item) { OnListItemSelected(item); });
    connect(m_pList, &CCharTableListCtrl::activeViewCharRequested, this, [this] { SelectActiveViewChar(); });
    // The list and its band take the grid's place.
    GridWidget()->hide();
    m_vBar->hide();
    m_hBar->hide();
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) {
        // The band keeps its fixed height at index 1, and the list below it gets stretch 1 and so
        // takes the spare height.
        outer->insertWidget(1, m_pStrip);
        outer->insertWidget(2, m_pList, 1);
    }
    m_sampleCheck->setEnabled(false);
    // A first fill sorts by code, except for a text file's characters, which stay in the order the
    // fill gives them.
    FillList(m_layout.Mode() != KvCharTableMode::TextFile, kListColumnCode);
    UpdateStripHeight();
}

void CCharTableWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    try {
        UpdateStripHeight();
    } catch (const std::exception&) {
    }
}

// The height follows that of the whole table window, not of the band, so it must be set again on
// each resize.
void CCharTableWnd::UpdateStripHeight()
{
    if (m_pStrip)
        m_pStrip->setFixedHeight(StripBandHeight(height()));
}

// The pointers borrow what the layout returns by reference, without copying. Use the result at
// once, as FillList does, and do not keep it across a change of the layout.
KvCharListSource CCharTableWnd::ListSource() const
{
    KvCharListSource source;
    source.mode = m_layout.Mode();
    source.onlyCreated = m_layout.OnlyCreated();
    source.created = &m_layout.CreatedCodes();
    source.createdGlyphs = &m_layout.CreatedGlyphs();
    source.textChars = &m_layout.TextChars();
    return source;
}

// Rebuilds the rows from the layout. With keepSort the present sort is applied again; if there is
// none, sortColumn is used ascending, and a negative sortColumn leaves the rows unsorted. Without
// keepSort the mark is cleared and sortColumn is ignored.
void CCharTableWnd::FillList(bool keepSort, int sortColumn)
{
    if (!m_pList)
        return;
    // Column and direction are noted before SortBy and Refill can alter them.
    const int noted = m_pList->SortColumn();
    const bool ascending = m_pList->SortAscending();
    if (!keepSort && noted >= 0)
        m_pList->SortBy(-1, true);
    KvCharTableList& list = m_pList->List();
    list.SetCodeKind(m_layout.CodeKind());
    list.SetVertical(m_layout.Mode() == KvCharTableMode::VerticalForms);
    list.SetTextFile(m_layout.Mode() == KvCharTableMode::TextFile);
    m_pList->Refill(ListSource(), keepSort && noted == kListColumnCode && list.TextFile());
    // Refill drops the selection, so the noted item must go too; its index would belong to the old
    // rows.
    m_nSelectedListItem = -1;
    if (keepSort) {
        if (noted >= 0)
            m_pList->SortBy(noted, ascending);
        else if (sortColumn >= 0)
            m_pList->SortBy(sortColumn, true);
    }
    if (m_pStrip)
        m_pStrip->update();
}

// A double click always opens the character of a valid item, a single click only when bSGClick is
// set.
void CCharTableWnd::OnListClick(int item, bool doubleClick)
{
    if (!m_pList || item < 0 || size_t(item) >= m_pList->List().RowCount())
        return;
    if (!doubleClick && !m_settings.bSGClick)
        return;
    // The row is copied, so the values stay valid even if opening the character changes the list.
    const KvCharListRow row = m_pList->List().Row(size_t(item));
    OpenChar(row.code, row.selector, m_pList->List().RowCodeKind(), m_pList->List().Vertical());
    // After a single click the list takes the focus back, so the keyboard goes on working in it.
    // After a double click the focus stays where OpenChar left it.
    if (!doubleClick)
        m_pList->setFocus(Qt::OtherFocusReason);
}

void CCharTableWnd::OnListItemSelected(int item)
{
    if (!m_pList || item < 0)
        return;
    // The index is noted before the range check; only the animation needs an existing row.
    m_nSelectedListItem = item;
    if (size_t(item) < m_pList->List().RowCount())
        StartStripAnimation();
}

// On false the two output values are left untouched, so callers must test the result first.
bool CCharTableWnd::SelectedListChar(uint32_t& code, uint32_t& selector) const
{
    if (!m_pList)
        return false;
    const int item = m_pList->SelectedItem();
    if (item < 0 || size_t(item) >= m_pList->List().RowCount())
        return false;
    code = m_pList->List().Row(size_t(item)).code;
    selector = m_pList->List().Row(size_t(item)).selector;
    return true;
}

void CCharTableWnd::RepaintCells()
{
    if (QWidget* grid = GridWidget())
        grid->update();
    if (m_pStrip)
        m_pStrip->update();
}

// Starts the slide from the item last shown at rest (m_nStripIndex) to the new selection. With no
// such item there is nothing to slide from, and one repaint shows the selection directly. A new
// selection during a slide restarts at tick 1 from the same starting item.
void CCharTableWnd::StartStripAnimation()
{
    if (m_nStripIndex < 0) {
        if (m_pStrip)
            m_pStrip->update();
        return;
    }
    m_nStripTick = 1;
    if (m_pStrip)
        m_pStrip->update();
    if (m_pStripTimer)
        m_pStripTimer->start();
}

void CCharTableWnd::OnStripTimer()
{
    // Ticks run from 1 to kStripTicks. The next timeout stops the timer and sets 0, the resting
    // state, in which the last repaint makes the selection the new starting item.
    if (++m_nStripTick > kStripTicks) {
        if (m_pStripTimer)
            m_pStripTimer->stop();
        m_nStripTick = 0;
    }
    if (m_pStrip)
        m_pStrip->update();
}

std::vector<KvStripItem> CCharTableWnd::StripItems() const
{
    if (!m_pList || !m_pStrip)
        return {};
    return ComputeStripItems(m_pStrip->width(), 0, m_pStrip->height(), int(m_pList->List().RowCount()),
                             m_pList->SelectedItem(), m_nStripIndex, m_nStripTick);
}

void CCharTableWnd::DrawStrip(KvCanvas& canvas, const QRect& box)
{
    // QRect::right() is left + width - 1, so 1 is added to get the exclusive edge: a box 200 wide
    // from 0 has right() 199 and is filled up to 200.
    canvas.FillRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1, KvBrush{KvBrushStyle::Solid, 0x5A5A5A});
    if (!m_pList)
        return;
    const int selected = m_pList->SelectedItem();
    if (selected < 0) {
        // Forgetting the starting item makes the next selection appear at once, without a slide.
        m_nStripIndex = -1;
        return;
    }
    const std::vector<KvStripItem> items = StripItems();
    // This comes after StripItems, which still needs the old starting item. While the tick is not
    // 0 that item must not change, or the slide would jump.
    if (m_nStripTick == 0)
        m_nStripIndex = selected;
    const KvCharTableList& list = m_pList->List();
    for (const KvStripItem& item : items) {
        // Neighbours that would lie before the first or after the last row are left out.
        if (item.item < 0 || size_t(item.item) >= list.RowCount())
            continue;
        const KvCharListRow& row = list.Row(size_t(item.item));
        const uint16_t glyph = list.GlyphOf(row);
        if (glyph == kNoGlyph)
            continue;
        const bool installed = (m_doc.m_bInstalledFont || m_doc.m_bTempInstalled) && !IsGlyphChanged(glyph);
        // Outlines are loaded on demand, during painting. An unchanged glyph of an installed font
        // needs none, since the system draws it.
        if (!installed && glyph < m_doc.m_arrCharTbl.size() && !m_doc.m_arrCharTbl[glyph].m_bLoaded) {
            // A nonzero selector marks a variation sequence, which has its own loader; plain codes
            // are loaded by code kind and code.
            if (row.selector != 0)
                m_doc.LoadVariantGlyph(m_doc.m_fontFile, row.code, row.selector);
            else
                m_doc.LoadGlyphRange(m_doc.m_fontFile, list.RowCodeKind(), row.code, 11, list.Vertical());
        }
        DrawStripItem(canvas, item, glyph, box);
    }
}

void CCharTableWnd::DrawStripItem(KvCanvas& canvas, const KvStripItem& item, uint16_t glyph, const QRect& clip)
{
    // Multiplying copies the grey level into all three colour bytes: 0x5A becomes 0x5A5A5A.
    const KvColorRef grey = KvColorRef(item.grey) * 0x010101u;
    const QRect square(item.x, item.y, item.size, item.size);
    canvas.FillRect(item.x, item.y, item.x + item.size, item.y + item.size, KvBrush{KvBrushStyle::Solid, grey});
    // An em box of no height has no scale: the square stays empty.
    if (int(m_doc.m_nAscent) + int(m_doc.m_nDescent) == 0)
        return;
    // The glyph gets eight tenths of the square, with a tenth as margin: a size of 100 gives an
    // inner box of 80 at offset 10.
    const int inner = item.size * 8 / 10;
    const QRect squareClip = square.intersected(clip);
    if ((m_doc.m_bInstalledFont || m_doc.m_bTempInstalled) && !IsGlyphChanged(glyph)) {
        // An installed font shows its glyph as the system draws it, from the installed
        // face (by glyph index, so that sequences and vertical forms come out too).
        EnsureInstalledFaces();
        if (!m_glyphTextFontFace)
            return;
        const int ascent = m_doc.m_nAscent, descent = m_doc.m_nDescent;
        // The em box is scaled to the inner box. With ascent 880, descent 120, item.y 20 and size
        // 100 the baseline is 20 + 10 + 70 = 100. The test for a zero sum above keeps this
        // division valid.
        const int baseline = item.y + item.size / 10 + MulDiv(ascent, inner, ascent + descent);
        DrawInstalledGlyphMask(canvas, *m_glyphTextFontFace, 0, glyph, item.x + item.size / 10, baseline, inner,
                               squareClip, 0x000000);
        return;
    }
    bool live = false;
    // Changed glyphs and fonts that are not installed are drawn from their points, in the same
    // inner box as the installed ones.
    const std::span<const CGlyphPoint> points = GetGlyphPoints(glyph, live);
    DrawGlyphOutline(canvas, points, item.x + item.size / 10, item.y + item.size / 10, m_doc.m_nAscent, m_doc.m_nDescent,
                     inner, 0x000000, squareClip);
}

/*
 * Paints the current tool's choices in a strip and turns a click into the setting it landed on.
 * Five constant panels each hold three functions: one maps a position to a value, one paints the
 * choices, and one passes the value on to the editor or the view. The widget keeps no setting of
 * its own; painting and clicking both look the panel up from the tool the editor holds at that
 * moment. The click bands and the painted rectangles are separate literals for the same layout, so
 * a change to one needs a matching change in the other.
 */
#include "bitmap/bmptoolpanel.h"

#include "bitmap/bitmaptooltable.h"
#include "bitmap/fontbitmapdoc.h"
#include "bitmap/fontbitmapview.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kPanelHighlight(0xA8, 0xA8, 0xA8);

KvBitmapEditModel& PanelEditor(CFontBitmapView& view) { return view.Document().Editor(); }

const KvBitmapOptionPanel* PanelOfTool(int tool)
{
    const KvBitmapToolRow* row = ToolRowOf(BitmapToolTable(), KvBmpTool(tool));
    return row ? row->panel : nullptr;
}

} // namespace

// Bands are 16 high, so y = 20 gives size 6, whose mark is painted from 18 to 31. Sizes returned
// here have to occur in kEraserSizes: painting marks the entry equal to the editor's size, and a
// value outside that table would leave nothing marked.
const KvBitmapOptionPanel kEraserSizePanel{
    [](int, int y, int, int*) { return y < 16 ? 4 : y < 32 ? 6 : y < 48 ? 8 : 10; },
    [](QPainter& p, const KvBitmapEditModel& editor, int cw) {
        const int tops[4] = {2, 18, 34, 50};
        for (int i = 0; i < 4; ++i) {
            const int size = kEraserSizes[size_t(i)];
            if (size == editor.EraserSize())
                p.fillRect((cw - 14) / 2, tops[i], 14, 14, kPanelHighlight);
            p.fillRect((cw - size) / 2, tops[i] + 7 - size / 2, size, size, Qt::black);
        }
    },
    [](CFontBitmapView& view, int value, int) { PanelEditor(view).SetEraserSize(value); },
};

const KvBitmapOptionPanel kLineWidthPanel{
    [](int, int y, int, int*) { return y < 15 ? 1 : y < 27 ? 3 : y < 39 ? 5 : y < 51 ? 8 : 10; },
    [](QPainter& p, const KvBitmapEditModel& editor, int cw) {
        // Bars start at the mark's top + (10 - width) / 2, which centres them in its 10 rows:
        // width 3 in the second band starts at 16 + 3 = 19.
        const int tops[5] = {4, 16, 28, 40, 52}, bars[5] = {8, 19, 30, 41, 52};
        for (int i = 0; i < 5; ++i) {
            const int w = kLineWidths[size_t(i)];
            if (w == editor.LineWidth())
                p.fillRect(3, tops[i], cw - 6, 10, kPanelHighlight);
            p.fillRect(7, bars[i], cw - 14, w, Qt::black);
        }
    },
    [](CFontBitmapView& view, int value, int) { PanelEditor(view).SetLineWidth(value); },
};

const KvBitmapOptionPanel kFillStylePanel{
    [](int, int y, int, int*) { return y < 22 ? 0 : y < 44 ? 1 : 2; },
    [](QPainter& p, const KvBitmapEditModel& editor, int cw) {
        const int tops[3] = {4, 24, 44};
        for (int i = 0; i < 3; ++i) {
            // The position in the list doubles as the KvShapeFill number, so the order here, in
            // the click bands and in the enum must agree.
            if (i == int(editor.FillStyle()))
                p.fillRect((cw - 36) / 2, tops[i], 36, 18, kPanelHighlight);
            p.setBrush(i == 0 ? QBrush(Qt::NoBrush) : i == 1 ? QBrush(Qt::white) : QBrush(Qt::black));
            p.drawRect((cw - 28) / 2, tops[i] + 4, 28, 10);
        }
    },
    [](CFontBitmapView& view, int value, int) { PanelEditor(view).SetFillStyle(KvShapeFill(value)); },
};

const KvBitmapOptionPanel kBrushPanel{
    [](int x, int y, int cw, int* kind) {
        const int row = y < 16 ? 0 : y < 32 ? 1 : y < 48 ? 2 : 3;
        // The columns take 41 pixels together and are centred. With cw = 44, x0 is 1 and the
        // splits fall at 17 and 29, so a click at (20, 35) gives row 2, column 1.
        const int x0 = (cw - 41) / 2;
        const int column = x < x0 + 16 ? 0 : x < x0 + 28 ? 1 : 2;
        if (kind)
            *kind = row;
        return BrushSizes(KvBrushKind(row))[size_t(column)];
    },
    [](QPainter& p, const KvBitmapEditModel& editor, int cw) {
        const int x0 = (cw - 41) / 2;
        const int columns[3] = {x0 + 3, x0 + 16, x0 + 29};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column) {
                const int size = BrushSizes(KvBrushKind(row))[size_t(column)];
                if (row == int(editor.BrushKind()) && size == editor.BrushSize())
                    p.fillRect(columns[column], 2 + 16 * row, 11, 14, kPanelHighlight);
                const KvStamp stamp = BrushStamp(KvBrushKind(row), size);
                const int left = columns[column] + (11 - stamp.size) / 2, top = 2 + 16 * row + (14 - stamp.size) / 2;
                // Stamp row 0 belongs at the bottom, so r is turned over: with size 5, r = 0 lands
                // on top + 4.
                for (int r = 0; r < stamp.size; ++r)
                    for (int c = 0; c < stamp.size; ++c)
                        if (stamp.IsSet(c, r))
                            p.fillRect(left + c, top + stamp.size - 1 - r, 1, 1, Qt::black);
            }
    },
    [](CFontBitmapView& view, int value, int kind) { PanelEditor(view).SetBrush(KvBrushKind(kind), value); },
};

const KvBitmapOptionPanel kZoomPanel{
    [](int, int y, int, int*) { return y < 16 ? 100 : y < 32 ? 200 : y < 48 ? 300 : 400; },
    [](QPainter& p, const KvBitmapEditModel& editor, int cw) {
        const int tops[4] = {1, 17, 33, 49};
        const char* texts[4] = {"1倍", "2倍", "3倍", "4倍"};
        for (int i = 0; i < 4; ++i) {
            if (editor.Zoom() == (i + 1) * 100)
                p.fillRect(1, tops[i], cw - 2, 15, kPanelHighlight);
            p.drawText(QRect(0, tops[i], cw, 15), Qt::AlignCenter, QString::fromUtf8(texts[i]));
        }
    },
    [](CFontBitmapView& view, int value, int) { view.SetZoomPercent(value); },
};

int PanelValueAt(int tool, int x, int y, int cw, int* kind)
{
    const KvBitmapOptionPanel* panel = PanelOfTool(tool);
    return panel ? panel->valueAt(x, y, cw, kind) : -1;
}

CImpBmpToolBarSubitem::CImpBmpToolBarSubitem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("112"));
    setFixedHeight(kPanelHeight);
    // At width 44 the brush columns start at 4, 17 and 30, and the last one ends at 40, inside the
    // frame.
    setMinimumWidth(44);
}

void CImpBmpToolBarSubitem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int cw = width();
    p.fillRect(rect(), palette().button());
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(0, height() - 1, 0, 0);
    p.drawLine(0, 0, cw - 1, 0);
    p.setPen(Qt::white);
    p.drawLine(cw - 1, 0, cw - 1, height() - 1);
    p.drawLine(cw - 1, height() - 1, 0, height() - 1);
    // The frame is already drawn here, so a panel without a view still shows as an empty box.
    if (!m_pView)
        return;
    const KvBitmapEditModel& editor = m_pView->Document().Editor();
    // The zoom texts and the fill style outlines use this pen; without it they would take the
    // white left from the frame.
    p.setPen(Qt::black);
    if (const KvBitmapOptionPanel* panel = BitmapToolRow(editor.Tool()).panel)
        panel->paint(p, editor, cw);
}

void CImpBmpToolBarSubitem::mousePressEvent(QMouseEvent* event)
{
    // A locked document still has its choices painted, but clicks on them do nothing.
    if (!m_pView || m_pView->Document().IsLocked())
        return;
    const KvBitmapOptionPanel* panel = BitmapToolRow(m_pView->Document().Editor().Tool()).panel;
    if (!panel)
        return;
    const QPoint at = event->position().toPoint();
    // The value is read first: it also fills in the brush kind that the choice passes on.
    int kind = 0;
    const int value = panel->valueAt(at.x(), at.y(), width(), &kind);
    panel->choose(*m_pView, value, kind);
    update();
}

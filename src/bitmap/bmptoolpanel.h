#pragma once
// CImpBmpToolBarSubitem: the options panel under the paint tool buttons. It shows the
// settings of the current tool's panel (eraser sizes, line widths, brush shapes, fill
// styles or zoom levels; the tool's table row names it), marks the current one, and a
// click sets it in the editor.
//
// Lengths are at 96 dots per inch; the bands compare with a strict less-than.

#include <QWidget>

class CFontBitmapView;
class KvBitmapEditModel;
class QPainter;

// One kind of options panel.
struct KvBitmapOptionPanel {
    // What a click at (x, y) on a panel of client width cw chooses: the value (eraser
    // size, line width, fill style, zoom percent), or for the brush the kind in `kind`
    // and the size in the result.
    int (*valueAt)(int x, int y, int cw, int* kind);
    // Draws the choices on a panel of client width cw, the current one marked.
    void (*paint)(QPainter& painter, const KvBitmapEditModel& editor, int cw);
    // Takes a value valueAt gave.
    void (*choose)(CFontBitmapView& view, int value, int kind);
};

extern const KvBitmapOptionPanel kEraserSizePanel;
extern const KvBitmapOptionPanel kLineWidthPanel;
extern const KvBitmapOptionPanel kFillStylePanel;
extern const KvBitmapOptionPanel kBrushPanel;
extern const KvBitmapOptionPanel kZoomPanel;

// What a click at (x, y) on a panel of client width cw chooses for the tool (a
// KvBmpTool's number): the panel's value, or -1 when the tool has no panel.
int PanelValueAt(int tool, int x, int y, int cw, int* kind = nullptr);

class CImpBmpToolBarSubitem final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 65;
    explicit CImpBmpToolBarSubitem(QWidget* parent = nullptr);
    void SetView(CFontBitmapView* view) { m_pView = view; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CFontBitmapView* m_pView = nullptr;
};

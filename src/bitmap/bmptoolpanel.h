#pragma once
// CImpBmpToolBarSubitem: the options panel under the paint tool buttons. It shows the
// current tool's settings (eraser sizes, line widths, brush shapes, fill styles or
// zoom levels), marks the current one, and a click sets it in the editor.
//
// Lengths are at 96 dots per inch; the bands compare with a strict less-than.

#include <QWidget>

class CFontBitmapView;

// What a click at (x, y) on a panel of client width cw chooses for the tool: the
// value (eraser size, line width, fill style, zoom percent), or for the brush the kind
// in `kind` and the size in the result. -1 when the tool has no panel.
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

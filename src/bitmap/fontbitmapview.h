#pragma once
// CFontBitmapView: the paint window of the image import. It shows the document's
// picture at the zoom on a grey canvas, forwards the mouse to the document's editor
// (bitmapeditmodel.h), and draws what the editor has in hand: the shape preview, the
// rubber band, the floating selection, the text box, and while tracing the boundary
// steps, afterwards the traced outline with its points.
//
// Logical units: one unit a screen pixel at the zoom, (0, 0) the picture's
// bottom-left pixel, y growing upward; the canvas leaves a margin of 10 pixels left of
// and above the picture.

#include "bitmap/bitmaptooltable.h"
#include "framework/commandtarget.h"
#include "geometry/contourtrace.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>

#include <functional>

class CFontBitmapDoc;
class QPlainTextEdit;

class CFontBitmapView final : public QAbstractScrollArea, public KvCommandMap, public ITraceObserver {
    Q_OBJECT
public:
    static constexpr int kMargin = 10;

    explicit CFontBitmapView(CFontBitmapDoc& document, QWidget* parent = nullptr);
    ~CFontBitmapView() override;

    CFontBitmapDoc& Document() const { return m_document; }

    // --- Coordinates ---
    QPoint DeviceToLogical(QPoint device) const;
    QPoint LogicalToDevice(QPoint logical) const;
    // The device point of an image pixel's centre (for tests driving the mouse).
    QPoint ImagePixelToDevice(QPoint pixel) const;

    // --- Zoom ---
    int Zoom() const;
    // The zoom box's choice (index 0 is 400 %): pending work finished, the canvas
    // point at the client centre kept there.
    void ApplyZoomFromCombo(int comboIndex);
    // The options panel's choice: 100, 200, 300 or 400; other values are ignored.
    void SetZoomPercent(int percent);
    // The zoom tool at a device point: next level (previous with the right button),
    // the point brought to the client centre.
    void ZoomAtPoint(QPoint device, bool previous);
    void UpdateScrollSizes();
    QPoint ScrollPosition() const;

    // --- Text tool ---
    QPlainTextEdit* TextBox() const { return m_pTextBox; }
    const QFont& TextFont() const { return m_textFont; }
    int TextPointSize() const { return m_textPoints; }
    // The face or the size from the font bar; each keeps its own setting, the other
    // stays as it is stored.
    void SetTextFontName(const QString& family);
    void SetTextFontSize(int points);
    void SetTextStyle(int kind, bool on);   // 0 bold, 1 italic, 2 underline
    bool TextStyle(int kind) const;

    // --- Tracing ---
    void DrawTraceStep(int fromX, int fromRow, int toX, int toRow) override;

    // Notifications to the frame: the pointer's pixel ("X=%d", "Y=%d" or empty), a
    // zoom change (the zoom box follows), the tool's options panel to repaint, the
    // text box shown or hidden (the font bar follows).
    std::function<void(const QString&, const QString&)> onPointerPixel;
    std::function<void(int zoom)> onZoomChanged;
    std::function<void()> onToolChanged;
    std::function<void(bool shown)> onTextBoxShown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BindCommands();
    void SelectTool(KvBmpTool tool);
    void RunTransform(const std::function<bool()>& action, bool resizes);
    void ShowTextBox();
    void PlaceTextBox();
    void HideTextBox();
    bool RenderText(class CDib& picture, const QRect& box, bool transparent);
    void ApplyScroll(int x, int y);
    void Copy();
    void Paste();
    void AfterZoom(int oldZoom);
    // The pointer's shape over a logical point: the tool's, the move shape over a
    // floating selection, the arrow off the picture or while a trace is shown.
    Qt::CursorShape CursorFor(QPoint logical) const;

    CFontBitmapDoc& m_document;
    QPoint m_pointer{-1, -1};   // logical
    bool m_rightDown = false;
    int m_traceSteps = 0;
    QPlainTextEdit* m_pTextBox = nullptr;
    QFont m_textFont;
    int m_textPoints = 72;
    bool m_bold = false, m_italic = false, m_underline = false;
};

// The clipboard's picture as a one-bit picture, refused (false) when it is empty or
// larger than the editor takes (kMaxPastePixels pixels, 16384 on a side).
inline constexpr int64_t kMaxPastePixels = int64_t(16384) * 8192;
bool ClipboardImageToPicture(const class QImage& image, class CDib& picture);

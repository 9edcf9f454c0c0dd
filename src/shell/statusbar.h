#pragma once
// CMeterStatusBar: the main frame's status bar. Four panes: messages (0), the zoom
// slider with its percentage label (1, id 114), the X (2, id 105) and Y (3, id 106)
// coordinates; a progress meter (id 101) shows over the last pane during long work.
//
// KvZoomSliderLogic is the slider's arithmetic without the widget: the percentage of a
// slider position for the current font, the drag that begins and ends, and the
// position that shows a percentage.

#include <QLabel>
#include <QStatusBar>

#include <functional>
#include <optional>

class QProgressBar;
class QSlider;
class QToolButton;

class KvZoomSliderLogic {
public:
    enum class Code { Line, Page, Track, EndTrack };
    struct Apply {
        int zoom;            // percentage
        bool endTrack;       // the user let go
        double dragStart;    // the zoom (percentage / 100) when this drag began
    };

    // A slider event at that position; nothing without a font (unitsPerEm 0).
    std::optional<Apply> OnScroll(int position, Code code, int unitsPerEm);
    // The slider position that shows the percentage, or nothing when no font is
    // current or the percentage is the one shown last.
    std::optional<int> OnZoomShown(int percent, int unitsPerEm);
    int LastZoom() const { return m_nLastZoom; }
    // The next percentage shown is shown even when it equals the last one (the label
    // was cleared in between).
    void Forget() { m_nLastZoom = 0; }
    double DragStartZoom() const { return m_dDragStart; }

private:
    int m_nLastZoom = 0;
    double m_dDragStart = 0;
};

// Pane widths of the status-bar progress protocol, at 96 dots per inch: mode 0 gives
// the message pane 150 and the last pane the rest of the first three panes' widths;
// mode -1 puts back 300 for the slider pane and 50 for the coordinates.
struct KvStatusPaneLayout {
    int widths[4];
    bool stretch[4];
};
std::optional<KvStatusPaneLayout> StatusProgressLayout(int mode, const KvStatusPaneLayout& current);

class CMeterStatusBar final : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kMeterId = 101;
    static constexpr int kSliderId = 114;
    static constexpr int kLabelId = 521;
    static constexpr int kPaneCount = 4;

    explicit CMeterStatusBar(QWidget* parent = nullptr);

    // The label (QLabel) of a pane; the slider pane's label is its percentage.
    QLabel* PaneLabel(int index) const;
    QWidget* Pane(int index) const;
    void SetPaneText(int index, const QString& text);
    // A pane's width in pixels at 96 dots per inch; a stretching pane takes the rest.
    void SetPaneInfo(int index, bool stretch, int width);
    KvStatusPaneLayout PaneLayout() const;

    void ShowMeter(bool show);
    bool IsMeterShown() const { return m_bMeterShown; }
    QProgressBar* Meter() const { return m_pMeter; }
    // mode 0 starts (panes rearranged, meter shown), 1 sets the percentage (at most
    // 100), -1 ends (the message pane emptied unless a text is given); other modes
    // change no pane. A text goes to the message pane at once.
    void SetStatusProgress(int mode, int percent, const QString& text);

    void EnableZoomSlider(bool enable);
    QSlider* ZoomSlider() const { return m_pSlider; }
    QToolButton* ZoomLabel() const { return m_pLabel; }
    // Shows the percentage in the label and moves the slider to it.
    void SetZoomPercent(int percent);
    // Places the slider and the label inside the pane.
    void LayoutZoomControls(int paneIndex);
    // The label's bottom-left corner on the screen (where the zoom menu drops).
    QPoint GetZoomLabelBottomLeft() const;

    // The font of the current document: its units per em, 0 when none is current.
    void SetUnitsPerEmSource(std::function<int()> source) { m_unitsPerEm = std::move(source); }
    // Where a slider zoom goes (percentage, the user let go, the zoom the drag began at).
    void SetZoomApplier(std::function<void(int, bool, double)> apply) { m_apply = std::move(apply); }
    const KvZoomSliderLogic& ZoomLogic() const { return m_logic; }

signals:
    void zoomLabelClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSlider(KvZoomSliderLogic::Code code);
    // Widths in pixels: a pane holding a text that wide; a coordinate pane (2 or 3)
    // holding its widest reading ("X=-32768").
    int TextPaneWidth(int textWidth) const;
    int CoordinatePaneWidth(int index) const;
    int UnitsPerEm() const { return m_unitsPerEm ? m_unitsPerEm() : 0; }

    QWidget* m_pPanes[kPaneCount]{};
    QLabel* m_pLabels[kPaneCount]{};
    bool m_bStretch[kPaneCount]{true, false, false, false};
    int m_nWidth[kPaneCount]{200, 300, 50, 50};
    QProgressBar* m_pMeter;
    QSlider* m_pSlider;
    QToolButton* m_pLabel;
    bool m_bMeterShown = false;
    QString m_savedMessage;
    bool m_bShowingTip = false;
    KvZoomSliderLogic m_logic;
    std::function<int()> m_unitsPerEm;
    std::function<void(int, bool, double)> m_apply;
};

#pragma once
// The status bar's progress protocol. Long operations (opening, saving and checking
// a font) tell the main frame how far they are with three calls: start (mode 0), a
// percentage (mode 1) and end (mode -1); a text may come with any of them for the
// message pane. KvStatusProgress turns the calls into what the status bar shows: the
// pane widths of each phase and the meter's position, as signals the bar listens to.
// It knows nothing of the bar's widgets, so any bar (or a test) can follow it.

#include <QObject>
#include <QString>

#include <array>

// The four panes of the status bar: 0 messages, 1 the zoom slider, 2 and 3 the X and
// Y coordinates. Widths are screen pixels.
struct KvStatusPanes {
    std::array<int, 4> widths{};
    std::array<bool, 4> stretch{};   // the pane takes the room left over
    bool meterShown = false;          // the meter covers the last pane

    friend bool operator==(const KvStatusPanes&, const KvStatusPanes&) = default;
};

class KvStatusProgress final : public QObject {
    Q_OBJECT
public:
    // Widths at 96 dots per inch, scaled to the screen's horizontal resolution.
    static constexpr int kIdleMessageWidth = 200;
    static constexpr int kRunMessageWidth = 150;
    static constexpr int kSliderWidth = 300;
    static constexpr int kCoordinateWidth = 50;

    explicit KvStatusProgress(QObject* parent = nullptr) : QObject(parent) {}

    // The panes before any progress was shown.
    static KvStatusPanes IdlePanes(int dpi);
    // The panes while progress is shown, from the widths of panes 0 to 2 when it
    // starts: the message pane narrows to 150, the slider and X panes close, and the
    // last pane (under the meter) stretches over what they gave up.
    static KvStatusPanes RunningPanes(const std::array<int, 3>& currentWidths, int dpi);
    // The panes after the progress ended.
    static KvStatusPanes EndPanes(int dpi);
    static int Scale(int width96, int dpi);

    // The frame's SetStatusProgress: mode 0 start, 1 position (percent, at most 100),
    // -1 end, anything else changes no pane; a non-empty text goes to pane 0.
    // currentWidths are the widths of panes 0 to 2 as the bar shows them now (used by
    // a start).
    void Set(int mode, int percent, const QString& text, const std::array<int, 3>& currentWidths, int dpi);

    bool IsRunning() const { return m_running; }
    int Position() const { return m_position; }
    const KvStatusPanes& Panes() const { return m_panes; }

signals:
    // The bar lays out its panes (and shows or hides the meter) as given.
    void panesChanged(const KvStatusPanes& panes);
    // The meter's position, 0 to 100.
    void positionChanged(int percent);
    // The message pane's new text; the bar repaints it at once.
    void messageChanged(const QString& text);

private:
    bool m_running = false;
    int m_position = 0;
    KvStatusPanes m_panes;
};

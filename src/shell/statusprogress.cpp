#include "shell/statusprogress.h"

#include <algorithm>

int KvStatusProgress::Scale(int width96, int dpi)
{
    // MulDiv rounding: to the nearest, halves away from zero.
    const long long n = static_cast<long long>(width96) * dpi;
    return int(n >= 0 ? (n + 48) / 96 : -((-n + 48) / 96));
}

KvStatusPanes KvStatusProgress::IdlePanes(int dpi)
{
    KvStatusPanes p;
    p.widths = {Scale(kIdleMessageWidth, dpi), Scale(kSliderWidth, dpi), Scale(kCoordinateWidth, dpi),
                Scale(kCoordinateWidth, dpi)};
    p.stretch = {true, false, false, false};
    return p;
}

KvStatusPanes KvStatusProgress::RunningPanes(const std::array<int, 3>& w, int dpi)
{
    KvStatusPanes p;
    const int last = std::max(0, w[0] + w[1] + w[2] - Scale(kRunMessageWidth, dpi));
    p.widths = {Scale(kRunMessageWidth, dpi), 0, 0, last};
    p.stretch = {false, false, false, true};
    p.meterShown = true;
    return p;
}

KvStatusPanes KvStatusProgress::EndPanes(int dpi)
{
    // The message pane keeps its running width as its least and stretches again.
    KvStatusPanes p = IdlePanes(dpi);
    p.widths[0] = Scale(kRunMessageWidth, dpi);
    return p;
}

void KvStatusProgress::Set(int mode, int percent, const QString& text, const std::array<int, 3>& currentWidths,
                           int dpi)
{
    switch (mode) {
    case 0:
        m_running = true;
        m_position = 0;
        m_panes = RunningPanes(currentWidths, dpi);
        emit panesChanged(m_panes);
        emit positionChanged(0);
        break;
    case 1:
        m_position = std::clamp(percent, 0, 100);
        emit positionChanged(m_position);
        break;
    case -1:
        m_running = false;
        m_panes = EndPanes(dpi);
        emit panesChanged(m_panes);
        break;
    default:
        break;
    }
    if (!text.isEmpty())
        emit messageChanged(text);
}

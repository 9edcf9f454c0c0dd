#pragma once
// The font document's display and zoom commands on its active edit window: the six
// display switches, zoom in and out (with Shift: double and halve), one level up and
// down, fit to window, F4 (fit, then zoom in), the zoom box, the zoom sliders and the
// status bar's zoom list.
//
// Every zoom change takes one path, SetActiveViewZoom or the rules below, each on a
// KvZoomView: the view clamps the zoom to its bounds and cuts it to whole
// percentages; the rules keep the fit flag and the zoom history (earlier zooms that
// zoom out returns to). The program's form wraps the active edit view; tests give
// their own.

#include "framework/commandtarget.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CCharData;
class CKanvelDoc;
class CKanvelView;
class QWidget;

class KvZoomView {
public:
    virtual ~KvZoomView() = default;
    virtual double Zoom() const = 0;
    virtual double MinZoom() const = 0;
    virtual double MaxZoom() const = 0;
    // About the window's centre; clamped to the bounds, cut down to 0.01 steps.
    virtual void ZoomAboutCentre(double zoom) = 0;
    virtual void ZoomToFit() = 0;
    virtual bool IsFitToWindow() const = 0;
    virtual void SetFitToWindow(bool on) = 0;
    virtual std::vector<double>& ZoomHistory() = 0;
    virtual int UnitsPerEm() const = 0;
    // The current character's tool fields, and the cursor that shows its tool.
    virtual CCharData& Char() = 0;
    virtual void UpdateToolCursor() = 0;
};

// The fit flag cleared, the zoom set to percent / 100; with record, a zoom that went
// up keeps the previous zoom in the history and one that went down trims it (drops
// the newest entries while entry × 1.05 ≥ the new zoom).
void SetActiveViewZoom(KvZoomView& view, int percent, bool record, double previous);

void ZoomIn(KvZoomView& view, bool shift);
void ZoomOut(KvZoomView& view, bool shift);
void ZoomStepIn(KvZoomView& view);
void ZoomStepOut(KvZoomView& view);
void FitToWindow(KvZoomView& view);
void FitThenZoomIn(KvZoomView& view, bool shift);

// The zoom box's text as a percentage: its leading integer (blanks and a sign before
// it allowed; "150%" gives 150, no digits 0). Too many digits saturate at the int
// limits.
int ParseZoomRatio(const QString& text);
// The items of the zoom list: the percentage of each level for the font.
std::vector<int> ZoomListPercents(int unitsPerEm);

// A zoom view of the edit view.
std::unique_ptr<KvZoomView> ZoomViewOf(CKanvelView& view);

// The commands bound to their ids on the document's active edit view.
class KvViewCommands final : public KvCommandMap {
public:
    using ViewProvider = std::function<CKanvelView*()>;
    using ShiftState = std::function<bool()>;
    // shift tells whether Shift is held now (the keyboard's state by default).
    explicit KvViewCommands(ViewProvider provider, ShiftState shift = {});

    // The slider command (kvcmd::kZoomSlider) takes its percentage and record flag
    // from here when set (the status bar's slider), else from the view bar's slider.
    static void SetSliderRequest(int percent, bool record);
    // Shows the zoom list below the status bar's percentage label (parent owns it).
    static void ShowZoomList(QWidget* parent, QPoint globalBottomLeft, int unitsPerEm);

private:
    void BindDisplaySwitch(int id, int32_t CKanvelView::*flag);
    void BindZoom(int id, void (*run)(KvViewCommands&, KvZoomView&), std::function<void(KvZoomView&, KvCmdUI&)> update,
                  bool disableWithoutView);
    void OnSlider(KvZoomView& view);

    ViewProvider m_provider;
    ShiftState m_shift;
    double m_sliderStartZoom = 0;   // the zoom when a slider drag began; 0 outside drags
};

#pragma once
// KvEditToolContext: what an edit tool may ask of the edit view, and nothing more. The
// view implements it (viewtoolcontext.cpp); a tool reaches the document, the editing
// state, the mapping, hit tests, the capture, one undo step, the overlay feedback, the
// repaint and the cursor through here, never through the view itself.

#include "document/chardata.h"
#include "document/guideline.h"
#include "editview/hittest.h"
#include "editview/selectiontransform.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CKanvelDoc;
class KvCanvas;
class KvViewMapping;
class QWidget;
struct KvToolEvent;

// The shape whose size dialog a click of a shape tool asks.
enum class KvShapeKind { Rectangle, Ellipse };

class KvEditToolContext {
public:
    virtual ~KvEditToolContext() = default;

    // --- The document and the editing state the view shows (an index outside the
    // document's array raises the invalid-argument exception) ---
    virtual CKanvelDoc& Document() const = 0;
    virtual CViewData& ViewData() const = 0;
    CCharData& Char() const { return ViewData().m_charData; }
    KvSelectionEditor Selection() const { return KvSelectionEditor(ViewData()); }

    // --- Mapping and hit testing at the view's zoom and screen resolution ---
    virtual const KvViewMapping& Mapping() const = 0;
    virtual double Zoom() const = 0;
    virtual KvHitTester HitTester() const = 0;
    // The screen-scaled point tolerances and handle sizes.
    virtual KvHandleSizes HandleSizes() const = 0;
    virtual QSize ScreenDpi() const = 0;
    // The viewport's size, and its visible area in logical coordinates.
    virtual QSize ClientSize() const = 0;
    virtual KvLogicalRect ClientLogicalRect() const = 0;
    // The rulers' strip widths (pixels), whether or not they are shown.
    virtual QSize RulerSize() const = 0;

    // --- The view's display settings the tools follow ---
    virtual bool RulersShown() const = 0;
    virtual bool GridShown() const = 0;
    virtual bool GuidesShown() const = 0;
    virtual bool BoundingBoxShown() const = 0;
    // The palette-tool continuation setting (see KvMouseInput::ApplyToolContinuation).
    virtual bool ToolContinues() const = 0;

    // --- The window's guide lines (vertical: offset is an x position) ---
    virtual std::vector<CGuideLine>& VerticalGuides() = 0;
    virtual std::vector<CGuideLine>& HorizontalGuides() = 0;

    // --- Capture: the gesture's moves and release come to the tool that took it ---
    virtual void TakeCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;

    // --- Commits ---
    // A finished edit: modified flag, one undo snapshot, repaint, point table.
    virtual void CommitEdit() = 0;
    // A selection changed (no edit): the point table follows.
    virtual void CommitSelectionChange() = 0;
    // One undo snapshot of the character as it is, which marks it modified; no repaint.
    virtual void PushUndoSnapshot() = 0;
    virtual void RefreshPointTable() = 0;

    // --- Repaint and feedback ---
    virtual void Repaint() = 0;
    // Repaints the marker of a font point, or the points of the last curve run.
    virtual void RepaintPointMarker(QPoint fontPoint) = 0;
    virtual void RepaintLastCurveRun() = 0;
    // Where feedback on the overlay is clipped: not at all, off the rulers when they
    // are shown, or off the ruler strips always.
    enum class Clip { None, RulersWhenShown, Rulers };
    // Paints the picture afresh into the overlay buffer; false when there is no overlay.
    virtual bool RefreshOverlay() = 0;
    // Draws on the overlay as it is (a canvas prepared with the view's mapping) and
    // shows it at once.
    virtual void DrawOnOverlay(const std::function<void(KvCanvas&)>& draw, Clip clip) = 0;
    // A fresh copy of the picture with draw's feedback on it, shown at once.
    void ShowFeedback(const std::function<void(KvCanvas&)>& draw, Clip clip)
    {
        if (RefreshOverlay())
            DrawOnOverlay(draw, clip);
    }
    // The measure of the line from → to (font units) against an outline, as the
    // measure tool shows it: the line, its start, its angle and its crossings.
    virtual void DrawMeasurement(KvCanvas& canvas, QPoint from, QPoint to, const std::vector<CGlyphPoint>& outline) = 0;

    // --- Cursor and status bar ---
    // Shows the cursor of the current tool.
    virtual void UpdateCursor() = 0;
    virtual void SetCursor(int cursorId) = 0;
    // The cursor the select tools chose for what lies under the pointer.
    virtual int HoverCursorId() const = 0;
    virtual void SetHoverCursorId(int cursorId) = 0;
    virtual void ShowCursorPosition(QPoint fontPoint) = 0;

    // --- Targets of the view's popup commands ---
    virtual int TargetPoint() const = 0;
    virtual void SetTargetPoint(int index) = 0;
    virtual void SetTargetGuides(int vertical, int horizontal) = 0;

    // --- Scrolling and zoom ---
    // A pan that follows the pointer: from device, then to each new device point.
    virtual void StartPan(QPoint device) = 0;
    virtual void PanTo(QPoint device) = 0;
    // Leaves fit-to-window and shows the zoom at the scroll position.
    virtual void ZoomTo(double zoom, QPoint scroll) = 0;
    virtual std::vector<double>& ZoomHistory() = 0;

    // --- Questions and dialogs of the view ---
    // The rectangle or ellipse size dialog; empty when cancelled.
    virtual std::optional<QSize> AskShapeSize(KvShapeKind shape, QSize initial) = 0;
    // The properties of the guides the targets name.
    virtual void EditGuideProperties() = 0;
    // The transform-centre dialog.
    virtual void EditTransformCentre() = 0;
    // The point popup's 数値入力 on the target point: the command the document's point
    // commands hold, run through the program's command chain (nothing without one).
    virtual void EditTargetPointNumerically() = 0;
    // The window dialogs and tool windows belong to.
    virtual QWidget* Window() const = 0;

    // --- Input plumbing ---
    // Millisecond ticks (tests install their own clock).
    virtual uint32_t Ticks() const = 0;
    // Whether a press at this logical point is the second press of a double click
    // (the window system sends it as a press before the double click itself).
    virtual bool IsSecondPressOfDoubleClick(QPoint logical) = 0;
    // Hands the press on to the tool of the character's tool mode (a tool that ended
    // in its press lets the next tool take it).
    virtual void ForwardPress(const KvToolEvent& event) = 0;
};

#pragma once
// CKanvelView: the glyph edit window. It shows the current character of one editing
// state of a font document (the document's CViewData at the view's index) in a
// zoomable, scrollable work area, painting every layer into a back buffer that is
// then copied to the screen.
//
// The view keeps no outline of its own: everything it draws and edits lives in the
// document's editing state, which outlives the window. The maths lives beside it in
// plain classes (KvViewMapping for zoom and scrolling, KvSelectionEditor for the
// selection and its transforms, the drawing lists of outlinepath.h); the widget
// paints, keeps its scroll bars in step and forwards input.
//
// Command layer: the view is the first target of the routing chain (view → document
// → child frame → main frame) and binds its own commands in its constructor, one
// group per file (the exact transforms of viewtransforms.cpp, the guide popup's
// commands of viewguides.cpp). Its popup menus show the program's actions of their
// commands. Everything the view needs of its frame goes through KvEditViewHost.

#include "document/chardata.h"
#include "document/guideline.h"
#include "editview/edittool.h"
#include "editview/edittoolcontext.h"
#include "editview/editviewhost.h"
#include "editview/hittest.h"
#include "editview/keystate.h"
#include "editview/mouseinput.h"
#include "editview/outlinedrag.h"
#include "editview/selectiontransform.h"
#include "editview/viewinput.h"
#include "editview/viewmapping.h"
#include "framework/canvas.h"
#include "framework/commandtarget.h"
#include "geometry/dbpoint.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CKanvelDoc;
enum class KvToolRightClick;
class ByteFile;
class KvFontFace;
class KvViewToolContext;
class QMenu;
class QMimeData;
class QTouchEvent;

class CKanvelView : public QAbstractScrollArea, public KvCommandMap {
    Q_OBJECT
public:
    // A view on the document's editing state viewIndex (the document's pending view
    // index when the frame creates it). The settings are read here; the canvas and
    // the zoom are set by OnInitialUpdate, which the frame calls once the view has
    // its size (show() does it too when it has not run).
    CKanvelView(CKanvelDoc& doc, int32_t viewIndex, QWidget* parent = nullptr);
    ~CKanvelView() override;

    // The frame's services; also picks the handle icons for its toolbar button size.
    void SetHost(KvEditViewHost* host);
    KvEditViewHost* Host() const { return m_host; }
    CKanvelDoc& Document() const { return m_doc; }

private:
    // The command groups, bound by the constructor from the files of their handlers.
    void BindGuideCommands();
    void BindTransformCommands();

public:
    // --- Editing state (InvalidArgumentException for an index outside the document's array) ---
    int32_t ViewDataIndex() const { return m_nViewDataIndex; }
    CViewData& ViewData() const;
    CCharData& CurrentChar() const { return ViewData().m_charData; }
    KvSelectionEditor Selection() const { return KvSelectionEditor(ViewData()); }

    // --- Part of the view state others call ---
    void OnInitialUpdate();
    // One undo step of the character (the view's current one); the character counts
    // as modified from then on.
    void PushUndoSnapshot(const CCharData& character);
    void ClearPointSelection();
    bool HasSelectedPoints() const;
    void SetViewDataIndex(int32_t index);
    // Palettes have no effect: there is nothing to realise.
    bool RealizeViewPalette(bool forceBackground) { (void)forceBackground; return false; }
    bool IsFillShown() const { return bDispFill != m_bSpaceHeld; }
    bool IsBoundingBoxShown() const { return bDispGlyphBoundingBox != m_bBHeld; }
    bool ArePointMarksShown() const { return bDispPointMark != m_bCHeld; }

    // --- Mapping, scrolling and zoom ---
    const KvViewMapping& Mapping() const { return m_mapping; }
    double Zoom() const { return m_mapping.Zoom(); }
    void SetScrollPosition(int x, int y);
    void SetHorzScrollPos(int x);
    void SetVertScrollPos(int y);
    // x, y: a client point measured from the drawing area's corner.
    void ZoomAtPoint(double zoom, bool aboutCentre, int x, int y);
    void ZoomToFitWindow();
    void TrimZoomHistory(double zoom);
    std::vector<double>& ZoomHistory() { return m_arrZoomHistory; }
    bool IsFitToWindow() const { return m_bFitToWindow; }
    void SetFitToWindow(bool on) { m_bFitToWindow = on; }

    // --- Cursors ---
    bool SetToolCursor();
    void SetViewCursor(int cursorId);
    int CursorId() const { return m_nCursorId; }
    void SetHoverCursorId(int id) { m_nHoverCursorId = id; }
    void ShowCursorPosition(int x, int y);

    // --- Drawing ---
    // (Re)creates the picture buffer for a client size, its pixels undefined until
    // drawn, and drops the overlay; false when the memory cannot be had (the old
    // buffers are then gone).
    bool RebuildBackBuffer(QSize size);
    // Paints the whole picture into the picture buffer (what a paint of the whole
    // window draws before it is copied to the screen).
    void RenderPicture();
    const QImage& PictureBuffer() const { return m_picture; }
    QImage& OverlayBuffer() { return m_overlay; }
    // Makes the overlay a copy of the picture (null when memory for it cannot be had).
    void CopyPictureToOverlay();
    // Shows the overlay buffer (the picture with the mouse side's feedback on it) in
    // the window at once; the next ordinary repaint shows the picture again.
    void BlitOverlayToWindow();
    // The layers, in their fixed order, into a canvas prepared with the view's mapping.
    void OnDraw(KvCanvas& canvas);

    // Accessors of the current character.
    int32_t GetCurrentCode() const { return CurrentChar().m_nCode; }
    int32_t GetCurrentCodeType() const { return CurrentChar().m_nCodeType; }
    int32_t GetCurrentVariationSelector() const { return CurrentChar().m_nVariationSelector; }
    bool IsCurrentGlyphVertical() const { return CurrentChar().m_bVertical != 0; }
    void UpdateTitleAndCodeBar();

    // Invalidation of freshly added points (font units).
    void InvalidatePointMarker(int x, int y);
    void InvalidateLastPoint();
    void InvalidateLastThreePoints();
    void InvalidateLastCurveRun();
    // The device rectangle the markers (and numbers) of these points cover.
    QRect PointsInvalidRect(const std::vector<CGlyphPoint>& points) const;

    // --- Display settings (section Settings; read once by the constructor) ---
    int32_t bDispPointMark = 1;
    int32_t bDispConectLine = 0;
    int32_t bDispPointText = 0;
    int32_t bDispFill = 0;
    int32_t bDispScale = 1;
    int32_t bDispGridLine = 0;
    int32_t bDispTemplateFont = 0;
    int32_t bDrawContourStartMark = 1;
    int32_t bDispGlyphBoundingBox = 0;
    int32_t bPaletteToolContinue = 0;
    int32_t VIEWMAG_MAXBASE = kDefaultViewMagMaxBase;   // as stored; the mapping ignores a value below 1
    int32_t m_bShowGuides = 1;
    int32_t m_bShowBackground = 0;
    int32_t m_nBackgroundPlacement = 0;   // kWallpaperStretched... (backdroplayout.h)
    QImage m_background;   // the wallpaper picture

    // The view holds the capture (the drawing reads it).
    bool m_bCapture = false;

    // Screen-scaled sizes (pixels at 96 dpi, scaled by the screen's resolution).
    int m_nRulerWidth = 20, m_nRulerHeight = 20;
    int m_nHandleDistX = 32, m_nHandleDistY = 32;
    int m_nHandleIconW = 32, m_nHandleIconH = 32;
    int m_nPointTolX = 3, m_nPointTolY = 3;
    int m_nMarkerTolX = 4, m_nMarkerTolY = 4;
    int m_nHandleHalfX = 4, m_nHandleHalfY = 4;
    int m_nHandleOffX = 10, m_nHandleOffY = 10;

    // Sets the screen resolution the sizes are scaled with (96 unless told).
    void SetScreenDpi(int dpiX, int dpiY);


    // ===== Hit tests, selection commands and mouse input (viewselection.cpp,
    // mouseinput.cpp); the tools themselves are KvEditTool classes (tooltable.h) =====

    // Guide lines of this window.
    std::vector<CGuideLine> m_arrVertGuides;   // offset is an x position
    std::vector<CGuideLine> m_arrHorzGuides;   // offset is a y position

    // --- Hit tests at the view's zoom and resolution (logical points) ---
    KvHitTester HitTester() const { return KvHitTester(Zoom(), m_nDpiX, m_nDpiY); }
    // The segment of the glyph's outline under pt (the tools' tolerance).
    std::optional<KvSegmentHit> HitTestGlyphSegment(QPoint pt) const;
    // The visible client area in logical coordinates (for the guide tests).
    KvLogicalRect ClientLogicalRect() const;

    // --- Selection commands: true when the selection changed ---
    bool SelectAllPoints();
    bool SelectNoPoints();
    bool InvertPointSelection();
    // Keeps drawing during a drag off the rulers.
    void ClipOutRulers(KvCanvas& canvas) const;

    // --- Mouse input ---
    // The handlers of the left and middle buttons and of moves (device points of the
    // viewport); the Qt events call them. The left button and the moves go to the
    // tool of the character's tool mode, or to the tool whose gesture holds the
    // capture.
    void OnLButtonDown(QPoint device, Qt::KeyboardModifiers modifiers);
    void OnMouseMove(QPoint device, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp(QPoint device, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(QPoint device, Qt::KeyboardModifiers modifiers);
    void OnMButtonDown(QPoint device);
    void OnMButtonUp();
    // The capture went elsewhere before the release: the tool ends its gesture (as a
    // release at the last position would, unless it knows better).
    void OnCaptureLost();
    // A device point as font units (rounded; clamped into the edit range when asked)
    // and snapped when snapping is on.
    KvPointerPos PointerPosition(QPoint device, bool clampToEditRange) const;
    QPoint SnapToGrid(QPoint fontPoint) const;
    // A finished edit: modified flags, one undo snapshot, repaint, point table.
    void CommitEdit();
    const KvMouseState& MouseState() const { return m_mouse; }
    bool HasMouseCapture() const { return m_mouse.capture; }
    int TargetPointIndex() const { return m_nTargetPoint; }
    // The guides the last double click found (-1: none).
    int TargetVerticalGuide() const { return m_nTargetVertGuide; }
    int TargetHorizontalGuide() const { return m_nTargetHorzGuide; }
    void SetTargetPointIndex(int index) { m_nTargetPoint = index; }
    int HoverCursorId() const { return m_nHoverCursorId; }
    // Millisecond ticks for the triple click (tests install their own clock).
    void SetTickSource(std::function<uint32_t()> ticks);
    // Switches to the rotate and skew tool when the selection box has extent both ways.
    void OnToolRotateSlant();
    // The tool of the character's tool mode (nullptr for a stored mode outside the
    // numbering), and the tool of any mode, each made on first use.
    KvEditTool* ActiveTool();
    KvEditTool* Tool(int32_t mode);

    // ===== Backdrop layers, rulers, dimensions and guide-line drawing (backdrop.cpp,
    // rulers.cpp, dimensions.cpp) =====

    // The light-grey stand-in of an empty glyph (the template character's procedure).
    void DrawPlaceholderChar(KvCanvas& canvas);
    // The glyph's bounding box with its side bearings and distances to the top and
    // bottom references.
    void DrawGlyphBoundingBox(KvCanvas& canvas);
    void DrawGuideLines(KvCanvas& canvas);
    // The crossings of every guide that shows its dimensions, with the distances. Only
    // guides that can put something into the picture are measured; how many were, the
    // last time the picture was painted, is kept for the tests and benchmarks.
    void DrawGuideDimensions(KvCanvas& canvas);
    int GuideSpansMeasured() const { return m_nGuideSpansMeasured; }
    // Measures the line p1 → p2 (font units) against an outline: the crossings as dots
    // with the distances between them; with line the line itself, with startCoordinate
    // the start's coordinates, with angle the line's angle; with extend the crossings
    // are found along the line reaching far beyond both ends (guide dimensions).
    void DrawLineMeasurement(KvCanvas& canvas, const CDBPoint& p1, const CDBPoint& p2,
                             const std::vector<CGlyphPoint>& points, bool line, bool startCoordinate, bool angle,
                             bool extend);
    void DrawHorizontalRulerLabel(KvCanvas& canvas, int x, int y, int64_t value);
    void DrawVerticalRulerLabel(KvCanvas& canvas, int x, int y, int64_t value);
    // The four metric markers, each clipped to its ruler strip.
    void DrawAdvanceWidthMarker(KvCanvas& canvas);
    void DrawVerticalCentreMarker(KvCanvas& canvas);
    void DrawVerticalTopMarker(KvCanvas& canvas);
    void DrawVerticalBottomMarker(KvCanvas& canvas);
    // Inverts a ruler strip (drawing it twice restores it): shown while a guide of that
    // direction is dragged, and by the mouse side when such a drag starts.
    void InvertHorizontalRuler(KvCanvas& canvas);
    void InvertVerticalRuler(KvCanvas& canvas);
    // The fonts of the ruler labels and of the dimension labels.
    QFont RulerLabelFont() const;
    QFont MeasureLabelFont() const;
    // The template character as last looked up: the face and the form it came from.
    bool m_bTemplateVertical = false;
    std::optional<int32_t> m_templateDescent;   // template units; none: the font gives none
    // The one-bit wallpaper shrunk for the size it was last drawn at.
    QImage m_shrunkBackground;
    QSize m_shrunkBackgroundSize;
    qint64 m_shrunkBackgroundKey = 0;


    // ===== The guide-line file and commands (viewguides.cpp) =====
    // The guide popup's commands on the targeted guides (the vertical one first).
    void OnGuideLineDelete();
    void OnGuideLineLock();
    void OnGuideLineProperties();
    // Sets the guides the popup commands act on (-1: none).
    void SetTargetGuides(int vertical, int horizontal)
    {
        m_nTargetVertGuide = vertical;
        m_nTargetHorzGuide = horizontal;
    }
    // The guide-line file: both arrays from an open file (replaced only when the whole
    // file was read; report shows what refused it), or both arrays to one.
    bool LoadGuideLines(ByteFile& file, bool report);
    bool SaveGuideLines(ByteFile& file);
    // The default guide file of new views, read silently when it exists.
    void LoadDefaultGuideLines();
    // Builds the guide-line property dialog; tests install one that answers at once.
    using GuideDialogRunner = std::function<bool(CGuideLine& guide, bool vertical, QWidget* parent)>;
    void SetGuideDialogRunner(GuideDialogRunner runner) { m_guideDialogRunner = std::move(runner); }
    // Asks a yes/no question (the locked-guide delete); tests install their answer.
    using QuestionRunner = std::function<bool(const QString& text)>;
    void SetQuestionRunner(QuestionRunner runner) { m_questionRunner = std::move(runner); }
    GuideDialogRunner m_guideDialogRunner;
    QuestionRunner m_questionRunner;

    // ===== Keyboard, wheel, scrolling, drops, popup menus and touch gestures
    // (viewinput.cpp, viewpopup.cpp) =====
    // Set up by the constructor: drops, touch, the popup menus, the scroll-bar steps.
    void InitInput();
    // Sends the viewport's input to the handlers above; gone before the widget is
    // taken apart, whose last events it must not see.
    QObject* m_pInputFilter = nullptr;
    // --- Keyboard: true when the key is the view's ---
    bool HandleKeyPress(const QKeyEvent& event);
    bool HandleKeyRelease(const QKeyEvent& event);
    // Tab (backwards: Shift+Tab): the next point of the selected point's contour, or
    // the next contour after a selected whole contour.
    void SelectNextPoint(bool backwards);
    // Esc: back to the select tool, selection and floating copy dropped (not while a
    // contour is drawn or a gesture runs).
    void OnEscape();
    // An arrow key: the selection moves by the zoom's step; the run of moves is one
    // edit, committed when it ends (EndNudgeRun: key release, focus loss, a press).
    void NudgeSelection(int key, Qt::KeyboardModifiers modifiers);
    void EndNudgeRun();
    bool IsNudging() const { return m_bKeyNudge; }
    // M: the character table, showing the current character when it opens.
    void ShowCharTable();
    // N: the scroll tool until the next drag ends (the temporary-scroll flag is set).
    void SwitchToScrollTool();
    bool IsTemporaryScroll() const { return m_bTemporaryScroll; }
    void SetTemporaryScroll(bool on) { m_bTemporaryScroll = on; }
    // --- Wheels and scroll bars (delta: +120 a notch away from the user or to the right) ---
    bool OnMouseWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint device);
    bool OnMouseHWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint device);
    int32_t OnHScroll(KvViewInput::ScrollCode code);
    int32_t OnVScroll(KvViewInput::ScrollCode code);
    // --- Touch: two-finger pinch zoom and pan ---
    bool OnTouch(const QTouchEvent& event);
    bool IsTouchGestureActive() const;
    // --- Dragged outlines and dropped files ---
    // The effect a drag over the view gets (IgnoreAction: refused).
    Qt::DropAction OnDragOver(const QMimeData& data, Qt::KeyboardModifiers modifiers, QPoint device);
    void OnDragLeave();
    // Pastes a dropped outline where the feedback shows it; false (nothing changed)
    // when the data or its drag block is refused.
    bool OnDrop(const QMimeData& data, QPoint device);
    void OnDropFiles(const QStringList& paths);
    // Drags the fully selected contours out of the view, the grab point at grabFont;
    // false when nothing could be dragged or the drag ended with no drop.
    bool StartOutlineDrag(QPoint grabFont);
    // The drag data of the fully selected contours (the shared drag block written
    // too); nullptr when no contour is fully selected. The caller owns it.
    QMimeData* MakeOutlineDragData(QPoint grabFont);
    const KvDragFeedback& DragFeedback() const { return m_dragFeedback; }
    // --- Popup menus ---
    // A right click (or the menu key at the last mouse position) at a viewport point.
    void OnContextMenu(QPoint device);
    // Shows a popup menu and returns the command chosen (0 for none); tests replace
    // the menu's own loop.
    using PopupRunner = std::function<int(QMenu& menu, int menuId, QPoint globalPos)>;
    void SetPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }
    // The view's event filter hands it the viewport's input events.
    bool HandleViewportInput(QEvent* event);
    void ReportInputFailure(const QString& text);
private:
    void ReplayLastMouseMove();
    QPoint DrawingAreaPoint(QPoint device) const;
    void WheelZoomAt(bool zoomIn, QPoint device);
    std::optional<KvDragBlock> AcceptableDrag(const QMimeData& data) const;
    void TrackDragPosition(const KvDragBlock& block, QPoint device);
    void DrawDragFeedback(const KvDragFeedback& rect);
    void ActivateOwnFrame();
    int ShowPopupMenu(int menuId, QPoint device);
    // A right click of a tool that draws contours closes the open one (its row says how).
    void CompleteContourByRightClick(KvToolRightClick how);
    bool m_bKeyNudge = false;          // arrow keys moved the selection; the run is not committed yet
    bool m_bDropKeyRepeats = false;    // a run just ended: its queued repeats are dropped
    bool m_bTemporaryScroll = false;
    bool m_bDragSource = false;        // this view's own drag is running
    KvDragFeedback m_dragFeedback;
    KvViewInput::TouchGesture m_touch;
    PopupRunner m_popupRunner;
public:

    // ===== Exact transforms of the selection from the popup menus (viewtransforms.cpp) =====
    // Each presets its dialog with the values the document keeps, runs it and, after
    // OK, stores the values back, transforms the selected points and records one undo
    // step. The transform-centre command only moves the centre (nothing recorded).
    void OnSelectionMove();
    void OnSelectionRotate();
    void OnSelectionSkewVertical();
    void OnSelectionSkewHorizontal();
    void OnSelectionScale();
    void OnTransformCentre();
    // How the dialogs are run: exec() unless a test installs its own runner (which
    // returns the dialog's result).
    using TransformDialogRunner = std::function<int(class QDialog&)>;
    void SetTransformDialogRunner(TransformDialogRunner runner) { m_transformDialogRunner = std::move(runner); }
    // The logical point of the right click that opened a popup menu: the contour
    // commands of the menus act on the contour under it. The context-menu handler
    // sets it together with the target point.
    void SetPopupClickPoint(QPoint logical) { m_ptPopupClick = logical; }
    QPoint PopupClickPoint() const { return m_ptPopupClick; }
    // That point in font units (divided by the zoom, truncated toward zero).
    QPoint PopupClickFontPoint() const;
    TransformDialogRunner m_transformDialogRunner;
    QPoint m_ptPopupClick;

    // ===== The view's dialogs the tools ask for (viewtoolcontext.cpp) =====
    // Runs the rectangle or ellipse size dialog with the given start values; tests
    // install their own answer. Empty: cancelled.
    using ShapeSizeAsker = std::function<std::optional<QSize>(KvShapeKind shape, QSize initial)>;
    void SetShapeSizeAsker(ShapeSizeAsker asker) { m_shapeSizeAsker = std::move(asker); }

private:
    std::optional<QSize> AskShapeSize(KvShapeKind shape, QSize initial);
    ShapeSizeAsker m_shapeSizeAsker;
public:

    // ===== (end of the tool sections) =====

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ReadSettings();
    void LoadHandleIcons(int sizeKind);
    bool UsesEmForFrameWidth() const;
    void SyncScrollBars();
    void ReportFailure(const QString& what);
    bool KeyAffectsPicture(int key) const;
    void SampleHeldKeys();

    // Layers.
    void DrawBackgroundImage(KvCanvas& canvas);
    void DrawTemplateFontChar(KvCanvas& canvas, KvColorRef colour);
    void DrawGrid(KvCanvas& canvas);
    void DrawMetricFrame(KvCanvas& canvas);
    void DrawOutline(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
    void DrawOutlinePath(bool skipSelected, KvCanvas& canvas, const std::vector<CGlyphPoint>& points, bool fill,
                         const KvPen* pen);
    void DrawSelectedSegments(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
    void DrawDragStartOutline(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
    void DrawControlLines(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
    void DrawPointMarkers(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, bool contourStartArrows);
    void DrawPointBox(KvCanvas& canvas, int x, int y, const KvPen& pen, const KvBrush& brush, bool selected);
    void DrawContourStartArrow(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, size_t index);
    void DrawPointCoordinates(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
    void DrawPointNumbers(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
    void DrawSelectionBox(KvCanvas& canvas);
    void DrawSelectionHandles(KvCanvas& canvas);
    void DrawSelectionHandle(KvCanvas& canvas, int x, int y);
    void DrawTransformCentre(KvCanvas& canvas);
    void DrawRulers(KvCanvas& canvas);
    void DrawRulerMarkers(KvCanvas& canvas);
    // The markers of a point's position on both rulers, each clipped to its strip.
    void DrawPositionMarkers(KvCanvas& canvas, QPoint fontPoint);
    void DrawHorizontalRulerMarker(KvCanvas& canvas, int value);
    void DrawVerticalRulerMarker(KvCanvas& canvas, int value);

    CKanvelDoc& m_doc;
    KvEditViewHost* m_host = nullptr;
    int32_t m_nViewDataIndex = 0;
    KvViewMapping m_mapping;
    bool m_bInitialUpdateDone = false;
    bool m_bFitToWindow = true;
    bool m_bSyncingScrollBars = false;
    std::vector<double> m_arrZoomHistory;
    QImage m_picture;
    QImage m_overlay;
    bool m_bOverlayPending = false;   // the next paint shows the overlay as it is
    int m_nGuideSpansMeasured = 0;   // by the last DrawGuideDimensions
    int m_nCursorId = 0;
    int m_nHoverCursorId = 387;
    std::array<QPixmap, 9> m_handleIcons;
    KvKeyState m_keys;
    bool m_bSpaceHeld = false;
    bool m_bBHeld = false;
    bool m_bCHeld = false;
    bool m_bVHeld = false;   // this paint only
    int m_nAverageCharWidth = 7;
    int m_nLineHeight = 16;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
    QFont m_labelFont;       // the point-coordinate labels
    // The template face and the outline of the character shown through it.
    std::unique_ptr<KvFontFace> m_templateFace;
    QString m_templateFaceName;
    uint32_t m_templateCode = 0;
    uint32_t m_templateSelector = 0;
    std::vector<CGlyphPoint> m_templateOutline;

    // ===== Mouse input and the tools =====
    friend class KvViewToolContext;
    void CommitSelectionChange();
    uint32_t Ticks() const;
    void TakeCapture();
    void GiveBackCapture();
    bool IsAltHeld(Qt::KeyboardModifiers modifiers) const;
    // The event a tool gets for a device point (clamped into the edit range when asked).
    KvToolEvent ToolEvent(QPoint device, Qt::KeyboardModifiers modifiers, bool clampToEditRange) const;
    // The tool whose gesture holds the capture, else the tool of the character's mode.
    KvEditTool* GestureTool();
    // Offers a key to the tool first: true when it took it.
    bool ToolTakesKey(const QKeyEvent& event);
    void DispatchRelease(QPoint device, Qt::KeyboardModifiers modifiers);
    void OnTripleClick(const KvPointerPos& pos);
    void StartPan(QPoint device);
    void PanTo(QPoint device);
    void EndPan();
    // What the picture shows of the gesture in progress.
    KvToolFeedback ToolFeedback() const;

    KvMouseState m_mouse;
    std::unique_ptr<KvViewToolContext> m_toolContext;
    std::array<std::unique_ptr<KvEditTool>, kToolModeCount> m_tools;
    KvEditTool* m_activeTool = nullptr;    // the tool the view forwards the current event to
    KvEditTool* m_gestureTool = nullptr;   // the tool that took the capture
    int m_nTargetPoint = -1;   // the point the last press, context menu or double click addressed
    int m_nTargetVertGuide = -1;
    int m_nTargetHorzGuide = -1;
    bool m_bEndingGesture = false;
    std::function<uint32_t()> m_tickSource;
    QElapsedTimer m_tickTimer;
};

// A line from (x1, y1) to (x2, y2) with a filled triangular head at its end, in one
// colour (logical coordinates): the head is headWidth wide at its base and
// headWidth / tan(halfAngle) long.
void DrawArrow(KvCanvas& canvas, int x1, int y1, int x2, int y2, int headWidth, double halfAngle, KvColorRef colour);

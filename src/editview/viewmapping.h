#pragma once
// How the edit view maps font units to the screen: the zoom (device pixels per font
// unit), the scroll position, the canvas (the scrollable area around the glyph, in
// font units) and the rulers. Paint and input share this one value, so a point is
// drawn where a click on it lands. No widget: the view feeds it the client size and
// the font's metrics, and copies the scroll ranges it computes into its scroll bars.
//
// Font point (x, y) → logical (round(x·z), round(y·z)) (one unit per device pixel, y
// up) → device (origin.x + lx, origin.y − ly). A device point goes back through the
// logical point, each coordinate divided by the zoom and rounded. round() is half
// away from zero throughout.

#include <QPoint>
#include <QSize>

#include <cstdint>

// The least and the default upper bound of the zoom: the em square at least
// 122.88 pixels and at most VIEWMAG_MAXBASE × 256 pixels.
inline constexpr double kMinEmPixels = 122.88;
inline constexpr int32_t kDefaultViewMagMaxBase = 80;
// Where the scroll position starts before the first fit.
inline constexpr int32_t kInitialScrollX = 128;
inline constexpr int32_t kInitialScrollY = 102;

// One scroll bar's state: range 0..maximum, page, position (device pixels).
struct KvScrollAxis {
    int32_t position = 0;
    int32_t page = 0;
    int32_t maximum = 0;
    friend bool operator==(const KvScrollAxis&, const KvScrollAxis&) = default;
};

class KvViewMapping {
public:
    // --- Font and view values the mapping needs ---
    // unitsPerEm 0 (a damaged font) is taken as 1024, so the zoom limits stay finite.
    void SetFont(uint16_t unitsPerEm, uint16_t ascent, uint16_t winAscent);
    // A stored VIEWMAG_MAXBASE below 1 is not a usable bound (it would make the zoom
    // 0 or negative): the default 80 applies instead.
    void SetMaxBase(int64_t storedValue);
    int32_t MaxBase() const { return m_maxBase; }
    void SetRulerSize(int width, int height) { m_rulerWidth = width; m_rulerHeight = height; }
    void SetRulersShown(bool shown) { m_rulersShown = shown; }
    bool RulersShown() const { return m_rulersShown; }
    int RulerWidth() const { return m_rulerWidth; }
    int RulerHeight() const { return m_rulerHeight; }
    // The full client size of the window (rulers included).
    void SetClientSize(QSize size) { m_client = size; }
    QSize ClientSize() const { return m_client; }
    // The client area without the rulers when they are shown (never negative).
    QSize DrawingAreaSize() const;

    // The canvas from unitsPerEm and the font's ascent: origin x = em·6000 >> 10,
    // origin y = origin x − ascent, width = height = em·12000 >> 10.
    void SetCanvasFromFont(uint16_t unitsPerEm, int16_t ascent);
    int32_t CanvasOriginX() const { return m_canvasOriginX; }
    int32_t CanvasOriginY() const { return m_canvasOriginY; }
    int32_t CanvasWidth() const { return m_canvasWidth; }
    int32_t CanvasHeight() const { return m_canvasHeight; }

    // --- Zoom ---
    double Zoom() const { return m_zoom; }
    double MinZoom() const;
    double MaxZoom() const;
    // Whole percentages, rounded down, then clamped (the maximum wins when the limits
    // cross). NaN and infinities end on a limit.
    double ClampRequestedZoom(double zoom) const;
    // Sets the zoom, keeping the drawing area's centre (aboutCentre) or the client
    // point (x, y), measured from the drawing area's corner, where it is; rescrolls.
    void ZoomAtPoint(double zoom, bool aboutCentre, int x, int y);
    // Fits the metric frame (advance width W, top T, depth D, all font units) into the
    // drawing area with a margin of about a tenth and centres it. False (nothing
    // changed) when the drawing area is empty.
    bool ZoomToFit(int32_t advanceWidth, int32_t top, int32_t depth);
    // Sets the zoom as is (tests, restoring a state): clamped to the limits.
    void SetZoom(double zoom);

    // --- Scrolling ---
    // Both axes: clamp and store, recomputing page and range from the drawing area.
    void SetScrollPosition(int x, int y);
    // One axis: clamp against the stored page; range untouched.
    void SetHorzScrollPos(int x);
    void SetVertScrollPos(int y);
    // After a resize: page and range from the full client size (rulers not
    // subtracted), positions clamped.
    void OnResize(QSize client);
    int32_t ScrollX() const { return m_scrollX.position; }
    int32_t ScrollY() const { return m_scrollY.position; }
    const KvScrollAxis& HorzScroll() const { return m_scrollX; }
    const KvScrollAxis& VertScroll() const { return m_scrollY; }

    // --- Conversions ---
    // Device position of font point (0, 0).
    QPoint ViewportOrigin() const;
    // Font units → logical (round(v·z)); a value too large for the screen is clamped.
    int32_t ToLogical(double fontUnits) const;
    QPoint FontToLogical(int32_t x, int32_t y) const { return {ToLogical(x), ToLogical(y)}; }
    QPoint FontToDevice(int32_t x, int32_t y) const;
    QPoint DeviceToLogical(QPoint device) const;
    QPoint LogicalToDevice(QPoint logical) const;
    // Logical → font units (each coordinate / zoom, rounded).
    QPoint LogicalToFont(QPoint logical) const;
    QPoint DeviceToFont(QPoint device) const { return LogicalToFont(DeviceToLogical(device)); }

private:
    double ZoomLimitBase() const;
    KvScrollAxis AxisFor(double total, int extent, int requested) const;

    uint16_t m_unitsPerEm = 1024;
    uint16_t m_ascent = 0;       // the document's Ascent
    uint16_t m_winAscent = 0;    // OS/2 usWinAscent
    int32_t m_maxBase = kDefaultViewMagMaxBase;
    int m_rulerWidth = 20;
    int m_rulerHeight = 20;
    bool m_rulersShown = true;
    QSize m_client{0, 0};
    int32_t m_canvasOriginX = 0;
    int32_t m_canvasOriginY = 0;
    int32_t m_canvasWidth = 0;
    int32_t m_canvasHeight = 0;
    double m_zoom = 0.0;
    KvScrollAxis m_scrollX{kInitialScrollX, 0, 0};
    KvScrollAxis m_scrollY{kInitialScrollY, 0, 0};
};

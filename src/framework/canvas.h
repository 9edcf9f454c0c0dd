#pragma once
// The drawing surface of the editor's views: a QPainter on a QImage back buffer that
// behaves as the drawing layer the views are written against.
//
// - Coordinates are logical: one unit per device pixel, y growing upward, with a
//   viewport origin (the device position of logical (0, 0)). Every logical point is
//   turned into a device pixel here (LPtoDP), so the painter always draws on exact
//   pixels with an identity transform and antialiasing off.
// - The canvas keeps the state later drawing steps inherit: the current pen, brush,
//   background mode and colour, text colour and alignment, raster operation, fill
//   rule and font, and the pen position. Select* returns what it replaced so that a
//   step can put it back; a step that leaves something selected leaves it for the
//   next one.
// - Rectangles and ellipses follow the classic edge rules: the right and bottom edges
//   (in device space) are excluded, the outline lies inside the rectangle, and with
//   no pen the fill is one pixel smaller on those sides. A line excludes its last
//   pixel.
// - Raster operations map to composition modes, which work only on a QImage target
//   (the back buffers are QImage::Format_RGB32).
//
// Colours are 0x00BBGGRR values, as the drawing code writes them.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

using KvColorRef = uint32_t;

// 0x00BBGGRR → QColor, and back.
QColor KvColorFromRef(KvColorRef ref);
KvColorRef KvRgb(int r, int g, int b);

enum class KvPenStyle { Solid, Dot, Null };

struct KvPen {
    KvPenStyle style = KvPenStyle::Solid;
    int width = 0;            // 0 and 1: one device pixel
    KvColorRef color = 0;
    friend bool operator==(const KvPen&, const KvPen&) = default;
};

enum class KvBrushStyle { Solid, Hollow };

struct KvBrush {
    KvBrushStyle style = KvBrushStyle::Solid;
    KvColorRef color = 0xFFFFFF;
    friend bool operator==(const KvBrush&, const KvBrush&) = default;
};

// Stock objects.
inline constexpr KvPen kBlackPen{KvPenStyle::Solid, 0, 0x000000};
inline constexpr KvPen kWhitePen{KvPenStyle::Solid, 0, 0xFFFFFF};
inline constexpr KvPen kNullPen{KvPenStyle::Null, 0, 0};
inline constexpr KvBrush kBlackBrush{KvBrushStyle::Solid, 0x000000};
inline constexpr KvBrush kWhiteBrush{KvBrushStyle::Solid, 0xFFFFFF};
inline constexpr KvBrush kHollowBrush{KvBrushStyle::Hollow, 0};

// Raster operations of lines, outlines and fills.
enum class KvRop2 {
    CopyPen,      // the pen or brush colour
    Not,          // inverts the destination
    XorPen,       // source xor destination
    NotXorPen,    // not (source xor destination)
};

// Raster operations of picture transfers: how each source pixel S combines with the
// destination pixel D.
enum class KvRop3 {
    SrcCopy,      // S
    SrcAnd,       // S and D
    SrcPaint,     // S or D
    SrcInvert,    // S xor D
    MergePaint,   // (not S) or D
    NotSrcCopy,   // not S
};

enum class KvBkMode { Transparent, Opaque };
enum class KvFillMode { Alternate, Winding };

// Text alignment flags, combinable as the classic ones (left, top by default).
inline constexpr uint32_t kTextAlignLeft = 0;
inline constexpr uint32_t kTextAlignTop = 0;
inline constexpr uint32_t kTextAlignRight = 2;
inline constexpr uint32_t kTextAlignCenter = 6;
inline constexpr uint32_t kTextAlignBottom = 8;
inline constexpr uint32_t kTextAlignBaseline = 24;

// Point types of a drawing list (PolyDraw), combinable with kDrawCloseFigure.
inline constexpr uint8_t kDrawCloseFigure = 0x01;
inline constexpr uint8_t kDrawLineTo = 0x02;
inline constexpr uint8_t kDrawBezierTo = 0x04;   // three in a row: two controls and the end
inline constexpr uint8_t kDrawMoveTo = 0x06;

// The farthest a device position may lie from the picture's corner, either way: far
// beyond any picture, and small enough that sums and doubled differences of two
// positions stay inside int.
inline constexpr int kMaxCanvasCoordinate = 1 << 26;

class KvCanvas {
public:
    // Draws on image, which must outlive the canvas. The viewport origin starts at
    // (0, 0) and the y axis upward; pen black, brush white, background opaque white,
    // text black, copy-pen, alternate fill, the application font.
    explicit KvCanvas(QImage& image);
    ~KvCanvas();
    KvCanvas(const KvCanvas&) = delete;
    KvCanvas& operator=(const KvCanvas&) = delete;

    QImage& Image() { return m_image; }

    // --- Mapping ---
    // Device position of logical (0, 0).
    void SetViewportOrigin(QPoint origin) { m_origin = origin; }
    QPoint ViewportOrigin() const { return m_origin; }
    // With yUp false the logical y grows downward (the default mapping: logical =
    // device).
    void SetYUp(bool yUp) { m_yUp = yUp; }
    bool IsYUp() const { return m_yUp; }
    // Positions beyond ±kMaxCanvasCoordinate are held at it.
    QPoint LPtoDP(QPoint logical) const;
    QPoint DPtoLP(QPoint device) const;
    // A logical rectangle given by two corners, as the device rectangle it covers
    // with right and bottom excluded (normalised).
    QRect LogicalRectToDevice(int x1, int y1, int x2, int y2) const;

    // --- Clipping (device pixels) ---
    void SetClipRect(const QRect& device);
    void ClearClip();

    // --- State ---
    KvPen SelectPen(const KvPen& pen);
    KvBrush SelectBrush(const KvBrush& brush);
    const KvPen& CurrentPen() const { return m_pen; }
    const KvBrush& CurrentBrush() const { return m_brush; }
    KvRop2 SetRop2(KvRop2 rop);
    KvRop2 Rop2() const { return m_rop; }
    KvBkMode SetBkMode(KvBkMode mode);
    KvBkMode BkMode() const { return m_bkMode; }
    KvColorRef SetBkColor(KvColorRef color);
    KvColorRef SetTextColor(KvColorRef color);
    KvColorRef TextColor() const { return m_textColor; }
    uint32_t SetTextAlign(uint32_t align);
    KvFillMode SetPolyFillMode(KvFillMode mode);
    QFont SelectFont(const QFont& font);
    const QFont& CurrentFont() const { return m_font; }
    // Text rotation in tenths of a degree, counter-clockwise in logical space (2700
    // runs text downward on a y-down mapping and upward on the y-up one).
    int SetEscapement(int tenthsOfDegree);

    // --- Drawing (logical coordinates) ---
    void MoveTo(int x, int y) { m_pos = {x, y}; }
    QPoint CurrentPosition() const { return m_pos; }
    // A line from the pen position to (x, y), without its last pixel; the pen
    // position becomes (x, y).
    void LineTo(int x, int y);
    // Outline with the pen, interior with the brush; right and bottom excluded.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polygon(std::span<const QPoint> points);
    // Fills a rectangle with the brush in copy mode, ignoring the pen.
    void FillRect(int x1, int y1, int x2, int y2, const KvBrush& brush);
    // A drawing list: moves, lines and cubic Béziers. Stroked with the pen; with fill,
    // every figure is closed and filled with the brush (fill rule) before the stroke.
    // A figure that does not begin with a move starts at the pen position. The pen
    // position ends at the last point.
    void PolyDraw(std::span<const QPoint> points, std::span<const uint8_t> types, bool fill = false);
    // A path in device coordinates (reals), anti-aliased in copy mode regardless of
    // the selected objects: stroked with a solid pen of the colour and the given
    // width, and with fill first filled with it by the path's own fill rule. The
    // tool windows draw glyphs smoothly this way; the clip applies.
    void DrawPathAntialiased(const QPainterPath& devicePath, KvColorRef color, bool fill, double penWidth = 1.0);
    // Text at a logical point by the current alignment, font, colours, background mode
    // and escapement.
    void TextOut(int x, int y, const QString& text);
    // Copies the device rectangle from another image at the same device position.
    void BitBlt(const QRect& device, const QImage& source);
    // Stretches a picture over a device rectangle (a negative height turns it upside
    // down), and draws an icon with its transparency.
    void DrawImage(const QRect& device, const QImage& image);
    void DrawPixmap(const QRect& device, const QPixmap& pixmap);
    // Stretches the whole picture over the logical rectangle from (x, y) to
    // (x + width, y + height), combining it with the destination by the raster
    // operation. The picture's top-left pixel lands at the (x, y) corner, so a size
    // whose sign runs against the device axis mirrors it. Nearest-pixel sampling;
    // the clip applies.
    void StretchBlt(int x, int y, int width, int height, const QImage& image, KvRop3 rop);

private:
    QPen QtPen() const;
    QBrush QtBrush() const;
    void ApplyRop(QPainter::CompositionMode& saved);
    QPainter::CompositionMode CompositionFor(KvRop2 rop) const;
    void PutPixel(int x, int y, QRgb color, KvRop2 rop);
    void FillDeviceRect(QRect r, QRgb color, KvRop2 rop);
    // A cosmetic line of the current pen between device points.
    void DeviceLine(QPoint a, QPoint b, bool lastPixel);

    QImage& m_image;
    uchar* m_bits = nullptr;      // the image's pixels, 32 bits each
    qsizetype m_stride = 0;
    QRect m_imageRect;
    QRect m_clip;
    bool m_clipped = false;
    std::unique_ptr<QPainter> m_painter;
    QPoint m_origin{0, 0};
    bool m_yUp = true;
    QPoint m_pos{0, 0};
    KvPen m_pen = kBlackPen;
    KvBrush m_brush = kWhiteBrush;
    KvRop2 m_rop = KvRop2::CopyPen;
    KvBkMode m_bkMode = KvBkMode::Opaque;
    KvColorRef m_bkColor = 0xFFFFFF;
    KvColorRef m_textColor = 0;
    uint32_t m_textAlign = 0;
    KvFillMode m_fillMode = KvFillMode::Alternate;
    QFont m_font;
    int m_escapement = 0;
};

/*
 * Shows the document's picture in a scrolling viewport and turns mouse, menu and clipboard input
 * into calls on its editor. Three coordinate systems meet here: device pixels of the viewport,
 * logical units (the zoomed picture, y growing upward from its lower left corner) and image
 * pixels. Mouse positions become logical before the editor sees them; the editor changes the
 * shared pictures, and an update makes paintEvent read them again. The editor calls back for text
 * drawing and zooming, and the tracer through its observer. These callbacks point into the view,
 * so the document has to outlive it.
 */
#include "bitmap/fontbitmapview.h"

#include "bitmap/bmpdialogs.h"
#include "bitmap/fontbitmapdoc.h"
#include "framework/commandids.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kCanvasGrey = 0xFF8C8C8C;
constexpr QRgb kFrameGrey = 0xFFC0C0C0;
const QString kTextSection = QStringLiteral("FontBitmapView");

// The right-button state is passed in, because a mouse move event reports no button of its own;
// the move and release handlers pass the state remembered at the press.
KvBmpMouse MouseOf(const QMouseEvent* event, bool right)
{
    return {event->modifiers().testFlag(Qt::ShiftModifier), right};
}

} // namespace

// Turns a clipboard image into a one-bit picture with colour 0 black. The result is built in a
// local CDib and moved out at the end, so the caller's picture stays as it was on refusal. Both
// sides are limited to 16384 and their product to kMaxPastePixels, which bounds the memory a paste
// can take.
bool ClipboardImageToPicture(const QImage& image, CDib& picture)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || image.width() > 16384
        || image.height() > 16384 || int64_t(image.width()) * image.height() > kMaxPastePixels)
        return false;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    CDib result(grey.width(), grey.height(), 1);
    if (result.IsEmpty())
        return false;
    result.ColorTable()[0] = {0, 0, 0, 0};
    result.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    result.Clear();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 128)
                result.SetBlack(x, grey.height() - 1 - y, true);
    }
    picture = std::move(result);
    return true;
}

CFontBitmapView::CFontBitmapView(CFontBitmapDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document)
{
    setObjectName(QStringLiteral("FontBitmapView"));
    // Without tracking, moves would arrive only with a button down, and the coordinate display,
    // the cursor and the stamp would stand still between strokes.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_pTextBox = new QPlainTextEdit(viewport());
    m_pTextBox->setObjectName(QStringLiteral("2"));
    m_pTextBox->setFrameStyle(QFrame::NoFrame);
    m_pTextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTextBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTextBox->document()->setDocumentMargin(0);
    m_pTextBox->hide();

    QString face = QStringLiteral("ＭＳ ゴシック");
    uint32_t size = 72, bold = 0, italic = 0, underline = 0;
    RegReadString(kTextSection, QStringLiteral("TextFontName"), face);
    RegReadDWORD(kTextSection, QStringLiteral("TextFontSize"), size);
    RegReadDWORD(kTextSection, QStringLiteral("TextFontIsBold"), bold);
    RegReadDWORD(kTextSection, QStringLiteral("TextFontIsItalic"), italic);
    RegReadDWORD(kTextSection, QStringLiteral("TextFontIsUnderline"), underline);
    m_bold = bold != 0;
    m_italic = italic != 0;
    m_underline = underline != 0;
    m_textFont = QFont(face);
    // A stored size is brought into the range SetTextFontSize allows, so 0 becomes 8 and 200
    // becomes 72.
    m_textPoints = std::clamp(int(size), 8, 72);
    m_textFont.setPixelSize(m_textPoints);   // one point one pixel at 72 dpi: the picture's own scale
    m_textFont.setBold(m_bold);
    m_textFont.setItalic(m_italic);
    m_textFont.setUnderline(m_underline);
    m_textFont.setStyleStrategy(QFont::NoAntialias);

    KvBitmapEditModel& editor = m_document.Editor();
    editor.SetTextLineHeight(m_textPoints);
    editor.SetTextRenderer(
        [this](CDib& picture, const QRect& box, bool transparent) { return RenderText(picture, box, transparent); });
    // The point is turned into device coordinates before ZoomAtPoint changes the zoom, on which
    // the conversion depends.
    editor.SetZoomRequest([this](QPoint logical, bool previous) { ZoomAtPoint(LogicalToDevice(logical), previous); });
    m_document.SetTraceObserver(this);
    BindCommands();
    UpdateScrollSizes();
}

// The editor and the tracer belong to the document and live on, so the links to this view are
// taken out of them; a later callback would otherwise reach a destroyed object.
CFontBitmapView::~CFontBitmapView()
{
    m_document.SetTraceObserver(nullptr);
    m_document.Editor().SetTextRenderer({});
    m_document.Editor().SetZoomRequest({});
}

// --- Coordinates ----------------------------------------------------------------------

int CFontBitmapView::Zoom() const { return m_document.Editor().Zoom(); }

QPoint CFontBitmapView::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Adds the scroll offset, takes off the margin and turns y over. For a picture 100 high at zoom
// 200 the shown height is 200: the canvas row just below the upper margin gives 199, the last row
// of the picture gives 0. Points in the margin give values below 0 or past the shown size, so
// callers have to check the range.
QPoint CFontBitmapView::DeviceToLogical(QPoint device) const
{
    const int shownHeight = m_document.Pictures().image.AbsHeight() * Zoom() / 100;
    const QPoint canvas = device + ScrollPosition();
    return {canvas.x() - kMargin, shownHeight + kMargin - 1 - canvas.y()};
}

// The exact inverse of DeviceToLogical at the same zoom and scroll position; a change to the flip
// or the margin in one has to be made in the other.
QPoint CFontBitmapView::LogicalToDevice(QPoint logical) const
{
    const int shownHeight = m_document.Pictures().image.AbsHeight() * Zoom() / 100;
    return QPoint(logical.x() + kMargin, shownHeight + kMargin - 1 - logical.y()) - ScrollPosition();
}

// Aims at the middle of the pixel: at zoom 200 pixel 3 gives (600 + 100) / 100 = 7, within its
// span of 6 to 7; at zoom 100 it gives 3.
QPoint CFontBitmapView::ImagePixelToDevice(QPoint pixel) const
{
    const int z = Zoom();
    return LogicalToDevice({(pixel.x() * z + z / 2) / 100, (pixel.y() * z + z / 2) / 100});
}

// The ranges follow the zoomed picture with a margin on both sides. A canvas 1000 wide in a
// viewport of 800 scrolls from 0 to 200; a canvas that fits has the range 0. This has to run after
// a change of picture size, zoom or viewport size.
void CFontBitmapView::UpdateScrollSizes()
{
    const CDib& image = m_document.Pictures().image;
    const QSize total(image.Width() * Zoom() / 100 + 2 * kMargin, image.AbsHeight() * Zoom() / 100 + 2 * kMargin);
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, total.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, total.height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
}

// A scroll bar clamps to its range, so UpdateScrollSizes has to run first, or a position valid
// only at the new zoom is cut off.
void CFontBitmapView::ApplyScroll(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    viewport()->update();
}

void CFontBitmapView::AfterZoom(int oldZoom)
{
    (void)oldZoom;
    // A text click's box is one line of the font as the screen shows it.
    m_document.Editor().SetTextLineHeight(std::max(1, m_textPoints * Zoom() / 100));
    PlaceTextBox();
    if (onZoomChanged)
        onZoomChanged(Zoom());
    viewport()->update();
}

// Zooms about the middle of the viewport. The centre is measured on the canvas and kept in units
// of zoom 100: with a viewport 800 wide, scrolled by 200 at zoom 200, cx is (400 + 200) * 100 /
// 200 = 300.
void CFontBitmapView::ApplyZoomFromCombo(int comboIndex)
{
    KvBitmapEditModel& editor = m_document.Editor();
    editor.CommitPendingEdits();
    const int oldZoom = editor.Zoom();
    const QSize client = viewport()->size();
    const QPoint scroll = ScrollPosition();
    const int cx = (client.width() / 2 + scroll.x()) * 100 / oldZoom;
    const int cy = (client.height() / 2 + scroll.y()) * 100 / oldZoom;
    editor.SetZoom(KvBitmapZoom::FromComboIndex(comboIndex, oldZoom));
    const CDib& image = m_document.Pictures().image;
    const int totalX = image.Width() * Zoom() / 100 + 2 * kMargin;
    const int totalY = image.AbsHeight() * Zoom() / 100 + 2 * kMargin;
    UpdateScrollSizes();
    ApplyScroll(KvBitmapZoom::ScrollKeepingCentre(cx, Zoom(), client.width(), totalX),
                KvBitmapZoom::ScrollKeepingCentre(cy, Zoom(), client.height(), totalY));
    AfterZoom(oldZoom);
}

void CFontBitmapView::SetZoomPercent(int percent)
{
    const int index = KvBitmapZoom::ComboIndex(percent);
    if (percent < 100 || index < 0)
        return;
    ApplyZoomFromCombo(index);
}

void CFontBitmapView::ZoomAtPoint(QPoint device, bool previous)
{
    KvBitmapEditModel& editor = m_document.Editor();
    const int oldZoom = editor.Zoom();
    // Read before UpdateScrollSizes: a shrinking range would clamp the bars and lose the old
    // position.
    const QPoint scroll = ScrollPosition();
    editor.SetZoom(previous ? KvBitmapZoom::Previous(oldZoom) : KvBitmapZoom::Next(oldZoom));
    const CDib& image = m_document.Pictures().image;
    const QSize client = viewport()->size();
    const int totalX = image.Width() * Zoom() / 100 + 2 * kMargin;
    const int totalY = image.AbsHeight() * Zoom() / 100 + 2 * kMargin;
    UpdateScrollSizes();
    ApplyScroll(KvBitmapZoom::ScrollToPoint(scroll.x(), device.x(), oldZoom, Zoom(), client.width(), totalX),
                KvBitmapZoom::ScrollToPoint(scroll.y(), device.y(), oldZoom, Zoom(), client.height(), totalY));
    AfterZoom(oldZoom);
}

// --- Painting -----------------------------------------------------------------------------

void CFontBitmapView::paintEvent(QPaintEvent* event)
{
    // Everything is drawn into a buffer the size of the clip and copied to the viewport in one
    // step at the end, so no half-built picture is seen. The order matters, as later parts cover
    // earlier ones: picture, rubber band, floating selection, frame, stamp, contours.
    const QRect clip = event->rect();
    const KvBitmapEditModel& editor = m_document.Editor();
    const CDib& picture = editor.DisplayImage();
    const int z = Zoom();
    QImage buffer(clip.size(), QImage::Format_RGB32);
    buffer.fill(kCanvasGrey);
    // The picture, pixel by pixel for the part in the clip: each device pixel reads
    // the image pixel it shows.
    if (!picture.IsEmpty() && picture.BitCount() == 1) {
        const bool zeroDark = picture.IsZeroDark();
        const RGBQUAD* table = picture.ColorTable();
        const RGBQUAD dark = table[zeroDark ? 0 : 1], light = table[zeroDark ? 1 : 0];
        const QRgb darkRgb = qRgb(dark.rgbRed, dark.rgbGreen, dark.rgbBlue);
        const QRgb lightRgb = qRgb(light.rgbRed, light.rgbGreen, light.rgbBlue);
        const int shownW = picture.Width() * z / 100, shownH = picture.AbsHeight() * z / 100;
        // The image column for each device column, worked out once and used for all rows below; -1
        // marks the canvas beside the picture. At zoom 200 logical x 6 and 7 both give column 3.
        std::vector<int> columns(size_t(std::max(0, clip.width())), -1);
        for (int dx = 0; dx < clip.width(); ++dx) {
            const int lx = DeviceToLogical({clip.left() + dx, 0}).x();
            if (lx >= 0 && lx < shownW)
                columns[size_t(dx)] = std::min(picture.Width() - 1, lx * 100 / z);
        }
        for (int dy = 0; dy < clip.height(); ++dy) {
            const int ly = DeviceToLogical({0, clip.top() + dy}).y();
            if (ly < 0 || ly >= shownH)
                continue;
            const int row = std::min(picture.AbsHeight() - 1, ly * 100 / z);
            QRgb* line = reinterpret_cast<QRgb*>(buffer.scanLine(dy));
            for (int dx = 0; dx < clip.width(); ++dx) {
                const int x = columns[size_t(dx)];
                if (x >= 0)
                    line[dx] = picture.IsBlack(x, row, zeroDark) ? darkRgb : lightRgb;
            }
        }
    }
    QPainter p(&buffer);
    p.translate(-clip.topLeft());
    auto deviceOfPixelCorner = [&](int x, int y) {
        // The device point of the image pixel corner (x, y): its top-left for the
        // lower-left logical corner of the pixel above.
        return LogicalToDevice({x * z / 100, y * z / 100 - 1}) + QPoint(0, 1);
    };
    // Turns an inclusive image rectangle into an inclusive device rectangle. The highest row gives
    // the upper edge, since y is turned over. Left and right come from scaled pixel corners, so
    // neighbours meet even at an uneven zoom: at 150, column 1 would cover offsets 1 to 2 and
    // column 2 begin at 3.
    auto pixelRectToDevice = [&](const QRect& r) {
        const QPoint a = deviceOfPixelCorner(r.left(), r.bottom() + 1);
        const QPoint b = deviceOfPixelCorner(r.right() + 1, r.top());
        return QRect(a, b - QPoint(1, 1));
    };
    // The rubber band inverts what lies under it, so it shows over black and white
    // alike: dashes and gaps of twice its width round a rectangle, a solid line along
    // a lasso.
    if (editor.RubberBand()) {
        const int w = std::max(1, z / 100);
        QPen band(Qt::white, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.setBrush(Qt::NoBrush);
        if (editor.IsLassoSelection()) {
            p.setPen(band);
            QPolygon polygon;
            for (const QPoint& q : editor.LassoPoints())
                polygon << LogicalToDevice({q.x() * z / 100, q.y() * z / 100});
            p.drawPolyline(polygon);
        } else {
            band.setDashPattern({2.0, 2.0});
            p.setPen(band);
            p.drawRect(pixelRectToDevice(editor.SelectionRect()));
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The floating selection, clipped to the picture: the part moved beyond its edges
    // is not shown (and is not pasted there either).
    const CDib& selection = m_document.Pictures().selection;
    if (editor.IsFloating() && !selection.IsEmpty() && !picture.IsEmpty()) {
        const bool sz = selection.IsZeroDark();
        const QRect s = editor.SelectionRect();
        const CDib& mask = editor.LassoMask();
        // The size comes from the selection picture, not from s, so j and i below stay inside that
        // picture. Cutting the rectangle to the picture's edges also keeps the loops short for a
        // part dragged far out.
        const QRect onPicture = QRect(s.topLeft(), QSize(selection.Width(), selection.AbsHeight()))
                                 & QRect(0, 0, picture.Width(), picture.AbsHeight());
        p.save();
        p.setClipRect(pixelRectToDevice(QRect(0, 0, picture.Width(), picture.AbsHeight())));
        for (int y = onPicture.top(); y <= onPicture.bottom(); ++y)
            for (int x = onPicture.left(); x <= onPicture.right(); ++x) {
                const int j = x - s.left(), i = y - s.top();
                const bool black = selection.IsBlack(j, i, sz);
                // Black pixels are always painted. A light one is left out when the background is
                // transparent or when it lies outside the lasso's mask, so the picture shows
                // through there.
                if (!black && (editor.TransparentBackground()
                               || (editor.IsLassoSelection() && !mask.IsEmpty() && !mask.IsBlack(j, i, mask.IsZeroDark()))))
                    continue;
                p.fillRect(pixelRectToDevice(QRect(x, y, 1, 1)), black ? Qt::black : Qt::white);
            }
        p.restore();
    }
    // The frame of a floating selection or of the text box, with eight small squares
    // at its corners and the middles of its edges: three logical units square, placed
    // as the frame's corners fall at the zoom (logical y grows upward, so a square
    // reaches up from its corner).
    if (editor.IsFloating() || editor.TextBoxVisible()) {
        p.setPen(QPen(QColor(kFrameGrey), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(pixelRectToDevice(editor.SelectionRect()).adjusted(-1, -1, 0, 0));
        const QRect& r = editor.SelectionRect();
        // For columns 10 to 29 at zoom 200 the squares start at 18, 39 and 59, while the shown
        // columns run from 20 to 59. The middle is halved in image pixels before scaling.
        const int xs[3] = {r.left() * z / 100 - 2, ((r.right() + 1 + r.left()) / 2) * z / 100 - 1,
                           (r.right() + 1) * z / 100 - 1};
        const int ys[3] = {r.top() * z / 100 - 2, ((r.bottom() + 1 + r.top()) / 2) * z / 100 - 1,
                           (r.bottom() + 1) * z / 100 - 2};
        // Index 1 in both directions would be the centre, which gets no square. The fill starts at
        // ys + 2 and runs three device rows down, ending at logical ys.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (a != 1 || b != 1)
                    p.fillRect(QRect(LogicalToDevice({xs[a], ys[b] + 2}), QSize(3, 3)), QColor(kFrameGrey));
    }
    // The stamp under the pointer: the eraser's square as an outline, the brush's
    // pattern at the zoom.
    const std::optional<KvBitmapPointerMark> mark = editor.PointerMark();
    // The stamp is drawn only where CursorFor hides the system cursor, so the two are not seen
    // together.
    if (mark && !editor.IsLocked() && CursorFor(m_pointer) == Qt::BlankCursor) {
        const QPoint pixel = editor.ToImage(m_pointer);
        const KvStamp& stamp = mark->stamp;
        // The stamp is centred on the pointer's pixel: at pixel 10 a stamp of 5 covers 8 to 12 and
        // one of 4 covers 8 to 11.
        const int left = pixel.x() - stamp.size / 2, bottom = pixel.y() - stamp.size / 2;
        if (mark->outline) {
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(pixelRectToDevice(QRect(left, bottom, stamp.size, stamp.size)));
        } else {
            for (int r = 0; r < stamp.size; ++r)
                for (int c = 0; c < stamp.size; ++c)
                    if (stamp.IsSet(c, r))
                        p.fillRect(pixelRectToDevice(QRect(left + c, bottom + r, 1, 1)), Qt::black);
        }
    }
    // Tracing: the boundary steps so far, or the traced outline with its points.
    auto toDevice = [&](double x, double y) {
        return QPointF(LogicalToDevice({int(std::lround(x * z / 100)), int(std::lround(y * z / 100))}));
    };
    if (m_document.HasTraceResult()) {
        const BmpChain& points = m_document.TracedPoints();
        QPainterPath path;
        size_t start = 0;
        while (start < points.size()) {
            // One pass per contour. If the last one lacks its end mark, end runs to points.size()
            // and is pulled back to the last point.
            size_t end = start;
            while (end < points.size() && !points[end].IsContourEnd())
                ++end;
            end = std::min(end, points.size() - 1);
            const size_t n = end - start + 1;
            // Quadratic contour: on-curve points and implied midpoints.
            auto at = [&](size_t k) { return points[start + (k % n)]; };
            // The path has to begin on the curve. With no on-curve point at all it begins midway
            // between points 0 and 1, which is where the loop's last curve ends.
            size_t first = 0;
            while (first < n && !at(first).IsOnCurve())
                ++first;
            QPointF startPoint = first < n ? toDevice(at(first).x, at(first).y)
                                           : (toDevice(at(0).x, at(0).y) + toDevice(at(1 % n).x, at(1 % n).y)) / 2;
            path.moveTo(startPoint);
            // Indices wrap, so k = n returns to the starting point. The points on, off, off, on
            // give a curve controlled by point 1 to the middle of points 1 and 2, a curve
            // controlled by point 2 to point 3, then a line back to point 0.
            for (size_t k = 1; k <= n; ++k) {
                const CBmpPoint& q = at(first + k);
                if (q.IsOnCurve()) {
                    path.lineTo(toDevice(q.x, q.y));
                } else {
                    const CBmpPoint& next = at(first + k + 1);
                    const QPointF control = toDevice(q.x, q.y);
                    const QPointF to = next.IsOnCurve() ? toDevice(next.x, next.y)
                                                        : (control + toDevice(next.x, next.y)) / 2;
                    path.quadTo(control, to);
                    // The curve has already reached the next on-curve point, so that point is
                    // passed over; otherwise a line of no length would follow.
                    if (next.IsOnCurve())
                        ++k;
                }
            }
            path.closeSubpath();
            start = end + 1;
        }
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        for (const CBmpPoint& q : points) {
            p.setPen(q.IsOnCurve() ? Qt::red : Qt::blue);
            const QPointF c = toDevice(q.x, q.y);
            p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        }
    } else if (!m_document.Tracer().RawContours().empty()) {
        p.setPen(QPen(Qt::red, 2));
        QPointF last;
        // Joins the recorded steps point by point. A contour start only moves last, so no line
        // runs from one contour to the next.
        for (const CGlyphPoint& q : m_document.Tracer().RawContours()) {
            const QPointF d = toDevice(q.x, q.y);
            if (!q.IsContourStart())
                p.drawLine(last, d);
            last = d;
        }
    }
    p.end();
    QPainter screen(viewport());
    screen.drawImage(clip.topLeft(), buffer);
}

void CFontBitmapView::DrawTraceStep(int, int, int, int)
{
    // The steps already stand in the tracer's contours: repaint now and then, as the
    // trace lets events through.
    if (++m_traceSteps % 100 == 0)
        viewport()->update();
}

void CFontBitmapView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

// The viewport is repainted instead of shifted, and the text box, a child placed in device
// coordinates, has to be moved along with the picture.
void CFontBitmapView::scrollContentsBy(int, int)
{
    PlaceTextBox();
    viewport()->update();
}

// --- Mouse -------------------------------------------------------------------------------

void CFontBitmapView::mousePressEvent(QMouseEvent* event)
{
    KvBitmapEditModel& editor = m_document.Editor();
    const bool right = event->button() == Qt::RightButton;
    if (editor.IsLocked() || (event->button() != Qt::LeftButton && !right))
        return;
    if (right && BitmapToolRow(editor.Tool()).editPopup)
        return;   // the context menu
    const QPoint logical = DeviceToLogical(event->position().toPoint());
    // Remembered because Press can end a text entry: when the box was open before and is closed
    // after, the widget and the listener of onTextBoxShown have to follow.
    const bool hadTextBox = editor.TextBoxVisible();
    m_rightDown = right;
    editor.Press(logical, MouseOf(event, right));
    if (hadTextBox && !editor.TextBoxVisible()) {
        HideTextBox();
        if (onTextBoxShown)
            onTextBoxShown(false);
    }
    viewport()->update();
}

void CFontBitmapView::mouseMoveEvent(QMouseEvent* event)
{
    KvBitmapEditModel& editor = m_document.Editor();
    const QPoint logical = DeviceToLogical(event->position().toPoint());
    m_pointer = logical;
    const QPoint pixel = editor.ToImage(logical);
    if (onPointerPixel) {
        // The sign is tested first because integer division rounds toward zero: -1 * 100 / 200 is
        // 0, so a point just outside could pass for pixel 0.
        if (logical.x() >= 0 && logical.y() >= 0 && editor.InsideImage(pixel))
            onPointerPixel(QStringLiteral("X=%1").arg(pixel.x()), QStringLiteral("Y=%1").arg(pixel.y()));
        else
            onPointerPixel(QString(), QString());
    }
    viewport()->setCursor(CursorFor(logical));
    if (editor.HasCapture()) {
        editor.Drag(logical, MouseOf(event, m_rightDown));
        viewport()->update();
    } else if (editor.PointerMark()) {
        viewport()->update();   // the stamp follows the pointer
    }
}

// The order of the tests matters: a lock overrides the rest, and the floating selection comes
// before the picture's bounds because it can be moved past the edge and still has to show the move
// cursor.
Qt::CursorShape CFontBitmapView::CursorFor(QPoint logical) const
{
    const KvBitmapEditModel& editor = m_document.Editor();
    if (editor.IsLocked())
        return Qt::ArrowCursor;
    if (editor.OverFloatingSelection(logical))
        return Qt::SizeAllCursor;
    if (logical.x() < 0 || logical.y() < 0 || !editor.InsideImage(editor.ToImage(logical)))
        return Qt::ArrowCursor;
    return BitmapToolRow(editor.Tool()).cursor;
}

void CFontBitmapView::mouseReleaseEvent(QMouseEvent* event)
{
    KvBitmapEditModel& editor = m_document.Editor();
    if (!editor.HasCapture())
        return;
    editor.Release(DeviceToLogical(event->position().toPoint()), MouseOf(event, m_rightDown));
    m_rightDown = false;
    if (editor.TextBoxVisible())
        ShowTextBox();
    viewport()->update();
}

void CFontBitmapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    KvBitmapEditModel& editor = m_document.Editor();
    // Qt sends a double click in place of the second press. If the editor has no use for it, it is
    // handled as a press, or the second of two quick clicks would be lost.
    if (editor.DoubleClick(DeviceToLogical(event->position().toPoint()),
                           MouseOf(event, event->button() == Qt::RightButton))) {
        viewport()->update();
        return;
    }
    mousePressEvent(event);
}

void CFontBitmapView::contextMenuEvent(QContextMenuEvent* event)
{
    // For tools without the edit popup, mousePressEvent passes the right button to the editor, so
    // no menu may open for them.
    if (!BitmapToolRow(m_document.Editor().Tool()).editPopup)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("BMPポップアップメニュー"));   // the popup's caption
    const std::pair<const char*, int> items[] = {{"切り取り(&T)", kvcmd::kEditCut},
                                                 {"コピー(&C)", kvcmd::kEditCopy},
                                                 {"貼り付け(&P)", kvcmd::kEditPaste},
                                                 {"選択範囲のクリア(&D)", kvcmd::kEditDelete},
                                                 {"すべて選択(&L)", kvcmd::kEditSelectAll}};
    for (const auto& item : items) {
        // Plain copies: the lambda below captures the id, which a structured binding
        // cannot be for every compiler this is built with.
        const char* const text = item.first;
        const int id = item.second;
        KvCmdUI ui(id);
        // The view is asked first and the document second, and a chosen command goes the same way:
        // cut, copy and paste are bound in the view, clear and select all in the document.
        const bool handled = OnUpdate(ui) || m_document.OnUpdate(ui);
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setEnabled(handled && ui.IsEnabled());
        connect(action, &QAction::triggered, this, [this, id] {
            if (!OnCommand(id))
                m_document.OnCommand(id);
            viewport()->update();
        });
    }
    menu.exec(event->globalPos());
}

// --- Commands --------------------------------------------------------------------------

void CFontBitmapView::SelectTool(KvBmpTool tool)
{
    KvBitmapEditModel& editor = m_document.Editor();
    const bool hadTextBox = editor.TextBoxVisible();
    editor.SetTool(tool);
    if (hadTextBox) {
        HideTextBox();
        if (onTextBoxShown)
            onTextBoxShown(false);
    }
    if (onToolChanged)
        onToolChanged();
    viewport()->update();
}

// The common frame of the whole-picture commands. Pending edits are committed first, so the
// operation also covers a floating part or typed text. The action returns false when its dialog
// was cancelled or nothing would change; then no undo step is made here, but the committed edits
// stay.
void CFontBitmapView::RunTransform(const std::function<bool()>& action, bool resizes)
{
    KvBitmapEditModel& editor = m_document.Editor();
    editor.CommitPendingEdits();
    HideTextBox();
    if (!action())
        return;
    // A failing picture operation leaves the picture as it was; the undo step is
    // recorded all the same, as the classic editor did.
    m_document.Pictures().undo.Push(m_document.Pictures().image);
    if (resizes)
        UpdateScrollSizes();
    viewport()->update();
}

void CFontBitmapView::BindCommands()
{
    KvBitmapEditModel& editor = m_document.Editor();
    // The table drives the binding, so a new tool row gets its command, enabling and check mark
    // here. The tool is copied, since the lambdas outlive the loop.
    for (const KvBitmapToolRow& row : BitmapToolTable()) {
        const KvBmpTool tool = row.tool;
        On(row.commandId, [this, tool] { SelectTool(tool); },
           [this, &editor, tool](KvCmdUI& ui) {
               ui.Enable(!m_document.IsLocked());
               ui.SetCheck(editor.Tool() == tool);
           });
    }
    auto unlocked = [this](KvCmdUI& ui) { ui.Enable(!m_document.IsLocked()); };
    // The handlers capture this reference. It still holds after a file is opened or an undo is
    // made, because the document assigns into the same CDib and does not replace the object.
    CDib& image = m_document.Pictures().image;
    On(kvbmpcmd::kFlipRotate, [this, &image] {
        RunTransform([this, &image] {
            CBmpRotateDlg dialog(this);
            dialog.m_nKind = 0;
            dialog.m_nAngle = 0;
            if (dialog.exec() != QDialog::Accepted)
                return false;
            // The angle counts from 0 for one quarter turn, hence the <= in the loop: 0 turns
            // once, 1 twice (180 degrees) and 2 three times.
            if (dialog.m_nKind == 0)
                image.FlipHorizontal();
            else if (dialog.m_nKind == 1)
                image.FlipVertical();
            else
                for (int turn = 0; turn <= dialog.m_nAngle; ++turn)
                    image.Rotate90();
            return true;
        }, true);
    }, unlocked);
    On(kvbmpcmd::kStretchShear, [this, &image] {
        RunTransform([this, &image] {
            CBmpExpandShearDlg dialog(this);
            dialog.m_nScaleX = dialog.m_nScaleY = 100;
            if (dialog.exec() != QDialog::Accepted)
                return false;
            if (dialog.m_nScaleX == 100 && dialog.m_nScaleY == 100 && dialog.m_nShearX == 0 && dialog.m_nShearY == 0)
                return false;
            if (dialog.m_nScaleX != 100)
                image.ScaleWidth(dialog.m_nScaleX);
            if (dialog.m_nScaleY != 100)
                image.ScaleHeight(dialog.m_nScaleY);
            if (dialog.m_nShearX != 0)
                image.ShearHorizontal(dialog.m_nShearX);
            if (dialog.m_nShearY != 0)
                image.ShearVertical(dialog.m_nShearY);
            return true;
        }, true);
    }, unlocked);
    On(kvbmpcmd::kInvertColors, [this, &image] { RunTransform([&image] { image.Invert(); return true; }, false); },
       unlocked);
    On(kvbmpcmd::kCanvasSize, [this, &image] {
        RunTransform([this, &image] {
            CCampusSizeDlg dialog(this);
            dialog.m_nWidth = unsigned(image.Width());
            dialog.m_nHeight = unsigned(image.AbsHeight());
            if (dialog.exec() != QDialog::Accepted)
                return false;
            image.ResizeCanvas(int(dialog.m_nWidth), int(dialog.m_nHeight));
            return true;
        }, true);
    }, unlocked);
    On(kvbmpcmd::kClearAll, [this, &image] { RunTransform([&image] { image.Clear(); return true; }, false); },
       unlocked);
    On(kvbmpcmd::kOpaqueBackground,
       [this, &editor] {
           editor.SetTransparentBackground(!editor.TransparentBackground());
           viewport()->update();
       },
       [this, &editor](KvCmdUI& ui) {
           ui.Enable(!m_document.IsLocked());
           ui.SetCheck(!editor.TransparentBackground());
       });
    On(kvcmd::kEditCopy, [this] { Copy(); }, [&editor](KvCmdUI& ui) { ui.Enable(editor.IsFloating()); });
    On(kvcmd::kEditCut,
       [this] {
           // Copied first, because OnEditCut drops the selection and there would be nothing left
           // to copy.
           Copy();
           m_document.OnEditCut();
       },
       [&editor](KvCmdUI& ui) { ui.Enable(editor.IsFloating()); });
    On(kvcmd::kEditPaste, [this] { Paste(); },
       [this](KvCmdUI& ui) {
           const QClipboard* clipboard = QApplication::clipboard();
           ui.Enable(!m_document.IsLocked() && clipboard && !clipboard->image().isNull());
       });
    // The style commands are bound as kTextBold plus 0, 1 and 2, so their ids have to stay
    // consecutive and in the order bold, italic, underline that TextStyle uses.
    for (int kind = 0; kind < 3; ++kind)
        On(kvbmpcmd::kTextBold + kind, [this, kind] { SetTextStyle(kind, !TextStyle(kind)); },
           [this, kind](KvCmdUI& ui) { ui.SetCheck(TextStyle(kind)); });
}

void CFontBitmapView::Copy()
{
    const KvBitmapEditModel& editor = m_document.Editor();
    const CDib& selection = m_document.Pictures().selection;
    if (!editor.IsFloating() || selection.IsEmpty())
        return;
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setImage(selection.ToImage());
}

void CFontBitmapView::Paste()
{
    const QClipboard* clipboard = QApplication::clipboard();
    CDib picture;
    // Pictures from other programs are checked and bounded before they are taken.
    if (!clipboard || !ClipboardImageToPicture(clipboard->image(), picture))
        return;
    m_document.OnEditPaste(picture);
    UpdateScrollSizes();
    if (onToolChanged)
        onToolChanged();
    viewport()->update();
}

// --- Text tool ---------------------------------------------------------------------------

bool CFontBitmapView::TextStyle(int kind) const
{
    return kind == 0 ? m_bold : kind == 1 ? m_italic : m_underline;
}

void CFontBitmapView::SetTextStyle(int kind, bool on)
{
    static const char* const names[3] = {"TextFontIsBold", "TextFontIsItalic", "TextFontIsUnderline"};
    if (kind == 0) {
        m_bold = on;
        m_textFont.setBold(on);
    } else if (kind == 1) {
        m_italic = on;
        m_textFont.setItalic(on);
    } else {
        m_underline = on;
        m_textFont.setUnderline(on);
    }
    RegWriteDWORD(kTextSection, QString::fromLatin1(names[kind]), on ? 1 : 0);
    // Gives an open box the changed font; with no box open it only makes sure that the widget is
    // hidden.
    PlaceTextBox();
}

void CFontBitmapView::SetTextFontName(const QString& family)
{
    m_textFont.setFamily(family);
    RegWriteString(kTextSection, QStringLiteral("TextFontName"), family);
    PlaceTextBox();
}

void CFontBitmapView::SetTextFontSize(int points)
{
    // Sizes from 8 to 72 points, as the size box offers.
    m_textPoints = std::clamp(points, 8, 72);
    // The font keeps the size of the picture's own scale, for RenderText; only the box on screen
    // and the line height follow the zoom, so 72 at zoom 200 is typed 144 high.
    m_textFont.setPixelSize(m_textPoints);
    m_document.Editor().SetTextLineHeight(std::max(1, m_textPoints * Zoom() / 100));
    RegWriteDWORD(kTextSection, QStringLiteral("TextFontSize"), uint32_t(m_textPoints));
    PlaceTextBox();
}

void CFontBitmapView::HideTextBox()
{
    // The keys go back to the view: hidden with the focus, the box would hand it on
    // to whichever control comes next, the font bar's boxes included, and the
    // window's keys (Ctrl+Z) would reach that control instead.
    if (m_pTextBox->hasFocus())
        setFocus();
    m_pTextBox->hide();
}

void CFontBitmapView::PlaceTextBox()
{
    const KvBitmapEditModel& editor = m_document.Editor();
    if (!editor.TextBoxVisible()) {
        HideTextBox();
        return;
    }
    QFont shown = m_textFont;
    shown.setPixelSize(std::max(1, m_textPoints * Zoom() / 100));
    m_pTextBox->setFont(shown);
    const QRect r = editor.SelectionRect();
    const int z = Zoom();
    // The rectangle's bottom() is its highest row, so it gives the upper edge on screen. The - 1
    // terms make both corners inclusive: columns 10 to 29 at zoom 200 run from 20 to 59.
    const QPoint topLeft = LogicalToDevice({r.left() * z / 100, (r.bottom() + 1) * z / 100 - 1});
    const QPoint bottomRight = LogicalToDevice({(r.right() + 1) * z / 100 - 1, r.top() * z / 100});
    m_pTextBox->setGeometry(QRect(topLeft, bottomRight).normalized());
}

void CFontBitmapView::ShowTextBox()
{
    // With a transparent background the picture shows through the box.
    const bool transparent = m_document.Editor().TransparentBackground();
    QPalette palette = m_pTextBox->palette();
    palette.setColor(QPalette::Base, transparent ? QColor(Qt::transparent) : QColor(Qt::white));
    m_pTextBox->setPalette(palette);
    m_pTextBox->viewport()->setAutoFillBackground(!transparent);
    // A new entry starts empty; text left from the one before would otherwise be drawn again.
    m_pTextBox->clear();
    PlaceTextBox();
    m_pTextBox->show();
    m_pTextBox->setFocus();
    if (onTextBoxShown)
        onTextBoxShown(true);
}

// Called by the editor through the renderer set in the constructor. The box is in image pixels,
// with bottom() as its highest row. The widget is hidden and reported closed even if nothing was
// typed; the result false then says that the picture was not changed.
bool CFontBitmapView::RenderText(CDib& picture, const QRect& box, bool transparent)
{
    const QString text = m_pTextBox->toPlainText();
    HideTextBox();
    if (onTextBoxShown)
        onTextBoxShown(false);
    if (text.isEmpty() || picture.IsEmpty())
        return false;
    // Drawn smooth, black on white, into a grey image of the box (top line first) and
    // made black where at least half covered: letters keep the shapes of their
    // outlines at every size, then are copied into the picture's rows from the box's
    // top down.
    QImage canvas(box.width(), box.height(), QImage::Format_Grayscale8);
    canvas.fill(255);
    {
        // The painter lives in its own block, so it has finished with the canvas before the pixels
        // are read below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        QFont font = m_textFont;
        font.setStyleStrategy(QFont::PreferAntialias);
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setPen(Qt::black);
        // Text metrics in whole pixels: the first baseline lies the font's ascent in
        // whole rows below the box's top and every further line a whole line height
        // lower, so a flat stroke edge stays on a pixel edge whatever the size.
        const QFontMetrics whole(font, &canvas);
        QString lines = text;
        // A QTextLayout holds one paragraph and breaks lines at the line separator, not at a
        // newline.
        lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(lines, font, &canvas);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // A QTextLine is placed by its top, so its own ascent is taken off to put the baseline at
        // top + whole.ascent(). With ascent 12 and height 16 the baselines lie at 12, 28 and 44.
        // The loop ends when no text is left.
        for (int top = 0;; top += whole.height()) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, top + whole.ascent() - line.ascent()));
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
    }
    const bool zeroDark = picture.IsZeroDark();
    for (int line = 0; line < canvas.height(); ++line) {
        const int row = box.bottom() - line;
        if (row < 0 || row >= picture.AbsHeight())
            continue;
        const uchar* pixels = canvas.constScanLine(line);
        for (int i = 0; i < canvas.width(); ++i) {
            const int x = box.left() + i;
            if (x < 0 || x >= picture.Width())
                continue;
            // With a transparent background the light pixels leave the picture untouched;
            // otherwise the whole box is painted over, white between the letters.
            if (pixels[i] < 128)
                picture.SetBlack(x, row, zeroDark);
            else if (!transparent)
                picture.SetWhite(x, row, zeroDark);
        }
    }
    viewport()->update();
    return true;
}

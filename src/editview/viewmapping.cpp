/*
 * Ties zoom, scroll position and canvas together so that one pixel offset serves drawing and input
 * alike. Font metrics, canvas and client size go in first, because the zoom limits and scroll
 * ranges are computed from them. ZoomAtPoint and ZoomToFit set the zoom and then rescroll through
 * SetScrollPosition, while SetZoom leaves the stored axes as they were. ViewportOrigin combines
 * canvas origin, zoom, scroll and rulers, and both conversion directions use it.
 */
#include "editview/viewmapping.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole percentages: the small lift keeps values such as 0.29, whose product with 100
// lies just below a whole number, at their own percentage.
constexpr double kPercentLift = 0.000001;
// Margin of the fitted frame: a tenth of each extent (integer division).
constexpr int32_t kFitMarginDivisor = 10;

} // namespace

void KvViewMapping::SetFont(uint16_t unitsPerEm, uint16_t ascent, uint16_t winAscent)
{
    m_unitsPerEm = unitsPerEm == 0 ? 1024 : unitsPerEm;
    m_ascent = ascent;
    m_winAscent = winAscent;
}

void KvViewMapping::SetMaxBase(int64_t storedValue)
{
    m_maxBase = storedValue >= 1 && storedValue <= INT32_MAX ? int32_t(storedValue) : kDefaultViewMagMaxBase;
}

QSize KvViewMapping::DrawingAreaSize() const
{
    int w = m_client.width(), h = m_client.height();
    if (m_rulersShown) {
        w -= m_rulerWidth;
        h -= m_rulerHeight;
    }
    return QSize(std::max(0, w), std::max(0, h));
}

void KvViewMapping::SetCanvasFromFont(uint16_t unitsPerEm, int16_t ascent)
{
    // An em of 1000 gives an origin of 5859 and a side of 11718. Even 65535 × 12000 fits in 32
    // bits, so the products cannot overflow.
    m_canvasOriginX = int32_t((uint32_t(unitsPerEm) * 6000u) >> 10);
    m_canvasOriginY = m_canvasOriginX - ascent;
    m_canvasWidth = m_canvasHeight = int32_t((uint32_t(unitsPerEm) * 12000u) >> 10);
}

double KvViewMapping::MinZoom() const
{
    return kMinEmPixels / m_unitsPerEm;
}

double KvViewMapping::MaxZoom() const
{
    return double(m_maxBase) * 256.0 / m_unitsPerEm;
}

double KvViewMapping::ClampRequestedZoom(double zoom) const
{
    double z = std::isnan(zoom) ? MinZoom() : std::trunc(zoom * 100.0 + kPercentLift) / 100.0;
    if (z < MinZoom())
        z = MinZoom();
    if (z > MaxZoom())
        z = MaxZoom();
    return z;
}

void KvViewMapping::SetZoom(double zoom)
{
    // std::clamp needs ordered limits; SetMaxBase keeps the base at 1 or more, so the maximum is
    // at least 256 / em against a minimum of 122.88 / em.
    m_zoom = std::clamp(std::isnan(zoom) ? MinZoom() : zoom, MinZoom(), MaxZoom());
}

void KvViewMapping::ZoomAtPoint(double zoom, bool aboutCentre, int x, int y)
{
    const QSize area = DrawingAreaSize();
    const double old = m_zoom;
    // The ratio below is taken from the clamped zoom, and the zoom is stored before rescrolling
    // because the scroll ranges depend on it.
    m_zoom = ClampRequestedZoom(zoom);
    // Before the first zoom there is no position to keep.
    const double r = old > 0 ? m_zoom / old : 1.0;
    double dx, dy;
    if (aboutCentre) {
        dx = (area.width() - area.width() * r) * 0.5;
        dy = (area.height() - area.height() * r) * 0.5;
    } else {
        // The new position works out as (position + x)·r − x: at position 100 and x 50, doubling
        // the zoom gives 250, and the content at 150 moves to 300, still 50 from the edge.
        dx = x * (1 - r);
        dy = y * (1 - r);
    }
    SetScrollPosition(kvnum::Round(m_scrollX.position * r - dx), kvnum::Round(m_scrollY.position * r - dy));
}

bool KvViewMapping::ZoomToFit(int32_t advanceWidth, int32_t top, int32_t depth)
{
    const QSize area = DrawingAreaSize();
    if (area.isEmpty())
        return false;
    const int32_t w = advanceWidth;
    const int32_t bottom = -depth;
    // A zero width makes zoomX infinite: the height decides. Both zero: the maximum.
    const double zoomX = double(area.width()) / double(w + w / kFitMarginDivisor);
    // Top 800 and depth 200 give 880 + 220 = 1100 units, so a height of 550 pixels yields a zoom
    // of 0.5.
    const double zoomY = double(area.height())
                         / double((top + top / kFitMarginDivisor) - (bottom + bottom / kFitMarginDivisor));
    double z = zoomX < zoomY ? zoomX : zoomY;
    if (std::isnan(z) || z < 0)
        z = MaxZoom();
    z = std::trunc(z * 100.0) / 100.0;
    if (z > MaxZoom())
        z = MaxZoom();
    if (z < MinZoom())
        z = MinZoom();
    m_zoom = z;
    // ViewportOrigin subtracts the scroll from the canvas origin, which leaves half the spare
    // width to the left of the glyph: 1000 pixels and an advance of 1000 at zoom 0.5 leave 250.
    const double cx = m_canvasOriginX * z - std::trunc((area.width() - w * z) * 0.5);
    const double cy = m_canvasOriginY * z - std::trunc((area.height() - (double(top) + depth) * z) * 0.5);
    SetScrollPosition(kvnum::Truncate(cx), kvnum::Truncate(cy));
    return true;
}

KvScrollAxis KvViewMapping::AxisFor(double total, int extent, int requested) const
{
    KvScrollAxis axis;
    if (total <= extent)
        return axis;
    axis.page = extent;
    axis.maximum = kvnum::Truncate(total);
    // A total of 1500.7 over an extent of 400 allows positions 0 to 1100; a negative request ends
    // at 0.
    axis.position = std::max(0, kvnum::Truncate(std::min(total - extent, double(requested))));
    return axis;
}

void KvViewMapping::SetScrollPosition(int x, int y)
{
    const QSize area = DrawingAreaSize();
    m_scrollX = AxisFor(m_canvasWidth * m_zoom, area.width(), x);
    m_scrollY = AxisFor(m_canvasHeight * m_zoom, area.height(), y);
}

void KvViewMapping::SetHorzScrollPos(int x)
{
    // The page is the extent stored last: the drawing area after SetScrollPosition, the full
    // client after OnResize.
    const double limit = m_canvasWidth * m_zoom - m_scrollX.page;
    m_scrollX.position = std::max(0, kvnum::Truncate(std::min(limit, double(std::max(x, 0)))));
}

void KvViewMapping::SetVertScrollPos(int y)
{
    const double limit = m_canvasHeight * m_zoom - m_scrollY.page;
    m_scrollY.position = std::max(0, kvnum::Truncate(std::min(limit, double(std::max(y, 0)))));
}

void KvViewMapping::OnResize(QSize client)
{
    m_client = client;
    auto resize = [](KvScrollAxis& axis, double total, int extent) {
        if (total > extent) {
            axis.page = extent;
            axis.position = std::max(0, kvnum::Truncate(std::min(double(axis.position), total - extent)));
            axis.maximum = kvnum::Truncate(total);
        } else {
            axis = KvScrollAxis{};
        }
    };
    resize(m_scrollX, m_canvasWidth * m_zoom, client.width());
    resize(m_scrollY, m_canvasHeight * m_zoom, client.height());
}

QPoint KvViewMapping::ViewportOrigin() const
{
    const double a = std::max(m_ascent, m_winAscent);
    int x = kvnum::Truncate(m_canvasOriginX * m_zoom - m_scrollX.position);
    // m_canvasOriginY has the ascent taken off, so the baseline needs it added back, here as the
    // larger of the two ascents.
    int y = kvnum::Truncate(m_canvasOriginY * m_zoom + a * m_zoom - m_scrollY.position);
    if (m_rulersShown) {
        x += m_rulerWidth;
        y += m_rulerHeight;
    }
    return {x, y};
}

int32_t KvViewMapping::ToLogical(double fontUnits) const
{
    return kvnum::Round(fontUnits * m_zoom);
}

QPoint KvViewMapping::FontToDevice(int32_t x, int32_t y) const
{
    return LogicalToDevice(FontToLogical(x, y));
}

QPoint KvViewMapping::DeviceToLogical(QPoint device) const
{
    const QPoint o = ViewportOrigin();
    return {device.x() - o.x(), o.y() - device.y()};
}

QPoint KvViewMapping::LogicalToDevice(QPoint logical) const
{
    const QPoint o = ViewportOrigin();
    return {o.x() + logical.x(), o.y() - logical.y()};
}

QPoint KvViewMapping::LogicalToFont(QPoint logical) const
{
    // Before the first fit the zoom is 0: logical units stand for font units.
    const double z = m_zoom > 0 ? m_zoom : 1.0;
    // Below zoom 1 the way back is not exact: at 0.5, font unit 3 becomes logical 2 and returns as
    // 4.
    return {kvnum::Round(logical.x() / z), kvnum::Round(logical.y() / z)};
}

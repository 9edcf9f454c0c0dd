// The measuring aids of the edit view: the glyph's bounding box with its four
// dimensions, the guide lines, and the measurement of a line against the outline
// (the dimensions of the guides that show them, and the measure tool). The geometry
// lives in guidemeasure.h; these functions draw it.

#include "editview/backdroplayout.h"
#include "editview/guidemeasure.h"
#include "editview/kanvelview.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "platform/numbers.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr KvColorRef kBoxLineColour = 0xC0C0C0;        // the dotted bounding box
constexpr KvColorRef kDimensionArrowColour = 0x808080;
constexpr KvBrush kPositiveLabelBrush{KvBrushStyle::Solid, 0x969696};   // grey
constexpr KvBrush kNegativeLabelBrush{KvBrushStyle::Solid, 0x3C3CFF};   // red: the outline passes the reference
constexpr KvColorRef kMeasureLineColour = 0xF0C0A0;
constexpr KvBrush kMeasureLabelBrush{KvBrushStyle::Solid, 0x787878};
constexpr KvBrush kCrossingDotBrush{KvBrushStyle::Solid, 0xFF8000};      // the view's azure
constexpr KvColorRef kLabelTextColour = 0xFFFFFF;
// Arrow heads of the dimension lines: half-angle of the head.
constexpr double kArrowHalfAngle = std::numbers::pi / 5;

// The extent of a measuring label in a font. A view of many guides shows the same few
// numbers over and over, so each is measured once per text and font and kept (the
// extent depends on nothing else); the bound keeps a long session from piling up
// every number it ever showed. Painting runs on the GUI thread only.
QSize LabelExtent(const QFont& font, const QString& text)
{
    static QFont measuredFont;
    static QHash<QString, QSize> extents;
    if (!(font == measuredFont) || extents.size() >= 4096) {
        extents.clear();
        measuredFont = font;
    }
    if (const auto it = extents.constFind(text); it != extents.constEnd())
        return *it;
    const QFontMetrics metrics(font);
    return *extents.insert(text, QSize(metrics.horizontalAdvance(text), metrics.height()));
}

// The drawing area of the picture in logical units (font units times the zoom, y up),
// right of and below the rulers when they are shown.
struct VisibleArea {
    double left, right, bottom, top;
};
VisibleArea VisibleLogicalArea(KvCanvas& canvas, int rulerX, int rulerY)
{
    const QSize size = canvas.Image().size();
    const QPoint lt = canvas.DPtoLP({rulerX, rulerY});
    const QPoint rb = canvas.DPtoLP({size.width(), size.height()});
    return {double(lt.x()), double(rb.x()), double(rb.y()), double(lt.y())};
}

// A label box (logical, y up) filled with the brush, with the text (of that extent)
// centred in it.
void DrawLabelBox(KvCanvas& canvas, int left, int bottom, int right, int top, const QString& text, QSize extent,
                  const KvBrush& brush)
{
    canvas.FillRect(left, top, right, bottom, brush);
    const uint32_t oldAlign = canvas.SetTextAlign(kTextAlignCenter | kTextAlignTop);
    canvas.TextOut((left + right) / 2, (top + bottom) / 2 + extent.height() / 2, text);
    canvas.SetTextAlign(oldAlign);
}

} // namespace

void CKanvelView::DrawGlyphBoundingBox(KvCanvas& canvas)
{
    const CCharData& chr = CurrentChar();
    const std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    if (points.size() <= 2)
        return;
    CDBPoint lo, hi;
    if (!CalcOutlineBounds(points, lo, hi))
        return;
    const double z = Zoom();
    if (!(z > 0))
        return;
    auto r = [z](double v) { return kvnum::Round(v * z); };

    const KvPen oldPen = canvas.SelectPen({KvPenStyle::Dot, 1, kBoxLineColour});
    canvas.MoveTo(r(lo.x), r(hi.y));
    canvas.LineTo(r(hi.x), r(hi.y));
    canvas.LineTo(r(hi.x), r(lo.y));
    canvas.LineTo(r(lo.x), r(lo.y));
    canvas.LineTo(r(lo.x), r(hi.y));

    const QFont oldFont = canvas.SelectFont(MeasureLabelFont());
    const KvBkMode oldBk = canvas.SetBkMode(KvBkMode::Transparent);
    canvas.SetTextColor(kLabelTextColour);

    // The visible range in font units, without the rulers.
    const QSize size = canvas.Image().size();
    QPoint lt = canvas.DPtoLP({0, 0});
    const QPoint rb = canvas.DPtoLP({size.width(), size.height()});
    if (bDispScale)
        lt += QPoint(m_nRulerWidth, -m_nRulerHeight);
    KvBoxDimensionInput in;
    in.minX = lo.x;
    in.minY = lo.y;
    in.maxX = hi.x;
    in.maxY = hi.y;
    in.advanceWidth = m_doc.GetAdvanceWidth(chr.m_nGlyphIndex);
    // The vertical metric lines are the references when they apply and are not locked.
    const bool metricLines = chr.m_bVertMetrics && !chr.m_bVertMetricsLock;
    in.topReference = metricLines ? chr.m_nVertTop : m_doc.m_nAscent;
    in.bottomReference = metricLines ? -chr.m_nVertBottom : -m_doc.m_nDescent;
    in.zoom = z;
    in.visLeft = kvnum::Truncate(lt.x() / z);
    in.visTop = kvnum::Truncate(lt.y() / z);
    in.visRight = kvnum::Truncate(rb.x() / z);
    in.visBottom = kvnum::Truncate(rb.y() / z);
    in.arrowHead = ScaleToDpi(4, m_nDpiY);
    in.marginX = ScaleToDpi(4, m_nDpiX);
    in.marginY = ScaleToDpi(2, m_nDpiY);
    in.gap = ScaleToDpi(4, m_nDpiY);
    const QFont font = canvas.CurrentFont();
    const auto dims = LayoutBoxDimensions(in, [&](const QString& text) { return LabelExtent(font, text); });
    for (const KvBoxDimension& d : dims) {
        canvas.MoveTo(d.from.x(), d.from.y());
        canvas.LineTo(d.to.x(), d.to.y());
        DrawArrow(canvas, d.arrowStart[0].x(), d.arrowStart[0].y(), d.from.x(), d.from.y(), in.arrowHead,
                  kArrowHalfAngle, kDimensionArrowColour);
        DrawArrow(canvas, d.arrowStart[1].x(), d.arrowStart[1].y(), d.to.x(), d.to.y(), in.arrowHead, kArrowHalfAngle,
                  kDimensionArrowColour);
        DrawLabelBox(canvas, d.boxLeft, d.boxBottom, d.boxRight, d.boxTop, d.text, LabelExtent(font, d.text),
                     d.negative ? kNegativeLabelBrush : kPositiveLabelBrush);
    }

    canvas.SetTextColor(0);
    canvas.SetBkMode(oldBk);
    canvas.SelectFont(oldFont);
    canvas.SelectPen(oldPen);
}

namespace {

// How far from its guide a measurement can draw, in pixels: a distance label's box
// around its centre on the guide and the margin past which a label is not drawn at
// all (DrawLineMeasurement), for the widest label a distance can have (eight
// characters, "999999.9", past any distance of the 16-bit plane), and a pixel more.
double MeasureReach(const QFont& font, int marginX, int marginY)
{
    int widest = 0, height = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QSize e = LabelExtent(font, QString(6, QLatin1Char(digit)) + QLatin1Char('.') + QLatin1Char(digit));
        widest = std::max(widest, e.width());
        height = std::max(height, e.height());
    }
    return double(std::max(widest, height) / 2 + height + marginX + marginY + 1);
}

// The box of an outline's points, off-curve ones included: it holds every curve.
struct KvPointBox {
    bool empty = true;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
KvPointBox PointBoxOf(const std::vector<CGlyphPoint>& points)
{
    KvPointBox box;
    for (const CGlyphPoint& p : points) {
        if (box.empty) {
            box = {false, double(p.x), double(p.y), double(p.x), double(p.y)};
            continue;
        }
        box.xMin = std::min(box.xMin, double(p.x));
        box.yMin = std::min(box.yMin, double(p.y));
        box.xMax = std::max(box.xMax, double(p.x));
        box.yMax = std::max(box.yMax, double(p.y));
    }
    return box;
}

// A guide's slope, tan of its angle. Guides of a file mostly share a few angles: the
// slope of the last one is kept.
class GuideSlopes {
public:
    double operator()(const CGuideLine& g)
    {
        if (g.m_dAngle != m_angle) {
            m_angle = g.m_dAngle;
            m_slope = std::tan(g.m_dAngle * std::numbers::pi / 180.0);
        }
        return m_slope;
    }

private:
    double m_angle = 0.0, m_slope = 0.0;
};

} // namespace

void CKanvelView::DrawGuideLines(KvCanvas& canvas)
{
    const double z = Zoom();
    const VisibleArea area =
        VisibleLogicalArea(canvas, bDispScale ? m_nRulerWidth : 0, bDispScale ? m_nRulerHeight : 0);
    const double left = area.left, right = area.right, top = area.top, bottom = area.bottom;
    GuideSlopes slope;
    auto penOf = [](const CGuideLine& g, bool dragged) {
        if (g.m_bLocked && !dragged)
            return KvPen{KvPenStyle::Solid, 1, g.m_clrLocked};
        return KvPen{KvPenStyle::Dot, 1, g.m_clrNormal};
    };
    // A guide-line file may hold far more guides than the window has pixels, and many
    // of them then fall on the same pixels: a line already drawn with the same pen is
    // not walked again.
    struct Stroke {
        int32_t x0, y0, x1, y1;
        KvPenStyle style;
        KvColorRef color;
        bool operator==(const Stroke&) const = default;
    };
    struct StrokeHash {
        size_t operator()(const Stroke& s) const
        {
            uint64_t h = 1469598103934665603ull;
            for (const uint64_t v : {uint64_t(uint32_t(s.x0)), uint64_t(uint32_t(s.y0)), uint64_t(uint32_t(s.x1)),
                                     uint64_t(uint32_t(s.y1)), uint64_t(s.style), uint64_t(s.color)})
                h = (h ^ v) * 1099511628211ull;
            return size_t(h);
        }
    };
    std::unordered_set<Stroke, StrokeHash> drawn;
    auto stroke = [&](const KvPen& pen, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool dragged) {
        if (!dragged && !drawn.insert(Stroke{x0, y0, x1, y1, pen.style, pen.color}).second)
            return;
        const KvPen old = canvas.SelectPen(pen);
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
        canvas.SelectPen(old);
    };
    // Only the stretch inside the visible area (a pixel wider each way) is drawn: a
    // guide read from a file may be as steep or as far off as its numbers allow.
    auto horizontal = [&](const CGuideLine& g, bool dragged) {
        const double y0 = g.m_nOffset * z, t = slope(g);
        double from = 0, to = 0;
        if (!GuideStretchInBox(y0, t, left, right, bottom - 1, top + 1, from, to))
            return;
        stroke(penOf(g, dragged), kvnum::Round(from), kvnum::Round(y0 + t * from), kvnum::Round(to),
               kvnum::Round(y0 + t * to), dragged);
    };
    auto vertical = [&](const CGuideLine& g, bool dragged) {
        const double x0 = g.m_nOffset * z, t = slope(g);
        double from = 0, to = 0;
        if (!GuideStretchInBox(x0, -t, top, bottom, left - 1, right + 1, from, to))
            return;
        stroke(penOf(g, dragged), kvnum::Round(x0 - t * to), kvnum::Round(to), kvnum::Round(x0 - t * from),
               kvnum::Round(from), dragged);
    };
    const KvToolFeedback feedback = ToolFeedback();
    for (const CGuideLine& g : m_arrHorzGuides)
        horizontal(g, false);
    if (feedback.draggedHorzGuide)
        horizontal(*feedback.draggedHorzGuide, true);
    for (const CGuideLine& g : m_arrVertGuides)
        vertical(g, false);
    if (feedback.draggedVertGuide)
        vertical(*feedback.draggedVertGuide, true);
}

void CKanvelView::DrawGuideDimensions(KvCanvas& canvas)
{
    m_nGuideSpansMeasured = 0;
    // Most views have no guide that shows its dimensions: they need not measure the
    // label font (loading it is most of a first paint's text work).
    const auto showsDimensions = [](const CGuideLine& g) { return g.m_bShowDimensions != 0; };
    if (std::none_of(m_arrHorzGuides.begin(), m_arrHorzGuides.end(), showsDimensions)
        && std::none_of(m_arrVertGuides.begin(), m_arrVertGuides.end(), showsDimensions))
        return;
    const CCharData& chr = CurrentChar();
    const double aw = m_doc.GetAdvanceWidth(chr.m_nGlyphIndex);
    const double ascent = m_doc.m_nAscent, descent = m_doc.m_nDescent;
    // The dots and labels sit on the guide, a label's box around it at most: a guide
    // farther than this from the picture puts nothing there and is not measured.
    const double z = Zoom();
    const double reach = MeasureReach(MeasureLabelFont(), ScaleToDpi(4, m_nDpiX), ScaleToDpi(2, m_nDpiY));
    const VisibleArea area =
        VisibleLogicalArea(canvas, bDispScale ? m_nRulerWidth : 0, bDispScale ? m_nRulerHeight : 0);
    // A guide-line file may hold far more guides than the window has pixels: of the
    // guides whose spans fall on the same pixels only the last is measured (its labels
    // are the ones left on top), so a repaint measures no more spans than the window
    // can tell apart.
    struct SpanPixels {
        int32_t x1, y1, x2, y2;
        bool operator==(const SpanPixels&) const = default;
    };
    struct SpanPixelsHash {
        size_t operator()(const SpanPixels& s) const
        {
            uint64_t h = 1469598103934665603ull;
            for (const int32_t v : {s.x1, s.y1, s.x2, s.y2})
                h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
            return size_t(h);
        }
    };
    std::vector<KvGuideSpan> spans;
    std::unordered_map<SpanPixels, size_t, SpanPixelsHash> lastOnPixels;
    auto collect = [&](const KvGuideSpan& span) {
        const SpanPixels pixels{kvnum::Round(span.p1.x * z), kvnum::Round(span.p1.y * z), kvnum::Round(span.p2.x * z),
                                kvnum::Round(span.p2.y * z)};
        lastOnPixels[pixels] = spans.size();
        spans.push_back(span);
    };
    // A span lies on its guide: a guide whose line does not come within the reach of
    // the area (a unit more for the rounding) has no span there, and is passed over
    // before its span is solved.
    GuideSlopes slope;
    const double nearLeft = area.left - reach - 1, nearRight = area.right + reach + 1;
    const double nearBottom = area.bottom - reach - 1, nearTop = area.top + reach + 1;
    // What a measurement draws lies on its guide between the ends of its span and the
    // crossings with the outline, which all lie in the box of the outline's points. A
    // flat guide whose line reaches the area does so there; a slanted one may cross
    // the area far from both, and is then passed over before it is measured.
    const KvPointBox glyph = PointBoxOf(chr.m_arrPoints);
    auto reaches = [&](const KvGuideSpan& span, double offset, double t, bool horizontal) {
        auto alongOf = [horizontal](const CDBPoint& p) { return horizontal ? p.x : p.y; };
        double lo = std::min(alongOf(span.p1), alongOf(span.p2)), hi = std::max(alongOf(span.p1), alongOf(span.p2));
        double from = 0, to = 0;
        if (!glyph.empty
            && (horizontal ? GuideStretchInBox(offset, t, glyph.xMin, glyph.xMax, glyph.yMin, glyph.yMax, from, to)
                           : GuideStretchInBox(offset, -t, glyph.yMin, glyph.yMax, glyph.xMin, glyph.xMax, from, to))) {
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        }
        const double alongLo = std::max(horizontal ? nearLeft : nearBottom, lo * z);
        const double alongHi = std::min(horizontal ? nearRight : nearTop, hi * z);
        return alongLo <= alongHi
               && (horizontal ? GuideStretchInBox(offset * z, t, alongLo, alongHi, nearBottom, nearTop, from, to)
                              : GuideStretchInBox(offset * z, -t, alongLo, alongHi, nearLeft, nearRight, from, to));
    };
    double from = 0, to = 0;
    for (const CGuideLine& g : m_arrHorzGuides) {
        if (!g.m_bShowDimensions
            || !GuideStretchInBox(g.m_nOffset * z, slope(g), nearLeft, nearRight, nearBottom, nearTop, from, to))
            continue;
        const KvGuideSpan span = HorizontalGuideSpan(g.m_nOffset, g.m_dAngle, aw, ascent, descent);
        if (reaches(span, g.m_nOffset, slope(g), true))
            collect(span);
    }
    for (const CGuideLine& g : m_arrVertGuides) {
        if (!g.m_bShowDimensions
            || !GuideStretchInBox(g.m_nOffset * z, -slope(g), nearBottom, nearTop, nearLeft, nearRight, from, to))
            continue;
        const KvGuideSpan span = VerticalGuideSpan(g.m_nOffset, g.m_dAngle, aw, ascent, descent);
        if (reaches(span, g.m_nOffset, slope(g), false))
            collect(span);
    }
    std::vector<bool> measured(spans.size(), false);
    for (const auto& [pixels, index] : lastOnPixels)
        measured[index] = true;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (!measured[i])
            continue;
        DrawLineMeasurement(canvas, spans[i].p1, spans[i].p2, chr.m_arrPoints, false, false, false, true);
        ++m_nGuideSpansMeasured;
    }
}

void CKanvelView::DrawLineMeasurement(KvCanvas& canvas, const CDBPoint& p1, const CDBPoint& p2,
                                      const std::vector<CGlyphPoint>& points, bool line, bool startCoordinate,
                                      bool angle, bool extend)
{
    const double z = Zoom();
    if (!(z > 0))
        return;
    auto r = [z](double v) { return kvnum::Round(v * z); };
    auto sx = [&](int px) { return ScaleToDpi(px, m_nDpiX); };
    auto sy = [&](int px) { return ScaleToDpi(px, m_nDpiY); };
    const std::vector<CDBPoint> entries = MeasurementPoints(p1, p2, points, extend);

    if (line) {
        const KvPen old = canvas.SelectPen({KvPenStyle::Solid, 1, kMeasureLineColour});
        canvas.MoveTo(r(p1.x), r(p1.y));
        canvas.LineTo(r(p2.x), r(p2.y));
        canvas.SelectPen(old);
    }
    const KvBrush oldBrush = canvas.SelectBrush(kCrossingDotBrush);
    const QFont oldFont = canvas.SelectFont(MeasureLabelFont());
    const KvBkMode oldBk = canvas.SetBkMode(KvBkMode::Transparent);
    const QFont font = canvas.CurrentFont();
    const int px = sx(4), py = sy(2);
    // The whole picture, rulers included, in logical units: a label box that stays a
    // text height clear of it would put no pixel there and is not drawn (the many
    // guides of a file mostly label far off the picture).
    const VisibleArea picture = VisibleLogicalArea(canvas, 0, 0);
    const double farthest = MeasureReach(font, px, py);
    // A label box around a centre: the text's extent plus the margins.
    auto labelAt = [&](QPoint centre, const QString& text, const KvBrush& brush) {
        const QSize e = LabelExtent(font, text);
        const int clear = e.height() + px + py;
        if (centre.x() + e.width() / 2 + clear < picture.left || centre.x() - e.width() / 2 - clear > picture.right
            || centre.y() + e.height() / 2 + clear < picture.bottom || centre.y() - e.height() / 2 - clear > picture.top)
            return;
        DrawLabelBox(canvas, centre.x() - e.width() / 2 - px, centre.y() - e.height() / 2 - py,
                     centre.x() + e.width() / 2 + px, centre.y() + e.height() / 2 + py, text, e, brush);
    };

    if (startCoordinate) {
        // Beside the start, on the side away from the line, without a box.
        const QPoint centre(r(p1.x) + (p2.x >= p1.x ? -sx(30) : sx(30)), r(p1.y) + (p1.y <= p2.y ? -sy(10) : sy(10)));
        const QString text = FormatMeasureStart(p1);
        const int half = LabelExtent(font, text).height() / 2;
        canvas.SetTextColor(0);
        const uint32_t oldAlign = canvas.SetTextAlign(kTextAlignCenter | kTextAlignTop);
        canvas.TextOut(centre.x(), centre.y() + half, text);
        canvas.SetTextAlign(oldAlign);
    }

    canvas.SetTextColor(kLabelTextColour);
    const int dot = sx(2);
    const std::vector<KvMeasureLabel> labels = MeasurementLabels(entries);
    auto label = labels.begin();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (label != labels.end() && label->after == i) {
            // A distance label whose centre lies farther from the picture than the
            // widest one reaches is passed over before its text is measured.
            const QPoint centre(r(label->middle.x), r(label->middle.y));
            if (centre.x() >= picture.left - farthest && centre.x() <= picture.right + farthest
                && centre.y() >= picture.bottom - farthest && centre.y() <= picture.top + farthest)
                labelAt(centre, label->text, kMeasureLabelBrush);
            ++label;
        }
        const int x = r(entries[i].x), y = r(entries[i].y);
        canvas.Ellipse(x - dot, y + dot, x + dot + 1, y - dot - 1);
    }

    if (angle) {
        const QPoint centre(r(p2.x) + (p2.x >= p1.x ? sx(30) : -sx(30)), r(p2.y) + (p2.y >= p1.y ? sy(20) : -sy(20)));
        labelAt(centre, FormatMeasureAngle(MeasureAngleDegrees(p1, p2)), kMeasureLabelBrush);
    }

    canvas.SetTextColor(0);
    canvas.SetBkMode(oldBk);
    canvas.SelectFont(oldFont);
    canvas.SelectBrush(oldBrush);
}

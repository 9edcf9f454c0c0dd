// The rulers of the edit view: the two graduated strips along the top and the left of
// the drawing area, their metric markers and the inversion of a strip while a guide
// of its direction is dragged. Where the ticks go is rulerlayout.h's business.

#include "editview/backdroplayout.h"
#include "editview/kanvelview.h"
#include "editview/rulerlayout.h"

#include "document/kanveldoc.h"
#include "framework/windowsfaces.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The face colour of buttons (the rulers' background), as the desktop gives it.
KvColorRef RulerFaceColour()
{
    // The Active group is named outright, so the colour does not follow the palette's current
    // group. Alpha is dropped: just red, green and blue are passed on.
    const QColor c = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    return KvRgb(c.red(), c.green(), c.blue());
}

} // namespace

// The ruler labels share the face and size of the measure labels, so a change in MeasureLabelFont
// shows in both places.
QFont CKanvelView::RulerLabelFont() const
{
    return MeasureLabelFont();
}

QFont CKanvelView::MeasureLabelFont() const
{
    // A fixed-pitch Japanese face at 8 points.
    QFont font = WindowsFaceFont(QStringLiteral("ＭＳ ゴシック"));
    // The hint and the fixed pitch steer Qt's font matching to another monospaced face when the
    // named one is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A point is 1/72 inch, so at 96 dpi this is 10.67, rounded to 11 pixels, and at 144 dpi it is
    // 16. The lower bound of 1 is there because Qt accepts no pixel size of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(8.0 * m_nDpiY / 72.0))));
    return font;
}

void CKanvelView::DrawRulers(KvCanvas& canvas)
{
    const double z = Zoom();
    // Written as a negated comparison so that a NaN zoom is turned away along with zero and
    // negative ones.
    if (!(z > 0))
        return;
    const QSize size = canvas.Image().size();
    const int rw = m_nRulerWidth, rh = m_nRulerHeight;
    auto sx = [&](int px) { return ScaleToDpi(px, m_nDpiX); };
    auto sy = [&](int px) { return ScaleToDpi(px, m_nDpiY); };
    // The other coordinate is a dummy 0, which presumes a mapping that keeps the two axes apart.
    // Further down, scaled pixel distances are also added straight to logical positions, so one
    // logical unit has to stay one pixel.
    auto ly = [&](int deviceY) { return canvas.DPtoLP({0, deviceY}).y(); };
    auto lx = [&](int deviceX) { return canvas.DPtoLP({deviceX, 0}).x(); };
    // The client rectangle in logical coordinates, and the strips' inner edges.
    const int L = lx(0), R = lx(size.width()), T = ly(0), B = ly(size.height());
    const int innerY = ly(rh), innerX = lx(rw);

    // These two are what the canvas gets back at the end. The pen changes several times in
    // between, so results of the later SelectPen calls are not kept.
    const KvBrush oldBrush = canvas.SelectBrush({KvBrushStyle::Solid, RulerFaceColour()});
    const KvPen oldPen = canvas.SelectPen(kBlackPen);
    canvas.Rectangle(L, T, R, innerY);
    canvas.Rectangle(L, T, innerX, B);

    // Horizontal ruler: ticks with their labels, then the white highlights beside them.
    const std::vector<KvRulerTick> across = RulerTicks(z, L, R);
    // A tick runs from its offset below the top edge to the inner edge, so a smaller offset makes
    // a longer tick.
    for (const KvRulerTick& t : across) {
        canvas.MoveTo(t.position, ly(sy(t.offset)));
        canvas.LineTo(t.position, innerY);
        if (t.label)
            DrawHorizontalRulerLabel(canvas, t.position + sx(2), T - sy(1), t.value);
    }
    canvas.SelectPen(kWhitePen);
    // A second pass, after the black ticks and labels are all down, so no label or black tick
    // covers a highlight. The shift is one unit right and one down.
    for (const KvRulerTick& t : across) {
        canvas.MoveTo(t.position + 1, ly(sy(t.offset)) - 1);
        canvas.LineTo(t.position + 1, innerY);
    }

    // Vertical ruler.
    canvas.SelectPen(kBlackPen);
    // B goes first as the lower bound, because logical y grows upward here and the bottom edge has
    // the smaller value.
    for (const KvRulerTick& t : RulerTicks(z, B, T)) {
        canvas.MoveTo(lx(sx(t.offset)), t.position);
        canvas.LineTo(innerX, t.position);
        if (t.label)
            DrawVerticalRulerLabel(canvas, L + sx(1), t.position + sy(2), t.value);
    }
    canvas.SelectPen(kWhitePen);
    // Unlike the horizontal strip, this one takes its highlights from a list of their own instead
    // of walking the ticks again.
    for (const KvRulerTick& t : VerticalRulerHighlights(z, B, T)) {
        canvas.MoveTo(lx(sx(t.offset)) + 1, t.position - 1);
        canvas.LineTo(innerX, t.position - 1);
    }

    // The strips' inner borders and the corner square.
    canvas.SelectPen(kBlackPen);
    // Both borders lie one unit inside their strip, on the side away from the drawing area.
    canvas.MoveTo(L, innerY + 1);
    canvas.LineTo(R, innerY + 1);
    canvas.MoveTo(innerX - 1, T);
    canvas.LineTo(innerX - 1, B);
    // Drawn after both strips, with the face brush still selected, so it covers ticks and labels
    // that ran into the corner.
    canvas.Rectangle(L, T, innerX, innerY);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);

    // The inversion works on finished pixels and must come last; anything painted into the strip
    // afterwards would stand out uninverted.
    const KvToolFeedback feedback = ToolFeedback();
    if (feedback.draggedHorzGuide)
        InvertHorizontalRuler(canvas);
    if (feedback.draggedVertGuide)
        InvertVerticalRuler(canvas);
}

// The transparent background lets the ticks show through around the digits. The previous font is
// put back because the caller goes on drawing with the same canvas.
void CKanvelView::DrawHorizontalRulerLabel(KvCanvas& canvas, int x, int y, int64_t value)
{
    const QFont old = canvas.SelectFont(RulerLabelFont());
    canvas.SetBkMode(KvBkMode::Transparent);
    canvas.TextOut(x, y, RulerLabelText(value));
    canvas.SelectFont(old);
}

void CKanvelView::DrawVerticalRulerLabel(KvCanvas& canvas, int x, int y, int64_t value)
{
    // The vertical ruler's labels run along it, reading upward.
    const QFont old = canvas.SelectFont(RulerLabelFont());
    // The previous escapement is kept and restored, or text drawn later on this canvas would come
    // out turned as well.
    const int oldEscapement = canvas.SetEscapement(2700);
    canvas.SetBkMode(KvBkMode::Transparent);
    canvas.TextOut(x, y, RulerLabelText(value));
    canvas.SetEscapement(oldEscapement);
    canvas.SelectFont(old);
}

// Nothing here records whether the strip is inverted, so callers must pair the calls or repaint in
// between. A pixel 0x102030 becomes 0xEFDFCF under the white XOR, and 0x102030 again the second
// time.
void CKanvelView::InvertHorizontalRuler(KvCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    const QPoint a = canvas.DPtoLP({0, 0});
    const QPoint b = canvas.DPtoLP({size.width(), m_nRulerHeight});
    // A white brush under XOR inverts whatever is there; the black pen leaves the
    // border as it is. Drawing it again restores the strip.
    const KvRop2 oldRop = canvas.SetRop2(KvRop2::XorPen);
    const KvPen oldPen = canvas.SelectPen(kBlackPen);
    const KvBrush oldBrush = canvas.SelectBrush(kWhiteBrush);
    canvas.Rectangle(a.x(), a.y(), b.x(), b.y());
    canvas.SelectBrush(oldBrush);
    canvas.SelectPen(oldPen);
    canvas.SetRop2(oldRop);
}

// The same inversion over the left strip at full height. The corner belongs to both strips, so
// inverting both leaves the corner's interior as it was.
void CKanvelView::InvertVerticalRuler(KvCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    const QPoint a = canvas.DPtoLP({0, 0});
    const QPoint b = canvas.DPtoLP({m_nRulerWidth, size.height()});
    const KvRop2 oldRop = canvas.SetRop2(KvRop2::XorPen);
    const KvPen oldPen = canvas.SelectPen(kBlackPen);
    const KvBrush oldBrush = canvas.SelectBrush(kWhiteBrush);
    canvas.Rectangle(a.x(), a.y(), b.x(), b.y());
    canvas.SelectBrush(oldBrush);
    canvas.SelectPen(oldPen);
    canvas.SetRop2(oldRop);
}

// The value is in font units and goes through the mapping. No clipping is done here: a value near
// the end of the strip would draw past it, so the callers set the clip first.
void CKanvelView::DrawHorizontalRulerMarker(KvCanvas& canvas, int value)
{
    auto sx = [&](int px) { return ScaleToDpi(px, m_nDpiX); };
    auto sy = [&](int px) { return ScaleToDpi(px, m_nDpiY); };
    auto ly = [&](int deviceY) { return canvas.DPtoLP({0, deviceY}).y(); };
    const int x = m_mapping.ToLogical(value);
    const KvColorRef face = RulerFaceColour();
    // Clear the ticks behind the marker, then a pentagon pointing down at the value.
    const KvBrush oldBrush = canvas.SelectBrush({KvBrushStyle::Solid, face});
    const KvPen oldPen = canvas.SelectPen(kNullPen);
    // The cleared patch is larger than the marker: before scaling, 6 to the left and 7 to the
    // right, down to row 10, against a half width of 4 and a tip at row 8. It starts at row 1,
    // which spares the strip's outer line.
    canvas.Rectangle(x - sx(6), ly(sy(1)), x + sx(7), ly(sy(10)));
    canvas.SelectBrush({KvBrushStyle::Solid, RulerMarkerColour(face)});
    canvas.SelectPen(kBlackPen);
    const QPoint pentagon[] = {{x - sx(4), ly(0)}, {x - sx(4), ly(sy(4))}, {x, ly(sy(8))},
                               {x + sx(4), ly(sy(4))}, {x + sx(4), ly(0)}};
    canvas.Polygon(pentagon);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

// The horizontal marker turned on its side, with the flat edge at the left and the tip 8 scaled
// pixels in. The caller sets the clip here too.
void CKanvelView::DrawVerticalRulerMarker(KvCanvas& canvas, int value)
{
    auto sx = [&](int px) { return ScaleToDpi(px, m_nDpiX); };
    auto sy = [&](int px) { return ScaleToDpi(px, m_nDpiY); };
    auto lx = [&](int deviceX) { return canvas.DPtoLP({deviceX, 0}).x(); };
    const int y = m_mapping.ToLogical(value);
    const KvColorRef face = RulerFaceColour();
    // A pentagon pointing right at the value.
    const KvBrush oldBrush = canvas.SelectBrush({KvBrushStyle::Solid, face});
    const KvPen oldPen = canvas.SelectPen(kNullPen);
    canvas.Rectangle(lx(sx(1)), y - sy(7), lx(sx(10)), y + sy(6));
    canvas.SelectBrush({KvBrushStyle::Solid, RulerMarkerColour(face)});
    canvas.SelectPen(kBlackPen);
    const QPoint pentagon[] = {{lx(0), y - sy(4)}, {lx(sx(4)), y - sy(4)}, {lx(sx(8)), y},
                               {lx(sx(4)), y + sy(4)}, {lx(0), y + sy(4)}};
    canvas.Polygon(pentagon);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

void CKanvelView::DrawAdvanceWidthMarker(KvCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    // QRect's two-point form includes both corners, hence the - 1. For an 800 pixel wide image and
    // a 20 pixel strip the clip covers x 20 to 799, which keeps the marker out of the corner
    // square.
    canvas.SetClipRect(QRect(QPoint(m_nRulerWidth, 0), QPoint(size.width() - 1, m_nRulerHeight - 1)));
    DrawHorizontalRulerMarker(canvas, m_doc.GetAdvanceWidth(CurrentChar().m_nGlyphIndex));
    canvas.ClearClip();
}

void CKanvelView::DrawVerticalCentreMarker(KvCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    canvas.SetClipRect(QRect(QPoint(m_nRulerWidth, 0), QPoint(size.width() - 1, m_nRulerHeight - 1)));
    DrawHorizontalRulerMarker(canvas, CurrentChar().m_nVertCenter);
    canvas.ClearClip();
}

void CKanvelView::DrawVerticalTopMarker(KvCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    canvas.SetClipRect(QRect(QPoint(0, m_nRulerHeight), QPoint(m_nRulerWidth - 1, size.height() - 1)));
    DrawVerticalRulerMarker(canvas, CurrentChar().m_nVertTop);
    canvas.ClearClip();
}

void CKanvelView::DrawVerticalBottomMarker(KvCanvas& canvas)
{
    const QSize size = canvas.Image().size();
    canvas.SetClipRect(QRect(QPoint(0, m_nRulerHeight), QPoint(m_nRulerWidth - 1, size.height() - 1)));
    // The bottom is stored with the opposite sign of its position: a stored 120 puts the marker at
    // -120.
    DrawVerticalRulerMarker(canvas, -CurrentChar().m_nVertBottom);
    canvas.ClearClip();
}

void CKanvelView::DrawPositionMarkers(KvCanvas& canvas, QPoint fontPoint)
{
    const QSize size = canvas.Image().size();
    canvas.SetClipRect(QRect(QPoint(m_nRulerWidth, 0), QPoint(size.width() - 1, m_nRulerHeight - 1)));
    DrawHorizontalRulerMarker(canvas, fontPoint.x());
    // The two clip rectangles share no pixel, so this relies on SetClipRect replacing the earlier
    // clip and not intersecting with it.
    canvas.SetClipRect(QRect(QPoint(0, m_nRulerHeight), QPoint(m_nRulerWidth - 1, size.height() - 1)));
    DrawVerticalRulerMarker(canvas, fontPoint.y());
    canvas.ClearClip();
}

// A locked metric gets no marker. The advance width is decided first, on its own, since the early
// returns below concern just the vertical metrics.
void CKanvelView::DrawRulerMarkers(KvCanvas& canvas)
{
    const CCharData& chr = CurrentChar();
    if (!chr.m_bWidthLock)
        DrawAdvanceWidthMarker(canvas);
    if (!chr.m_bVertMetrics)
        return;
    if (!chr.m_bVertCenterLock)
        DrawVerticalCentreMarker(canvas);
    if (chr.m_bVertMetricsLock)
        return;
    // The top marker is left out only when the character has a vertical form and is itself marked
    // vertical; the bottom marker does not depend on this.
    if (!m_doc.HasVerticalForm(uint32_t(chr.m_nCode), chr.m_nCodeType, m_doc.m_nFontKind) || !chr.m_bVertical)
        DrawVerticalTopMarker(canvas);
    DrawVerticalBottomMarker(canvas);
}

/*
 * Paints explanatory diagrams of glyph metrics inside a widget. paintEvent fills the border and a
 * white panel, maps a fixed grid onto the panel and passes the painter to the drawing function for
 * the widget's kind. Those functions work in grid units, with y growing downwards, and compose
 * their picture from shared helpers for the sample glyph, lines, measures and labels. The line,
 * measure and label helpers set their own pen and leave it set, so code that draws directly has to
 * choose its pen first.
 */
#include "commands/metricsillustration.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The diagrams are laid out on this grid and scaled to the widget.
constexpr double kDiagramWidth = 230;
constexpr double kDiagramHeight = 140;
// The font information sheet's pictures stand on this colour.
const QColor kFontInfoBackground(0x1E, 0x9E, 0x92);
const QColor kLineColour(0, 90, 200);
const QColor kMeasureColour(200, 40, 40);
const QColor kGlyphColour(150, 150, 150);

// A sample glyph: a square ring filling the box, as 口 would.
void DrawSampleGlyph(QPainter& p, const QRectF& box)
{
    // A box of 76 by 60 gives a stroke of 60 / 5 = 12 and so a hole of 52 by 36.
    const double stroke = std::min(box.width(), box.height()) / 5;
    QPainterPath path;
    // The inner rectangle is covered by both outlines, which odd-even filling leaves open; winding
    // fill would paint a solid block.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(box);
    path.addRect(box.adjusted(stroke, stroke, -stroke, -stroke));
    p.fillPath(path, kGlyphColour);
}

void DrawLine(QPainter& p, QPointF a, QPointF b, bool dashed = false)
{
    p.setPen(QPen(kLineColour, 1, dashed ? Qt::DashLine : Qt::SolidLine));
    p.drawLine(a, b);
}

// A measure: a line with a head at each end, from a to b.
void DrawMeasure(QPainter& p, QPointF a, QPointF b)
{
    p.setPen(QPen(kMeasureColour, 1));
    p.drawLine(a, b);
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    // Too short for heads; leaving here also avoids a division by zero when a and b coincide.
    if (length < 1)
        return;
    const QPointF unit((b.x() - a.x()) / length, (b.y() - a.y()) / length);
    const QPointF normal(-unit.y(), unit.x());
    // A head takes at most a third of the line, so the two cannot meet: a measure of 6 gets heads
    // of 2 with 2 between them.
    const double head = std::min(4.0, length / 3);
    p.setBrush(kMeasureColour);
    // Each tip is paired with the direction pointing into the line. From (40,24) to (180,24) the
    // first head has the corners (40,24), (44,26) and (44,22).
    for (const auto& [tip, along] : {std::pair{a, unit}, std::pair{b, -unit}}) {
        const QPointF back = tip + along * head;
        const QPointF corners[] = {tip, back + normal * (head / 2), back - normal * (head / 2)};
        p.drawPolygon(corners, 3);
    }
    // Without this reset, shapes drawn later with the same painter would be filled in the measure
    // colour.
    p.setBrush(Qt::NoBrush);
}

// A label whose box is given in diagram units; align places the text in it.
void DrawLabel(QPainter& p, const QRectF& box, const QString& text, Qt::Alignment align = Qt::AlignCenter)
{
    p.setPen(Qt::black);
    // TextDontClip lets a text that is larger than its small box still show in full.
    p.drawText(box, int(align) | Qt::TextDontClip, text);
}

void DrawSideBearings(QPainter& p)
{
    // The advance spans 180 - 40 = 140, and both side bearings come to 32: 72 - 40 on the left and
    // 180 - 148 on the right.
    const double baseline = 100, origin = 40, advance = 180, inkLeft = 72, inkRight = 148;
    DrawLine(p, {20, baseline}, {200, baseline});
    DrawLine(p, {origin, 16}, {origin, 128}, true);
    DrawLine(p, {advance, 16}, {advance, 128}, true);
    DrawSampleGlyph(p, QRectF(QPointF(inkLeft, 40), QPointF(inkRight, baseline)));
    DrawMeasure(p, {origin, 24}, {advance, 24});
    DrawLabel(p, QRectF(origin, 8, advance - origin, 14), QStringLiteral("文字幅"));
    DrawMeasure(p, {origin, 112}, {inkLeft, 112});
    DrawMeasure(p, {inkRight, 112}, {advance, 112});
    // The box is 10 wider than the measure on either side, 30 to 82, so the text stays centred
    // under the 32 units it names.
    DrawLabel(p, QRectF(origin - 10, 114, inkLeft - origin + 20, 14), QStringLiteral("ﾚﾌﾄ"));
    DrawLabel(p, QRectF(inkRight - 10, 114, advance - inkRight + 20, 14), QStringLiteral("ﾗｲﾄ"));
}

void DrawVerticalMetrics(QPainter& p)
{
    // The height of 102 splits into 22 above the glyph, 60 for the glyph and 20 below it.
    const double top = 22, bottom = 124, inkTop = 44, inkBottom = 104, inkLeft = 55, inkRight = 115;
    DrawLine(p, {32, top}, {150, top});
    DrawLine(p, {32, bottom}, {150, bottom});
    // A box of height 14 that starts 7 above the line centres the text on it.
    DrawLabel(p, QRectF(0, top - 7, 30, 14), QStringLiteral("上端"), Qt::AlignRight | Qt::AlignVCenter);
    DrawLabel(p, QRectF(0, bottom - 7, 30, 14), QStringLiteral("下端"), Qt::AlignRight | Qt::AlignVCenter);
    DrawSampleGlyph(p, QRectF(QPointF(inkLeft, inkTop), QPointF(inkRight, inkBottom)));
    DrawMeasure(p, {132, top}, {132, inkTop});
    DrawMeasure(p, {132, inkBottom}, {132, bottom});
    DrawLabel(p, QRectF(136, top, 40, inkTop - top), QStringLiteral("ﾄｯﾌﾟ"), Qt::AlignLeft | Qt::AlignVCenter);
    DrawLabel(p, QRectF(136, inkBottom, 40, bottom - inkBottom), QStringLiteral("ﾎﾞﾄﾑ"),
              Qt::AlignLeft | Qt::AlignVCenter);
    DrawMeasure(p, {172, top}, {172, bottom});
    DrawLabel(p, QRectF(176, top, 54, bottom - top), QStringLiteral("文字高さ"), Qt::AlignLeft | Qt::AlignVCenter);
}

void DrawCentreLine(QPainter& p, bool halves)
{
    // The centre is (40 + 180) / 2 = 110, which is also the middle of the sample glyph from 62 to
    // 158.
    const double baseline = 104, origin = 40, advance = 180, centre = (origin + advance) / 2;
    DrawLine(p, {20, baseline}, {200, baseline});
    DrawLine(p, {origin, 20}, {origin, 128}, true);
    DrawLine(p, {advance, 20}, {advance, 128}, true);
    DrawSampleGlyph(p, QRectF(QPointF(62, 40), QPointF(158, baseline)));
    // Drawn after the glyph, so that the line stays visible across it.
    p.setPen(QPen(kMeasureColour, 2, Qt::DashDotLine));
    p.drawLine(QPointF(centre, 18), QPointF(centre, 128));
    DrawLabel(p, QRectF(centre + 4, 4, 80, 14), QStringLiteral("ｾﾝﾀｰﾗｲﾝ"), Qt::AlignLeft | Qt::AlignVCenter);
    if (halves) {
        DrawMeasure(p, {origin, 118}, {centre, 118});
        DrawMeasure(p, {centre, 118}, {advance, 118});
        DrawLabel(p, QRectF(origin, 120, centre - origin, 14), QStringLiteral("1/2"));
        DrawLabel(p, QRectF(centre, 120, advance - centre, 14), QStringLiteral("1/2"));
    }
}

void DrawAscentDescent(QPainter& p)
{
    // The ascent, 102 - 14 = 88, and the descent, 126 - 102 = 24, add up to the em height of 112;
    // moving one of these edges alone changes that split.
    const double emTop = 14, emBottom = 126, baseline = 102, left = 62, right = 158;
    DrawLine(p, {left, emTop}, {right, emTop}, true);
    DrawLine(p, {left, emBottom}, {right, emBottom}, true);
    DrawLine(p, {left, emTop}, {left, emBottom}, true);
    DrawLine(p, {right, emTop}, {right, emBottom}, true);
    DrawLine(p, {left - 8, baseline}, {right + 8, baseline});
    DrawSampleGlyph(p, QRectF(QPointF(74, 26), QPointF(146, baseline)));
    DrawMeasure(p, {56, emTop}, {56, emBottom});
    DrawLabel(p, QRectF(0, emTop, 53, emBottom - emTop), QStringLiteral("仮想ボディ"),
              Qt::AlignRight | Qt::AlignVCenter);
    DrawMeasure(p, {172, emTop}, {172, baseline});
    DrawMeasure(p, {172, baseline}, {172, emBottom});
    DrawLabel(p, QRectF(176, emTop, 54, baseline - emTop), QStringLiteral("アセント"), Qt::AlignLeft | Qt::AlignVCenter);
    DrawLabel(p, QRectF(176, baseline, 54, emBottom - baseline), QStringLiteral("ディセント"),
              Qt::AlignLeft | Qt::AlignVCenter);
}

void DrawBodyOffsets(QPainter& p)
{
    // The four distances differ on purpose of the numbers alone: left 34, right 40, top 24 and
    // bottom 26.
    const QRectF em(QPointF(40, 16), QPointF(190, 126));
    const QRectF drawn(QPointF(74, 40), QPointF(150, 100));
    DrawLine(p, em.topLeft(), em.topRight(), true);
    DrawLine(p, em.topRight(), em.bottomRight(), true);
    DrawLine(p, em.bottomRight(), em.bottomLeft(), true);
    DrawLine(p, em.bottomLeft(), em.topLeft(), true);
    // The glyph is inset by 6 so that its ring stays clear of the frame drawn around it.
    DrawSampleGlyph(p, drawn.adjusted(6, 6, -6, -6));
    p.setPen(QPen(kLineColour, 1));
    p.drawRect(drawn);
    DrawLabel(p, QRectF(em.left(), 0, 80, 15), QStringLiteral("仮想ボディ"), Qt::AlignLeft | Qt::AlignVCenter);
    DrawLabel(p, QRectF(drawn.left(), drawn.bottom() + 1, 60, 14), QStringLiteral("実ボディ"),
              Qt::AlignLeft | Qt::AlignVCenter);
    const double midY = drawn.center().y(), midX = drawn.center().x();
    DrawMeasure(p, {em.left(), midY}, {drawn.left(), midY});
    DrawMeasure(p, {drawn.right(), midY}, {em.right(), midY});
    DrawMeasure(p, {midX + 20, em.top()}, {midX + 20, drawn.top()});
    DrawMeasure(p, {midX + 20, drawn.bottom()}, {midX + 20, em.bottom()});
    DrawLabel(p, QRectF(em.left(), midY - 16, drawn.left() - em.left(), 14), QStringLiteral("左"));
    DrawLabel(p, QRectF(drawn.right(), midY - 16, em.right() - drawn.right(), 14), QStringLiteral("右"));
    DrawLabel(p, QRectF(midX + 24, em.top(), 20, drawn.top() - em.top()), QStringLiteral("上"),
              Qt::AlignLeft | Qt::AlignVCenter);
    DrawLabel(p, QRectF(midX + 24, drawn.bottom(), 20, em.bottom() - drawn.bottom()), QStringLiteral("下"),
              Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

CMetricsIllustration::CMetricsIllustration(KvIllustration kind, const QString& objectName, QWidget* parent)
    : QWidget(parent), m_kind(kind)
{
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CMetricsIllustration::sizeHint() const
{
    // The grid size serves as the hint, so one grid unit comes close to one pixel at the preferred
    // size.
    return QSize(int(kDiagramWidth), int(kDiagramHeight));
}

void CMetricsIllustration::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The font information pages frame their picture in their own colour.
    const bool framed = m_kind == KvIllustration::AscentDescent;
    // The whole widget takes the border colour and the white panel then covers all but a rim of 3
    // or 1 pixels.
    p.fillRect(rect(), framed ? kFontInfoBackground : palette().color(QPalette::Mid));
    const QRectF panel = QRectF(rect()).adjusted(framed ? 3 : 1, framed ? 3 : 1, framed ? -3 : -1, framed ? -3 : -1);
    p.fillRect(panel, Qt::white);

    // The smaller ratio keeps the proportions and fits both directions: an unframed widget of 230
    // by 140 has a panel of 228 by 138 and a scale of 138 / 140, about 0.986.
    const double scale = std::min(panel.width() / kDiagramWidth, panel.height() / kDiagramHeight);
    // The offset is in widget pixels and must be applied before the scale, which would otherwise
    // shrink or stretch it too.
    p.translate(panel.center().x() - kDiagramWidth * scale / 2, panel.center().y() - kDiagramHeight * scale / 2);
    p.scale(scale, scale);
    QFont font = p.font();
    // Set under the scaled painter, the size is in grid units, so the labels grow and shrink with
    // the drawing.
    font.setPixelSize(10);
    p.setFont(font);
    // There is no default case: a kind added without a case here would show an empty panel.
    switch (m_kind) {
    case KvIllustration::SideBearings:
        DrawSideBearings(p);
        break;
    case KvIllustration::VerticalMetrics:
        DrawVerticalMetrics(p);
        break;
    case KvIllustration::CentreLine:
        DrawCentreLine(p, false);
        break;
    case KvIllustration::HalfWidthCentre:
        DrawCentreLine(p, true);
        break;
    case KvIllustration::AscentDescent:
        DrawAscentDescent(p);
        break;
    case KvIllustration::BodyOffsets:
        DrawBodyOffsets(p);
        break;
    }
}

#include "shell/programicon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

QImage DrawProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x4E, 0x9A));
    painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);

    // A quadratic segment from the lower left to the upper right, bent by its
    // off-curve point at the lower right.
    const QPointF from(s * 0.24, s * 0.72), control(s * 0.80, s * 0.80), to(s * 0.72, s * 0.24);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xA8, 0xC4, 0xF0), std::max(1.0, s / 32), Qt::DashLine));
    painter.drawPolyline(QPolygonF({from, control, to}));
    QPainterPath stroke(from);
    stroke.quadTo(control, to);
    painter.setPen(QPen(Qt::white, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(stroke);

    // The points: squares on the curve, a circle off it.
    const double mark = std::max(2.0, s / 7);
    painter.setPen(QPen(Qt::white, std::max(1.0, s / 40)));
    painter.setBrush(QColor(0xE0, 0x40, 0x30));
    for (const QPointF& p : {from, to})
        painter.drawRect(QRectF(p.x() - mark / 2, p.y() - mark / 2, mark, mark));
    painter.setBrush(QColor(0xFF, 0xC0, 0x30));
    painter.drawEllipse(control, mark / 2, mark / 2);
    painter.end();
    return image;
}

namespace {

constexpr int kWindowIconLargest = 64;

} // namespace

QIcon ProgramIcon()
{
    // Title bars, task bars and window switchers take these sizes; the larger ones
    // the desktop shows come from the installed icon theme. Each size drawn here is
    // drawn, converted and sent to the display server before the first window shows:
    // 128 and 256 pixels were nine tenths of that work.
    QIcon icon;
    for (const int size : kProgramIconSizes) {
        if (size <= kWindowIconLargest)
            icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    }
    return icon;
}

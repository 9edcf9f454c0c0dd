#include "framework/iconpen.h"

#include <QFont>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

void KvIconPen::Line(double x1, double y1, double x2, double y2, const QColor& c, double w)
{
    m_p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void KvIconPen::Rect(double x, double y, double w, double h, const QColor& edge, const QColor& fill, double pw)
{
    m_p.setPen(QPen(edge, pw));
    m_p.setBrush(fill);
    m_p.drawRect(QRectF(x, y, w, h));
}

void KvIconPen::Ellipse(double cx, double cy, double rx, double ry, const QColor& edge, const QColor& fill, double pw)
{
    m_p.setPen(QPen(edge, pw));
    m_p.setBrush(fill);
    m_p.drawEllipse(QPointF(cx, cy), rx, ry);
}

void KvIconPen::Dot(double x, double y, const QColor& c, double r)
{
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(c);
    m_p.drawEllipse(QPointF(x, y), r, r);
}

void KvIconPen::Square(double x, double y, const QColor& c, double r)
{
    m_p.setPen(QPen(c, 0.8));
    m_p.setBrush(kvicon::kPaper);
    m_p.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r));
}

void KvIconPen::Poly(std::initializer_list<QPointF> pts, const QColor& edge, const QColor& fill, double pw)
{
    QPolygonF poly(pts);
    m_p.setPen(QPen(edge, pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.setBrush(fill);
    m_p.drawPolygon(poly);
}

void KvIconPen::Path(const QPainterPath& path, const QColor& edge, const QColor& fill, double pw)
{
    m_p.setPen(QPen(edge, pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.setBrush(fill);
    m_p.drawPath(path);
}

void KvIconPen::Text(const QRectF& r, const QString& t, const QColor& c, double px, bool bold)
{
    QFont f = m_p.font();
    f.setPixelSize(std::max(1, int(std::lround(px * m_scale))));
    f.setBold(bold);
    m_p.save();
    m_p.scale(1.0 / m_scale, 1.0 / m_scale);
    m_p.setFont(f);
    m_p.setPen(c);
    const QRectF scaled(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
    m_p.drawText(scaled, Qt::AlignCenter, t);
    m_p.restore();
}

void KvIconPen::Arrow(double x1, double y1, double x2, double y2, const QColor& c)
{
    Line(x1, y1, x2, y2, c, 1.4);
    const double a = std::atan2(y2 - y1, x2 - x1);
    const double l = 3.2;
    Poly({QPointF(x2, y2), QPointF(x2 - l * std::cos(a - 0.5), y2 - l * std::sin(a - 0.5)),
          QPointF(x2 - l * std::cos(a + 0.5), y2 - l * std::sin(a + 0.5))},
         c, c);
}

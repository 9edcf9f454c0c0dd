#pragma once
// KvIconPen: draws the program's tool-bar and menu images on a 16 × 16 grid that the
// painter scales to the button size. The shell draws the images of its commands with
// it, each edit tool the image of its own button, so both look alike.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <initializer_list>

// The colours of the images.
namespace kvicon {
inline const QColor kInk(40, 40, 40);
inline const QColor kPaper(255, 255, 255);
inline const QColor kBlue(30, 90, 200);
inline const QColor kRed(210, 40, 40);
inline const QColor kGreen(30, 150, 60);
inline const QColor kYellow(240, 200, 60);
inline const QColor kGrey(140, 140, 140);
} // namespace kvicon

class KvIconPen {
public:
    // p is already scaled so that the 16-unit grid fills the image.
    explicit KvIconPen(QPainter& p) : m_p(p) {}

    // Line widths (w, pw) are in grid units.
    void Line(double x1, double y1, double x2, double y2, const QColor& c, double w = 1.2);
    void Rect(double x, double y, double w, double h, const QColor& edge, const QColor& fill = Qt::transparent,
              double pw = 1.0);
    void Ellipse(double cx, double cy, double rx, double ry, const QColor& edge, const QColor& fill = Qt::transparent,
                 double pw = 1.0);
    void Dot(double x, double y, const QColor& c, double r = 1.6);
    // A point marker: a small white square with an edge in c, of half-size r.
    void Square(double x, double y, const QColor& c, double r = 1.5);
    void Poly(std::initializer_list<QPointF> pts, const QColor& edge, const QColor& fill = Qt::transparent,
              double pw = 1.0);
    void Path(const QPainterPath& path, const QColor& edge, const QColor& fill = Qt::transparent, double pw = 1.2);
    // Text centred in r, px grid units high (rendered at the image's own pixel size so
    // that small text stays sharp).
    void Text(const QRectF& r, const QString& t, const QColor& c, double px, bool bold = true);
    void Arrow(double x1, double y1, double x2, double y2, const QColor& c);
    // The painter's scale (image pixels per grid unit), for the text.
    void SetScale(double s) { m_scale = s; }

private:
    QPainter& m_p;
    double m_scale = 1;
};

// Draws one image into the pen's grid.
using KvIconPainter = void (*)(KvIconPen& pen);

/*
 * Paints a picture, a plain colour or a thin edge over the whole widget. The setters store their
 * values and request a repaint, and the paint handlers work from those stored values alone.
 */
#include "framework/staticcontrols.h"

#include <QPainter>

CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent) {}

bool CBitmapStatic::SetBitmap(int resourceId, bool frame)
{
    // A resource that cannot be loaded gives a null image, which the other overload reports as
    // false.
    return SetBitmap(QImage(QStringLiteral(":/kanvel/bitmaps/%1.png").arg(resourceId)), frame);
}

bool CBitmapStatic::SetBitmap(const QImage& image, bool frame)
{
    m_bFrame = frame;
    // A null image leaves the earlier picture in place, and it goes on being drawn.
    if (!image.isNull()) {
        m_image = image;
        m_bLoaded = true;
    }
    update();
    return !image.isNull();
}

void CBitmapStatic::paintEvent(QPaintEvent*)
{
    if (!m_bLoaded)
        return;
    QPainter p(this);
    p.setClipRect(rect());
    const QRect client = rect();
    if (m_nMode == 0) {
        p.fillRect(client, m_bkColour);
        // A 40-pixel picture in a 100-pixel control starts at 30; one of 140 starts at -20 and is
        // clipped on both sides.
        p.drawImage(QPoint((client.width() - m_image.width()) / 2, (client.height() - m_image.height()) / 2), m_image);
    } else {
        // The last column and row are left out of the stretch; the minimum of 1 keeps the source
        // of a one-pixel picture from being empty.
        const QRect source(0, 0, std::max(1, m_image.width() - 1), std::max(1, m_image.height() - 1));
        p.drawImage(client, m_image, source);
    }
    if (m_bFrame) {
        // A sunken edge, and a black line one pixel further in.
        const QRect r = client.adjusted(0, 0, -1, -1);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_colour);
}

void CSimpleFrameStatic::paintEvent(QPaintEvent*)
{
    // None and any unknown number draw nothing.
    if (m_nStyle != Raised && m_nStyle != Sunken)
        return;
    QPainter p(this);
    const QColor grey(128, 128, 128);
    const QColor first = m_nStyle == Raised ? QColor(Qt::white) : grey;
    const QColor second = m_nStyle == Raised ? grey : QColor(Qt::white);
    const QRect r = rect();
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    p.setPen(first);
    p.drawLine(left, bottom, left, top);
    p.drawLine(left, top, right, top);
    // Drawn second, this colour also covers the top-right and bottom-left corners.
    p.setPen(second);
    p.drawLine(right, top, right, bottom);
    p.drawLine(right, bottom, left, bottom);
}

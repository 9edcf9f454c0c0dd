// The images' texts are drawn from faces found once and copied to each size: they must
// come out where, how large and in the face a line of text of that size would.

#include "framework/iconpen.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Ink {
    QRect bounds;
    double amount = 0;   // the summed coverage, in pixels
};

Ink InkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha == 0)
                continue;
            ink.bounds |= QRect(x, y, 1, 1);
            ink.amount += alpha / 255.0;
        }
    }
    return ink;
}

QImage Blank(int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(IconPen, TextComesOutAsALineOfTextOfItsSize)
{
    struct Case {
        const char16_t* text;
        double px;      // grid units
        bool bold;
        int edge;       // image pixels
    };
    const Case cases[] = {
        {u"A", 8, true, 16},   {u"CSV", 4.5, true, 24}, {u"B", 13, true, 32},
        {u"字", 7.5, false, 24}, {u"あ", 3.5, false, 48}, {u">1", 6, true, 24},
    };
    const QRectF box(1.5, 2.5, 13, 11);
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString() + " at " + std::to_string(c.edge));
        const double scale = c.edge / 16.0;

        QImage drawn = Blank(c.edge);
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(scale, scale);
            KvIconPen pen(p);
            pen.SetScale(scale);
            pen.Text(box, text, Qt::black, c.px, c.bold);
        }
        // The same text as a line of text in a font of that pixel size.
        QImage expected = Blank(c.edge);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::TextAntialiasing);
            QFont font = p.font();
            font.setPixelSize(std::max(1, int(std::lround(c.px * scale))));
            font.setBold(c.bold);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale),
                       Qt::AlignCenter, text);
        }
        const Ink got = InkOf(drawn);
        const Ink want = InkOf(expected);
        ASSERT_FALSE(want.bounds.isEmpty());
        ASSERT_FALSE(got.bounds.isEmpty());
        // Within a pixel on every side, and about as much ink (the same face and size;
        // a different face or size would differ by far more).
        EXPECT_LE(std::abs(got.bounds.left() - want.bounds.left()), 1);
        EXPECT_LE(std::abs(got.bounds.right() - want.bounds.right()), 1);
        EXPECT_LE(std::abs(got.bounds.top() - want.bounds.top()), 1);
        EXPECT_LE(std::abs(got.bounds.bottom() - want.bounds.bottom()), 1);
        EXPECT_NEAR(got.amount, want.amount, 0.1 * want.amount);
    }
}

} // namespace

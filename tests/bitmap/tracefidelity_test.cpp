// Tracing real glyph pictures: IPA glyphs rendered by FreeType at 256 pixels, saved
// by ImageMagick as PNG, BMP and JPEG, read and traced as the import window does; the
// outline drawn back must cover the pixels FreeType inked.

#include "document/dib.h"
#include "document/imagereader.h"
#include "document/imagetrace.h"
#include "geometry/contourtrace.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>

#include <gtest/gtest.h>

namespace tracefidelity {

// Takes each glyph from a rendered picture through conversion, reading and tracing, and back to
// pixels, with Python and ImageMagick run as outside processes. The PGM is both the source of
// every converted file and the reference for the comparison, so a difference arises somewhere
// between the conversion and the redrawing. The traced chain is split into contours by its point
// flags, painted at the picture's size, and reduced with the reference to one score per character
// and format.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kConvert = QStringLiteral("/usr/bin/convert");

// Renders the character with FreeType at 256 pixels into a white 320 x 320 PGM.
bool RenderWithFreeType(const QString& font, const QString& character, const QString& pgm)
{
    // Rows are stepped by pitch, which can exceed the width. The glyph is placed 32 pixels in from
    // the left and top, and whatever would pass 320 is cut off. 255 - v turns coverage into black
    // ink on white: full coverage 255 becomes 0.
    const QString script = QStringLiteral(R"(
import sys, freetype
face = freetype.Face(sys.argv[1])
face.set_pixel_sizes(0, 256)
face.load_char(sys.argv[2], freetype.FT_LOAD_RENDER)
b = face.glyph.bitmap
buf = b.buffer
size = 320
pixels = bytearray([255]) * (size * size)
for y in range(b.rows):
    for x in range(b.width):
        v = buf[y * b.pitch + x]
        if 32 + y < size and 32 + x < size:
            pixels[(32 + y) * size + 32 + x] = 255 - v
with open(sys.argv[3], 'wb') as f:
    f.write(b'P5 %d %d 255\n' % (size, size))
    f.write(pixels)
)");
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), script, font, character, pgm});
    // False also when the process never started or is still running after 60 seconds. The exit
    // status is tested as well because an exit code means nothing after a crash.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool SaveWithImageMagick(const QString& from, const QString& to, const QStringList& options = {})
{
    QProcess p;
    // The options stand between input and output, so they apply to the picture already read when
    // it is written.
    p.start(kConvert, QStringList{from} + options + QStringList{to});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The traced contours (image pixels, row 0 at the bottom, on the boundary pixels'
// centres) drawn as an outline is shown: filled, with its one-pixel line.
QImage DrawOutline(const BmpChain& points, int width, int height)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // Flips the rows and moves to the pixel's centre: at height 320, y = 0 becomes 319.5, the
    // middle of the bottom row.
    auto at = [&](const CBmpPoint& q) { return QPointF(q.x + 0.5, height - 1 - q.y + 0.5); };
    size_t start = 0;
    while (start < points.size()) {
        // A contour runs up to its end flag; without one it takes the rest of the chain.
        size_t end = start;
        while (end + 1 < points.size() && !points[end].IsContourEnd())
            ++end;
        const size_t n = end - start + 1;
        // Indices wrap round the contour, so the walk can begin at any of its points.
        auto point = [&](size_t k) -> const CBmpPoint& { return points[start + k % n]; };
        size_t first = 0;
        // The path has to start on the curve; a contour with control points only is skipped.
        while (first < n && !point(first).IsOnCurve())
            ++first;
        if (first == n) {
            start = end + 1;
            continue;
        }
        path.moveTo(at(point(first)));
        // Runs to n inclusive, which is the starting point again, so a closing curve is drawn as a
        // curve and not as closeSubpath's straight line.
        for (size_t k = 1; k <= n; ++k) {
            const CBmpPoint& q = point(first + k);
            if (q.IsOnCurve()) {
                path.lineTo(at(q));
                continue;
            }
            const CBmpPoint& next = point(first + k + 1);
            // Between two control points the curve passes through their midpoint: (10, 0) and (20,
            // 10) give (15, 5). The second one then stays in the walk as the next control point.
            const QPointF to = next.IsOnCurve() ? at(next) : (at(q) + at(next)) / 2;
            path.quadTo(at(q), to);
            // An on-curve end point is used up by this curve; visiting it again would add an empty
            // line.
            if (next.IsOnCurve())
                ++k;
        }
        path.closeSubpath();
        start = end + 1;
    }
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The contours pass through the centres of the boundary pixels, so the fill alone would stop
    // half a pixel short; the line covers the rest.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    return image;
}

// The share of pixels on which the two pictures agree (ink at value < 128), over the
// box holding the ink of either.
double Agreement(const QImage& a, const QImage& b)
{
    // The box starts inside out, and right stays -1 when neither picture has ink. Both are read at
    // a's coordinates, so b must be at least as large.
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qGray(a.pixel(x, y)) < 128 || qGray(b.pixel(x, y)) < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Two blank pictures score 0, not full agreement, so a lost outline cannot pass.
    if (right < 0)
        return 0;
    // Counting only inside the box keeps the white margin from raising the score: 800 differing
    // pixels in a 200 x 200 box give 0.98, over the whole 320 x 320 picture they would give 0.992.
    int same = 0, total = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x, ++total)
            same += (qGray(a.pixel(x, y)) < 128) == (qGray(b.pixel(x, y)) < 128);
    return double(same) / total;
}

}   // namespace tracefidelity

using namespace tracefidelity;

TEST(TraceFidelity, FreeTypeRenderingsSavedByImageMagickTraceBackToTheirPixels)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    KV_REQUIRE(QFile::exists(kConvert)) << "ImageMagick is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("tracefidelity"));
    int n = 0;
    for (const QString& character : {QStringLiteral("永"), QStringLiteral("あ"), QStringLiteral("鬱")}) {
        // Numbered names keep the characters' files apart; the suffix is appended later, as in
        // g0.pgm.png.
        const QString pgm = dir + QStringLiteral("/g%1.pgm").arg(n++);
        ASSERT_TRUE(RenderWithFreeType(ipafonts::kIpaGothic, character, pgm)) << "python3-freetype failed";
        QImage reference(pgm);
        ASSERT_FALSE(reference.isNull());
        for (const auto& [suffix, options] :
             {std::pair{QStringLiteral(".png"), QStringList{}}, std::pair{QStringLiteral(".bmp"), QStringList{}},
              std::pair{QStringLiteral(".jpg"), QStringList{QStringLiteral("-quality"), QStringLiteral("92")}}}) {
            const QString file = pgm + suffix;
            ASSERT_TRUE(SaveWithImageMagick(pgm, file, options)) << file.toStdString();
            CDib picture;
            QString message;
            ASSERT_TRUE(ReadImageFileAsMonochrome(file, picture, &message)) << message.toStdString();
            CFontBmpInfo tracer;
            ASSERT_TRUE(tracer.TraceContours(picture.MonoView(), false));
            const BmpChain traced = ConvertTracedContours(tracer, KvImageTraceOptions{});
            ASSERT_FALSE(traced.empty());
            const double agreement = Agreement(DrawOutline(traced, picture.Width(), picture.AbsHeight()), reference);
            EXPECT_GE(agreement, 0.98) << character.toStdString() << suffix.toStdString();
        }
    }
}

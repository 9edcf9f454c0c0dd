// The drawing surface: the edge rules of rectangles, ellipses and lines, raster
// operations that restore when drawn twice, state kept between steps, and the
// y-up logical mapping.

#include "framework/canvas.h"

#include <QImage>

#include <climits>

#include <gtest/gtest.h>

namespace {

QImage White(int w = 40, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Compares just the 24 colour bits; the top byte of an RGB32 pixel is not part of the colour. The
// reference goes through KvColorFromRef because its red and blue are swapped against QRgb.
bool IsColour(const QImage& image, int x, int y, KvColorRef ref)
{
    return (image.pixel(x, y) & 0xFFFFFF) == (KvColorFromRef(ref).rgb() & 0xFFFFFF);
}

// The device box of the pixels that are not white.
QRect InkBox(const QImage& image)
{
    // Starts as a null rectangle, which uniting with the first inked pixel replaces. An all-white
    // picture therefore gives an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(Canvas, ColourReferencesAreBlueGreenRed)
{
    EXPECT_EQ(KvColorFromRef(0x0000FF), QColor(255, 0, 0));
    // Blue is in the high byte and red in the low one: 0xFF8000 is blue 255, green 128, red 0.
    EXPECT_EQ(KvColorFromRef(0xFF8000), QColor(0, 128, 255));
    EXPECT_EQ(KvRgb(0, 128, 255), 0xFF8000u);
}

TEST(Canvas, LogicalPointsMapWithYUpAroundTheOrigin)
{
    QImage image = White();
    KvCanvas canvas(image);
    canvas.SetViewportOrigin({10, 30});
    // x is 10 + 5 = 15 and y is 30 - 7 = 23, as y runs upwards unless SetYUp(false) is called.
    // With y down the same point gives 30 + 7 = 37.
    EXPECT_EQ(canvas.LPtoDP({5, 7}), QPoint(15, 23));
    EXPECT_EQ(canvas.DPtoLP({15, 23}), QPoint(5, 7));
    canvas.SetYUp(false);
    EXPECT_EQ(canvas.LPtoDP({5, 7}), QPoint(15, 37));
}

TEST(Canvas, PositionsFarOffThePictureStayFarOffInsteadOfWrapping)
{
    QImage image = White();
    KvCanvas canvas(image);
    canvas.SetViewportOrigin({10, 30});
    // 10 + INT_MAX and 30 - INT_MIN do not fit an int; a wrapped sum would land on the opposite
    // side. The result is held at the limit on the side where the point lies, in both directions
    // of the mapping.
    EXPECT_EQ(canvas.LPtoDP({INT_MAX, INT_MIN}), QPoint(kMaxCanvasCoordinate, kMaxCanvasCoordinate));
    EXPECT_EQ(canvas.LPtoDP({INT_MIN, INT_MAX}), QPoint(-kMaxCanvasCoordinate, -kMaxCanvasCoordinate));
    EXPECT_EQ(canvas.DPtoLP({INT_MIN, INT_MIN}), QPoint(-kMaxCanvasCoordinate, kMaxCanvasCoordinate));
    // A fill between the extremes covers the whole picture; a line far off it on one
    // side draws nothing, and one across it draws its pixels.
    canvas.FillRect(INT_MIN, INT_MAX, INT_MAX, INT_MIN, {KvBrushStyle::Solid, 0});
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), qRgb(0, 0, 0));
    canvas.SelectPen({KvPenStyle::Solid, 1, 0xFFFFFF});
    canvas.MoveTo(INT_MIN, INT_MIN);
    // Logical INT_MIN maps far below the picture, so the black fill must stay untouched by this
    // line.
    canvas.LineTo(INT_MAX, INT_MIN);
    canvas.MoveTo(INT_MIN, 20);
    // Logical y 20 is device row 30 - 20 = 10. The last column is drawn too, since the end point
    // that a line leaves out lies far to the right. Row 11 stays black because the pen is one
    // pixel wide.
    canvas.LineTo(INT_MAX, 20);
    EXPECT_EQ(image.pixel(0, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(image.width() - 1, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 11), qRgb(0, 0, 0));
}

TEST(Canvas, RectangleLeavesOutItsRightAndBottomEdges)
{
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.SelectPen(kBlackPen);
        canvas.SelectBrush(kHollowBrush);
        canvas.Rectangle(5, 5, 15, 12);
    }
    // The two-point QRect includes both corners, so a right edge of 15 and a bottom of 12 give
    // last pixels 14 and 11.
    EXPECT_EQ(InkBox(image), QRect(QPoint(5, 5), QPoint(14, 11)));
    EXPECT_TRUE(IsColour(image, 10, 8, 0xFFFFFF));   // hollow inside
}

TEST(Canvas, RectangleInYUpCoordinatesCoversTheSamePixelsAsItsDeviceRectangle)
{
    // Logical (0, 10)-(10, 0) with the origin at device (5, 20): device x 5..14, y 10..19.
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetViewportOrigin({5, 20});
        canvas.SelectBrush(kBlackBrush);
        // The right and bottom edges are left out in device terms, after y has been flipped:
        // logical 0 becomes row 20, which is excluded, and logical 10 becomes row 10, which is
        // drawn. Excluding before the flip would lose the top row instead.
        canvas.Rectangle(0, 10, 10, 0);
    }
    EXPECT_EQ(InkBox(image), QRect(QPoint(5, 10), QPoint(14, 19)));
}

TEST(Canvas, FillWithoutPenStopsOnePixelShort)
{
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.SelectPen(kNullPen);
        canvas.SelectBrush(kBlackBrush);
        canvas.Rectangle(2, 2, 8, 8);
    }
    // With a pen the rectangle would reach pixel 7, and that last row and column belong to the
    // outline. Without a pen they stay empty, so the fill ends at 6.
    EXPECT_EQ(InkBox(image), QRect(QPoint(2, 2), QPoint(6, 6)));
}

TEST(Canvas, EllipseStaysInsideItsBoundingRectangle)
{
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.SelectBrush(kHollowBrush);
        canvas.Ellipse(10, 10, 19, 19);
    }
    const QRect box = InkBox(image);
    // The box is checked by limits, not by exact pixels, because the curve may be rasterized in
    // more than one way. The lower limit on the width keeps a collapsed ellipse from passing.
    EXPECT_GE(box.left(), 10);
    EXPECT_GE(box.top(), 10);
    EXPECT_LE(box.right(), 18);
    EXPECT_LE(box.bottom(), 18);
    EXPECT_GE(box.width(), 8);
}

TEST(Canvas, LineToLeavesOutItsLastPixelAndMovesThePen)
{
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.MoveTo(3, 4);
        canvas.LineTo(9, 4);
        EXPECT_EQ(canvas.CurrentPosition(), QPoint(9, 4));
    }
    // The end point becomes the current position but is not drawn. A following LineTo starts with
    // that pixel, so a joint is drawn once, which matters for raster operations that toggle
    // pixels.
    EXPECT_EQ(InkBox(image), QRect(QPoint(3, 4), QPoint(8, 4)));
}

TEST(Canvas, RasterOperationsDrawnTwiceRestoreThePicture)
{
    struct Case {
        const char* what;
        KvRop2 rop;
    };
    const Case cases[] = {{"not", KvRop2::Not}, {"xor", KvRop2::XorPen}, {"not xor", KvRop2::NotXorPen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = White();
        {
            KvCanvas canvas(image);
            canvas.SelectBrush(kBlackBrush);
            canvas.SetYUp(false);
            // The black square puts both black and white pixels under the band, so that restoring
            // is tested on each.
            canvas.Rectangle(0, 0, 20, 20);   // something under the band
        }
        const QImage before = image.copy();
        {
            KvCanvas canvas(image);
            canvas.SetYUp(false);
            canvas.SetRop2(c.rop);
            // A dotted outline comes back only if the second pass puts its dots on the same pixels
            // as the first. Both passes therefore use a new canvas, the same settings and the same
            // order of calls.
            canvas.SelectPen({KvPenStyle::Dot, 0, 0x808080});
            canvas.SelectBrush(kHollowBrush);
            canvas.Rectangle(5, 5, 30, 30);
            canvas.MoveTo(0, 35);
            canvas.LineTo(39, 2);
        }
        // Without this check an operation that draws nothing would pass the comparison after the
        // second pass.
        EXPECT_NE(image, before);
        {
            KvCanvas canvas(image);
            canvas.SetYUp(false);
            canvas.SetRop2(c.rop);
            canvas.SelectPen({KvPenStyle::Dot, 0, 0x808080});
            canvas.SelectBrush(kHollowBrush);
            canvas.Rectangle(5, 5, 30, 30);
            canvas.MoveTo(0, 35);
            canvas.LineTo(39, 2);
        }
        // Each operation undoes itself: inverting twice, or (d xor p) xor p, gives d again. Pixels
        // where the line crosses the outline are toggled in both shapes, which still makes an even
        // number over the two passes.
        EXPECT_EQ(image, before);
    }
}

TEST(Canvas, NotInvertsWhatIsThere)
{
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.SetRop2(KvRop2::Not);
        canvas.MoveTo(0, 0);
        canvas.LineTo(10, 0);
    }
    EXPECT_TRUE(IsColour(image, 5, 0, 0x000000));
}

TEST(Canvas, SelectedObjectsStayForLaterStepsAndComeBackWhenRestored)
{
    QImage image = White();
    KvCanvas canvas(image);
    const KvBrush old = canvas.SelectBrush(kBlackBrush);
    EXPECT_EQ(old, kWhiteBrush);
    EXPECT_EQ(canvas.CurrentBrush(), kBlackBrush);
    const KvPen oldPen = canvas.SelectPen({KvPenStyle::Solid, 2, 0x000080});
    // Selecting returns the object that was replaced, so one call both yields the two-pixel pen
    // and puts the default back. Drawing code relies on this to leave the canvas as it found it.
    EXPECT_EQ(canvas.SelectPen(oldPen).width, 2);
    EXPECT_EQ(canvas.CurrentPen(), kBlackPen);
    EXPECT_EQ(canvas.SetBkMode(KvBkMode::Transparent), KvBkMode::Opaque);
    EXPECT_EQ(canvas.BkMode(), KvBkMode::Transparent);
}

TEST(Canvas, PolyDrawFillsClosedFiguresByTheWindingRule)
{
    // Two squares drawn in the same direction, one inside the other: winding fills
    // the inner one, alternate leaves it empty.
    const QPoint pts[] = {{2, 2},   {30, 2},  {30, 30}, {2, 30},  {10, 10},
                          {22, 10}, {22, 22}, {10, 22}};
    // The close flag is combined with the type of a figure's last line and joins that point to the
    // figure's start.
    const uint8_t types[] = {kDrawMoveTo, kDrawLineTo, kDrawLineTo, kDrawLineTo | kDrawCloseFigure,
                             kDrawMoveTo, kDrawLineTo, kDrawLineTo, kDrawLineTo | kDrawCloseFigure};
    for (KvFillMode mode : {KvFillMode::Winding, KvFillMode::Alternate}) {
        QImage image = White();
        {
            KvCanvas canvas(image);
            canvas.SetYUp(false);
            canvas.SelectBrush(kBlackBrush);
            canvas.SetPolyFillMode(mode);
            canvas.PolyDraw(pts, types, true);
        }
        // The point (16, 16) lies in both squares. Its winding number is 2, not zero, so winding
        // fills it; alternate sees an even number of crossings and does not. (5, 16) is in the
        // outer square alone and is filled by both.
        EXPECT_EQ(IsColour(image, 16, 16, 0), mode == KvFillMode::Winding);
        EXPECT_TRUE(IsColour(image, 5, 16, 0));
    }
}

TEST(Canvas, ClipRectangleKeepsDrawingInside)
{
    QImage image = White();
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.SetClipRect(QRect(0, 0, 10, 10));
        canvas.SelectBrush(kBlackBrush);
        canvas.Rectangle(0, 0, 40, 40);
        canvas.MoveTo(0, 5);
        canvas.LineTo(39, 5);
    }
    // The clip covers pixels 0 to 9 each way, and both the filled rectangle and the line run past
    // it to the right.
    EXPECT_EQ(InkBox(image), QRect(0, 0, 10, 10));
}

TEST(Canvas, OpaqueTextPaintsItsBackground)
{
    QImage image = White(80, 30);
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        canvas.SetBkMode(KvBkMode::Opaque);
        canvas.SetBkColor(0xA0FFFF);
        canvas.SetTextColor(0x0000C6);
        canvas.TextOut(2, 2, QStringLiteral("12,34"));
    }
    // (3, 3) is one pixel in from the text's start point, inside the cell but near its corner,
    // where the background is expected to show. 0xA0FFFF is a light yellow: red and green 255,
    // blue 160.
    EXPECT_TRUE(IsColour(image, 3, 3, 0xA0FFFF));
    EXPECT_FALSE(InkBox(image).isEmpty());
}

} // namespace

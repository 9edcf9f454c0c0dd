/*
 * Turns a glyph's outline into a coverage mask and blends that mask into a canvas in one colour.
 * DrawGlyphOutline does both steps with a rasterizer and a mask of its own; a caller that keeps
 * masks runs RenderGlyphCellMask once and DrawGlyphMask with an offset for each place.
 */
#include "chartable/glyphoutlinedraw.h"

#include "framework/screendpi.h"

double GlyphCellScale(int ascent, int descent, int size)
{
    const int em = ascent + descent;
    if (em == 0)
        return 0;   // no scale can be taken from an empty em box
    // With ascent 880, descent 120, size 104 and a scaled margin of 2 the result is 100 / 1000 =
    // 0.1 pixel per unit.
    return double(size - 2 * CScreenDpi::ScaleY(2)) / em;
}

void RenderGlyphCellMask(KvGlyphRasterizer& rasterizer, std::span<const CGlyphPoint> points, int x, int y,
                         int ascent, int descent, int size, KvGlyphMask& mask)
{
    const double f = GlyphCellScale(ascent, descent, size);
    const int margin = GlyphCellMargin(size);
    const KvPixelRect bounds{x - margin, y - margin, size + 2 * margin, size + 2 * margin};
    // The ascent line on the square's top: a point's y in font units goes to
    // y + (ascent - py) × f.
    rasterizer.Render(points, x, y + ascent * f, f, 1.0, bounds, mask);
}

void DrawGlyphMask(KvCanvas& canvas, const KvGlyphMask& mask, int dx, int dy, const QRect& clip, KvColorRef color)
{
    QImage& image = canvas.Image();
    // A picture that is not 32 bits deep is left as it is.
    if (mask.empty() || image.depth() != 32)
        return;
    const QRect area = clip.isEmpty() ? image.rect() : clip.intersected(image.rect());
    BlendGlyphMask(image.bits(), int(image.bytesPerLine()), image.width(), image.height(),
                   {area.left(), area.top(), area.width(), area.height()}, mask, dx, dy, color);
}

void DrawGlyphOutline(KvCanvas& canvas, std::span<const CGlyphPoint> points, int x, int y, int ascent,
                      int descent, int size, KvColorRef color, const QRect& clip)
{
    KvGlyphRasterizer rasterizer;
    KvGlyphMask mask;
    RenderGlyphCellMask(rasterizer, points, x, y, ascent, descent, size, mask);
    DrawGlyphMask(canvas, mask, 0, 0, clip, color);
}

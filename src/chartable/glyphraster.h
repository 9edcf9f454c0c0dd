#pragma once
// Anti-aliased pictures of glyph outlines for the small cells of the table windows,
// made by a scanline fill of our own: every edge adds the area it covers to the
// pixels of the rows it crosses, and a running sum along each row gives every
// pixel's coverage (exact area, non-zero winding). Curves are cut into lines finer
// than a twentieth of a pixel. The pen that strokes the outline adds a band of pen
// width around every line with mitred corners: over a closed contour, fill and band
// together are the contour grown by half the pen width, filled in one pass; an open
// contour gets the band alone.
//
// Plain C++: the pictures are alpha masks, drawn into a 32-bit picture by
// BlendGlyphMask. One rasteriser keeps its buffers between glyphs, so a page of
// glyphs allocates nothing once the first glyph is made.

#include "geometry/glyphpoint.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The coverage of one glyph: alpha 0..255 per pixel, rows top first, placed with its
// top-left pixel at (left, top) of the device.
struct KvGlyphMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    bool empty() const { return width <= 0 || height <= 0; }
};

// A rectangle of device pixels: x from left to left + width - 1.
struct KvPixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class KvGlyphRasterizer {
public:
    // The outline's point (px, py) in font units lands at device (originX + px ×
    // scale, originY − py × scale) (y grows downward). The closed contours are filled
    // by the non-zero rule; every contour, the one still being drawn (no end flag on
    // its last point) included, is stroked with a pen penWidth pixels wide (0: no
    // stroke). Contours are walked as TrueType defines them: one that starts off-curve
    // starts at its on-curve last point, else at the midpoint of its last and first
    // points. The mask covers the ink inside bounds; it is empty when nothing is
    // inked there, when scale is not a positive finite number, or when there are no
    // points.
    void Render(std::span<const CGlyphPoint> points, double originX, double originY, double scale,
                double penWidth, const KvPixelRect& bounds, KvGlyphMask& out);

    // The same for a polygon outline already in device coordinates: figures given by
    // their points, closed or open (tests and other callers with flattened paths).
    struct Figure {
        std::vector<double> xy;   // x0, y0, x1, y1 ...
        bool closed = true;
    };
    void RenderFigures(const std::vector<Figure>& figures, double penWidth, const KvPixelRect& bounds,
                       KvGlyphMask& out);

private:
    struct Pt {
        double x;
        double y;
    };
    // A flattened figure: points [first, first + count) of m_points.
    struct Poly {
        size_t first;
        size_t count;
        bool closed;
    };

    void Flatten(std::span<const CGlyphPoint> points, double originX, double originY, double scale);
    void AddQuad(Pt p0, Pt c, Pt p1);
    void Rasterise(double penWidth, const KvPixelRect& bounds, KvGlyphMask& out);
    void AddEdge(std::vector<float>& acc, double x0, double y0, double x1, double y1) const;
    void AddEdgeClipped(std::vector<float>& acc, double x0, double y0, double x1, double y1) const;
    void AddPolygon(std::vector<float>& acc, const Pt* pts, int count) const;
    void Stroke(const Poly& poly, double halfWidth);
    void AddJoinAt(Pt corner, Pt dirIn, Pt dirOut, double halfWidth);
    void FillGrown(const Poly& poly, double halfWidth, double outside);

    std::vector<Pt> m_points;
    std::vector<Poly> m_polys;
    // The stroke's working lists: a figure's points, its directions, the band's sides.
    std::vector<Pt> m_band;
    std::vector<Pt> m_dirs;
    std::vector<Pt> m_sideA;
    std::vector<Pt> m_sideB;
    std::vector<float> m_fill;
    std::vector<float> m_stroke;
    // The accumulation grid: the mask's rectangle with two columns to spare per row.
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    bool m_inside = false;   // no edge reaches past the grid's sides
};

// Draws a mask moved by (dx, dy) in a colour (0x00BBGGRR) over a 32-bit picture
// (bits, bytes per row, size), only inside clip: each pixel moves from its colour
// toward the mask's colour by the mask's alpha.
void BlendGlyphMask(uint8_t* bits, int bytesPerLine, int imageWidth, int imageHeight, const KvPixelRect& clip,
                    const KvGlyphMask& mask, int dx, int dy, uint32_t colorRef);
// The same for a mask's pixels kept elsewhere: alpha holds rect.width × rect.height
// values, rows top first, for the pixels of rect.
void BlendGlyphAlpha(uint8_t* bits, int bytesPerLine, int imageWidth, int imageHeight, const KvPixelRect& clip,
                     const uint8_t* alpha, const KvPixelRect& rect, int dx, int dy, uint32_t colorRef);

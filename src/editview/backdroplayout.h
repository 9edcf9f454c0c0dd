#pragma once
// The geometry of the edit view's backdrop, without a widget: the grid's spacing and
// lines, where the background picture is stretched, the shrinking of a one-bit
// picture that keeps its black pixels, and where the template character is placed
// (its vertical form included).
//
// Logical positions are device pixels with y upward and the glyph origin at (0, 0);
// a font-unit value v lies at round(v·z), half away from zero.

#include "geometry/glyphpoint.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

struct KvGlyphOutline;

// The grid step used when the stored one is not a usable step (below 1 unit).
inline constexpr int32_t kDefaultGridSizeFontUnits = 4;

// Screen lengths are designed at 96 dots per inch: px scaled to a resolution, rounded.
[[nodiscard]] int ScaleToDpi(int px, int dpi);

// The spacing of the grid lines in font units. gridSize below 1 is taken as the
// default step (a step of 0 would put every line at the origin and the search below
// would never end). With adjust, the smallest multiple k·step (k = 1, 2, …) whose
// truncated screen length reaches minPixels, so the grid never gets denser than that.
[[nodiscard]] int64_t GridSpacing(int32_t gridSize, double zoom, bool adjust, int32_t minPixels);

// The logical positions of the grid lines j·s (j integer) strictly inside the logical
// range (low, high) along one axis: j = 0, 1, 2 … first, then −1, −2 … Nothing for a
// zoom or spacing that is not positive.
[[nodiscard]] std::vector<int32_t> GridLinePositions(int64_t spacing, double zoom, int32_t low, int32_t high);

// How the wallpaper lies in the character box: stretched over the advance box (the
// wallpaper command, and a picture traced fitting the height), or at the scale an
// image trace placed its contours with, fitting the advance width or one picture
// pixel a font unit.
inline constexpr int32_t kWallpaperStretched = 0;
inline constexpr int32_t kWallpaperFitAdvance = 1;
inline constexpr int32_t kWallpaperOnePixelPerUnit = 2;
inline constexpr int32_t kWallpaperFitHeight = 3;

// Where the background picture goes: the logical rectangle from (x, y) spanning width
// to the right and height (negative: downward) — the advance box from one pixel
// below the ascent line down to the descent line.
struct KvLogicalSpan {
    int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const KvLogicalSpan&, const KvLogicalSpan&) = default;
};
[[nodiscard]] KvLogicalSpan BackgroundTarget(int32_t ascent, int32_t descent, int32_t advanceWidth, double zoom);

// Where a wallpaper goes that an image trace placed at `scale` font units a picture
// pixel (one pixel a unit, or the advance width over the picture's width): pixel
// (x, row), rows counted from the bottom, is centred on (x·scale, row·scale − descent),
// where the traced contours put the pixels they run through, so the picture lies
// under the outline made from it.
[[nodiscard]] KvLogicalSpan ScaledBackgroundTarget(int32_t descent, int pictureWidth, int pictureHeight, double scale,
                                                   double zoom);

// A one-bit picture brought down to at most `target` pixels each way so that black
// survives: each pixel of the result is the AND of the colours of the source pixels
// it covers (an axis that grows keeps the source's pixels; the painter then enlarges
// it pixel by pixel). Other pictures come back unchanged.
[[nodiscard]] QImage ShrinkKeepingBlack(const QImage& picture, QSize target);

// How a template character lands in the edit view: its outline point (x, y) in the
// template font's units is drawn at logical (round(x·scale·z) + shiftX,
// round(y·scale·z) + shiftY).
struct KvTemplatePlacement {
    double scale = 1;   // the template's em drawn as large as the glyph's em
    int32_t shiftX = 0;
    int32_t shiftY = 0;
};

// The horizontal character sits on the glyph's origin. The vertical form is drawn as
// text of the vertical face running down from the top line: its baseline is
// (unitsPerEm·descent)/templateEm units right of the origin, and each glyph is turned
// a quarter against the text, so the character stands upright with its em box from
// x = 0 to the em and from the top line down. templateDescent is the template's
// descent (positive, template units); nothing when the font does not give one, and
// then 144/1024 of its em stands in.
[[nodiscard]] KvTemplatePlacement TemplatePlacement(uint16_t unitsPerEm, uint16_t templateEm, bool vertical,
                                                    std::optional<int32_t> templateDescent, int32_t topLine,
                                                    double zoom);

// The typographic descent (|sTypoDescender|) an OS/2 table gives; nothing for a table
// too short to hold it.
[[nodiscard]] std::optional<int32_t> TypoDescentFromOs2(const QByteArray& os2);

// An installed font's outline as the editor's points (contour start and end flags,
// on-curve flags), ready for the drawing lists; empty for a cubic outline.
[[nodiscard]] std::vector<CGlyphPoint> TemplateOutlinePoints(const KvGlyphOutline& outline);

#include "editview/backdroplayout.h"

#include "platform/installedfonts.h"
#include "platform/numbers.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A template font that gives no descent stands in with this share of its em (the
// usual descent of a Japanese face).
constexpr int32_t kFallbackDescentPer1024 = 144;
constexpr int32_t kFallbackEm = 1024;

// No grid spacing beyond this many font units: far more than the canvas is wide.
constexpr int64_t kMaxGridSpacing = int64_t(1) << 30;

// Position of sTypoDescender in the OS/2 table (every version has it).
constexpr int kOs2TypoDescenderOffset = 70;

} // namespace

int ScaleToDpi(int px, int dpi)
{
    return int(std::lround(double(px) * dpi / 96.0));
}

int64_t GridSpacing(int32_t gridSize, double zoom, bool adjust, int32_t minPixels)
{
    const int64_t base = gridSize >= 1 ? gridSize : kDefaultGridSizeFontUnits;
    if (!adjust || !(zoom > 0) || !std::isfinite(zoom) || minPixels <= 0)
        return base;
    auto pixels = [&](int64_t k) { return std::trunc(double(k * base) * zoom); };
    if (pixels(1) >= minPixels)
        return base;
    // Start just below the answer instead of counting up from 1 at tiny zooms.
    int64_t k = std::max<int64_t>(1, int64_t(std::floor(minPixels / (double(base) * zoom))) - 1);
    while (pixels(k) < minPixels && k * base < kMaxGridSpacing)
        ++k;
    return k * base;
}

std::vector<int32_t> GridLinePositions(int64_t spacing, double zoom, int32_t low, int32_t high)
{
    std::vector<int32_t> lines;
    if (spacing <= 0 || !(zoom > 0) || !std::isfinite(zoom))
        return lines;
    const double lowUnits = low / zoom, highUnits = high / zoom;
    const double s = double(spacing);
    const int64_t jLow = int64_t(std::floor(lowUnits / s));
    const int64_t jHigh = int64_t(std::ceil(highUnits / s));
    auto add = [&](int64_t j) {
        const double v = double(j) * s;
        if (v > lowUnits && v < highUnits)
            lines.push_back(kvnum::Round(v * zoom));
    };
    for (int64_t j = std::max<int64_t>(0, jLow); j <= jHigh; ++j)
        add(j);
    for (int64_t j = std::min<int64_t>(-1, jHigh); j >= jLow; --j)
        add(j);
    return lines;
}

KvLogicalSpan BackgroundTarget(int32_t ascent, int32_t descent, int32_t advanceWidth, double zoom)
{
    KvLogicalSpan t;
    t.x = 0;
    t.y = kvnum::Round(ascent * zoom) - 1;
    t.width = kvnum::Round(advanceWidth * zoom);
    t.height = -kvnum::Round((double(ascent) + descent) * zoom);
    return t;
}

KvLogicalSpan ScaledBackgroundTarget(int32_t descent, int pictureWidth, int pictureHeight, double scale, double zoom)
{
    const double half = scale / 2;
    const int32_t left = kvnum::Round(-half * zoom);
    const int32_t right = kvnum::Round((double(pictureWidth) * scale - half) * zoom);
    const int32_t bottom = kvnum::Round((-double(descent) - half) * zoom);
    const int32_t top = kvnum::Round((double(pictureHeight) * scale - double(descent) - half) * zoom);
    // As the advance box: from one pixel below the top line down to the bottom line.
    KvLogicalSpan t;
    t.x = left;
    t.y = top - 1;
    t.width = right - left;
    t.height = -(top - bottom);
    return t;
}

QImage ShrinkKeepingBlack(const QImage& picture, QSize target)
{
    if (picture.isNull() || picture.depth() != 1)
        return picture;
    const int sw = picture.width(), sh = picture.height();
    const int ow = std::clamp(std::abs(target.width()), 1, sw);
    const int oh = std::clamp(std::abs(target.height()), 1, sh);
    if (ow == sw && oh == sh)
        return picture;
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(ow, oh, QImage::Format_RGB32);
    if (src.isNull() || out.isNull())
        return picture;
    for (int oy = 0; oy < oh; ++oy) {
        const int sy0 = int(int64_t(oy) * sh / oh);
        const int sy1 = std::max(sy0 + 1, int(int64_t(oy + 1) * sh / oh));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < ow; ++ox) {
            const int sx0 = int(int64_t(ox) * sw / ow);
            const int sx1 = std::max(sx0 + 1, int(int64_t(ox + 1) * sw / ow));
            QRgb v = 0xFFFFFFFF;
            for (int y = sy0; y < sy1; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                for (int x = sx0; x < sx1; ++x)
                    v &= row[x];
            }
            dst[ox] = v;
        }
    }
    return out;
}

KvTemplatePlacement TemplatePlacement(uint16_t unitsPerEm, uint16_t templateEm, bool vertical,
                                      std::optional<int32_t> templateDescent, int32_t topLine, double zoom)
{
    const int64_t upm = unitsPerEm ? unitsPerEm : kFallbackEm;
    const int64_t em = templateEm ? templateEm : kFallbackEm;
    KvTemplatePlacement p;
    p.scale = double(upm) / double(em);
    if (!vertical)
        return p;
    const int64_t d = templateDescent ? std::llabs(*templateDescent) : em * kFallbackDescentPer1024 / kFallbackEm;
    // The text's origin: its baseline right of the glyph origin, at the top line.
    const int32_t originX = kvnum::Round(double(upm * d / em) * zoom);
    const int32_t originY = kvnum::Round(topLine * zoom);
    // The text runs down with each glyph turned upright: the glyph's descent side lies
    // on the origin line and its em top at the top line.
    p.shiftX = originX - kvnum::Round(double(d) * p.scale * zoom);
    p.shiftY = originY - kvnum::Round(double(em - d) * p.scale * zoom);
    return p;
}

std::optional<int32_t> TypoDescentFromOs2(const QByteArray& os2)
{
    if (os2.size() < kOs2TypoDescenderOffset + 2)
        return std::nullopt;
    const auto hi = uint8_t(os2[kOs2TypoDescenderOffset]);
    const auto lo = uint8_t(os2[kOs2TypoDescenderOffset + 1]);
    const auto value = int16_t(uint16_t(hi << 8 | lo));
    return std::abs(int32_t(value));
}

std::vector<CGlyphPoint> TemplateOutlinePoints(const KvGlyphOutline& outline)
{
    std::vector<CGlyphPoint> out;
    size_t first = 0;
    for (const uint16_t end : outline.contourEnds) {
        if (end >= outline.points.size() || end < first)
            return {};
        const size_t start = out.size();
        for (size_t i = first; i <= end; ++i) {
            const KvOutlinePoint& p = outline.points[i];
            if (p.kind == KvOutlinePoint::Cubic)
                return {};
            out.emplace_back(p.x, p.y, int32_t(p.kind == KvOutlinePoint::OnCurve ? kPointOnCurve : 0));
        }
        out[start].flags |= kPointContourStart;
        out.back().flags |= kPointContourEnd;
        first = size_t(end) + 1;
    }
    return out;
}

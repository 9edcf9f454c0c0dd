/*
 * Measures, lays out and paints the characters of the glyph preview's frames. DrawPreviewFrames
 * asks for each frame's layout, the layout calls back into the measuring code for the size of a
 * character, and the resulting positions go to the drawing code, which copies ready-filled glyph
 * images to the painter. Everything learnt about a face is kept in one record per face name, made
 * on first use and shared by measuring and drawing. Text sizes pass through 1/10000 inch before
 * they become pixels, while the glyph images are scaled straight from the point size and the
 * vertical resolution.
 */
#include "chartable/glyphpreviewfaces.h"

#include "fontfile/installedfontglyphs.h"
#include "platform/installedfonts.h"
#include "platform/numbers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A face that cannot be opened measures as the desktop's fall-back does.
constexpr int32_t kPreviewFallbackEm = 1024;
// Ascent and descent add up to the em (880 + 144 = 1024), so a face measured with them has a line
// exactly as high as its point size.
constexpr int32_t kPreviewFallbackAscent = 880;
constexpr int32_t kPreviewFallbackDescent = 144;
// Glyph images a face keeps between repaints; past this the cache starts again.
constexpr qsizetype kGlyphImageCacheBytes = qsizetype(64) << 20;

// Tab, line feed and carriage return get no advance in Measure, though they still get a line
// height and an ascent.
bool IsPreviewControl(uint32_t code)
{
    return code == 9 || code == 10 || code == 13;
}

// 1/10000 inch at a point size, as the measuring service gives it.
int32_t TenThousandthsInch(double fontUnits, int32_t em, int points)
{
    // 500 units of a 1000-unit em at 12 points give 833, which PixelsOf turns into 8 pixels at 96
    // dpi. The result is rounded here and again in PixelsOf, so folding both into one step could
    // shift some widths by a pixel.
    return kvnum::Round(fontUnits / em * points / 72.0 * 10000.0);
}

int PixelsOf(int32_t tenThousandths, int dpi)
{
    return kvnum::Round(double(tenThousandths) * dpi / 10000.0);
}

QPainterPath OutlinePath(const KvGlyphOutline& outline)
{
    QPainterPath path;
    // With winding fill, overlapping contours that run the same way stay solid; the path's default
    // odd-even rule would cut holes where they overlap.
    path.setFillRule(Qt::WindingFill);
    size_t start = 0;
    for (uint16_t endIndex : outline.contourEnds) {
        // A contour end is the index of its last point, so the next contour starts one after it.
        // An end that runs backwards or past the points stops the conversion and keeps the
        // contours already built.
        const size_t end = size_t(endIndex);
        if (end < start || end >= outline.points.size())
            break;
        const size_t n = end - start + 1;
        // The index wraps round the contour, so the segments below can run past the last point and
        // arrive back at the first.
        const auto pt = [&](size_t k) { return outline.points[start + k % n]; };
        const auto qp = [](const KvOutlinePoint& p) { return QPointF(p.x, p.y); };
        // Start on an on-curve point; a contour of control points only starts
        // between its first two.
        size_t first = n;
        for (size_t k = 0; k < n; ++k)
            if (pt(k).kind == KvOutlinePoint::OnCurve) {
                first = k;
                break;
            }
        QPointF startPoint;
        if (first == n) {
            startPoint = (qp(pt(0)) + qp(pt(1))) / 2;
            first = 0;
            path.moveTo(startPoint);
            for (size_t k = 0; k < n; ++k) {
                const QPointF mid = (qp(pt(k)) + qp(pt(k + 1))) / 2;
                path.quadTo(qp(pt(k)), k + 1 == n ? startPoint : mid);
            }
        } else {
            startPoint = qp(pt(first));
            path.moveTo(startPoint);
            size_t k = 1;
            // k counts from the starting point and runs up to n, where the index wraps to that
            // point again; this draws the closing segment, curved if the contour ends in control
            // points.
            while (k <= n) {
                const KvOutlinePoint p = pt(first + k);
                if (p.kind == KvOutlinePoint::OnCurve) {
                    path.lineTo(qp(p));
                    ++k;
                } else if (p.kind == KvOutlinePoint::Cubic && k + 2 <= n) {
                    path.cubicTo(qp(p), qp(pt(first + k + 1)), qp(pt(first + k + 2)));
                    k += 3;
                } else {
                    // Two control points in a row imply an on-curve point halfway: controls at
                    // (0,0) and (100,0) end the first curve at (50,0). The second control is then
                    // not consumed, hence the single step, whereas a real on-curve end is consumed
                    // with its control.
                    const KvOutlinePoint next = pt(first + k + 1);
                    if (next.kind == KvOutlinePoint::OnCurve || k + 1 > n) {
                        path.quadTo(qp(p), qp(next));
                        k += 2;
                    } else {
                        path.quadTo(qp(p), (qp(p) + qp(next)) / 2);
                        ++k;
                    }
                }
            }
        }
        path.closeSubpath();
        start = end + 1;
    }
    return path;
}

} // namespace

// Advances and outlines are in font units and serve every size; only the images depend on pixels.
// imageBytes must stay the sum of the sizes of the images held, so change the two together.
struct KvPreviewFaces::FaceData {
    std::unique_ptr<KvFontFace> face;
    int32_t em = kPreviewFallbackEm;
    int32_t ascent = kPreviewFallbackAscent;
    int32_t descent = kPreviewFallbackDescent;
    std::unordered_map<uint64_t, int32_t> advances;   // (code, selector) → font units
    std::unordered_map<uint32_t, QPainterPath> outlines;
    // Glyphs filled once per size (and half-pixel start): a repaint only copies them.
    struct GlyphImage {
        QImage image;
        QPoint offset;   // of the image's top-left from the pen (origin, baseline)
    };
    std::unordered_map<uint64_t, GlyphImage> images;
    qsizetype imageBytes = 0;
};

// Constructor and destructor are defined here because destroying the owned face records needs the
// complete FaceData type.
KvPreviewFaces::KvPreviewFaces() = default;
KvPreviewFaces::~KvPreviewFaces() = default;

// Also forgets faces given by SetFaceFile, whose names go back to the installed family at the next
// use. Pointers obtained from Face or Data are dangling afterwards.
void KvPreviewFaces::Reset()
{
    m_faces.clear();
}

// Never returns null. A face that fails to open is recorded too, with a null face and the
// fall-back metrics, so it is not tried again until Reset.
KvPreviewFaces::FaceData* KvPreviewFaces::Data(const QString& faceName)
{
    auto it = m_faces.find(faceName);
    if (it != m_faces.end())
        return it->second.get();
    auto data = std::make_unique<FaceData>();
    data->face = KvFontFace::OpenFamily(faceName);
    FillMetrics(*data);
    return m_faces.emplace(faceName, std::move(data)).first->second.get();
}

void KvPreviewFaces::FillMetrics(FaceData& data)
{
    if (FaceData* d = &data; d->face) {
        d->em = d->face->UnitsPerEm();
        // Scales the fall-back proportions to the font's em, in case it has no metrics of its own:
        // an em of 2048 gives 1760 and 288.
        d->ascent = d->em * kPreviewFallbackAscent / 1024;
        d->descent = d->em * kPreviewFallbackDescent / 1024;
        if (const auto m = d->face->Metrics()) {
            d->ascent = m->ascent;
            d->descent = m->descent;
        }
    }
}

const KvFontFace* KvPreviewFaces::Face(const QString& faceName)
{
    return Data(faceName)->face.get();
}

// A selector the font has no glyph for falls back to the plain character. Returns 0 when there is
// no face or no glyph, and Draw leaves such a character out.
uint32_t KvPreviewFaces::GlyphOf(const CGlyphPreviewWaku& frame, uint32_t code, uint32_t selector)
{
    const KvFontFace* face = Face(frame.m_faceName);
    if (!face)
        return 0;
    uint32_t glyph = selector != 0 ? face->GlyphOfChar(code, selector) : 0;
    if (glyph == 0)
        glyph = face->GlyphOfChar(code);
    if (frame.m_bVertical && glyph != 0)
        glyph = VerticalGlyph(*face, glyph);
    return glyph;
}

KvPreviewCharMetrics KvPreviewFaces::Measure(const CGlyphPreviewWaku& frame, uint32_t code, uint32_t selector,
                                             int points)
{
    FaceData* data = Data(frame.m_faceName);
    double advance = 0;
    if (!IsPreviewControl(code)) {
        // The direction is not part of the key, because the advance is read from the glyph before
        // any vertical substitution.
        const uint64_t key = uint64_t(code) << 32 | selector;
        auto it = data->advances.find(key);
        if (it == data->advances.end()) {
            // Without a face, or without an advance for the glyph, the character is one em wide. A
            // missing character is measured as glyph 0, so it keeps its room in the layout
            // although nothing is drawn there.
            int32_t units = data->em;
            if (data->face) {
                uint32_t glyph = selector != 0 ? data->face->GlyphOfChar(code, selector) : 0;
                if (glyph == 0)
                    glyph = data->face->GlyphOfChar(code);
                if (const auto a = data->face->AdvanceWidth(glyph))
                    units = *a;
            }
            it = data->advances.emplace(key, units).first;
        }
        advance = it->second;
    }
    // Characters advance down the page in a vertical frame, so the advance takes the vertical
    // resolution and the column width the horizontal one.
    const int alongDpi = frame.m_bVertical ? m_dpiY : m_dpiX;
    const int acrossDpi = frame.m_bVertical ? m_dpiX : m_dpiY;
    KvPreviewCharMetrics m;
    m.advance = PixelsOf(TenThousandthsInch(advance, data->em, points), alongDpi);
    m.line = PixelsOf(TenThousandthsInch(data->ascent + data->descent, data->em, points), acrossDpi);
    m.ascent = PixelsOf(TenThousandthsInch(data->ascent, data->em, points), m_dpiY);
    return m;
}

// The function holds a plain pointer to this object and must not outlive it.
KvPreviewMeasureFn KvPreviewFaces::MeasureFn()
{
    return [this](const CGlyphPreviewWaku& frame, uint32_t code, uint32_t selector, int points) {
        return Measure(frame, code, selector, points);
    };
}

// Glyphs without an outline are stored as an empty path, so they are looked up once. The reference
// stays good while other glyphs are added, until the face record goes.
const QPainterPath& KvPreviewFaces::Outline(FaceData& data, uint32_t glyph)
{
    auto it = data.outlines.find(glyph);
    if (it == data.outlines.end()) {
        QPainterPath path;
        if (data.face)
            if (const auto outline = data.face->Outline(glyph))
                path = OutlinePath(*outline);
        it = data.outlines.emplace(glyph, std::move(path)).first;
    }
    return it->second;
}

// visible only limits the work and does not clip: an image that lies partly inside it is copied
// whole, so a caller that needs a hard edge must set a clip itself.
void KvPreviewFaces::Draw(QPainter& painter, const CGlyphPreviewWaku& frame, const KvPreviewLayout& layout,
                          const QRect& visible)
{
    FaceData* data = Data(frame.m_faceName);
    if (!data->face || visible.isEmpty())
        return;
    painter.save();
    for (const KvPlacedChar& c : layout.chars) {
        const uint32_t glyph = GlyphOf(frame, c.code, c.selector);
        if (glyph == 0)
            continue;
        // The em is the font's pixel height at the size, as a font made for the
        // screen asks for it.
        const int pixels = std::max(1, kvnum::Round(double(c.points) * m_dpiY / 72.0));
        // In a horizontal frame the position is already the pen on the baseline; in a vertical one
        // it is the top right corner of the character's cell.
        double originX = c.x, baseline = c.y;
        if (frame.m_bVertical) {
            // Upright in its cell: centred across the column, the em's ascent part
            // above the baseline within the cell's length.
            originX = c.x - c.line + (c.line - c.advance) / 2.0;
            // An advance of 96 with ascent 880 and descent 144 puts the baseline 82.5 below the
            // cell's top.
            baseline = c.y + double(c.advance) * data->ascent / std::max(1, data->ascent + data->descent);
        }
        // The pen snaps down to half pixels across and to whole pixels down, so a glyph needs at
        // most two images per size: 10.7 becomes pixel 10 with a half step. Floor keeps this right
        // left of zero, where -0.3 becomes -1 with a half step.
        const int penX = kvnum::Truncate(std::floor(originX));
        const int halfStep = originX - penX >= 0.5 ? 1 : 0;
        const int penY = kvnum::Round(baseline);
        const QPainterPath& path = Outline(*data, glyph);
        if (path.isEmpty())
            continue;
        const double scale = double(pixels) / data->em;
        // The scale acts on the outline first and the shift after it, so the half step is in
        // pixels and not font units. The y scale is negative because font coordinates grow
        // upwards.
        QTransform t;
        t.translate(halfStep * 0.5, 0);
        t.scale(scale, -scale);
        // The glyph's box from its outline, relative to the pen: a glyph that falls
        // outside what is seen costs no image, and of one larger than what is seen
        // only the part seen is filled.
        const QRectF bounds = t.mapRect(path.boundingRect());
        const QRectF seen = QRectF(visible).translated(-penX, -penY);
        const QRectF part = bounds.intersected(seen.adjusted(-1, -1, 1, 1));
        if (part.isEmpty())
            continue;
        const bool whole = part == bounds;
        const QRectF fill = whole ? bounds : part;
        // One spare pixel on each side leaves room for the smoothed edge. The corners are
        // inclusive: a fill from 2.3 to 9.6 gives columns 1 to 11.
        const QRect box(QPoint(kvnum::Truncate(std::floor(fill.left())) - 1, kvnum::Truncate(std::floor(fill.top())) - 1),
                        QPoint(kvnum::Truncate(std::ceil(fill.right())) + 1,
                               kvnum::Truncate(std::ceil(fill.bottom())) + 1));
        auto fillGlyph = [&] {
            FaceData::GlyphImage made;
            made.offset = box.topLeft();
            made.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            made.image.fill(Qt::transparent);
            QPainter glyphPainter(&made.image);
            glyphPainter.setRenderHint(QPainter::Antialiasing, true);
            glyphPainter.translate(-box.left(), -box.top());
            glyphPainter.setTransform(t, true);
            glyphPainter.fillPath(path, Qt::black);
            return made;
        };
        // A partial image depends on what is visible now, so it is drawn once and never cached.
        if (!whole) {
            const FaceData::GlyphImage piece = fillGlyph();
            painter.drawImage(QPoint(penX, penY) + piece.offset, piece.image);
            continue;
        }
        // The half step takes the lowest bit and the pixel size the bits above it: 96 pixels with
        // a half step give 193 below the glyph number. As the size is in pixels, a change of
        // resolution simply leads to other entries.
        const uint64_t key = uint64_t(glyph) << 32 | uint64_t(pixels) << 1 | uint64_t(halfStep);
        auto it = data->images.find(key);
        if (it == data->images.end()) {
            FaceData::GlyphImage made = fillGlyph();
            // The new image is made before the cache is emptied and added afterwards, so even one
            // larger than the limit is kept until the next addition.
            if (data->imageBytes + made.image.sizeInBytes() > kGlyphImageCacheBytes) {
                data->images.clear();
                data->imageBytes = 0;
            }
            data->imageBytes += made.image.sizeInBytes();
            it = data->images.emplace(key, std::move(made)).first;
        }
        painter.drawImage(QPoint(penX, penY) + it->second.offset, it->second.image);
    }
    painter.restore();
}

KvPreviewLayout KvPreviewFaces::Layout(CGlyphPreviewWaku& frame)
{
    if (auto* one = dynamic_cast<CPreview1CodeMultiSizeWaku*>(&frame))
        return LayoutMultiSize(*one, MeasureFn());
    // Any frame that is not the multi-size kind is taken to be the multi-character kind; a third
    // kind needs its own test before this cast.
    return LayoutMultiCode(static_cast<CPreview1SizeMultiCodeWaku&>(frame), MeasureFn());
}

// Binds a name to one particular font file in place of the installed family. The whole record is
// replaced, so nothing cached from the earlier face is mixed with the new one.
void KvPreviewFaces::SetFaceFile(const QString& faceName, const KvFontFaceRef& ref)
{
    auto data = std::make_unique<FaceData>();
    data->face = KvFontFace::Open(ref);
    FillMetrics(*data);
    m_faces[faceName] = std::move(data);
}

// Frames are painted in list order, so later ones cover earlier ones.
void DrawPreviewFrames(QPainter& painter, const QRect& area, KvPreviewFrames& frames, KvPreviewFaces& faces)
{
    painter.fillRect(area, Qt::white);
    const bool several =
        std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f->m_bSelected; }) > 1;
    for (auto& f : frames) {
        const KvPreviewLayout layout = faces.Layout(*f);
        painter.save();
        QRect visible = area;
        // Only kind-2 frames cut their characters off at the rectangle. The restore after drawing
        // lifts that clip again, which the band and handles need because they reach outside it.
        if (f->m_nKind == CPreview1SizeMultiCodeWaku::kKind) {
            painter.setClipRect(f->Rect());
            visible &= f->Rect();
        }
        faces.Draw(painter, *f, layout, visible);
        painter.restore();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
        painter.drawRect(f->Rect());
        if (f->m_bSelected) {
            // The grey band just outside the frame.
            const QRect band = f->Rect().adjusted(-kPreviewBand, -kPreviewBand, kPreviewBand, kPreviewBand);
            // The path's default odd-even rule leaves the inner rectangle unfilled, so the band
            // does not cover the characters.
            QPainterPath ring;
            ring.addRect(band);
            ring.addRect(f->Rect());
            painter.fillPath(ring, QColor(210, 210, 210));
            if (!several && f->m_nKind == CPreview1SizeMultiCodeWaku::kKind) {
                painter.setPen(Qt::black);
                painter.setBrush(Qt::white);
                // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so
                // each handle is shrunk by one to fill exactly its own rectangle.
                for (int h = 1; h <= 8; ++h)
                    painter.drawRect(PreviewHandleRect(f->Rect(), h).adjusted(0, 0, -1, -1));
            }
        }
        painter.restore();
    }
}

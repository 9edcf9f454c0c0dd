// The backdrop of the edit view: the wallpaper picture, the template character (or
// the placeholder of an empty glyph), the grid and the metric frame. The geometry
// lives in backdroplayout.h; these functions draw it.

#include "editview/backdroplayout.h"
#include "editview/kanvelview.h"
#include "editview/outlinepath.h"

#include "document/imagetrace.h"
#include "document/kanveldoc.h"
#include "fontfile/installedfontglyphs.h"
#include "platform/installedfonts.h"
#include "platform/numbers.h"

#include <QRawFont>

namespace {

constexpr KvColorRef kPlaceholderColour = 0xE2E2E2;   // light grey
constexpr KvColorRef kMetricDotColour = 0x800000;     // baseline and origin line
constexpr KvColorRef kMetricLineColour = 0x008000;    // vertical metric lines and the advance line
constexpr KvPen kLightGreyPen{KvPenStyle::Solid, 0, 0xC0C0C0};
constexpr KvPen kRedPen{KvPenStyle::Solid, 0, 0x0000FF};
constexpr KvPen kBluePen{KvPenStyle::Solid, 0, 0xFF0000};

// The template font's typographic descent, which places its vertical text. Read from
// the font's OS/2 table; nothing when the font gives none.
std::optional<int32_t> TemplateTypoDescent(const KvFontFace& face)
{
    const KvFontFaceRef& ref = face.Ref();
    // A collection member other than the first is reached through its family.
    const QRawFont raw = ref.faceIndex == 0 ? QRawFont(ref.filePath, face.UnitsPerEm())
                                            : QRawFont::fromFont(QFont(face.FamilyName()));
    if (!raw.isValid())
        return std::nullopt;
    return TypoDescentFromOs2(raw.fontTable("OS/2"));
}

} // namespace

void CKanvelView::DrawBackgroundImage(KvCanvas& canvas)
{
    const CCharData& chr = CurrentChar();
    const int32_t advance = m_doc.GetAdvanceWidth(chr.m_nGlyphIndex);
    KvLogicalSpan t;
    if (m_nBackgroundPlacement == kWallpaperFitAdvance || m_nBackgroundPlacement == kWallpaperOnePixelPerUnit) {
        // Drawn at the scale the image trace placed its contours with.
        KvImageTraceOptions fit;
        fit.fitKind = m_nBackgroundPlacement;
        KvImageTraceTarget font;
        font.ascent = m_doc.m_nAscent;
        font.descent = m_doc.m_nDescent;
        font.glyphAdvance = advance;
        const int w = m_background.width(), h = m_background.height();
        t = ScaledBackgroundTarget(m_doc.m_nDescent, w, h, ImageTraceScale(fit, font, w, h), Zoom());
    } else {
        t = BackgroundTarget(m_doc.m_nAscent, m_doc.m_nDescent, advance, Zoom());
    }
    if (t.width == 0 || t.height == 0)
        return;
    const QPoint topLeft = canvas.LPtoDP({t.x, t.y});
    const QSize size(std::abs(t.width), std::abs(t.height));
    // A one-bit picture keeps its black lines when it is shrunk (dropping rows and
    // columns would lose thin strokes).
    const QImage* picture = &m_background;
    if (m_background.depth() == 1) {
        if (m_shrunkBackgroundKey != m_background.cacheKey() || m_shrunkBackgroundSize != size) {
            m_shrunkBackground = ShrinkKeepingBlack(m_background, size);
            m_shrunkBackgroundKey = m_background.cacheKey();
            m_shrunkBackgroundSize = size;
        }
        picture = &m_shrunkBackground;
    }
    canvas.DrawImage(QRect(topLeft, size), *picture);
}

void CKanvelView::DrawPlaceholderChar(KvCanvas& canvas)
{
    DrawTemplateFontChar(canvas, kPlaceholderColour);
}

void CKanvelView::DrawTemplateFontChar(KvCanvas& canvas, KvColorRef colour)
{
    const CCharData& chr = CurrentChar();
    const QString faceName = m_doc.TemplateFont().lfFaceName;
    const uint32_t u = m_doc.CodeToUnicode(uint32_t(chr.m_nCode), chr.m_nCodeType, m_doc.m_nFontKind);
    const uint32_t selector = uint32_t(chr.m_nVariationSelector);
    const bool vertical = IsCurrentGlyphVertical();
    if (!m_templateFace || faceName != m_templateFaceName) {
        m_templateFace = KvFontFace::OpenFamily(faceName);
        m_templateFaceName = faceName;
        m_templateCode = 0;
        m_templateOutline.clear();
        m_templateDescent = m_templateFace ? TemplateTypoDescent(*m_templateFace) : std::nullopt;
    }
    if (!m_templateFace || u == 0)
        return;
    if (u != m_templateCode || selector != m_templateSelector || vertical != m_bTemplateVertical) {
        m_templateCode = u;
        m_templateSelector = selector;
        m_bTemplateVertical = vertical;
        m_templateOutline.clear();
        uint16_t glyph = GetGlyphIndexDirectWrite(m_templateFace.get(), u, selector, vertical);
        // A sequence the template font does not list still shows its base character.
        if (glyph == 0xFFFF && selector != 0)
            glyph = GetGlyphIndexDirectWrite(m_templateFace.get(), u, 0, vertical);
        if (glyph != 0xFFFF) {
            if (const std::optional<KvGlyphOutline> outline = m_templateFace->Outline(glyph))
                m_templateOutline = TemplateOutlinePoints(*outline);
        }
    }
    if (m_templateOutline.empty())
        return;
    const double z = Zoom();
    const KvTemplatePlacement place = TemplatePlacement(m_doc.m_head.unitsPerEm, m_templateFace->UnitsPerEm(), vertical,
                                                        m_templateDescent, chr.m_nVertTop, z);
    KvOutlineLists lists = BuildOutlineLists(m_templateOutline, z * place.scale, false);
    for (QPoint& p : lists.closed.points)
        p += QPoint(place.shiftX, place.shiftY);
    const KvPen oldPen = canvas.SelectPen(kNullPen);
    const KvBrush oldBrush = canvas.SelectBrush({KvBrushStyle::Solid, colour});
    const KvFillMode oldFill = canvas.SetPolyFillMode(KvFillMode::Winding);
    canvas.PolyDraw(lists.closed.points, lists.closed.types, true);
    canvas.SetPolyFillMode(oldFill);
    canvas.SelectBrush(oldBrush);
    canvas.SelectPen(oldPen);
}

void CKanvelView::DrawGrid(KvCanvas& canvas)
{
    const double z = Zoom();
    const auto& prefs = m_doc.m_prefs;
    const int64_t s = GridSpacing(prefs.nGridSize, z, prefs.bAdjustGrid != 0, prefs.nViewGridSizeMin);
    const QRect client = canvas.Image().rect();
    const QPoint lt = canvas.DPtoLP(client.topLeft());
    const QPoint rb = canvas.DPtoLP(client.bottomRight() + QPoint(1, 1));
    const KvPen old = canvas.SelectPen(kLightGreyPen);
    for (const int32_t y : GridLinePositions(s, z, rb.y(), lt.y())) {
        canvas.MoveTo(lt.x(), y);
        canvas.LineTo(rb.x(), y);
    }
    for (const int32_t x : GridLinePositions(s, z, lt.x(), rb.x())) {
        canvas.MoveTo(x, lt.y());
        canvas.LineTo(x, rb.y());
    }
    canvas.SelectPen(old);
}

void CKanvelView::DrawMetricFrame(KvCanvas& canvas)
{
    const double z = Zoom();
    const CCharData& chr = CurrentChar();
    const QRect client = canvas.Image().rect();
    const QPoint lt = canvas.DPtoLP(client.topLeft());
    const QPoint rb = canvas.DPtoLP(client.bottomRight() + QPoint(1, 1));
    auto r = [z](double v) { return kvnum::Round(v * z); };

    // Baseline and left line (which follows the pointer while it is dragged).
    const KvPen old = canvas.SelectPen({KvPenStyle::Dot, 0, kMetricDotColour});
    canvas.MoveTo(lt.x(), 0);
    canvas.LineTo(rb.x(), 0);
    const std::optional<int16_t> leftLine = ToolFeedback().leftLine;
    const int leftX = leftLine ? r(*leftLine) : 0;
    canvas.MoveTo(leftX, lt.y());
    canvas.LineTo(leftX, rb.y());

    // The metric lines that are not locked.
    const int aw = m_doc.GetAdvanceWidth(chr.m_nGlyphIndex);
    canvas.SelectPen({KvPenStyle::Solid, 0, kMetricLineColour});
    if (chr.m_bVertMetrics) {
        if (!chr.m_bVertMetricsLock) {
            canvas.MoveTo(lt.x(), r(chr.m_nVertTop));
            canvas.LineTo(rb.x(), r(chr.m_nVertTop));
            canvas.MoveTo(lt.x(), r(-chr.m_nVertBottom));
            canvas.LineTo(rb.x(), r(-chr.m_nVertBottom));
        }
        if (!chr.m_bVertCenterLock) {
            canvas.MoveTo(r(chr.m_nVertCenter), lt.y());
            canvas.LineTo(r(chr.m_nVertCenter), rb.y());
        }
    }
    if (!chr.m_bWidthLock) {
        canvas.MoveTo(r(aw), lt.y());
        canvas.LineTo(r(aw), rb.y());
    }

    // The boxes; the hollow brush stays selected for the layers that follow.
    canvas.SelectBrush(kHollowBrush);
    const int w = UsesEmForFrameWidth() ? int(m_doc.m_head.unitsPerEm) : aw;
    const int ascent = m_doc.m_nAscent, descent = m_doc.m_nDescent;
    const int winAscent = m_doc.m_os2.usWinAscent, winDescent = m_doc.m_os2.usWinDescent;
    if (winAscent != ascent || winDescent != descent) {
        canvas.SelectPen({KvPenStyle::Dot, 0, 0x0000FF});
        canvas.Rectangle(0, r(-winDescent) - 1, r(w) + 1, r(winAscent));
    }
    canvas.SelectPen(kRedPen);
    canvas.Rectangle(0, r(-descent) - 1, r(w) + 1, r(ascent));

    // Inset lines of the bounding-box offsets (left, right, top, bottom).
    const auto& off = m_doc.m_prefs.nBoundingBoxOffset;
    const int x1 = r(off[0]), x2 = r(double(w) - off[1]);
    const int y1 = r(double(ascent) - off[2]), y2 = r(double(off[3]) - descent);
    canvas.SelectPen(kBluePen);
    if (off[0] != 0) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x1, y2 - 1);
    }
    if (off[1] != 0) {
        canvas.MoveTo(x2, y1);
        canvas.LineTo(x2, y2 - 1);
    }
    if (off[2] != 0) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2 + 1, y1);
    }
    if (off[3] != 0) {
        canvas.MoveTo(x1, y2);
        canvas.LineTo(x2 + 1, y2);
    }
    canvas.SelectPen(old);
}

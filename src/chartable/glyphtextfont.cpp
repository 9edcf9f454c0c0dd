/*
 * Finds the installed font that matches a document and turns glyphs of installed faces into alpha
 * masks. The document's names become an ordered candidate list, which is then searched for among
 * the installed families. A glyph drawn by index is read as an outline, converted to contours of
 * CGlyphPoint in font units, and handed to the caller's rasteriser, which scales and places it.
 * The other functions choose a face for samples and work out its extent in pixels. No state is
 * kept between calls; a constant name table is the only static data.
 */
#include "chartable/glyphtextfont.h"

#include "document/kanveldoc.h"
#include "fontfile/installedfontglyphs.h"
#include "platform/installedfonts.h"

#include <algorithm>
#include <cmath>

namespace {

// English names one desktop lists for its Yu fonts, and the Japanese family names.
QString JapaneseYuName(const QString& name)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"Yumin", "游明朝"},
        {"Yumin Demibold", "游明朝 Demibold"},
        {"Yumin Light", "游明朝 Light"},
        {"Yu Gothic Bold", "游ゴシック Bold"},
        {"Yu Gothic Light", "游ゴシック Light"},
    };
    // The whole name must match, case included, so a name outside the table passes through
    // unchanged.
    for (const auto& [from, to] : kNames) {
        if (name == QLatin1String(from))
            return QString::fromUtf8(to);
    }
    return name;
}

// Rounds to the nearest integer and holds it in the 16-bit range, so 40000 becomes 32767 instead
// of wrapping to a negative coordinate.
int16_t Clamp16(double v)
{
    return int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}

} // namespace

QStringList GlyphTextFaceCandidates(const CKanvelDoc& doc)
{
    QStringList names;
    // Keeps the first place of a repeated name and drops empty ones, so a blank name in the
    // document cannot become a candidate.
    auto add = [&](const QString& n) {
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
    };
    const bool installedSingle = doc.m_bInstalledFont && !doc.m_bIsCollection && !doc.m_strInstalledFaceName.isEmpty();
    add(JapaneseYuName(installedSingle ? doc.m_strInstalledFaceName : doc.FaceName()));
    if (installedSingle)
        add(doc.FaceName());
    add(doc.m_strNames[kNameFamilyJa]);
    add(doc.m_strNames[kNameFamilyEn]);
    return names;
}

bool FindInstalledLogFont(const CKanvelDoc& doc, QString& faceName)
{
    const QStringList wanted = GlyphTextFaceCandidates(doc);
    if (wanted.isEmpty())
        return false;
    std::vector<KvFontFamilyRecord> families;
    EnumFontFamilyNames(families, true, false, false);
    // The candidates form the outer loop: an earlier name wins over a later one wherever their
    // families stand in the list.
    for (const QString& name : wanted) {
        for (const KvFontFamilyRecord& family : families) {
            // Names starting with @ are the Windows vertical-writing twins of a family, which
            // would show the text rotated.
            if (family.faceName.isEmpty() || family.faceName.startsWith(u'@'))
                continue;
            if (family.faceName == name || family.fullName == name || family.otherNames.contains(name)) {
                // The caller gets the family's face name even when the match was on its full name
                // or another name. On failure faceName stays as it was.
                faceName = family.faceName;
                return true;
            }
        }
    }
    return false;
}

std::vector<CGlyphPoint> InstalledGlyphPoints(const KvFontFace& face, uint32_t glyph)
{
    std::vector<CGlyphPoint> out;
    const std::optional<KvGlyphOutline> outline = face.Outline(glyph);
    if (!outline)
        return out;
    const auto& pts = outline->points;
    size_t start = 0;
    for (uint16_t endIndex : outline->contourEnds) {
        // With no points, size() - 1 wraps to the largest size_t and end is just endIndex; the
        // empty() test below leaves the loop before a point is read.
        const size_t end = std::min<size_t>(endIndex, pts.size() - 1);
        // An end index that goes backwards stops the conversion, and the contours already
        // converted are kept.
        if (pts.empty() || end < start)
            break;
        const size_t first = out.size();
        for (size_t i = start; i <= end; ++i) {
            const KvOutlinePoint& p = pts[i];
            if (p.kind == KvOutlinePoint::Cubic && i + 1 <= end && pts[i + 1].kind == KvOutlinePoint::Cubic) {
                // Two cubic controls between on-curve points p0 and p3: one quadratic
                // control at (3 (c1 + c2) − p0 − p3) / 4.
                const KvOutlinePoint& c2 = pts[i + 1];
                // A contour is a ring: a pair at its start takes the last point as p0, and a pair
                // at its end takes the first point as p3. For p0 (0, 0), c1 (0, 40), c2 (60, 40)
                // and p3 (60, 0) the control becomes (30, 60).
                const KvOutlinePoint& p0 = i > start ? pts[i - 1] : pts[end];
                const KvOutlinePoint& p3 = i + 2 <= end ? pts[i + 2] : pts[start];
                out.emplace_back(Clamp16((3.0 * (p.x + c2.x) - p0.x - p3.x) / 4),
                                 Clamp16((3.0 * (p.y + c2.y) - p0.y - p3.y) / 4), uint16_t(0));
                // Skips c2, which is already merged. An on-curve p3 later in the contour is added
                // by the next turn of the loop.
                ++i;
                continue;
            }
            out.emplace_back(Clamp16(p.x), Clamp16(p.y), uint16_t(p.kind == KvOutlinePoint::OnCurve ? kPointOnCurve : 0));
        }
        if (out.size() > first) {
            // The flags are added to those already set, so a contour of one point carries both
            // start and end.
            out[first].flags |= kPointContourStart;
            out.back().flags |= kPointContourEnd;
        }
        start = end + 1;
    }
    return out;
}

KvFaceExtent FacePixelExtent(const KvFontFace* face, int pixelHeight)
{
    KvFaceExtent e{pixelHeight, pixelHeight * 144 / 1024};
    // Without usable metrics the two parts add up to pixelHeight: 64 gives descent 9 and ascent
    // 55.
    e.ascent = pixelHeight - e.descent;
    if (!face)
        return e;
    const auto metrics = face->Metrics();
    const int em = face->UnitsPerEm();
    if (!metrics || em <= 0 || metrics->ascent + metrics->descent <= 0)
        return e;
    e.ascent = int(std::lround(double(metrics->ascent) * pixelHeight / em));
    // abs accepts a descent of either sign: -120 in an em of 1000 at 50 pixels gives 6.
    e.descent = int(std::lround(double(std::abs(metrics->descent)) * pixelHeight / em));
    return e;
}

int ChooseVerticalSampleFace(const std::vector<const KvFontFace*>& faces, uint32_t codePoint)
{
    int first = -1;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (!faces[i])
            continue;
        if (first < 0)
            first = int(i);
        // The two lookups differ only in the vertical flag, so a different result means the face
        // has a separate vertical glyph.
        const uint16_t plain = GetGlyphIndexDirectWrite(faces[i], codePoint, 0, false);
        const uint16_t vertical = GetGlyphIndexDirectWrite(faces[i], codePoint, 0, true);
        if (plain != 0xFFFF && vertical != plain)
            return int(i);
    }
    return first;
}

void RenderInstalledGlyph(KvGlyphRasterizer& rasterizer, const KvFontFace& face, uint32_t glyph, int x, int baseline,
                          int pixelHeight, const KvPixelRect& bounds, KvGlyphMask& mask)
{
    const int em = face.UnitsPerEm();
    // An em of zero or less gives scale 0, for which Render leaves the mask empty.
    const double scale = em > 0 ? double(pixelHeight) / em : 0;
    rasterizer.Render(InstalledGlyphPoints(face, glyph), x, baseline, scale, 0, bounds, mask);
}

std::unique_ptr<KvFontFace> OpenSampleFace(const QString& name)
{
    std::unique_ptr<KvFontFace> face = KvFontFace::OpenFamily(name);
    // U+3042, the hiragana letter A, is the probe for Japanese characters; glyph 0 is the
    // missing-glyph box.
    if (face && face->GlyphOfChar(0x3042) != 0)
        return face;
    for (const char* fallback : {"IPAexMincho", "IPAMincho", "Noto Serif CJK JP", "IPAexGothic"}) {
        std::unique_ptr<KvFontFace> other = KvFontFace::OpenFamily(QString::fromLatin1(fallback));
        if (other && other->GlyphOfChar(0x3042) != 0)
            return other;
    }
    // No fall-back has the character either, so the face first opened is returned even without
    // Japanese, or null if it did not open.
    return face;
}

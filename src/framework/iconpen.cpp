#include "framework/iconpen.h"

#include <QFont>
#include <QGlyphRun>
#include <QPen>
#include <QPolygonF>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>

void KvIconPen::Line(double x1, double y1, double x2, double y2, const QColor& c, double w)
{
    m_p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void KvIconPen::Rect(double x, double y, double w, double h, const QColor& edge, const QColor& fill, double pw)
{
    m_p.setPen(QPen(edge, pw));
    m_p.setBrush(fill);
    m_p.drawRect(QRectF(x, y, w, h));
}

void KvIconPen::Ellipse(double cx, double cy, double rx, double ry, const QColor& edge, const QColor& fill, double pw)
{
    m_p.setPen(QPen(edge, pw));
    m_p.setBrush(fill);
    m_p.drawEllipse(QPointF(cx, cy), rx, ry);
}

void KvIconPen::Dot(double x, double y, const QColor& c, double r)
{
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(c);
    m_p.drawEllipse(QPointF(x, y), r, r);
}

void KvIconPen::Square(double x, double y, const QColor& c, double r)
{
    m_p.setPen(QPen(c, 0.8));
    m_p.setBrush(kvicon::kPaper);
    m_p.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r));
}

void KvIconPen::Poly(std::initializer_list<QPointF> pts, const QColor& edge, const QColor& fill, double pw)
{
    QPolygonF poly(pts);
    m_p.setPen(QPen(edge, pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.setBrush(fill);
    m_p.drawPolygon(poly);
}

void KvIconPen::Path(const QPainterPath& path, const QColor& edge, const QColor& fill, double pw)
{
    m_p.setPen(QPen(edge, pw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.setBrush(fill);
    m_p.drawPath(path);
}

namespace {

// The images' texts come in a dozen sizes, bold and not. A font of each size would be
// set up apart (its rendering settings and its fallback faces asked of the font
// configuration), which at start cost more than all the drawing of the bars' images;
// the faces are found once, at one size, and copied to each size, with the rendering
// settings they were found with. A character the painter's font lacks is drawn in the
// face that font falls back to for it, as the text layout would draw it.
constexpr int kIconTextFacePixels = 16;   // the size the faces are looked up at

class KvIconTextFaces {
public:
    explicit KvIconTextFaces(const QFont& font) : m_font(font), m_own(QRawFont::fromFont(font)) {}

    const QRawFont& FaceFor(char32_t character)
    {
        if (m_own.supportsCharacter(character))
            return m_own;
        auto it = m_fallbacks.find(character);
        if (it == m_fallbacks.end()) {
            QTextLayout layout(QString::fromUcs4(&character, 1), m_font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            it = m_fallbacks.emplace(character, runs.isEmpty() ? m_own : runs.first().rawFont()).first;
        }
        return it->second;
    }

private:
    QFont m_font;
    QRawFont m_own;
    std::map<char32_t, QRawFont> m_fallbacks;
};

KvIconTextFaces& IconTextFaces(const QFont& font)
{
    // The images are drawn on the interface's thread; a cache per thread keeps any
    // other safe.
    thread_local std::map<QString, KvIconTextFaces> cache;
    auto it = cache.find(font.key());
    if (it == cache.end())
        it = cache.emplace(font.key(), KvIconTextFaces(font)).first;
    return it->second;
}

} // namespace

void KvIconPen::Text(const QRectF& r, const QString& t, const QColor& c, double px, bool bold)
{
    QFont f = m_p.font();
    f.setPixelSize(kIconTextFacePixels);
    f.setBold(bold);
    KvIconTextFaces& faces = IconTextFaces(f);
    const int pixels = std::max(1, int(std::lround(px * m_scale)));

    // Runs of the characters each face draws, laid out on one line.
    QList<QGlyphRun> runs;
    double width = 0, ascent = 0, descent = 0;
    const QList<uint> codePoints = t.toUcs4();
    for (qsizetype i = 0; i < codePoints.size();) {
        const QRawFont& found = faces.FaceFor(codePoints[i]);
        qsizetype end = i + 1;
        while (end < codePoints.size() && faces.FaceFor(codePoints[end]) == found)
            ++end;
        QRawFont face = found;
        face.setPixelSize(pixels);
        QString part;
        for (qsizetype k = i; k < end; ++k) {
            const char32_t character = codePoints[k];
            part += QString::fromUcs4(&character, 1);
        }
        const QList<quint32> glyphs = face.glyphIndexesForString(part);
        const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        for (const QPointF& advance : advances) {
            positions << QPointF(width, 0);
            width += advance.x();
        }
        QGlyphRun run;
        run.setRawFont(face);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        runs << run;
        ascent = std::max(ascent, face.ascent());
        descent = std::max(descent, face.descent());
        i = end;
    }

    m_p.save();
    m_p.scale(1.0 / m_scale, 1.0 / m_scale);
    m_p.setPen(c);
    // Centred as a line of text is: its advance across, its ascent and descent down.
    const QRectF scaled(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
    const QPointF origin(scaled.center().x() - width / 2,
                         scaled.center().y() - (ascent + descent) / 2 + ascent);
    for (const QGlyphRun& run : runs)
        m_p.drawGlyphRun(origin, run);
    m_p.restore();
}

void KvIconPen::Arrow(double x1, double y1, double x2, double y2, const QColor& c)
{
    Line(x1, y1, x2, y2, c, 1.4);
    const double a = std::atan2(y2 - y1, x2 - x1);
    const double l = 3.2;
    Poly({QPointF(x2, y2), QPointF(x2 - l * std::cos(a - 0.5), y2 - l * std::sin(a - 0.5)),
          QPointF(x2 - l * std::cos(a + 0.5), y2 - l * std::sin(a + 0.5))},
         c, c);
}

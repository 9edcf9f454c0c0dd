#pragma once
// Helpers of the geometry tests: outline builders, the glyph fixture of a real font,
// and a fill oracle that rasterises outlines with Qt's path filling, independent of
// the program's own geometry.

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/glyphpoint.h"
#include "glyphfixture.h"
#include "testenv.h"

namespace geotest {

using Outline = std::vector<CGlyphPoint>;

inline CGlyphPoint On(int x, int y, uint16_t extra = 0)
{
    return CGlyphPoint(int16_t(x), int16_t(y), uint16_t(kPointOnCurve | extra));
}
inline CGlyphPoint Off(int x, int y, uint16_t extra = 0)
{
    return CGlyphPoint(int16_t(x), int16_t(y), extra);
}

// A contour through the given points (on-curve unless listed in offCurve), with the
// start and end flags set.
inline Outline Contour(const std::vector<std::pair<int, int>>& pts, const std::vector<size_t>& offCurve = {})
{
    Outline c;
    for (size_t i = 0; i < pts.size(); ++i) {
        const bool off = std::find(offCurve.begin(), offCurve.end(), i) != offCurve.end();
        c.push_back(off ? Off(pts[i].first, pts[i].second) : On(pts[i].first, pts[i].second));
    }
    c.front().flags |= kPointContourStart;
    c.back().flags |= kPointContourEnd;
    return c;
}

// An axis-aligned rectangle from its lower-left corner; clockwise in font units (y up)
// unless counterClockwise.
inline Outline Rect(int x0, int y0, int x1, int y1, bool counterClockwise = false)
{
    if (counterClockwise)
        return Contour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return Contour({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

inline Outline Join(std::initializer_list<Outline> parts)
{
    Outline all;
    for (const Outline& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Outline Shifted(const Outline& o, int dx, int dy)
{
    Outline s = o;
    for (CGlyphPoint& p : s) {
        p.x = int16_t(p.x + dx);
        p.y = int16_t(p.y + dy);
    }
    return s;
}

// Contour ranges [first, last] by the start and end flags.
inline std::vector<std::pair<int, int>> Contours(const Outline& o)
{
    std::vector<std::pair<int, int>> r;
    int s = 0;
    for (int i = 0; i < int(o.size()); ++i) {
        if (o[size_t(i)].IsContourStart())
            s = i;
        if (o[size_t(i)].IsContourEnd())
            r.emplace_back(s, i);
    }
    return r;
}

// Reads a text fixture of tests/geometry/data.
inline std::vector<FixtureGlyph> LoadGlyphFixture(const std::string& fileName)
{
    return ReadGlyphFixture((testenv::SourceDir() + QStringLiteral("/tests/geometry/data/")).toStdString() + fileName);
}

// The outline as a Qt path, quadratics with their implied on-curve points, written
// here from the TrueType rules so that the program's own path code is not its oracle.
inline QPainterPath ToPainterPath(const Outline& o, int first, int last, const QTransform& t)
{
    QPainterPath path;
    const int n = last - first + 1;
    auto pt = [&](int k) {
        const CGlyphPoint& p = o[size_t(first + ((k % n) + n) % n)];
        return QPointF(p.x, p.y);
    };
    auto on = [&](int k) { return o[size_t(first + ((k % n) + n) % n)].IsOnCurve(); };
    int startK = 0;
    while (startK < n && !on(startK))
        ++startK;
    QPointF start = startK < n ? pt(startK) : (pt(0) + pt(1)) / 2.0;
    if (startK == n)
        startK = 0;
    path.moveTo(t.map(start));
    for (int k = 1; k <= n; ++k) {
        const int i = startK + k;
        if (on(i)) {
            path.lineTo(t.map(pt(i)));
            continue;
        }
        const QPointF end = on(i + 1) ? pt(i + 1) : (pt(i) + pt(i + 1)) / 2.0;
        path.quadTo(t.map(pt(i)), t.map(end));
        if (on(i + 1))
            ++k;
    }
    path.closeSubpath();
    return path;
}

// Twice the signed area of the contour, curves sampled finely: negative for clockwise
// contours in font units (y up).
inline double SignedArea2(const Outline& o, int first, int last)
{
    const QPainterPath path = ToPainterPath(o, first, last, QTransform());
    double a = 0.0;
    const QPolygonF poly = path.toFillPolygon();
    for (int i = 0; i + 1 < poly.size(); ++i)
        a += poly[i].x() * poly[i + 1].y() - poly[i + 1].x() * poly[i].y();
    return a;
}

struct FillComparison {
    int64_t inputCells = 0;      // cells the input fills (non-zero rule)
    int64_t mismatches = 0;      // cells away from the input's edges where the output differs
    int64_t overlapCells = 0;    // cells away from edges covered by output contours more than once
    int64_t wrongSenseCells = 0; // cells away from edges where the output's winding is negative
    std::string firstProblems;   // font-unit positions of the first few bad cells, for messages
};

// Rasterises the input by the non-zero rule, and each output contour on its own with
// +1 for clockwise and −1 for counter-clockwise contours, on a grid of `scale` cells
// per font unit. Away from a band of `edgeCells` around the edges of both, the
// output's sum must be 1 exactly where the input is filled and 0 elsewhere: the same
// area, no overlap, outer contours clockwise and holes counter-clockwise.
inline FillComparison CompareFills(const Outline& input, const Outline& output, double scale = 0.5,
                                   int edgeCells = 2)
{
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const Outline* o : {&input, &output}) {
        for (const CGlyphPoint& p : *o) {
            minX = std::min(minX, int(p.x));
            maxX = std::max(maxX, int(p.x));
            minY = std::min(minY, int(p.y));
            maxY = std::max(maxY, int(p.y));
        }
    }
    FillComparison result;
    if (minX > maxX)
        return result;
    const int margin = edgeCells + 4;
    const int w = int(std::ceil((maxX - minX) * scale)) + 2 * margin;
    const int h = int(std::ceil((maxY - minY) * scale)) + 2 * margin;
    QTransform t;
    t.translate(margin, h - margin);
    t.scale(scale, -scale);
    t.translate(-minX, -minY);

    auto render = [&](const QPainterPath& path) {
        QImage img(w, h, QImage::Format_Grayscale8);
        img.fill(0);
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, QColor(255, 255, 255));
        return img;
    };
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (const auto& [s, e] : Contours(input))
        all.addPath(ToPainterPath(input, s, e, t));
    const QImage inImage = render(all);
    const size_t cells = size_t(w) * size_t(h);
    std::vector<uint8_t> in(cells);
    for (int y = 0; y < h; ++y) {
        const uchar* row = inImage.constScanLine(y);
        for (int x = 0; x < w; ++x)
            in[size_t(y) * size_t(w) + size_t(x)] = row[x] > 127;
    }

    std::vector<int> sum(cells, 0);
    QImage img(w, h, QImage::Format_Grayscale8);
    for (const auto& [s, e] : Contours(output)) {
        QPainterPath one = ToPainterPath(output, s, e, t);
        one.setFillRule(Qt::WindingFill);
        const int sign = SignedArea2(output, s, e) < 0 ? 1 : -1;
        // Only the contour's own box is drawn and read.
        const QRect box = one.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(img.rect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            std::fill_n(img.scanLine(y) + box.left(), box.width(), uchar(0));
        {
            QPainter painter(&img);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillPath(one, QColor(255, 255, 255));
        }
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const uchar* row = img.constScanLine(y);
            int* out = &sum[size_t(y) * size_t(w)];
            for (int x = box.left(); x <= box.right(); ++x)
                if (row[x] > 127)
                    out[x] += sign;
        }
    }

    // Cells near an edge of either fill may differ by the rounding of crossing points
    // (a thin wedge's tip moves with them).
    std::vector<uint8_t> nearEdge(cells, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(y) * size_t(w) + size_t(x);
            const bool v = in[k], o = sum[k] != 0;
            const bool edge = (x + 1 < w && (in[k + 1] != v || (sum[k + 1] != 0) != o))
                              || (y + 1 < h && (in[k + size_t(w)] != v || (sum[k + size_t(w)] != 0) != o));
            if (!edge)
                continue;
            for (int dy = -edgeCells; dy <= edgeCells + 1; ++dy)
                for (int dx = -edgeCells; dx <= edgeCells + 1; ++dx)
                    if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                        nearEdge[size_t(y + dy) * size_t(w) + size_t(x + dx)] = 1;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(y) * size_t(w) + size_t(x);
            const bool v = in[k];
            result.inputCells += v;
            if (nearEdge[k])
                continue;
            const bool bad = sum[k] > 1 || sum[k] < 0 || (sum[k] != 0) != v;
            result.overlapCells += sum[k] > 1;
            result.wrongSenseCells += sum[k] < 0;
            result.mismatches += (sum[k] != 0) != v;
            if (bad && result.firstProblems.size() < 200) {
                const QPointF f = t.inverted().map(QPointF(x + 0.5, y + 0.5));
                result.firstProblems += "(" + std::to_string(int(f.x())) + "," + std::to_string(int(f.y()))
                                        + (v ? " filled" : " empty") + " sum " + std::to_string(sum[k]) + ") ";
            }
        }
    }
    return result;
}

} // namespace geotest

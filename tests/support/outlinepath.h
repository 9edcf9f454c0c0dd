#pragma once
// An outline of quadratic contours as a Qt path, filled by the non-zero rule as
// TrueType fills it (a contour may begin on an off-curve point), for tests that
// compare outlines by their filled area.

#include "geometry/glyphpoint.h"

#include <QPainterPath>
#include <QPointF>

#include <vector>

inline QPainterPath OutlinePainterPath(const std::vector<CGlyphPoint>& points)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsContourEnd())
            continue;
        const size_t n = i - first + 1;
        auto at = [&](size_t k) { return QPointF(points[first + k % n].x, points[first + k % n].y); };
        auto on = [&](size_t k) { return points[first + k % n].IsOnCurve(); };
        size_t s = 0;
        while (s < n && !on(s))
            ++s;
        QPointF start = s < n ? at(s) : (at(0) + at(1)) / 2;
        path.moveTo(start);
        const size_t base = s < n ? s : 0;
        for (size_t k = 1; k <= n; ++k) {
            const size_t j = base + k;
            if (on(j)) {
                path.lineTo(at(j));
            } else {
                const QPointF end = on(j + 1) ? at(j + 1) : (at(j) + at(j + 1)) / 2;
                path.quadTo(at(j), end);
                if (on(j + 1))
                    ++k;
            }
        }
        path.closeSubpath();
        first = i + 1;
    }
    return path;
}

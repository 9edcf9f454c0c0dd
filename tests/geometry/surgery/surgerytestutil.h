#pragma once
// Helpers of the surgery tests: glyphs of IPAex Gothic (dumped from
// /usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf by tools/dump_glyph_outlines.py)
// and area measures by Qt's rasteriser, independent of the program's region code.

#include "outlinetestutil.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace surgerytest {

using geotest::Outline;

inline Outline IpaexGlyph(const std::string& code)
{
    const std::string path =
        (testenv::SourceDir() + QStringLiteral("/tests/geometry/surgery/data/ipaexg_outlines.txt")).toStdString();
    for (const FixtureGlyph& g : ReadGlyphFixture(path)) {
        if (g.code == code)
            return g.points;
    }
    ADD_FAILURE() << "glyph " << code << " is not in the fixture";
    return {};
}

// The outline's non-zero fill on a grid of one cell per font unit over the box
// (x0, y0)-(x1, y1), as a mask.
inline std::vector<uint8_t> Fill(const Outline& o, int x0, int y0, int x1, int y1)
{
    const int w = x1 - x0, h = y1 - y0;
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    QTransform t;
    t.translate(0, h);
    t.scale(1, -1);
    t.translate(-x0, -y0);
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (const auto& [s, e] : geotest::Contours(o))
        all.addPath(geotest::ToPainterPath(o, s, e, t));
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(all, QColor(255, 255, 255));
    }
    std::vector<uint8_t> mask(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < w; ++x)
            mask[size_t(y) * size_t(w) + size_t(x)] = row[x] > 127;
    }
    return mask;
}

inline int64_t Count(const std::vector<uint8_t>& m)
{
    int64_t n = 0;
    for (uint8_t v : m)
        n += v;
    return n;
}

} // namespace surgerytest

// Importing drawings of many shapes into a glyph, as the import commands do (read,
// placed in the font's metrics, cleaned, contour directions fixed, appended): an SVG
// of 10,000 small rectangles, an EMF of 10,000 and one of 100,000 rectangles, an SVG
// path of 2,000 short cubic segments, one of 10,000 cubic segments that each span the
// drawing, one of 2,000 cubics that each loop, and an SVG of 10,000 short lines that
// meet end to end. Goal: under 1 s each on one core, the SVG of 100,000 rectangles
// under 2 s; the work grows linearly with the shapes (the 100,000-rectangle EMF about
// ten times the 10,000).
//
// Measured here (8 cores, load average 20 to 24 from other builds and tests, 200 font
// files installed), pinned to one core, CPU time (wall time half as much again under
// that load), the spread over two or three runs:
//   SvgRectangles/100000            1332 to 1365 ms (the SVG read as a stream)
//   SvgPathOf10000SpanningCubics    1897 to 3672 ms
//   SvgPathOf2000LoopedCubics        831 ms
//   Svg10000ChainedLines              51 to 139 ms
// Later, with the fit's attempts made cheaper (same results) and the row sweep
// fetching its edges ahead (load average 5.6 to 8, 313 font files, one core, best of
// four): SvgRectangles/100000 635 ms, SvgPathOf10000SpanningCubics 1584 ms against
// 1743 ms before on the same core in the same minutes (1301 against 1371 ms at a load
// of about 3), SvgPathOf2000LoopedCubics 360 ms, Svg10000ChainedLines 44.5 ms. The
// spanning cubics then missed the 1 s goal: each of the 10,000 is fitted as the
// conversion prescribes (four refused fits of the whole curve, two of each half, then
// the fits that pass), about 20 fits a cubic, and the sense of the one long contour is
// found by filling it (a quarter of the time).
// Then the fits that are bound to be refused were found out without the whole search
// (and the single quadratic of an S-shaped part not fitted at all), the fit's sums
// kept in registers and its knots kept from point to point, the curves' points taken
// inline, and the fill's edges kept as 16-byte records stepped without a branch; the
// outlines and cells are the same to the bit. Measured on 8 cores with 313 font files
// installed, pinned to core 7, the tree before and after in turn in the same minutes
// (load average 5.6 to 6.2; the other processes' memory traffic makes the spread):
//   SvgPathOf10000SpanningCubics    1339 to 1659 ms before, 728 to 835 ms after
//   SvgPathOf2000LoopedCubics        288 to 318 ms before, 186 to 211 ms after
// The other drawings are as before. As a whole process (`glyphtool import` of the same
// 10,000 spanning cubics, one core): 1.56 to 1.71 s user time before, 0.99 to 1.19 s
// after, peak memory 96 MB and 65 MB, the same points written. What remains of the
// spanning cubics is mostly the fits that pass, each measured at about 95 points a
// piece and 193 of the cubic, and the refused fits themselves (counted: 16.2 fits a
// cubic before, 13.3 of them refused; now 15.2, 12.3 refused).
// The same drawings through `glyphtool import` as whole processes, best user time of
// three, before the SVG was read as a stream and the fit kept following the curve
// after its whole search, then after: 100,000 rectangles 5.42 s (465 MB peak) and
// 1.50 s (76 MB); 10,000 chained lines 0.78 s and 0.27 s; 2,000 looped cubics 1.68 s
// and 0.99 s; 10,000 spanning cubics 4.06 s and 4.20 s, about half of it the fit of
// the cubics and half the fixing of contour directions (the region of the one long
// contour), neither changed by the stream.
//
// EMFs of 5,000 to 40,000 random overlapping triangles in one poly-polygon record
// (tests/support/emfdrawings.h: corners anywhere in a square a quarter of the picture
// wide; at 40,000 some hundreds lie over every point). Goal: 40,000 under 2 s. When
// each contour's nesting was found by testing it against every contour whose box could
// hold it, and its sense by filling it on its own, `glyphtool import` took (one core,
// load average about 7, 313 font files) 0.47 s for 5,000, 1.41 s for 10,000, 5.08 s for
// 20,000 and 21.3 s for 40,000: the square of the count. With every contour swept in
// one pass over the rows, holders counted at the points (same outlines for every
// metafile and SVG of the test data, and for these triangles wherever a contour's
// points lie under 64 others or fewer), pinned to core 5 with a sanitizer build and
// other tests running beside it (load average 8 to 9), CPU time:
//   EmfRandomTriangles/5000     206 ms
//   EmfRandomTriangles/10000    398 ms
//   EmfRandomTriangles/20000    840 ms
//   EmfRandomTriangles/40000   1659 ms   (4.2 s wall: the core was shared)
// and `glyphtool import` of the 40,000 as a whole process 1.71 s user time.
//
// The drawings are made here, written to a temporary folder once, and imported into
// an empty glyph of a fresh document with IPAex Gothic's metrics each iteration.

#include "benchmain.h"
#include "emfdrawings.h"
#include "document/kanveldoc.h"
#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double kTolerance = 0.8;

class ImportFrame final : public KvDocumentFrame {
public:
    int32_t ActiveViewIndex(const CKanvelDoc&) const override { return 0; }
};

QByteArray RectanglesSvg(int count)
{
    const int perRow = int(std::ceil(std::sqrt(double(count))));
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 "
                     + QByteArray::number(perRow * 10) + " " + QByteArray::number(perRow * 10) + "\">";
    for (int i = 0; i < count; ++i)
        svg += "<rect x=\"" + QByteArray::number(i % perRow * 10) + "\" y=\"" + QByteArray::number(i / perRow * 10)
               + "\" width=\"5\" height=\"5\"/>";
    return svg + "</svg>";
}

// A closed path of cubic segments around a wavy circle.
QByteArray CubicPathSvg(int segments)
{
    auto at = [](double angle, double r) {
        return QByteArray::number(500 + r * std::cos(angle), 'f', 2) + ' '
               + QByteArray::number(500 + r * std::sin(angle), 'f', 2);
    };
    QByteArray d = "M " + at(0, 400);
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments, b = 2 * M_PI * (i + 1) / segments;
        const double r = 400 + 50 * std::sin(i);
        d += " C " + at(a + (b - a) / 3, r) + ' ' + at(a + 2 * (b - a) / 3, r) + ' ' + at(b, i + 1 == segments ? 400 : r);
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 1000 1000\">"
           "<path d=\"" + d + " Z\"/></svg>";
}

// An open path of cubic S-curves, each from one side of the drawing to the other and
// back, with the bulge varied from segment to segment.
QByteArray SpanningCubicPathSvg(int segments)
{
    QByteArray d = "M 0 500";
    for (int i = 0; i < segments; ++i) {
        const double bulge = 300 + 200 * std::sin(i * 0.7);
        const QByteArray low = QByteArray::number(500 - bulge, 'f', 2), high = QByteArray::number(500 + bulge, 'f', 2);
        d += i % 2 == 0 ? " C 250 " + low + " 750 " + high + " 1000 500" : " C 750 " + low + " 250 " + high + " 0 500";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 1000 1000\">"
           "<path d=\"" + d + "\"/></svg>";
}

// An open path of cubics that each cross themselves in a loop, alternately one way and
// back, the loop's size varied from segment to segment.
QByteArray LoopedCubicPathSvg(int segments)
{
    QByteArray d = "M 100 500";
    for (int i = 0; i < segments; ++i) {
        const double reach = 350 + 50 * std::sin(i * 0.9);
        const QByteArray low = QByteArray::number(500 - reach, 'f', 2), high = QByteArray::number(500 + reach, 'f', 2);
        d += i % 2 == 0 ? " C 900 " + low + " 100 " + low + " 900 500" : " C 100 " + high + " 900 " + high + " 100 500";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 1000 1000\">"
           "<path d=\"" + d + "\"/></svg>";
}

// Zigzag chains of lines 1.4 units long (100 lines a chain), each line meeting the next
// of its chain end to end; the lines stand in a scrambled order, so that the joining
// has to find every partner.
QByteArray ChainedLinesSvg(int count)
{
    constexpr int kPerChain = 100;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    uint32_t seed = 12345;
    for (int i = count - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(order[size_t(i)], order[size_t((seed >> 8) % uint32_t(i + 1))]);
    }
    const int chains = (count + kPerChain - 1) / kPerChain;
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 "
                     + QByteArray::number(kPerChain + 10) + " " + QByteArray::number(chains * 10 + 10) + "\">";
    for (const int i : order) {
        const int x = 5 + i % kPerChain, y = 5 + i / kPerChain * 10;
        const int up = i % 2;
        svg += "<line x1=\"" + QByteArray::number(x) + "\" y1=\"" + QByteArray::number(y + up) + "\" x2=\""
               + QByteArray::number(x + 1) + "\" y2=\"" + QByteArray::number(y + 1 - up) + "\"/>";
    }
    return svg + "</svg>";
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<CKanvelDoc> font;   // for its metrics
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
};

Fixture* Shared()
{
    static std::unique_ptr<Fixture> fixture = [] {
        auto f = std::make_unique<Fixture>();
        f->font = std::make_unique<CKanvelDoc>();
        if (!f->font->OnOpenDocument(QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf")))
            f->font.reset();
        return f;
    }();
    return fixture->font ? fixture.get() : nullptr;
}

template <typename Import>
void RunImport(benchmark::State& state, const QString& path, Import import)
{
    Fixture* f = Shared();
    if (!f) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    ImportFrame frame;
    KvDocumentFrame* previous = SetDocumentFrame(&frame);
    size_t points = 0;
    for (auto _ : state) {
        CCharData& chr = f->font->m_arrViewData.at(0).m_charData;
        state.PauseTiming();
        chr.m_arrPoints.clear();
        f->font->m_arrViewData.at(0).m_arrUndo.clear();
        f->font->m_arrViewData.at(0).m_nUndoPos = -1;
        state.ResumeTiming();
        if (!import(*f->font, path)) {
            state.SkipWithError("the import failed");
            break;
        }
        points = chr.m_arrPoints.size();
    }
    SetDocumentFrame(previous);
    state.counters["points"] = double(points);
}

void BM_ImportSvgRectangles(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("rects.svg", RectanglesSvg(int(state.range(0)))) : QString();
    RunImport(state, path, [](CKanvelDoc& doc, const QString& p) { return ImportSvgFile(doc, p, kTolerance, false); });
}

void BM_ImportSvgPathOf2000Cubics(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("cubics.svg", CubicPathSvg(2000)) : QString();
    RunImport(state, path, [](CKanvelDoc& doc, const QString& p) { return ImportSvgFile(doc, p, kTolerance, false); });
}

void BM_ImportSvgPathOf10000SpanningCubics(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("spanning.svg", SpanningCubicPathSvg(10000)) : QString();
    RunImport(state, path, [](CKanvelDoc& doc, const QString& p) { return ImportSvgFile(doc, p, kTolerance, false); });
}

void BM_ImportSvgPathOf2000LoopedCubics(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("loops.svg", LoopedCubicPathSvg(2000)) : QString();
    RunImport(state, path, [](CKanvelDoc& doc, const QString& p) { return ImportSvgFile(doc, p, kTolerance, false); });
}

void BM_ImportSvg10000ChainedLines(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("lines.svg", ChainedLinesSvg(10000)) : QString();
    RunImport(state, path, [](CKanvelDoc& doc, const QString& p) { return ImportSvgFile(doc, p, kTolerance, false); });
}

void BM_ImportEmfRectangles(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("rects.emf", emfdrawings::RectanglesEmf(int(state.range(0)))) : QString();
    RunImport(state, path,
              [](CKanvelDoc& doc, const QString& p) { return ConvertEnhMetafileToPoints(doc, p, kTolerance, false); });
}

void BM_ImportEmfRandomTriangles(benchmark::State& state)
{
    Fixture* f = Shared();
    const QString path = f ? f->Write("triangles.emf", emfdrawings::RandomTrianglesEmf(int(state.range(0)))) : QString();
    RunImport(state, path,
              [](CKanvelDoc& doc, const QString& p) { return ConvertEnhMetafileToPoints(doc, p, kTolerance, false); });
}

BENCHMARK(BM_ImportSvgRectangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSvgPathOf2000Cubics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSvgPathOf10000SpanningCubics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSvgPathOf2000LoopedCubics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSvg10000ChainedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportEmfRectangles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportEmfRandomTriangles)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, false, [] {});
}

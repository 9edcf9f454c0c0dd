// A full repaint of the edit view (every layer into the back buffer) for the glyph of
// IPAex Gothic with the most points, at 100 %, 400 % and fitted to the window, in a
// 1024 × 768 window. Goal: under 8 ms per repaint on one core.
//
// Hit testing under the pointer on the same glyph: one mouse move of the select tool
// without a button held (the point test, then the segment tests of the contours whose
// box holds the pointer), with the pointer swept over the glyph's points and the
// outline between them. Goal: under 1 ms per mouse move.
//
// The view is a widget, so this benchmark runs its own main with a GUI application on
// the offscreen platform (the shared benchmark main starts a core application only).

#include "benchmain.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");


struct Fixture {
    std::unique_ptr<CKanvelDoc> doc;
    std::unique_ptr<CKanvelView> view;
    uint16_t glyph = 0;
    size_t points = 0;
};

// The font opened once, with the glyph of most points in editing state 0 and a view
// on it; null when the font is not installed.
Fixture* Shared()
{
    static std::unique_ptr<Fixture> fixture = [] {
        std::unique_ptr<Fixture> f;
        if (!QFile::exists(kFontPath))
            return f;
        f = std::make_unique<Fixture>();
        f->doc = std::make_unique<CKanvelDoc>();
        CKanvelDoc& doc = *f->doc;
        if (!doc.OnOpenDocument(kFontPath))
            return std::unique_ptr<Fixture>();
        const BinaryReader file = doc.m_fontFile.Reader();
        std::vector<CGlyphPoint> points;
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            doc.ReadGlyphOfIndex(points, g, file);
            if (points.size() > f->points) {
                f->points = points.size();
                f->glyph = g;
            }
        }
        CCharData& chr = doc.m_arrViewData[0].m_charData;
        doc.ReadGlyphOfIndex(chr.m_arrPoints, f->glyph, file);
        chr.m_nGlyphIndex = f->glyph;
        chr.m_nCode = int32_t(doc.GetCodeOfGlyph(f->glyph));
        f->view = std::make_unique<CKanvelView>(doc, 0);
        f->view->resize(1024, 768);
        f->view->show();
        QApplication::processEvents();
        return f;
    }();
    return fixture.get();
}

void Repaint(benchmark::State& state, double zoom, bool fill)
{
    Fixture* f = Shared();
    if (!f) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    CKanvelView& view = *f->view;
    view.bDispFill = fill ? 1 : 0;
    view.ZoomToFitWindow();
    if (zoom > 0)
        view.ZoomAtPoint(zoom, true, 0, 0);
    for (auto _ : state) {
        view.RenderPicture();
        benchmark::DoNotOptimize(view.PictureBuffer().constBits());
    }
    state.counters["points"] = double(f->points);
    state.counters["zoom%"] = view.Zoom() * 100;
}

void BM_RepaintAt100(benchmark::State& state)
{
    Repaint(state, 1.0, false);
}
void BM_RepaintAt400(benchmark::State& state)
{
    Repaint(state, 4.0, false);
}
void BM_RepaintFitted(benchmark::State& state)
{
    Repaint(state, 0, false);
}
void BM_RepaintFittedFilled(benchmark::State& state)
{
    Repaint(state, 0, true);
}
// Pointer positions on and between the glyph's points, where the segment tests
// flatten curves (the expensive case), and some on empty canvas.
void HoverMoves(benchmark::State& state, double zoom)
{
    Fixture* f = Shared();
    if (!f) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    CKanvelView& view = *f->view;
    view.ZoomToFitWindow();
    if (zoom > 0)
        view.ZoomAtPoint(zoom, true, 0, 0);
    const auto& points = view.CurrentChar().m_arrPoints;
    std::vector<QPoint> positions;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint a = view.Mapping().FontToDevice(points[i].x, points[i].y);
        const QPoint b = view.Mapping().FontToDevice(points[i + 1].x, points[i + 1].y);
        positions.push_back(a);
        positions.push_back((a + b) / 2 + QPoint(1, 1));
        positions.push_back((a + b) / 2 + QPoint(0, 7));
    }
    size_t k = 0;
    for (auto _ : state) {
        view.OnMouseMove(positions[k], Qt::NoModifier);
        k = (k + 1) % positions.size();
    }
    state.counters["points"] = double(f->points);
    state.counters["zoom%"] = view.Zoom() * 100;
}

// What a press asks under the pointer before it knows the gesture: the point test,
// then the outline at 3 pixels and, for a double click, at 10 pixels.
void PressHitTests(benchmark::State& state, double zoom)
{
    Fixture* f = Shared();
    if (!f) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    CKanvelView& view = *f->view;
    view.ZoomToFitWindow();
    if (zoom > 0)
        view.ZoomAtPoint(zoom, true, 0, 0);
    const auto& points = view.CurrentChar().m_arrPoints;
    std::vector<QPoint> positions;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint a = view.Mapping().FontToLogical(points[i].x, points[i].y);
        const QPoint b = view.Mapping().FontToLogical(points[i + 1].x, points[i + 1].y);
        positions.push_back((a + b) / 2 + QPoint(1, 1));
        positions.push_back((a + b) / 2 + QPoint(0, 7));
    }
    size_t k = 0;
    for (auto _ : state) {
        const KvHitTester tester = view.HitTester();
        const QPoint pt = positions[k];
        benchmark::DoNotOptimize(tester.HitTestPoint(points, pt, 3, 3));
        benchmark::DoNotOptimize(tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pt));
        benchmark::DoNotOptimize(tester.HitTestOutlineSegment(points, kWideSegmentTolerance, pt));
        k = (k + 1) % positions.size();
    }
    state.counters["points"] = double(f->points);
    state.counters["zoom%"] = view.Zoom() * 100;
}

void BM_PressHitTestsFitted(benchmark::State& state)
{
    PressHitTests(state, 0);
}
void BM_PressHitTestsAt400(benchmark::State& state)
{
    PressHitTests(state, 4.0);
}
BENCHMARK(BM_PressHitTestsFitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressHitTestsAt400)->Unit(benchmark::kMicrosecond);

void BM_HoverFitted(benchmark::State& state)
{
    HoverMoves(state, 0);
}
void BM_HoverAt400(benchmark::State& state)
{
    HoverMoves(state, 4.0);
}
BENCHMARK(BM_HoverFitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverAt400)->Unit(benchmark::kMicrosecond);

// A repaint fitted to the window with 100,000 guides as a guide-line file may hold:
// half horizontal, half vertical, offsets over the whole 16-bit range (so many fall on
// one pixel), every fifth at an angle, every hundredth (or, with the argument 1,
// every one) showing its dimensions: spans that fall on the same pixels are measured
// once. With a second argument of 4 the view is at 400%, where few of them reach the
// picture and the others must cost next to nothing. Goal: under 16 ms per repaint
// with a hundredth measured.
// Repaints the view fitted to the window and placed by place, with count guides made
// by guideAt (even indices horizontal, odd ones vertical).
void RepaintWithGuides(benchmark::State& state, int count, const std::function<void(CKanvelView&)>& place,
                       const std::function<CGuideLine(int)>& guideAt)
{
    Fixture* f = Shared();
    if (!f) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    CKanvelView& view = *f->view;
    view.bDispFill = 0;
    view.ZoomToFitWindow();
    place(view);
    for (int i = 0; i < count; ++i)
        (i % 2 == 0 ? view.m_arrHorzGuides : view.m_arrVertGuides).push_back(guideAt(i));
    for (auto _ : state) {
        view.RenderPicture();
        benchmark::DoNotOptimize(view.PictureBuffer().constBits());
    }
    view.m_arrHorzGuides.clear();
    view.m_arrVertGuides.clear();
    state.counters["guides"] = count;
    state.counters["measured"] = view.GuideSpansMeasured();
    state.counters["zoom%"] = view.Zoom() * 100;
}

void BM_RepaintWith100000Guides(benchmark::State& state)
{
    const double angles[] = {0.0, 0.0, 0.0, 0.0, 12.5, 0.0, -30.0, 0.0, 0.0, 45.0};
    RepaintWithGuides(
        state, 100000,
        [&](CKanvelView& view) {
            if (state.range(1) > 0)
                view.ZoomAtPoint(double(state.range(1)), true, 0, 0);
        },
        [&](int i) {
            CGuideLine guide(int16_t(-32768 + (i * 37) % 65536), angles[i % 10]);
            guide.m_bShowDimensions = state.range(0) == 1 || i % 100 == 0 ? 1 : 0;
            return guide;
        });
}
BENCHMARK(BM_RepaintWith100000Guides)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond);

// A repaint with slanted guides showing their dimensions, their angles spread over
// the whole -45..45 degrees and their offsets over the 16-bit range, half of them
// horizontal, fitted to the window: the first argument is their count, 100,000 (more
// than a guide file may hold) or 10,000 (as many as one may), the second 1 to scroll
// the view by a page first, as a scroll repaints it. Guides whose measurement cannot
// reach the picture are passed over before they are measured; "measured" counts the
// others, each of which draws its dots and labels into the picture. Goal: under 100 ms
// per repaint with 10,000.
void BM_RepaintWithSlantedGuides(benchmark::State& state)
{
    const int count = int(state.range(0));
    RepaintWithGuides(
        state, count,
        [&](CKanvelView& view) {
            if (state.range(1) == 1)
                view.SetScrollPosition(view.Mapping().ScrollX() + 300, view.Mapping().ScrollY() + 200);
        },
        [&](int i) {
            // The angles of consecutive guides far apart, none of them flat.
            const double angle = -45.0 + double((i * 7919) % 9000 + 1) / 100.0;
            CGuideLine guide(int16_t(-32768 + (i * 37 * (100000 / count)) % 65536), angle);
            guide.m_bShowDimensions = 1;
            return guide;
        });
}
BENCHMARK(BM_RepaintWithSlantedGuides)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RepaintAt100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAt400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFittedFilled)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The shared view goes while the application still exists.
    return RunBenchmarks(argc, argv, true, [] {
        if (Fixture* f = Shared())
            f->view.reset();
    });
}

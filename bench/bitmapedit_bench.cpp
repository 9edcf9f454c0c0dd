// The image import window's drawing on large pictures: one mouse-move step of a brush
// stroke and of an ellipse drag on a 2048 x 2048 picture, each with the repaint of an
// 800 x 600 view that follows it, and a flood fill of a whole 4096 x 4096 picture.
// The budgets are a frame at 60 Hz (16 ms) for a drag step and 100 ms for the fill:
//
//   cmake --build <build> --target bench_bitmapedit_bench
//   <build>/bench/bench_bitmapedit_bench

#include "benchmain.h"
#include "bitmap/fontbitmapdoc.h"
#include "bitmap/fontbitmapview.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {


CDib WhiteBenchPicture(int size)
{
    CDib dib(size, size, 1);
    dib.ColorTable()[0] = {0, 0, 0, 0};
    dib.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    dib.Clear();
    return dib;
}

struct DrawFixture {
    CFontBitmapDoc doc;
    std::unique_ptr<CFontBitmapView> view;
    explicit DrawFixture(int size)
    {
        doc.Pictures().image = WhiteBenchPicture(size);
        doc.Pictures().undo.Reset(doc.Pictures().image);
        view = std::make_unique<CFontBitmapView>(doc);
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
    }
};

void BM_BrushDragStep2048(benchmark::State& state)
{
    DrawFixture f(2048);
    KvBitmapEditModel& editor = f.doc.Editor();
    editor.SetTool(KvBmpTool::Brush);
    editor.SetBrush(KvBrushKind::Rising, 10);
    editor.Press({100, 100}, {});
    int step = 0;
    for (auto _ : state) {
        ++step;
        editor.Drag({100 + (step % 400), 100 + (step % 300)}, {});
        f.view->viewport()->repaint();
    }
    editor.Release({100, 100}, {});
}

void BM_EllipseDragStep2048(benchmark::State& state)
{
    DrawFixture f(2048);
    KvBitmapEditModel& editor = f.doc.Editor();
    editor.SetTool(KvBmpTool::Ellipse);
    editor.SetFillStyle(KvShapeFill::OutlineOtherInside);
    editor.Press({50, 50}, {});
    int step = 0;
    for (auto _ : state) {
        ++step;
        editor.Drag({700 + step % 100, 500 + step % 80}, {});
        f.view->viewport()->repaint();
    }
    editor.Release({700, 500}, {});
}

void BM_FloodFill4096(benchmark::State& state)
{
    CDib picture = WhiteBenchPicture(4096);
    bool black = true;
    for (auto _ : state) {
        if (black)
            picture.FloodFillBlack(2000, 2000);
        else
            picture.FloodFillWhite(2000, 2000);
        black = !black;
    }
}

BENCHMARK(BM_BrushDragStep2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseDragStep2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill4096)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}

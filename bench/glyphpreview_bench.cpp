// Repainting a kind-2 preview frame of 500 characters at 72 points on IPAex Mincho,
// the frame large enough to show them all (the rubber band of a drag repaints it on
// every mouse move): lay out and draw into a back buffer, faces, advances and
// outlines already read. Goal: under 16 ms. On a loaded machine compare the CPU
// column: the wall time then counts waiting for a core.

#include "benchmain.h"
#include "chartable/glyphpreviewfaces.h"
#include "chartable/glyphpreviewwaku.h"
#include "ipafonts.h"
#include "platform/installedfonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCharCount = 500;

void BM_RepaintKindTwoFrame(benchmark::State& state)
{
    if (!QFile::exists(ipafonts::kIpaexMincho)) {
        state.SkipWithError("IPAex Mincho is not installed");
        return;
    }
    KvPreviewFaces faces;
    const QString face = QStringLiteral("IPAexMincho");
    faces.SetFaceFile(face, KvFontFaceRef{ipafonts::kIpaexMincho, 0});
    KvPreviewFrames frames;
    auto frame = std::make_unique<CPreview1SizeMultiCodeWaku>();
    frame->m_faceName = face;
    frame->m_bFixed = true;
    frame->m_pointSize = 72;
    // 25 characters of 96 pixels a line, 20 lines of 127.
    frame->SetRect(QRect(0, 0, 2 * 4 + 25 * 96, 2 * 4 + 20 * 127));
    for (int i = 0; i < kCharCount; ++i)
        frame->m_chars.push_back({uint32_t(0x4E00 + i * 7), 0, 0});   // kanji of many strokes and few
    frames.push_back(std::move(frame));
    QImage image(frames[0]->m_width + 16, frames[0]->m_height + 16, QImage::Format_ARGB32_Premultiplied);
    size_t drawn = 0;
    {
        QPainter painter(&image);
        DrawPreviewFrames(painter, image.rect(), frames, faces);   // reads faces and outlines once
    }
    for (auto _ : state) {
        QPainter painter(&image);
        DrawPreviewFrames(painter, image.rect(), frames, faces);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    drawn = faces.Layout(*frames[0]).chars.size();
    state.counters["characters drawn"] = double(drawn);
}

BENCHMARK(BM_RepaintKindTwoFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}

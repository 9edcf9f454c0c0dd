// The batch copy of a whole large CJK font (ipaexg.ttf, em 2048, 7,582 characters
// of code page 932 and their vertical forms, about 15,000 glyphs) into a new em-1024
// font built on the program's template: read, every glyph rescaled and stored, the
// font laid out once and written through the safe save. The target is under 2 s on
// one core, and the copy must not slow down as the destination fills: the counter
// last_over_first (the time of the last thousand glyphs over the first thousand's)
// stays at or below 1.5 over glyphs of like size (the unified ideographs).

#include "document/batchcopy.h"
#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "platform/host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

using Clock = std::chrono::steady_clock;

// Notes when the first and the last thousand glyphs begin and end.
class TimingUi final : public KvBatchCopyUi {
public:
    int total = 0;   // glyphs of a whole copy, from the first run
    // The copy's start, when glyph 1000 and glyph total - 1000 are reached, and when
    // the last glyph is (the progress reports each code, glyph or not).
    Clock::time_point begin, firstThousand, lastThousand, end;
    void BeginCopy() override { begin = Clock::now(); }
    void EndCopy() override {}
    void Progress(uint32_t, int) override
    {
        const int copied = LastBatchCopyStats().copied;
        if (copied >= 1000 && firstThousand == Clock::time_point{})
            firstThousand = Clock::now();
        if (total > 2000 && copied >= total - 1000 && lastThousand == Clock::time_point{})
            lastThousand = Clock::now();
        if (total > 0 && copied >= total && end == Clock::time_point{})
            end = Clock::now();
    }
    void Reset() { begin = firstThousand = lastThousand = end = {}; }
};

// Answers every message silently.
class QuietHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

// The unified ideographs the source maps, as list rows (see BM_BatchCopyIdeographs).
std::vector<KvCopyRow> IdeographRows()
{
    static std::vector<KvCopyRow> rows;
    if (rows.empty()) {
        CKanvelDoc source;
        QFile f(kFontPath);
        if (!f.open(QIODevice::ReadOnly))
            return rows;
        const QByteArray bytes = f.readAll();
        if (!source.ReadFontFileForBatch(LargeByteBuffer::CopyOf(std::span(
                                             reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))),
                                         kFontPath))
            return rows;
        for (uint32_t code = 0x4E00; code <= 0x9FFF; ++code) {
            if (source.HasGlyphForCode(code, 0, kCodeTypeUnicode))
                rows.push_back(KvCopyRow{code, 0, code, 0, true, true});
        }
        // The first characters once more at the end: the last thousand glyphs are
        // then the first thousand again (each ideograph gives its horizontal and its
        // vertical glyph), copied into a destination that is full by then.
        const std::vector<KvCopyRow> head(rows.begin(), rows.begin() + std::min<ptrdiff_t>(500, ptrdiff_t(rows.size())));
        rows.insert(rows.end(), head.begin(), head.end());
    }
    return rows;
}

// One copy of the font, or of its unified ideographs alone (range set), into a new
// em-1024 font, as often as the benchmark asks.
void RunCopies(benchmark::State& state, bool ideographsOnly)
{
    if (!QFile::exists(kFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    SetProgramFolderForTemplates(QCoreApplication::applicationDirPath() + QStringLiteral("/../"));
    QuietHost host;
    KvHost* previous = SetCurrentHost(&host);
    QTemporaryDir dir;
    TimingUi ui;
    double ratio = 0;
    for (auto _ : state) {
        QFile::remove(dir.filePath(QStringLiteral("copy.ttf")));
        KvBatchCopySettings s;
        s.sourcePath = kFontPath;
        s.destinationPath = dir.filePath(QStringLiteral("copy.ttf"));
        s.unitsPerEm = 1024;
        if (ideographsOnly) {
            // As a list of the ideographs the source has, so that the pace is that of
            // the glyphs and not of the codes passed over between them.
            s.useList = true;
            s.rows = IdeographRows();
        }
        ui.Reset();
        if (RunBatchCopy(s, ui) != KvBatchCopyOutcome::Written) {
            state.SkipWithError("the copy failed");
            break;
        }
        if (ui.total == 0) {
            ui.total = LastBatchCopyStats().copied;
        } else if (ui.firstThousand != Clock::time_point{} && ui.lastThousand != Clock::time_point{}
                   && ui.end != Clock::time_point{}) {
            const double first = std::chrono::duration<double>(ui.firstThousand - ui.begin).count();
            const double last = std::chrono::duration<double>(ui.end - ui.lastThousand).count();
            ratio = first > 0 ? last / first : 0;
        }
    }
    state.counters["glyphs"] = ui.total;
    state.counters["last_over_first"] = ratio;
    SetCurrentHost(previous);
    SetProgramFolderForTemplates(QString());
}

// The whole font: the time of the copy (target < 2 s on one core).
void BM_BatchCopyWholeFont(benchmark::State& state)
{
    RunCopies(state, false);
}
BENCHMARK(BM_BatchCopyWholeFont)->Unit(benchmark::kMillisecond)->Iterations(4);

// The unified ideographs U+4E00..U+9FFF alone, with the first 500 once more at the
// end: last_over_first compares the same glyphs copied first and last, so it shows
// whether the copy slows down as the destination fills (target <= 1.5). Over the
// whole font in code order it compares Latin letters with kanji of many strokes.
void BM_BatchCopyIdeographs(benchmark::State& state)
{
    RunCopies(state, true);
}
BENCHMARK(BM_BatchCopyIdeographs)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

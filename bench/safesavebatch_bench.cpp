// An export of many small files, as `glyphtool bitmaps` writes one PBM file per
// embedded bitmap (WenQuanYi Zen Hei Sharp: 140,116 of them): each written aside and
// renamed either as a single save (`BM_SingleSaves`: the file flushed to the disk
// before its rename and its folder after it) or as one file of a batch
// (`BM_Batch`: the flush made once, for all of them, at the end). The goal: a batch
// costs what writing the files costs, its time growing with the files and not with
// the disk's round trips. Wall time counts here, not CPU time: the single saves spend
// theirs waiting for the disk. Argument: the number of files; the folder is written
// afresh each time. `glyphtool bitmaps --member 2 wqy-zenhei.ttc OUTDIR` is the
// whole-process measure (see README.md).

#include "platform/safesavefile.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A PBM of a 16-pixel box, as the bitmaps export writes.
QByteArray Pbm(int i)
{
    QByteArray bytes("P4\n16 16\n");
    for (int row = 0; row < 16; ++row) {
        bytes += char((i >> (row % 8)) + row);
        bytes += char(i + row);
    }
    return bytes;
}

template <typename Write>
void RunExport(benchmark::State& state, Write&& write)
{
    const int files = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kvbatchbench-XXXXXX"));
        state.ResumeTiming();
        if (!write(folder.path(), files)) {
            state.SkipWithError("a file could not be written");
            break;
        }
        state.PauseTiming();
        folder.remove();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_SingleSaves(benchmark::State& state)
{
    RunExport(state, [](const QString& folder, int files) {
        try {
            for (int i = 0; i < files; ++i) {
                const QByteArray bytes = Pbm(i);
                SafeSaveFile out(folder + QStringLiteral("/16-%1.pbm").arg(i));
                out.Write(bytes.constData(), size_t(bytes.size()));
                out.Commit();
            }
        } catch (const FileException&) {
            return false;
        }
        return true;
    });
}
BENCHMARK(BM_SingleSaves)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Batch(benchmark::State& state)
{
    RunExport(state, [](const QString& folder, int files) {
        try {
            SafeSaveBatch batch;
            for (int i = 0; i < files; ++i) {
                const QByteArray bytes = Pbm(i);
                batch.WriteFile(folder + QStringLiteral("/16-%1.pbm").arg(i), bytes.constData(), size_t(bytes.size()));
            }
            batch.Finish();
        } catch (const FileException&) {
            return false;
        }
        return true;
    });
}
BENCHMARK(BM_Batch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

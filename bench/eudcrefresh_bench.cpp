// What a save of a linked gaiji file, and a new link beside 3,000 others, keep the
// caller waiting for, beside the font-cache refresh that follows them in the
// background: each linked file is in a folder of its own, so a save rescans its own
// folder (`fc-cache -f` on it) and a new link the list of folders and its own (the
// others' caches stay valid). The 3,000 linked files are copies of one small gaiji
// font.

#include "platform/eudclinks.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kLinks = 3000;

struct LinkedFolder {
    QTemporaryDir files;
    QTemporaryDir cache;
    QString extra;
    bool ok = false;

    LinkedFolder()
    {
        // fc-cache writes here, not into the user's own cache.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QString font = files.path() + QStringLiteral("/font.tte");
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KANVEL_SOURCE_DIR "/tests/platform/eudc_fonts.py"),
                                                         QStringLiteral("gaiji"), font, QStringLiteral("Gaiji")});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return;
        std::vector<KvEudcLink> links;
        for (int i = 0; i < kLinks; ++i) {
            const QString copy = files.path() + QStringLiteral("/gaiji%1.tte").arg(i);
            if (!QFile::copy(font, copy))
                return;
            links.push_back(KvEudcLink{QStringLiteral("Face %1").arg(i), copy});
        }
        extra = files.path() + QStringLiteral("/extra.tte");
        if (!QFile::copy(font, extra))
            return;
        ok = !WriteEudcLinks(links).failed;
        WaitForEudcCacheRefresh();
    }
};

LinkedFolder& Folder()
{
    static LinkedFolder folder;
    return folder;
}

// A save of one linked file, as far as the cache can tell: the file's change time moves.
void SaveOneLinkedFile()
{
    const QByteArray file = QFile::encodeName(Folder().files.path() + QStringLiteral("/gaiji0.tte"));
    ::utimensat(AT_FDCWD, file.constData(), nullptr, 0);
}

bool Ready(benchmark::State& state)
{
    if (!Folder().ok)
        state.SkipWithError("the linked files could not be made");
    return Folder().ok;
}

// A save of one linked file: with argument 0 what the save waits for after writing the
// file (the cache refresh asked for), with 1 until the refresh behind it has run.
void BM_SaveRefresh(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool behind = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        SaveOneLinkedFile();
        state.ResumeTiming();
        RefreshEudcLinkCache();
        if (!behind)
            state.PauseTiming();
        WaitForEudcCacheRefresh();
        if (!behind)
            state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One link more beside the 3,000, then taken away again (untimed): with argument 0
// what the caller waits for, with 1 until other programs see it.
void BM_AddOneLink(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool behind = state.range(0) != 0;
    const QString face = QStringLiteral("Extra Face");
    for (auto _ : state) {
        WriteEudcLinks({{face, Folder().extra}});
        if (!behind)
            state.PauseTiming();
        WaitForEudcCacheRefresh();
        if (behind)
            state.PauseTiming();
        WriteEudcLinks({{face, QString()}});
        WaitForEudcCacheRefresh();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOneLink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

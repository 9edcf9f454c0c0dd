// The middle-weight font of IPAex Gothic (em 2048, 7,582 characters of code page 932
// and their vertical forms) and an emboldened copy of it made with fontTools, at
// rate 50: both fonts read, every glyph interpolated, the font laid out once and
// written through the safe save. The target is under 3 s on one core. The second
// benchmark measures how long a Cancel takes to end the build: from the moment the
// abort state is set to the return, the target is under 100 ms.

#include "document/middlefont.h"
#include "document/templatefonts.h"
#include "platform/host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QString kMiddleFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

using MiddleClock = std::chrono::steady_clock;

class MiddleQuietHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

// Cancels at the pump given and notes when.
class CancellingUi final : public KvMiddleFontUi {
public:
    int cancelAtPump = -1;
    int pumps = 0;
    MiddleClock::time_point cancelled;
    bool Pump() override
    {
        if (++pumps == cancelAtPump)
            cancelled = MiddleClock::now();
        return true;
    }
    int AbortState() const override { return cancelAtPump >= 0 && pumps >= cancelAtPump ? 1 : 0; }
};

// Font 1 beside its log in a folder of its own, and the bold copy; empty on failure.
bool PrepareMiddleFonts(QTemporaryDir& dir, QString& font1, QString& font2)
{
    font1 = dir.filePath(QStringLiteral("ipaexg.ttf"));
    font2 = dir.filePath(QStringLiteral("bold.ttf"));
    if (!QFile::copy(kMiddleFontPath, font1))
        return false;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KANVEL_SOURCE_DIR "/tests/document/middlefont_check.py"), QStringLiteral("make"), font1,
             font2});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

void BM_MiddleFontWhole(benchmark::State& state)
{
    if (!QFile::exists(kMiddleFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    SetProgramFolderForTemplates(QCoreApplication::applicationDirPath() + QStringLiteral("/../"));
    MiddleQuietHost host;
    KvHost* previous = SetCurrentHost(&host);
    QTemporaryDir dir;
    QString font1, font2;
    if (!PrepareMiddleFonts(dir, font1, font2)) {
        state.SkipWithError("the bold copy could not be made (python3-fonttools)");
        SetCurrentHost(previous);
        return;
    }
    for (auto _ : state) {
        KvMiddleFontSettings s;
        s.font1Path = font1;
        s.font2Path = font2;
        s.outputPath = dir.filePath(QStringLiteral("out.ttf"));
        s.rate = 50;
        KvMiddleFontUi ui;
        const KvMiddleFontOutcome outcome = RunMiddleFont(s, ui);
        if (outcome != KvMiddleFontOutcome::Written && outcome != KvMiddleFontOutcome::WrittenWithErrors) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    state.counters["glyphs"] = LastMiddleFontStats().built;
    SetCurrentHost(previous);
}
BENCHMARK(BM_MiddleFontWhole)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_MiddleFontCancel(benchmark::State& state)
{
    if (!QFile::exists(kMiddleFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    SetProgramFolderForTemplates(QCoreApplication::applicationDirPath() + QStringLiteral("/../"));
    MiddleQuietHost host;
    KvHost* previous = SetCurrentHost(&host);
    QTemporaryDir dir;
    QString font1, font2;
    if (!PrepareMiddleFonts(dir, font1, font2)) {
        state.SkipWithError("the bold copy could not be made (python3-fonttools)");
        SetCurrentHost(previous);
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        KvMiddleFontSettings s;
        s.font1Path = font1;
        s.font2Path = font2;
        s.outputPath = dir.filePath(QStringLiteral("out.ttf"));
        CancellingUi ui;
        ui.cancelAtPump = 300;   // well inside the ideographs
        RunMiddleFont(s, ui);
        const auto end = MiddleClock::now();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(end - ui.cancelled).count());
    }
    state.counters["cancel_ms"] = worst;
    SetCurrentHost(previous);
}
BENCHMARK(BM_MiddleFontCancel)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

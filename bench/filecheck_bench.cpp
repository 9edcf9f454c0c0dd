// The file check of a large CJK font (ipaexg.ttf, 12,239 glyphs with their vertical
// forms and variation sequences): the whole command without its dialog, from reading
// the file to the last report line. A user waits for it with the progress dialog up;
// it should stay well under a second. `glyphtool check FONT REPORT` runs the same code
// from outside.

#include "document/kanveldoc.h"
#include "platform/host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The check's closing message, answered without a word.
class SilentHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

void BM_FileCheckIpaexGothic(benchmark::State& state)
{
    if (!QFile::exists(kFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    auto doc = std::make_unique<CKanvelDoc>();
    if (!doc->OnOpenDocument(kFontPath)) {
        state.SkipWithError("ipaexg.ttf was not opened");
        return;
    }
    SilentHost host;
    KvHost* previousHost = SetCurrentHost(&host);
    QTemporaryDir folder;
    const QString report = folder.path() + QStringLiteral("/report.txt");
    for (auto _ : state) {
        const CKanvelDoc::FileCheckOutcome outcome = doc->RunFileCheck(report);
        if (outcome != CKanvelDoc::FileCheckOutcome::passed) {
            state.SkipWithError("the check did not pass");
            break;
        }
    }
    state.counters["report_bytes"] = double(QFile(report).size());
    SetCurrentHost(previousHost);
}
BENCHMARK(BM_FileCheckIpaexGothic)->Unit(benchmark::kMillisecond);

} // namespace

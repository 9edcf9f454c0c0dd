/*
 * The settings folders are redirected first, the application is created next, and a host that
 * answers each message box with OK is made current before Google Benchmark reads the command line.
 * That host stays current until the benchmarks and atEnd are done.
 */
#include "benchmain.h"

#include "framework/windowsfaces.h"
#include "platform/host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class QuietHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

} // namespace

int RunBenchmarks(int argc, char** argv, bool widgets, const std::function<void()>& atEnd)
{
    QTemporaryDir home;
    // This comes before the application exists, so that later lookups of the XDG folders find the
    // temporary one.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    std::unique_ptr<QCoreApplication> app;
    if (widgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        SubstituteWindowsFaces();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QuietHost host;
    SetCurrentHost(&host);
    benchmark::Initialize(&argc, argv);
    int result = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        result = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // Also reached when an unknown argument has already set the result to 1.
    if (atEnd)
        atEnd();
    // The host is a local, so the global pointer must let go of it before the return.
    SetCurrentHost(nullptr);
    return result;
}

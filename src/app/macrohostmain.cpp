// The macro host: one macro run in a process of its own (see automation/macroprocess.h).
// The program starts it with its end of a socket as fd 3 and its own process id; the
// host waits for the run, runs it in the script engine of its language, passing every
// member call to the program, and reports how it ended. SIGUSR1 is the user's stop.

#include "automation/jscriptengine.h"
#include "automation/macrowire.h"
#include "automation/vbscriptengine.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

void OnStop(int)
{
    g_stop = true;
}

[[noreturn]] void OutOfMemory()
{
    ::_exit(kvwire::kHostExitOutOfMemory);
}

void OnTerminate()
{
    // An allocation that failed and that nothing caught is the memory limit's doing.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            OutOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

// How much the host may take beyond what it has once its libraries are loaded: the
// size the program's memory watch allowed a macro before macros had a process of
// their own (the engine's own watch ends a run at the same growth with error 7; the
// limit catches what grows faster than the watch looks). The sanitizer's shadow and
// quarantine do not fit a limit of the address space's data: it runs without.
#if !defined(__SANITIZE_ADDRESS__)
constexpr rlim_t kHostDataGrowth = rlim_t(640 + 256) << 20;

rlim_t DataBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) << 10;
    }
    return 0;
}
#endif

void LimitMemory()
{
#if !defined(__SANITIZE_ADDRESS__)
    const rlim_t now = DataBytes();
    if (now == 0)
        return;
    rlimit limit{};
    limit.rlim_cur = now + kHostDataGrowth;
    limit.rlim_max = limit.rlim_cur;
    ::setrlimit(RLIMIT_DATA, &limit);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], kvwire::kHostArgument) != 0)
        return 2;
    // The host goes with the program that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(std::atoll(argv[2])))
        return 0;
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    stop.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &stop, nullptr);
    // The program starts the host with the stop held (it may come before this).
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGUSR1);
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
    std::set_new_handler(OutOfMemory);
    std::set_terminate(OnTerminate);

    // No display: the host shows nothing itself.
    QCoreApplication app(argc, argv);
    kvwire::HostChannel channel(kvwire::kHostSocketFd);
    KvScriptLanguage language = KvScriptLanguage::JScript;
    KvScriptRun run;
    // A warm host waits here, its engine's first start paid; the limit is set before
    // the macro's text arrives.
    WarmJScriptEngine();
    LimitMemory();
    if (!channel.ReadRun(language, run))
        return 0;
    run.stopRequested = [] { return g_stop.load(); };
    run.messageBox = [&channel](const QString& prompt) { channel.MessageBox(prompt); };
    run.callsOnAnyThread = true;

    std::unique_ptr<KvScriptEngine> engine =
        language == KvScriptLanguage::VBScript ? MakeVBScriptEngine() : MakeJScriptEngine();
    KvScriptError error;
    if (!engine) {
        channel.SendDone(kvwire::Ending::NoEngine, error);
        ::_exit(0);
    }
    const bool ok = engine->Run(run, error);
    channel.SendDone(ok ? kvwire::Ending::Succeeded : kvwire::Ending::Failed, error);
    // Nothing of the run is worth tearing down: the program ends the host.
    ::_exit(0);
}

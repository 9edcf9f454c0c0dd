#include "automation/jscriptengine.h"

#include "automation/jscript/bulkguard.h"
#include "automation/jscript/jsbridge.h"

#include "framework/pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <mutex>
#include <new>

#include <unistd.h>

namespace {

inline constexpr char kMacroFileName[] = "macro";

// What a run that wanted more memory than it may have is told, from the watch or from
// a built-in that refused a call.
const QString kOutOfMemoryText = QStringLiteral("メモリが足りません。");

// Builds the script's view of an object: a proxy that asks the bridge for members.
constexpr char kPrelude[] = R"JS(
(function (bridge) {
    function raise(r) {
        var e = new Error(r.description);
        e.number = r.number;
        e.description = r.description;
        throw e;
    }
    function outgoing(v) {
        if (v !== null && typeof v === 'object' && v.__kvHandle !== undefined)
            return { __kvObject: v.__kvHandle };
        return v;
    }
    function incoming(v) {
        if (v !== null && typeof v === 'object' && v.__kvObject !== undefined)
            return v.__kvObject < 0 ? null : makeObject(v.__kvObject);
        return v;
    }
    function invoke(id, name, kind, args) {
        var r = bridge.invoke(id, name, kind, args);
        if (r.error)
            raise(r);
        return incoming(r.value);
    }
    // One proxy per object (the bridge gives an object the same handle each time), so
    // that a member giving an object the script already has gives that very one.
    var made = [];
    function makeObject(id) {
        if (made[id] !== undefined)
            return made[id];
        var defaultValue = function () { return invoke(id, 'Name', 1, []); };
        return made[id] = new Proxy({}, {
            get: function (target, name) {
                if (name === '__kvHandle')
                    return id;
                if (typeof name === 'symbol')
                    return name === Symbol.toPrimitive ? defaultValue : undefined;
                if (name === 'toString' || name === 'valueOf')
                    return defaultValue;
                var kind = bridge.kind(id, name);
                // An unknown name raises when it is used: the engine turns an error
                // thrown here into a value when the name is being called.
                if (kind === 0)
                    return function () { return invoke(id, name, 2, []); };
                if (kind === 2) {
                    return function () {
                        var args = [];
                        for (var i = 0; i < arguments.length; ++i)
                            args.push(outgoing(arguments[i]));
                        return invoke(id, name, 2, args);
                    };
                }
                return invoke(id, name, 1, []);
            },
            set: function (target, name, value) {
                invoke(id, String(name), 3, [outgoing(value)]);
                return true;
            },
            has: function (target, name) { return bridge.kind(id, String(name)) !== 0; }
        });
    }
    return makeObject;
})
)JS";

// A few objects kept alive across the first megabyte of the engine's heap. Its
// collector hands a 64 KB chunk of the heap back to the system as soon as a
// collection finds it empty, and takes a fresh one for the next allocations: a loop
// that makes temporaries (a string built and dropped every pass) emptied and fetched
// again a dozen chunks at every collection, each time a madvise, an mprotect and the
// chunk's pages faulted in afresh, which cost more than the loop's own work. A live
// object in each of those chunks keeps them: the collections reuse their free room
// instead. Each kept object is followed by a dropped 32 KB array, so that they lie
// half a chunk apart, and each chunk's free room stays in large blocks. The objects
// are the host's, never reachable from the macro. (A macro whose data outgrows the
// megabyte still empties and refetches chunks beyond it.)
constexpr char kHeapReserve[] = R"JS(
(function () {
    var kept = [];
    for (var i = 0; i < 32; ++i) {
        kept.push({});
        var dropped = new Array(4000).fill(0);
    }
    return kept;
})()
)JS";

// The macro's line where an error arose: the innermost frame of the macro's own text.
int MacroLineOfError(const QJSValue& error)
{
    const QStringList frames = error.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
    static const QRegularExpression frame(QStringLiteral("@(?:file:)?%1:(\\d+)$").arg(QLatin1String(kMacroFileName)));
    for (const QString& line : frames) {
        const QRegularExpressionMatch match = frame.match(line);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    if (error.property(QStringLiteral("fileName")).toString().endsWith(QLatin1String(kMacroFileName)))
        return error.property(QStringLiteral("lineNumber")).toInt();
    return 0;
}

void FillError(const QJSValue& value, KvScriptError& error)
{
    error.line = MacroLineOfError(value);
    const QJSValue description = value.property(QStringLiteral("description"));
    error.description = description.isString() ? description.toString() : value.property(QStringLiteral("message")).toString();
    if (error.description.isEmpty())
        error.description = value.toString();
    const QJSValue number = value.property(QStringLiteral("number"));
    error.number = number.isNumber() ? number.toInt() : 0;
    // The engine words an error of its own with a value's text ("Property 'flat' of
    // object ... is not a function"); where that text was refused for being beyond the
    // bound, its message carries the refusal, and the call ends as refused.
    if (!number.isNumber() && error.description.contains(QStringLiteral("Error: ") + kOutOfMemoryText)) {
        error.number = kScriptOutOfMemory;
        error.description = kOutOfMemoryText;
    }
}

// Why the watch ended a run: the user's stop, or the macro's memory.
enum class EndedBy { none, stop, memory };

// How much the process may grow while a macro runs before the macro is ended: the
// engine's own heap has no bound, and an allocation it cannot get crashes the process.
// A macro of a font editor needs a small part of it (a walk of every built-in over
// texts of 2^27 characters grows it by some 420 MB); a runaway one (a string doubled
// in a loop) is ended sooner the lower it is, as each step first touches as much fresh
// memory as the steps before: 640 MiB ends the doubling before the step that would
// make a gigabyte. Under AddressSanitizer the process also keeps freed blocks aside
// (256 MiB) and a shadow of an eighth of what it uses: the watch allows for them.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kSanitizerAllowance = qint64(384) << 20;
#else
constexpr qint64 kSanitizerAllowance = 0;
#endif
constexpr qint64 kMacroMemoryGrowthBytes = (qint64(640) << 20) + kSanitizerAllowance;
// How often the watch looks at the stop flag and the memory, and at most how long
// the waiting events wait.
constexpr int kWatchIntervalMs = 10;
// How often the command states are brought up to date while a macro runs.
constexpr qint64 kUpdatePassMs = 50;

// The process's resident size, from the kernel's count of its pages.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * qint64(sysconf(_SC_PAGESIZE)) : 0;
}

// What the macro's thread and the user-interface thread share during one run.
struct RunShared {
    std::mutex mutex;
    QJSEngine* engine = nullptr;          // guarded by mutex: set while the engine lives
    std::atomic<bool> finished{false};
    std::atomic<EndedBy> endedBy{EndedBy::none};

    void Interrupt(EndedBy why)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!engine)
            return;
        EndedBy none = EndedBy::none;
        endedBy.compare_exchange_strong(none, why);
        engine->setInterrupted(true);
    }
};

class KvJScriptEngine final : public KvScriptEngine {
public:
    // The macro runs on a thread of its own, so that an endless loop that never calls
    // the program neither freezes the window nor keeps マクロの中止 from being chosen:
    // this thread handles the events meanwhile and runs the macro's calls into the
    // program when they arrive, and the stop or too much memory interrupts the engine.
    bool Run(const KvScriptRun& run, KvScriptError& error) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return RunHere(run, error, nullptr, nullptr);

        RunShared shared;
        bool ok = false;
        std::vector<KvAutoObjectPtr> objects;   // released here, where they were made
        std::unique_ptr<QThread> worker(QThread::create([&] {
            ok = RunHere(run, error, &shared, &objects);
            shared.finished = true;
            QCoreApplication::instance()->thread()->eventDispatcher()->wakeUp();
        }));
        worker->setStackSize(kMacroThreadStack);
        worker->start();

        const qint64 baseline = ResidentBytes();
        QElapsedTimer sinceUpdate;
        sinceUpdate.start();
        QElapsedTimer sinceStop;
        QTimer tick;   // wakes the wait below to look at the flags
        tick.start(kWatchIntervalMs);
        while (!shared.finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (shared.finished)
                break;
            bool quitting = false;
            if (sinceUpdate.elapsed() >= kUpdatePassMs) {
                quitting = !PeekAndPump();
                sinceUpdate.restart();
            }
            if (quitting || (run.stopRequested && run.stopRequested())) {
                if (!sinceStop.isValid())
                    sinceStop.start();
                if (quitting || sinceStop.elapsed() >= kScriptStopGraceMs)
                    shared.Interrupt(EndedBy::stop);
            }
            if (baseline > 0 && ResidentBytes() - baseline > kMacroMemoryGrowthBytes)
                shared.Interrupt(EndedBy::memory);
        }
        worker->wait();
        return ok;
    }

private:
    static constexpr uint kMacroThreadStack = 16u << 20;

    // One run on the calling thread. With shared set, that thread is not the user
    // interface's: the engine is published for the watch, and the objects the run
    // handled are handed out to be released by the caller.
    static bool RunHere(const KvScriptRun& run, KvScriptError& error, RunShared* shared,
                        std::vector<KvAutoObjectPtr>* objects)
    {
        try {
            QJSEngine engine;
            KvJsBridge bridge(engine, run);
            struct Publish {
                RunShared* shared;
                Publish(RunShared* s, QJSEngine* e) : shared(s) { Set(e); }
                ~Publish() { Set(nullptr); }
                void Set(QJSEngine* e)
                {
                    if (shared) {
                        std::lock_guard<std::mutex> lock(shared->mutex);
                        shared->engine = e;
                    }
                }
            } publish(shared, &engine);
            struct HandOver {
                KvJsBridge& bridge;
                std::vector<KvAutoObjectPtr>* objects;
                ~HandOver()
                {
                    if (objects)
                        *objects = bridge.TakeObjects();
                }
            } handOver{bridge, objects};
            const std::atomic<EndedBy>* why = shared ? &shared->endedBy : nullptr;
            QJSEngine::setObjectOwnership(&bridge, QJSEngine::CppOwnership);
            // Made first, so that it lies in the heap the macro's objects will use.
            const QJSValue reserve = engine.evaluate(QString::fromLatin1(kHeapReserve), QStringLiteral("kvreserve"));
            QJSValue makeObject = engine.evaluate(QString::fromLatin1(kPrelude), QStringLiteral("kvprelude"))
                                      .call({engine.newQObject(&bridge)});
            // No macro runs without the bounds on the built-ins.
            QString unguarded;
            if (!InstallBulkGuards(engine, kScriptOutOfMemory, kOutOfMemoryText, &unguarded)) {
                error.description = unguarded;
                return false;
            }
            if (run.application) {
                const int id = bridge.Register(run.application);
                engine.globalObject().setProperty(run.objectName, makeObject.call({QJSValue(id)}));
            }
            QJSValue loaded = engine.evaluate(run.text, QLatin1String(kMacroFileName), 1);
            if (Failed(engine, loaded, why, error))
                return false;
            QJSValue entry = engine.globalObject().property(run.entry);
            if (!entry.isCallable()) {
                error.entryMissing = true;
                return false;
            }
            QJSValue result = entry.call();
            return !Failed(engine, result, why, error);
        } catch (const std::bad_alloc&) {
            // The memory the run may have (its process's limit) is spent.
            error = KvScriptError{};
            error.number = kScriptOutOfMemory;
            error.description = kOutOfMemoryText;
            return false;
        } catch (...) {
            error.description = QStringLiteral("マクロの内容が間違っています。");
            return false;
        }
    }

    static bool Failed(QJSEngine& engine, const QJSValue& value, const std::atomic<EndedBy>* why,
                       KvScriptError& error)
    {
        if (engine.isInterrupted()) {
            error.line = 0;
            if (why && *why == EndedBy::memory) {
                error.number = kScriptOutOfMemory;
                error.description = kOutOfMemoryText;
            } else {
                error.number = kScriptStoppedByUser;
                error.description = QStringLiteral("ユーザにより中止されました。");
            }
            return true;
        }
        if (!value.isError())
            return false;
        FillError(value, error);
        return true;
    }
};

} // namespace

void WarmJScriptEngine()
{
    QJSEngine engine;
    engine.evaluate(QString::fromLatin1(kHeapReserve), QStringLiteral("kvreserve"));
    InstallBulkGuards(engine, kScriptOutOfMemory, kOutOfMemoryText, nullptr);
}

std::unique_ptr<KvScriptEngine> MakeJScriptEngine()
{
    return std::make_unique<KvJScriptEngine>();
}

// The entry point of the engine's module, which the program loads with the first
// JScript macro (the program's own MakeJScriptEngine loads it; calling that from here
// would call the loader again).
extern "C" KvScriptEngine* KvCreateJScriptEngine()
{
    return new KvJScriptEngine();
}


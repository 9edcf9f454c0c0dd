#include "automation/macroprocess.h"

#include "automation/macrowire.h"
#include "framework/pump.h"
#include "platform/host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A started host: its process and the program's end of its socket.
class HostProcess {
public:
    static std::unique_ptr<HostProcess> Start()
    {
        const QByteArray program = QFile::encodeName(MacroHostProgram());
        if (program.isEmpty())
            return nullptr;
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        // The host's end goes to a number above the one it is given as, so that the
        // copy onto that number always happens (and clears close-on-exec).
        const int child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kvwire::kHostSocketFd + 1);
        ::close(ends[1]);
        if (child < 0) {
            ::close(ends[0]);
            return nullptr;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, child, kvwire::kHostSocketFd);
        const QByteArray parent = QByteArray::number(qint64(::getpid()));
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(kvwire::kHostArgument),
                        const_cast<char*>(parent.constData()), nullptr};
        // The stop may be asked for before the host has its handler: it starts with the
        // signal held, and takes it once it can.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGUSR1);
        posix_spawnattr_setsigmask(&attributes, &held);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        const int failed = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(child);
        if (failed != 0) {
            ::close(ends[0]);
            return nullptr;
        }
        auto host = std::make_unique<HostProcess>();
        host->m_pid = pid;
        host->m_fd = ends[0];
        return host;
    }

    ~HostProcess()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        Kill();
    }

    int Fd() const { return m_fd; }
    pid_t Pid() const { return m_pid; }

    // Still running (a warm host that ended meanwhile is no use).
    bool Running()
    {
        if (m_reaped)
            return false;
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_reaped = true;
        return !m_reaped;
    }

    void Kill()
    {
        if (m_reaped)
            return;
        ::kill(m_pid, SIGKILL);
        Reap();
    }

    // Waits for a host that closed its socket to be gone; one that lingers is ended.
    void Reap()
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_reaped) {
            const pid_t got = ::waitpid(m_pid, &m_status, WNOHANG);
            if (got == m_pid || (got < 0 && errno != EINTR)) {
                m_reaped = true;
                break;
            }
            if (waited.elapsed() > 1000)
                ::kill(m_pid, SIGKILL);
            ::usleep(1000);
        }
    }

    int Status() const { return m_status; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_reaped = false;
    int m_status = 0;
};

std::unique_ptr<HostProcess>& WarmHost()
{
    static std::unique_ptr<HostProcess> host;
    return host;
}

std::unique_ptr<HostProcess> TakeHost()
{
    std::unique_ptr<HostProcess> host = std::move(WarmHost());
    if (host && host->Running())
        return host;
    return HostProcess::Start();
}

// The program's side of one run: the objects by handle, the tables the host has.
class ProgramSide {
public:
    explicit ProgramSide(HostProcess& host) : m_host(host) {}

    QByteArray RunMessage(KvScriptLanguage language, const KvScriptRun& run)
    {
        return kvwire::Frame(kvwire::Kind::Run, [&](QDataStream& out) {
            out << quint8(language == KvScriptLanguage::VBScript ? 1 : 0) << run.text << run.objectName << run.entry;
            WriteValue(out, QVariant::fromValue(run.application));
        });
    }

    // Takes what the socket holds now; false once the host closed it.
    bool Receive()
    {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(m_host.Fd(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_buffer.append(chunk, qsizetype(n));
                if (size_t(n) < sizeof chunk)
                    return true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            return false;
        }
    }

    // Serves the whole messages received; true when one was served. done is set by
    // the run's end.
    bool ServeReceived(bool& done, kvwire::Ending& ending, KvScriptError& error)
    {
        bool served = false;
        while (!done && m_buffer.size() - m_read >= 4) {
            quint32 length = 0;
            std::memcpy(&length, m_buffer.constData() + m_read, 4);
            if (m_buffer.size() - m_read - 4 < qsizetype(length))
                break;
            const QByteArray message = m_buffer.mid(m_read + 4, qsizetype(length));
            m_read += 4 + qsizetype(length);
            Serve(message, done, ending, error);
            served = true;
        }
        if (m_read > 0 && m_read == m_buffer.size()) {
            m_buffer.clear();
            m_read = 0;
        } else if (m_read > (1 << 20)) {
            m_buffer.remove(0, m_read);
            m_read = 0;
        }
        return served;
    }

    // The objects go here, on the user-interface thread, where they were made.
    void Release() { m_objects.clear(); m_ids.clear(); }

private:
    void Serve(const QByteArray& message, bool& done, kvwire::Ending& ending, KvScriptError& error)
    {
        QDataStream in(message);
        in.setVersion(QDataStream::Qt_6_4);
        quint8 kind = 0;
        in >> kind;
        switch (kvwire::Kind(kind)) {
        case kvwire::Kind::Call: {
            qint32 handle = -1;
            qint32 dispId = 0;
            quint8 invokeKind = 0;
            quint32 count = 0;
            in >> handle >> dispId >> invokeKind >> count;
            std::vector<QVariant> args;
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
                args.push_back(ReadValue(in));
            Reply(handle, dispId, KvInvokeKind(invokeKind), args);
            return;
        }
        case kvwire::Kind::MessageBox: {
            QString prompt;
            in >> prompt;
            CurrentHost().MessageBox(prompt);
            kvwire::WriteMessage(m_host.Fd(), kvwire::Frame(kvwire::Kind::Answer, [](QDataStream& out) { out << qint32(1); }));
            return;
        }
        case kvwire::Kind::Done: {
            quint8 how = 0;
            qint32 line = 0;
            qint32 number = 0;
            in >> how >> error.entryMissing >> line >> number >> error.description;
            error.line = line;
            error.number = number;
            ending = kvwire::Ending(how);
            done = true;
            return;
        }
        default:
            return;
        }
    }

    void Reply(qint32 handle, int dispId, KvInvokeKind kind, std::vector<QVariant>& args)
    {
        QByteArray answer;
        try {
            KvAutomationObject* object =
                handle >= 0 && size_t(handle) < m_objects.size() ? m_objects[size_t(handle)].get() : nullptr;
            if (!object)
                throw KvAutomationError(kAutoErrNoMember,
                                        QStringLiteral("オブジェクトでサポートされていないプロパティまたはメソッドです。"));
            const QVariant result = object->Invoke(dispId, kind, args);
            answer = kvwire::Frame(kvwire::Kind::Result, [&](QDataStream& out) {
                out << quint8(kvwire::Outcome::Value);
                WriteValue(out, result);
                out << quint32(args.size());
                for (const QVariant& arg : args)
                    WriteValue(out, arg);
            });
        } catch (const KvAutomationError& e) {
            answer = kvwire::Frame(kvwire::Kind::Result, [&](QDataStream& out) {
                out << quint8(kvwire::Outcome::AutomationError) << qint32(e.Code()) << e.Description();
            });
        } catch (const std::exception&) {
            answer = kvwire::Frame(kvwire::Kind::Result, [](QDataStream& out) { out << quint8(kvwire::Outcome::OtherError); });
        }
        kvwire::WriteMessage(m_host.Fd(), answer);
    }

    QVariant ReadValue(QDataStream& in)
    {
        quint8 tag = 0;
        in >> tag;
        if (tag == 0) {
            QVariant value;
            in >> value;
            return value;
        }
        qint32 handle = -1;
        in >> handle;
        if (handle < 0 || size_t(handle) >= m_objects.size())
            return QVariant::fromValue(KvAutoObjectPtr());
        return QVariant::fromValue(m_objects[size_t(handle)]);
    }

    void WriteValue(QDataStream& out, const QVariant& value)
    {
        if (value.metaType() != QMetaType::fromType<KvAutoObjectPtr>()) {
            // A value the stream cannot carry goes as its text.
            if (value.isValid() && !value.metaType().hasRegisteredDataStreamOperators())
                kvwire::WritePlain(out, QVariant(value.toString()));
            else
                kvwire::WritePlain(out, value);
            return;
        }
        const KvAutoObjectPtr object = value.value<KvAutoObjectPtr>();
        if (!object) {
            out << quint8(1) << qint32(-1);
            return;
        }
        auto known = m_ids.find(object.get());
        if (known == m_ids.end()) {
            known = m_ids.emplace(object.get(), int32_t(m_objects.size())).first;
            m_objects.push_back(object);
        }
        const KvMemberTable& table = object->Members();
        auto tableId = m_tables.find(&table);
        const bool withTable = tableId == m_tables.end();
        if (withTable)
            tableId = m_tables.emplace(&table, int32_t(m_tables.size())).first;
        out << quint8(1) << qint32(known->second) << qint32(tableId->second) << withTable;
        if (!withTable)
            return;
        out << quint32(table.size());
        for (const KvMemberInfo& member : table) {
            out << QByteArray(member.name) << quint8(member.kind) << quint8(member.result) << quint32(member.params.size());
            for (const KvParamInfo& param : member.params)
                out << quint8(param.type) << param.byRef;
        }
    }

    HostProcess& m_host;
    QByteArray m_buffer;
    qsizetype m_read = 0;
    std::vector<KvAutoObjectPtr> m_objects;
    std::unordered_map<const KvAutomationObject*, int32_t> m_ids;
    std::map<const KvMemberTable*, int32_t> m_tables;
};

// How long the program serves calls at least before it handles its events, in
// milliseconds: a macro of many calls then costs a round trip a call, not a turn of
// the event loop.
constexpr qint64 kServeSliceMs = 16;
// How often the command states are brought up to date while a macro runs.
constexpr qint64 kUpdatePassMs = 50;

} // namespace

QString MacroHostProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kanvel-macrohost");
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef KANVEL_MACRO_HOST_BUILT
    const QString built = QStringLiteral(KANVEL_MACRO_HOST_BUILT);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    return QString();
}

void PrewarmMacroHost()
{
    std::unique_ptr<HostProcess>& warm = WarmHost();
    if (warm && warm->Running())
        return;
    warm = HostProcess::Start();
}

KvHostEnding RunMacroInHost(KvScriptLanguage language, const KvScriptRun& run, KvScriptError& error)
{
    // A host killed while the program writes to it must not end the program.
    static const bool ignorePipe = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignorePipe;

    std::unique_ptr<HostProcess> host = TakeHost();
    if (!host)
        return KvHostEnding::CannotStart;
    ProgramSide side(*host);
    if (!kvwire::WriteMessage(host->Fd(), side.RunMessage(language, run))) {
        host->Kill();
        return KvHostEnding::CannotStart;
    }

    // The window's events and the host's calls take turns: the calls are served for a
    // slice, then the waiting events are handled (and now and then the command states
    // brought up to date). A slice is three times what the last turn of events took,
    // at least kServeSliceMs: a window whose repaint grows with the outline a macro
    // makes (a glyph of 100,000 points) then repaints less often instead of taking
    // most of the time, and the macro's calls cost the same at the last point as at
    // the first. Between calls the thread waits on the socket, never longer than the
    // slice.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    QElapsedTimer sinceStop;
    qint64 eventsCost = 0;
    qint64 updateCost = 0;
    bool killed = false;
    bool done = false;
    bool lost = false;
    kvwire::Ending ending = kvwire::Ending::Failed;
    for (;;) {
        const qint64 slice = std::max(kServeSliceMs, 3 * eventsCost);
        for (;;) {
            if (!side.Receive())
                lost = true;
            side.ServeReceived(done, ending, error);
            if (done || lost)
                break;
            const qint64 left = slice - sinceEvents.elapsed();
            if (left <= 0)
                break;
            pollfd next{host->Fd(), POLLIN, 0};
            if (::poll(&next, 1, int(left)) == 0)
                break;
        }
        if (done || lost)
            break;
        QElapsedTimer cost;
        cost.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        eventsCost = cost.elapsed();
        bool quitting = false;
        if (sinceUpdate.elapsed() >= std::max(kUpdatePassMs, 3 * updateCost)) {
            cost.restart();
            quitting = !PeekAndPump();
            updateCost = cost.elapsed();
            sinceUpdate.restart();
        }
        sinceEvents.restart();
        if (quitting || (run.stopRequested && run.stopRequested())) {
            if (!sinceStop.isValid()) {
                sinceStop.start();
                ::kill(host->Pid(), SIGUSR1);
            }
            if (quitting || sinceStop.elapsed() >= kHostStopGraceMs) {
                killed = true;
                break;
            }
        }
    }
    // A host that reported has nothing left to do: it is ended with the others.
    if (lost && !killed)
        host->Reap();
    else
        host->Kill();
    side.Release();
    if (killed)
        return KvHostEnding::Stopped;
    if (lost) {
        const int status = host->Status();
        if (WIFEXITED(status) && WEXITSTATUS(status) == kvwire::kHostExitOutOfMemory)
            return KvHostEnding::OutOfMemory;
        if (WIFSIGNALED(status))
            qWarning("the macro host ended by signal %d", WTERMSIG(status));
        else
            qWarning("the macro host ended with exit code %d before its report", WEXITSTATUS(status));
        return KvHostEnding::Crashed;
    }
    switch (ending) {
    case kvwire::Ending::Succeeded: return KvHostEnding::Succeeded;
    case kvwire::Ending::NoEngine: return KvHostEnding::NoEngine;
    case kvwire::Ending::Failed: break;
    }
    return KvHostEnding::Failed;
}

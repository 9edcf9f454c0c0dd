#include "shell/instancechannel.h"

#include "framework/commandids.h"
#include "platform/runtimefolder.h"
#include "shell/charopen.h"

#include "shell/instanceregistry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qsizetype kFrameBytes = 12;
// A connection that has not sent its frame by then is dropped.
constexpr int kReceiveTimeoutMs = 2000;

void PutLe32(QByteArray& out, uint32_t v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF)).append(char(v >> 24));
}

uint32_t GetLe32(const QByteArray& in, qsizetype at)
{
    const auto b = [&](qsizetype i) { return uint32_t(uint8_t(in[at + i])); };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

} // namespace

static bool IsCharShownFrame(const KvInstanceMessage& message)
{
    KvCharRequest request;
    bool newWindow = false;
    return message.message == kMsgCharShown && DecodeCharShown(message.wParam, message.lParam, request, newWindow);
}

static bool IsPlaceWindowFrame(const KvInstanceMessage& message)
{
    // A size of nothing, or one that does not fit a window system's 16 bits, asks for
    // no sensible window.
    const int width = int(uint32_t(message.lParam) & 0xFFFF);
    const int height = int(uint32_t(message.lParam) >> 16);
    return message.message == kMsgPlaceMainWindow && width >= 1 && width <= 0x7FFF && height >= 1
           && height <= 0x7FFF;
}

bool IsAcceptedInstanceMessage(const KvInstanceMessage& message)
{
    return (message.message == kMsgCommand && message.wParam == kvcmd::kAppExit && message.lParam == 0)
           || (message.message == kMsgSysCommand && message.wParam == kScRestore && message.lParam == 0)
           || (message.message == kMsgQueryMainWindow && message.wParam == 0 && message.lParam == 0)
           || IsPlaceWindowFrame(message) || IsCharShownFrame(message);
}

QByteArray EncodeInstanceMessage(const KvInstanceMessage& message)
{
    QByteArray frame;
    PutLe32(frame, message.message);
    PutLe32(frame, message.wParam);
    PutLe32(frame, uint32_t(message.lParam));
    return frame;
}

bool DecodeInstanceMessage(const QByteArray& frame, KvInstanceMessage& message)
{
    if (frame.size() != kFrameBytes)
        return false;
    message.message = GetLe32(frame, 0);
    message.wParam = GetLe32(frame, 4);
    message.lParam = int32_t(GetLe32(frame, 8));
    return true;
}

QString InstanceSocketPath(KvWindowHandle window)
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty() || window == kNoWindow)
        return {};
    return folder + QStringLiteral("/KanvelWindow") + QString::number(window);
}

bool IsPeerSameUser(int socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return false;
    return credentials.uid == getuid();
}

KvWindowHandle PeerProcessId(int socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials || credentials.pid <= 0)
        return kNoWindow;
    return KvWindowHandle(credentials.pid);
}

bool SendInstanceMessage(KvWindowHandle window, const KvInstanceMessage& message, int timeoutMs)
{
    return SendMessageToSocket(InstanceSocketPath(window), message, timeoutMs);
}

namespace {

// One connection of ExchangeWithSockets, from connecting to the answer.
struct PendingExchange {
    enum class Step { Connect, Answer, Done };
    QByteArray address;   // the socket path, as the system names files
    int fd = -1;
    Step step = Step::Connect;
    QByteArray received;
    KvExchange outcome;
};

// Tries to connect; a listener whose queue is full is tried again later (a Unix
// socket cannot be waited on for that), one that is gone is final.
void TryConnect(PendingExchange& p)
{
    sockaddr_un address{};
    if (p.address.isEmpty() || size_t(p.address.size()) >= sizeof address.sun_path) {
        p.step = PendingExchange::Step::Done;
        return;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, p.address.constData(), size_t(p.address.size()));
    if (p.fd < 0)
        p.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (p.fd < 0) {
        p.step = PendingExchange::Step::Done;
        return;
    }
    if (::connect(p.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return;   // connected: the caller writes
    if (errno == EAGAIN || errno == EINPROGRESS || errno == EINTR)
        return;   // still Connect: tried again
    if (errno == ENOENT || errno == ECONNREFUSED)
        p.outcome.result = KvSendResult::Gone;
    p.step = PendingExchange::Step::Done;
}

bool IsConnected(int fd)
{
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}   // namespace

std::vector<KvExchange> ExchangeWithSockets(const std::vector<QString>& paths, const KvInstanceMessage& message,
                                            bool awaitAnswer, int timeoutMs)
{
    // How often a listener whose queue is full is tried again.
    constexpr int kRetryMs = 5;
    const QByteArray frame = EncodeInstanceMessage(message);
    std::vector<PendingExchange> pending(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        pending[i].address = paths[i].isEmpty() ? QByteArray() : QFile::encodeName(paths[i]);

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Connect what is not connected, write to what is, until nothing is left but
        // answers to wait for.
        std::vector<pollfd> waits;
        std::vector<size_t> waiting;
        bool retry = false;
        for (size_t i = 0; i < pending.size(); ++i) {
            PendingExchange& p = pending[i];
            if (p.step == PendingExchange::Step::Connect) {
                TryConnect(p);
                if (p.step == PendingExchange::Step::Done)
                    continue;
                if (!IsConnected(p.fd)) {
                    retry = true;
                    continue;
                }
                // The frame is smaller than any socket buffer: it goes at once or not at all.
                if (!IsPeerSameUser(p.fd) || ::send(p.fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL)
                                                 != ssize_t(frame.size())) {
                    p.step = PendingExchange::Step::Done;
                    continue;
                }
                if (!awaitAnswer) {
                    p.outcome.result = KvSendResult::Delivered;
                    p.step = PendingExchange::Step::Done;
                    continue;
                }
                p.step = PendingExchange::Step::Answer;
            }
            if (p.step == PendingExchange::Step::Answer) {
                waits.push_back({p.fd, POLLIN, 0});
                waiting.push_back(i);
            }
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if ((waits.empty() && !retry) || left <= 0)
            break;
        const int wait = retry ? int(std::min<qint64>(left, kRetryMs)) : int(left);
        if (::poll(waits.data(), waits.size(), wait) < 0 && errno != EINTR)
            break;
        for (size_t w = 0; w < waits.size(); ++w) {
            if (!waits[w].revents)
                continue;
            PendingExchange& p = pending[waiting[w]];
            char buffer[kFrameBytes];
            const ssize_t got = ::recv(p.fd, buffer, size_t(kFrameBytes - p.received.size()), 0);
            if (got <= 0) {
                if (got < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                p.step = PendingExchange::Step::Done;   // closed without an answer
                continue;
            }
            p.received.append(buffer, got);
            if (p.received.size() == kFrameBytes) {
                if (DecodeInstanceMessage(p.received, p.outcome.answer))
                    p.outcome.result = KvSendResult::Delivered;
                p.step = PendingExchange::Step::Done;
            }
        }
    }
    std::vector<KvExchange> outcomes;
    for (PendingExchange& p : pending) {
        if (p.fd >= 0)
            ::close(p.fd);
        outcomes.push_back(p.outcome);
    }
    return outcomes;
}

bool AskInstance(KvWindowHandle window, const KvInstanceMessage& message, KvInstanceMessage& answer, int timeoutMs)
{
    const std::vector<KvExchange> outcome = ExchangeWithSockets({InstanceSocketPath(window)}, message, true, timeoutMs);
    if (outcome[0].result != KvSendResult::Delivered)
        return false;
    answer = outcome[0].answer;
    return true;
}

bool SendMessageToSocket(const QString& path, const KvInstanceMessage& message, int timeoutMs)
{
    if (path.isEmpty())
        return false;
    return ExchangeWithSockets({path}, message, false, timeoutMs)[0].result == KvSendResult::Delivered;
}

void KvInstanceChannel::SetHandler(std::function<void(const KvInstanceMessage&)> handler)
{
    if (!handler) {
        m_answerer = nullptr;
        return;
    }
    m_answerer = [handler = std::move(handler)](const KvInstanceMessage& message, KvWindowHandle) {
        handler(message);
        return std::optional<KvInstanceMessage>();
    };
}

// One accepted connection: its frame is read as it comes, and it is closed after the
// frame, after anything wrong, or when the frame is late.
class KvInstanceConnection : public QObject {
public:
    KvInstanceConnection(int fd, KvInstanceChannel* channel) : QObject(channel), m_fd(fd)
    {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, channel, [this, channel] { channel->OnReadable(this); });
        QTimer::singleShot(kReceiveTimeoutMs, this, [this] { Finish(); });
    }
    ~KvInstanceConnection() override { CloseSocket(); }

    int Descriptor() const { return m_fd; }
    QByteArray& Received() { return m_received; }
    // Closes the socket (a handler under way finds it closed) and lets the object go.
    void Finish()
    {
        CloseSocket();
        if (!m_busy)
            deleteLater();
    }
    // While the answer is worked out nothing more is read from the connection.
    void SetBusy(bool busy)
    {
        m_busy = busy;
        m_notifier->setEnabled(!busy && m_fd >= 0);
    }

private:
    void CloseSocket()
    {
        if (m_fd < 0)
            return;
        m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    QSocketNotifier* m_notifier;
    QByteArray m_received;
    bool m_busy = false;
};

KvInstanceChannel::KvInstanceChannel(QObject* parent) : QObject(parent) {}

KvInstanceChannel::~KvInstanceChannel()
{
    Close();
}

void KvInstanceChannel::Close()
{
    if (m_listener < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
    ::unlink(m_path.constData());
    m_path.clear();
}

void RemoveStaleInstanceSockets()
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return;
    const QStringList names = QDir(folder).entryList({QStringLiteral("KanvelWindow*")}, QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat st {};
        if (lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid())
            continue;
        sockaddr_un address{};
        if (size_t(path.size()) >= sizeof address.sun_path)
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Without waiting: a hung instance whose queue is full would otherwise stop
        // this one here for good.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        // Nobody listens on a socket its instance left behind: the connection is
        // refused at once. A live instance accepts it, and the closed connection is
        // dropped there as a message of the wrong size; a hung one is left alone.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED)
            ::unlink(path.constData());
        ::close(fd);
    }
}

namespace {

bool ToSocketAddress(const QByteArray& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A listening socket at the path that only this user may reach: it is made in a
// private folder of its own, given owner-only permissions there and then moved into
// place, so there is no moment when anyone else could connect.
int ListenPrivately(const QByteArray& path)
{
    QByteArray folder = path + "-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return -1;
    const QByteArray staged = folder + "/s";
    sockaddr_un address;
    int fd = -1;
    if (ToSocketAddress(staged, address)) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The queue as long as the one the program always had.
        constexpr int kBacklog = 50;
        if (fd >= 0
            && (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
                || ::chmod(staged.constData(), S_IRWXU) != 0 || ::listen(fd, kBacklog) != 0
                || ::rename(staged.constData(), path.constData()) != 0)) {
            ::close(fd);
            fd = -1;
        }
        ::unlink(staged.constData());
    }
    ::rmdir(folder.constData());
    return fd;
}

}   // namespace

bool KvInstanceChannel::Listen(KvWindowHandle window)
{
    const QString path = InstanceSocketPath(window);
    if (path.isEmpty())
        return false;
    Close();
    RemoveStaleInstanceSockets();
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    m_listener = ListenPrivately(name);
    if (m_listener < 0)
        return false;
    m_path = name;
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KvInstanceChannel::OnNewConnection);
    return true;
}

void KvInstanceChannel::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting connection stays queued and the notifier would fire at
                // once again: look again a little later instead of spinning.
                constexpr int kAcceptRetryMs = 100;
                m_notifier->setEnabled(false);
                QTimer::singleShot(kAcceptRetryMs, m_notifier, [notifier = m_notifier] { notifier->setEnabled(true); });
            }
            return;   // nothing more waiting
        }
        if (!IsPeerSameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto* connection = new KvInstanceConnection(fd, this);
        OnReadable(connection);
    }
}

void KvInstanceChannel::OnReadable(KvInstanceConnection* connection)
{
    // One byte past the frame is enough to tell a frame with more after it.
    QByteArray& received = connection->Received();
    bool ended = false;
    while (received.size() <= kFrameBytes) {
        char buffer[kFrameBytes + 1];
        const ssize_t got = ::recv(connection->Descriptor(), buffer, size_t(kFrameBytes + 1 - received.size()), 0);
        if (got > 0) {
            received.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (received.size() < kFrameBytes) {
        if (ended)
            connection->Finish();   // closed before its frame came
        return;
    }
    KvInstanceMessage message;
    // One frame per connection: anything more makes the whole connection suspect.
    if (received.size() > kFrameBytes || !DecodeInstanceMessage(received, message)
        || !IsAcceptedInstanceMessage(message) || !m_answerer) {
        connection->Finish();
        return;
    }
    const KvWindowHandle sender = PeerProcessId(connection->Descriptor());
    // The handler may run the event loop (a message box): meanwhile the connection
    // may time out, or the channel go with it.
    QPointer<KvInstanceConnection> guard(connection);
    connection->SetBusy(true);
    std::optional<KvInstanceMessage> answer;
    try {
        answer = m_answerer(message, sender);
    } catch (...) {
        // A message another instance sent never takes this one down.
    }
    if (!guard)
        return;
    connection->SetBusy(false);
    if (answer && connection->Descriptor() >= 0) {
        // The frame is smaller than any socket buffer: it goes at once or not at all.
        const QByteArray frame = EncodeInstanceMessage(*answer);
        (void)::send(connection->Descriptor(), frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
    }
    connection->Finish();
}

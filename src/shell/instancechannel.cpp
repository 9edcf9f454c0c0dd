#include "shell/instancechannel.h"

#include "framework/commandids.h"
#include "platform/runtimefolder.h"
#include "shell/charopen.h"

#include "shell/instanceregistry.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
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
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!IsPeerSameUser(int(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    socket.write(EncodeInstanceMessage(message));
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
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

KvInstanceChannel::KvInstanceChannel(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &KvInstanceChannel::OnNewConnection);
}

KvInstanceChannel::~KvInstanceChannel()
{
    m_server->close();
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

bool KvInstanceChannel::Listen(KvWindowHandle window)
{
    const QString path = InstanceSocketPath(window);
    if (path.isEmpty())
        return false;
    RemoveStaleInstanceSockets();
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void KvInstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsPeerSameUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void KvInstanceChannel::OnReadyRead(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kFrameBytes)
        return;
    const QByteArray frame = socket->read(kFrameBytes);
    const bool extra = socket->bytesAvailable() > 0;
    KvInstanceMessage message;
    // One frame per connection: anything more makes the whole connection suspect.
    if (extra || !DecodeInstanceMessage(frame, message) || !IsAcceptedInstanceMessage(message) || !m_answerer) {
        socket->disconnectFromServer();
        return;
    }
    const KvWindowHandle sender = PeerProcessId(int(socket->socketDescriptor()));
    // The handler may run the event loop (a message box): the socket may go meanwhile.
    QPointer<QLocalSocket> guard(socket);
    std::optional<KvInstanceMessage> answer;
    try {
        answer = m_answerer(message, sender);
    } catch (...) {
        // A message another instance sent never takes this one down.
    }
    if (!guard)
        return;
    if (answer) {
        socket->write(EncodeInstanceMessage(*answer));
        socket->flush();
    }
    socket->disconnectFromServer();
}

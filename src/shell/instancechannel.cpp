#include "shell/instancechannel.h"

#include "framework/commandids.h"
#include "platform/runtimefolder.h"
#include "shell/charopen.h"

#include "shell/instanceregistry.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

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

bool IsAcceptedInstanceMessage(const KvInstanceMessage& message)
{
    return (message.message == kMsgCommand && message.wParam == kvcmd::kAppExit && message.lParam == 0)
           || (message.message == kMsgSysCommand && message.wParam == kScRestore && message.lParam == 0)
           || IsCharShownFrame(message);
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

bool SendInstanceMessage(KvWindowHandle window, const KvInstanceMessage& message, int timeoutMs)
{
    return SendMessageToSocket(InstanceSocketPath(window), message, timeoutMs);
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
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        // Nobody listens on a socket its instance left behind: the connection is
        // refused at once. A live instance accepts it, and the closed connection is
        // dropped there as a message of the wrong size.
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
    socket->disconnectFromServer();
    KvInstanceMessage message;
    // One frame per connection: anything more makes the whole connection suspect.
    if (extra || !DecodeInstanceMessage(frame, message) || !IsAcceptedInstanceMessage(message))
        return;
    if (!m_handler)
        return;
    try {
        m_handler(message);
    } catch (...) {
        // A message another instance sent never takes this one down.
    }
}

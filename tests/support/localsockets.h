#pragma once
// Plain local sockets for tests that stand in for another instance (or a sibling
// editor): a client that connects and writes what the test says, and a listener the
// test accepts from by hand.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace localsockets {

inline bool ToAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// A socket connected to path (blocking), closed with the object; Fd() < 0 when it
// could not connect.
class Client {
public:
    explicit Client(const QString& path)
    {
        sockaddr_un address;
        if (!ToAddress(path, address))
            return;
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    int Fd() const { return m_fd; }
    bool Write(const QByteArray& bytes)
    {
        return m_fd >= 0 && ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Whether the other end has closed the connection (without waiting).
    bool IsClosedByPeer() const
    {
        char byte;
        return m_fd >= 0 && ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }

private:
    int m_fd = -1;
};

// A listening socket at path (any file there replaced), removed with the object.
class Listener {
public:
    explicit Listener(const QString& path) : m_path(QFile::encodeName(path))
    {
        sockaddr_un address;
        ::unlink(m_path.constData());
        if (!ToAddress(path, address))
            return;
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0
            && (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
                || ::listen(m_fd, 8) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.constData());
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool IsListening() const { return m_fd >= 0; }
    // The bytes the next connection sends within the time, up to count (fewer when it
    // closes or the time runs out).
    QByteArray ReadFromNext(int count, int timeoutMs)
    {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0)
            return {};
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd < 0)
            return {};
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd more{fd, POLLIN, 0};
            if (::poll(&more, 1, timeoutMs) <= 0)
                break;
            char buffer[256];
            const ssize_t got = ::recv(fd, buffer, size_t(std::min<qsizetype>(count - bytes.size(), sizeof buffer)), 0);
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        ::close(fd);
        return bytes;
    }

private:
    int m_fd = -1;
    QByteArray m_path;
};

}   // namespace localsockets

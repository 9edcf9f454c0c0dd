#pragma once
// Messages between running instances: each instance listens on a local socket
// "KanvelWindow<handle>" in the private runtime folder, the handle being the number
// its registry block shows as its window. A message travels as one frame of three
// little-endian 32-bit values (message, wParam, lParam).
//
// The receiver accepts a connection only from a process of the same user (checked
// on the socket itself), and drops a frame of the wrong size or one it does not know;
// the sender checks the same of the listener and gives up after a time limit, so a
// hung peer cannot hang this one.

#include "platform/windowsystem.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Messages instances send one another.
inline constexpr uint32_t kMsgCommand = 0x0111;        // wParam: a command id (kvcmd::kAppExit only)
inline constexpr uint32_t kMsgSysCommand = 0x0112;     // wParam: kScRestore
inline constexpr uint32_t kScRestore = 0xF120;         // restore the window and bring it to the front

struct KvInstanceMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// Whether a message is one an instance acts on from outside: the exit command, and
// the restore-and-activate request. Everything else is dropped.
bool IsAcceptedInstanceMessage(const KvInstanceMessage& message);

// The frame of a message, and a message from a frame (nothing for a frame of the
// wrong size).
QByteArray EncodeInstanceMessage(const KvInstanceMessage& message);
bool DecodeInstanceMessage(const QByteArray& frame, KvInstanceMessage& message);

// The socket path of an instance's window handle; empty without a runtime folder.
QString InstanceSocketPath(KvWindowHandle window);

// Sends a message to the instance with that window handle; false when it cannot be
// reached in time or is not this user's.
bool SendInstanceMessage(KvWindowHandle window, const KvInstanceMessage& message, int timeoutMs = 2000);
// The same to whatever listens at a socket path (a sibling editor's window): the
// listener must run as this user, and nobody is waited for beyond the limit.
bool SendMessageToSocket(const QString& path, const KvInstanceMessage& message, int timeoutMs);

// The listening side of this instance.
class KvInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit KvInstanceChannel(QObject* parent = nullptr);
    ~KvInstanceChannel() override;

    // Listens under the handle (any stale socket of that name is replaced); false
    // when it cannot.
    bool Listen(KvWindowHandle window);
    // What is done with each accepted message (on the user-interface thread).
    void SetHandler(std::function<void(const KvInstanceMessage&)> handler) { m_handler = std::move(handler); }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* m_server;
    std::function<void(const KvInstanceMessage&)> m_handler;
};

// Removes the sockets in the runtime folder that nobody listens on any more (left by
// instances that were killed).
void RemoveStaleInstanceSockets();

// Whether the process at the other end of a connected local socket runs as this user.
bool IsPeerSameUser(int socketDescriptor);

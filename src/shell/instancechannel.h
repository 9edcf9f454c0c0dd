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
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QSocketNotifier;
class KvInstanceConnection;

// Messages instances send one another.
inline constexpr uint32_t kMsgCommand = 0x0111;        // wParam: a command id (kvcmd::kAppExit only)
inline constexpr uint32_t kMsgSysCommand = 0x0112;     // wParam: kScRestore
inline constexpr uint32_t kScRestore = 0xF120;         // restore the window and bring it to the front
// The arrangement of all instances' main windows: the instance that arranges asks each
// one where its window is, then tells each where to put it (see arrangewindows.h).
// Both are answered on the same connection.
inline constexpr uint32_t kMsgQueryMainWindow = 0x4D0;   // wParam 0, lParam 0
inline constexpr uint32_t kMsgPlaceMainWindow = 0x4D1;   // wParam x | y << 16, lParam width | height << 16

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

// What became of a message sent to one listener.
enum class KvSendResult {
    Delivered,   // written to a listener of this user (and answered, when an answer was awaited)
    Gone,        // nobody listens there any more: the instance has ended
    NoAnswer,    // not reached, refused or not answered within the time limit, or not this user's
};
struct KvExchange {
    KvSendResult result = KvSendResult::NoAnswer;
    KvInstanceMessage answer;   // when an answer was awaited and came
};
// Sends the message to every socket path at once and waits for them together, so the
// whole send takes at most the time limit however many listeners hang. With
// awaitAnswer, each listener's answer frame is read as well. One result per path, in
// order.
std::vector<KvExchange> ExchangeWithSockets(const std::vector<QString>& paths, const KvInstanceMessage& message,
                                            bool awaitAnswer, int timeoutMs);
// Sends the message to one instance and reads its answer; false when none came in time.
bool AskInstance(KvWindowHandle window, const KvInstanceMessage& message, KvInstanceMessage& answer, int timeoutMs);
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
    void SetHandler(std::function<void(const KvInstanceMessage&)> handler);
    // The same, told which instance sent it (the sender's window handle: its process
    // id) and able to answer: an answer given is written back on the connection.
    using Answerer = std::function<std::optional<KvInstanceMessage>(const KvInstanceMessage&, KvWindowHandle sender)>;
    void SetAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }

private:
    friend class KvInstanceConnection;
    void Close();
    void OnNewConnection();
    // Reads what the connection has; false once it is done with (and closed).
    void OnReadable(KvInstanceConnection* connection);

    int m_listener = -1;
    QByteArray m_path;   // the socket file this channel made, removed when it closes
    QSocketNotifier* m_notifier = nullptr;
    Answerer m_answerer;
};

// Removes the sockets in the runtime folder that nobody listens on any more (left by
// instances that were killed).
void RemoveStaleInstanceSockets();

// Whether the process at the other end of a connected local socket runs as this user.
bool IsPeerSameUser(int socketDescriptor);
// The process id at the other end of a connected local socket; 0 when unknown.
KvWindowHandle PeerProcessId(int socketDescriptor);

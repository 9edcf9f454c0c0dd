#pragma once
// What the program and its macro host process say to each other over their socket:
// the host asks for member calls and message boxes and says how the run ended; the
// program starts the run and answers. Each message is a 32-bit length and that many
// bytes, the first of them the message's kind. Objects travel as handles the program
// gives out (one per object for the run), each with its class's member table the
// first time the host meets that table, so the host's engines see the same members.

#include "automation/automationobject.h"
#include "automation/scriptengine.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <functional>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace kvwire {

enum class Kind : uint8_t {
    // host to program
    Call = 1,        // handle, dispatch id, invoke kind, arguments
    MessageBox = 2,  // the prompt
    Done = 3,        // how the run ended
    // program to host
    Run = 10,        // language, text, object name, entry, application object
    Result = 11,     // a call's outcome
    Answer = 12,     // a message box was closed
};

enum class Outcome : uint8_t { Value = 0, AutomationError = 1, OtherError = 2 };
enum class Ending : uint8_t { Succeeded = 0, Failed = 1, NoEngine = 2 };

// The fd the host finds its end of the socket on, and the exit code of a host that
// ran out of the memory it may have.
inline constexpr int kHostSocketFd = 3;
inline constexpr int kHostExitOutOfMemory = 77;
// The argument the host is started with.
inline constexpr char kHostArgument[] = "--kanvel-macro-host";

// A message's bytes, without the length.
QByteArray Frame(Kind kind, const std::function<void(QDataStream&)>& body);

// Whole writes and reads on a blocking descriptor; false when the other end went.
bool WriteMessage(int fd, const QByteArray& message);
bool ReadMessage(int fd, QByteArray& message);

// Values other than objects, as the stream writes a variant.
void WritePlain(QDataStream& out, const QVariant& value);

// The host's side: objects that stand for the program's, and the calls on them.
class HostChannel;

class RemoteObject final : public KvAutomationObject {
public:
    RemoteObject(HostChannel& channel, int32_t handle, std::shared_ptr<const KvMemberTable> table)
        : m_channel(channel), m_handle(handle), m_table(std::move(table))
    {
    }
    const KvMemberTable& Members() const override { return *m_table; }
    QVariant Invoke(int dispId, KvInvokeKind kind, std::vector<QVariant>& args) override;
    int32_t Handle() const { return m_handle; }

private:
    HostChannel& m_channel;
    int32_t m_handle;
    std::shared_ptr<const KvMemberTable> m_table;
};

class HostChannel {
public:
    explicit HostChannel(int fd) : m_fd(fd) {}
    // Reads the run the program starts; false when the program went instead.
    bool ReadRun(KvScriptLanguage& language, KvScriptRun& run);
    QVariant Call(int32_t handle, int dispId, KvInvokeKind kind, std::vector<QVariant>& args);
    void MessageBox(const QString& prompt);
    void SendDone(Ending ending, const KvScriptError& error);
    // The objects the run was given go (before the engine's end, on the host's side only).
    void Forget() { m_objects.clear(); }

private:
    QVariant ReadValue(QDataStream& in);
    void WriteValue(QDataStream& out, const QVariant& value);
    [[noreturn]] void Lost();

    int m_fd;
    std::map<int32_t, std::shared_ptr<RemoteObject>> m_objects;
    std::map<int32_t, std::shared_ptr<const KvMemberTable>> m_tables;
    std::deque<QByteArray> m_names;
};

} // namespace kvwire

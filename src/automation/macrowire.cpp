/*
 * Carries a macro run between two processes as length-prefixed messages over a descriptor. Frame
 * builds a message, and WriteMessage and ReadMessage move it whole. On the host's side, ReadRun
 * takes in the run. Each RemoteObject::Invoke then becomes a Call that sends one request and
 * blocks for its reply, and SendDone reports the ending. ReadValue fills the channel's maps of
 * objects and member tables as handles arrive, so later values may refer to what earlier ones
 * brought.
 */
#include "automation/macrowire.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace kvwire {

namespace {

constexpr uint8_t kTagPlain = 0;
constexpr uint8_t kTagObject = 1;

// A message may carry a macro's whole text or a long string: the bound only keeps a
// corrupt length from asking for more than any message holds.
constexpr uint32_t kMaxMessageBytes = 1u << 30;

} // namespace

QByteArray Frame(Kind kind, const std::function<void(QDataStream&)>& body)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // The zero holds the place of the length, which is known only after body has written. With an
    // empty body the array has 5 bytes and the length becomes 1: the kind counts, the prefix does
    // not.
    out << quint32(0) << quint8(kind);
    body(out);
    const quint32 length = quint32(bytes.size() - 4);
    // Copied in the machine's own byte order, not the stream's big-endian one. ReadMessage reads
    // it back the same way, so the two must change together.
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

bool WriteMessage(int fd, const QByteArray& message)
{
    const char* data = message.constData();
    size_t left = size_t(message.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        // A signal may interrupt the call before any byte moved; that is no failure, so it is
        // tried again. A short write only advances data, and the loop sends the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

namespace {
bool ReadExactly(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the stream: the other end closed, even if part of the message had
        // come.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
} // namespace

bool ReadMessage(int fd, QByteArray& message)
{
    quint32 length = 0;
    // A zero length is refused because even the shortest message holds its kind byte.
    if (!ReadExactly(fd, reinterpret_cast<char*>(&length), 4) || length == 0 || length > kMaxMessageBytes)
        return false;
    message.resize(qsizetype(length));
    return ReadExactly(fd, message.data(), length);
}

void WritePlain(QDataStream& out, const QVariant& value)
{
    out << kTagPlain << value;
}

// ---------------------------------------------------------------------------

QVariant RemoteObject::Invoke(int dispId, KvInvokeKind kind, std::vector<QVariant>& args)
{
    return m_channel.Call(m_handle, dispId, kind, args);
}

void HostChannel::Lost()
{
    // The program went (or answered what no program says): the run has nobody to
    // report to.
    ::_exit(0);
}

QVariant HostChannel::ReadValue(QDataStream& in)
{
    quint8 tag = 0;
    in >> tag;
    if (tag != kTagObject) {
        QVariant value;
        in >> value;
        return value;
    }
    qint32 handle = -1;
    in >> handle;
    // A negative handle is the null object, and no table id follows it in the stream.
    if (handle < 0)
        return QVariant::fromValue(KvAutoObjectPtr());
    qint32 tableId = -1;
    bool withTable = false;
    in >> tableId >> withTable;
    // Read before the handle is looked up: even for a known object these bytes must be consumed,
    // or the next value would start in the middle of the table.
    if (withTable) {
        quint32 count = 0;
        in >> count;
        auto table = std::make_shared<KvMemberTable>();
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QByteArray name;
            quint8 kind = 0;
            quint8 result = 0;
            quint32 params = 0;
            in >> name >> kind >> result >> params;
            // The table names its members with C strings: they live in the channel.
            m_names.push_back(name);
            // A deque growing at its end leaves its elements in place, so this pointer holds while
            // later names are added.
            KvMemberInfo info{m_names.back().constData(), KvMemberKind(kind), KvAutoType(result), {}, {}};
            for (quint32 p = 0; p < params && in.status() == QDataStream::Ok; ++p) {
                quint8 type = 0;
                bool byRef = false;
                in >> type >> byRef;
                info.params.push_back({KvAutoType(type), byRef});
            }
            table->push_back(std::move(info));
        }
        m_tables[tableId] = std::move(table);
    }
    // A handle met again gives the same RemoteObject, so two references to one object compare
    // equal by pointer until Forget.
    const auto known = m_objects.find(handle);
    if (known != m_objects.end())
        return QVariant::fromValue<KvAutoObjectPtr>(known->second);
    const auto table = m_tables.find(tableId);
    if (table == m_tables.end())
        Lost();
    auto object = std::make_shared<RemoteObject>(*this, handle, table->second);
    m_objects[handle] = object;
    return QVariant::fromValue<KvAutoObjectPtr>(object);
}

void HostChannel::WriteValue(QDataStream& out, const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<KvAutoObjectPtr>()) {
        // An object that is not a RemoteObject has no handle the program knows, so it goes as -1,
        // as null does.
        const auto* remote = dynamic_cast<const RemoteObject*>(value.value<KvAutoObjectPtr>().get());
        out << kTagObject << qint32(remote ? remote->Handle() : -1);
        return;
    }
    WritePlain(out, value);
}

bool HostChannel::ReadRun(KvScriptLanguage& language, KvScriptRun& run)
{
    QByteArray message;
    if (!ReadMessage(m_fd, message))
        return false;
    QDataStream in(message);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 kind = 0;
    quint8 vbscript = 0;
    in >> kind >> vbscript >> run.text >> run.objectName >> run.entry;
    if (Kind(kind) != Kind::Run)
        return false;
    language = vbscript ? KvScriptLanguage::VBScript : KvScriptLanguage::JScript;
    run.application = ReadValue(in).value<KvAutoObjectPtr>();
    // One test covers the fields above, since a stream that ran short keeps its error status.
    return in.status() == QDataStream::Ok;
}

QVariant HostChannel::Call(int32_t handle, int dispId, KvInvokeKind kind, std::vector<QVariant>& args)
{
    if (!WriteMessage(m_fd, Frame(Kind::Call, [&](QDataStream& out) {
            out << qint32(handle) << qint32(dispId) << quint8(kind) << quint32(args.size());
            for (const QVariant& arg : args)
                WriteValue(out, arg);
        })))
        Lost();
    QByteArray message;
    if (!ReadMessage(m_fd, message))
        Lost();
    QDataStream in(message);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 messageKind = 0;
    quint8 outcome = 0;
    in >> messageKind >> outcome;
    if (Kind(messageKind) != Kind::Result)
        Lost();
    switch (Outcome(outcome)) {
    case Outcome::Value: {
        QVariant result = ReadValue(in);
        quint32 count = 0;
        in >> count;
        // The reply carries the arguments back after the result, in order, so values a member
        // changed reach the caller. With 3 sent back for 2 arguments, only 2 are stored.
        for (quint32 i = 0; i < count && i < args.size(); ++i)
            args[i] = ReadValue(in);
        return result;
    }
    case Outcome::AutomationError: {
        qint32 code = 0;
        QString description;
        in >> code >> description;
        // Thrown again here with its code and description, so the engine sees the error as if the
        // member had run in this process.
        throw KvAutomationError(code, description);
    }
    case Outcome::OtherError:
        break;
    }
    throw std::runtime_error("member failed");
}

void HostChannel::MessageBox(const QString& prompt)
{
    if (!WriteMessage(m_fd, Frame(Kind::MessageBox, [&](QDataStream& out) { out << prompt; })))
        Lost();
    // Blocks until the program replies, which holds the macro while the box is open.
    QByteArray message;
    if (!ReadMessage(m_fd, message))
        Lost();
}

void HostChannel::SendDone(Ending ending, const KvScriptError& error)
{
    WriteMessage(m_fd, Frame(Kind::Done, [&](QDataStream& out) {
        out << quint8(ending) << error.entryMissing << qint32(error.line) << qint32(error.number) << error.description;
    }));
}

} // namespace kvwire

#pragma once
// The object model that macros drive: each automation class describes its members in
// one table, a row a member (name, kind, parameter and result types, which parameters
// are outputs, and the code that serves it; its dispatch id is its position), and
// answers calls by dispatch id with values in a variant. The script engines bind to
// objects only through this, so every engine sees the same members, the same
// conversions and the same errors.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

class KvAutomationObject;
using KvAutoObjectPtr = std::shared_ptr<KvAutomationObject>;
Q_DECLARE_METATYPE(KvAutoObjectPtr)

// Types of parameters and results, as the dispatch interfaces declare them.
enum class KvAutoType : uint8_t { None, Bool, I2, I4, R4, Bstr, Variant, Dispatch };

enum class KvMemberKind : uint8_t {
    ReadOnlyProperty,   // get only; a put raises the set-not-supported error
    Property,           // get and put
    Method,
};

struct KvParamInfo {
    KvAutoType type;
    bool byRef = false;   // an output: the member writes a value back into the argument
};

enum class KvInvokeKind : uint8_t { Get, Put, Call };

// A call as a member's code sees it: Get, Put (args[0] the value) or Call, with the
// arguments converted to the member's parameter types (bool, int16_t as short,
// int32_t as int, float, QString, QVariant, object); an output is written into its
// argument.
struct KvMemberCall {
    KvInvokeKind kind;
    std::vector<QVariant>& args;

    bool IsPut() const { return kind == KvInvokeKind::Put; }
    QString Str(size_t i) const { return args[i].toString(); }
    int16_t I2(size_t i) const { return int16_t(args[i].value<short>()); }
    int32_t I4(size_t i) const { return int32_t(args[i].toInt()); }
    bool Bool(size_t i) const { return args[i].toBool(); }
};

class KvAutomationObject;
using KvMemberServe = std::function<QVariant(KvAutomationObject& object, KvMemberCall& call)>;

struct KvMemberInfo {
    const char* name;
    KvMemberKind kind;
    KvAutoType result;
    std::vector<KvParamInfo> params;
    KvMemberServe serve;   // the member itself
};

// A class's members; the dispatch id of a member is its 1-based position, and 0 (the
// default value) is the first member, Name.
using KvMemberTable = std::vector<KvMemberInfo>;

// The dispatch id of a member by name, letter case ignored (as a dispatch lookup
// ignores it); -1 when there is none.
int FindMemberId(const KvMemberTable& table, const QString& name);
const KvMemberInfo* MemberById(const KvMemberTable& table, int dispId);

// A refused call: the number a script sees and its description. The numbers below
// 0x10000 are the program's own (the automation error tables); the others are the
// errors a dispatch interface raises by itself.
class KvAutomationError : public std::runtime_error {
public:
    KvAutomationError(int32_t code, const QString& description);
    int32_t Code() const { return m_code; }
    const QString& Description() const { return m_description; }
    QString Source() const { return QStringLiteral("Kanvel"); }

private:
    int32_t m_code;
    QString m_description;
};

// The errors the dispatch layer raises by itself (their classic numbers).
inline constexpr int32_t kAutoErrSetNotSupported = 383;   // a put to a read-only property
inline constexpr int32_t kAutoErrTypeMismatch = 13;
inline constexpr int32_t kAutoErrArgCount = 450;          // wrong number of arguments
inline constexpr int32_t kAutoErrNoMember = 438;          // the object has no such member
inline constexpr int32_t kAutoErrObjectGone = 424;        // the object's document was closed

class KvAutomationObject {
public:
    virtual ~KvAutomationObject() = default;
    virtual const KvMemberTable& Members() const = 0;

    // Calls a member by dispatch id: Get reads a property (or calls a method that
    // returns a value), Put writes args[0] to a property, Call runs a method. The
    // arguments are converted to the member's parameter types first; outputs are
    // written back into args. Refusals raise KvAutomationError. An object that stands
    // for one in another process passes the call on as it came.
    virtual QVariant Invoke(int dispId, KvInvokeKind kind, std::vector<QVariant>& args);

protected:
    // Runs the member's code, the arguments converted; a class whose members all need
    // one thing checked first checks it here.
    virtual QVariant Serve(const KvMemberInfo& member, KvMemberCall& call);
};

// A row of Obj's member table: the code that serves the member takes the object as
// an Obj and the call, and returns nothing (an empty result), a QVariant, or a value
// that becomes one (an int16_t a short, as the I2 type wants).
template <class Obj, class F>
KvMemberInfo KvMemberRow(const char* name, KvMemberKind kind, KvAutoType result, std::vector<KvParamInfo> params, F serve)
{
    return {name, kind, result, std::move(params), [serve](KvAutomationObject& object, KvMemberCall& call) -> QVariant {
                Obj& self = static_cast<Obj&>(object);
                using R = decltype(serve(self, call));
                if constexpr (std::is_void_v<R>) {
                    serve(self, call);
                    return {};
                } else if constexpr (std::is_same_v<R, QVariant>) {
                    return serve(self, call);
                } else {
                    return QVariant::fromValue(serve(self, call));
                }
            }};
}

// Conversions a dispatch layer applies to arguments: numbers from strings and
// booleans, a fractional number rounded half to even (as a variant conversion does);
// a value that does not fit raises the type-mismatch error (or overflow, 6).
QVariant ConvertAutoArgument(const QVariant& value, KvAutoType type);

#pragma once
// The object model that macros drive: each automation class describes its members in
// one table (name, dispatch id, kind, parameter and result types, which parameters
// are outputs) and answers calls by dispatch id with values in a variant. The script
// engines bind to objects only through this, so every engine sees the same members,
// the same conversions and the same errors.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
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

struct KvMemberInfo {
    const char* name;
    KvMemberKind kind;
    KvAutoType result;
    std::vector<KvParamInfo> params;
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

enum class KvInvokeKind : uint8_t { Get, Put, Call };

class KvAutomationObject {
public:
    virtual ~KvAutomationObject() = default;
    virtual const KvMemberTable& Members() const = 0;

    // Calls a member by dispatch id: Get reads a property (or calls a method that
    // returns a value), Put writes args[0] to a property, Call runs a method. The
    // arguments are converted to the member's parameter types first; outputs are
    // written back into args. Refusals raise KvAutomationError.
    QVariant Invoke(int dispId, KvInvokeKind kind, std::vector<QVariant>& args);

protected:
    // The member itself, with arguments already converted to their declared types
    // (bool, int16_t as short, int32_t as int, float, QString, QVariant, object).
    virtual QVariant Dispatch(int dispId, KvInvokeKind kind, std::vector<QVariant>& args) = 0;
};

// Conversions a dispatch layer applies to arguments: numbers from strings and
// booleans, a fractional number rounded half to even (as a variant conversion does);
// a value that does not fit raises the type-mismatch error (or overflow, 6).
QVariant ConvertAutoArgument(const QVariant& value, KvAutoType type);

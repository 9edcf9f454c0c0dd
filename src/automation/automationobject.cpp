/*
 * Finds and runs the members of automation objects by number. Invoke looks up the member's row,
 * checks the kind of access and the argument count, converts input values to the declared types
 * and passes the call to Serve, which runs the row's function. Numeric conversions go through
 * AutoNumber, and integers also through AutoInteger for rounding and range. A refusal in these
 * steps is thrown as KvAutomationError before the member's code runs.
 */
#include "automation/automationobject.h"

#include <cmath>
#include <limits>

// The base class gets a UTF-8 copy for what(); the QString is kept for Description().
KvAutomationError::KvAutomationError(int32_t code, const QString& description)
    : std::runtime_error(description.toStdString()), m_code(code), m_description(description)
{
}

// The id is the row's position plus one, so inserting or moving rows changes the ids of those
// after them.
int FindMemberId(const KvMemberTable& table, const QString& name)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (name.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    return -1;
}

const KvMemberInfo* MemberById(const KvMemberTable& table, int dispId)
{
    if (dispId == 0)
        dispId = 1;   // the default value is Name
    // Tested after 0 has become 1, so an empty table gives null for the default member too. The
    // pointer returned points into the table and lasts only as long as its rows stay put.
    if (dispId < 1 || dispId > int(table.size()))
        return nullptr;
    return &table[size_t(dispId) - 1];
}

namespace {

[[noreturn]] void RaiseTypeMismatch()
{
    throw KvAutomationError(kAutoErrTypeMismatch, QStringLiteral("型が一致しません。"));
}

[[noreturn]] void RaiseOverflow()
{
    throw KvAutomationError(6, QStringLiteral("オーバーフローしました。"));
}

// A number from a variant as a variant conversion reads it: booleans are -1 and 0,
// strings are parsed, an empty value is 0.
double AutoNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        // Parsed in the C locale: "1.5" is read, while "1,5" or blank text is a type mismatch.
        // "nan" and "inf" parse as well, so callers must deal with them.
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            RaiseTypeMismatch();
        return d;
    }
    default:
        break;
    }
    if (value.metaType().id() == qMetaTypeId<KvAutoObjectPtr>())
        RaiseTypeMismatch();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        RaiseTypeMismatch();
    return d;
}

template <class T>
T AutoInteger(const QVariant& value)
{
    const double d = AutoNumber(value);
    // NaN fails both range comparisons below and would reach the integer cast, which is undefined
    // for it.
    if (std::isnan(d))
        RaiseOverflow();
    // Half to even, as the variant conversions round.
    const double r = std::nearbyint(d);
    // The range is tested after rounding: for a 16-bit integer 32767.5 becomes 32768 and
    // overflows, while -32768.5 becomes -32768 and fits.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        RaiseOverflow();
    return T(r);
}

} // namespace

QVariant ConvertAutoArgument(const QVariant& value, KvAutoType type)
{
    switch (type) {
    case KvAutoType::None:
    case KvAutoType::Variant:
        return value;
    case KvAutoType::Bool:
        if (value.metaType().id() == QMetaType::Bool)
            return value;
        // Text must be numeric here: "0" gives false and "2" true, but "True" is a type mismatch.
        return QVariant(AutoNumber(value) != 0);
    case KvAutoType::I2:
        return QVariant::fromValue<short>(AutoInteger<int16_t>(value));
    case KvAutoType::I4:
        return QVariant::fromValue<int>(AutoInteger<int32_t>(value));
    case KvAutoType::R4: {
        const double d = AutoNumber(value);
        // Only finite values can overflow; infinity and NaN pass on into the float.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            RaiseOverflow();
        return QVariant(float(d));
    }
    case KvAutoType::Bstr:
        if (!value.isValid() || value.isNull())
            return QVariant(QString());
        if (value.metaType().id() == qMetaTypeId<KvAutoObjectPtr>())
            RaiseTypeMismatch();
        // Spelled out because QVariant's own text for a boolean is in lower case.
        if (value.metaType().id() == QMetaType::Bool)
            return QVariant(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        return QVariant(value.toString());
    case KvAutoType::Dispatch:
        // An empty value passes unchanged, so a member taking an object must expect to get none.
        if (value.metaType().id() != qMetaTypeId<KvAutoObjectPtr>() && value.isValid() && !value.isNull())
            RaiseTypeMismatch();
        return value;
    }
    return value;
}

QVariant KvAutomationObject::Invoke(int dispId, KvInvokeKind kind, std::vector<QVariant>& args)
{
    const KvMemberTable& table = Members();
    const KvMemberInfo* member = MemberById(table, dispId);
    if (!member)
        throw KvAutomationError(kAutoErrNoMember, QStringLiteral("オブジェクトでサポートされていないプロパティまたはメソッドです。"));
    if (kind == KvInvokeKind::Put) {
        if (member->kind != KvMemberKind::Property)
            throw KvAutomationError(kAutoErrSetNotSupported, QStringLiteral("値を設定できないプロパティです。"));
        if (args.size() != 1)
            throw KvAutomationError(kAutoErrArgCount, QStringLiteral("引数の数が一致していません。"));
        // A property's result type is also the type its new value must have. The converted value
        // replaces the caller's.
        args[0] = ConvertAutoArgument(args[0], member->result);
        KvMemberCall call{kind, args};
        return Serve(*member, call);
    }
    if (member->kind != KvMemberKind::Method) {
        if (!args.empty())
            throw KvAutomationError(kAutoErrArgCount, QStringLiteral("引数の数が一致していません。"));
        // A property is served as a Get even when the caller asked for Call.
        KvMemberCall call{KvInvokeKind::Get, args};
        return Serve(*member, call);
    }
    if (args.size() != member->params.size())
        throw KvAutomationError(kAutoErrArgCount, QStringLiteral("引数の数が一致していません。"));
    // Outputs are converted too: a member reads nothing from them, but their type
    // must be one the member can write.
    std::vector<QVariant> converted(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        converted[i] = member->params[i].byRef ? args[i] : ConvertAutoArgument(args[i], member->params[i].type);
    KvMemberCall call{KvInvokeKind::Call, converted};
    QVariant result = Serve(*member, call);
    // Only outputs are copied back, so inputs keep the caller's own values and types. If the
    // member throws, this is skipped and args stays as it was passed.
    for (size_t i = 0; i < args.size(); ++i) {
        if (member->params[i].byRef)
            args[i] = converted[i];
    }
    return result;
}

QVariant KvAutomationObject::Serve(const KvMemberInfo& member, KvMemberCall& call)
{
    // A row built by KvMemberRow casts the object to its class unchecked, so the row must come
    // from this object's own Members().
    return member.serve(*this, call);
}

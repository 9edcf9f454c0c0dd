/*
 * Builds, converts and combines the script's variant values. Strings, objects and arrays sit
 * behind one shared reference, so passing them around costs no deep copy, and in-place changes go
 * through UniqueStr or MutableArr, which look at the use count first. The operators replace an
 * object operand by its default value, convert what they get to numbers, integers or text, and
 * pick a result type wide enough for the outcome. A conversion or operation that fails throws
 * VbError with an error number and returns nothing. Dates are doubles: whole days from 1899-12-30
 * plus a fraction of a day.
 */
#include "automation/vbscript/vbvalue.h"

#include "automation/vbscript/vbdate.h"
#include "automation/vbscript/vberror.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vbs {

// The base answer for an object that can't be enumerated: it returns false and leaves the list as
// the caller passed it.
bool VbObject::Enumerate(std::vector<VbValue>&)
{
    return false;
}

namespace {

// Str returns a reference, so its answer for non-strings has to be an object that outlives the
// call.
const std::u16string kNoString;

[[noreturn]] void FailValue(int32_t number)
{
    throw VbError(number);
}

} // namespace

// Takes over the text after checking its length, so a string that is too long raises an error
// before any value holds it.
VbValue VbValue::String(std::u16string s)
{
    if (s.size() > kMaxStringLength)
        FailValue(vberr::kOutOfStringSpace);
    VbValue v(VbType::String);
    v.m_ref = std::make_shared<std::u16string>(std::move(s));
    return v;
}

// Shares the caller's buffer instead of copying it, and does not check the length. A null pointer
// is replaced by a new empty string, because Str dereferences the reference of any String value
// without testing it.
VbValue VbValue::String(std::shared_ptr<std::u16string> s)
{
    VbValue v(VbType::String);
    v.m_ref = s ? std::shared_ptr<void>(std::move(s)) : std::make_shared<std::u16string>();
    return v;
}

// A null pointer is allowed and still gives a value of type Object. Such a value equals another
// null one under Is, and VbDefaultValue raises an error for it.
VbValue VbValue::Object(std::shared_ptr<VbObject> o)
{
    VbValue v(VbType::Object);
    v.m_ref = std::move(o);
    return v;
}

VbValue VbValue::Array(std::shared_ptr<VbArray> a)
{
    VbValue v(VbType::Array);
    v.m_ref = std::move(a);
    return v;
}

// Never fails on the type: a value that is not a string reads as empty text. Callers that must
// tell the two apart have to test the type first.
const std::u16string& VbValue::Str() const
{
    return m_type == VbType::String ? *static_cast<const std::u16string*>(m_ref.get()) : kNoString;
}

std::shared_ptr<std::u16string> VbValue::SharedStr() const
{
    return m_type == VbType::String ? std::static_pointer_cast<std::u16string>(m_ref) : nullptr;
}

// Gives write access only to the sole owner of the buffer. Null means either "not a string" or
// "shared", and a caller then has to build a new string, since writing to a shared buffer would
// change other values too. A pointer kept from SharedStr also counts as an owner.
std::u16string* VbValue::UniqueStr()
{
    if (m_type != VbType::String || m_ref.use_count() != 1)
        return nullptr;
    return static_cast<std::u16string*>(m_ref.get());
}

// Null has two meanings here: the value is not an object, or it is an object value holding no
// object. VbDefaultValue tests IsObject first to separate them.
VbObject* VbValue::Obj() const
{
    return m_type == VbType::Object ? static_cast<VbObject*>(m_ref.get()) : nullptr;
}

std::shared_ptr<VbObject> VbValue::SharedObj() const
{
    return m_type == VbType::Object ? std::static_pointer_cast<VbObject>(m_ref) : nullptr;
}

VbArray* VbValue::Arr() const
{
    return m_type == VbType::Array ? static_cast<VbArray*>(m_ref.get()) : nullptr;
}

std::shared_ptr<VbArray> VbValue::SharedArr() const
{
    return m_type == VbType::Array ? std::static_pointer_cast<VbArray>(m_ref) : nullptr;
}

// Copy on write: when other owners exist, this value first moves to its own copy of the array, so
// a write through the result stays invisible to them. Pointers obtained earlier from Arr may still
// refer to the old array, so fetch them again after this call.
VbArray* VbValue::MutableArr()
{
    if (m_type != VbType::Array)
        return nullptr;
    if (m_ref.use_count() > 1) {
        m_ref = std::make_shared<VbArray>(*static_cast<VbArray*>(m_ref.get()));
    }
    return static_cast<VbArray*>(m_ref.get());
}

// Finds an element by its indices, each running from 0 to its upper bound inclusive. Returns null
// instead of throwing for a wrong number of indices, an index out of range or an array without
// dimensions, so the caller must test the result.
VbValue* VbArray::At(const int32_t* indices, size_t count)
{
    if (count != upper.size() || count == 0)
        return nullptr;
    size_t linear = 0;
    size_t stride = 1;
    for (size_t i = 0; i < count; ++i) {
        if (indices[i] < 0 || indices[i] > upper[i])
            return nullptr;
        // The first index varies fastest. With upper bounds 2 and 3, the strides are 1 and 3, and
        // the indices (1, 2) give 1 + 2 * 3 = 7.
        linear += size_t(indices[i]) * stride;
        stride *= size_t(upper[i]) + 1;
    }
    // The bounds alone don't prove that storage exists: items may hold fewer elements than they
    // describe.
    return linear < items.size() ? &items[linear] : nullptr;
}

// ---- Conversions ----------------------------------------------------------------

VbValue VbDefaultValue(const VbValue& v)
{
    if (!v.IsObject())
        return v;
    VbObject* o = v.Obj();
    if (!o)
        FailValue(vberr::kObjectVariableNotSet);
    std::vector<VbValue> noArgs;
    // An empty member name asks the object for its default member, with no arguments.
    VbValue result = o->Invoke(u"", VbInvokeKind::Get, noArgs);
    // A default value that is itself an object is refused, not followed. The converters call
    // themselves on this result, so this also keeps that recursion to a single step.
    if (result.IsObject())
        FailValue(vberr::kTypeMismatch);
    return result;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Infinities and NaN come back
// unchanged, and the range tests of VbToLong and VbToInteger then reject them.
double VbRoundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    const double r = std::nearbyint(v);   // the default rounding mode is to nearest, ties to even
    return r;
}

// Reads a whole string as a number, ignoring spaces and tabs at both ends. It returns false for
// text that is not a number and writes out only on success, so callers may pass an uninitialised
// variable. A well-formed decimal too large for a double throws an overflow instead of returning
// false, which VbIsNumeric relies on.
bool VbParseNumber(std::u16string_view text, double& out)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t' || text[b] == u'\u3000'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t' || text[e - 1] == u'\u3000'))
        --e;
    if (b == e)
        return false;
    std::u16string_view t = text.substr(b, e - b);
    if (t.size() >= 2 && t[0] == u'&') {
        const char16_t kind = t[1] == u'h' || t[1] == u'H' ? u'h' : (t[1] == u'o' || t[1] == u'O') ? u'o' : 0;
        if (!kind || t.size() == 2)
            return false;
        uint64_t n = 0;
        size_t digits = 0;
        for (size_t i = 2; i < t.size(); ++i) {
            const char16_t c = t[i];
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (kind == u'h' && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (kind == u'h' && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                return false;
            if (kind == u'o' && d > 7)
                return false;
            n = n * (kind == u'h' ? 16 : 8) + uint64_t(d);
            // Testing after each digit keeps n within 32 bits, so the next multiplication by 16 or
            // 8 can't wrap the 64-bit variable. Leading zeros don't count against the limit.
            if (n > 0xFFFFFFFFull)
                return false;
            ++digits;
        }
        // Short literals are read as signed 16-bit values, longer ones as signed 32-bit. &HFFFF is
        // therefore -1, while &H0FFFF has five digits and gives 65535. &HFFFFFFFF is -1 again.
        // Octal goes by value alone: up to &O177777 it is 16-bit.
        if (n <= 0xFFFF && (kind == u'h' ? digits <= 4 : n <= 0177777))
            out = double(int16_t(uint16_t(n)));
        else
            out = double(int32_t(uint32_t(n)));
        return true;
    }
    // Decimal: [sign] digits [. digits] [E [sign] digits], checked before strtod so
    // nothing the C library would also accept (hex floats, "inf", "nan") slips in.
    std::string ascii;
    ascii.reserve(t.size());
    size_t i = 0;
    // Reading t[0] is fine here because an all-blank text has already returned false.
    if (t[i] == u'+' || t[i] == u'-')
        ascii.push_back(char(t[i++]));
    size_t mantissaDigits = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        ascii.push_back(char(t[i++]));
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            ascii.push_back(char(t[i++]));
            ++mantissaDigits;
        }
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass, while "." or a lone
    // sign does not.
    if (mantissaDigits == 0)
        return false;
    // D is accepted as an exponent letter as well as E, and is written as "e" because strtod does
    // not know it: "1D3" gives 1000.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        ascii.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ascii.push_back(char(t[i++]));
        size_t expDigits = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            ascii.push_back(char(t[i++]));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over makes the whole text invalid: "12abc" is not read as 12.
    if (i != t.size())
        return false;
    const double d = std::strtod(ascii.c_str(), nullptr);
    if (!std::isfinite(d))
        FailValue(vberr::kOverflow);
    out = d;
    return true;
}

// The common route to a number for arithmetic, comparison and the integer conversions. Empty
// counts as 0, a date as its day number and an object as its default value; Null, arrays and the
// remaining types raise an error.
double VbToDouble(const VbValue& v)
{
    switch (v.Type()) {
    case VbType::Empty:
        return 0;
    case VbType::Null:
        FailValue(vberr::kInvalidUseOfNull);
    case VbType::Boolean:
    case VbType::Byte:
    case VbType::Integer:
    case VbType::Long:
        return v.IntPayload();
    case VbType::Single:
    case VbType::Double:
    case VbType::Date:
        return v.DoublePayload();
    case VbType::String: {
        double d;
        if (!VbParseNumber(v.Str(), d)) {
            // "True" and "False" convert as the Booleans they name.
            const std::u16string key = VbNameKey(v.Str());
            if (key == u"true")
                return -1;
            if (key == u"false")
                return 0;
            FailValue(vberr::kTypeMismatch);
        }
        return d;
    }
    case VbType::Object:
        return VbToDouble(VbDefaultValue(v));
    default:
        FailValue(vberr::kTypeMismatch);
    }
}

// Rounds before it tests the range, so 2147483647.5 becomes 2147483648 and overflows.
int32_t VbToLong(const VbValue& v)
{
    if (v.IsIntegral())
        return v.IntPayload();
    const double d = VbRoundHalfEven(VbToDouble(v));
    // Written as a negated "in range" so that NaN fails too. The test must come before the cast,
    // as converting an out-of-range double to an integer is undefined in C++.
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        FailValue(vberr::kOverflow);
    return int32_t(d);
}

int16_t VbToInteger(const VbValue& v)
{
    const double d = v.IsIntegral() ? double(v.IntPayload()) : VbRoundHalfEven(VbToDouble(v));
    if (!(d >= -32768.0 && d <= 32767.0))
        FailValue(vberr::kOverflow);
    return int16_t(d);
}

// Strings are tried as the names of the Booleans first, with or without # signs, and then as
// numbers. Nothing is rounded, so "0.5" is true although VbToLong would make it 0.
bool VbToBool(const VbValue& v)
{
    switch (v.Type()) {
    case VbType::Empty:
        return false;
    case VbType::Null:
        FailValue(vberr::kInvalidUseOfNull);
    case VbType::String: {
        const std::u16string key = VbNameKey(v.Str());
        if (key == u"true" || key == u"#true#")
            return true;
        if (key == u"false" || key == u"#false#")
            return false;
        double d;
        if (!VbParseNumber(v.Str(), d))
            FailValue(vberr::kTypeMismatch);
        return d != 0;
    }
    case VbType::Object:
        return VbToBool(VbDefaultValue(v));
    case VbType::Array:
    case VbType::Error:
        FailValue(vberr::kTypeMismatch);
    default:
        return VbToDouble(v) != 0;
    }
}

std::u16string VbFormatDouble(double d, bool single)
{
    // Handled apart so that negative zero prints as "0" and not "-0".
    if (d == 0)
        return u"0";
    char buf[64];
    // Fifteen significant digits, or seven for a Single, hide the binary rounding noise: 0.1 + 0.2
    // prints as 0.3. G also drops trailing zeros and switches to an exponent for very large or
    // small values.
    std::snprintf(buf, sizeof buf, single ? "%.7G" : "%.15G", d);
    std::u16string out;
    for (const char* p = buf; *p; ++p)
        out.push_back(char16_t(*p));
    return out;
}

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as the last months of the year before, which puts a leap day at
    // the very end of a year. The day of the year then needs no leap test. For 1970-01-01 the year
    // becomes 1969, era 4, year 369 of the era and day 306, and the sum comes to exactly 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    // One era is 400 years, always 146097 days. The adjustment for negative values makes the
    // division round down, so the day within the era is never negative.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. Day 1460 is the 29 February that ends the
    // era's fourth year: (1460 - 1) / 365 gives 3, where a plain division would already give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March here: 0 to 9 are March to December, 10 and 11 are January and
    // February, which belong to the next calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr int64_t kOleEpochDays = -25569;   // 1899-12-30 counted from 1970-01-01

} // namespace


VbDateParts VbSplitDate(double date)
{
    VbDateParts p;
    const double whole = std::trunc(date);
    // The fraction counts forward from midnight even when the date is negative: -1.25 is
    // 1899-12-29 at 06:00, not a quarter of a day before it. Hence the whole part is cut toward
    // zero and the fraction loses its sign.
    double frac = std::fabs(date - whole);
    int64_t seconds = int64_t(std::llround(frac * 86400.0));
    int64_t days = int64_t(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date < 0 ? -1 : 1;
    }
    CivilFromDays(days + kOleEpochDays, p.year, p.month, p.day);
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    // Sunday is 1. Adding 7 keeps the remainder of a negative day number from going below zero;
    // day 0 gives (0 + 7 + 6) % 7 + 1 = 7.
    p.weekday = int(((days % 7) + 7 + 6) % 7) + 1;   // 1899-12-30 was a Saturday (7)
    return p;
}

double VbDateSerial(int64_t year, int64_t month, int64_t day)
{
    // Months and days beyond their ranges carry over, as DateSerial does.
    int64_t m0 = month - 1;
    // Division must round down for months before January. Month 0 of 2024 gives m0 = -1, so the
    // year drops to 2023 and the next line turns m0 into 11, December. Month 14 gives m0 = 13, so
    // February of the next year.
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    if (year < 100 || year > 9999)
        FailValue(vberr::kInvalidCall);
    // The day is added as a plain offset from the first of the month, so it carries in both
    // directions: day 0 of March 2024 is 29 February.
    const int64_t days = DaysFromCivil(year, unsigned(m0 + 1), 1) + (day - 1) - kOleEpochDays;
    return double(days);
}

// Minutes and seconds beyond 59 need no special care, since everything is summed as seconds: (1,
// 90, 0) is 9000 seconds, the same as 2:30:00.
double VbTimeSerial(int64_t hour, int64_t minute, int64_t second)
{
    return double(hour * 3600 + minute * 60 + second) / 86400.0;
}

std::u16string VbFormatDate(double date)
{
    const VbDateParts p = VbSplitDate(date);
    // Day 0 stands for "no date", so 0.5 prints only as 12:00:00. A value of exactly 0 has neither
    // part and falls to the last branch, which prints the date 1899/12/30.
    const bool hasDate = std::trunc(date) != 0;
    const bool hasTime = p.hour || p.minute || p.second;
    char buf[64] = {};
    if (hasDate && hasTime)
        std::snprintf(buf, sizeof buf, "%04lld/%02u/%02u %d:%02d:%02d", (long long)p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    else if (!hasDate && hasTime)
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", p.hour, p.minute, p.second);
    else
        std::snprintf(buf, sizeof buf, "%04lld/%02u/%02u", (long long)p.year, p.month, p.day);
    std::u16string out;
    for (const char* c = buf; *c; ++c)
        out.push_back(char16_t(*c));
    return out;
}

std::u16string VbToString(const VbValue& v)
{
    switch (v.Type()) {
    case VbType::Empty:
        return {};
    case VbType::Null:
        FailValue(vberr::kInvalidUseOfNull);
    case VbType::Boolean:
        return v.IntPayload() ? u"True" : u"False";
    case VbType::Byte:
    case VbType::Integer:
    case VbType::Long: {
        const std::string s = std::to_string(v.IntPayload());
        return std::u16string(s.begin(), s.end());
    }
    case VbType::Single:
        return VbFormatDouble(v.DoublePayload(), true);
    case VbType::Double:
        return VbFormatDouble(v.DoublePayload());
    case VbType::Date:
        return VbFormatDate(v.DoublePayload());
    case VbType::String:
        return v.Str();
    case VbType::Object:
        return VbToString(VbDefaultValue(v));
    default:
        FailValue(vberr::kTypeMismatch);
    }
}

// Tells whether a value counts as a number without converting it. Dates, Null and objects answer
// false; an object's default value is not looked at.
bool VbIsNumeric(const VbValue& v)
{
    switch (v.Type()) {
    case VbType::Empty:
    case VbType::Boolean:
    case VbType::Byte:
    case VbType::Integer:
    case VbType::Long:
    case VbType::Single:
    case VbType::Double:
        return true;
    case VbType::String: {
        double d;
        try {
            return VbParseNumber(v.Str(), d);
        } catch (const VbError&) {
            return true;   // a number too large for a Double is still a number
        }
    }
    default:
        return false;
    }
}

// Goes through QString for Unicode case rules, so the result may differ in length from the input.
// Don't carry positions from one over to the other.
std::u16string VbUpper(std::u16string_view s)
{
    const QString upper = QString::fromUtf16(s.data(), qsizetype(s.size())).toUpper();
    return std::u16string(reinterpret_cast<const char16_t*>(upper.utf16()), size_t(upper.size()));
}

std::u16string VbLower(std::u16string_view s)
{
    const QString lower = QString::fromUtf16(s.data(), qsizetype(s.size())).toLower();
    return std::u16string(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
}

// Folds only the letters A to Z, so keys don't depend on locale or Unicode tables. Names that
// differ in the case of other letters stay different.
std::u16string VbNameKey(std::u16string_view name)
{
    std::u16string key(name);
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return key;
}

// ---- Operators ------------------------------------------------------------------

namespace {

// The arithmetic ranks: an operation's result takes the higher operand's, and
// overflows into the next wider one.
enum class Rank : uint8_t { Byte, Integer, Long, Single, Double, Date };

// Integer ranks fill both i and d; the real ranks fill only d and leave i at 0. Read i only after
// IsIntRank has confirmed the rank.
struct Operand {
    Rank rank;
    int64_t i;
    double d;
};

Operand ToOperand(const VbValue& raw)
{
    VbValue held;
    // The held variable keeps an object's default value alive for as long as v refers to it, while
    // a plain operand is used without a copy.
    const VbValue& v = raw.IsObject() ? (held = VbDefaultValue(raw)) : raw;
    switch (v.Type()) {
    case VbType::Empty:
        return {Rank::Integer, 0, 0};
    case VbType::Boolean:
    case VbType::Integer:
        return {Rank::Integer, v.IntPayload(), double(v.IntPayload())};
    case VbType::Byte:
        return {Rank::Byte, v.IntPayload(), double(v.IntPayload())};
    case VbType::Long:
        return {Rank::Long, v.IntPayload(), double(v.IntPayload())};
    case VbType::Single:
        return {Rank::Single, 0, v.DoublePayload()};
    case VbType::Double:
        return {Rank::Double, 0, v.DoublePayload()};
    case VbType::Date:
        return {Rank::Date, 0, v.DoublePayload()};
    case VbType::String:
        // A numeric string always takes part as a Double, so "1" + 2 yields a Double 3, not an
        // Integer.
        return {Rank::Double, 0, VbToDouble(v)};
    default:
        FailValue(vberr::kTypeMismatch);
    }
}

bool IsIntRank(Rank r) { return r <= Rank::Long; }

// An integer result in the narrowest type of at least `rank` that holds it.
VbValue IntResult(int64_t n, Rank rank)
{
    // Each test falls through to the next wider type. Bytes 200 + 100 give the Integer 300, Bytes
    // 1 - 2 the Integer -1, Integers 32767 + 1 the Long 32768, and a sum beyond Long becomes a
    // Double.
    if (rank == Rank::Byte && n >= 0 && n <= 255)
        return VbValue::Byte(uint8_t(n));
    if (rank <= Rank::Integer && n >= -32768 && n <= 32767)
        return VbValue::Integer(int16_t(n));
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return VbValue::Long(int32_t(n));
    return VbValue::Double(double(n));
}

// A Single result too large for a float widens to Double; only a result that no double can hold
// raises an overflow.
VbValue RealResult(double d, Rank rank)
{
    if (!std::isfinite(d))
        FailValue(vberr::kOverflow);
    if (rank == Rank::Single && std::fabs(d) <= std::numeric_limits<float>::max())
        return VbValue::Single(float(d));
    if (rank == Rank::Date)
        return VbValue::Date(d);
    return VbValue::Double(d);
}

VbValue Arithmetic(VbOp op, const VbValue& a, const VbValue& b)
{
    const Operand x = ToOperand(a);
    const Operand y = ToOperand(b);
    const Rank rank = std::max(x.rank, y.rank);
    switch (op) {
    case VbOp::Add:
    case VbOp::Sub:
    case VbOp::Mul:
        if (IsIntRank(rank)) {
            // Operands are at most 32 bits wide, so even the product of two extreme Longs fits in
            // 64 bits and IntResult sees the exact value.
            const int64_t n = op == VbOp::Add ? x.i + y.i : op == VbOp::Sub ? x.i - y.i : x.i * y.i;
            return IntResult(n, rank);
        }
        if (rank == Rank::Date) {
            const double d = op == VbOp::Add ? x.d + y.d : op == VbOp::Sub ? x.d - y.d : x.d * y.d;
            // Date - Date is a number of days; a date plus or minus days a date.
            if (op == VbOp::Mul || (op == VbOp::Sub && x.rank == Rank::Date && y.rank == Rank::Date))
                return RealResult(d, Rank::Double);
            // The same span that VbDateSerial accepts for its years: -657434 is 0100-01-01, and
            // 2958465 is 9999-12-31, the last whole day allowed.
            if (!(d >= -657434.0 && d < 2958466.0))
                FailValue(vberr::kOverflow);
            return VbValue::Date(d);
        }
        return RealResult(op == VbOp::Add ? x.d + y.d : op == VbOp::Sub ? x.d - y.d : x.d * y.d, rank);
    case VbOp::Div:
        // Zero divided by zero reports an overflow, any other number divided by zero a division by
        // zero.
        if (y.d == 0)
            FailValue(x.d == 0 ? vberr::kOverflow : vberr::kDivisionByZero);
        // Division never gives an integer type: 6 / 2 is the Double 3. The result stays Single
        // only when a Single is the highest rank and no Long is involved.
        return RealResult(x.d / y.d, rank == Rank::Single && x.rank != Rank::Long && y.rank != Rank::Long ? Rank::Single
                                                                                                          : Rank::Double);
    case VbOp::Pow: {
        if (x.d == 0 && y.d < 0)
            FailValue(vberr::kInvalidCall);
        // A negative base has a real result only for a whole exponent. Checking first gives the
        // script an invalid call error instead of a NaN from pow.
        if (x.d < 0 && y.d != std::trunc(y.d))
            FailValue(vberr::kInvalidCall);
        return RealResult(std::pow(x.d, y.d), Rank::Double);
    }
    default:
        break;
    }
    // \ and Mod work on integers: Long unless both operands fit an Integer.
    const Rank intRank = std::max(x.rank, y.rank) <= Rank::Integer ? Rank::Integer : Rank::Long;
    const int32_t l = IsIntRank(x.rank) ? int32_t(x.i) : VbToLong(VbValue::Double(x.d));
    const int32_t r = IsIntRank(y.rank) ? int32_t(y.i) : VbToLong(VbValue::Double(y.d));
    if (r == 0)
        FailValue(vberr::kDivisionByZero);
    const int64_t n = op == VbOp::IntDiv ? int64_t(l) / r : int64_t(l) % r;
    const VbValue result = IntResult(n, intRank == Rank::Integer && std::max(x.rank, y.rank) == Rank::Byte ? Rank::Byte
                                                                                                          : intRank);
    if (result.Type() == VbType::Double)
        FailValue(vberr::kOverflow);
    return result;
}

// The types that VbCompare may compare as numbers. Unlike VbIsNumeric it accepts dates and refuses
// strings, whatever they contain.
bool IsNumericType(VbType t)
{
    switch (t) {
    case VbType::Empty:
    case VbType::Boolean:
    case VbType::Byte:
    case VbType::Integer:
    case VbType::Long:
    case VbType::Single:
    case VbType::Double:
    case VbType::Date:
        return true;
    default:
        return false;
    }
}

// The integer operand of the logical operators, with whether both fit an Integer.
int32_t LogicalOperand(const VbValue& v) { return VbToLong(v); }

// The cast to 16 bits loses nothing: narrow is set only when the operands fit an Integer, and
// bitwise operators on such values stay within that range.
VbValue LogicalResult(int64_t n, bool booleans, bool narrow)
{
    if (booleans)
        return VbValue::Boolean(n != 0);
    return narrow ? VbValue::Integer(int16_t(n)) : VbValue::Long(int32_t(n));
}

bool NarrowType(VbType t)
{
    return t == VbType::Empty || t == VbType::Boolean || t == VbType::Byte || t == VbType::Integer;
}

VbValue Logical(VbOp op, const VbValue& ra, const VbValue& rb)
{
    const VbValue a = ra.IsObject() ? VbDefaultValue(ra) : ra;
    const VbValue b = rb.IsObject() ? VbDefaultValue(rb) : rb;
    // A Null does not influence the result type; the known operand alone decides it. Null And
    // False is therefore a Boolean, Null And 0 an Integer.
    const bool booleans = (a.Type() == VbType::Boolean || a.IsNull()) && (b.Type() == VbType::Boolean || b.IsNull());
    const bool narrow = (NarrowType(a.Type()) || a.IsNull()) && (NarrowType(b.Type()) || b.IsNull());
    if (a.IsNull() || b.IsNull()) {
        // Null is "unknown": the result is known only where the other operand decides it.
        if (a.IsNull() && b.IsNull())
            return VbValue::Null();
        const VbValue& known = a.IsNull() ? b : a;
        const int32_t k = LogicalOperand(known);
        switch (op) {
        case VbOp::And:
            // Only a 0 forces And to 0, and below only -1, with all bits set, forces Or to -1.
            // With 5 some bits would depend on the unknown side, so Null And 5 stays Null.
            return k == 0 ? LogicalResult(0, booleans, narrow) : VbValue::Null();
        case VbOp::Or:
            return k == -1 ? LogicalResult(-1, booleans, narrow) : VbValue::Null();
        case VbOp::Imp:
            // Imp is not symmetric: an unknown left side is settled by a true right side, an
            // unknown right side by a false left one.
            if (a.IsNull())
                return k == -1 ? LogicalResult(-1, booleans, narrow) : VbValue::Null();
            return k == 0 ? LogicalResult(-1, booleans, narrow) : VbValue::Null();
        default:
            return VbValue::Null();
        }
    }
    const int32_t x = LogicalOperand(a);
    const int32_t y = LogicalOperand(b);
    int32_t n = 0;
    switch (op) {
    case VbOp::And: n = x & y; break;
    case VbOp::Or: n = x | y; break;
    case VbOp::Xor: n = x ^ y; break;
    case VbOp::Eqv: n = ~(x ^ y); break;
    case VbOp::Imp: n = ~x | y; break;
    default: break;
    }
    return LogicalResult(n, booleans, narrow);
}

int CompareStrings(std::u16string_view a, std::u16string_view b, bool textCompare)
{
    // Ignoring case means comparing the uppercase forms by their UTF-16 code units, not by a
    // language's sort order.
    if (textCompare) {
        const std::u16string ua = VbUpper(a), ub = VbUpper(b);
        const int c = ua.compare(ub);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

// Returns -1, 0 or 1. With a Null operand it returns 0 and sets isNull, so callers must look at
// isNull before they take 0 to mean equal.
int VbCompare(const VbValue& ra, const VbValue& rb, bool textCompare, bool& isNull)
{
    isNull = false;
    VbValue heldA, heldB;
    const VbValue& a = ra.IsObject() ? (heldA = VbDefaultValue(ra)) : ra;
    const VbValue& b = rb.IsObject() ? (heldB = VbDefaultValue(rb)) : rb;
    if (a.IsNull() || b.IsNull()) {
        isNull = true;
        return 0;
    }
    if (a.IsArray() || b.IsArray() || a.IsMissing() || b.IsMissing())
        FailValue(vberr::kTypeMismatch);
    if (a.IsString() && b.IsString())
        return CompareStrings(a.Str(), b.Str(), textCompare);
    if (a.IsString() || b.IsString()) {
        const VbValue& other = a.IsString() ? b : a;
        // Empty compares with a string as empty text, and with a number as 0.
        if (other.IsEmpty())
            return a.IsString() ? CompareStrings(a.Str(), u"", textCompare) : CompareStrings(u"", b.Str(), textCompare);
        // A number is less than any string.
        return a.IsString() ? 1 : -1;
    }
    if (IsNumericType(a.Type()) && IsNumericType(b.Type())) {
        if (a.IsIntegral() && b.IsIntegral())
            return a.IntPayload() < b.IntPayload() ? -1 : a.IntPayload() > b.IntPayload() ? 1 : 0;
        const double x = VbToDouble(a), y = VbToDouble(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    FailValue(vberr::kTypeMismatch);
}

VbValue VbBinary(VbOp op, const VbValue& a, const VbValue& b)
{
    switch (op) {
    case VbOp::Concat: {
        // Concatenation treats a single Null as empty text and gives Null only when both sides are
        // Null, unlike the arithmetic operators, where one is enough.
        if (a.IsNull() && b.IsNull())
            return VbValue::Null();
        std::u16string s = a.IsNull() ? std::u16string() : VbToString(a);
        const std::u16string t = b.IsNull() ? std::u16string() : VbToString(b);
        if (s.size() + t.size() > kMaxStringLength)
            FailValue(vberr::kOutOfStringSpace);
        s += t;
        return VbValue::String(std::move(s));
    }
    case VbOp::Add:
        if (a.IsNull() || b.IsNull())
            return VbValue::Null();
        // Two strings are joined even if both look like numbers: "1" + "2" is "12". Arithmetic
        // gets a string only when the other side is neither a string nor Empty.
        if (a.IsString() && b.IsString()) {
            if (a.Str().size() + b.Str().size() > kMaxStringLength)
                FailValue(vberr::kOutOfStringSpace);
            return VbValue::String(a.Str() + b.Str());
        }
        if ((a.IsString() && b.IsEmpty()) || (a.IsEmpty() && b.IsString()))
            return a.IsString() ? a : b;
        return Arithmetic(op, a, b);
    case VbOp::Sub:
    case VbOp::Mul:
    case VbOp::Div:
    case VbOp::IntDiv:
    case VbOp::Mod:
    case VbOp::Pow:
        if (a.IsNull() || b.IsNull())
            return VbValue::Null();
        return Arithmetic(op, a, b);
    case VbOp::Eq:
    case VbOp::Ne:
    case VbOp::Lt:
    case VbOp::Gt:
    case VbOp::Le:
    case VbOp::Ge: {
        bool isNull = false;
        // The comparison operators always distinguish case; only direct callers of VbCompare can
        // ask for a text comparison.
        const int c = VbCompare(a, b, false, isNull);
        if (isNull)
            return VbValue::Null();
        bool r = false;
        switch (op) {
        case VbOp::Eq: r = c == 0; break;
        case VbOp::Ne: r = c != 0; break;
        case VbOp::Lt: r = c < 0; break;
        case VbOp::Gt: r = c > 0; break;
        case VbOp::Le: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        return VbValue::Boolean(r);
    }
    case VbOp::Is:
        if (!a.IsObject() || !b.IsObject())
            FailValue(vberr::kObjectRequired);
        // Compares identity, not content. Two values that hold no object count as the same.
        return VbValue::Boolean(a.Obj() == b.Obj());
    case VbOp::And:
    case VbOp::Or:
    case VbOp::Xor:
    case VbOp::Eqv:
    case VbOp::Imp:
        return Logical(op, a, b);
    default:
        FailValue(vberr::kTypeMismatch);
    }
}

VbValue VbNegate(const VbValue& raw)
{
    const VbValue a = raw.IsObject() ? VbDefaultValue(raw) : raw;
    switch (a.Type()) {
    case VbType::Null:
        return a;
    case VbType::Empty:
        return VbValue::Integer(0);
    case VbType::Boolean:
    case VbType::Byte:
    case VbType::Integer:
        // Negation can outgrow the type, so it goes through IntResult in 64 bits: the Integer
        // -32768 becomes the Long 32768, and the lowest Long becomes a Double. A Byte gives an
        // Integer, as it can't hold a negative number.
        return IntResult(-int64_t(a.IntPayload()), Rank::Integer);
    case VbType::Long:
        return IntResult(-int64_t(a.IntPayload()), Rank::Long);
    case VbType::Single:
        return VbValue::Single(float(-a.DoublePayload()));
    case VbType::Date:
        return VbValue::Date(-a.DoublePayload());
    case VbType::Double:
    case VbType::String:
        return VbValue::Double(-VbToDouble(a));
    default:
        FailValue(vberr::kTypeMismatch);
    }
}

VbValue VbNot(const VbValue& raw)
{
    const VbValue a = raw.IsObject() ? VbDefaultValue(raw) : raw;
    if (a.IsNull())
        return a;
    // A Boolean is flipped logically and stays Boolean; everything else has its bits inverted, so
    // Not 5 is -6.
    if (a.Type() == VbType::Boolean)
        return VbValue::Boolean(a.IntPayload() == 0);
    const int32_t n = ~VbToLong(a);
    // The result keeps the width of the operand: Not on the Byte 5 keeps the low eight bits of -6,
    // which is 250, and Not Empty is the Integer -1. Reals and strings are rounded to Long first,
    // so Not 2.5 is the Long -3.
    if (NarrowType(a.Type()))
        return a.Type() == VbType::Byte ? VbValue::Byte(uint8_t(n)) : VbValue::Integer(int16_t(n));
    return VbValue::Long(n);
}

} // namespace vbs

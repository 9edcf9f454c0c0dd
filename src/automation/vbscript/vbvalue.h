#pragma once
// The VBScript Variant: Empty, Null, Boolean, Byte, Integer, Long, Single, Double,
// Date, String, Object (Nothing when null), Error (a missing optional argument) and
// arrays of one or more dimensions. Strings and arrays are shared and copied on
// write, so a value copies in constant time and still behaves as a value.

#include "automation/vbscript/vbobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

// VarType's numbers.
enum class VbType : uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Byte = 17,
    Array = 8192,
};

struct VbArray;

// The longest string a macro may build, in UTF-16 units: beyond it the string
// functions and & raise "out of string space" instead of exhausting memory.
inline constexpr size_t kMaxStringLength = size_t(1) << 26;
// The most elements one array may hold; ReDim beyond it raises "out of memory".
inline constexpr int64_t kMaxArrayElements = int64_t(1) << 24;

class VbValue {
public:
    VbValue() = default;

    static VbValue Null() { return VbValue(VbType::Null); }
    static VbValue Boolean(bool b) { VbValue v(VbType::Boolean); v.m_int = b ? -1 : 0; return v; }
    static VbValue Byte(uint8_t n) { VbValue v(VbType::Byte); v.m_int = n; return v; }
    static VbValue Integer(int16_t n) { VbValue v(VbType::Integer); v.m_int = n; return v; }
    static VbValue Long(int32_t n) { VbValue v(VbType::Long); v.m_int = n; return v; }
    static VbValue Single(float f) { VbValue v(VbType::Single); v.m_double = f; return v; }
    static VbValue Double(double d) { VbValue v(VbType::Double); v.m_double = d; return v; }
    static VbValue Date(double d) { VbValue v(VbType::Date); v.m_double = d; return v; }
    static VbValue String(std::u16string s);
    static VbValue String(std::shared_ptr<std::u16string> s);
    static VbValue Object(std::shared_ptr<VbObject> o);
    static VbValue Nothing() { return Object(nullptr); }
    static VbValue Array(std::shared_ptr<VbArray> a);
    // A missing optional argument.
    static VbValue Missing() { VbValue v(VbType::Error); v.m_int = int32_t(0x80020004u); return v; }

    VbType Type() const { return m_type; }
    bool IsEmpty() const { return m_type == VbType::Empty; }
    bool IsNull() const { return m_type == VbType::Null; }
    bool IsString() const { return m_type == VbType::String; }
    bool IsObject() const { return m_type == VbType::Object; }
    bool IsArray() const { return m_type == VbType::Array; }
    bool IsMissing() const { return m_type == VbType::Error; }
    bool IsIntegral() const
    {
        return m_type == VbType::Integer || m_type == VbType::Long || m_type == VbType::Byte || m_type == VbType::Boolean;
    }

    // Raw payloads: the integer of Boolean/Byte/Integer/Long, the double of
    // Single/Double/Date.
    int32_t IntPayload() const { return m_int; }
    double DoublePayload() const { return m_double; }

    // The string of a String value (an empty string otherwise).
    const std::u16string& Str() const;
    std::shared_ptr<std::u16string> SharedStr() const;
    // The string buffer of a String value when nothing else shares it, for
    // appending in place; null otherwise.
    std::u16string* UniqueStr();
    VbObject* Obj() const;
    std::shared_ptr<VbObject> SharedObj() const;
    VbArray* Arr() const;
    std::shared_ptr<VbArray> SharedArr() const;
    // The array for writing: copied first when another value shares it.
    VbArray* MutableArr();

private:
    explicit VbValue(VbType t) : m_type(t) {}

    VbType m_type = VbType::Empty;
    union {
        int32_t m_int = 0;
        double m_double;
    };
    std::shared_ptr<void> m_ref;   // the string, the array or the object
};

struct VbArray {
    // Lower and upper bound of each dimension; the lower bound is 0 in VBScript.
    std::vector<int32_t> upper;
    // Elements with the first index varying fastest, so ReDim Preserve of the last
    // dimension keeps the elements where they are.
    std::vector<VbValue> items;
    // Declared with its size (Dim a(3)): ReDim refuses it.
    bool fixed = false;

    size_t Dimensions() const { return upper.size(); }
    // The element of the indices, or null when one is out of range or the count is
    // wrong.
    VbValue* At(const int32_t* indices, size_t count);
};

// ---- Conversions (throw VbError) -------------------------------------------------

// The value an object stands for (its default member); other values unchanged.
VbValue VbDefaultValue(const VbValue& v);

double VbToDouble(const VbValue& v);
int32_t VbToLong(const VbValue& v);       // rounds half to even; 6 beyond the Long range
int16_t VbToInteger(const VbValue& v);    // rounds half to even; 6 beyond the Integer range
bool VbToBool(const VbValue& v);
std::u16string VbToString(const VbValue& v);
// Whether the value converts to a number (IsNumeric).
bool VbIsNumeric(const VbValue& v);
// Parses a numeric string as the conversions accept it (spaces, sign, decimals,
// exponent, &H and &O); false when it is none.
bool VbParseNumber(std::u16string_view text, double& out);

// Banker's rounding of a double to an integer value, as the language's
// conversions do (2.5 -> 2, 3.5 -> 4).
double VbRoundHalfEven(double v);

// The text of numbers as CStr writes them: 15 significant digits for Double, 7 for
// Single, an exponent beyond that.
std::u16string VbFormatDouble(double d, bool single = false);
std::u16string VbFormatDate(double date);

// ---- Operators ------------------------------------------------------------------

enum class VbOp : uint8_t {
    Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor, Eqv, Imp,
    Neg, Not,
};

VbValue VbBinary(VbOp op, const VbValue& a, const VbValue& b);
VbValue VbNegate(const VbValue& a);
VbValue VbNot(const VbValue& a);
// Compares two values as the comparison operators do: -1, 0 or 1; `isNull` set when
// either is Null (the result is then Null). textCompare ignores case of strings.
int VbCompare(const VbValue& a, const VbValue& b, bool textCompare, bool& isNull);

// Upper- and lower-casing as UCase and LCase do.
std::u16string VbUpper(std::u16string_view s);
std::u16string VbLower(std::u16string_view s);
// The ASCII lower case of a name, the key names are looked up by.
std::u16string VbNameKey(std::u16string_view name);

} // namespace vbs

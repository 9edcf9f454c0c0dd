/*
 * Implements the built-in constants and functions of the script language as one table, whose rows
 * hold a lower-case name, the argument counts allowed and a function to run. VbFindBuiltin turns a
 * name into a row number, and VbCallBuiltin takes that number and checks the arguments before the
 * row's function runs. The helpers above the table read and convert arguments and throw a VbError
 * when one is unfit. The clock, random state, Err object and dialogs are reached through the
 * VbBuiltinContext passed in, so the table keeps no state between calls.
 */
#include "automation/vbscript/vbbuiltins.h"

#include "automation/vbscript/vbdate.h"
#include "automation/vbscript/vberror.h"

#include "platform/codepage932.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace vbs {

namespace {

using Args = std::vector<VbValue>;
using BuiltinFn = VbValue (*)(VbBuiltinContext&, Args&);

// One row of kBuiltins. The counts are checked by VbCallBuiltin before fn is entered, so a body
// may index its required arguments directly but must ask Given about the optional ones.
struct Builtin {
    // Must be lower case and a literal: the lookup compares exactly, and the index keeps views of
    // these characters for the life of the program.
    std::u16string_view name;
    int16_t minArgs;
    int16_t maxArgs;
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // need from outside comes through the context.
    BuiltinFn fn;
};

// Being noreturn lets callers end a branch with Fail and still index, narrow or return afterwards,
// knowing the refused value never gets that far.
[[noreturn]] void Fail(int32_t number)
{
    throw VbError(number);
}

// An optional argument can be absent in two ways: cut off at the end of the list, or left blank
// between commas and passed as a Missing value. Both count as not given, and the size test must
// come first because a[i] is not bounds-checked.
bool Given(const Args& a, size_t i)
{
    return i < a.size() && !a[i].IsMissing();
}

// Does not check that the argument exists; use it for required places or after Given.
std::u16string Str(const Args& a, size_t i)
{
    return VbToString(a[i]);
}

int32_t Long(const Args& a, size_t i)
{
    return VbToLong(a[i]);
}

// A count or position argument: at least `min`, else "invalid procedure call".
int64_t Count(const Args& a, size_t i, int64_t min)
{
    // The minimum passed by callers is 0 or 1, so the result is never negative and can be cast to
    // size_t without wrapping round to a huge length.
    const int32_t n = VbToLong(a[i]);
    if (n < min)
        Fail(vberr::kInvalidCall);
    return n;
}

// Reads the optional compare argument. Left out means binary; 0, 1 and 2 are accepted, but only 1
// turns on the case-folded search, so 2 behaves as binary. Other values raise an invalid call.
bool TextCompare(const Args& a, size_t i)
{
    if (!Given(a, i))
        return false;
    const int32_t mode = Long(a, i);
    if (mode < 0 || mode > 2)
        Fail(vberr::kInvalidCall);
    return mode == 1;
}

VbValue MakeString(std::u16string s)
{
    return VbValue::String(std::move(s));
}

// Picks the narrowest type, as a script can see the difference through TypeName: 2024 becomes an
// Integer, 40000 a Long. The number must fit 32 bits, since the Long branch simply narrows it.
VbValue MakeNumber(int64_t n)
{
    if (n >= -32768 && n <= 32767)
        return VbValue::Integer(int16_t(n));
    return VbValue::Long(int32_t(n));
}

// Unlike MakeNumber, this gives a Long even for small values, so the subtype of a named constant
// does not depend on its size.
VbValue LongConst(int32_t n)
{
    return VbValue::Long(n);
}

// The first place of needle in hay from `from`, in time linear in their lengths
// whatever they hold: a long needle of a repeated character over a long text of it
// costs no more than a short one (the library's search compares the needle again at
// every place).
size_t FindLinear(std::u16string_view hay, std::u16string_view needle, size_t from)
{
    // A short needle costs at most 16 comparisons at each place, so the library search is still
    // linear and needs no table. It also settles the awkward cases: an empty needle, and a start
    // at or past the end.
    if (needle.size() <= 16 || from >= hay.size())
        return hay.find(needle, from);
    // Knuth, Morris and Pratt: each character of hay is looked at a bounded number of times.
    std::vector<size_t> border(needle.size() + 1, 0);
    // border[n] is the length of the longest proper prefix of the needle's first n characters that
    // is also their suffix. For "aabaa" border[5] is 2, so after a mismatch behind those five
    // characters the first two already count as matched.
    for (size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k];
        if (needle[i] == needle[k])
            ++k;
        border[i + 1] = k;
    }
    // k is how many characters of the needle match the text ending just before i. On a mismatch k
    // falls back through border while i stays put, so the text is never read backwards.
    for (size_t i = from, k = 0; i < hay.size(); ++i) {
        while (k > 0 && hay[i] != needle[k])
            k = border[k];
        if (hay[i] == needle[k])
            ++k;
        // i is the last character of the match, so a needle of 17 characters completed at i = 20
        // starts at 20 + 1 - 17 = 4.
        if (k == needle.size())
            return i + 1 - needle.size();
    }
    return std::u16string_view::npos;
}

// A text searched for one needle, once or many times: under text comparison both are
// folded once, so that the searches cost what binary ones do.
class TextSearch {
public:
    // Holds views, not copies, of what it is given: the caller's strings must outlive the object,
    // as the local strings in Split and Replace do.
    TextSearch(std::u16string_view hay, std::u16string_view needle, bool text) : m_hay(hay), m_needle(needle)
    {
        if (!text)
            return;
        m_foldedHay = VbUpper(hay);
        m_foldedNeedle = VbUpper(needle);
        // A folding that changes a length (a character that becomes two) would move
        // the places: such a text is searched as it stands.
        if (m_foldedHay.size() == hay.size() && m_foldedNeedle.size() == needle.size()) {
            // From here the views point into this object's own folded copies. Lengths are equal,
            // so a place found in the folded text is the same place in the caller's text, and
            // callers cut the original, unfolded string with it.
            m_hay = m_foldedHay;
            m_needle = m_foldedNeedle;
        }
    }
    // Copying is forbidden because the views of a copy would still point at the folded strings of
    // the first object and dangle once it is gone.
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    size_t Find(size_t from) const { return FindLinear(m_hay, m_needle, from); }
    // Here from is the highest place at which a match may start, not where it must end; InStrRev
    // subtracts the needle's length to get it.
    size_t FindRev(size_t from) const { return m_hay.rfind(m_needle, from); }

private:
    std::u16string m_foldedHay;
    std::u16string m_foldedNeedle;
    std::u16string_view m_hay;
    std::u16string_view m_needle;
};

// Folds both strings anew on each call, which suits a single search. For repeated searches of one
// text keep a TextSearch instead.
size_t Find(std::u16string_view hay, std::u16string_view needle, size_t from, bool text)
{
    return TextSearch(hay, needle, text).Find(from);
}

size_t FindRev(std::u16string_view hay, std::u16string_view needle, size_t from, bool text)
{
    return TextSearch(hay, needle, text).FindRev(from);
}

// Call it before allocating when the length is known, as Space does, or after each growing step
// when it is not, as Replace and Join do, so that a runaway result stops early.
void CheckLength(size_t n)
{
    if (n > kMaxStringLength)
        Fail(vberr::kOutOfStringSpace);
}

// Makes a one-dimensional array whose lower bound is 0. The upper bound is the count less one, so
// an empty list gives -1 and a script's loop from 0 to UBound runs no times.
VbValue NewArray(std::vector<VbValue> items)
{
    auto a = std::make_shared<VbArray>();
    // The bound must be taken before the items are moved away on the next line, after which their
    // size can no longer be relied on.
    a->upper.push_back(int32_t(items.size()) - 1);
    a->items = std::move(items);
    return VbValue::Array(std::move(a));
}

// The pointer is borrowed from the argument, so it is good only while the argument list is.
// Anything that is not an array raises a type mismatch.
VbArray* ArrayArg(const Args& a, size_t i)
{
    VbArray* arr = a[i].Arr();
    if (!arr)
        Fail(vberr::kTypeMismatch);
    return arr;
}

// Turns an argument into a date serial, a double whose whole part counts days and whose fraction
// is the time of day. Date values give their payload unchanged, and text and numbers are
// converted.
double DateArg(const Args& a, size_t i)
{
    const VbValue& v = a[i];
    if (v.Type() == VbType::Date)
        return v.DoublePayload();
    if (v.IsString()) {
        // Dates written as text: the literal forms (yyyy/m/d, m/d/yyyy, h:mm:ss).
        double d;
        // Number text is tried before date text, so "1.5" is taken as the serial 1.5, and only
        // what is not a number goes to the date parser.
        if (VbParseNumber(v.Str(), d))
            return d;
        if (VbParseDateText(v.Str(), d))
            return d;
        Fail(vberr::kTypeMismatch);
    }
    return VbToDouble(v);
}

// Int and Fix keep the type of their argument.
VbValue Rounded(const VbValue& v, double (*f)(double))
{
    switch (v.Type()) {
    case VbType::Null:
        return v;
    case VbType::Empty:
        return VbValue::Integer(0);
    case VbType::Boolean:
        return VbValue::Integer(int16_t(v.IntPayload()));
    case VbType::Byte:
    case VbType::Integer:
    case VbType::Long:
        return v;
    case VbType::Single:
        return VbValue::Single(float(f(v.DoublePayload())));
    case VbType::Date:
        return VbValue::Date(f(v.DoublePayload()));
    default:
        return VbValue::Double(f(VbToDouble(v)));
    }
}

// Gives the digits without a prefix or sign. Negative numbers show their two's complement at the
// width of their type: Integer -1 gives FFFF in base 16, while Long -1 gives FFFFFFFF.
std::u16string Radix(const VbValue& v, unsigned base)
{
    uint32_t n;
    if (v.Type() == VbType::Integer || v.Type() == VbType::Boolean || v.Type() == VbType::Byte || v.IsEmpty())
        n = v.IsEmpty() ? 0 : uint16_t(int16_t(v.IntPayload()));
    else
        n = uint32_t(VbToLong(v));
    if (v.Type() == VbType::Integer && v.IntPayload() < 0)
        n &= 0xFFFF;
    std::u16string out;
    // The loop tests at the end so that zero still yields one digit. Digits come out lowest first,
    // 26 in base 16 as "A" then "1", and are reversed afterwards to "1A".
    do {
        const unsigned d = n % base;
        out.push_back(char16_t(d < 10 ? u'0' + d : u'A' + d - 10));
        n /= base;
    } while (n);
    std::reverse(out.begin(), out.end());
    return out;
}

// Asc/Chr work on the ANSI code page, 932.
int32_t AscOf(std::u16string_view s)
{
    if (s.empty())
        Fail(vberr::kInvalidCall);
    const char16_t c = s[0];
    // The zero character is answered first, because a 0 from the encoder below is read as "not in
    // the code page" and would turn it into a question mark.
    if (c == 0)
        return 0;
    // Half of a surrogate pair is no character by itself, and code page 932 has no place for it,
    // so it gives the same question mark as other characters without a code.
    if (c >= 0xD800 && c <= 0xDFFF)
        return '?';
    const uint16_t code = Cp932EncodeChar(c);
    if (code == 0)
        return '?';
    // Two-byte codes are returned as signed 16-bit numbers: code 0x82A0, which is 33440, comes
    // back as -32096. One-byte codes stay positive.
    return code > 0xFF ? int16_t(code) : code;
}

std::u16string ChrOf(int32_t code)
{
    // Accepts both the signed and the unsigned form of a 16-bit code, so that what Asc returns can
    // be given back: -32096 and 33440 both become 0x82A0 in the cast below.
    if (code < -32768 || code > 65535)
        Fail(vberr::kInvalidCall);
    const uint16_t c = uint16_t(code);
    // Code 0 is a valid character, but a 0 from the decoder means there is none, so it has to be
    // handled before decoding.
    if (c == 0)
        return std::u16string(1, u'\0');
    const char32_t ch = Cp932DecodeCode(c);
    if (ch == 0)
        Fail(vberr::kInvalidCall);
    return std::u16string(1, char16_t(ch));
}

// Indexed from 0, so MonthName uses its argument less one after checking it is 1 to 12.
const std::u16string_view kMonthNames[] = {u"1月", u"2月", u"3月", u"4月", u"5月", u"6月",
                                           u"7月", u"8月", u"9月", u"10月", u"11月", u"12月"};
// Starts with Sunday at index 0; the arithmetic in WeekdayName depends on that order, and the
// short names below must keep it too.
const std::u16string_view kWeekdayNames[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};
const std::u16string_view kWeekdayAbbrev[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// Removes only the plain space U+0020; tabs, line ends and full-width spaces stay. The b < e and e
// > b tests stop the two loops from crossing on a text made wholly of spaces, which becomes an
// empty string.
VbValue Trimmed(const Args& a, bool left, bool right)
{
    if (a[0].IsNull())
        return a[0];
    std::u16string s = Str(a, 0);
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == u' ')
            ++b;
    if (right)
        while (e > b && s[e - 1] == u' ')
            --e;
    return MakeString(s.substr(b, e - b));
}

VbValue Split(Args& a)
{
    const std::u16string s = Str(a, 0);
    const std::u16string delim = Given(a, 1) ? Str(a, 1) : std::u16string(u" ");
    const int64_t limit = Given(a, 2) ? VbToLong(a[2]) : -1;
    if (limit < -1)
        Fail(vberr::kInvalidCall);
    const bool text = TextCompare(a, 3);
    std::vector<VbValue> parts;
    // An empty text gives an array with no items, so its UBound is -1, not an array holding one
    // empty string.
    if (s.empty())
        return NewArray({});
    // An empty delimiter must not reach the search loop: it would be found at the starting place
    // each time and the start would never move on.
    if (delim.empty() || limit == 1) {
        parts.push_back(MakeString(s));
        return NewArray(std::move(parts));
    }
    // The cuts are counted before any item is made: a text of tens of millions of
    // delimiters is refused at once instead of after building an array it cannot keep.
    std::vector<size_t> cuts;
    const TextSearch search(s, delim, text);
    for (size_t start = 0;;) {
        // A limit of n pieces needs n - 1 cuts. Splitting "a,b,c" with limit 2 stops after one cut
        // and leaves "a" and "b,c", the last piece keeping its delimiters.
        if (limit > 0 && int64_t(cuts.size()) == limit - 1)
            break;
        const size_t at = search.Find(start);
        if (at == std::u16string::npos)
            break;
        // This cut is not stored yet: with it there are cuts.size() + 1 cuts, and those make
        // cuts.size() + 2 items.
        if (int64_t(cuts.size()) + 2 > kMaxArrayElements)
            Fail(vberr::kOutOfMemory);
        cuts.push_back(at);
        start = at + delim.size();
    }
    parts.reserve(cuts.size() + 1);
    // The second pass repeats the steps of the first over the stored cuts. Pieces are taken from s
    // itself, so they keep their own case even under text comparison.
    size_t start = 0;
    for (const size_t at : cuts) {
        parts.push_back(MakeString(s.substr(start, at - start)));
        start = at + delim.size();
    }
    // What follows the last cut is always added, so a text ending in a delimiter gets an empty
    // last item.
    parts.push_back(MakeString(s.substr(start)));
    return NewArray(std::move(parts));
}

// Scans once from left to right and never looks again at text it has put in, so a replacement that
// contains the search text does not loop. The argument checks come before the early returns, so a
// bad count or compare mode is an error even when nothing would be replaced.
VbValue Replace(Args& a)
{
    if (a[0].IsNull())
        return a[0];
    const std::u16string s = Str(a, 0);
    const std::u16string find = Str(a, 1);
    const std::u16string with = Str(a, 2);
    const int64_t start = Given(a, 3) ? Count(a, 3, 1) : 1;
    const int64_t count = Given(a, 4) ? VbToLong(a[4]) : -1;
    if (count < -1)
        Fail(vberr::kInvalidCall);
    const bool text = TextCompare(a, 5);
    // The result starts at `start`, as the language's Replace returns it.
    if (size_t(start) > s.size())
        return MakeString(u"");
    // Everything before start is dropped from the result: replacing "b" by "X" in "abcabc" from 3
    // works on "cabc" and returns "caXc".
    const std::u16string src = s.substr(size_t(start - 1));
    // An empty search text matches everywhere without moving forward, so it must leave before the
    // loop.
    if (find.empty() || count == 0)
        return MakeString(src);
    std::u16string out;
    size_t pos = 0;
    int64_t done = 0;
    const TextSearch search(src, find, text);
    for (;;) {
        // A count of -1 means no limit; otherwise the loop ends after that many replacements and
        // the rest is copied as it stands.
        if (count >= 0 && done == count)
            break;
        const size_t at = search.Find(pos);
        if (at == std::u16string::npos)
            break;
        out.append(src, pos, at - pos);
        out += with;
        // Checked after each replacement, so a long replacement text used many times is refused
        // soon after passing the limit and not after the whole result is built.
        CheckLength(out.size());
        pos = at + find.size();
        ++done;
    }
    out.append(src, pos, std::u16string::npos);
    CheckLength(out.size());
    return MakeString(std::move(out));
}

VbValue Join(Args& a)
{
    VbArray* arr = ArrayArg(a, 0);
    if (arr->Dimensions() > 1)
        Fail(vberr::kInvalidCall);
    const std::u16string delim = Given(a, 1) ? Str(a, 1) : std::u16string(u" ");
    std::u16string out;
    for (size_t i = 0; i < arr->items.size(); ++i) {
        if (i)
            out += delim;
        // A Null item counts as empty text but keeps its delimiter: "a", Null and "b" joined with
        // a comma give "a,,b".
        out += arr->items[i].IsNull() ? std::u16string() : VbToString(arr->items[i]);
        CheckLength(out.size());
    }
    return MakeString(std::move(out));
}

// Keeps the items that contain the value, or with include false those that do not. Items are
// compared and returned as text, so a number in the source array becomes a String in the result.
// An empty value is found in every item.
VbValue Filter(Args& a)
{
    VbArray* arr = ArrayArg(a, 0);
    if (arr->Dimensions() > 1)
        Fail(vberr::kInvalidCall);
    const std::u16string value = Str(a, 1);
    const bool include = Given(a, 2) ? VbToBool(a[2]) : true;
    const bool text = TextCompare(a, 3);
    std::vector<VbValue> out;
    for (const VbValue& v : arr->items) {
        const std::u16string s = VbToString(v);
        const bool has = Find(s, value, 0, text) != std::u16string::npos;
        if (has == include)
            out.push_back(MakeString(s));
    }
    return NewArray(std::move(out));
}

// Dimensions are numbered from 1 in the script and from 0 in the vector. The lower bound is always
// 0, but the dimension is checked for LBound as well, so a wrong one is an error in both.
VbValue Bound(Args& a, bool upper)
{
    VbArray* arr = ArrayArg(a, 0);
    const int32_t dim = Given(a, 1) ? Long(a, 1) : 1;
    if (dim < 1 || size_t(dim) > arr->Dimensions())
        Fail(vberr::kSubscriptOutOfRange);
    return VbValue::Long(upper ? arr->upper[size_t(dim - 1)] : 0);
}

VbValue RoundFn(Args& a)
{
    const VbValue& v = a[0];
    if (v.IsNull())
        return v;
    const int32_t places = Given(a, 1) ? Long(a, 1) : 0;
    if (places < 0)
        Fail(vberr::kInvalidCall);
    // Whole numbers have no decimals to round and keep their type; only Boolean and Empty are
    // changed, to Integer.
    if (v.IsIntegral() || v.IsEmpty())
        return v.IsEmpty() ? VbValue::Integer(0) : v.Type() == VbType::Boolean ? VbValue::Integer(int16_t(v.IntPayload())) : v;
    const double d = VbToDouble(v);
    double r;
    if (places == 0) {
        r = VbRoundHalfEven(d);
    } else if (places > 15) {
        // More than 15 places is past the decimal precision a double can be counted on for, so the
        // value is returned as it is.
        r = d;
    } else {
        // Round on the decimal text, so 2.675 (stored just below) is judged on the
        // digits the user wrote.
        const double scale = std::pow(10.0, places);
        const double scaled = d * scale;
        const double nearest = std::nearbyint(scaled);
        // Scaling can leave a tiny binary error, so a product within the tolerance of a whole
        // number is taken as that number; otherwise it is rounded half to even. The tolerance
        // grows with the value, as the error does.
        r = (std::fabs(scaled - nearest) < 1e-9 * std::max(1.0, std::fabs(scaled)) ? nearest : VbRoundHalfEven(scaled)) / scale;
        // Catches halves that the binary error has moved slightly off .5. For 2.675 and two places
        // the product is about 267.5: t is 267, odd, so the result is 268 / 100 = 2.68. For 2.665
        // t is 266, even, and the result is 2.66. Negative values step away from zero, so -2.675
        // gives -2.68.
        if (std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) < 1e-9) {
            // An exact half in decimal: to even.
            const double t = std::trunc(scaled);
            r = (std::fmod(t, 2.0) == 0 ? t : t + (scaled > 0 ? 1 : -1)) / scale;
        }
    }
    if (v.Type() == VbType::Single)
        return VbValue::Single(float(r));
    return VbValue::Double(r);
}

VbValue StringFn(Args& a)
{
    const int64_t n = Count(a, 0, 0);
    // The length is checked before the string is made, so an absurd count costs no memory.
    CheckLength(size_t(n));
    char16_t c;
    // With text only the first character is repeated, so empty text has nothing to give and is an
    // error. Anything else is taken as a character code.
    if (a[1].IsString()) {
        if (a[1].Str().empty())
            Fail(vberr::kInvalidCall);
        c = a[1].Str()[0];
    } else {
        const int32_t code = Long(a, 1);
        // A code above 255 is reduced to its low byte: 321 becomes 65 and repeats "A". A low byte
        // of zero gives the null character.
        const std::u16string s = ChrOf(code & 0xFF ? (code > 255 || code < 0 ? code % 256 : code) : 0);
        c = s[0];
    }
    return MakeString(std::u16string(size_t(n), c));
}

VbValue Mid(Args& a)
{
    if (a[0].IsNull())
        return a[0];
    const std::u16string s = Str(a, 0);
    const int64_t start = Count(a, 1, 1);
    // The whole length is more than can remain after start, which is harmless because substr stops
    // at the end: Mid("abcdef", 5, 10) gives "ef".
    const int64_t len = Given(a, 2) ? Count(a, 2, 0) : int64_t(s.size());
    if (size_t(start) > s.size())
        return MakeString(u"");
    return MakeString(s.substr(size_t(start - 1), size_t(len)));
}

VbValue InStr(Args& a)
{
    // InStr([start, ]string1, string2[, compare])
    size_t i = 0;
    int64_t start = 1;
    // The meaning of the first argument depends on the count: with three or more it is the start
    // and the strings move up by one. A compare mode can therefore be given only together with a
    // start.
    if (a.size() >= 3) {
        if (a[0].IsNull())
            Fail(vberr::kInvalidUseOfNull);
        start = Count(a, 0, 1);
        i = 1;
    }
    if (a[i].IsNull() || a[i + 1].IsNull())
        return VbValue::Null();
    const std::u16string s = Str(a, i), t = Str(a, i + 1);
    const bool text = a.size() >= 4 ? TextCompare(a, 3) : false;
    // Tested before the empty search text, so looking for "" in an empty string gives 0, while in
    // a longer text it gives the start itself.
    if (size_t(start) > s.size())
        return VbValue::Long(0);
    if (t.empty())
        return VbValue::Long(int32_t(start));
    // Places are counted from 1 in the script and from 0 here. InStr(3, "abcabc", "b") searches
    // from 2, finds index 4 and returns 5.
    const size_t at = Find(s, t, size_t(start - 1), text);
    return VbValue::Long(at == std::u16string::npos ? 0 : int32_t(at + 1));
}

VbValue InStrRev(Args& a)
{
    if (a[0].IsNull() || a[1].IsNull())
        return VbValue::Null();
    const std::u16string s = Str(a, 0), t = Str(a, 1);
    const int64_t start = Given(a, 2) ? VbToLong(a[2]) : -1;
    if (start == 0 || start < -1)
        Fail(vberr::kInvalidCall);
    const bool text = TextCompare(a, 3);
    // Start marks where the searched part ends: a match must lie wholly within the first end
    // characters. The default of -1 takes the whole text.
    const size_t end = start == -1 ? s.size() : size_t(start);
    if (end > s.size())
        return VbValue::Long(0);
    if (t.empty())
        return VbValue::Long(int32_t(end));
    // Keeps the unsigned subtraction below from wrapping when the search text is longer than the
    // part searched.
    if (t.size() > end)
        return VbValue::Long(0);
    // For InStrRev("abcabc", "bc", 4) a match may start no later than 4 - 2 = 2, so the one at
    // index 4 is passed over and the one at index 1 gives 2.
    const size_t at = FindRev(s, t, end - t.size(), text);
    return VbValue::Long(at == std::u16string::npos ? 0 : int32_t(at + 1));
}

VbValue StrComp(Args& a)
{
    if (a[0].IsNull() || a[1].IsNull())
        return VbValue::Null();
    const std::u16string x = Str(a, 0), y = Str(a, 1);
    const bool text = TextCompare(a, 2);
    bool isNull = false;
    // Both sides are made strings first, so numbers compare as text and 10 sorts before 9. Nulls
    // have returned already, so isNull need not be looked at.
    return VbValue::Integer(int16_t(VbCompare(MakeString(x), MakeString(y), text, isNull)));
}

VbValue TypeNameFn(Args& a)
{
    const VbValue& v = a[0];
    switch (v.Type()) {
    case VbType::Empty: return MakeString(u"Empty");
    case VbType::Null: return MakeString(u"Null");
    case VbType::Integer: return MakeString(u"Integer");
    case VbType::Long: return MakeString(u"Long");
    case VbType::Single: return MakeString(u"Single");
    case VbType::Double: return MakeString(u"Double");
    case VbType::Date: return MakeString(u"Date");
    case VbType::String: return MakeString(u"String");
    case VbType::Boolean: return MakeString(u"Boolean");
    case VbType::Byte: return MakeString(u"Byte");
    case VbType::Error: return MakeString(u"Error");
    case VbType::Array: return MakeString(u"Variant()");
    // An object variable may hold no object; the null test comes first and gives "Nothing".
    case VbType::Object: return MakeString(v.Obj() ? v.Obj()->TypeName() : u"Nothing");
    }
    return MakeString(u"Unknown");
}

// The numbers 0 to 5 for which stand for year, month, day, hour, minute and second, and must agree
// with the six table rows that pass them.
VbValue DatePart(Args& a, int which)
{
    if (a[0].IsNull())
        return a[0];
    const VbDateParts p = VbSplitDate(DateArg(a, 0));
    switch (which) {
    case 0: return MakeNumber(p.year);
    case 1: return MakeNumber(p.month);
    case 2: return MakeNumber(p.day);
    case 3: return MakeNumber(p.hour);
    case 4: return MakeNumber(p.minute);
    default: return MakeNumber(p.second);
    }
}

// Turns an infinite or not-a-number result into the script's overflow error. Exp(710), for
// instance, is beyond the largest double and stops here.
double CheckedMath(double r)
{
    if (!std::isfinite(r))
        Fail(vberr::kOverflow);
    return r;
}

// An id is just a row's place here, so adding a row shifts the ids of those below it. Constants
// are ordinary rows that take no arguments and build their value at each use. Names must differ:
// when two rows share one, the index keeps the first.
const Builtin kBuiltins[] = {
    // Constants.
    {u"vbcr", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\r"); }},
    {u"vblf", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\n"); }},
    {u"vbcrlf", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\r\n"); }},
    {u"vbnewline", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\r\n"); }},
    {u"vbtab", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\t"); }},
    {u"vbnullchar", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(std::u16string(1, u'\0')); }},
    {u"vbnullstring", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u""); }},
    {u"vbback", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\b"); }},
    {u"vbformfeed", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\f"); }},
    {u"vbverticaltab", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"\v"); }},
    {u"vbobjecterror", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(int32_t(0x80040000u)); }},
    {u"vbbinarycompare", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbtextcompare", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbdatabasecompare", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vbusesystemdayofweek", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbsunday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbmonday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vbtuesday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(3); }},
    {u"vbwednesday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(4); }},
    {u"vbthursday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(5); }},
    {u"vbfriday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(6); }},
    {u"vbsaturday", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(7); }},
    {u"vbusesystem", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbfirstjan1", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbfirstfourdays", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vbfirstfullweek", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(3); }},
    {u"vbgeneraldate", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vblongdate", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbshortdate", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vblongtime", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(3); }},
    {u"vbshorttime", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(4); }},
    {u"vbusedefault", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(-2); }},
    {u"vbtrue", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(-1); }},
    {u"vbfalse", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbblack", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0x000000); }},
    {u"vbred", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0x0000FF); }},
    {u"vbgreen", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0x00FF00); }},
    {u"vbyellow", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0x00FFFF); }},
    {u"vbblue", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0xFF0000); }},
    {u"vbmagenta", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0xFF00FF); }},
    {u"vbcyan", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0xFFFF00); }},
    {u"vbwhite", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0xFFFFFF); }},
    {u"vbempty", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbnull", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbinteger", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vblong", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(3); }},
    {u"vbsingle", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(4); }},
    {u"vbdouble", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(5); }},
    {u"vbcurrency", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(6); }},
    {u"vbdate", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(7); }},
    {u"vbstring", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(8); }},
    {u"vbobject", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(9); }},
    {u"vberror", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(10); }},
    {u"vbboolean", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(11); }},
    {u"vbvariant", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(12); }},
    {u"vbdataobject", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(13); }},
    {u"vbdecimal", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(14); }},
    {u"vbbyte", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(17); }},
    {u"vbarray", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(8192); }},
    {u"vbokonly", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbokcancel", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbabortretryignore", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vbyesnocancel", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(3); }},
    {u"vbyesno", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(4); }},
    {u"vbretrycancel", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(5); }},
    {u"vbcritical", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(16); }},
    {u"vbquestion", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(32); }},
    {u"vbexclamation", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(48); }},
    {u"vbinformation", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(64); }},
    {u"vbdefaultbutton1", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbdefaultbutton2", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(256); }},
    {u"vbdefaultbutton3", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(512); }},
    {u"vbdefaultbutton4", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(768); }},
    {u"vbapplicationmodal", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(0); }},
    {u"vbsystemmodal", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(4096); }},
    {u"vbok", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    {u"vbcancel", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(2); }},
    {u"vbabort", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(3); }},
    {u"vbretry", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(4); }},
    {u"vbignore", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(5); }},
    {u"vbyes", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(6); }},
    {u"vbno", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(7); }},

    // Objects and engine.
    {u"err", 0, 0, [](VbBuiltinContext& c, Args&) { return c.ErrObject(); }},
    {u"scriptengine", 0, 0, [](VbBuiltinContext&, Args&) { return MakeString(u"VBScript"); }},
    {u"scriptenginemajorversion", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(5); }},
    {u"scriptengineminorversion", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(8); }},
    {u"scriptenginebuildversion", 0, 0, [](VbBuiltinContext&, Args&) { return LongConst(1); }},
    // The objects of other programs: none can be made here, and a script learns it as
    // it would of an object that is not installed, by the object's name.
    {u"createobject", 1, 2, [](VbBuiltinContext&, Args& a) -> VbValue {
         // This body only throws, so the lambda's return type has to be written out; deduced, it
         // would be void and would not fit BuiltinFn.
         throw VbError(vberr::kCannotCreateObject, Str(a, 0));
     }},
    {u"getobject", 0, 2, [](VbBuiltinContext&, Args& a) -> VbValue {
         // The second argument names the object in the error if given, else the first, else the
         // name is empty, since both may be left out.
         throw VbError(vberr::kCannotCreateObject, Given(a, 1) ? Str(a, 1) : Given(a, 0) ? Str(a, 0) : std::u16string());
     }},

    // Dates and times.
    {u"now", 0, 0, [](VbBuiltinContext& c, Args&) { return VbValue::Date(c.NowAsDate()); }},
    {u"date", 0, 0, [](VbBuiltinContext& c, Args&) { return VbValue::Date(std::floor(c.NowAsDate())); }},
    {u"time", 0, 0, [](VbBuiltinContext& c, Args&) {
         // The clock is read once and its whole days taken off, which leaves the time of day.
         // Reading it twice could straddle midnight and mix two days.
         const double now = c.NowAsDate();
         return VbValue::Date(now - std::floor(now));
     }},
    {u"timer", 0, 0, [](VbBuiltinContext& c, Args&) {
         const double now = c.NowAsDate();
         // The fraction of the day becomes seconds since midnight, rounded to hundredths: noon,
         // 0.5, gives 43200.
         return VbValue::Single(float(std::round((now - std::floor(now)) * 86400.0 * 100.0) / 100.0));
     }},
    {u"year", 1, 1, [](VbBuiltinContext&, Args& a) { return DatePart(a, 0); }},
    {u"month", 1, 1, [](VbBuiltinContext&, Args& a) { return DatePart(a, 1); }},
    {u"day", 1, 1, [](VbBuiltinContext&, Args& a) { return DatePart(a, 2); }},
    {u"hour", 1, 1, [](VbBuiltinContext&, Args& a) { return DatePart(a, 3); }},
    {u"minute", 1, 1, [](VbBuiltinContext&, Args& a) { return DatePart(a, 4); }},
    {u"second", 1, 1, [](VbBuiltinContext&, Args& a) { return DatePart(a, 5); }},
    {u"weekday", 1, 2, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         const int first = Given(a, 1) ? Long(a, 1) : 1;
         if (first < 0 || first > 7)
             Fail(vberr::kInvalidCall);
         const int w = VbSplitDate(DateArg(a, 0)).weekday;
         // Counts from the chosen first day, with 0 treated as Sunday. For a Sunday (1) and a week
         // starting on Monday (2), 1 - 2 is -1; adding 7 after the remainder makes it 6, and the
         // result is 7. Without that 7 a C++ remainder would stay negative.
         return MakeNumber(((w - (first == 0 ? 1 : first)) % 7 + 7) % 7 + 1);
     }},
    {u"dateserial", 3, 3, [](VbBuiltinContext&, Args& a) {
         return VbValue::Date(VbDateSerial(Long(a, 0), Long(a, 1), Long(a, 2)));
     }},
    {u"timeserial", 3, 3, [](VbBuiltinContext&, Args& a) {
         return VbValue::Date(VbTimeSerial(Long(a, 0), Long(a, 1), Long(a, 2)));
     }},
    {u"monthname", 1, 2, [](VbBuiltinContext&, Args& a) {
         const int32_t m = Long(a, 0);
         if (m < 1 || m > 12)
             Fail(vberr::kInvalidCall);
         return MakeString(std::u16string(kMonthNames[m - 1]));
     }},
    {u"weekdayname", 1, 3, [](VbBuiltinContext&, Args& a) {
         const int32_t w = Long(a, 0);
         const bool abbrev = Given(a, 1) && VbToBool(a[1]);
         const int32_t first = Given(a, 2) ? Long(a, 2) : 1;
         if (w < 1 || w > 7 || first < 0 || first > 7)
             Fail(vberr::kInvalidCall);
         // Moves the day number by the first day of the week, to an index that starts at Sunday.
         // With Monday (2) first, day 1 gives index 1, Monday, and day 7 wraps to index 0, Sunday.
         const int index = (w - 1 + (first == 0 ? 0 : first - 1)) % 7;
         return MakeString(std::u16string(abbrev ? kWeekdayAbbrev[index] : kWeekdayNames[index]));
     }},

    // Strings.
    {u"asc", 1, 1, [](VbBuiltinContext&, Args& a) { return MakeNumber(AscOf(Str(a, 0))); }},
    {u"ascb", 1, 1, [](VbBuiltinContext&, Args& a) {
         const std::u16string s = Str(a, 0);
         if (s.empty())
             Fail(vberr::kInvalidCall);
         // Takes the low byte of the first UTF-16 unit: a character U+3042 gives 0x42, which is
         // 66.
         return MakeNumber(s[0] & 0xFF);
     }},
    {u"ascw", 1, 1, [](VbBuiltinContext&, Args& a) {
         const std::u16string s = Str(a, 0);
         if (s.empty())
             Fail(vberr::kInvalidCall);
         // The unit is returned as a signed Integer, so characters from U+8000 up are negative:
         // U+FF21 gives -223.
         return VbValue::Integer(int16_t(s[0]));
     }},
    {u"chr", 1, 1, [](VbBuiltinContext&, Args& a) { return MakeString(ChrOf(Long(a, 0))); }},
    {u"chrb", 1, 1, [](VbBuiltinContext&, Args& a) {
         const int32_t n = Long(a, 0);
         if (n < 0 || n > 255)
             Fail(vberr::kInvalidCall);
         return MakeString(std::u16string(1, char16_t(n)));
     }},
    {u"chrw", 1, 1, [](VbBuiltinContext&, Args& a) {
         const int32_t n = Long(a, 0);
         // Both forms of a 16-bit unit are allowed, so -223 as returned by AscW and 65313 make the
         // same character.
         if (n < -32768 || n > 65535)
             Fail(vberr::kInvalidCall);
         return MakeString(std::u16string(1, char16_t(uint16_t(n))));
     }},
    {u"instr", 2, 4, [](VbBuiltinContext&, Args& a) { return InStr(a); }},
    {u"instrb", 2, 4, [](VbBuiltinContext&, Args& a) { return InStr(a); }},
    {u"instrrev", 2, 4, [](VbBuiltinContext&, Args& a) { return InStrRev(a); }},
    {u"join", 1, 2, [](VbBuiltinContext&, Args& a) { return Join(a); }},
    {u"split", 1, 4, [](VbBuiltinContext&, Args& a) { return Split(a); }},
    {u"filter", 2, 4, [](VbBuiltinContext&, Args& a) { return Filter(a); }},
    {u"lcase", 1, 1, [](VbBuiltinContext&, Args& a) { return a[0].IsNull() ? a[0] : MakeString(VbLower(Str(a, 0))); }},
    {u"ucase", 1, 1, [](VbBuiltinContext&, Args& a) { return a[0].IsNull() ? a[0] : MakeString(VbUpper(Str(a, 0))); }},
    {u"left", 2, 2, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         const int64_t n = Count(a, 1, 0);
         // A count beyond the end is fine, as substr stops at the last character.
         return MakeString(Str(a, 0).substr(0, size_t(n)));
     }},
    {u"leftb", 2, 2, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         const int64_t n = Count(a, 1, 0);
         // The count is in bytes and a character takes two, so 4 gives two characters and an odd
         // byte left over is dropped.
         return MakeString(Str(a, 0).substr(0, size_t(n / 2)));
     }},
    {u"right", 2, 2, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         const std::u16string s = Str(a, 0);
         // The count must be cut down to the length here, since s.size() - n is unsigned and would
         // wrap. Right("abc", 10) thus takes all three characters.
         const size_t n = size_t(std::min<int64_t>(Count(a, 1, 0), int64_t(s.size())));
         return MakeString(s.substr(s.size() - n));
     }},
    {u"rightb", 2, 2, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         const std::u16string s = Str(a, 0);
         // Bytes are halved to characters before being limited to the length, as the length is in
         // characters.
         const size_t n = size_t(std::min<int64_t>(Count(a, 1, 0) / 2, int64_t(s.size())));
         return MakeString(s.substr(s.size() - n));
     }},
    {u"len", 1, 1, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         // The value is measured as text, so a number gives the count of its printed characters:
         // 123 gives 3.
         return VbValue::Long(int32_t(VbToString(a[0]).size()));
     }},
    {u"lenb", 1, 1, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         return VbValue::Long(int32_t(VbToString(a[0]).size() * 2));
     }},
    {u"ltrim", 1, 1, [](VbBuiltinContext&, Args& a) { return Trimmed(a, true, false); }},
    {u"rtrim", 1, 1, [](VbBuiltinContext&, Args& a) { return Trimmed(a, false, true); }},
    {u"trim", 1, 1, [](VbBuiltinContext&, Args& a) { return Trimmed(a, true, true); }},
    {u"mid", 2, 3, [](VbBuiltinContext&, Args& a) { return Mid(a); }},
    {u"midb", 2, 3, [](VbBuiltinContext&, Args& a) { return Mid(a); }},
    {u"replace", 3, 6, [](VbBuiltinContext&, Args& a) { return Replace(a); }},
    {u"space", 1, 1, [](VbBuiltinContext&, Args& a) {
         const int64_t n = Count(a, 0, 0);
         CheckLength(size_t(n));
         return MakeString(std::u16string(size_t(n), u' '));
     }},
    {u"string", 2, 2, [](VbBuiltinContext&, Args& a) { return StringFn(a); }},
    {u"strcomp", 2, 3, [](VbBuiltinContext&, Args& a) { return StrComp(a); }},
    {u"strreverse", 1, 1, [](VbBuiltinContext&, Args& a) {
         std::u16string s = Str(a, 0);
         std::reverse(s.begin(), s.end());
         return MakeString(std::move(s));
     }},

    // Conversions.
    {u"cbool", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Boolean(VbToBool(a[0])); }},
    {u"cbyte", 1, 1, [](VbBuiltinContext&, Args& a) {
         // Conversion to Long comes first and the range check after it, so the cast to a byte
         // cannot wrap: 256 is an overflow, not 0.
         const int32_t n = VbToLong(a[0]);
         if (n < 0 || n > 255)
             Fail(vberr::kOverflow);
         return VbValue::Byte(uint8_t(n));
     }},
    {u"cint", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Integer(VbToInteger(a[0])); }},
    {u"clng", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Long(VbToLong(a[0])); }},
    {u"csng", 1, 1, [](VbBuiltinContext&, Args& a) {
         const double d = VbToDouble(a[0]);
         // The range is tested while the value is still a double, because converting one that a
         // float cannot hold is undefined in C++.
         if (std::fabs(d) > 3.402823466e38)
             Fail(vberr::kOverflow);
         return VbValue::Single(float(d));
     }},
    {u"cdbl", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Double(VbToDouble(a[0])); }},
    {u"cstr", 1, 1, [](VbBuiltinContext&, Args& a) { return MakeString(VbToString(a[0])); }},
    {u"hex", 1, 1, [](VbBuiltinContext&, Args& a) { return a[0].IsNull() ? a[0] : MakeString(Radix(a[0], 16)); }},
    {u"oct", 1, 1, [](VbBuiltinContext&, Args& a) { return a[0].IsNull() ? a[0] : MakeString(Radix(a[0], 8)); }},

    // Math.
    {u"abs", 1, 1, [](VbBuiltinContext&, Args& a) {
         const VbValue& v = a[0];
         if (v.IsNull())
             return v;
         bool isNull = false;
         // Text is compared as a number, since the sign of "-5" matters and not its spelling.
         // Negative values go through VbNegate; of the others, text becomes a Double, Empty
         // becomes Integer 0 and the rest keep their type.
         if (VbCompare(v.IsString() ? VbValue::Double(VbToDouble(v)) : v, VbValue::Integer(0), false, isNull) < 0)
             return VbNegate(v);
         return v.IsEmpty() ? VbValue::Integer(0) : v.IsString() ? VbValue::Double(VbToDouble(v)) : v;
     }},
    {u"sgn", 1, 1, [](VbBuiltinContext&, Args& a) {
         if (a[0].IsNull())
             return a[0];
         const double d = VbToDouble(a[0]);
         return VbValue::Integer(int16_t(d > 0 ? 1 : d < 0 ? -1 : 0));
     }},
    {u"int", 1, 1, [](VbBuiltinContext&, Args& a) { return Rounded(a[0], [](double d) { return std::floor(d); }); }},
    {u"fix", 1, 1, [](VbBuiltinContext&, Args& a) { return Rounded(a[0], [](double d) { return std::trunc(d); }); }},
    {u"round", 1, 2, [](VbBuiltinContext&, Args& a) { return RoundFn(a); }},
    {u"sqr", 1, 1, [](VbBuiltinContext&, Args& a) {
         const double d = VbToDouble(a[0]);
         if (d < 0)
             Fail(vberr::kInvalidCall);
         return VbValue::Double(std::sqrt(d));
     }},
    {u"exp", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Double(CheckedMath(std::exp(VbToDouble(a[0])))); }},
    {u"log", 1, 1, [](VbBuiltinContext&, Args& a) {
         const double d = VbToDouble(a[0]);
         // Zero is refused along with negatives, because its logarithm is minus infinity and not a
         // number a script could use.
         if (d <= 0)
             Fail(vberr::kInvalidCall);
         return VbValue::Double(std::log(d));
     }},
    {u"atn", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Double(std::atan(VbToDouble(a[0]))); }},
    {u"sin", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Double(std::sin(VbToDouble(a[0]))); }},
    {u"cos", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Double(std::cos(VbToDouble(a[0]))); }},
    {u"tan", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Double(CheckedMath(std::tan(VbToDouble(a[0])))); }},
    {u"rnd", 0, 1, [](VbBuiltinContext& c, Args& a) {
         // Both are references into the context, so the assignments below carry the state over to
         // the next call.
         uint32_t& seed = c.RandomSeed();
         double& last = c.LastRandom();
         if (Given(a, 0)) {
             const double n = VbToDouble(a[0]);
             // An argument of 0 repeats the last number without advancing the seed; a positive one
             // has no effect and draws the next number.
             if (n == 0)
                 return VbValue::Single(float(last));
             if (n < 0) {
                 const float f = float(n);
                 uint32_t bits;
                 std::memcpy(&bits, &f, sizeof bits);
                 // A negative argument sets the seed from its own bits, so the same argument
                 // always starts the same sequence. For -1 the float's bits are 0xBF800000, and
                 // folding the top byte in gives 0x8000BF.
                 seed = (bits + (bits >> 24)) & 0xFFFFFF;
             }
         }
         // One step of a linear congruential generator kept to 24 bits. The unsigned product may
         // overflow 32 bits without harm, as only the low 24 are used.
         seed = (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
         // Dividing by 2 to the 24th gives a number from 0 up to but not including 1. A float
         // holds 24 significant bits, so the narrowing below is exact and cannot round up to 1.
         last = double(seed) / 16777216.0;
         return VbValue::Single(float(last));
     }},
    {u"rgb", 3, 3, [](VbBuiltinContext&, Args& a) {
         auto part = [&](size_t i) {
             const int32_t n = Long(a, i);
             if (n < 0)
                 Fail(vberr::kInvalidCall);
             // Parts above 255 are cut to 255 so that they cannot spill into the next colour's
             // byte; negative ones have already failed.
             return std::min(n, 255);
         };
         // Red is the lowest byte, as in the colour constants above: RGB(255, 128, 0) is 255 + 128
         // * 256 = 33023.
         return VbValue::Long(part(0) + part(1) * 256 + part(2) * 65536);
     }},

    // Arrays and inspection.
    {u"array", 0, 32767, [](VbBuiltinContext&, Args& a) {
         std::vector<VbValue> items(a.begin(), a.end());
         // A blank between commas, as in Array(1,,3), must be caught here: the row requires no
         // arguments, so VbCallBuiltin does not test for it.
         for (const VbValue& v : items)
             if (v.IsMissing())
                 Fail(vberr::kInvalidCall);
         return NewArray(std::move(items));
     }},
    {u"lbound", 1, 2, [](VbBuiltinContext&, Args& a) { return Bound(a, false); }},
    {u"ubound", 1, 2, [](VbBuiltinContext&, Args& a) { return Bound(a, true); }},
    {u"isarray", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Boolean(a[0].IsArray()); }},
    {u"isempty", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Boolean(a[0].IsEmpty()); }},
    {u"isnull", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Boolean(a[0].IsNull()); }},
    {u"isnumeric", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Boolean(VbIsNumeric(a[0])); }},
    {u"isobject", 1, 1, [](VbBuiltinContext&, Args& a) { return VbValue::Boolean(a[0].IsObject()); }},
    {u"typename", 1, 1, [](VbBuiltinContext&, Args& a) { return TypeNameFn(a); }},
    {u"vartype", 1, 1, [](VbBuiltinContext&, Args& a) {
         // Arrays report 8204, which is vbArray (8192) plus vbVariant (12). For the rest the
         // enum's own number goes to the script, so the values of VbType must stay in step with
         // the constants in the table above.
         return VbValue::Integer(int16_t(a[0].IsArray() ? 8204 : int(a[0].Type())));
     }},

    // The user.
    {u"msgbox", 1, 5, [](VbBuiltinContext& c, Args& a) {
         const std::u16string prompt = VbToString(a[0]);
         // Left out, buttons is 0, the value of vbOKOnly.
         const int buttons = Given(a, 1) ? Long(a, 1) : 0;
         const std::u16string title = Given(a, 2) ? Str(a, 2) : std::u16string(u"VBScript");
         return VbValue::Integer(int16_t(c.MessageBox(prompt, buttons, title)));
     }},
    {u"inputbox", 1, 7, [](VbBuiltinContext& c, Args& a) {
         const std::u16string prompt = Str(a, 0);
         const std::u16string title = Given(a, 1) ? Str(a, 1) : std::u16string(u"VBScript");
         const std::u16string def = Given(a, 2) ? Str(a, 2) : std::u16string();
         // The answer is given to the script as a String whatever was typed, so a script that
         // wants a number has to convert it.
         return MakeString(c.InputBox(prompt, title, def));
     }},
};

const std::unordered_map<std::u16string_view, int32_t>& BuiltinIndex()
{
    // Built at the first call and kept; initialization of a local static is thread-safe in C++.
    // The keys are views of the table's literals, so no names are copied.
    static const std::unordered_map<std::u16string_view, int32_t> index = [] {
        std::unordered_map<std::u16string_view, int32_t> m;
        for (size_t i = 0; i < std::size(kBuiltins); ++i)
            m.emplace(kBuiltins[i].name, int32_t(i));
        return m;
    }();
    return index;
}

} // namespace

// Returns the row number, or -1 for a name that is not built in. The key must already be lower
// case: "MsgBox" is not found, "msgbox" is.
int32_t VbFindBuiltin(std::u16string_view key)
{
    const auto& index = BuiltinIndex();
    const auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}

// Tells whether a built-in may be called without arguments, so it also holds for those whose
// arguments are all optional, such as Rnd and Array. An id out of range gives false, so the -1 of
// VbFindBuiltin can be passed straight in.
bool VbBuiltinTakesNoArgs(int32_t id)
{
    return id >= 0 && size_t(id) < std::size(kBuiltins) && kBuiltins[id].minArgs == 0;
}

// The id is not checked and must come from a successful VbFindBuiltin. The view stays good, as it
// points at a literal in the table.
std::u16string_view VbBuiltinName(int32_t id)
{
    return kBuiltins[size_t(id)].name;
}

VbValue VbCallBuiltin(VbBuiltinContext& context, int32_t id, std::vector<VbValue>& args)
{
    // As in VbBuiltinName the id is trusted to be a row of the table; -1 must be dealt with by the
    // caller.
    const Builtin& b = kBuiltins[size_t(id)];
    if (int(args.size()) < b.minArgs || int(args.size()) > b.maxArgs)
        throw VbError(vberr::kWrongArgumentCount, b.name);
    // A required argument left blank, as in Left(, 2), passes the count test but has no value, so
    // it is reported as a wrong count too. Blank optional ones are let through for Given to find.
    for (int i = 0; i < b.minArgs; ++i)
        if (args[size_t(i)].IsMissing())
            throw VbError(vberr::kWrongArgumentCount, b.name);
    return b.fn(context, args);
}

// Mixes a number into the seed that Rnd steps on. The outer two bytes of the old seed are kept, so
// the outcome depends on both the number and the earlier state.
void VbRandomize(uint32_t& seed, double number)
{
    uint64_t bits;
    // Copies the bit pattern rather than the value, so that fractions count as well; memcpy is the
    // lawful way to do this in C++.
    std::memcpy(&bits, &number, sizeof bits);
    const uint32_t hi = uint32_t(bits >> 32);
    // The two halves of the double's upper word are combined and placed in bits 8 to 23. For 1.0
    // the upper word is 0x3FF00000, the halves give 0x3FF0, and a seed of 0x12 becomes 0x3FF012.
    seed = (seed & 0xFF0000FFu) | ((((hi >> 16) ^ hi) & 0xFFFFu) << 8);
}

} // namespace vbs

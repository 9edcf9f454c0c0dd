/*
 * Turns script text into a flat token list in a single forward pass: the loop in VbTokenize looks
 * at the character at i, takes the first branch that fits, consumes the whole token and starts
 * again. Branch order therefore carries meaning, since number and &-literal forms are tried before
 * plain punctuation. Comments and joined lines leave no token, while a line break leaves a Newline
 * that the parser uses to end statements. Date literals go through ParseDateLiteral, which
 * VbParseDateText also offers to callers with a false result in place of an exception. Lexical
 * failures are thrown as VbError with the current line, so no partial list is returned.
 */
#include "automation/vbscript/vblexer.h"

#include "automation/vbscript/vbdate.h"
#include "automation/vbscript/vberror.h"

#include <cmath>

namespace vbs {

namespace {

// Every code unit from 0x80 up counts as a letter, so names in other scripts and both halves of a
// surrogate pair are accepted. The underscore is left out: it may continue a name but not begin
// one.
bool IsIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80;
}

bool IsIdentPart(char16_t c)
{
    return IsIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

// Besides space and tab this takes the ideographic space and the byte order mark, so a mark at the
// start of the text is skipped like a blank.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000' || c == 0xFEFF;
}

[[noreturn]] void LexFail(int32_t number, int line)
{
    VbError e(number);
    e.SetLine(line);
    throw e;
}

// A date literal's text: m/d/yyyy, yyyy/m/d or yyyy-m-d, and/or h:mm[:ss] [AM|PM].
bool ParseDateLiteral(std::u16string_view t, double& out)
{
    // The text is split into two lists first and checked afterwards, so date and time may come in
    // either order. "1/2/2020 3:04 PM" gives dateParts {1, 2, 2020}, timeParts {3, 4} and pm set.
    std::vector<int64_t> dateParts, timeParts;
    bool pm = false, am = false;
    size_t i = 0;
    // Reads a run of digits at i and leaves i just behind it. It fails when there is no digit,
    // which is how "1//2" or a trailing "/" is refused.
    auto number = [&](int64_t& n) {
        if (i >= t.size() || t[i] < u'0' || t[i] > u'9')
            return false;
        n = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            n = n * 10 + (t[i++] - u'0');
            // Stopping here keeps a long run of digits from overflowing n; no valid part of a date
            // or time comes near this limit.
            if (n > 100000)
                return false;
        }
        return true;
    };
    while (i < t.size()) {
        if (IsBlank(t[i])) {
            ++i;
            continue;
        }
        int64_t n;
        if (t[i] == u'a' || t[i] == u'A' || t[i] == u'p' || t[i] == u'P') {
            if (i + 1 >= t.size() || (t[i + 1] != u'm' && t[i + 1] != u'M'))
                return false;
            (t[i] == u'p' || t[i] == u'P' ? pm : am) = true;
            i += 2;
            continue;
        }
        if (!number(n))
            return false;
        // The separator after the first number decides which list it joins. A number with no colon
        // counts as a date part, so "3 PM" is refused below for having one date part, while "3:00
        // PM" is read.
        if (i < t.size() && t[i] == u':') {
            timeParts.push_back(n);
            while (i < t.size() && t[i] == u':') {
                ++i;
                if (!number(n))
                    return false;
                timeParts.push_back(n);
            }
        } else {
            dateParts.push_back(n);
            while (i < t.size() && (t[i] == u'/' || t[i] == u'-')) {
                ++i;
                if (!number(n))
                    return false;
                dateParts.push_back(n);
            }
        }
    }
    double date = 0;
    if (!dateParts.empty()) {
        if (dateParts.size() != 3)
            return false;
        int64_t y, m, d;
        // A first part above 31 can be neither a month nor a day, so it is taken as the year:
        // 2020-5-7 is 7 May. Otherwise the order is month, day, year, and 5/7/2020 is 7 May too.
        if (dateParts[0] > 31) {
            y = dateParts[0], m = dateParts[1], d = dateParts[2];
        } else {
            m = dateParts[0], d = dateParts[1], y = dateParts[2];
        }
        // Two-digit years are split at 30: 29 becomes 2029 and 30 becomes 1930.
        if (y < 100)
            y += y < 30 ? 2000 : 1900;
        if (m < 1 || m > 12 || d < 1 || d > 31 || y > 9999)
            return false;
        date = VbDateSerial(y, m, d);
    }
    if (!timeParts.empty()) {
        if (timeParts.size() > 3)
            return false;
        int64_t h = timeParts[0];
        const int64_t mi = timeParts.size() > 1 ? timeParts[1] : 0;
        const int64_t s = timeParts.size() > 2 ? timeParts[2] : 0;
        // In the 12-hour clock 3 PM becomes 15 and 12 PM stays 12, while 12 AM becomes 0. An hour
        // already above 12 is left as it is.
        if (pm && h < 12)
            h += 12;
        if (am && h == 12)
            h = 0;
        if (h > 23 || mi > 59 || s > 59)
            return false;
        const double time = VbTimeSerial(h, mi, s);
        // In a negative date the fraction still counts forward through the day, so its size is
        // added away from zero: day -1 with a time of 0.25 is -1.25, not -0.75.
        date = date < 0 ? date - time : date + time;
    } else if (dateParts.empty()) {
        return false;
    }
    // Written only once everything has passed, so a caller's value is untouched when the result is
    // false.
    out = date;
    return true;
}

} // namespace

bool VbParseDateText(std::u16string_view text, double& out)
{
    // The date helpers can report a bad value by throwing VbError; here that becomes the same
    // false as a malformed text.
    try {
        return ParseDateLiteral(text, out);
    } catch (const VbError&) {
        return false;
    }
}

std::vector<Token> VbTokenize(std::u16string_view src)
{
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto push = [&](Tok kind) {
        Token t;
        t.kind = kind;
        t.line = line;
        out.push_back(std::move(t));
    };
    while (i < n) {
        const char16_t c = src[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n')
                ++i;
            ++i;
            // Pushed before the line count goes up, so the Newline token carries the number of the
            // line it ends.
            push(Tok::Newline);
            ++line;
            continue;
        }
        if (c == u'\'') {
            // Stops in front of the line break, which the next round turns into the Newline that
            // ends the statement before the comment.
            while (i < n && src[i] != u'\r' && src[i] != u'\n')
                ++i;
            continue;
        }
        // A line continuation: "_" before the end of the line.
        if (c == u'_') {
            // Blanks may follow the underscore, and the line break after them is swallowed without
            // a Newline token, so the statement runs on. The line count still rises to keep later
            // errors on the right line. An underscore inside a name does not get here, because the
            // name branch has consumed it.
            size_t j = i + 1;
            while (j < n && IsBlank(src[j]))
                ++j;
            if (j >= n || src[j] == u'\r' || src[j] == u'\n') {
                if (j < n && src[j] == u'\r' && j + 1 < n && src[j + 1] == u'\n')
                    ++j;
                i = j < n ? j + 1 : j;
                ++line;
                continue;
            }
            LexFail(vberr::kInvalidCharacter, line);
        }
        if (c == u'"') {
            std::u16string s;
            ++i;
            for (;;) {
                if (i >= n || src[i] == u'\r' || src[i] == u'\n')
                    LexFail(vberr::kUnterminatedString, line);
                // A doubled quote stands for one quote in the text and a single one ends the
                // literal: "a""b" gives a"b.
                if (src[i] == u'"') {
                    if (i + 1 < n && src[i + 1] == u'"') {
                        s.push_back(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s.push_back(src[i++]);
            }
            Token t;
            t.kind = Tok::Literal;
            t.line = line;
            t.value = VbValue::String(std::move(s));
            out.push_back(std::move(t));
            continue;
        }
        if (c == u'#') {
            size_t j = i + 1;
            while (j < n && src[j] != u'#' && src[j] != u'\r' && src[j] != u'\n')
                ++j;
            double date = 0;
            if (j >= n || src[j] != u'#' || !ParseDateLiteral(src.substr(i + 1, j - i - 1), date))
                LexFail(vberr::kSyntax, line);
            Token t;
            t.kind = Tok::Literal;
            t.line = line;
            t.value = VbValue::Date(date);
            out.push_back(std::move(t));
            i = j + 1;
            continue;
        }
        // Tells ".5" from a member access. After a name or a closing parenthesis the dot belongs
        // to that operand unless a blank stands before it, so in "x = .5" and "Foo .5" it starts a
        // number, while in "a.5" it is a Dot.
        const bool dotNumber = c == u'.' && i + 1 < n && src[i + 1] >= u'0' && src[i + 1] <= u'9'
                               && (out.empty() || (out.back().kind != Tok::Ident && out.back().kind != Tok::RParen)
                                   || (i > 0 && IsBlank(src[i - 1])));
        if ((c >= u'0' && c <= u'9') || dotNumber) {
            size_t j = i;
            while (j < n && src[j] >= u'0' && src[j] <= u'9')
                ++j;
            bool real = false;
            if (j < n && src[j] == u'.') {
                real = true;
                ++j;
                while (j < n && src[j] >= u'0' && src[j] <= u'9')
                    ++j;
            }
            // The exponent is taken only if a digit follows the e and its optional sign. In "1e"
            // the scan stays in front of the e, and the test below then refuses the letter that
            // touches the number.
            if (j < n && (src[j] == u'e' || src[j] == u'E')) {
                size_t k = j + 1;
                if (k < n && (src[k] == u'+' || src[k] == u'-'))
                    ++k;
                if (k < n && src[k] >= u'0' && src[k] <= u'9') {
                    real = true;
                    j = k;
                    while (j < n && src[j] >= u'0' && src[j] <= u'9')
                        ++j;
                }
            }
            if (j < n && IsIdentPart(src[j]))
                LexFail(vberr::kExpectedEndOfStatement, line);
            std::string ascii;
            for (size_t k = i; k < j; ++k)
                ascii.push_back(char(src[k]));
            const double d = std::strtod(ascii.c_str(), nullptr);
            if (!std::isfinite(d))
                LexFail(vberr::kInvalidNumber, line);
            Token t;
            t.kind = Tok::Literal;
            t.line = line;
            // The smallest type that holds the value is chosen: 32767 is an Integer, 32768 a Long
            // and 2147483648 a Double. A point or an exponent makes a Double whatever the size, so
            // 1.0 and 1e2 are Doubles.
            if (!real && d <= 32767)
                t.value = VbValue::Integer(int16_t(d));
            else if (!real && d <= 2147483647.0)
                t.value = VbValue::Long(int32_t(d));
            else
                t.value = VbValue::Double(d);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (c == u'&' && i + 1 < n
            && (src[i + 1] == u'h' || src[i + 1] == u'H' || src[i + 1] == u'o' || src[i + 1] == u'O'
                || (src[i + 1] >= u'0' && src[i + 1] <= u'7'))) {
            const bool hex = src[i + 1] == u'h' || src[i + 1] == u'H';
            // The octal form needs no letter: "&17" starts its digits one place after the
            // ampersand, "&O17" and "&H17" two places after it.
            size_t j = i + ((src[i + 1] >= u'0' && src[i + 1] <= u'7') ? 1 : 2);
            uint64_t v = 0;
            size_t digits = 0;
            for (; j < n; ++j) {
                const char16_t d = src[j];
                int dv;
                if (d >= u'0' && d <= u'9')
                    dv = d - u'0';
                else if (hex && d >= u'a' && d <= u'f')
                    dv = d - u'a' + 10;
                else if (hex && d >= u'A' && d <= u'F')
                    dv = d - u'A' + 10;
                else
                    break;
                if (!hex && dv > 7)
                    LexFail(vberr::kInvalidNumber, line);
                v = v * (hex ? 16 : 8) + uint64_t(dv);
                // Checked after each digit, so v stays within 32 bits before the next
                // multiplication and cannot wrap around in its 64.
                if (v > 0xFFFFFFFFull)
                    LexFail(vberr::kInvalidNumber, line);
                ++digits;
            }
            if (digits == 0)
                LexFail(vberr::kInvalidNumber, line);
            bool forceLong = false;
            if (j < n && src[j] == u'&') {
                forceLong = true;
                ++j;
            }
            Token t;
            t.kind = Tok::Literal;
            t.line = line;
            // The bits are kept and read as signed: &HFFFF is the Integer -1. A trailing ampersand
            // asks for a Long, so &HFFFF& is 65535, and &HFFFFFFFF is the Long -1.
            if (!forceLong && v <= 0xFFFF)
                t.value = VbValue::Integer(int16_t(uint16_t(v)));
            else
                t.value = VbValue::Long(int32_t(uint32_t(v)));
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (IsIdentStart(c) || c == u'[') {
            std::u16string text;
            if (c == u'[') {
                size_t j = i + 1;
                while (j < n && src[j] != u']' && src[j] != u'\r' && src[j] != u'\n')
                    ++j;
                if (j >= n || src[j] != u']')
                    LexFail(vberr::kExpectedIdentifier, line);
                text = std::u16string(src.substr(i + 1, j - i - 1));
                i = j + 1;
            } else {
                size_t j = i;
                while (j < n && IsIdentPart(src[j]))
                    ++j;
                text = std::u16string(src.substr(i, j - i));
                i = j;
            }
            std::u16string key = VbNameKey(text);
            // Rem starts a comment wherever a name could stand, except in brackets or right after
            // a dot, so that [rem] and obj.Rem remain names.
            if (key == u"rem" && c != u'[' && !(out.size() && out.back().kind == Tok::Dot)) {
                while (i < n && src[i] != u'\r' && src[i] != u'\n')
                    ++i;
                continue;
            }
            Token t;
            t.kind = Tok::Ident;
            t.line = line;
            t.text = std::move(text);
            t.key = std::move(key);
            out.push_back(std::move(t));
            continue;
        }
        Tok kind;
        size_t len = 1;
        const bool spaceBefore = i > 0 && IsBlank(src[i - 1]);
        switch (c) {
        case u':': kind = Tok::Colon; break;
        case u'(': kind = Tok::LParen; break;
        case u')': kind = Tok::RParen; break;
        case u',': kind = Tok::Comma; break;
        case u'.': kind = Tok::Dot; break;
        case u'+': kind = Tok::Plus; break;
        case u'-': kind = Tok::Minus; break;
        case u'*': kind = Tok::Star; break;
        case u'/': kind = Tok::Slash; break;
        case u'\\': kind = Tok::Backslash; break;
        case u'^': kind = Tok::Caret; break;
        case u'&': kind = Tok::Amp; break;
        case u'=': kind = Tok::Eq; break;
        case u'<':
            if (i + 1 < n && src[i + 1] == u'>') {
                kind = Tok::Ne;
                len = 2;
            } else if (i + 1 < n && src[i + 1] == u'=') {
                kind = Tok::Le;
                len = 2;
            } else {
                kind = Tok::Lt;
            }
            break;
        case u'>':
            if (i + 1 < n && src[i + 1] == u'=') {
                kind = Tok::Ge;
                len = 2;
            } else {
                kind = Tok::Gt;
            }
            break;
        default:
            LexFail(vberr::kInvalidCharacter, line);
        }
        push(kind);
        // Recorded for punctuation only. The parser needs it on a Dot, to tell "Foo .Bar" from
        // "Foo.Bar".
        out.back().spaceBefore = spaceBefore;
        i += len;
    }
    // The closing Newline ends a last line that has no break of its own. The End token after it is
    // where the parser's cursor stops, so the list is never empty.
    push(Tok::Newline);
    push(Tok::End);
    return out;
}

} // namespace vbs

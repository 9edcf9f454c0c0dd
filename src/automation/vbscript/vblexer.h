#pragma once
// The reader of VBScript text: tokens with their lines, line continuations joined,
// comments dropped, literals (numbers, &H/&O, strings, #dates#) decoded.

#include "automation/vbscript/vbvalue.h"

#include <string>
#include <string_view>
#include <vector>

namespace vbs {

enum class Tok : uint8_t {
    End, Newline, Colon, Ident, Literal,
    LParen, RParen, Comma, Dot,
    Plus, Minus, Star, Slash, Backslash, Caret, Amp,
    Eq, Ne, Lt, Gt, Le, Ge,
};

struct Token {
    Tok kind = Tok::End;
    int line = 0;
    bool spaceBefore = false;  // blanks before it: "a .b" is a and a With member, "a.b" a member of a
    std::u16string text;       // Ident: as written
    std::u16string key;        // Ident: in lower case
    VbValue value;             // Literal
};

// Throws VbError (compile errors 1031, 1032, 1033) with the line.
std::vector<Token> VbTokenize(std::u16string_view source);

} // namespace vbs

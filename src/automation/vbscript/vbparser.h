#pragma once
// The parser of VBScript: statements, procedures and expressions with the
// language's operator precedence, into the trees of vbast.h. Names are resolved as
// far as the text allows: a procedure's parameters, Dim, ReDim and Const names get
// local slots, every other name it uses an implicit slot that the evaluator reads
// only when no global of that name exists.

#include "automation/vbscript/vbast.h"

#include <memory>
#include <string_view>

namespace vbs {

// How deeply expressions and statements may nest: beyond these the text is refused
// with "out of stack space" instead of exhausting the evaluator's stack.
inline constexpr int kMaxExpressionDepth = 1000;
inline constexpr int kMaxParseNesting = 200;
inline constexpr int kMaxBlockNesting = 100;

// Parses one piece of code. Throws VbError (a compile error, with its line).
std::unique_ptr<Program> VbParse(std::u16string_view source, VbSymbols& symbols);

} // namespace vbs

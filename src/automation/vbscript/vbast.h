#pragma once
// The parsed form of a VBScript macro: expressions and statements as trees, the
// procedures with their local slots, and the names of the whole engine as symbols
// (ids of the lower-case names), so the evaluator compares integers, not strings.

#include "automation/vbscript/vbvalue.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vbs {

class VbSymbols {
public:
    int32_t Intern(std::u16string_view name);
    // -1 when the name was never seen.
    int32_t Find(std::u16string_view name) const;
    const std::u16string& Name(int32_t id) const { return m_names[size_t(id)]; }
    size_t Count() const { return m_names.size(); }

private:
    std::unordered_map<std::u16string, int32_t> m_ids;   // by lower-case name
    std::vector<std::u16string> m_names;                 // as first written
};

enum class ExprKind : uint8_t {
    Literal,
    Name,      // a variable, constant, procedure or built-in, with (args) when hasParens
    Member,    // a.name or, inside With, .name (a null), with (args) when hasParens
    Index,     // a(args) where a is itself a call or member result
    Unary,
    Binary,
    Paren,     // (a): an argument passed by value
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    VbOp op = VbOp::Add;
    bool hasParens = false;
    uint16_t depth = 1;           // nesting of the tree below, bounded by the parser
    int line = 0;
    int32_t sym = -1;             // Name, Member: the symbol
    int32_t slot = -1;            // Name inside a procedure: its local slot
    int32_t builtin = -1;         // Name: the built-in of that name, if any
    size_t argsToken = 0;         // Name, Member: where "(" was, to read the statement again
    VbValue value;                // Literal
    std::u16string name;          // Member: the name as written, for the host
    std::unique_ptr<Expr> a, b;
    std::vector<std::unique_ptr<Expr>> args;   // a null entry is an omitted argument
};
using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind : uint8_t {
    Nop,
    Call,          // target: the callee (Name or Member with its args)
    Assign,        // target = value
    Set,           // Set target = value
    Const,         // target (Name) = value, read-only afterwards
    ReDim,
    Erase,         // exprs: the arrays
    If,            // conds[i] guards blocks[i]; a last block without a condition is Else
    Select,        // value: the test; cases[i] guard blocks[i]; caseElse: the last block is Case Else
    For,           // target = value To limit Step step: body
    ForEach,       // For Each target In value: body
    Do,            // Do [While|Until value] body Loop [While|Until value]
    While,         // While value body Wend
    ExitDo,
    ExitFor,
    ExitProc,
    OnErrorResumeNext,
    OnErrorGoto0,
    With,          // value: the object; body
    Randomize,     // value: the seed or null
};

struct CaseClause {
    ExprPtr lo;
    ExprPtr hi;            // lo To hi
    bool relational = false;   // Is <op> lo
    VbOp op = VbOp::Eq;
};

struct ReDimItem {
    ExprPtr target;                 // a Name
    std::vector<ExprPtr> bounds;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Stmt {
    StmtKind kind = StmtKind::Nop;
    int line = 0;
    bool preserve = false;      // ReDim Preserve
    bool condAtEnd = false;     // Do ... Loop While
    bool until = false;         // Until instead of While
    bool caseElse = false;
    bool appendsToTarget = false;   // Assign: target = target & ...
    ExprPtr target;
    ExprPtr value;
    ExprPtr limit;
    ExprPtr step;
    std::vector<ExprPtr> exprs;
    std::vector<Block> blocks;
    std::vector<std::vector<CaseClause>> cases;
    std::vector<ReDimItem> redims;
    Block body;
};

// An array declared with its size (Dim a(3, 4)), made when its scope starts.
struct FixedArrayDecl {
    int32_t slotOrSym = -1;     // a local slot in a procedure, a symbol at the top level
    std::vector<int32_t> upper;
};

struct Proc {
    struct Param {
        int32_t sym = -1;
        int32_t slot = -1;
        bool byVal = false;
    };
    struct Slot {
        int32_t sym = -1;
        bool declared = false;   // a parameter, Dim or Const; otherwise an implicit name
        bool isConst = false;
        bool redim = false;      // named by a ReDim: a local unless a global has the name
    };
    std::u16string name;
    int32_t sym = -1;
    bool isFunction = false;
    bool optionExplicit = false;   // the code it came with had Option Explicit
    int line = 0;
    int32_t resultSlot = -1;
    std::vector<Param> params;
    std::vector<Slot> locals;
    std::vector<FixedArrayDecl> fixedArrays;
    Block body;
};

// One piece of code added to the engine: its top-level statements and procedures.
struct Program {
    Block body;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<int32_t> declaredGlobals;    // Dim, Public, Private, Const at the top level
    std::vector<FixedArrayDecl> fixedArrays;
    bool optionExplicit = false;
};

} // namespace vbs

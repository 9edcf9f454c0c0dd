/*
 * Builds the program tree by recursive descent: VbParse tokenizes the whole text, then Parser
 * moves one cursor over the tokens, with a method for each statement form and one for each level
 * of operator precedence. Names are interned to symbol ids, and inside a procedure they also get a
 * slot in its locals; m_proc decides which scope applies. Block parsers stop in front of the word
 * that ends a block and leave it to their caller to check and consume. Nesting counters bound
 * recursion and decide where Exit and a leading dot are allowed. The first error throws VbError,
 * so a caller gets a complete program or none.
 */
#include "automation/vbscript/vbparser.h"

#include "automation/vbscript/vbbuiltins.h"
#include "automation/vbscript/vberror.h"
#include "automation/vbscript/vblexer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace vbs {

// Names that differ only in case share one id, and the first spelling seen is the one kept: after
// "Foo", interning "FOO" returns the same id and m_names still holds "Foo".
int32_t VbSymbols::Intern(std::u16string_view name)
{
    std::u16string key = VbNameKey(name);
    const auto it = m_ids.find(key);
    if (it != m_ids.end())
        return it->second;
    // The id is the index the name is about to take in m_names, so it must be read before the name
    // is appended.
    const int32_t id = int32_t(m_names.size());
    m_names.emplace_back(name);
    m_ids.emplace(std::move(key), id);
    return id;
}

// Looks a name up without adding it; -1 means that it has not been interned.
int32_t VbSymbols::Find(std::u16string_view name) const
{
    const auto it = m_ids.find(VbNameKey(name));
    return it == m_ids.end() ? -1 : it->second;
}

namespace {

// Words that TakeName and ParsePrimary refuse as names. Words with a meaning in one place only,
// such as step, preserve, error and resume, are absent and can still name variables; the
// statements that need them compare the key themselves.
const std::unordered_set<std::u16string>& ReservedWords()
{
    static const std::unordered_set<std::u16string> words = {
        u"and", u"byref", u"byval", u"call", u"case", u"class", u"const", u"dim", u"do", u"each", u"else",
        u"elseif", u"empty", u"end", u"eqv", u"erase", u"exit", u"false", u"for", u"function", u"if", u"imp",
        u"in", u"is", u"loop", u"me", u"mod", u"new", u"next", u"not", u"nothing", u"null", u"on", u"option",
        u"or", u"private", u"public", u"redim", u"select", u"set", u"sub", u"then", u"to", u"true", u"until",
        u"wend", u"while", u"with", u"xor", u"property"};
    return words;
}

class Parser {
public:
    Parser(std::vector<Token> tokens, VbSymbols& symbols) : m_toks(std::move(tokens)), m_syms(symbols) {}

    // Option Explicit is looked for before anything else is parsed; met later, it is an error in
    // ParseStatement. A parser serves one run, since neither the cursor nor the program is set
    // back.
    std::unique_ptr<Program> Run()
    {
        m_program = std::make_unique<Program>();
        SkipSeparators();
        if (IsKey(u"option")) {
            Next();
            if (!IsKey(u"explicit"))
                Fail(vberr::kSyntax);
            Next();
            m_program->optionExplicit = true;
            EndOfStatement();
        }
        m_program->body = ParseBlock(true);
        if (Cur().kind != Tok::End)
            Fail(vberr::kSyntax);
        // The explicit move is needed because m_program is a member, which a return statement does
        // not move from by itself.
        return std::move(m_program);
    }

private:
    // ---- Tokens ----
    const Token& Cur() const { return m_toks[m_pos]; }
    // Clamped to the last token, which is End, so looking ahead near the end of the text is
    // allowed.
    const Token& Peek(size_t ahead = 1) const { return m_toks[std::min(m_pos + ahead, m_toks.size() - 1)]; }
    // The cursor never passes the End token, so Cur() stays valid however often this is called.
    void Next()
    {
        if (m_pos + 1 < m_toks.size())
            ++m_pos;
    }
    bool Is(Tok k) const { return Cur().kind == k; }
    bool IsKey(std::u16string_view key) const { return Cur().kind == Tok::Ident && Cur().key == key; }
    bool PeekKey(size_t ahead, std::u16string_view key) const
    {
        return Peek(ahead).kind == Tok::Ident && Peek(ahead).key == key;
    }
    // Inside a one-line If the word Else ends a statement as well: in "If a Then b Else c" it must
    // stop b from reading Else as its first argument. Elsewhere Else is no end of statement.
    bool AtEndOfStatement() const
    {
        return Is(Tok::Newline) || Is(Tok::Colon) || Is(Tok::End) || (m_inlineIf && IsKey(u"else"));
    }
    // Reports the line of the current token. A Newline token carries the line it ends, so an error
    // found after the last word of a statement still names that statement's line.
    [[noreturn]] void Fail(int32_t number) const
    {
        VbError e(number);
        e.SetLine(Cur().line);
        throw e;
    }
    void Expect(Tok k, int32_t number)
    {
        if (!Is(k))
            Fail(number);
        Next();
    }
    void ExpectKey(std::u16string_view key, int32_t number)
    {
        if (!IsKey(key))
            Fail(number);
        Next();
    }
    void EndOfStatement()
    {
        if (!AtEndOfStatement())
            Fail(vberr::kExpectedEndOfStatement);
    }
    void SkipSeparators()
    {
        while (Is(Tok::Newline) || Is(Tok::Colon))
            Next();
    }
    // An identifier that names something (not a reserved word).
    std::u16string TakeName()
    {
        if (!Is(Tok::Ident) || ReservedWords().count(Cur().key))
            Fail(vberr::kExpectedIdentifier);
        std::u16string name = Cur().text;
        Next();
        return name;
    }

    // ---- Names ----
    int32_t SlotOf(int32_t sym, bool declare, bool isConst = false)
    {
        const auto it = m_slotBySym.find(sym);
        int32_t slot;
        if (it != m_slotBySym.end()) {
            slot = it->second;
        } else {
            slot = int32_t(m_proc->locals.size());
            m_proc->locals.push_back({sym, false, false});
            m_slotBySym.emplace(sym, slot);
        }
        if (declare) {
            Proc::Slot& s = m_proc->locals[size_t(slot)];
            if (s.declared)
                Fail(vberr::kNameRedefined);
            s.declared = true;
            s.isConst = isConst;
        }
        return slot;
    }

    // The set finds duplicates, while the vector keeps the order of declaration for the program.
    void DeclareGlobal(int32_t sym)
    {
        if (!m_globalDeclared.insert(sym).second)
            Fail(vberr::kNameRedefined);
        m_program->declaredGlobals.push_back(sym);
    }

    // Declares a name of Dim, Public, Private, ReDim or Const in the current scope.
    // Returns the local slot, or the symbol at the top level.
    int32_t Declare(int32_t sym, bool isConst, bool redim = false)
    {
        if (m_proc) {
            // ReDim in a procedure resizes a global of that name when there is one,
            // which only the run can tell: the name stays implicit here.
            if (redim) {
                const int32_t slot = SlotOf(sym, false);
                m_proc->locals[size_t(slot)].redim = true;
                return slot;
            }
            return SlotOf(sym, true, isConst);
        }
        // ReDim may repeat a name that Dim or an earlier ReDim has introduced, so a failed insert
        // is no error for it. A Dim after a ReDim of the same name at the top level does fail.
        if (!redim)
            DeclareGlobal(sym);
        else if (m_globalDeclared.insert(sym).second)
            m_program->declaredGlobals.push_back(sym);
        return sym;
    }

    // Records all that is known of a name: its symbol, the builtin of that name if one is found
    // and, in a procedure, its slot. Nothing is decided between them here, since a variable may
    // share a builtin's name. The cursor does not move; callers follow with Next or TakeName.
    ExprPtr MakeName(const Token& t)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Name;
        e->line = t.line;
        e->sym = m_syms.Intern(t.text);
        e->builtin = VbFindBuiltin(t.key);
        if (m_proc)
            e->slot = SlotOf(e->sym, false);
        return e;
    }

    // ---- Expressions ----
    struct NestGuard {
        Parser& p;
        explicit NestGuard(Parser& parser) : p(parser)
        {
            if (++p.m_nest > kMaxParseNesting)
                p.Fail(vberr::kOutOfStackSpace);
        }
        ~NestGuard() { --p.m_nest; }
    };

    // One more than the deepest child, with omitted arguments, which are null, passed over. The
    // value is capped to fit its 16 bits.
    static void SetDepth(Expr& e)
    {
        int d = 0;
        if (e.a)
            d = std::max<int>(d, e.a->depth);
        if (e.b)
            d = std::max<int>(d, e.b->depth);
        for (const ExprPtr& x : e.args)
            if (x)
                d = std::max<int>(d, x->depth);
        e.depth = uint16_t(std::min(d + 1, 65535));
    }

    // Each composite node passes through here once its children are in place. NestGuard cannot
    // replace this check: "a & b & c & ..." is read by a loop without deep recursion, yet every
    // operator puts the tree one level deeper for whoever walks it recursively.
    ExprPtr Finish(ExprPtr e)
    {
        SetDepth(*e);
        if (e->depth > kMaxExpressionDepth)
            Fail(vberr::kOutOfStackSpace);
        return e;
    }

    ExprPtr MakeBinary(VbOp op, ExprPtr a, ExprPtr b, int line)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->op = op;
        e->line = line;
        e->a = std::move(a);
        e->b = std::move(b);
        return Finish(std::move(e));
    }

    ExprPtr ParseExpr()
    {
        NestGuard guard(*this);
        return ParseImp();
    }

    // Reads one level of word operators that group to the left: sub reads the operands at the next
    // tighter level, and each operator found wraps what has been read so far. "a Or b Or c"
    // becomes (a Or b) Or c.
    template <typename Sub>
    ExprPtr ParseLeftAssoc(Sub sub, std::initializer_list<std::pair<std::u16string_view, VbOp>> keys)
    {
        ExprPtr left = (this->*sub)();
        for (;;) {
            bool matched = false;
            for (const auto& [key, op] : keys) {
                if (IsKey(key)) {
                    const int line = Cur().line;
                    Next();
                    left = MakeBinary(op, std::move(left), (this->*sub)(), line);
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return left;
        }
    }

    // Precedence is the chain of calls, from Imp, the loosest, down to ParsePostfix, the tightest.
    // "a Or b And c" gives Or(a, And(b, c)), because ParseOr takes its operands from ParseAnd. A
    // new operator goes in by linking its method between two neighbours.
    ExprPtr ParseImp() { return ParseLeftAssoc(&Parser::ParseEqv, {{u"imp", VbOp::Imp}}); }
    ExprPtr ParseEqv() { return ParseLeftAssoc(&Parser::ParseXor, {{u"eqv", VbOp::Eqv}}); }
    ExprPtr ParseXor() { return ParseLeftAssoc(&Parser::ParseOr, {{u"xor", VbOp::Xor}}); }
    ExprPtr ParseOr() { return ParseLeftAssoc(&Parser::ParseAnd, {{u"or", VbOp::Or}}); }
    ExprPtr ParseAnd() { return ParseLeftAssoc(&Parser::ParseNot, {{u"and", VbOp::And}}); }

    // Not binds looser than the comparisons and tighter than And: "Not a = b And c" is (Not (a =
    // b)) And c. "Not Not x" recurses, hence the guard.
    ExprPtr ParseNot()
    {
        if (IsKey(u"not")) {
            NestGuard guard(*this);
            const int line = Cur().line;
            Next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->op = VbOp::Not;
            e->line = line;
            e->a = ParseNot();
            return Finish(std::move(e));
        }
        return ParseCompare();
    }

    // Comparisons share one level and group to the left, so "1 < 2 < 3" compares the result of 1 <
    // 2 with 3.
    ExprPtr ParseCompare()
    {
        ExprPtr left = ParseConcat();
        for (;;) {
            VbOp op;
            switch (Cur().kind) {
            case Tok::Eq: op = VbOp::Eq; break;
            case Tok::Ne: op = VbOp::Ne; break;
            case Tok::Lt: op = VbOp::Lt; break;
            case Tok::Gt: op = VbOp::Gt; break;
            case Tok::Le: op = VbOp::Le; break;
            case Tok::Ge: op = VbOp::Ge; break;
            // Is arrives from the lexer as a word and not as punctuation, so it is tested apart
            // from the token kinds.
            default:
                if (!IsKey(u"is"))
                    return left;
                op = VbOp::Is;
                break;
            }
            const int line = Cur().line;
            Next();
            left = MakeBinary(op, std::move(left), ParseConcat(), line);
        }
    }

    // Concatenation is looser than arithmetic: "1 + 2 & 3" joins 3 and 3.
    ExprPtr ParseConcat()
    {
        ExprPtr left = ParseAdd();
        while (Is(Tok::Amp)) {
            const int line = Cur().line;
            Next();
            left = MakeBinary(VbOp::Concat, std::move(left), ParseAdd(), line);
        }
        return left;
    }

    ExprPtr ParseAdd()
    {
        ExprPtr left = ParseMod();
        while (Is(Tok::Plus) || Is(Tok::Minus)) {
            const VbOp op = Is(Tok::Plus) ? VbOp::Add : VbOp::Sub;
            const int line = Cur().line;
            Next();
            left = MakeBinary(op, std::move(left), ParseMod(), line);
        }
        return left;
    }

    ExprPtr ParseMod() { return ParseLeftAssoc(&Parser::ParseIntDiv, {{u"mod", VbOp::Mod}}); }

    ExprPtr ParseIntDiv()
    {
        ExprPtr left = ParseMul();
        while (Is(Tok::Backslash)) {
            const int line = Cur().line;
            Next();
            left = MakeBinary(VbOp::IntDiv, std::move(left), ParseMul(), line);
        }
        return left;
    }

    ExprPtr ParseMul()
    {
        ExprPtr left = ParseUnary();
        while (Is(Tok::Star) || Is(Tok::Slash)) {
            const VbOp op = Is(Tok::Star) ? VbOp::Mul : VbOp::Div;
            const int line = Cur().line;
            Next();
            left = MakeBinary(op, std::move(left), ParseUnary(), line);
        }
        return left;
    }

    // A sign is looser than a power and tighter than a product: "-2 ^ 2" is -(2 ^ 2), or -4, and
    // "-a * b" is (-a) * b. A plus sign leaves no node in the tree.
    ExprPtr ParseUnary()
    {
        if (Is(Tok::Minus) || Is(Tok::Plus)) {
            NestGuard guard(*this);
            const bool minus = Is(Tok::Minus);
            const int line = Cur().line;
            Next();
            ExprPtr operand = ParseUnary();
            if (!minus)
                return operand;
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->op = VbOp::Neg;
            e->line = line;
            e->a = std::move(operand);
            return Finish(std::move(e));
        }
        return ParsePow();
    }

    // The right side of ^ may carry its own sign, as in "2 ^ -1". ParseUnary would not do here,
    // since it would also take the next power: "2 ^ -1 ^ 2" has to be (2 ^ -1) ^ 2, which is 0.25,
    // and not 2 ^ -(1 ^ 2).
    ExprPtr ParsePowOperand()
    {
        if (Is(Tok::Minus) || Is(Tok::Plus)) {
            NestGuard guard(*this);
            const bool minus = Is(Tok::Minus);
            const int line = Cur().line;
            Next();
            ExprPtr operand = ParsePowOperand();
            if (!minus)
                return operand;
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->op = VbOp::Neg;
            e->line = line;
            e->a = std::move(operand);
            return Finish(std::move(e));
        }
        return ParsePostfix();
    }

    // Powers group to the left: "2 ^ 3 ^ 2" is 8 ^ 2, or 64.
    ExprPtr ParsePow()
    {
        ExprPtr left = ParsePostfix();
        while (Is(Tok::Caret)) {
            const int line = Cur().line;
            Next();
            left = MakeBinary(VbOp::Pow, std::move(left), ParsePowOperand(), line);
        }
        return left;
    }

    // (args) after a name or member: a null entry for an omitted argument.
    void ParseParenArgs(Expr& e)
    {
        // The index of the opening parenthesis is kept so that ParseAssignOrCall can come back to
        // it and read the same text again as plain arguments.
        e.argsToken = m_pos;
        e.hasParens = true;
        Next();   // (
        if (Is(Tok::RParen)) {
            Next();
            return;
        }
        for (;;) {
            // A comma or closing parenthesis where an argument should start means that one was
            // left out. "f(,)" yields two null entries and "f(a,)" yields a and a null, while
            // "f()" has returned above with no entries at all.
            if (Is(Tok::Comma) || Is(Tok::RParen))
                e.args.push_back(nullptr);
            else
                e.args.push_back(ParseExpr());
            if (Is(Tok::Comma)) {
                Next();
                continue;
            }
            Expect(Tok::RParen, vberr::kExpectedRParen);
            return;
        }
    }

    ExprPtr ParsePrimary()
    {
        const Token& t = Cur();
        switch (t.kind) {
        case Tok::Literal: {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Literal;
            e->line = t.line;
            // Copied and not moved out of the token, because ParseAssignOrCall may send the cursor
            // back and read this literal a second time.
            e->value = t.value;
            Next();
            return e;
        }
        case Tok::LParen: {
            NestGuard guard(*this);
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Paren;
            e->line = t.line;
            Next();
            e->a = ParseExpr();
            Expect(Tok::RParen, vberr::kExpectedRParen);
            return Finish(std::move(e));
        }
        case Tok::Dot: {
            // A leading dot needs an enclosing With. The node's object, a, stays null, which marks
            // it as a member of the With object.
            if (m_withDepth == 0)
                Fail(vberr::kSyntax);
            Next();
            // Only the token kind is checked, here and in ParsePostfix, so a member may have a
            // reserved word for its name, as in ".Next" or "obj.Select".
            if (!Is(Tok::Ident))
                Fail(vberr::kExpectedIdentifier);
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Member;
            e->line = Cur().line;
            e->name = Cur().text;
            e->sym = m_syms.Intern(Cur().text);
            Next();
            if (Is(Tok::LParen))
                ParseParenArgs(*e);
            return Finish(std::move(e));
        }
        case Tok::Ident: {
            const std::u16string& key = t.key;
            auto literal = [&](VbValue v) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Literal;
                e->line = t.line;
                e->value = std::move(v);
                Next();
                return e;
            };
            if (key == u"true")
                return literal(VbValue::Boolean(true));
            if (key == u"false")
                return literal(VbValue::Boolean(false));
            if (key == u"empty")
                return literal(VbValue());
            if (key == u"null")
                return literal(VbValue::Null());
            if (key == u"nothing")
                return literal(VbValue::Nothing());
            // Since ParseNot takes a whole comparison, "a & Not b = c" becomes a & (Not (b = c)).
            if (key == u"not")   // an operand written as "Not x" (a & Not b)
                return ParseNot();
            if (ReservedWords().count(key))
                Fail(key == u"new" || key == u"me" ? vberr::kSyntax : vberr::kExpectedExpression);
            ExprPtr e = MakeName(t);
            Next();
            // A parenthesis right after a name is taken as its argument list, whether the name
            // turns out to be an array, a function or a procedure; the parser cannot tell these
            // apart here.
            if (Is(Tok::LParen))
                ParseParenArgs(*e);
            return Finish(std::move(e));
        }
        default:
            Fail(vberr::kExpectedExpression);
        }
    }

    // Adds members and further argument lists to a primary from left to right, so "a.b(1).c" nests
    // with c outermost. Literals take neither.
    ExprPtr ParsePostfix()
    {
        ExprPtr e = ParsePrimary();
        for (;;) {
            // The blank matters: "Foo .Bar" ends the operand at Foo, and ParseAssignOrCall then
            // reads .Bar as an argument from the With object, while "Foo.Bar" is a member of Foo.
            if (Is(Tok::Dot) && !Cur().spaceBefore && e->kind != ExprKind::Literal) {
                Next();
                if (!Is(Tok::Ident))
                    Fail(vberr::kExpectedIdentifier);
                auto m = std::make_unique<Expr>();
                m->kind = ExprKind::Member;
                m->line = Cur().line;
                m->name = Cur().text;
                m->sym = m_syms.Intern(Cur().text);
                m->a = std::move(e);
                Next();
                if (Is(Tok::LParen))
                    ParseParenArgs(*m);
                // A name or member has already taken the first argument list, so a further one
                // becomes an Index node: "a(1)(2)" indexes the result of a(1).
                e = Finish(std::move(m));
            } else if (Is(Tok::LParen) && e->kind != ExprKind::Literal) {
                auto x = std::make_unique<Expr>();
                x->kind = ExprKind::Index;
                x->line = Cur().line;
                x->a = std::move(e);
                ParseParenArgs(*x);
                e = Finish(std::move(x));
            } else {
                return e;
            }
        }
    }

    // ---- Statements ----
    // Reads statements until a line starts with a word that ends the block (End,
    // Else, ElseIf, Loop, Next, Wend, Case) or the text ends.
    Block ParseBlock(bool topLevel = false)
    {
        // Bounds nested blocks as NestGuard bounds expressions, since each inner block is a
        // recursive call.
        if (++m_blockNest > kMaxBlockNesting)
            Fail(vberr::kOutOfStackSpace);
        Block block;
        for (;;) {
            SkipSeparators();
            if (Is(Tok::End))
                break;
            // The ending word is left unread, for only the caller knows which one it needs; a Loop
            // that closes an If is reported when ParseIf asks for End. At the top level there is
            // no block to end, so the word is an error at once.
            if (IsKey(u"end") || IsKey(u"else") || IsKey(u"elseif") || IsKey(u"loop") || IsKey(u"next")
                || IsKey(u"wend") || IsKey(u"case")) {
                if (topLevel) {
                    if (IsKey(u"next"))
                        Fail(vberr::kUnexpectedNext);
                    Fail(vberr::kExpectedStatement);
                }
                break;
            }
            // Procedures are accepted only here, outside every block. That is why ParseProc needs
            // to save no outer m_proc, and why the With, For and Do counters are zero when a body
            // begins.
            if (topLevel && (IsKey(u"sub") || IsKey(u"function")
                             || ((IsKey(u"public") || IsKey(u"private"))
                                 && (PeekKey(1, u"sub") || PeekKey(1, u"function"))))) {
                ParseProc();
                continue;
            }
            StmtPtr s = ParseStatement();
            // Dim yields null, since its effect is already stored in the procedure or program, and
            // Stop yields a Nop. Neither takes a place in the block.
            if (s && s->kind != StmtKind::Nop)
                block.push_back(std::move(s));
            EndOfStatement();
        }
        --m_blockNest;
        return block;
    }

    StmtPtr NewStmt(StmtKind kind, int line)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = line;
        return s;
    }

    // Reads a procedure and appends it to the program. From here until its End line m_proc points
    // at it, so that the names inside resolve to its slots.
    void ParseProc()
    {
        if (IsKey(u"public") || IsKey(u"private"))
            Next();
        const bool isFunction = IsKey(u"function");
        const int line = Cur().line;
        Next();
        auto proc = std::make_unique<Proc>();
        proc->line = line;
        proc->isFunction = isFunction;
        proc->name = TakeName();
        proc->sym = m_syms.Intern(proc->name);
        for (const auto& p : m_program->procs)
            if (p->sym == proc->sym)
                Fail(vberr::kNameRedefined);
        m_proc = proc.get();
        // Slots are numbered per procedure, so the map has to start empty.
        m_slotBySym.clear();
        if (isFunction)
            proc->resultSlot = SlotOf(proc->sym, true);
        if (Is(Tok::LParen)) {
            Next();
            while (!Is(Tok::RParen)) {
                Proc::Param param;
                if (IsKey(u"byval")) {
                    param.byVal = true;
                    Next();
                } else if (IsKey(u"byref")) {
                    Next();
                }
                const std::u16string name = TakeName();
                if (Is(Tok::LParen)) {   // name(): an array parameter
                    Next();
                    Expect(Tok::RParen, vberr::kExpectedRParen);
                }
                param.sym = m_syms.Intern(name);
                param.slot = SlotOf(param.sym, true);
                proc->params.push_back(param);
                if (Is(Tok::Comma)) {
                    Next();
                    continue;
                }
                if (!Is(Tok::RParen))
                    Fail(vberr::kExpectedRParen);
            }
            Next();
        }
        EndOfStatement();
        // The body is read to the end before the closing words are checked, so a missing End Sub
        // is reported where the text stops or where another block word turns up.
        proc->body = ParseBlock();
        ExpectKey(u"end", isFunction ? vberr::kExpectedFunction : vberr::kExpectedSub);
        ExpectKey(isFunction ? u"function" : u"sub", isFunction ? vberr::kExpectedFunction : vberr::kExpectedSub);
        EndOfStatement();
        // The scope returns to the top level before the finished procedure is handed over.
        m_proc = nullptr;
        m_slotBySym.clear();
        m_program->procs.push_back(std::move(proc));
    }

    // Returns the upper bound of each dimension. An empty pair of parentheses gives an empty list,
    // which declares an array whose size is still open.
    std::vector<int32_t> ParseDimBounds()
    {
        std::vector<int32_t> upper;
        Next();   // (
        if (Is(Tok::RParen)) {
            Next();
            return upper;
        }
        for (;;) {
            // Dim takes literal sizes only; a size from an expression needs ReDim. A minus sign is
            // a token of its own and fails here.
            if (!Is(Tok::Literal) || !Cur().value.IsIntegral())
                Fail(vberr::kExpectedInteger);
            const int32_t n = Cur().value.IntPayload();
            // A literal can still be negative when it was written in hexadecimal: &HFFFF arrives
            // as the Integer -1.
            if (n < 0)
                Fail(vberr::kExpectedInteger);
            upper.push_back(n);
            Next();
            if (Is(Tok::Comma)) {
                Next();
                continue;
            }
            Expect(Tok::RParen, vberr::kExpectedRParen);
            return upper;
        }
    }

    // Handles one or more names after Dim, Public or Private. The work is recorded as
    // declarations, so no statement is left to run.
    void ParseDim(Block& out)
    {
        (void)out;
        for (;;) {
            const std::u16string name = TakeName();
            const int32_t sym = m_syms.Intern(name);
            const int32_t where = Declare(sym, false);
            if (Is(Tok::LParen)) {
                FixedArrayDecl decl;
                decl.slotOrSym = where;
                decl.upper = ParseDimBounds();
                int64_t count = 1;
                for (int32_t u : decl.upper) {
                    // Bounds start at 0, so each dimension has one element more than its upper
                    // bound: "a(2, 3)" has 3 * 4 = 12. The limit is tested after every factor to
                    // stop the product before it grows out of range.
                    count *= int64_t(u) + 1;
                    if (count > kMaxArrayElements)
                        Fail(vberr::kOutOfMemory);
                }
                (m_proc ? m_proc->fixedArrays : m_program->fixedArrays).push_back(std::move(decl));
            }
            if (!Is(Tok::Comma))
                return;
            Next();
        }
    }

    // Adds one Const statement for each name. The value is a full expression that is kept for the
    // run and not computed here.
    void ParseConst(Block& out)
    {
        for (;;) {
            const int line = Cur().line;
            // Kept because TakeName moves the cursor on, while MakeName needs the token itself.
            // Declaring first means that MakeName finds the slot already marked as constant.
            const Token nameTok = Cur();
            const std::u16string name = TakeName();
            const int32_t sym = m_syms.Intern(name);
            Declare(sym, true);
            Expect(Tok::Eq, vberr::kExpectedEquals);
            StmtPtr s = NewStmt(StmtKind::Const, line);
            s->target = MakeName(nameTok);
            s->value = ParseExpr();
            out.push_back(std::move(s));
            if (!Is(Tok::Comma))
                return;
            Next();
        }
    }

    // Statements whose last statement goes back to the block (Dim, Const with several
    // names) add to `extra`; ParseStatement returns the one statement otherwise.
    StmtPtr ParseStatement()
    {
        const int line = Cur().line;
        if (Is(Tok::Dot))
            return ParseAssignOrCall();
        if (!Is(Tok::Ident))
            Fail(vberr::kExpectedStatement);
        const std::u16string key = Cur().key;
        // Public and Private act as Dim unless Const follows, and neither is allowed inside a
        // procedure.
        if (key == u"dim" || ((key == u"public" || key == u"private") && !PeekKey(1, u"const"))) {
            if (m_proc && key != u"dim")
                Fail(vberr::kSyntax);
            Next();
            Block unused;
            ParseDim(unused);
            return nullptr;
        }
        if (key == u"const" || key == u"public" || key == u"private") {
            if (key != u"const") {
                if (m_proc)
                    Fail(vberr::kSyntax);
                Next();
            }
            Next();
            auto group = NewStmt(StmtKind::If, line);   // an always-true If holding the constants
            Block consts;
            ParseConst(consts);
            // A single constant goes back as it is. Several are wrapped in one If, because this
            // method can return only one statement.
            if (consts.size() == 1)
                return std::move(consts.front());
            auto trueExpr = std::make_unique<Expr>();
            trueExpr->value = VbValue::Boolean(true);
            group->exprs.push_back(std::move(trueExpr));
            group->blocks.push_back(std::move(consts));
            return group;
        }
        if (key == u"redim")
            return ParseReDim();
        if (key == u"erase") {
            Next();
            auto s = NewStmt(StmtKind::Erase, line);
            for (;;) {
                // MakeName comes before TakeName because it needs the current token. If that token
                // is no valid name, TakeName throws and the node is dropped. ParseFor relies on
                // the same order.
                s->exprs.push_back(MakeName(Cur()));
                TakeName();
                if (!Is(Tok::Comma))
                    break;
                Next();
            }
            return s;
        }
        if (key == u"if")
            return ParseIf();
        if (key == u"select")
            return ParseSelect();
        if (key == u"for")
            return ParseFor();
        if (key == u"do")
            return ParseDo();
        if (key == u"while")
            return ParseWhile();
        if (key == u"exit")
            return ParseExit();
        if (key == u"on")
            return ParseOnError();
        if (key == u"with")
            return ParseWith();
        if (key == u"set") {
            Next();
            auto s = NewStmt(StmtKind::Set, line);
            // Read as a postfix expression: ParseExpr would take the equals sign for a comparison
            // and leave no target.
            s->target = ParsePostfix();
            CheckTarget(*s->target);
            Expect(Tok::Eq, vberr::kExpectedEquals);
            s->value = ParseExpr();
            return s;
        }
        if (key == u"call") {
            Next();
            auto s = NewStmt(StmtKind::Call, line);
            // After Call the parentheses hold the argument list itself, so "Call Foo(a, b)" is
            // accepted and a is not wrapped as a by-value argument, unlike in "Foo(a)".
            s->target = ParsePostfix();
            if (s->target->kind != ExprKind::Name && s->target->kind != ExprKind::Member)
                Fail(vberr::kExpectedIdentifier);
            return s;
        }
        if (key == u"randomize") {
            Next();
            auto s = NewStmt(StmtKind::Randomize, line);
            if (!AtEndOfStatement())
                s->value = ParseExpr();
            return s;
        }
        if (key == u"stop") {
            Next();
            return NewStmt(StmtKind::Nop, line);
        }
        // Run has already consumed a leading Option, so one that gets here comes too late.
        if (key == u"option")
            Fail(vberr::kMustBeFirstStatement);
        if (key == u"sub" || key == u"function" || key == u"class" || key == u"property")
            Fail(vberr::kSyntax);
        if (ReservedWords().count(key))
            Fail(vberr::kSyntax);
        return ParseAssignOrCall();
    }

    // A target can be a name, a member or an index; "a(1)" passes as a name with arguments.
    // Literals and parenthesised expressions are refused.
    void CheckTarget(const Expr& t)
    {
        if (t.kind != ExprKind::Name && t.kind != ExprKind::Member && t.kind != ExprKind::Index)
            Fail(vberr::kSyntax);
    }

    // Follows the left side of a chain of & down to its first operand. For "s = s & a & b" the
    // tree is (s & a) & b and the walk ends at s. A bare "s = s" has no & and does not count. The
    // right operands are not looked at, so "s = s & s" counts too.
    static bool LeftmostIsName(const Expr& e, const Expr& target)
    {
        const Expr* x = &e;
        while (x->kind == ExprKind::Binary && x->op == VbOp::Concat)
            x = x->a.get();
        return x != &e && x->kind == ExprKind::Name && !x->hasParens && x->sym == target.sym && x->slot == target.slot;
    }

    // Decides between assignment and call after reading one postfix expression. The first equals
    // sign at this level assigns and later ones compare, so "a = b = c" stores the result of b = c
    // in a.
    StmtPtr ParseAssignOrCall()
    {
        const int line = Cur().line;
        ExprPtr target = ParsePostfix();
        if (Is(Tok::Eq)) {
            CheckTarget(*target);
            Next();
            auto s = NewStmt(StmtKind::Assign, line);
            s->value = ParseExpr();
            // Must be computed before target is moved into the statement on the next line.
            s->appendsToTarget = target->kind == ExprKind::Name && !target->hasParens && LeftmostIsName(*s->value, *target);
            s->target = std::move(target);
            return s;
        }
        if (target->kind != ExprKind::Name && target->kind != ExprKind::Member)
            Fail(vberr::kExpectedStatement);
        auto s = NewStmt(StmtKind::Call, line);
        if (AtEndOfStatement()) {
            if (target->hasParens) {
                // Foo(x) alone: the parentheses belong to the argument, which is then
                // passed by value; Foo(x, y) is refused as the language refuses it.
                if (target->args.size() > 1)
                    Fail(vberr::kNoParensInSubCall);
                if (target->args.size() == 1 && target->args[0]) {
                    auto paren = std::make_unique<Expr>();
                    paren->kind = ExprKind::Paren;
                    paren->line = line;
                    paren->a = std::move(target->args[0]);
                    target->args[0] = Finish(std::move(paren));
                }
            }
            s->target = std::move(target);
            return s;
        }
        // Arguments without parentheses: read again from the "(" that was taken for
        // the callee's own.
        if (target->hasParens) {
            // In "Foo (a) & b, c" the first reading took (a) for the whole argument list. Going
            // back makes "(a) & b" the first argument and c the second. Reading twice does no
            // harm: interning a name or asking for its slot again gives the same number.
            m_pos = target->argsToken;
            target->args.clear();
        }
        target->hasParens = true;
        for (;;) {
            if (Is(Tok::Comma))
                target->args.push_back(nullptr);
            else
                target->args.push_back(ParseExpr());
            if (!Is(Tok::Comma))
                break;
            Next();
            if (AtEndOfStatement())
                target->args.push_back(nullptr);
        }
        // Finished again because the arguments changed after the callee's depth was set.
        s->target = Finish(std::move(target));
        return s;
    }

    // Unlike Dim, this yields a statement, since the bounds are expressions known only in the run.
    // At least one bound is required for each name.
    StmtPtr ParseReDim()
    {
        auto s = NewStmt(StmtKind::ReDim, Cur().line);
        Next();
        if (IsKey(u"preserve")) {
            s->preserve = true;
            Next();
        }
        for (;;) {
            const Token nameTok = Cur();
            const std::u16string name = TakeName();
            // Declared with the redim flag, so a name that exists already is accepted.
            Declare(m_syms.Intern(name), false, true);
            ReDimItem item;
            item.target = MakeName(nameTok);
            Expect(Tok::LParen, vberr::kExpectedLParen);
            for (;;) {
                item.bounds.push_back(ParseExpr());
                if (Is(Tok::Comma)) {
                    Next();
                    continue;
                }
                Expect(Tok::RParen, vberr::kExpectedRParen);
                break;
            }
            s->redims.push_back(std::move(item));
            if (!Is(Tok::Comma))
                break;
            Next();
        }
        return s;
    }

    // The statements after Then or Else on the same line.
    Block ParseInlineStatements()
    {
        Block block;
        // Saved and restored because one-line Ifs nest. In "If a Then If b Then c Else d" the
        // inner If sees the Else first and takes it; when it returns, the outer one still needs
        // the flag.
        const bool wasInline = m_inlineIf;
        m_inlineIf = true;
        for (;;) {
            while (Is(Tok::Colon))
                Next();
            if (Is(Tok::Newline) || Is(Tok::End) || IsKey(u"else"))
                break;
            if (IsKey(u"end") && PeekKey(1, u"if")) {   // "If a Then b End If" on one line
                Next();
                Next();
                break;
            }
            StmtPtr s = ParseStatement();
            if (s && s->kind != StmtKind::Nop)
                block.push_back(std::move(s));
            EndOfStatement();
        }
        m_inlineIf = wasInline;
        return block;
    }

    // Condition i guards block i, and an Else adds one block without a condition: If, ElseIf and
    // Else give two conditions and three blocks.
    StmtPtr ParseIf()
    {
        auto s = NewStmt(StmtKind::If, Cur().line);
        Next();
        s->exprs.push_back(ParseExpr());
        ExpectKey(u"then", vberr::kExpectedThen);
        // What follows Then on its line selects the form. Comments are gone by now, so "Then '
        // note" still opens the block form.
        if (!Is(Tok::Newline) && !Is(Tok::End)) {
            s->blocks.push_back(ParseInlineStatements());
            if (IsKey(u"else")) {
                Next();
                s->blocks.push_back(ParseInlineStatements());
            }
            return s;
        }
        s->blocks.push_back(ParseBlock());
        for (;;) {
            if (IsKey(u"elseif")) {
                Next();
                s->exprs.push_back(ParseExpr());
                ExpectKey(u"then", vberr::kExpectedThen);
                s->blocks.push_back(ParseBlock());
                continue;
            }
            if (IsKey(u"else")) {
                Next();
                s->blocks.push_back(ParseBlock());
            }
            // Nothing but End If may follow an Else block; an ElseIf after it fails at the check
            // for End.
            break;
        }
        ExpectKey(u"end", vberr::kExpectedEnd);
        ExpectKey(u"if", vberr::kExpectedIf);
        return s;
    }

    // Clause list i belongs to block i. Case Else sets caseElse and adds a block with no clause
    // list, so it is the last block, and the loop ends there because no Case may follow it.
    StmtPtr ParseSelect()
    {
        auto s = NewStmt(StmtKind::Select, Cur().line);
        Next();
        ExpectKey(u"case", vberr::kExpectedCase);
        s->value = ParseExpr();
        EndOfStatement();
        // The loop looks for Case directly, so blank lines after the heading have to be skipped
        // first. Later on ParseBlock does this.
        SkipSeparators();
        while (IsKey(u"case")) {
            Next();
            if (IsKey(u"else")) {
                Next();
                s->caseElse = true;
                s->blocks.push_back(ParseBlock());
                break;
            }
            std::vector<CaseClause> clauses;
            for (;;) {
                // A clause is a value, a range or a relation, and one Case may mix them: "Case 1,
                // 5 To 9, Is > 20" gives three clauses. hi is set for a range only, relational and
                // op for the Is form only.
                CaseClause c;
                if (IsKey(u"is")) {
                    Next();
                    c.relational = true;
                    switch (Cur().kind) {
                    case Tok::Eq: c.op = VbOp::Eq; break;
                    case Tok::Ne: c.op = VbOp::Ne; break;
                    case Tok::Lt: c.op = VbOp::Lt; break;
                    case Tok::Gt: c.op = VbOp::Gt; break;
                    case Tok::Le: c.op = VbOp::Le; break;
                    case Tok::Ge: c.op = VbOp::Ge; break;
                    default: Fail(vberr::kSyntax);
                    }
                    Next();
                    c.lo = ParseExpr();
                } else {
                    c.lo = ParseExpr();
                    if (IsKey(u"to")) {
                        Next();
                        c.hi = ParseExpr();
                    }
                }
                clauses.push_back(std::move(c));
                if (!Is(Tok::Comma))
                    break;
                Next();
            }
            s->cases.push_back(std::move(clauses));
            s->blocks.push_back(ParseBlock());
        }
        ExpectKey(u"end", vberr::kExpectedEnd);
        ExpectKey(u"select", vberr::kExpectedSelect);
        return s;
    }

    // Reads both loop forms. The counter is raised around the body alone, where ParseExit consults
    // it. Without Step, step stays null.
    StmtPtr ParseFor()
    {
        const int line = Cur().line;
        Next();
        if (IsKey(u"each")) {
            Next();
            auto s = NewStmt(StmtKind::ForEach, line);
            s->target = MakeName(Cur());
            TakeName();
            ExpectKey(u"in", vberr::kExpectedIn);
            s->value = ParseExpr();
            EndOfStatement();
            ++m_forNest;
            s->body = ParseBlock();
            --m_forNest;
            EndNext();
            return s;
        }
        auto s = NewStmt(StmtKind::For, line);
        s->target = MakeName(Cur());
        TakeName();
        Expect(Tok::Eq, vberr::kExpectedEquals);
        s->value = ParseExpr();
        ExpectKey(u"to", vberr::kExpectedTo);
        s->limit = ParseExpr();
        if (IsKey(u"step")) {
            Next();
            s->step = ParseExpr();
        }
        EndOfStatement();
        ++m_forNest;
        s->body = ParseBlock();
        --m_forNest;
        EndNext();
        return s;
    }

    // The loop variable after Next is optional and is not stored. Else is left alone because it
    // may belong to a one-line If around the loop, as in "If a Then For ... : Next Else ...".
    void EndNext()
    {
        ExpectKey(u"next", vberr::kExpectedNext);
        if (Is(Tok::Ident) && !IsKey(u"else"))
            TakeName();
    }

    // The condition may stand after Do or after Loop but not at both. With neither, value stays
    // null and the loop has no condition of its own. condAtEnd tells the two places apart, and
    // until tells Until from While.
    StmtPtr ParseDo()
    {
        auto s = NewStmt(StmtKind::Do, Cur().line);
        Next();
        if (IsKey(u"while") || IsKey(u"until")) {
            s->until = IsKey(u"until");
            Next();
            s->value = ParseExpr();
        }
        EndOfStatement();
        ++m_doNest;
        s->body = ParseBlock();
        --m_doNest;
        ExpectKey(u"loop", vberr::kExpectedLoop);
        if (IsKey(u"while") || IsKey(u"until")) {
            if (s->value)
                Fail(vberr::kExpectedEndOfStatement);
            s->until = IsKey(u"until");
            s->condAtEnd = true;
            Next();
            s->value = ParseExpr();
        }
        return s;
    }

    // No counter is kept here, so an Exit Do directly in a While loop is refused unless a Do loop
    // lies around it.
    StmtPtr ParseWhile()
    {
        auto s = NewStmt(StmtKind::While, Cur().line);
        Next();
        s->value = ParseExpr();
        EndOfStatement();
        s->body = ParseBlock();
        ExpectKey(u"wend", vberr::kExpectedWend);
        return s;
    }

    // The counters ask for an enclosing loop of the kind, not for the innermost one: Exit For
    // inside a Do that lies in a For is accepted.
    StmtPtr ParseExit()
    {
        const int line = Cur().line;
        Next();
        if (IsKey(u"do")) {
            Next();
            if (m_doNest == 0)
                Fail(vberr::kInvalidExit);
            return NewStmt(StmtKind::ExitDo, line);
        }
        if (IsKey(u"for")) {
            Next();
            if (m_forNest == 0)
                Fail(vberr::kInvalidExit);
            return NewStmt(StmtKind::ExitFor, line);
        }
        if (IsKey(u"sub") || IsKey(u"function")) {
            const bool function = IsKey(u"function");
            Next();
            // Exit Sub needs a Sub around it and Exit Function a Function; at the top level both
            // are refused.
            if (!m_proc || m_proc->isFunction != function)
                Fail(vberr::kInvalidExit);
            return NewStmt(StmtKind::ExitProc, line);
        }
        Fail(vberr::kInvalidExit);
    }

    StmtPtr ParseOnError()
    {
        const int line = Cur().line;
        Next();
        ExpectKey(u"error", vberr::kSyntax);
        if (IsKey(u"resume")) {
            Next();
            ExpectKey(u"next", vberr::kSyntax);
            return NewStmt(StmtKind::OnErrorResumeNext, line);
        }
        // Zero is the only target accepted after GoTo, as the tree has no labels to jump to.
        ExpectKey(u"goto", vberr::kSyntax);
        if (!Is(Tok::Literal) || !Cur().value.IsIntegral() || Cur().value.IntPayload() != 0)
            Fail(vberr::kSyntax);
        Next();
        return NewStmt(StmtKind::OnErrorGoto0, line);
    }

    StmtPtr ParseWith()
    {
        auto s = NewStmt(StmtKind::With, Cur().line);
        Next();
        s->value = ParseExpr();
        EndOfStatement();
        // Raised after the object has been read, so "With .Inner" is valid only inside another
        // With and then refers to the outer object.
        ++m_withDepth;
        s->body = ParseBlock();
        --m_withDepth;
        ExpectKey(u"end", vberr::kExpectedEnd);
        ExpectKey(u"with", vberr::kExpectedWith);
        return s;
    }

    // Not changed after construction, so a reference from Cur() stays good when the cursor moves,
    // and the cursor may be set back.
    std::vector<Token> m_toks;
    size_t m_pos = 0;
    VbSymbols& m_syms;
    std::unique_ptr<Program> m_program;
    // The procedure being read, or null at the top level. It picks slots or global symbols in
    // Declare and MakeName and decides where fixed arrays are stored.
    Proc* m_proc = nullptr;
    // Slots of the current procedure by symbol; it is valid only together with m_proc.
    std::unordered_map<int32_t, int32_t> m_slotBySym;
    std::unordered_set<int32_t> m_globalDeclared;
    int m_nest = 0;
    int m_blockNest = 0;
    int m_withDepth = 0;
    int m_forNest = 0;
    int m_doNest = 0;
    bool m_inlineIf = false;
};

} // namespace

// The whole text is tokenized first, so a bad character on the last line is reported before a
// syntax error on the first. Ids in the program refer to `symbols`, which has to be the table used
// with it later. Names interned before a failure remain in that table.
std::unique_ptr<Program> VbParse(std::u16string_view source, VbSymbols& symbols)
{
    Parser parser(VbTokenize(source), symbols);
    return parser.Run();
}

} // namespace vbs

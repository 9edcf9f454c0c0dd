/*
 * Runs parsed scripts by walking their syntax tree directly. AddCode parses a text, registers its
 * procedures and globals and then executes its top-level statements; Run looks up a procedure by
 * name and calls it. Both go through Guarded, which turns a thrown VbError into the stored last
 * error, and from there ExecBlock and ExecStmt drive the statements while Eval produces values.
 * Names are integer symbols that index tables of globals and procedures, while locals live in the
 * slots of the current Frame. Errors travel as C++ exceptions, whereas Exit statements travel as
 * Flow results. VbScriptEngine at the end only forwards to the interpreter.
 */
#include "automation/vbscript/vbengine.h"

#include "automation/vbscript/vbast.h"
#include "automation/vbscript/vbbuiltins.h"
#include "automation/vbscript/vbdate.h"
#include "automation/vbscript/vbparser.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>
#include <new>

namespace vbs {

namespace {

// The stack the procedure calls of one run may use. The engine runs on the thread
// of the user interface, whose stack is 8 MB; a call nested beyond this raises
// "out of stack space" well before the end of it, whatever one call frame costs in
// this build.
constexpr uintptr_t kStackBudgetBytes = 2u << 20;
// A second limit beside the byte budget. CallProc checks both before it enters a procedure, and
// whichever is reached first raises the error.
constexpr int kMaxCallDepth = 5000;

// How a statement ended. Anything but Normal makes ExecBlock stop and hand the value up, until the
// loop or procedure it is meant for consumes it.
enum class Flow : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

// An address inside the running stack frame. Only the distance between two such addresses is used:
// Guarded stores one as the base and CallProc subtracts a later one from it.
uintptr_t StackPosition()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// Err: the last error an On Error Resume Next let the script go on after.
class VbErrObject final : public VbObject {
public:
    std::u16string TypeName() const override { return u"ErrObject"; }

    // Called by ExecBlock when it swallows an error under On Error Resume Next, so the script can
    // look at the error in its next statements.
    void Set(const VbError& e)
    {
        m_number = e.Number();
        m_description = e.Description();
        m_source = e.Source();
    }
    void Clear()
    {
        m_number = 0;
        m_description.clear();
        m_source.clear();
        m_helpFile.clear();
        m_helpContext = 0;
    }
    int32_t Number() const { return m_number; }

    // Property access and method calls both arrive here by name. For a put the new value is the
    // last argument, as InvokeWithArgs appends it, so a plain property requires exactly one
    // argument on a put and none on a get.
    VbValue Invoke(std::u16string_view name, VbInvokeKind kind, std::vector<VbValue>& args) override
    {
        const std::u16string key = VbNameKey(name);
        const bool put = kind != VbInvokeKind::Get;
        // An empty name asks for the default member, as IndexValue and ExecCall do, and for Err
        // that is Number.
        if (key.empty() || key == u"number") {
            if (put) {
                RequireArgs(args, 1);
                m_number = VbToLong(args.back());
                return {};
            }
            RequireArgs(args, 0);
            return VbValue::Long(m_number);
        }
        if (key == u"description" || key == u"source" || key == u"helpfile") {
            std::u16string& field = key == u"description" ? m_description : key == u"source" ? m_source : m_helpFile;
            if (put) {
                RequireArgs(args, 1);
                field = VbToString(args.back());
                return {};
            }
            RequireArgs(args, 0);
            return VbValue::String(field);
        }
        if (key == u"helpcontext") {
            if (put) {
                RequireArgs(args, 1);
                m_helpContext = VbToLong(args.back());
                return {};
            }
            RequireArgs(args, 0);
            return VbValue::Long(m_helpContext);
        }
        // A call written as a statement comes in as a Get, since ExecCall invokes with that kind,
        // so methods are recognised by not being a put.
        if (key == u"clear" && !put) {
            RequireArgs(args, 0);
            Clear();
            return {};
        }
        // Raise only throws. The fields of Err change when an ExecBlock in a Resume Next frame
        // catches the error; otherwise it unwinds up to Guarded and ends the run.
        if (key == u"raise" && !put) {
            if (args.empty() || args.size() > 5 || args[0].IsMissing())
                throw VbError(vberr::kWrongArgumentCount, u"Raise");
            const int32_t number = VbToLong(args[0]);
            if (number <= 0 || number > 65535) {
                if (number == 0 || (number > 0 && number > 65535 && number < int32_t(0x80000000u)))
                    throw VbError(vberr::kInvalidCall);
            }
            std::u16string source = args.size() > 1 && !args[1].IsMissing() ? VbToString(args[1])
                                                                             : std::u16string(kRuntimeErrorSource);
            std::u16string description;
            if (args.size() > 2 && !args[2].IsMissing()) {
                description = VbToString(args[2]);
            } else {
                // Without a description argument the standard text for the number is used, and a
                // number that has none gets the general application-defined text.
                description = VbErrorDescription(number);
                if (description.empty())
                    description = kApplicationDefinedError;
            }
            throw VbError(number, std::move(description), std::move(source));
        }
        throw VbError(vberr::kNoSuchMember, name);
    }

private:
    static void RequireArgs(const std::vector<VbValue>& args, size_t count)
    {
        if (args.size() != count)
            throw VbError(vberr::kWrongArgumentCount);
    }

    int32_t m_number = 0;
    std::u16string m_description;
    std::u16string m_source;
    std::u16string m_helpFile;
    int32_t m_helpContext = 0;
};

// A variable of the top level. With isConst set, Assign, For and ReDim refuse it, and EvalArgs
// passes a copy of its value instead of its address.
struct GlobalVar {
    VbValue value;
    bool isConst = false;
};

// The state of one procedure call, or of top-level code when proc is null. The error mode and the
// With objects belong to the frame, so a called procedure starts with errors not resumed and
// cannot see its caller's With.
struct Frame {
    const Proc* proc = nullptr;
    std::vector<VbValue*> refs;      // slot -> the variable (a caller's for ByRef)
    std::vector<VbValue> storage;    // the locals' own values
    std::vector<VbValue> withStack;
    bool resumeNext = false;
    bool optionExplicit = false;
};

// An argument passed by reference that is an array element: the element is copied
// in and written back after the call.
struct ElementRef {
    VbValue* array = nullptr;
    std::vector<int32_t> indices;
    size_t argIndex = 0;
};

} // namespace

// The tree walker behind VbScriptEngine. It is also the context handed to the built-ins, so they
// reach the message box, Err, the clock and the random state of this one engine.
class VbInterpreter final : public VbBuiltinContext {
public:
    VbInterpreter() : m_err(std::make_shared<VbErrObject>()) {}

    // ---- Context of the built-ins ----
    int MessageBox(const std::u16string& prompt, int buttons, const std::u16string& title) override
    {
        // With no handler set, MsgBox returns 1 (vbOK) at once, so a script does not wait for an
        // answer. InputBox likewise returns its default text.
        return m_messageBox ? m_messageBox(prompt, buttons, title) : 1;
    }
    std::u16string InputBox(const std::u16string& prompt, const std::u16string& title,
                            const std::u16string& defaultText) override
    {
        return m_inputBox ? m_inputBox(prompt, title, defaultText) : defaultText;
    }
    VbValue ErrObject() override { return VbValue::Object(m_err); }
    uint32_t& RandomSeed() override { return m_seed; }
    double& LastRandom() override { return m_lastRandom; }
    double NowAsDate() override
    {
        // A clock set by the host replaces the system time, which makes Now and a Randomize
        // without a number repeatable.
        if (m_clock)
            return m_clock();
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        // tm_year counts from 1900 and tm_mon from 0, hence the additions. The date gives the
        // whole days and the time the fraction, so 18:00 adds 0.75.
        return VbDateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
               + VbTimeSerial(local.tm_hour, local.tm_min, local.tm_sec);
    }

    // ---- Public surface ----
    void AddObject(std::u16string_view name, std::shared_ptr<VbObject> object)
    {
        const int32_t sym = m_syms.Intern(name);
        Grow();
        GlobalVar& g = EnsureGlobal(sym);
        g.value = VbValue::Object(std::move(object));
        // Marked constant so that a script cannot assign another value to the name of a host
        // object.
        g.isConst = true;
    }

    // Parses and registers the code, then runs its top-level statements. A parse error returns
    // before any procedure is registered. An error while running leaves the procedures and globals
    // already registered in place.
    bool AddCode(std::u16string_view code)
    {
        m_lastError.reset();
        std::unique_ptr<Program> program;
        try {
            program = VbParse(code, m_syms);
        } catch (const VbError& e) {
            m_lastError = e;
            return false;
        } catch (const std::bad_alloc&) {
            m_lastError = VbError(vberr::kOutOfMemory);
            return false;
        }
        // Parsing adds symbols, so the tables must grow before they are indexed by the new ones.
        Grow();
        for (auto& proc : program->procs) {
            proc->optionExplicit = program->optionExplicit;
            // Registered before the body runs, so top-level code can call a procedure written
            // further down. A later AddCode with the same procedure name replaces the entry.
            m_procBySym[size_t(proc->sym)] = proc.get();
        }
        Program& p = *program;
        // The program is kept for the life of the engine because m_procBySym holds plain pointers
        // into it. Moving the unique_ptr does not move the Program, so `p` stays valid.
        m_programs.push_back(std::move(program));
        return Guarded([&] {
            // Declared names exist before the first statement runs, so Option Explicit accepts
            // them. A name that already exists keeps its value, so a second text declaring it does
            // not clear it.
            for (int32_t sym : p.declaredGlobals)
                EnsureGlobal(sym);
            // Unlike a plain declaration, this replaces the value each time, so an array declared
            // with bounds starts out fresh. For top-level code slotOrSym is a symbol; in CallProc
            // it is a slot.
            for (const FixedArrayDecl& decl : p.fixedArrays)
                EnsureGlobal(decl.slotOrSym).value = MakeDeclaredArray(decl.upper);
            // A frame without a procedure makes LookupVar resolve names as globals.
            Frame frame;
            frame.optionExplicit = p.optionExplicit;
            Frame* saved = m_frame;
            m_frame = &frame;
            // Puts the previous frame back on an exception too. That matters when a host object
            // calls the engine from inside a running script, which goes on with its own frame
            // afterwards.
            struct Restore {
                VbInterpreter& in;
                Frame* saved;
                ~Restore() { in.m_frame = saved; }
            } restore{*this, saved};
            ExecBlock(p.body);
        });
    }

    // Calls a procedure by name with values from the host. An unknown name is reported through the
    // result alone and leaves no last error, since the old one has just been cleared.
    VbScriptEngine::RunResult Run(std::u16string_view name, std::vector<VbValue> args, VbValue* result)
    {
        m_lastError.reset();
        const int32_t sym = m_syms.Find(name);
        // AddCode returns before Grow when parsing fails, so a symbol may lie beyond the end of
        // the table and the size has to be checked.
        if (sym < 0 || size_t(sym) >= m_procBySym.size() || !m_procBySym[size_t(sym)])
            return VbScriptEngine::RunResult::NoSuchProcedure;
        const Proc& proc = *m_procBySym[size_t(sym)];
        const bool ok = Guarded([&] {
            Frame top;
            Frame* saved = m_frame;
            m_frame = &top;
            struct Restore {
                VbInterpreter& in;
                Frame* saved;
                ~Restore() { in.m_frame = saved; }
            } restore{*this, saved};
            // Host arguments have no script variable behind them. With null refs and no elements,
            // a ByRef parameter gets its own local copy and changes to it are not handed back.
            std::vector<VbValue*> refs(args.size(), nullptr);
            VbValue value = CallProc(proc, args, refs, {});
            if (result)
                *result = std::move(value);
        });
        return ok ? VbScriptEngine::RunResult::Ok : VbScriptEngine::RunResult::Error;
    }

    bool HasProcedure(std::u16string_view name) const
    {
        const int32_t sym = m_syms.Find(name);
        return sym >= 0 && size_t(sym) < m_procBySym.size() && m_procBySym[size_t(sym)];
    }

    // A copy of the global's value, or a default VbValue when no global of that name exists.
    VbValue GlobalValue(std::u16string_view name) const
    {
        const int32_t sym = m_syms.Find(name);
        if (sym < 0 || size_t(sym) >= m_globalBySym.size() || m_globalBySym[size_t(sym)] < 0)
            return {};
        return m_globals[size_t(m_globalBySym[size_t(sym)])].value;
    }

    // Reset at the start of AddCode and Run, so it describes the latest of them.
    std::optional<VbError> m_lastError;
    VbScriptEngine::MessageBoxFn m_messageBox;
    VbScriptEngine::InputBoxFn m_inputBox;
    VbScriptEngine::StepHook m_stepHook;
    VbScriptEngine::ClockFn m_clock;
    int32_t m_stopNumber = kStoppedByUserNumber;
    std::u16string m_stopDescription{kStoppedByUser};

private:
    // Runs a piece of the script with the engine's guards: the stack base for the
    // call-depth check, and every failure turned into the last error.
    template <typename Body>
    bool Guarded(Body body)
    {
        // Only the outermost run sets the stack base. A run started from a host object inside a
        // script keeps the first base, so both share one stack budget.
        const bool outermost = m_depth == 0 && m_stackBase == 0;
        if (outermost)
            m_stackBase = StackPosition();
        struct ResetBase {
            VbInterpreter& in;
            bool outermost;
            ~ResetBase()
            {
                // The next run may start at a different stack position, so the base has to be
                // measured again.
                if (outermost)
                    in.m_stackBase = 0;
            }
        } reset{*this, outermost};
        try {
            body();
            return true;
        } catch (VbError& e) {
            // Errors raised by Fail or passed through ExecStmt already carry a line. This covers
            // those thrown outside a statement.
            if (!e.Line())
                e.SetLine(m_line);
            m_lastError = std::move(e);
        } catch (const std::bad_alloc&) {
            VbError e(vberr::kOutOfMemory);
            e.SetLine(m_line);
            // A standard container throws length_error when asked for more than it can ever hold;
            // the script sees it as out of memory, as with bad_alloc.
            m_lastError = std::move(e);
        } catch (const std::length_error&) {
            VbError e(vberr::kOutOfMemory);
            e.SetLine(m_line);
            m_lastError = std::move(e);
        }
        return false;
    }

    // Keeps both symbol-indexed tables as long as the symbol list. New entries mean \"no global\"
    // (-1) and \"no procedure\" (null).
    void Grow()
    {
        if (m_globalBySym.size() < m_syms.Count()) {
            m_globalBySym.resize(m_syms.Count(), -1);
            m_procBySym.resize(m_syms.Count(), nullptr);
        }
    }

    // Finds or creates the global of a symbol. The reference stays valid when more globals are
    // added, because a deque does not move its elements when it grows at the end. VarRef and ByRef
    // parameters depend on that, so a vector would not do here.
    GlobalVar& EnsureGlobal(int32_t sym)
    {
        Grow();
        int32_t& index = m_globalBySym[size_t(sym)];
        if (index < 0) {
            index = int32_t(m_globals.size());
            m_globals.emplace_back();
        }
        return m_globals[size_t(index)];
    }

    GlobalVar* FindGlobal(int32_t sym)
    {
        if (size_t(sym) >= m_globalBySym.size())
            return nullptr;
        const int32_t index = m_globalBySym[size_t(sym)];
        return index < 0 ? nullptr : &m_globals[size_t(index)];
    }

    const Proc* FindProc(int32_t sym) const
    {
        return size_t(sym) < m_procBySym.size() ? m_procBySym[size_t(sym)] : nullptr;
    }

    const std::u16string& NameOf(const Expr& e) const { return m_syms.Name(e.sym); }

    // Raises an error with the current line already set, which stops the outer ExecStmt calls from
    // replacing it with their own.
    [[noreturn]] void Fail(int32_t number, std::u16string_view detail = {}) const
    {
        VbError e(number, detail);
        e.SetLine(m_line);
        throw e;
    }

    // Bounds are inclusive, so upper bounds 3 and 4 give 4 * 5 = 20 elements. No bounds at all
    // gives an empty array that is not fixed and that ReDim may size later.
    static VbValue MakeDeclaredArray(const std::vector<int32_t>& upper)
    {
        auto a = std::make_shared<VbArray>();
        a->upper = upper;
        size_t count = upper.empty() ? 0 : 1;
        for (int32_t u : upper)
            count *= size_t(u) + 1;
        a->items.resize(count);
        a->fixed = !upper.empty();
        return VbValue::Array(std::move(a));
    }

    // Lets the host stop a script. It runs before each statement and after each completed loop
    // round, so even a loop with an empty body can be stopped.
    void Step()
    {
        if (m_stepHook && m_stepHook()) {
            VbError e(m_stopNumber, m_stopDescription, std::u16string(kRuntimeErrorSource));
            e.SetLine(m_line);
            // A fatal error is thrown on by ExecBlock even under On Error Resume Next; otherwise
            // the script would carry on after being stopped.
            e.SetFatal(true);
            throw e;
        }
    }

    // ---- Variables ----
    struct VarRef {
        VbValue* var = nullptr;
        bool isConst = false;
    };

    // The variable a name stands for; null when it names a procedure or a built-in
    // (or nothing, when reading). `write`: the name is assigned, which declares it
    // where the language does.
    VarRef LookupVar(const Expr& e, bool write)
    {
        Frame& f = *m_frame;
        if (f.proc && e.slot >= 0) {
            // In a procedure the order is: declared local, global, procedure or built-in, and last
            // an undeclared local. So an undeclared name refers to a global when one exists at
            // that moment, and otherwise to the slot of the procedure.
            const Proc::Slot& s = f.proc->locals[size_t(e.slot)];
            if (s.declared)
                return {f.refs[size_t(e.slot)], s.isConst};
            if (GlobalVar* g = FindGlobal(e.sym))
                return {&g->value, g->isConst};
            if (FindProc(e.sym) || e.builtin >= 0)
                return {};
            // Under Option Explicit an undeclared name fails, unless the procedure has a ReDim of
            // it, which counts as a declaration.
            if (f.optionExplicit && !s.redim)
                Fail(vberr::kVariableUndefined, NameOf(e));
            return {f.refs[size_t(e.slot)], false};
        }
        if (GlobalVar* g = FindGlobal(e.sym))
            return {&g->value, g->isConst};
        if (FindProc(e.sym) || e.builtin >= 0)
            return {};
        if (f.optionExplicit)
            Fail(vberr::kVariableUndefined, NameOf(e));
        // At the top level, reading an unknown name creates nothing and yields an empty value;
        // only a write adds the global.
        if (!write)
            return {};
        return {&EnsureGlobal(e.sym).value, false};
    }

    // Whether the name is the running function's own result variable. Callers use it to tell f(n -
    // 1), a recursive call, from indexing the value stored so far in f.
    bool IsResultSlot(const Expr& e) const
    {
        return m_frame->proc && e.slot >= 0 && e.slot == m_frame->proc->resultSlot;
    }

    // ---- Expressions ----
    VbValue Eval(const Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Literal:
            return e.value;
        case ExprKind::Paren:
            return Eval(*e.a);
        case ExprKind::Unary: {
            const VbValue v = Eval(*e.a);
            return e.op == VbOp::Neg ? VbNegate(v) : VbNot(v);
        }
        case ExprKind::Binary:
            return EvalBinary(e);
        case ExprKind::Name:
            return EvalName(e);
        case ExprKind::Member:
            return EvalMember(e, VbInvokeKind::Get, nullptr);
        case ExprKind::Index: {
            // The base is itself an expression, as in f(1)(2): f(1) is evaluated first and the
            // second list is then applied to its value.
            VbValue base = Eval(*e.a);
            return IndexValue(base, e);
        }
        }
        return {};
    }

    VbValue EvalBinary(const Expr& e)
    {
        // Both sides are evaluated for every operator, And and Or included, so the right side runs
        // even if the left one already settles the result.
        const VbValue a = Eval(*e.a);
        const VbValue b = Eval(*e.b);
        // Integers between Integer and Long, the common case of loops and counters.
        const VbType ta = a.Type(), tb = b.Type();
        if ((ta == VbType::Integer || ta == VbType::Long) && (tb == VbType::Integer || tb == VbType::Long)) {
            const int64_t x = a.IntPayload(), y = b.IntPayload();
            const bool wide = ta == VbType::Long || tb == VbType::Long;
            // Picks the narrowest type the operands allow. Two Integers 32767 + 1 give the Long
            // 32768, and a Long 2147483647 + 1 becomes a Double. Once one side is a Long, a small
            // result stays a Long. The 64-bit arithmetic cannot overflow, as a product of two
            // 32-bit values is at most 2^62.
            auto integer = [wide](int64_t n) {
                if (!wide && n >= -32768 && n <= 32767)
                    return VbValue::Integer(int16_t(n));
                if (n >= INT32_MIN && n <= INT32_MAX)
                    return VbValue::Long(int32_t(n));
                return VbValue::Double(double(n));
            };
            switch (e.op) {
            case VbOp::Add: return integer(x + y);
            case VbOp::Sub: return integer(x - y);
            case VbOp::Mul: return integer(x * y);
            case VbOp::Eq: return VbValue::Boolean(x == y);
            case VbOp::Ne: return VbValue::Boolean(x != y);
            case VbOp::Lt: return VbValue::Boolean(x < y);
            case VbOp::Gt: return VbValue::Boolean(x > y);
            case VbOp::Le: return VbValue::Boolean(x <= y);
            case VbOp::Ge: return VbValue::Boolean(x >= y);
            case VbOp::Mod:
                // A zero divisor and the lowest Long divided by -1 are left to VbBinary, as are
                // the operators not listed here.
                if (y != 0 && !(x == INT32_MIN && y == -1))
                    return integer(x % y);
                break;
            default:
                break;
            }
        }
        return VbBinary(e.op, a, b);
    }

    VbValue EvalName(const Expr& e)
    {
        // Without parentheses a variable wins, then a procedure called with no arguments, then a
        // built-in. A name that is none of these reads as empty, since LookupVar has already
        // raised the error Option Explicit asks for.
        if (!e.hasParens) {
            const VarRef ref = LookupVar(e, false);
            if (ref.var)
                return *ref.var;
            if (const Proc* p = FindProc(e.sym))
                return CallProcFromExprs(*p, nullptr);
            if (e.builtin >= 0) {
                std::vector<VbValue> args;
                return VbCallBuiltin(*this, e.builtin, args);
            }
            return {};
        }
        // Inside Function Fib, Fib(n - 1) must call the function and not index its result, so the
        // result slot is skipped as a variable here.
        const VarRef ref = IsResultSlot(e) ? VarRef{} : LookupVar(e, false);
        if (ref.var)
            return IndexValue(*ref.var, e);
        if (const Proc* p = FindProc(e.sym))
            return CallProcFromExprs(*p, &e.args);
        if (e.builtin >= 0)
            return CallBuiltin(e);
        Fail(vberr::kTypeMismatch, NameOf(e));
    }

    VbValue CallBuiltin(const Expr& e)
    {
        std::vector<VbValue> args;
        args.reserve(e.args.size());
        // An omitted argument, as the middle one in f(a, , c), is a null expression and goes on as
        // Missing, so the later ones keep their positions.
        for (const ExprPtr& x : e.args)
            args.push_back(x ? Eval(*x) : VbValue::Missing());
        return VbCallBuiltin(*this, e.builtin, args);
    }

    std::vector<int32_t> EvalIndices(const std::vector<ExprPtr>& exprs)
    {
        std::vector<int32_t> indices;
        indices.reserve(exprs.size());
        for (const ExprPtr& x : exprs) {
            // An omitted index has no default, so a(1, ) is an error.
            if (!x)
                Fail(vberr::kSubscriptOutOfRange);
            indices.push_back(VbToLong(Eval(*x)));
        }
        return indices;
    }

    // base(args): an array element or the object's default member.
    VbValue IndexValue(const VbValue& base, const Expr& e)
    {
        if (base.IsArray()) {
            const std::vector<int32_t> indices = EvalIndices(e.args);
            const std::shared_ptr<VbArray> arr = base.SharedArr();
            const VbValue* item = arr->At(indices.data(), indices.size());
            if (!item)
                Fail(vberr::kSubscriptOutOfRange);
            return *item;
        }
        if (base.IsObject()) {
            // An object value with a null pointer is Nothing, which has no default member to call.
            if (!base.Obj())
                Fail(vberr::kObjectVariableNotSet);
            return InvokeWithArgs(base.SharedObj(), u"", VbInvokeKind::Get, e.args, nullptr);
        }
        // Empty parentheses after a plain value change nothing, so x() is x.
        if (e.args.empty())
            return base;
        Fail(vberr::kTypeMismatch, e.kind == ExprKind::Name ? std::u16string_view(NameOf(e)) : std::u16string_view());
    }

    std::shared_ptr<VbObject> ObjectOf(const Expr& e)
    {
        VbValue target;
        // A member without a base, as in .Name, refers to the innermost With of the current frame.
        // Outside a With the target stays empty and fails as \"object required\".
        if (e.a)
            target = Eval(*e.a);
        else if (!m_frame->withStack.empty())
            target = m_frame->withStack.back();
        if (!target.IsObject())
            Fail(vberr::kObjectRequired, e.a && e.a->kind == ExprKind::Name ? std::u16string_view(NameOf(*e.a))
                                                                             : std::u16string_view());
        if (!target.Obj())
            Fail(vberr::kObjectVariableNotSet);
        return target.SharedObj();
    }

    // obj.name[(args)]: a get, or a put with `value` as the last argument.
    VbValue EvalMember(const Expr& e, VbInvokeKind kind, const VbValue* value)
    {
        const std::shared_ptr<VbObject> obj = ObjectOf(e);
        return InvokeWithArgs(obj, e.name, kind, e.args, value);
    }

    // Evaluates the arguments of a call, noting those passed by reference: a plain
    // variable by its address, an array element by where to write it back.
    void EvalArgs(const std::vector<ExprPtr>& exprs, std::vector<VbValue>& values, std::vector<VbValue*>& refs,
                  std::vector<ElementRef>& elements)
    {
        values.reserve(exprs.size());
        // refs[i] stays null unless argument i is a plain variable that may be changed; callers
        // rely on the two vectors having equal length.
        refs.assign(exprs.size(), nullptr);
        for (size_t i = 0; i < exprs.size(); ++i) {
            const Expr* x = exprs[i].get();
            if (!x) {
                values.push_back(VbValue::Missing());
                continue;
            }
            if (x->kind == ExprKind::Name && !x->hasParens) {
                // Looked up as a write, so an unknown variable passed at the top level is created
                // and the callee can fill it. An argument in its own parentheses is a Paren
                // expression, skips this branch and is passed as a copy.
                const VarRef ref = LookupVar(*x, true);
                if (ref.var && !ref.isConst) {
                    refs[i] = ref.var;
                    values.push_back(*ref.var);
                    continue;
                }
            } else if (x->kind == ExprKind::Name && !IsResultSlot(*x)) {
                const VarRef ref = LookupVar(*x, false);
                if (ref.var && ref.var->IsArray() && !ref.isConst) {
                    ElementRef el;
                    // The array variable and the indices are kept rather than the element's
                    // address, because the callee may resize or replace the array and leave such
                    // an address dangling.
                    el.array = ref.var;
                    el.indices = EvalIndices(x->args);
                    el.argIndex = i;
                    const VbValue* item = ref.var->Arr()->At(el.indices.data(), el.indices.size());
                    if (!item)
                        Fail(vberr::kSubscriptOutOfRange);
                    values.push_back(*item);
                    elements.push_back(std::move(el));
                    continue;
                }
            }
            values.push_back(Eval(*x));
        }
    }

    // Looks each element up again after the call. If the variable no longer holds an array, or the
    // indices no longer fit its bounds, the value is dropped without an error.
    static void WriteBackElements(std::vector<ElementRef>& elements, const std::vector<VbValue>& values)
    {
        for (ElementRef& el : elements) {
            if (el.argIndex >= values.size() || !el.array->IsArray())
                continue;
            VbArray* arr = el.array->MutableArr();
            if (VbValue* item = arr->At(el.indices.data(), el.indices.size()))
                *item = values[el.argIndex];
        }
    }

    VbValue InvokeWithArgs(const std::shared_ptr<VbObject>& obj, std::u16string_view name, VbInvokeKind kind,
                           const std::vector<ExprPtr>& exprs, const VbValue* value)
    {
        std::vector<VbValue> values;
        std::vector<VbValue*> refs;
        std::vector<ElementRef> elements;
        EvalArgs(exprs, values, refs, elements);
        // Counted before the assigned value is appended, so that value is passed to the member but
        // not copied back to a variable.
        const size_t argCount = values.size();
        if (value)
            values.push_back(*value);
        VbValue result = obj->Invoke(name, kind, values);
        // The member's by-reference outputs go back to the variables passed.
        for (size_t i = 0; i < argCount && i < values.size(); ++i)
            if (refs[i])
                *refs[i] = values[i];
        WriteBackElements(elements, values);
        return result;
    }

    // ---- Procedures ----
    VbValue CallProcFromExprs(const Proc& p, const std::vector<ExprPtr>* exprs)
    {
        std::vector<VbValue> values;
        std::vector<VbValue*> refs;
        std::vector<ElementRef> elements;
        static const std::vector<ExprPtr> kNoArgs;
        // A null list stands for a name used without parentheses and is treated as a call with no
        // arguments.
        EvalArgs(exprs ? *exprs : kNoArgs, values, refs, elements);
        VbValue result = CallProc(p, values, refs, elements);
        // Reached only when the call returns normally. An error skips the write-back of elements,
        // while plain variables have been changed directly through their addresses.
        WriteBackElements(elements, values);
        return result;
    }

    VbValue CallProc(const Proc& p, std::vector<VbValue>& values, const std::vector<VbValue*>& refs,
                     const std::vector<ElementRef>& elements)
    {
        // There are no optional parameters: the count must match, and an omitted argument such as
        // f(1, , 3) fails even though its place is counted.
        if (values.size() != p.params.size())
            Fail(vberr::kWrongArgumentCount, p.name);
        for (const VbValue& v : values)
            if (v.IsMissing())
                Fail(vberr::kWrongArgumentCount, p.name);
        // The stack grows downward, so the base minus the current position is the number of bytes
        // used since the run began.
        if (m_depth >= kMaxCallDepth || (m_stackBase && m_stackBase - StackPosition() > kStackBudgetBytes))
            Fail(vberr::kOutOfStackSpace);
        struct DepthGuard {
            int& depth;
            explicit DepthGuard(int& d) : depth(d) { ++depth; }
            ~DepthGuard() { --depth; }
        } depthGuard(m_depth);

        Frame frame;
        frame.proc = &p;
        frame.optionExplicit = p.optionExplicit;
        // Sized once, before addresses into it are taken. Resizing it later would leave the
        // pointers in refs dangling.
        frame.storage.resize(p.locals.size());
        frame.refs.resize(p.locals.size());
        for (size_t i = 0; i < p.locals.size(); ++i)
            frame.refs[i] = &frame.storage[i];
        for (size_t i = 0; i < p.params.size(); ++i) {
            const Proc::Param& param = p.params[i];
            const bool element = std::any_of(elements.begin(), elements.end(),
                                             [i](const ElementRef& el) { return el.argIndex == i; });
            // A ByRef parameter given a variable uses the caller's variable directly, so each
            // change shows there at once. Any other value, such as the 3 in f(3), is copied into
            // the local's own storage.
            if (!param.byVal && refs[i]) {
                frame.refs[size_t(param.slot)] = refs[i];
            } else if (!param.byVal && element) {
                // The element's copy is the argument value itself, written back after.
                frame.refs[size_t(param.slot)] = &values[i];
            } else {
                frame.storage[size_t(param.slot)] = values[i];
            }
        }
        for (const FixedArrayDecl& decl : p.fixedArrays)
            frame.storage[size_t(decl.slotOrSym)] = MakeDeclaredArray(decl.upper);

        Frame* saved = m_frame;
        m_frame = &frame;
        // After the call the rest of the calling statement must report its own line. On an error
        // the line is not restored, so it still points at the place of failure.
        const int savedLine = m_line;
        struct Restore {
            VbInterpreter& in;
            Frame* saved;
            ~Restore() { in.m_frame = saved; }
        } restore{*this, saved};
        // The Flow is dropped, because Exit Sub or Exit Function ends here and must not reach the
        // caller's loops.
        ExecBlock(p.body);
        m_line = savedLine;
        if (p.resultSlot >= 0)
            return std::move(frame.storage[size_t(p.resultSlot)]);
        return {};
    }

    // ---- Statements ----
    bool Condition(const Expr& e)
    {
        const VbValue v = Eval(e);
        // Null counts as false, so If takes its Else branch and Do While ends, while Do Until goes
        // on.
        if (v.IsNull())
            return false;
        return VbToBool(v);
    }

    Flow ExecBlock(const Block& block)
    {
        for (const StmtPtr& s : block) {
            Flow flow;
            // Read again for each statement, as an On Error statement in this very block can
            // switch the mode for those after it.
            if (!m_frame->resumeNext) {
                flow = ExecStmt(*s);
            } else {
                try {
                    flow = ExecStmt(*s);
                } catch (VbError& e) {
                    if (e.IsFatal())
                        throw;
                    // Execution goes on after the failed statement of the innermost block in a
                    // resuming frame. If a called procedure does not resume, its remaining
                    // statements are skipped and the caller continues after the call. If the
                    // condition of an If fails, the whole If is passed over.
                    m_err->Set(e);
                    continue;
                } catch (const std::bad_alloc&) {
                    m_err->Set(VbError(vberr::kOutOfMemory));
                    continue;
                } catch (const std::length_error&) {
                    m_err->Set(VbError(vberr::kOutOfMemory));
                    continue;
                }
            }
            if (flow != Flow::Normal)
                return flow;
        }
        return Flow::Normal;
    }

    Flow ExecStmt(const Stmt& s)
    {
        m_line = s.line;
        Step();
        try {
            return ExecStmtBody(s);
        } catch (VbError& e) {
            // The innermost statement sets the line first, and the enclosing If or loop leaves it
            // alone as the error passes through.
            if (!e.Line())
                e.SetLine(s.line);
            throw;
        } catch (const std::bad_alloc&) {
            VbError e(vberr::kOutOfMemory);
            e.SetLine(s.line);
            throw e;
        } catch (const std::length_error&) {
            VbError e(vberr::kOutOfMemory);
            e.SetLine(s.line);
            throw e;
        }
    }

    Flow ExecStmtBody(const Stmt& s)
    {
        switch (s.kind) {
        case StmtKind::Nop:
            return Flow::Normal;
        case StmtKind::Call:
            ExecCall(*s.target);
            return Flow::Normal;
        case StmtKind::Assign:
            // When ExecAppend declines it has evaluated no operand yet, so the ordinary path below
            // does not run a function call in the expression twice.
            if (s.appendsToTarget && ExecAppend(s))
                return Flow::Normal;
            Assign(*s.target, Eval(*s.value), false);
            return Flow::Normal;
        case StmtKind::Set: {
            VbValue v = Eval(*s.value);
            if (!v.IsObject())
                Fail(vberr::kObjectRequired);
            Assign(*s.target, std::move(v), true);
            return Flow::Normal;
        }
        case StmtKind::Const: {
            VbValue v = Eval(*s.value);
            // Written straight to the slot, since Assign would refuse a constant. At the top level
            // the flag is set after the value, and later assignments to the name then fail.
            if (m_frame->proc && s.target->slot >= 0) {
                *m_frame->refs[size_t(s.target->slot)] = std::move(v);
            } else {
                GlobalVar& g = EnsureGlobal(s.target->sym);
                g.value = std::move(v);
                g.isConst = true;
            }
            return Flow::Normal;
        }
        case StmtKind::ReDim:
            ExecReDim(s);
            return Flow::Normal;
        case StmtKind::Erase:
            for (const ExprPtr& x : s.exprs) {
                const VarRef ref = LookupVar(*x, false);
                if (!ref.var || !ref.var->IsArray())
                    Fail(vberr::kTypeMismatch, NameOf(*x));
                VbArray* arr = ref.var->MutableArr();
                // A declared-size array keeps its bounds and only has its elements emptied, while
                // a dynamic one loses its bounds and needs a new ReDim.
                if (arr->fixed) {
                    for (VbValue& v : arr->items)
                        v = VbValue();
                } else {
                    *ref.var = VbValue::Array(std::make_shared<VbArray>());
                }
            }
            return Flow::Normal;
        case StmtKind::If:
            for (size_t i = 0; i < s.exprs.size(); ++i)
                if (Condition(*s.exprs[i]))
                    return ExecBlock(s.blocks[i]);
            // Each condition has a block of the same index; one block more than conditions means
            // an Else at the end.
            if (s.blocks.size() > s.exprs.size())
                return ExecBlock(s.blocks.back());
            return Flow::Normal;
        case StmtKind::Select:
            return ExecSelect(s);
        case StmtKind::For:
            return ExecFor(s);
        case StmtKind::ForEach:
            return ExecForEach(s);
        case StmtKind::Do:
        case StmtKind::While:
            return ExecDo(s);
        case StmtKind::ExitDo:
            return Flow::ExitDo;
        case StmtKind::ExitFor:
            return Flow::ExitFor;
        case StmtKind::ExitProc:
            return Flow::ExitProc;
        case StmtKind::OnErrorResumeNext:
            m_frame->resumeNext = true;
            // Both On Error statements also clear Err, so an error noted earlier can no longer be
            // read after them.
            m_err->Clear();
            return Flow::Normal;
        case StmtKind::OnErrorGoto0:
            m_frame->resumeNext = false;
            m_err->Clear();
            return Flow::Normal;
        case StmtKind::With: {
            m_frame->withStack.push_back(Eval(*s.value));
            // Pops on normal end, Exit and error alike, so under Resume Next a failed With does
            // not leave its object as the target of later .Name uses. The object expression is
            // evaluated once, on entry.
            struct Pop {
                Frame* f;
                ~Pop() { f->withStack.pop_back(); }
            } pop{m_frame};
            return ExecBlock(s.body);
        }
        case StmtKind::Randomize: {
            // Without a number the seed is the current time in seconds, as a date counts days and
            // a day has 86400 seconds.
            const double seed = s.value ? VbToDouble(Eval(*s.value)) : NowAsDate() * 86400.0;
            VbRandomize(m_seed, seed);
            return Flow::Normal;
        }
        }
        return Flow::Normal;
    }

    void ExecCall(const Expr& target)
    {
        if (target.kind == ExprKind::Member) {
            const std::shared_ptr<VbObject> obj = ObjectOf(target);
            // Invoked as a Get like a property read, with the result thrown away.
            InvokeWithArgs(obj, target.name, VbInvokeKind::Get, target.args, nullptr);
            return;
        }
        // A Name.
        if (const Proc* p = FindProc(target.sym)) {
            // A procedure takes precedence over a global of the same name; only a local declared
            // in the running procedure hides it. The result slot does not count as such a local,
            // so a function can call itself as a statement.
            const VarRef ref = (m_frame->proc && target.slot >= 0 && m_frame->proc->locals[size_t(target.slot)].declared
                                && !IsResultSlot(target))
                                   ? LookupVar(target, false)
                                   : VarRef{};
            if (!ref.var) {
                CallProcFromExprs(*p, &target.args);
                return;
            }
        }
        const VarRef ref = IsResultSlot(target) ? VarRef{} : LookupVar(target, false);
        if (ref.var) {
            // A variable can stand as a statement only if it holds an object, whose default member
            // is then called.
            if (ref.var->IsObject() && ref.var->Obj()) {
                InvokeWithArgs(ref.var->SharedObj(), u"", VbInvokeKind::Get, target.args, nullptr);
                return;
            }
            Fail(vberr::kTypeMismatch, NameOf(target));
        }
        if (IsResultSlot(target)) {
            CallProcFromExprs(*m_frame->proc, &target.args);
            return;
        }
        if (target.builtin >= 0) {
            CallBuiltin(target);
            return;
        }
        Fail(vberr::kTypeMismatch, NameOf(target));
    }

    void Assign(const Expr& target, VbValue value, bool isSet)
    {
        // Assignment without Set stores the object's default value; only Set keeps the reference
        // to the object itself.
        if (!isSet && value.IsObject())
            value = VbDefaultValue(value);
        switch (target.kind) {
        case ExprKind::Name: {
            const VarRef ref = LookupVar(target, true);
            if (!ref.var || ref.isConst)
                Fail(vberr::kIllegalAssignment, NameOf(target));
            if (!target.hasParens) {
                // The copy of a declared-size array is an ordinary one that ReDim may
                // resize.
                if (value.IsArray() && value.Arr()->fixed) {
                    auto copy = std::make_shared<VbArray>(*value.Arr());
                    copy->fixed = false;
                    value = VbValue::Array(std::move(copy));
                }
                *ref.var = std::move(value);
                return;
            }
            if (ref.var->IsArray()) {
                // Indices come before the array pointer, because evaluating them can call script
                // code that changes the array. From MutableArr to the store no script runs.
                const std::vector<int32_t> indices = EvalIndices(target.args);
                VbArray* arr = ref.var->MutableArr();
                VbValue* item = arr->At(indices.data(), indices.size());
                if (!item)
                    Fail(vberr::kSubscriptOutOfRange);
                *item = std::move(value);
                return;
            }
            if (ref.var->IsObject() && ref.var->Obj()) {
                // An assignment such as d(\"k\") = 1 becomes a put on the default member, with the
                // key first and the value last.
                InvokeWithArgs(ref.var->SharedObj(), u"", isSet ? VbInvokeKind::Set : VbInvokeKind::Let, target.args,
                               &value);
                return;
            }
            Fail(vberr::kTypeMismatch, NameOf(target));
        }
        case ExprKind::Member:
            EvalMember(target, isSet ? VbInvokeKind::Set : VbInvokeKind::Let, &value);
            return;
        case ExprKind::Index: {
            // a(i)(j) = v on an array held in an array element, or obj.Items(1) = v.
            if (target.a->kind == ExprKind::Name && target.a->hasParens) {
                const VarRef ref = LookupVar(*target.a, false);
                if (ref.var && ref.var->IsArray()) {
                    const std::vector<int32_t> outer = EvalIndices(target.a->args);
                    const std::vector<int32_t> inner = EvalIndices(target.args);
                    // The inner array is reached through its holder in the outer one, so the
                    // change lands in the stored array and not in a copy of it.
                    VbValue* holder = ref.var->MutableArr()->At(outer.data(), outer.size());
                    if (!holder)
                        Fail(vberr::kSubscriptOutOfRange);
                    if (holder->IsArray()) {
                        VbValue* item = holder->MutableArr()->At(inner.data(), inner.size());
                        if (!item)
                            Fail(vberr::kSubscriptOutOfRange);
                        *item = std::move(value);
                        return;
                    }
                }
            }
            // Eval yields a value, and a store into an array held by it would be lost, so only an
            // object can take the assignment here.
            const VbValue base = Eval(*target.a);
            if (!base.IsObject() || !base.Obj())
                Fail(vberr::kTypeMismatch);
            InvokeWithArgs(base.SharedObj(), u"", isSet ? VbInvokeKind::Set : VbInvokeKind::Let, target.args, &value);
            return;
        }
        default:
            Fail(vberr::kIllegalAssignment);
        }
    }

    // s = s & a & b: appended in place when nothing else holds the string, so a
    // string built in a loop costs time linear in its length.
    bool ExecAppend(const Stmt& s)
    {
        const VarRef ref = LookupVar(*s.target, true);
        // Declining is allowed only up to this point. Once the operands below have been evaluated,
        // the function must finish the assignment itself or throw.
        if (!ref.var || ref.isConst || !ref.var->IsString())
            return false;
        // Holds the text as it was before the operands run, so if one of them calls a function
        // that assigns s, the result is still built from the old text.
        std::shared_ptr<std::u16string> held = ref.var->SharedStr();
        std::vector<const Expr*> tail;
        const Expr* x = s.value.get();
        // s & a & b is nested as ((s & a) & b). Walking down the left side collects b, then a, and
        // stops at s, so the loop below goes through the tail backwards to evaluate a before b.
        while (x->kind == ExprKind::Binary && x->op == VbOp::Concat) {
            tail.push_back(x->b.get());
            x = x->a.get();
        }
        std::u16string parts;
        for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
            const VbValue v = Eval(**it);
            // Null adds nothing to a concatenation that already has a string in it.
            if (v.IsNull())
                continue;
            if (v.IsString())
                parts += v.Str();
            else
                parts += VbToString(v);
            if (parts.size() > kMaxStringLength)
                Fail(vberr::kOutOfStringSpace);
        }
        if (held->size() + parts.size() > kMaxStringLength)
            Fail(vberr::kOutOfStringSpace);
        // Still the same buffer, held by the variable and `held` alone.
        if (ref.var->IsString() && &ref.var->Str() == held.get() && held.use_count() == 2) {
            // Now the variable is the only holder of the buffer, so appending to it changes no
            // other value. Had t = s shared the string, the count would have been 3 and the joined
            // copy below would be used.
            held.reset();
            std::u16string* buffer = ref.var->UniqueStr();
            if (buffer) {
                buffer->append(parts);
                return true;
            }
        }
        std::u16string joined = held ? *held : std::u16string();
        joined += parts;
        *ref.var = VbValue::String(std::move(joined));
        return true;
    }

    void ExecReDim(const Stmt& s)
    {
        for (const ReDimItem& item : s.redims) {
            // ReDim declares a name no global has, Option Explicit or not.
            const Expr& name = *item.target;
            // LookupVar would yield no variable for a name shared with a procedure or built-in, so
            // in that case the local slot is taken directly.
            const bool declaresLocal = m_frame->proc && name.slot >= 0
                                       && !m_frame->proc->locals[size_t(name.slot)].declared && !FindGlobal(name.sym);
            const VarRef ref = declaresLocal ? VarRef{m_frame->refs[size_t(name.slot)], false} : LookupVar(name, true);
            if (!ref.var || ref.isConst)
                Fail(vberr::kIllegalAssignment, NameOf(*item.target));
            std::vector<int32_t> upper;
            int64_t count = 1;
            for (const ExprPtr& b : item.bounds) {
                const int32_t u = VbToLong(Eval(*b));
                // An upper bound of -1 is allowed and gives zero elements.
                if (u < -1)
                    Fail(vberr::kSubscriptOutOfRange);
                upper.push_back(u);
                count *= int64_t(u) + 1;
                // Checked after each dimension, so the product is stopped before further bounds
                // can multiply it. Bounds 2 and 3 give 3 * 4 = 12.
                if (count > kMaxArrayElements)
                    Fail(vberr::kOutOfMemory);
            }
            if (ref.var->IsArray() && ref.var->Arr()->fixed)
                Fail(vberr::kArrayFixed);
            // Built on the side and stored last, so a failure up to then leaves the old array as
            // it was.
            auto fresh = std::make_shared<VbArray>();
            fresh->upper = upper;
            fresh->items.resize(size_t(count));
            if (s.preserve && ref.var->IsArray() && ref.var->Arr()->Dimensions() > 0) {
                const VbArray& old = *ref.var->Arr();
                if (old.Dimensions() != upper.size())
                    Fail(vberr::kSubscriptOutOfRange);
                // Preserve may change only the last bound. Going from bounds (1, 2) to (1, 3)
                // grows 2 * 3 = 6 elements to 2 * 4 = 8, and the first 6 keep their positions; a
                // change in another bound would shift them.
                for (size_t d = 0; d + 1 < upper.size(); ++d)
                    if (old.upper[d] != upper[d])
                        Fail(vberr::kSubscriptOutOfRange);
                // Only the last dimension changes, so the kept elements stay in place.
                const size_t keep = std::min(old.items.size(), fresh->items.size());
                for (size_t i = 0; i < keep; ++i)
                    fresh->items[i] = old.items[i];
            }
            *ref.var = VbValue::Array(std::move(fresh));
        }
    }

    Flow ExecSelect(const Stmt& s)
    {
        // Evaluated once for all cases. Case expressions are evaluated in order and only until one
        // matches.
        VbValue test = Eval(*s.value);
        if (test.IsObject())
            test = VbDefaultValue(test);
        for (size_t i = 0; i < s.cases.size(); ++i) {
            for (const CaseClause& c : s.cases[i]) {
                bool isNull = false;
                bool match;
                // Case lo To hi includes both ends: for 5 in 1 To 5 the comparisons are above lo
                // and equal to hi, which matches. A Null in a comparison means no match rather
                // than an error.
                if (c.hi) {
                    const int lo = VbCompare(test, Eval(*c.lo), false, isNull);
                    if (isNull)
                        continue;
                    const int hi = VbCompare(test, Eval(*c.hi), false, isNull);
                    match = !isNull && lo >= 0 && hi <= 0;
                } else {
                    const VbValue r = VbBinary(c.relational ? c.op : VbOp::Eq, test, Eval(*c.lo));
                    match = !r.IsNull() && VbToBool(r);
                }
                if (match)
                    return ExecBlock(s.blocks[i]);
            }
        }
        // The Else block is the last one, after the blocks that belong to the case lists.
        if (s.caseElse)
            return ExecBlock(s.blocks.back());
        return Flow::Normal;
    }

    Flow ExecFor(const Stmt& s)
    {
        const VarRef ref = LookupVar(*s.target, true);
        if (!ref.var || ref.isConst)
            Fail(vberr::kIllegalAssignment, NameOf(*s.target));
        // Start, limit and step are evaluated once, so changing their variables in the body does
        // not affect the loop.
        VbValue start = Eval(*s.value);
        VbValue limit = Eval(*s.limit);
        VbValue step = s.step ? Eval(*s.step) : VbValue::Integer(1);
        for (VbValue* v : {&start, &limit, &step}) {
            if (v->IsObject())
                *v = VbDefaultValue(*v);
            if (v->IsString())
                *v = VbValue::Double(VbToDouble(*v));
            if (v->IsNull() || v->IsArray() || v->IsMissing())
                Fail(v->IsNull() ? vberr::kInvalidUseOfNull : vberr::kTypeMismatch);
        }
        // The sign of the step decides the end test. A step of 0 counts as upward, so such a loop
        // repeats until the body changes the counter, leaves the loop or the step hook stops it.
        const bool down = VbToDouble(step) < 0;
        VbValue* var = ref.var;
        *var = start;
        for (;;) {
            bool isNull = false;
            const int c = VbCompare(*var, limit, false, isNull);
            // Tested before the first round, so For i = 5 To 1 runs no round but leaves i at 5.
            // For i = 1 To 3 ends with i at 4. A counter the body has set to Null ends the loop.
            if (isNull || (down ? c < 0 : c > 0))
                break;
            const Flow flow = ExecBlock(s.body);
            if (flow == Flow::ExitFor)
                break;
            if (flow != Flow::Normal)
                return flow;
            Step();
            *var = VbBinary(VbOp::Add, *var, step);
        }
        return Flow::Normal;
    }

    Flow ExecForEach(const Stmt& s)
    {
        const VarRef ref = LookupVar(*s.target, true);
        if (!ref.var || ref.isConst)
            Fail(vberr::kIllegalAssignment, NameOf(*s.target));
        const VbValue group = Eval(*s.value);
        std::vector<VbValue> items;
        std::shared_ptr<VbArray> arr;
        if (group.IsArray()) {
            arr = group.SharedArr();   // the elements as they were when the loop began
        } else if (group.IsObject() && group.Obj()) {
            // The object fills a list of its items up front, so the number of rounds is settled
            // before the body runs. Returning false means it cannot be enumerated.
            if (!group.Obj()->Enumerate(items))
                Fail(vberr::kNotACollection);
        } else {
            Fail(vberr::kNotACollection);
        }
        const size_t count = arr ? arr->items.size() : items.size();
        for (size_t i = 0; i < count; ++i) {
            *ref.var = arr ? arr->items[i] : items[i];
            const Flow flow = ExecBlock(s.body);
            if (flow == Flow::ExitFor)
                break;
            // Exit Do or Exit Function inside the body is passed up to the enclosing statement it
            // belongs to.
            if (flow != Flow::Normal)
                return flow;
            Step();
        }
        return Flow::Normal;
    }

    Flow ExecDo(const Stmt& s)
    {
        for (;;) {
            // The loop ends when the condition equals `until`: a While form (false) stops on a
            // false condition, an Until form (true) on a true one. The same test is made after the
            // body when the condition stands at the end.
            if (s.value && !s.condAtEnd && Condition(*s.value) == s.until)
                break;
            const Flow flow = ExecBlock(s.body);
            // While...Wend shares this code but does not consume Exit Do, which goes on to an
            // enclosing Do.
            if (flow == Flow::ExitDo && s.kind == StmtKind::Do)
                break;
            if (flow != Flow::Normal)
                return flow;
            if (s.value && s.condAtEnd && Condition(*s.value) == s.until)
                break;
            Step();
        }
        return Flow::Normal;
    }

    VbSymbols m_syms;
    std::vector<std::unique_ptr<Program>> m_programs;
    // Indexed by symbol, with null for none. The pointers are owned by m_programs.
    std::vector<const Proc*> m_procBySym;
    // Symbol to index in m_globals, or -1. Keeping the index apart from the value lets this table
    // be reallocated while pointers to variables are in use.
    std::vector<int32_t> m_globalBySym;
    std::deque<GlobalVar> m_globals;
    // The frame that names are resolved in. It points to a local object of AddCode, Run or
    // CallProc, each of which restores the previous one on leaving.
    Frame* m_frame = nullptr;
    std::shared_ptr<VbErrObject> m_err;
    int m_line = 0;
    int m_depth = 0;
    // Zero while no run is active, which Guarded uses to recognise the outermost one.
    uintptr_t m_stackBase = 0;
    // The same start in each engine, so random numbers repeat from run to run of the program
    // unless the script uses Randomize.
    uint32_t m_seed = 0x50000;
    double m_lastRandom = 0;
};

VbScriptEngine::VbScriptEngine() : m_impl(std::make_unique<VbInterpreter>()) {}
// Defined here, where VbInterpreter is complete, as the unique_ptr needs that to delete it.
VbScriptEngine::~VbScriptEngine() = default;

void VbScriptEngine::AddObject(std::u16string_view name, std::shared_ptr<VbObject> object)
{
    m_impl->AddObject(name, std::move(object));
}

void VbScriptEngine::SetMessageBox(MessageBoxFn fn) { m_impl->m_messageBox = std::move(fn); }
void VbScriptEngine::SetInputBox(InputBoxFn fn) { m_impl->m_inputBox = std::move(fn); }
void VbScriptEngine::SetStepHook(StepHook hook) { m_impl->m_stepHook = std::move(hook); }
void VbScriptEngine::SetClock(ClockFn clock) { m_impl->m_clock = std::move(clock); }

// Sets the number and text of the error that Step raises when the step hook asks to stop.
void VbScriptEngine::SetStopError(int32_t number, std::u16string description)
{
    m_impl->m_stopNumber = number;
    m_impl->m_stopDescription = std::move(description);
}

bool VbScriptEngine::AddCode(std::u16string_view code) { return m_impl->AddCode(code); }

VbScriptEngine::RunResult VbScriptEngine::Run(std::u16string_view procedure, std::vector<VbValue> args, VbValue* result)
{
    return m_impl->Run(procedure, std::move(args), result);
}

bool VbScriptEngine::HasProcedure(std::u16string_view name) const { return m_impl->HasProcedure(name); }
// A reference to the interpreter's own field, so the next AddCode or Run changes what it shows;
// copy it to keep it.
const std::optional<VbError>& VbScriptEngine::LastError() const { return m_impl->m_lastError; }
VbValue VbScriptEngine::GlobalValue(std::u16string_view name) const { return m_impl->GlobalValue(name); }

} // namespace vbs

#pragma once
// The VBScript engine the macro host runs .vbs macros with: code is added (its
// top-level statements run at once), then a procedure is run by name. Only the
// objects the host adds are reachable: the language has no file, process or module
// object here.
//
// Safety on any text: nesting is bounded when the text is read, procedure calls by
// the stack they use ("out of stack space", 28), arrays and strings by their size
// (7 and 14), and the step hook is asked before every statement and loop pass, so a
// stop request ends even an endless loop with an error no On Error can hold.

#include "automation/vbscript/vberror.h"
#include "automation/vbscript/vbvalue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

class VbInterpreter;

class VbScriptEngine {
public:
    // MsgBox: the prompt, the buttons and icon flags, the title; returns the button
    // pressed (vbOK = 1 ...). Without one, MsgBox answers vbOK silently.
    using MessageBoxFn = std::function<int(const std::u16string& prompt, int buttons, const std::u16string& title)>;
    // InputBox: the prompt, the title and the default text; returns the text typed
    // ("" when cancelled). Without one, InputBox answers the default text.
    using InputBoxFn = std::function<std::u16string(const std::u16string& prompt, const std::u16string& title,
                                                    const std::u16string& defaultText)>;
    // Asked before every statement and every pass of a loop; true ends the run.
    using StepHook = std::function<bool()>;
    // The current date and time as a VBScript date (Now, Date, Time, Timer).
    using ClockFn = std::function<double()>;

    enum class RunResult { Ok, NoSuchProcedure, Error };

    VbScriptEngine();
    ~VbScriptEngine();
    VbScriptEngine(const VbScriptEngine&) = delete;
    VbScriptEngine& operator=(const VbScriptEngine&) = delete;

    // A global the script reaches the object by (read-only, like a constant).
    void AddObject(std::u16string_view name, std::shared_ptr<VbObject> object);
    void SetMessageBox(MessageBoxFn fn);
    void SetInputBox(InputBoxFn fn);
    void SetStepHook(StepHook hook);
    // The error a stop through the step hook ends the run with.
    void SetStopError(int32_t number, std::u16string description);
    void SetClock(ClockFn clock);

    // Reads the code and runs its top-level statements. False with LastError() set
    // when the text does not parse (a compile error) or a statement failed.
    bool AddCode(std::u16string_view code);
    // Runs a Sub or Function of the added code by name (any case) with the arguments
    // by value; `result` receives a Function's value.
    RunResult Run(std::u16string_view procedure, std::vector<VbValue> args = {}, VbValue* result = nullptr);
    bool HasProcedure(std::u16string_view name) const;

    // The error that ended the last AddCode or Run, if any.
    const std::optional<VbError>& LastError() const;

    // A global variable's value (Empty when there is none), for the host and tests.
    VbValue GlobalValue(std::u16string_view name) const;

private:
    std::unique_ptr<VbInterpreter> m_impl;
};

// The description the stop request ends a macro with unless the host sets another.
inline constexpr std::u16string_view kStoppedByUser = u"ユーザにより中止されました。";
inline constexpr int32_t kStoppedByUserNumber = 3000;

} // namespace vbs

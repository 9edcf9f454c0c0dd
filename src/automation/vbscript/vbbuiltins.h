#pragma once
// The language's built-in functions and constants (the vb constants, string,
// conversion, math, array, date and inspection functions, MsgBox and InputBox).
// The few that need the running engine reach it through VbBuiltinContext.

#include "automation/vbscript/vbvalue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

class VbBuiltinContext {
public:
    virtual ~VbBuiltinContext() = default;
    virtual int MessageBox(const std::u16string& prompt, int buttons, const std::u16string& title) = 0;
    // nullopt-like: `cancelled` set when the user cancelled (InputBox returns "").
    virtual std::u16string InputBox(const std::u16string& prompt, const std::u16string& title,
                                    const std::u16string& defaultText) = 0;
    virtual VbValue ErrObject() = 0;
    // The generator of Rnd and Randomize, kept per engine.
    virtual uint32_t& RandomSeed() = 0;
    virtual double& LastRandom() = 0;
    // The seconds since midnight and the current date-time (Timer, Now), which tests
    // may fix.
    virtual double NowAsDate() = 0;
};

// The id of a built-in by its lower-case name; -1 when none.
int32_t VbFindBuiltin(std::u16string_view key);
// Whether the built-in may be used without parentheses (constants, Now, Date,
// Time, Timer, Rnd, Err and the script engine names).
bool VbBuiltinTakesNoArgs(int32_t id);
std::u16string_view VbBuiltinName(int32_t id);
// Calls the built-in. A missing optional argument is VbValue::Missing(). Throws
// VbError (450 for a wrong argument count).
VbValue VbCallBuiltin(VbBuiltinContext& context, int32_t id, std::vector<VbValue>& args);

// Randomize's seeding of the generator from a number.
void VbRandomize(uint32_t& seed, double number);

} // namespace vbs

#pragma once
// What a VBScript macro reaches of an object of the host: properties read and
// written and methods called by name, with the arguments in a vector the member may
// write its by-reference outputs into. The host's automation objects implement it
// over their member table; the engine implements it for Err.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

class VbValue;

enum class VbInvokeKind : uint8_t {
    Get,     // a property read or a method call (the value, if any, is the result)
    Let,     // a property write: the new value is the last argument
    Set,     // a property write of an object reference (Set obj.Prop = x): the last argument
};

class VbObject : public std::enable_shared_from_this<VbObject> {
public:
    virtual ~VbObject() = default;

    // The class name TypeName reports.
    virtual std::u16string TypeName() const = 0;

    // Calls the member `name` as the script wrote it; the object matches names
    // without regard to case, and an empty name is the default member. `args` holds
    // the arguments in order (a missing optional one is VbValue::Missing()); the
    // member may assign to an argument to return it by reference, and the engine
    // copies it back into the variable or array element the script passed. Failures
    // are thrown as VbError (438 for an unknown member, 450 for a wrong argument
    // count, 13 for an argument of the wrong type, or the host's own numbers).
    virtual VbValue Invoke(std::u16string_view name, VbInvokeKind kind, std::vector<VbValue>& args) = 0;

    // The elements For Each walks; false when the object is no collection.
    virtual bool Enumerate(std::vector<VbValue>& items);
};

} // namespace vbs

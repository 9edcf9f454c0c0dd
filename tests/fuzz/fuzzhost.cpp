// What every fuzz target shares: a host that answers each message box unseen (the
// readers refuse nearly every input with a message), fontconfig's configuration kept
// for the life of the process not counted as a leak, and the target's own set-up.

#include "fuzzhost.h"

#include "platform/host.h"

#include <cstddef>
#include <cstdint>

namespace {

class SilentHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

} // namespace

__attribute__((weak)) void KvFuzzSetUp() {}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static SilentHost host;
    SetCurrentHost(&host);
    KvFuzzSetUp();
    return 0;
}

// libFuzzer target over the font container and the table readers.
//   fuzz_font_reader -max_len=65536 path/to/work/corpus path/to/tests/fuzz/corpus

#include "fontfuzzentry.h"

#include "platform/host.h"

namespace {

// Short reads would print a message for nearly every input.
class SilentHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

} // namespace

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static SilentHost host;
    SetCurrentHost(&host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontImage(data, size);
    return 0;
}

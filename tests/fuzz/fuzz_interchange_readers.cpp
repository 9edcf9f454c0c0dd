// libFuzzer target over the SVG, metafile, rich text, CSV/code-pair and glyph-point CSV readers.
//   fuzz_interchange_readers -max_len=16384 path/to/work/corpus path/to/tests/fuzz/corpus_interchange

#include "interchangefuzzentry.h"

#include "platform/host.h"

namespace {

class SilentHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

} // namespace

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
    FuzzInterchangeReaders(data, size);
    return 0;
}

// libFuzzer target over the glyph preview's file and clipboard readers and the
// layout and drawing of the frames they give.
//   fuzz_preview_reader -max_len=4096 path/to/work/corpus path/to/tests/fuzz/corpus_preview

#include "previewfuzzentry.h"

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
    SetPreviewFuzzFont(KANVEL_PREVIEW_FUZZ_FONT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPreviewReader(data, size);
    return 0;
}

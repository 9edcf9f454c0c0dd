// libFuzzer target over the glyph preview's file and clipboard readers and the
// layout and drawing of the frames they give.
//   fuzz_preview_reader -max_len=4096 path/to/work/corpus path/to/tests/fuzz/corpus_preview

#include "previewfuzzentry.h"
#include "fuzzhost.h"

// Its frames draw with the character-table tests' small font.
void KvFuzzSetUp()
{
    SetPreviewFuzzFont(KANVEL_PREVIEW_FUZZ_FONT);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPreviewReader(data, size);
    return 0;
}

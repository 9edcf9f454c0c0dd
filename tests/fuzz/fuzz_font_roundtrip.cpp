// libFuzzer target over the open-edit-save-reopen round trip of a font.
//   fuzz_font_roundtrip -max_len=65536 path/to/work/corpus path/to/tests/fuzz/corpus_roundtrip

#include "fontfuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontRoundTrip(data, size);
    return 0;
}

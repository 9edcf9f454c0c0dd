// libFuzzer target over the font container and the table readers.
//   fuzz_font_reader -max_len=65536 path/to/work/corpus path/to/tests/fuzz/corpus

#include "fontfuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontImage(data, size);
    return 0;
}

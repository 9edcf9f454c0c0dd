// libFuzzer target over the SVG, metafile, rich text, CSV/code-pair and glyph-point CSV readers.
//   fuzz_interchange_readers -max_len=16384 path/to/work/corpus path/to/tests/fuzz/corpus_interchange

#include "interchangefuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInterchangeReaders(data, size);
    return 0;
}

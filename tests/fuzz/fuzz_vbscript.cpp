// libFuzzer target over the VBScript reader, parser and evaluator.
//   fuzz_vbscript -max_len=4096 path/to/work/corpus path/to/tests/fuzz/corpus_vbscript

#include "vbscriptfuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzVbScript(data, size);
    return 0;
}

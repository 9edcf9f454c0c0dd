// libFuzzer target over the BMP, PNG and JPEG readers and the tracing of what they
// decode.
//   fuzz_image_readers -max_len=65536 path/to/work/corpus path/to/tests/fuzz/corpus_images

#include "imagefuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzImageBytes(data, size);
    return 0;
}

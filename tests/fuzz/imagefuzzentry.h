#pragma once
// The fuzz entry over the image readers. Used by the libFuzzer target and by the
// image corpus test, which runs it over the seed corpus under the sanitizers.

#include <cstddef>
#include <cstdint>

enum class ImageFuzzOutcome {
    Read,      // a reader decoded the bytes into a picture (then traced)
    Refused,   // every reader refused them
};

// The bytes are read as a BMP file, as a PNG file and as a JPEG file; each picture
// decoded is handed on as a BMP image, reduced to one bit per pixel and traced.
// Pictures are held to a few megabytes so that the fuzzer stays within its memory.
// Never throws for any input; a crash, a sanitizer report or a hang is a fault.
ImageFuzzOutcome FuzzImageBytes(const uint8_t* data, size_t size);

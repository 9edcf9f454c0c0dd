#pragma once
// The fuzz entry over the font container and the table readers: the bytes are read
// as a font file into a fresh document. Used by the libFuzzer target and by the
// corpus test, which runs it over the seed corpus under the sanitizers.

#include <cstddef>
#include <cstdint>

enum class FuzzOutcome {
    Read,          // the font was read through every table
    Refused,       // refused with one of the open's messages
    ListIndex,     // a GSUB list index outside its list ended the open
};

// Never throws for any input; a crash, a sanitizer report or a hang is a fault.
FuzzOutcome FuzzFontImage(const uint8_t* data, size_t size);

#pragma once
// The fuzz entries over font files. Used by the libFuzzer targets and by the corpus
// test, which runs them over the seed corpora under the sanitizers.

#include <cstddef>
#include <cstdint>

enum class FuzzOutcome {
    Read,          // the font was read through every table
    Refused,       // refused with one of the open's messages
    ListIndex,     // a GSUB list index outside its list ended the open
};

// The font container and the table readers: the bytes are read as a font file into
// a fresh document. Never throws for any input; a crash, a sanitizer report or a
// hang is a fault.
FuzzOutcome FuzzFontImage(const uint8_t* data, size_t size);

enum class RoundTripOutcome {
    Saved,         // opened, every glyph saved as edited, and the saved font opened again
    NotOpened,     // the open refused the bytes (or a GSUB list index ended it)
    NotSaved,      // opened, but the save refused it with one of its messages
};

// Open, edit, save, open again: the bytes are opened as File > Open opens a font
// (the last byte picks a collection member), every glyph is loaded into the glyph
// store and marked edited, the save is laid out in memory as Save lays it out, and
// the laid-out font is opened again. A saved font that does not open again, or
// opens with another glyph count or other outlines than were saved, aborts the
// process: a font this program wrote must always open in it. Never throws.
RoundTripOutcome FuzzFontRoundTrip(const uint8_t* data, size_t size);

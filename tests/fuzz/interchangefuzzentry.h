#pragma once
// The fuzz entry over the interchange readers: the SVG reader and its placement, the
// metafile record reader and player (and the metafile writer on what it gives), the
// rich text of the paste, the CSV and code-pair reader, and the glyph-point
// CSV reader. Each reader sees the same bytes; none may crash, hang or read outside
// them, whatever they hold.

#include <cstddef>
#include <cstdint>

// The readers, as bits of what FuzzInterchangeReaders returns.
enum InterchangeReader : int {
    kSvgReader = 1,
    kMetafileReader = 2,
    kCodePairReader = 4,
    kGlyphPointReader = 8,
    kRichTextReader = 16,
};

// Which readers accepted the bytes (an or of InterchangeReader bits).
int FuzzInterchangeReaders(const uint8_t* data, size_t size);

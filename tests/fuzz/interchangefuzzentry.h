#pragma once
// The fuzz entry over the interchange readers: the SVG reader and its placement, the
// metafile record reader and player (and the metafile writer on what it gives), the
// rich text of the paste, the CSV and code-pair reader, and the glyph-point
// CSV reader. Each reader sees the same bytes; none may crash, hang or read outside
// them, whatever they hold.

#include <cstddef>
#include <cstdint>

// How many of the readers accepted the bytes (0..5).
int FuzzInterchangeReaders(const uint8_t* data, size_t size);

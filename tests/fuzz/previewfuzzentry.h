#pragma once
// The fuzz entry over the glyph preview's readers: the preview file reader and the
// clipboard data reader see the same bytes; the frames the file gives are then
// handled as the preview window handles them (they take the document's face, follow
// the edited character, are laid out and drawn into a view-sized picture), and what
// the program writes of them must read back. Nothing may crash, hang or take memory
// beyond what the reader's limits allow, whatever the bytes hold.

#include <cstddef>
#include <cstdint>

// The face the frames draw with: the small test font of the character-table tests.
// Called once before the entry; without it the frames measure as a missing face.
void SetPreviewFuzzFont(const char* fontPath);

// The preview file reader's result (kPreviewOk and the others) for the bytes.
int FuzzPreviewReader(const uint8_t* data, size_t size);

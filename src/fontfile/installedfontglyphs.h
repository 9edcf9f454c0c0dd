#pragma once
// The glyph indices the desktop gives for a character of an installed font: through
// the font's cmap (variation sequences included, read by FreeType) and, for a face
// asked for vertically, the vertical form from its GSUB 'vert' substitutions (read
// by this layer's GSUB reader and kept with the face).

#include "platform/installedfonts.h"

#include <cstdint>

// The vertical form of a glyph from the face's GSUB 'vert' substitutions (the first
// substitution of a glyph decides); the glyph itself when it has none, or the font
// has no readable GSUB.
[[nodiscard]] uint32_t VerticalGlyph(const KvFontFace& face, uint32_t glyph);

// The glyph index of a character in a font: 0xFFFF (-1 as a 16-bit value) when the
// font has no glyph for it (glyph 0 counts as none), also when the font cannot be
// used. Without a selector, a vertical request takes the glyph's vertical form when
// the font has one (the desktop asked for this with an "@" face name). With a
// selector: the glyph the font's format-14 cmap gives the sequence (a default
// sequence gives the character's ordinary glyph); 0xFFFF when it lists none.
[[nodiscard]] uint16_t GetGlyphIndexDirectWrite(const KvFontFace* face, uint32_t codePoint, uint32_t variationSelector,
                                                bool vertical = false);

// TRUE when both fonts have a glyph for the UTF-16 unit and the glyph indices
// differ. A surrogate unit (half of a character above U+FFFF) is FALSE.
[[nodiscard]] bool FontsMapCharDifferently(const KvFontFace& font1, const KvFontFace& font2, char16_t unit);

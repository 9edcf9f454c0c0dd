#pragma once
// The template fonts new fonts and gaiji fonts start from, and the square glyph
// every new font gets as its first glyph.
//
// The templates are files of the program's "System" folder beside the executable,
// generated when the program is built. A Japanese template maps the characters of
// code page 932 (with the vertical forms of the built-in list through GSUB 'vert'),
// the IVS variants add standardized variation sequences in a format-14 cmap, the
// Western templates map code page 1252, the symbol templates U+F020-U+F0FF, and the
// gaiji templates the user-defined area U+E000-U+E757. Every character has its own
// empty glyph; glyph 0 is the square below.

#include "platform/bytefile.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The folder holding the template files, with a trailing '/'.
inline const QString kTemplateFontFolder = QStringLiteral("System/");

// The program's folder (where the executable lies), with a trailing '/'. Tests may
// point it elsewhere with SetProgramFolderForTemplates.
[[nodiscard]] QString TemplateProgramFolder();
// Replaces the program folder templates are looked up in; empty restores it.
void SetProgramFolderForTemplates(const QString& folder);

// The file name of the template for a request, relative to the program's folder
// ("System/Kanvel2P_4.bin" ...); empty for a gaiji request of another unitsPerEm
// than 256, 512, 1024, 2048 or 4096, or another font kind than 0, 1 or 2.
[[nodiscard]] QString TemplateFontFileName(int32_t fontKind, bool fixedPitch, bool variationSequences, bool gaiji,
                                           uint16_t unitsPerEm);

// The full path of the template: the program folder joined with the file name. A
// request without a template gives the program folder alone; callers must not open
// that as a font. Returns whether a template file name was found.
bool GetTemplateFontPath(int32_t fontKind, bool fixedPitch, bool variationSequences, QString& path, bool gaiji,
                         uint16_t unitsPerEm);

// The 28 bytes of the square first glyph: one contour of four on-curve points from
// (x0, y0) with the given side, clockwise. Nothing for a unitsPerEm other than 256,
// 512, 1024, 2048 and 4096. The small square suits Western and symbol fonts, the
// large one Japanese fonts.
inline constexpr size_t kNotdefGlyphSize = 28;
[[nodiscard]] std::optional<std::array<uint8_t, kNotdefGlyphSize>> NotdefSquareGlyph(uint16_t unitsPerEm, bool large);

// Write the square glyph of that size at the start of the glyf table of an open font
// file (glyfOffset: the table's offset in the file). Nothing for other sizes.
// Returns whether it was written; file errors raise FileException.
bool WriteNotdefGlyphSmall(ByteFile& file, uint32_t glyfOffset, uint16_t unitsPerEm);
bool WriteNotdefGlyphLarge(ByteFile& file, uint32_t glyfOffset, uint16_t unitsPerEm);

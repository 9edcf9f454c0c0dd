#pragma once
// The fixed contents of the tables the program never reads from a font and writes
// only into fonts it builds itself: the control values, the font program and the
// control value program that the generated glyph instructions rely on, the grid-
// fitting table and the glyph-name-free post header. The document's builders
// (CKanvelDoc::MakeDefault...) fill their tables from these.

#include "fontfile/gasptable.h"
#include "fontfile/gsubtable.h"
#include "fontfile/posttable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Table lengths in bytes.
inline constexpr size_t kDefaultCvtLength = 512;
inline constexpr size_t kDefaultFpgmLength = 179;
inline constexpr size_t kDefaultPrepLength = 642;
inline constexpr size_t kDefaultGaspLength = 12;
inline constexpr size_t kDefaultPostLength = 32;
// The simple vertical GSUB holds 72 + 4n bytes, the one with 'aalt' 276 + 8n.
inline constexpr size_t kSimpleGsubVertFixedLength = 72;
inline constexpr size_t kGsubVertAaltFixedLength = 276;

// Functions the default font program defines (0 to 19).
inline constexpr uint16_t kDefaultFunctionCount = 20;
// Control values the default prep copies into entries 1 to 127 (scaled from 129 to 255).
inline constexpr uint16_t kDefaultCvtCount = 256;
// The deepest stack the default prep needs.
inline constexpr uint16_t kDefaultPrepStackDepth = 2;

// 256 values: entries 0 to 128 are 0, entry k from 129 to 255 is k - 128.
[[nodiscard]] std::vector<int16_t> DefaultCvtValues();
// Functions 0 to 19 (see the .cpp for what each aligns and links).
[[nodiscard]] std::vector<uint8_t> DefaultFpgmBytes();
// Scan control on, then cvt[k] = cvt[k + 128] for k = 1 .. 127 at every size.
[[nodiscard]] std::vector<uint8_t> DefaultPrepBytes();

// gasp: grid-fit only up to 8 pixels per em, grid-fit and grey-scale above.
[[nodiscard]] sfnt_gasp DefaultGasp();
// post version 3 (no glyph names) with the underline of a 1024-unit em.
[[nodiscard]] sfnt_post DefaultPost();
// The one-lookup GSUB of the vertical pairs. More pairs than 16-bit offsets can
// address raise InvalidArgumentException.
[[nodiscard]] LMT_SimpleGsub DefaultGsubVert(std::span<const CLMT_vert> pairs);
// Five scripts, 'aalt' and 'vert' features over two identical lookups of the pairs.
[[nodiscard]] LMT_LayoutTable DefaultGsubVertAalt(std::span<const CLMT_vert> pairs);

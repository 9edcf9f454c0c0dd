#pragma once
// Big-endian items moved between a seekable byte file and host-order memory. The
// table readers parse a font from memory through BinaryReader; these item
// functions serve the code that works on a file directly (the writers, the
// save path and the batch copy).

#include "platform/bytefile.h"

#include <cstdint>

// Reads count items of itemSize bytes at the file's position into destination.
// Items of 2, 3, 4 and 8 bytes are read one at a time and stored byte-reversed, so a
// big-endian integer of the file becomes a host integer. Items of 1 byte or of more
// than 8 bytes are read in one call, unchanged (tags, byte arrays, table images).
// Sizes 5, 6 and 7 are consumed but not stored.
//
// A read that gets some bytes but fewer than it asked for shows "リードエラーが発生しました"
// through the host and stops; a read that gets nothing stops silently. Either way
// the items not read keep what destination held, and the bytes of the whole items
// read so far are returned (a raw block returns the bytes that arrived).
int32_t ReadBigEndianItems(ByteFile& file, void* destination, int itemSize, int count);

// Writes count items of itemSize bytes from source at the file's position. Items of
// 2, 3, 4 and 8 bytes are written high byte first; items of 1 byte or of more than 8
// bytes are written as they are. Sizes 5, 6 and 7 have no meaning and raise
// InvalidArgumentException. File errors raise FileException.
void WriteBigEndianItems(ByteFile& file, const void* source, int itemSize, int count);

// Makes target a copy of source: source's whole content from position 0 is written
// at target position 0 and target's length is set to source's length.
void CopyFileContents(ByteFile& source, ByteFile& target);

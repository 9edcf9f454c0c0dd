#pragma once
// The WOFF 1.0 header and table directory entries, for the web-font export: the
// export fills them; these write them big-endian.

#include "platform/binarywriter.h"

#include <array>
#include <cstdint>
#include <vector>

class ByteFile;

struct WoffHeader {
    std::array<uint8_t, 4> signature{{'w', 'O', 'F', 'F'}};
    uint32_t flavor = 0;               // sfntVersion of the font inside
    uint32_t length = 0;               // of the whole WOFF file
    uint16_t numTables = 0;
    uint16_t reserved = 0;
    uint32_t totalSfntSize = 0;        // of the uncompressed font
    uint16_t majorVersion = 0;         // of the WOFF file's content
    uint16_t minorVersion = 0;
    uint32_t metaOffset = 0;
    uint32_t metaLength = 0;
    uint32_t metaOrigLength = 0;
    uint32_t privOffset = 0;
    uint32_t privLength = 0;

    static constexpr size_t kSize = 44;
    void Serialize(BinaryWriter& out) const;
};

struct WoffTableDirectoryEntry {
    std::array<uint8_t, 4> tag{};
    uint32_t offset = 0;               // of the (compressed) table in the WOFF file
    uint32_t compLength = 0;
    uint32_t origLength = 0;
    uint32_t origChecksum = 0;

    static constexpr size_t kSize = 20;
    void Serialize(BinaryWriter& out) const;
};

// Writes the 44 header bytes at the file's position, or at 0 when seekFirst.
void WriteWoffHeader(ByteFile& file, const WoffHeader& header, bool seekFirst);
// Writes the entries in array order at the file's position, or at 44 when seekFirst.
void WriteWoffTableDirectory(ByteFile& file, const std::vector<WoffTableDirectoryEntry>& entries, bool seekFirst);

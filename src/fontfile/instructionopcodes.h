#pragma once
// The TrueType instruction opcodes the program writes: the default font program and
// prep, and the glyph programs the instruction generator makes. One list, so a code
// is spelt once.

#include <cstdint>

inline constexpr uint8_t kSVTCA_Y = 0x00;
inline constexpr uint8_t kLOOPCALL = 0x2A;
inline constexpr uint8_t kCALL = 0x2B;
inline constexpr uint8_t kFDEF = 0x2C;
inline constexpr uint8_t kENDF = 0x2D;
inline constexpr uint8_t kMDAP = 0x2F;         // MDAP[1]: touch and round the point
inline constexpr uint8_t kIUP_Y = 0x30;
inline constexpr uint8_t kIUP_X = 0x31;
inline constexpr uint8_t kALIGNRP = 0x3C;
inline constexpr uint8_t kNPUSHB = 0x40;
inline constexpr uint8_t kNPUSHW = 0x41;
inline constexpr uint8_t kWCVTP = 0x44;
inline constexpr uint8_t kRCVT = 0x45;
inline constexpr uint8_t kSCANCTRL = 0x85;
inline constexpr uint8_t kSCANTYPE = 0x8D;
inline constexpr uint8_t kPUSHB0 = 0xB0;       // push one byte
inline constexpr uint8_t kPUSHB1 = 0xB1;       // push two bytes
inline constexpr uint8_t kPUSHW0 = 0xB8;       // push one word
inline constexpr uint8_t kMIRP = 0xFD;         // MIRP[11101]: set rp0, keep the minimum distance, round, grey distance

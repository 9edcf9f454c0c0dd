#pragma once
// The array types of the program's free functions: unsigned 32-bit and 16-bit values
// and strings. Sorted arrays are ascending and compared unsigned.

#include <QStringList>

#include <cstdint>
#include <vector>

using CDWordArray = std::vector<uint32_t>;
using CWordArray = std::vector<uint16_t>;
using CStringArray = QStringList;

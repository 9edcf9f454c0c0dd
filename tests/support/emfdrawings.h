#pragma once
// Enhanced metafiles of many shapes, made for the tests and benchmarks of the metafile
// import: a header around the records given, and drawings of many rectangles or of
// many random triangles in one poly-polygon record.

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <random>

namespace emfdrawings {

inline void Append32(QByteArray& out, uint32_t v)
{
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(bytes, 4);
}

inline void Append16(QByteArray& out, uint16_t v)
{
    const char bytes[2] = {char(v), char(v >> 8)};
    out.append(bytes, 2);
}

// The metafile of the records (an EOF record added) over a picture of size × size
// logical units.
inline QByteArray WithHeader(QByteArray records, int size, uint32_t recordCount)
{
    for (const uint32_t v : {14u, 20u, 0u, 0u, 20u})
        Append32(records, v);
    QByteArray header;
    for (const uint32_t v : {1u, 88u, 0u, 0u, uint32_t(size), uint32_t(size), 0u, 0u, uint32_t(size * 100),
                             uint32_t(size * 100), 0x464D4520u, 0x10000u, uint32_t(88 + records.size()),
                             recordCount + 2})
        Append32(header, v);
    header.append("\x01\x00\x00\x00", 4);   // handles, reserved
    for (const uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 1000u, 1000u})
        Append32(header, v);
    return header + records;
}

// Rectangle records of 5 × 5 units in a square grid, 10 units apart.
inline QByteArray RectanglesEmf(int count)
{
    int perRow = 1;
    while (perRow * perRow < count)
        ++perRow;
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        const int x = i % perRow * 10, y = i / perRow * 10;
        for (const uint32_t v : {43u, 24u, uint32_t(x), uint32_t(y), uint32_t(x + 5), uint32_t(y + 5)})
            Append32(records, v);
    }
    return WithHeader(records, perRow * 10, uint32_t(count));
}

// One 16-bit poly-polygon record of `count` triangles in a picture of 10,000 × 10,000
// units, drawn by a fixed seed: each triangle's corners lie anywhere in a square of
// 1/spread of the picture's width, placed anywhere, so that the triangles cross and
// hold one another everywhere. With the spread 4, 40,000 triangles put some hundreds
// over every point; with 1 each triangle spans half the picture on average.
inline QByteArray RandomTrianglesEmf(int count, int spread = 4, uint32_t seed = 20240607)
{
    constexpr int kSize = 10000;
    const int side = kSize / spread;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> place(0, kSize - side), corner(0, side);
    const uint32_t points = uint32_t(count) * 3;
    QByteArray record;
    Append32(record, 91);   // EMR_POLYPOLYGON16
    Append32(record, 32 + uint32_t(count) * 4 + points * 4);
    for (const uint32_t v : {0u, 0u, uint32_t(kSize), uint32_t(kSize), uint32_t(count), points})
        Append32(record, v);
    for (int i = 0; i < count; ++i)
        Append32(record, 3);
    for (int i = 0; i < count; ++i) {
        const int x = place(random), y = place(random);
        for (int k = 0; k < 3; ++k) {
            Append16(record, uint16_t(x + corner(random)));
            Append16(record, uint16_t(y + corner(random)));
        }
    }
    return WithHeader(record, kSize, 1);
}

} // namespace emfdrawings

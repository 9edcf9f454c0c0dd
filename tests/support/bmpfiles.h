#pragma once
// Pictures for the tests that open images: white 24-bit BMP files with a black
// rectangle, written through the program's own device-independent bitmap.

#include "document/dib.h"
#include "platform/bytefile.h"

#include <QFile>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

namespace bmpfiles {

// dir/name: a white picture with black rows top..bottom (bit-array rows) and columns
// left..right of black; top-down when asked.
inline QString WriteBmpFile(const QString& dir, const QString& name, int width, int height, QRect black,
                            bool topDown = false)
{
    CDib dib(width, height, 24);
    std::memset(dib.Bits(), 0xFF, dib.ImageSize());
    for (int row = black.top(); row <= black.bottom(); ++row)
        for (int x = black.left(); x <= black.right(); ++x)
            std::memset(dib.Bits() + size_t(row) * dib.Stride() + size_t(x) * 3, 0, 3);
    if (topDown)
        dib.Header()->biHeight = -height;
    MemoryFile file;
    EXPECT_TRUE(dib.WriteBmp(file));
    const QString path = dir + QLatin1Char('/') + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file.Detach());
    return path;
}

} // namespace bmpfiles

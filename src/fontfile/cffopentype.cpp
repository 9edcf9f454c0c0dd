/*
 * Decides from a few big-endian words at the start of a font file, following a collection's first
 * offset, and parses no table.
 */
#include "fontfile/cffopentype.h"
#include "platform/bytefile.h"

#include <QFile>

#include <cstdint>

bool IsCFFOpenTypeFile(const QString& path)
{
    QFile file(path);
    if (!OpenRegularFileForReading(file))
        return false;
    const auto readU32 = [&file](uint32_t& value) {
        uchar b[4];
        if (file.read(reinterpret_cast<char*>(b), 4) != 4)
            return false;
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    };
    uint32_t signature = 0;
    if (!readU32(signature))
        return false;
    constexpr uint32_t kTtcf = 0x74746366;   // 'ttcf'
    constexpr uint32_t kOtto = 0x4F54544F;   // 'OTTO'
    if (signature == kTtcf && path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)) {
        // version is read only to step over it.
        uint32_t version = 0, numFonts = 0, firstOffset = 0;
        if (!readU32(version) || !readU32(numFonts) || numFonts == 0 || !readU32(firstOffset))
            return false;
        // Reusing signature lets the final comparison serve both single fonts and collections. A
        // 'ttcf' file without the .ttc extension skips this block and gives false.
        if (!file.seek(qint64(firstOffset)) || !readU32(signature))
            return false;
    }
    return signature == kOtto;
}

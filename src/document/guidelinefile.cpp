/*
 * Converts guide lines between memory and the little-endian .guide layout. Reading goes field by
 * field through small helpers that rest on ReadExactly, so a file that stops early throws wherever
 * that happens after the magic. Writing collects the whole file in one byte array and hands it
 * over in a single Write. PutBlock and the record loop of ReadGuideLineFile must keep the same
 * field order and widths, because records carry no length of their own.
 */
#include "document/guidelinefile.h"

#include "platform/bytefile.h"
#include "platform/settingsstore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[] = "KanvelGuideLine";
// The 15 letters of kMagic plus its NUL, so the writer can take all 16 bytes straight from the
// literal.
constexpr size_t kMagicSize = 16;
constexpr size_t kVersionTextSize = 12;
constexpr char kVersionText[] = "14.1.0";
constexpr uint8_t kKindVertical = 0;
constexpr uint8_t kKindHorizontal = 1;
constexpr uint8_t kKindEnd = 0xFF;

// Exactly n bytes, or the file is damaged.
void ReadExactly(ByteFile& file, void* buffer, size_t n)
{
    if (file.Read(buffer, n) != n)
        throw FileException(FileException::endOfFile, file.GetFilePath());
}

uint8_t ReadU8(ByteFile& file)
{
    uint8_t b = 0;
    ReadExactly(file, &b, 1);
    return b;
}

uint16_t ReadU16(ByteFile& file)
{
    uint8_t b[2];
    ReadExactly(file, b, 2);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t ReadU32(ByteFile& file)
{
    uint8_t b[4];
    ReadExactly(file, b, 4);
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

double ReadF64(ByteFile& file)
{
    uint8_t b[8];
    ReadExactly(file, b, 8);
    uint64_t bits = 0;
    // Starts at the last byte, so b[7] ends up in the top eight bits.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | b[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void PutU16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void PutU32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char(v >> (8 * i) & 0xFF));
}

void PutF64(QByteArray& out, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.append(char(bits >> (8 * i) & 0xFF));
}

void PutBlock(QByteArray& out, uint8_t kind, const std::vector<CGuideLine>& guides)
{
    if (guides.empty())
        return;
    out.append(char(kind));
    out.append(char(0));
    PutU32(out, uint32_t(guides.size()));
    for (const CGuideLine& g : guides) {
        // The cast keeps the two's complement bits: -5 is stored as 0xFFFB, and the reader's
        // int16_t cast turns that back into -5.
        PutU16(out, uint16_t(g.m_nOffset));
        PutF64(out, g.m_dAngle);
        out.append(char(g.m_bLocked ? 1 : 0));
        out.append(char(g.m_bShowDimensions ? 1 : 0));
        PutU32(out, g.m_clrNormal);
        PutU32(out, g.m_clrLocked);
    }
}

} // namespace

KvGuideFileRead ReadGuideLineFile(ByteFile& file)
{
    KvGuideFileRead result;
    char magic[kMagicSize];
    const size_t got = file.Read(magic, kMagicSize);
    // Compared as a NUL-terminated text: what follows the first NUL is not looked at.
    // The text is measured within the 16 bytes read, which need not hold a NUL.
    const size_t textLength = size_t(std::find(magic, magic + got, '\0') - magic);
    // A file shorter than 16 bytes counts as another kind of file, not as a damaged one, so it
    // gives a status instead of an exception.
    if (got != kMagicSize || textLength != sizeof(kMagic) - 1 || std::memcmp(magic, kMagic, textLength) != 0) {
        result.status = KvGuideFileStatus::NotGuideFile;
        return result;
    }
    const uint16_t version = ReadU16(file);
    if (version > kGuideFileVersion) {
        result.status = KvGuideFileStatus::NewerVersion;
        return result;
    }
    char versionText[kVersionTextSize];
    ReadExactly(file, versionText, kVersionTextSize);

    uint32_t guidesInFile = 0;   // over every block, those of unknown kinds included
    for (;;) {
        // The end marker is the only way out of this loop without an exception, since even a
        // missing kind byte throws here.
        const uint8_t kind = ReadU8(file);
        if (kind == kKindEnd)
            return result;
        ReadU8(file);   // reserved
        const uint32_t count = ReadU32(file);
        // Subtracting cannot wrap, as guidesInFile never passes the bound, whereas adding a huge
        // count could. After 9990 guides a count of 10 still fits and 11 is refused.
        if (count > kMaxGuideLinesInFile - guidesInFile)
            throw FileException::WithCauseText(
                FileException::invalidFile, file.GetFilePath(),
                QStringLiteral("補助線が多すぎます（%1本まで）。").arg(qulonglong(kMaxGuideLinesInFile)));
        guidesInFile += count;
        // Records are read one by one: a count larger than the file ends at its end.
        for (uint32_t i = 0; i < count; ++i) {
            CGuideLine g;
            g.m_nOffset = int16_t(ReadU16(file));
            g.m_dAngle = ReadF64(file);
            g.m_bLocked = ReadU8(file) != 0;
            g.m_bShowDimensions = ReadU8(file) != 0;
            // Older records end here, and their guides keep the colours a new CGuideLine has.
            if (version >= 3) {
                g.m_clrNormal = ReadU32(file);
                g.m_clrLocked = ReadU32(file);
            }
            if (!IsGuideLineAngle(g.m_dAngle))
                throw FileException::WithCauseText(FileException::invalidFile, file.GetFilePath(),
                                                   QStringLiteral("補助線の角度が正しくありません。"));
            if (kind == kKindVertical)
                result.guides.vertical.push_back(g);
            else if (kind == kKindHorizontal)
                result.guides.horizontal.push_back(g);
            // Guides of any other kind are read and dropped.
        }
    }
}

void WriteGuideLineFile(ByteFile& file, const KvGuideLines& guides)
{
    QByteArray out(kMagic, kMagicSize);   // the text and its NUL
    PutU16(out, kGuideFileVersion);
    QByteArray text(kVersionText);
    // Pads the six characters of the version with NULs to the fixed 12 bytes the reader steps
    // over.
    text.resize(kVersionTextSize, '\0');
    out.append(text);
    PutBlock(out, kKindVertical, guides.vertical);
    PutBlock(out, kKindHorizontal, guides.horizontal);
    out.append(char(kKindEnd));
    file.Write(out.constData(), size_t(out.size()));
}

QString DefaultGuideLineFilePath()
{
    const QString folder = GetAppDataFolder();
    // Without this check the path would start at the root of the file system.
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/Data/補助線初期値データ.guide");
}

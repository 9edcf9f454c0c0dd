/*
 * Turns a request for a new font into the path of its template file, and supplies the bytes of the
 * square first glyph. TemplateFontFileName picks a relative name and GetTemplateFontPath puts the
 * program folder in front of it; an empty name means no template throughout. The folder comes from
 * one process-wide override or, while that is empty, from the platform lookup. Separately,
 * NotdefSquareGlyph encodes a square from a table of sizes, and the two write functions place it
 * in an open font file.
 */
#include "document/templatefonts.h"

#include "document/fontkind.h"
#include "platform/apppaths.h"

namespace {

QString& ProgramFolderOverride()
{
    // Function-local, so it is constructed at first use and does not depend on the order of static
    // initialisation.
    static QString folder;
    return folder;
}

// The square of one em size: lower-left corner and side, font units.
struct NotdefSquare {
    uint16_t unitsPerEm;
    int16_t smallX0, smallY0, smallSide;
    int16_t largeX0, largeY0, largeSide;
};

// Each row is the 4096 row scaled down with fractions dropped: for 256, the small side is 440 / 16
// = 27.5, stored as 27.
constexpr NotdefSquare kNotdefSquares[] = {
    {256, 50, 78, 27, 100, 64, 55},
    {512, 100, 156, 55, 201, 129, 110},
    {1024, 201, 313, 110, 402, 258, 220},
    {2048, 402, 626, 220, 804, 516, 440},
    {4096, 804, 1252, 440, 1608, 1032, 880},
};

void PutWord(std::array<uint8_t, kNotdefGlyphSize>& bytes, size_t& at, int16_t value)
{
    // Font files are big-endian, so the high byte goes first. The cast to unsigned keeps negative
    // values in two's complement: -220 becomes FF 24.
    bytes[at++] = uint8_t(uint16_t(value) >> 8);
    bytes[at++] = uint8_t(uint16_t(value) & 0xFF);
}

bool WriteNotdef(ByteFile& file, uint32_t glyfOffset, uint16_t unitsPerEm, bool large)
{
    // The size is looked up before the seek, so an unsupported unitsPerEm leaves the file and its
    // position untouched.
    const auto glyph = NotdefSquareGlyph(unitsPerEm, large);
    if (!glyph)
        return false;
    file.Seek(int64_t(glyfOffset), ByteFile::begin);
    file.Write(glyph->data(), glyph->size());
    return true;
}

} // namespace

QString TemplateProgramFolder()
{
    QString folder = ProgramFolderOverride();
    if (folder.isEmpty())
        GetSpecialFolderPath(kCsidlProgramFiles, folder);
    // An override may be given with or without the final slash; the file name is appended
    // directly, so exactly one is ensured here.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void SetProgramFolderForTemplates(const QString& folder)
{
    ProgramFolderOverride() = folder;
}

QString TemplateFontFileName(int32_t fontKind, bool fixedPitch, bool variationSequences, bool gaiji,
                             uint16_t unitsPerEm)
{
    // A gaiji request depends on unitsPerEm alone; kind, pitch and variation sequences are
    // ignored. 1024 gives "System/GJ2_1024_1.bin".
    if (gaiji) {
        switch (unitsPerEm) {
        case 256: case 512: case 1024: case 2048: case 4096:
            return kTemplateFontFolder + QStringLiteral("GJ2_%1_1.bin").arg(unitsPerEm);
        default:
            return {};
        }
    }
    const char* name = nullptr;
    // Here unitsPerEm plays no part, and variationSequences matters only for the Japanese kind.
    switch (fontKind) {
    case kFontKindJapanese:
        if (variationSequences)
            name = fixedPitch ? "KanvelIVS2F_2.bin" : "KanvelIVS2P_2.bin";
        else
            name = fixedPitch ? "Kanvel2F_4.bin" : "Kanvel2P_4.bin";
        break;
    case kFontKindWestern: name = fixedPitch ? "Kanvel1F_2.bin" : "Kanvel1P_2.bin"; break;
    case kFontKindSymbol: name = fixedPitch ? "KanvelSF_2.bin" : "KanvelSP_2.bin"; break;
    default: return {};
    }
    return kTemplateFontFolder + QLatin1String(name);
}

bool GetTemplateFontPath(int32_t fontKind, bool fixedPitch, bool variationSequences, QString& path, bool gaiji,
                         uint16_t unitsPerEm)
{
    const QString name = TemplateFontFileName(fontKind, fixedPitch, variationSequences, gaiji, unitsPerEm);
    path = TemplateProgramFolder() + name;
    return !name.isEmpty();
}

std::optional<std::array<uint8_t, kNotdefGlyphSize>> NotdefSquareGlyph(uint16_t unitsPerEm, bool large)
{
    for (const NotdefSquare& s : kNotdefSquares) {
        if (s.unitsPerEm != unitsPerEm)
            continue;
        const int16_t x0 = large ? s.largeX0 : s.smallX0;
        const int16_t y0 = large ? s.largeY0 : s.smallY0;
        const int16_t side = large ? s.largeSide : s.smallSide;
        std::array<uint8_t, kNotdefGlyphSize> g{};
        size_t at = 0;
        // Seven words, four flag bytes and five coordinate words make 14 + 4 + 10 = 28 bytes,
        // filling the array exactly; PutWord does not check the bound. For 1024 small, the corners
        // are (201, 313) and (311, 423).
        PutWord(g, at, 1);                                  // numberOfContours
        PutWord(g, at, x0);                                 // xMin
        PutWord(g, at, y0);                                 // yMin
        PutWord(g, at, int16_t(x0 + side));                 // xMax
        PutWord(g, at, int16_t(y0 + side));                 // yMax
        PutWord(g, at, 3);                                  // endPtsOfContours[0]
        PutWord(g, at, 0);                                  // instructionLength
        // Flags: all on-curve. Point 0: x and y words. Point 1: x same, y word.
        // Point 2: x word, y same. Point 3: x same, y word.
        g[at++] = 0x01;
        // With the short-vector bits clear, 0x10 means x is unchanged and 0x20 means y is
        // unchanged, and no delta is stored. That is why only two x words and three y words
        // follow.
        g[at++] = 0x11;
        g[at++] = 0x21;
        g[at++] = 0x11;
        PutWord(g, at, x0);                                 // x of point 0; point 2 moves by side
        PutWord(g, at, side);
        PutWord(g, at, y0);                                 // y of point 0; point 1 up, point 3 down
        PutWord(g, at, side);
        PutWord(g, at, int16_t(-side));
        return g;
    }
    return std::nullopt;
}

bool WriteNotdefGlyphSmall(ByteFile& file, uint32_t glyfOffset, uint16_t unitsPerEm)
{
    return WriteNotdef(file, glyfOffset, unitsPerEm, false);
}

bool WriteNotdefGlyphLarge(ByteFile& file, uint32_t glyfOffset, uint16_t unitsPerEm)
{
    return WriteNotdef(file, glyfOffset, unitsPerEm, true);
}

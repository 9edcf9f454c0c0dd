/*
 * Moves the character table's settings between the settings store and KvCharTableSettings. Load
 * passes numbers, flags and colours through small readers that put a default in place of a missing
 * or unacceptable value, and then settles the values that depend on the font kind. SaveOnClose
 * writes back only a part of what Load reads, so sizes, colours and the sample font are not stored
 * by it. Both build the scroll keys with the same area name, which must stay in step. The window
 * placement is kept apart, as one text in its own section.
 */
#include "chartable/chartablesettings.h"

#include "platform/settingsstore.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

const QString& S()
{
    return KvCharTableSettings::kSection;
}

uint32_t ReadDword(const char* name, uint32_t defaultValue)
{
    uint32_t v = defaultValue;
    // The default is returned explicitly, so the result does not depend on what a failed read
    // leaves in v.
    if (!RegReadDWORD(S(), QLatin1String(name), v))
        return defaultValue;
    return v;
}

bool ReadFlag(const char* name, bool defaultValue)
{
    // Any nonzero number counts as true.
    return ReadDword(name, defaultValue ? 1 : 0) != 0;
}

int ReadRanged(const char* name, int defaultValue, int lo, int hi)
{
    const uint32_t v = ReadDword(name, uint32_t(defaultValue));
    // Values outside the range give the default and are not clamped: a stored font size of 600
    // gives 24, not 512. The comparison is unsigned, so a stored 0xFFFFFFFF fails against hi; lo
    // and hi must not be negative.
    return (v >= uint32_t(lo) && v <= uint32_t(hi)) ? int(v) : defaultValue;
}

KvColorRef ReadColour(const char* name, KvColorRef defaultValue)
{
    const uint32_t v = ReadDword(name, defaultValue);
    // A colour has 24 bits; anything with higher bits set is refused as a whole.
    return v <= 0xFFFFFF ? v : defaultValue;
}

// Scroll positions are row and column indices: anything a table cannot have is 0.
int ReadPosition(const QString& name)
{
    uint32_t v = 0;
    // Larger numbers would turn negative when converted to int.
    if (!RegReadDWORD(S(), name, v) || v > 0x7FFFFFFF)
        return 0;
    return int(v);
}

} // namespace

void KvCharTableSettings::Load(int32_t fontKind, KvColorRef defaultBack, bool (*isInstalledFamily)(const QString&))
{
    nFontSize = ReadRanged("CHRTBLWND_nFontSize", 24, kMinFontSize, kMaxFontSize);
    nSampleSize = ReadRanged("CHRTBLWND_nSampleSize", 16, kMinFontSize, kMaxFontSize);
    nWidthType = ReadRanged("CHRTBLWND_nWidthType", 0, 0, 2);
    bSameFrameSampleGlyph = ReadFlag("CHRTBLWND_bSameFrameSampleGlyph", false);
    bDispOnlyCreatedChar = ReadFlag("CHRTBLWND_bDispOnlyCreatedChar", false);
    bDispCode = ReadFlag("CHRTBLWND_bDispCode", true);
    bSGClick = ReadFlag("CHRTBLWND_bSGClick", false);
    bViewWhenScrool = ReadFlag("CHRTBLWND_bViewWhenScrool", false);
    bTopMost = ReadFlag("CHRTBLWND_bTopMost", false);
    nCodeKind = ReadRanged("CHRTBLWND_nCodeKind", kTableCodeShiftJIS, kTableCodeShiftJIS, kTableCodeUnicode);
    colorChar = ReadColour("CHRTBLWND_ColorChar", 0x000000);
    colorBack = ReadColour("CHRTBLWND_ColorBack", defaultBack);
    colorOpenBack = ReadColour("CHRTBLWND_ColorOpenBack", 0xFFFFFF);
    colorSampleOther = ReadColour("CHRTBLWND_ColorSampleOther", 0x000000);
    colorSample = ReadColour("CHRTBLWND_ColorSample", 0xFFFFFF);
    colorOpenSample = ReadColour("CHRTBLWND_ColorOpenSample", 0xFFC0FF);
    colorIVSMark = ReadColour("CHRTBLWND_ColorIVSMark", 0x808000);
    bHidesOnDeactivate = ReadFlag("CHRTBLWND_bHidesOnDeactivate", false);
    QString name;
    // For font kind 1 the stored name is taken without asking whether it is installed; only a
    // missing or empty one becomes Arial.
    if (fontKind == 1) {
        if (!RegReadString(S(), QStringLiteral("CHRTBLWND_EngSampleFontName"), name) || name.isEmpty())
            name = QStringLiteral("Arial");
    } else {
        // A stored name that is not installed is cleared and then handled like a missing one.
        // Without the callback any stored name is accepted, and the fallback is the second face
        // below.
        if (RegReadString(S(), QStringLiteral("CHRTBLWND_JapSampleFontName"), name) && isInstalledFamily
            && !isInstalledFamily(name))
            name.clear();
        if (name.isEmpty()) {
            const QString yu = QStringLiteral("游明朝");
            name = (isInstalledFamily && isInstalledFamily(yu)) ? yu : QStringLiteral("ＭＳ 明朝");
        }
    }
    sampleFontName = name;
    const QString area = CharTableAreaName(fontKind);
    nXScrollPos = ReadPosition(QStringLiteral("CHRTBLWND_nXScrollPos") + area);
    nYScrollPos = ReadPosition(QStringLiteral("CHRTBLWND_nYScrollPos") + area);
    uint32_t v = 0;
    bListMode = RegReadDWORD(S(), QStringLiteral("bListMode"), v) && v != 0;
    bDrawTextFileChar = ReadFlag("bDrawTextFileChar", false);
    // Cleared first, so that a failed read does not leave the name from an earlier Load.
    textFileName.clear();
    RegReadString(S(), QStringLiteral("TextFileCharFileName"), textFileName);
    // The vertical forms exist for font kind 0 only, and the flag is forced to false for other
    // kinds whatever is stored.
    bDispVert = fontKind == 0 && ReadFlag("CHRTBLWND_bDispVert", false);
    bCharBack = fontKind != 2 && ReadFlag("CHRTBLWND_bCharBack", false);
    bAnotherWnd = ReadFlag("CHRTBLWND_bAnotherWnd", false);
}

void KvCharTableSettings::SaveOnClose(int32_t fontKind) const
{
    // In list mode the stored grid positions are left as they were, ready for the next time the
    // grid is shown.
    if (!bListMode) {
        const QString area = CharTableAreaName(fontKind);
        // A negative position is stored as 0, since the cast would make a huge number of it.
        RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_nXScrollPos") + area, uint32_t(std::max(0, nXScrollPos)));
        RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_nYScrollPos") + area, uint32_t(std::max(0, nYScrollPos)));
    }
    RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_nCodeKind"), uint32_t(nCodeKind));
    // For other font kinds 0 is written, which replaces a stored 1, while the sample box below
    // keeps its stored value for kind 2.
    RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_bDispVert"), (fontKind == 0 && bDispVert) ? 1 : 0);
    RegWriteDWORD(S(), QStringLiteral("bDrawTextFileChar"), bDrawTextFileChar ? 1 : 0);
    if (fontKind != 2)
        RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_bCharBack"), bCharBack ? 1 : 0);
    RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_bAnotherWnd"), bAnotherWnd ? 1 : 0);
}

std::optional<KvWindowPlacement> ReadCharTablePlacement()
{
    QString text;
    // No stored text gives nullopt, which lets the caller tell a first start from a stored
    // placement.
    if (!RegReadString(KvCharTableSettings::kPlacementSection, QStringLiteral("WindowPos"), text))
        return std::nullopt;
    return KvWindowPlacement::Parse(text);
}

void WriteCharTablePlacement(const KvWindowPlacement& placement)
{
    RegWriteString(KvCharTableSettings::kPlacementSection, QStringLiteral("WindowPos"), placement.Format());
}

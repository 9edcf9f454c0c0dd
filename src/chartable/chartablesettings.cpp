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
    if (!RegReadDWORD(S(), QLatin1String(name), v))
        return defaultValue;
    return v;
}

bool ReadFlag(const char* name, bool defaultValue)
{
    return ReadDword(name, defaultValue ? 1 : 0) != 0;
}

int ReadRanged(const char* name, int defaultValue, int lo, int hi)
{
    const uint32_t v = ReadDword(name, uint32_t(defaultValue));
    return (v >= uint32_t(lo) && v <= uint32_t(hi)) ? int(v) : defaultValue;
}

KvColorRef ReadColour(const char* name, KvColorRef defaultValue)
{
    const uint32_t v = ReadDword(name, defaultValue);
    return v <= 0xFFFFFF ? v : defaultValue;
}

// Scroll positions are row and column indices: anything a table cannot have is 0.
int ReadPosition(const QString& name)
{
    uint32_t v = 0;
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
    if (fontKind == 1) {
        if (!RegReadString(S(), QStringLiteral("CHRTBLWND_EngSampleFontName"), name) || name.isEmpty())
            name = QStringLiteral("Arial");
    } else {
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
    textFileName.clear();
    RegReadString(S(), QStringLiteral("TextFileCharFileName"), textFileName);
    bDispVert = fontKind == 0 && ReadFlag("CHRTBLWND_bDispVert", false);
    bCharBack = fontKind != 2 && ReadFlag("CHRTBLWND_bCharBack", false);
    bAnotherWnd = ReadFlag("CHRTBLWND_bAnotherWnd", false);
}

void KvCharTableSettings::SaveOnClose(int32_t fontKind) const
{
    if (!bListMode) {
        const QString area = CharTableAreaName(fontKind);
        RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_nXScrollPos") + area, uint32_t(std::max(0, nXScrollPos)));
        RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_nYScrollPos") + area, uint32_t(std::max(0, nYScrollPos)));
    }
    RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_nCodeKind"), uint32_t(nCodeKind));
    RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_bDispVert"), (fontKind == 0 && bDispVert) ? 1 : 0);
    RegWriteDWORD(S(), QStringLiteral("bDrawTextFileChar"), bDrawTextFileChar ? 1 : 0);
    if (fontKind != 2)
        RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_bCharBack"), bCharBack ? 1 : 0);
    RegWriteDWORD(S(), QStringLiteral("CHRTBLWND_bAnotherWnd"), bAnotherWnd ? 1 : 0);
}

std::optional<KvWindowPlacement> ParseWindowPlacement(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 10)
        return std::nullopt;
    long long v[10];
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        if (i < 2 ? (v[i] < 0 || v[i] > 0xFFFFFFFFLL) : (v[i] < INT32_MIN || v[i] > INT32_MAX))
            return std::nullopt;
    }
    KvWindowPlacement p;
    p.flags = uint32_t(v[0]);
    p.showCmd = uint32_t(v[1]);
    p.minX = int(v[2]);
    p.minY = int(v[3]);
    p.maxX = int(v[4]);
    p.maxY = int(v[5]);
    p.normal = QRect(QPoint(int(v[6]), int(v[7])), QPoint(int(v[8]) - 1, int(v[9]) - 1));
    return p;
}

QString FormatWindowPlacement(const KvWindowPlacement& p)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10")
        .arg(p.flags)
        .arg(p.showCmd)
        .arg(p.minX)
        .arg(p.minY)
        .arg(p.maxX)
        .arg(p.maxY)
        .arg(p.normal.left())
        .arg(p.normal.top())
        .arg(p.normal.right() + 1)
        .arg(p.normal.bottom() + 1);
}

std::optional<KvWindowPlacement> ReadCharTablePlacement()
{
    QString text;
    if (!RegReadString(KvCharTableSettings::kPlacementSection, QStringLiteral("WindowPos"), text))
        return std::nullopt;
    return ParseWindowPlacement(text);
}

void WriteCharTablePlacement(const KvWindowPlacement& placement)
{
    RegWriteString(KvCharTableSettings::kPlacementSection, QStringLiteral("WindowPos"), FormatWindowPlacement(placement));
}

#include "plugins/bold/filtersettings.h"

#include "plugins/bold/privateprofile.h"

#include "platform/numbers.h"

#include <QStandardPaths>

#include <algorithm>

namespace boldslim {
namespace {

const QByteArray kSection = QByteArrayLiteral("Environment");
const QByteArray kUnitsPerEm = QByteArrayLiteral("UnitsPerEm");
const QByteArray kRateX = QByteArrayLiteral("DistanceRateX");
const QByteArray kRateY = QByteArrayLiteral("DistanceRateY");
const QByteArray kModifySize = QByteArrayLiteral("ModifySize");
const QByteArray kShowWhenDo = QByteArrayLiteral("ShowEnvironmentWhenDo");

// The settings folder of the program's plug-ins under the configuration folder.
const QString kFolder = QStringLiteral("Tornvik System/Kanvel");

} // namespace

int MaxRate(int em)
{
    return std::max(0, em) * 6 / 256;
}

int ConvertRate(int rate, int fromEm, int toEm)
{
    if (fromEm <= 0)
        fromEm = kDefaultUnitsPerEm;
    const int64_t converted = int64_t(rate) * toEm / fromEm;
    return int(std::clamp<int64_t>(converted, 0, MaxRate(toEm)));
}

QString FilterIniPath(const QString& fileName)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + u'/' + kFolder + u'/' + fileName;
}

FilterSettings ReadFilterSettings(const QString& iniPath)
{
    const PrivateProfile ini = PrivateProfile::Load(iniPath);
    FilterSettings s;
    // Held in 16 bits as a font's em is; 0 (or 65536) would divide by zero later.
    s.unitsPerEm = kvnum::LowUInt16(ini.GetInt(kSection, kUnitsPerEm, kDefaultUnitsPerEm));
    if (s.unitsPerEm == 0)
        s.unitsPerEm = kDefaultUnitsPerEm;
    // An edited file may hold negative or huge rates; the offset's 3-distance limit
    // only means something for a distance within the range the dialog offers.
    const int maxRate = MaxRate(s.unitsPerEm);
    s.rateX = std::clamp(ini.GetInt(kSection, kRateX, s.unitsPerEm / 128), 0, maxRate);
    s.rateY = std::clamp(ini.GetInt(kSection, kRateY, s.unitsPerEm / 128), 0, maxRate);
    s.keepSize = ini.GetInt(kSection, kModifySize, 0) != 0;
    s.showBeforeRun = ini.GetInt(kSection, kShowWhenDo, 0) != 0;
    return s;
}

bool WriteFilterSettings(const QString& iniPath, const FilterSettings& settings)
{
    PrivateProfile ini = PrivateProfile::Load(iniPath);
    ini.SetInt(kSection, kRateX, settings.rateX);
    ini.SetInt(kSection, kRateY, settings.rateY);
    ini.SetInt(kSection, kModifySize, settings.keepSize ? 1 : 0);
    ini.SetInt(kSection, kShowWhenDo, settings.showBeforeRun ? 1 : 0);
    ini.SetInt(kSection, kUnitsPerEm, settings.unitsPerEm);
    return ini.Save(iniPath);
}

} // namespace boldslim

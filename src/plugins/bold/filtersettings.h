#pragma once
// The settings of the bold and slim filters and their ini file: section
// "Environment" with UnitsPerEm, DistanceRateX, DistanceRateY, ModifySize and
// ShowEnvironmentWhenDo, in "<XDG config folder>/Tornvik System/Kanvel/".

#include <QString>

#include <cstdint>

namespace boldslim {

inline constexpr uint16_t kDefaultUnitsPerEm = 1024;

struct FilterSettings {
    // The em the two rates are expressed in; never 0.
    uint16_t unitsPerEm = kDefaultUnitsPerEm;
    // Offset distances for x and y in units of unitsPerEm, 0 .. MaxRate(unitsPerEm).
    int rateX = kDefaultUnitsPerEm / 128;
    int rateY = kDefaultUnitsPerEm / 128;
    bool keepSize = false;      // ModifySize
    bool showBeforeRun = false; // ShowEnvironmentWhenDo
};

// The largest rate the settings offer for an em: em × 6 / 256, truncated.
[[nodiscard]] int MaxRate(int em);

// A rate stored for fromEm expressed for toEm (rate × toEm / fromEm, truncated
// towards zero), clamped to 0 .. MaxRate(toEm).
[[nodiscard]] int ConvertRate(int rate, int fromEm, int toEm);

// The full path of a filter's ini file ("FilterBOLD.ini", ...) in the user's
// configuration folder, looked up now (so a changed XDG_CONFIG_HOME applies);
// empty when there is no configuration folder.
[[nodiscard]] QString FilterIniPath(const QString& fileName);

// Reads the settings. A missing file or key gives the default: UnitsPerEm 1024
// (kept in 16 bits; 0 also means 1024, so nothing divides by it), the rates
// UnitsPerEm / 128, the flags 0. The rates are clamped to 0 .. MaxRate(UnitsPerEm).
[[nodiscard]] FilterSettings ReadFilterSettings(const QString& iniPath);

// Writes DistanceRateX, DistanceRateY, ModifySize, ShowEnvironmentWhenDo and
// UnitsPerEm, keeping the rest of the file; creates the folder when missing.
// False when the file cannot be written.
[[nodiscard]] bool WriteFilterSettings(const QString& iniPath, const FilterSettings& settings);

} // namespace boldslim

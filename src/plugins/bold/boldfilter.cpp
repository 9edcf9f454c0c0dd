// The bold filter, and with KANVEL_FILTER_SLIM defined the slim filter: the
// exported functions of the glyph filter interface at version 2, with settings.
// Bold moves outline edges outwards (strokes grow), slim inwards (strokes shrink).

#include "plugins/bold/filtersettings.h"
#include "plugins/bold/filtersettingsdialog.h"
#include "plugins/bold/outlineoffset.h"
#include "plugins/filterplugin.h"
#include "plugins/filtersupport.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <new>
#include <optional>

namespace {

using namespace boldslim;

#ifdef KANVEL_FILTER_SLIM
constexpr char kName[] = "\x8d\xd7\x8e\x9a"; // "細字" in code page 932
constexpr char kIniFileName[] = "FilterSLIM.ini";
constexpr OffsetRules kRules = kSlimRules;
constexpr FilterDialogLayout kDialog = {
    "細字の環境設定",
    "細字",
    "横方向に細くする量(&X)",
    "縦方向に細くする量(&Y)",
    "細くなった分だけ全体にサイズを大きくする(&M)",
    1000, // horizontal slider
    1005, // its value
    1001, // vertical slider
    1006, // its value
    1004, // keep size
    1007, // show before run
};
#else
constexpr char kName[] = "\x91\xbe\x8e\x9a"; // "太字" in code page 932
constexpr char kIniFileName[] = "FilterBOLD.ini";
constexpr OffsetRules kRules = kBoldRules;
constexpr FilterDialogLayout kDialog = {
    "太字の環境設定",
    "太字",
    "横方向に太くする量(&X)",
    "縦方向に太くする量(&Y)",
    "太くなった分だけ全体にサイズを小さくする(&M)",
    1005, // horizontal slider
    1006, // its value
    1000, // vertical slider
    1007, // its value
    1004, // keep size
    1008, // show before run
};
#endif

constexpr int kInterfaceVersion = 2;

enum LastError {
    kErrorNone = 0,
    kErrorOutOfMemory = 1,
    kErrorBadArguments = 100, // a host bug; nothing to show the user
    kErrorInternal = 101,
};

// Module state. A library may stay mapped after the host unloads it, so nothing
// here may rely on a fresh load: FLT_Initialize resets all of it.
struct ModuleState {
    // Read from the ini file by FLT_Initialize; the settings dialog replaces them
    // with the stored ones converted to its em, whether it then ends with OK or not.
    FilterSettings settings;
    int lastError = kErrorNone;
    // Set once a dialog was opened before a run; every dialog after it in this use
    // of the library carries the short caption too.
    bool shortCaption = false;
};
ModuleState g_state;
filtersupport::OutputArray g_output;

QString IniPath()
{
    return FilterIniPath(QString::fromLatin1(kIniFileName));
}

// The settings dialog for a glyph of the given em. Nullopt when cancelled (or when
// there is no widget application to show it in); otherwise whether the settings
// were written.
std::optional<bool> EditSettings(void* parent, uint16_t em)
{
    if (em == 0) // no font's em; offer the range of the default one
        em = kDefaultUnitsPerEm;
    const QString path = IniPath();
    const FilterSettings stored = ReadFilterSettings(path);
    FilterDialogValues initial;
    initial.rateX = ConvertRate(stored.rateX, stored.unitsPerEm, em);
    initial.rateY = ConvertRate(stored.rateY, stored.unitsPerEm, em);
    initial.keepSize = stored.keepSize;
    initial.showBeforeRun = stored.showBeforeRun;
    // From here on the module works in the dialog's em, with the stored rates as
    // the dialog shows them (truncated and capped to its range), even when the
    // dialog is cancelled.
    g_state.settings.unitsPerEm = em;
    g_state.settings.rateX = initial.rateX;
    g_state.settings.rateY = initial.rateY;
    g_state.settings.keepSize = initial.keepSize;
    g_state.settings.showBeforeRun = initial.showBeforeRun;

    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    const std::optional<FilterDialogValues> edited = RunFilterSettingsDialog(
        static_cast<QWidget*>(parent), kDialog, MaxRate(em), initial, g_state.shortCaption);
    if (!edited)
        return std::nullopt;
    FilterSettings accepted;
    accepted.unitsPerEm = em;
    accepted.rateX = edited->rateX;
    accepted.rateY = edited->rateY;
    accepted.keepSize = edited->keepSize;
    accepted.showBeforeRun = edited->showBeforeRun;
    g_state.settings = accepted;
    return WriteFilterSettings(path, accepted);
}

} // namespace

extern "C" {

int FLT_GetVersion(void) noexcept
{
    return kInterfaceVersion;
}

const char* FLT_GetName(void) noexcept
{
    return kName;
}

int FLT_Initialize(int, int) noexcept
{
    try {
        g_output.Free();
        g_state = ModuleState{};
        g_state.settings = ReadFilterSettings(IniPath());
        return 1;
    } catch (const std::bad_alloc&) {
        g_state.lastError = kErrorOutOfMemory;
    } catch (...) {
        g_state.lastError = kErrorInternal;
    }
    return 0;
}

int FLT_SetEnvironment(void* parent, uint16_t em) noexcept
{
    try {
        const std::optional<bool> written = EditSettings(parent, em);
        return written && *written ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int FLT_SetEnvironmentPrevDo(void* parent, uint16_t em) noexcept
{
    try {
        if (!ReadFilterSettings(IniPath()).showBeforeRun)
            return 1;
        // Before a run the dialog carries the short caption, and so does every
        // later dialog until the library is unloaded (or initialised again, which
        // stands for a fresh load).
        g_state.shortCaption = true;
        return EditSettings(parent, em) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int FLT_Convert(uint16_t em, int16_t ascent, int16_t descent, uint16_t advance,
                const FLT_POINT* points, int count, FLT_POINT** out, int* outCount) noexcept
{
    try {
        g_state.lastError = kErrorNone;
        if (count < 0 || !out || !outCount || (count > 0 && !points)) {
            g_state.lastError = kErrorBadArguments;
            return 0;
        }
        if (count == 0) {
            *outCount = 0;
            return 1;
        }
        g_output.Free();
        const GlyphMetrics metrics{em, ascent, descent, advance};
        OffsetAmounts amounts;
        amounts.unitsPerEm = g_state.settings.unitsPerEm;
        amounts.rateX = g_state.settings.rateX;
        amounts.rateY = g_state.settings.rateY;
        amounts.keepSize = g_state.settings.keepSize;
        const std::vector<FLT_POINT> result =
            OffsetGlyph(points, size_t(count), metrics, amounts, kRules);
        if (!g_output.Allocate(size_t(count))) {
            g_state.lastError = kErrorOutOfMemory;
            return 0;
        }
        std::copy(result.begin(), result.end(), g_output.Data());
        *out = g_output.Data();
        *outCount = int(result.size());
        return 1;
    } catch (const std::bad_alloc&) {
        g_state.lastError = kErrorOutOfMemory;
    } catch (...) {
        g_state.lastError = kErrorInternal;
    }
    return 0;
}

const char* FLT_GetLastErrorMessage(void) noexcept
{
    return g_state.lastError == kErrorOutOfMemory ? filtersupport::kOutOfMemoryMessage : nullptr;
}

void FLT_Shutdown(void) noexcept
{
    g_output.Free();
}

} // extern "C"

// The hollow filter: turns a glyph into its knocked-out form. Every contour is
// reversed and a box over the advance width, from the descent line to the ascent
// line, is appended, so the former ink becomes holes in a filled box. Interface
// version 1, without settings (it exports no FLT_SetEnvironment).

#include "plugins/filterplugin.h"
#include "plugins/filtersupport.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

constexpr int kInterfaceVersion = 1;

constexpr char kName[] = "\x94\x92\x94\xb2\x82\xab"; // "白抜き" in code page 932
// "すでに実行済みです。" in code page 932: the glyph already ends with the box.
constexpr char kAlreadyAppliedMessage[] =
    "\x82\xb7\x82\xc5\x82\xc9\x8e\xc0\x8d\x73\x8d\xcf\x82\xdd\x82\xc5\x82\xb7\x81\x42";

enum LastError {
    kErrorNone = 0,
    kErrorOutOfMemory = 1,
    kErrorAlreadyApplied = 2,
    kErrorBadArguments = 100, // a host bug; nothing to show the user
};

constexpr size_t kBoxPoints = 4;
constexpr int kMinCoord = std::numeric_limits<int16_t>::min();
constexpr int kMaxCoord = std::numeric_limits<int16_t>::max();

// Module state. A library may stay mapped after the host unloads it, so
// FLT_Initialize resets it rather than relying on a fresh load.
int g_lastError = kErrorNone;
filtersupport::OutputArray g_output;

// The box appended to every result: clockwise with y upwards, the direction of an
// outer contour, so the reversed glyph contours inside it become holes.
void MakeBox(int16_t ascent, int16_t descent, uint16_t advance, FLT_POINT box[kBoxPoints])
{
    // Computed wide and clamped to the 16-bit coordinates, never wrapped: an
    // advance above 32767 or a descent of -32768 would otherwise turn the box over.
    const int16_t bottom = int16_t(std::clamp(-int(descent), kMinCoord, kMaxCoord));
    const int16_t right = int16_t(std::min(int(advance), kMaxCoord));
    box[0] = {0, ascent, FLT_PT_START | FLT_PT_ONCURVE};
    box[1] = {right, ascent, FLT_PT_ONCURVE};
    box[2] = {right, bottom, FLT_PT_ONCURVE};
    box[3] = {0, bottom, FLT_PT_ONCURVE};
}

bool SameRecord(const FLT_POINT& a, const FLT_POINT& b)
{
    return a.x == b.x && a.y == b.y && a.flags == b.flags;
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
    g_output.Free();
    g_lastError = kErrorNone;
    return 1;
}

int FLT_Convert(uint16_t, int16_t ascent, int16_t descent, uint16_t advance,
                const FLT_POINT* points, int count, FLT_POINT** out, int* outCount) noexcept
{
    g_lastError = kErrorNone;
    if (count < 0 || !out || !outCount || (count > 0 && !points)) {
        g_lastError = kErrorBadArguments;
        return 0;
    }
    const size_t n = size_t(count);
    FLT_POINT box[kBoxPoints];
    MakeBox(ascent, descent, advance, box);

    // Already applied: the glyph ends with exactly the box this run would add
    // (a moved or selected box does not count).
    if (n >= kBoxPoints) {
        bool same = true;
        for (size_t i = 0; i < kBoxPoints; ++i)
            same = same && SameRecord(points[n - kBoxPoints + i], box[i]);
        if (same) {
            g_lastError = kErrorAlreadyApplied;
            return 0;
        }
    }

    if (n > size_t(INT_MAX) - kBoxPoints || !g_output.Allocate(n + kBoxPoints)) {
        g_lastError = kErrorOutOfMemory;
        return 0;
    }
    FLT_POINT* result = g_output.Data();
    size_t written = 0;

    // Each contour reversed in place: its start keeps its place and flag, the others
    // follow from the last back to the second, so on- and off-curve points keep
    // their roles along the reversed path. Points before the first start belong
    // to no contour and are dropped.
    size_t s = 0;
    while (s < n && !(points[s].flags & FLT_PT_START))
        ++s;
    while (s < n) {
        size_t next = s + 1;
        while (next < n && !(points[next].flags & FLT_PT_START))
            ++next;
        result[written++] = points[s];
        for (size_t i = next - 1; i > s; --i)
            result[written++] = points[i];
        s = next;
    }

    for (const FLT_POINT& p : box)
        result[written++] = p;
    *out = result;
    *outCount = int(written);
    return 1;
}

const char* FLT_GetLastErrorMessage(void) noexcept
{
    switch (g_lastError) {
    case kErrorOutOfMemory:
        return filtersupport::kOutOfMemoryMessage;
    case kErrorAlreadyApplied:
        return kAlreadyAppliedMessage;
    default:
        return nullptr;
    }
}

void FLT_Shutdown(void) noexcept
{
    g_output.Free();
}

} // extern "C"

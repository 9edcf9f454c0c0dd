/*
 * Works out ruler ticks from the zoom and the visible range. The zoom picks a regime, whose step
 * spaces the ticks and whose major modulus decides their lengths and labels. Ticks and vertical
 * highlights share one loop and differ only in the step they pass to it.
 */
#include "editview/rulerlayout.h"

#include "platform/numbers.h"

#include <cmath>

namespace {

// The rulers never list more ticks than this, whatever the zoom: at the smallest
// step on screen (five pixels) it covers a ruler far wider than any screen.
constexpr size_t kMaxTicks = 20000;

std::vector<KvRulerTick> TicksWithStep(double zoom, int32_t low, int32_t high, const KvRulerRegime& regime,
                                       int64_t step)
{
    std::vector<KvRulerTick> ticks;
    // Written as a negation so that NaN is rejected too; a zero step would divide by zero below.
    if (!(zoom > 0) || !std::isfinite(zoom) || step <= 0)
        return ticks;
    const double first = std::trunc(low / zoom);
    const double last = high / zoom;
    // Keeps the conversion to int64_t defined and the loop's additions far from overflow.
    if (!std::isfinite(first) || !std::isfinite(last) || std::fabs(first) > 1e12 || std::fabs(last) > 1e12)
        return ticks;
    // Towards zero to a multiple of the step (C++ division truncates towards zero).
    const int64_t start = int64_t(first) / step * step;
    // At zoom 0.5 and step 10, low 33 gives 66 and starts at 60, just before the range; high 50
    // gives 100, which is left out.
    for (int64_t v = start; last > double(v) && ticks.size() < kMaxTicks; v += step) {
        KvRulerTick t;
        t.value = v;
        t.position = kvnum::Round(double(v) * zoom);
        t.offset = RulerTickOffset(regime, v);
        t.label = RulerTickHasLabel(regime, v, zoom);
        ticks.push_back(t);
    }
    return ticks;
}

} // namespace

// Tested from the finest down, so the first threshold reached wins; zero and NaN fall through to
// E.
KvRulerRegime RulerRegimeFor(double zoom)
{
    if (zoom >= 4)
        return {'A', 1, 0};
    if (zoom >= 0.5)
        return {'B', 10, 100};
    if (zoom >= 0.25)
        return {'C', 20, 200};
    if (zoom >= 0.05)
        return {'D', 100, 1000};
    return {'E', 1000, 10000};
}

int RulerTickOffset(const KvRulerRegime& regime, int64_t v)
{
    // Longest first, because a multiple of 100 is also one of 50, 10 and 5.
    if (regime.major == 0) {
        if (v % 100 == 0)
            return 4;
        if (v % 50 == 0)
            return 7;
        if (v % 10 == 0)
            return 10;
        return v % 5 == 0 ? 13 : 16;
    }
    if (v % regime.major == 0)
        return 6;
    // Half the major step gets a middle length: in regime B, 100 gives 6, 50 gives 10 and 10 gives
    // 14.
    return v % (regime.major / 2) == 0 ? 10 : 14;
}

bool RulerTickHasLabel(const KvRulerRegime& regime, int64_t v, double zoom)
{
    if (regime.major == 0)
        return v % 100 == 0 || (zoom >= 8 && v % 10 == 0);
    return v % regime.major == 0;
}

QString RulerLabelText(int64_t v)
{
    return QString::number(v);
}

std::vector<KvRulerTick> RulerTicks(double zoom, int32_t low, int32_t high)
{
    const KvRulerRegime regime = RulerRegimeFor(zoom);
    return TicksWithStep(zoom, low, high, regime, regime.step);
}

std::vector<KvRulerTick> VerticalRulerHighlights(double zoom, int32_t low, int32_t high)
{
    const KvRulerRegime regime = RulerRegimeFor(zoom);
    // Lengths and labels still follow regime A's rules, at every tenth unit only.
    return TicksWithStep(zoom, low, high, regime, regime.major == 0 ? 10 : regime.step);
}

uint32_t RulerMarkerColour(uint32_t faceColour)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (faceColour >> shift) & 0xFF;
        // The sum cannot exceed 255, so no channel carries into the next: 192 becomes 192 + 21 =
        // 213. The top byte stays zero.
        out |= (c + (255 - c) / 3) << shift;
    }
    return out;
}

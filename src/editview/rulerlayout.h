#pragma once
// Where the edit view's rulers put their ticks and labels: one of five zoom regimes
// chooses the step between ticks, the tick lengths and which ticks are labelled, and
// the ticks of a visible range follow from it. No widget: the view draws what these
// functions list.
//
// Values are font units along the ruler; positions are logical pixels (round(v·z),
// half away from zero). Tick lengths are given as the offset of the tick's start from
// the strip's outer edge, in pixels at 96 dpi (the view scales them): the tick runs
// from there to the strip's inner edge, so a smaller offset is a longer tick.

#include <QString>

#include <cstdint>
#include <vector>

// One zoom regime of the rulers.
struct KvRulerRegime {
    char name;       // 'A' (finest) … 'E' (coarsest), for messages and tests
    int32_t step;    // font units between two ticks
    int32_t major;   // the modulus of the longest ticks and of the labels; 0 in regime A,
                     // which has its own five lengths
    friend bool operator==(const KvRulerRegime&, const KvRulerRegime&) = default;
};

// The regime of a zoom (device pixels per font unit): A from 4 up (every unit), B from
// 0.5 (every 10), C from 0.25 (every 20), D from 0.05 (every 100), E below (every 1000).
[[nodiscard]] KvRulerRegime RulerRegimeFor(double zoom);

// The start offset of the tick at value v. Remainders are those of signed division,
// so −50 tests like 50.
[[nodiscard]] int RulerTickOffset(const KvRulerRegime& regime, int64_t v);

// Whether the tick at v carries a label: in regime A every 100 units, or every 10
// from zoom 8 up; in the others at the major modulus.
[[nodiscard]] bool RulerTickHasLabel(const KvRulerRegime& regime, int64_t v, double zoom);

// The text of a label: the value as a signed decimal.
[[nodiscard]] QString RulerLabelText(int64_t v);

struct KvRulerTick {
    int64_t value = 0;       // font units
    int32_t position = 0;    // logical pixels along the ruler
    int offset = 0;          // start offset at 96 dpi (RulerTickOffset)
    bool label = false;
    friend bool operator==(const KvRulerTick&, const KvRulerTick&) = default;
};

// The ticks of a ruler whose visible logical range runs from low up to (not
// including) high: values from trunc(low / z) — brought towards zero to a multiple of
// the step outside regime A — while high / z stays above the value. Nothing for a
// zoom that is not a positive number. The list never grows beyond what fits on a
// ruler of that length at the regime's step.
[[nodiscard]] std::vector<KvRulerTick> RulerTicks(double zoom, int32_t low, int32_t high);

// The white highlights beside the vertical ruler's ticks: the same rule, except that
// in regime A they come every 10 units only.
[[nodiscard]] std::vector<KvRulerTick> VerticalRulerHighlights(double zoom, int32_t low, int32_t high);

// The colour of the metric markers on a ruler of the face colour (0x00BBGGRR): each
// channel c lightened to c + (255 − c) / 3.
[[nodiscard]] uint32_t RulerMarkerColour(uint32_t faceColour);

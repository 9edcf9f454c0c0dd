#pragma once
// The outline side of running a glyph-filter plug-in: how a glyph's points become the
// filter's 6-byte records, when a result may replace the outline, and how it comes
// back. Shared by the interactive run on the active edit window and by the batch
// copy's run on a window-less document's work glyph.
//
// Every complete contour is sent, each rotated first so that it begins on an
// on-curve point (the interface marks every contour start on-curve, so an off-curve
// start would come back as a corner and change the shape). A contour of fewer than
// three points, or one still being drawn (no end yet), is not sent: it is kept as it
// is and comes after the filter's result, so that it never costs the contours
// behind it.

#include "geometry/glyphpoint.h"
#include "plugins/filterplugin.h"

#include <cstdint>
#include <vector>

// The outline with every complete contour beginning on an on-curve point: rotated to
// its first on-curve point, or, when it has none, started at the on-curve point
// implied between its last and first points. Contours of fewer than three points and
// unfinished ones are left as they are.
std::vector<CGlyphPoint> RotateContoursToOnCurveStart(const std::vector<CGlyphPoint>& points);

// What FLT_Initialize is given: the interface version and the unit.
inline constexpr int kFilterInitializeVersion = 14;
inline constexpr int kFilterInitializeScale = 100;

// What is sent for an outline, and what stays out of the run.
struct KvFilterPacking {
    std::vector<FLT_POINT> sent;      // the complete contours, each beginning on-curve
    std::vector<CGlyphPoint> kept;    // short or unfinished contours and stray points, in order
};
// withSelection sends the selected mark too (the interactive run).
KvFilterPacking PackFilterOutline(const std::vector<CGlyphPoint>& points, bool withSelection);
// The records sent for an outline.
std::vector<FLT_POINT> PackFilterPoints(const std::vector<CGlyphPoint>& points, bool withSelection);

// Whether a filter's result may replace an outline: at least three points, and no
// contour start (the first point is one whatever its flags) or last point less than
// two positions after the start before it.
bool IsFilterResultUsable(const FLT_POINT* points, int count);
// The outline of a usable result.
std::vector<CGlyphPoint> UnpackFilterPoints(const FLT_POINT* points, int count, bool withSelection);

// The metrics a filter is given.
struct KvFilterMetrics {
    uint16_t unitsPerEm = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
    uint16_t advance = 0;
};

enum class KvFilterOutcome {
    NotRun,    // no library, a function missing or the filter's pre-run settings cancelled
    Failed,    // the filter reported a failure (its message was shown)
    Dropped,   // the result was malformed and left out
    Applied,   // points holds the result
};

class PluginLibrary;

// One FLT_Convert on an outline whose filter the caller has initialised: the
// packing, the call, the result check and, when usable, the new outline (the result
// followed by the contours that were not sent). A failure shows the filter's own
// message (when it gives one). points is replaced only when Applied.
KvFilterOutcome ConvertOutlineWithFilter(const PluginLibrary& library, const KvFilterMetrics& metrics,
                                         std::vector<CGlyphPoint>& points, bool withSelection);

// Shows the filter's last error message in a message box; nothing when it gives none.
void ShowFilterErrorMessage(const PluginLibrary& library);

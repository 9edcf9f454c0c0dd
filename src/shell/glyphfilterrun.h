#pragma once
// Running a glyph-filter plug-in on the glyph of the active edit window: the glyph's
// points are packed into the filter's 6-byte records, the filter converts them, and
// a well-formed result replaces the outline as one undoable step. Each run loads the
// filter's library by its absolute path and frees it afterwards.
//
// Packing sends complete contours only: it stops at the first contour that has
// fewer than three points or no end yet (one being drawn), so that contour and every
// point after it stay out of the run and out of its result.

#include "geometry/glyphpoint.h"
#include "plugins/filterplugin.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKanvelView;
class PluginLibrary;
class QWidget;
struct DynamicMenuDef;

// The records sent for an outline; withSelection sends the selected mark too.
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

// The interactive run on an outline with a library already loaded: the pre-run
// settings (when exported), Initialize, Convert, Shutdown. points is replaced only
// when the result is Applied. parent is the window the filter's dialogs belong to.
KvFilterOutcome RunFilterOnOutline(const PluginLibrary& library, const KvFilterMetrics& metrics,
                                   std::vector<CGlyphPoint>& points, QWidget* parent);

// Runs the filter on the glyph shown by view and, when it applies, makes the result
// the glyph's outline (tool reset, marked modified, selection box recentred, one
// undo step, redrawn). A library that cannot be loaded runs nothing, silently.
KvFilterOutcome RunGlyphFilter(CKanvelView& view, const DynamicMenuDef& filter, QWidget* parent);

// The filter's own settings: FLT_SetEnvironment in the form its version asks for.
// False when the library cannot be loaded or has no settings.
bool OpenFilterSettings(const DynamicMenuDef& filter, uint16_t unitsPerEm, QWidget* parent);

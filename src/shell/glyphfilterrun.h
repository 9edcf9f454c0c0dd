#pragma once
// Running a glyph-filter plug-in on the glyph of the active edit window: the glyph's
// points are packed into the filter's 6-byte records, the filter converts them, and
// a well-formed result replaces the outline as one undoable step. Each run loads the
// filter's library by its absolute path and frees it afterwards.
//
// The packing and the result check are the document's (document/glyphfilter.h):
// every complete contour is sent, beginning on-curve; short and unfinished contours
// stay out of the run and come after its result.

#include "document/glyphfilter.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKanvelView;
class PluginLibrary;
class QWidget;
struct DynamicMenuDef;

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

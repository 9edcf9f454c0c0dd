#pragma once
// An image file traced at once into outline contours in font units, as the image
// import does when it runs without the tracing window: the picture is made black and
// white, its black regions traced and fitted with curves, small specks dropped, and
// the result scaled onto the glyph by the trace options of the settings.

#include "geometry/tracefit.h"
#include "geometry/glyphpoint.h"

#include <QString>

#include <cstdint>
#include <vector>

// The trace options as the settings keep them (section "Settings").
struct KvImageTraceOptions {
    int curvePoints = 2;        // "nBSplineNumPoint"
    int lineLimit = 40;         // "nBSplineLineLimit"
    int fitKind = 0;            // "nBmpOptionFitKind": 0 the em height, 1 the advance width, else 1 unit a pixel
    bool deleteNoise = true;    // "bBmpOptionDeleteNoise"
    int noiseThreshold = 100;   // "nBmpOptionNoiseThreshold", at most 1000
    bool medianFilter = false;  // "bBmpOptionMedianFilter"
    int medianAperture = 5;     // "nBmpOptionMedianFilterSize"
    // "EnableBmpTraceExtention" = 1: the picture's height fills the em less the
    // offsets ("BmpTraceOffsetX", "BmpTraceOffsetY").
    bool extension = false;
    int offsetX = 0;
    int offsetY = 0;

    static KvImageTraceOptions FromSettings();
};

// The font the contours are placed in.
struct KvImageTraceTarget {
    int ascent = 0;
    int descent = 0;            // positive
    int unitsPerEm = 1000;
    int glyphAdvance = -1;      // the advance width of the glyph shown, -1 when none
};

class CFontBmpInfo;
class CDib;

// The pieces of a trace, shared by the tracing window and the unattended import.
// The kept contours of a finished trace, each fitted into an outline contour in
// image pixels (contours of 2 points or fewer dropped). With pixelSteps the contours
// are only squared at their corners, not fitted.
BmpChain ConvertTracedContours(const CFontBmpInfo& tracer, const KvImageTraceOptions& options,
                               bool pixelSteps = false);
// One pixel in font units by the options. A picture one pixel high (or, fitting the
// advance width, one pixel wide) has no span to divide: one pixel is one unit then.
double ImageTraceScale(const KvImageTraceOptions& options, const KvImageTraceTarget& target, int width,
                       int height);
// Removes the contours whose area is at most the noise threshold at the scale.
void RemoveTraceNoise(BmpChain& traced, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                      double scale);
// The traced contours placed in the font: scaled, moved down by the descent (or by the
// extension's offsets), and the advance width the glyph takes (-1: its own).
void PlaceTracedContours(const BmpChain& traced, const KvImageTraceOptions& options,
                         const KvImageTraceTarget& target, int width, int height, std::vector<CGlyphPoint>& points,
                         int32_t& advanceWidth);

// A one-bit picture, bottom-up, median filtered when the options say so, traced and
// placed in the font. False when the filter or the trace cannot run.
bool TraceMonochromePicture(CDib& picture, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                            std::vector<CGlyphPoint>& points, int32_t& advanceWidth);

// The traced contours, scaled, and the advance width the glyph takes from them (-1:
// it keeps its own). False with the reader's message when the image cannot be read,
// or with an empty message when the trace could not run.
bool TraceImageFile(const QString& path, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                    std::vector<CGlyphPoint>& points, int32_t& advanceWidth, QString* message);

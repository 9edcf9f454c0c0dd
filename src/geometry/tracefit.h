#pragma once
// From pixel contours and freehand strokes to quadratic outlines. A closed pixel
// contour is squared at its diagonal corners, smoothed, split at break points into
// straight spans (kept as one line) and curved spans (fitted with a quadratic
// B-spline); a freehand chain of mouse positions is split where it turns and each
// piece fitted with as few control points as keep it within two units. Plain C++.

#include <cstdint>
#include <vector>

#include "geometry/bmppoint.h"
#include "geometry/glyphpoint.h"

using BmpChain = std::vector<CBmpPoint>;

// One closed pixel contour (a run from a start to an end flag) to an outline contour
// of on-curve points and off-curve B-spline control points, appended to result. The
// chain is emptied. lineLimit: a horizontal or vertical run this long is a straight
// piece; curvePoints: the spline's inner control points per curved span. With
// simplifyOnly the result is the pixel chain with its diagonal corners squared.
void TraceBoundaryToContour(BmpChain& chain, BmpChain& result, int lineLimit, int curvePoints, bool simplifyOnly);

// Appends each point as (dx + round(x * scale), dy + round(y * scale)), rounded half
// away from zero and held to the 16-bit range; flags kept.
void AppendScaledBmpPoints(const BmpChain& source, std::vector<CGlyphPoint>& target, double scale, int dx, int dy);

// A freehand chain of positions to fitted points, appended to result: on-curve
// points where the stroke turns, off-curve control points between them. A chain of
// one point replaces result by a copy of itself; otherwise the chain is emptied.
void FitCurveToPointChain(BmpChain& chain, BmpChain& result);

// The steps, each usable on its own.
// Every point's step from its predecessor (the first point's from the last).
void ComputeChainDeltas(BmpChain& chain);
// Turns each diagonal step between an axis step into and out of it into two axis
// steps; the chain is moved into result (emptied).
void SquareDiagonalCorners(BmpChain& chain, BmpChain& result);
// Median of five over each interior point, then consecutive equal points removed.
void SmoothPointChain(BmpChain& chain);
// Marks the break points of a closed chain: kBmpMarkStraightBreak where a straight
// span starts, kBmpMarkCurvedBreak where a curved one does.
void MarkBreakPoints(BmpChain& chain, int lineLimit);
// Its last step: a straight break whose span strays more than about 1.4 pixels from
// a chord from the break to one of the span's points becomes a curved break.
void ClassifyBreakSpans(BmpChain& chain);
// Appends the marked chain's spans to result: straight spans as their start point,
// curved spans as their start and the fitted inner control points.
void FitMarkedSpans(const BmpChain& chain, BmpChain& result, int curvePoints);
// The marked points of chain as one contour appended to result; chain emptied.
void CollectKeptPoints(BmpChain& chain, BmpChain& result);
// Marks where a freehand chain turns (kBmpMarkCurvedBreak).
void MarkCurveBreaks(BmpChain& chain);
// Appends the fitted spans of a freehand chain marked by MarkCurveBreaks.
void FitBreakSpans(const BmpChain& chain, BmpChain& result);

#include "geometry/cubictoquad.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/bsplinefit.h"
#include "geometry/quadsegment.h"
#include "geometry/tolerances.h"
#include "platform/numbers.h"

namespace {

// Test points per quadratic piece: s = j / 96 for 0 < j < 96.
constexpr int kPieceTestIntervals = 96;
// Golden-section steps of the nearest-parameter search on the cubic: the bracket of
// three sample steps shrinks below a millionth of a step.
constexpr int kRefineSteps = 32;
constexpr double kGoldenSection = 0.6180339887498949;   // (√5 − 1) / 2

double SquaredDistance(const tagDBPOINT& a, const tagDBPOINT& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The points of the curves, written into the searches that take them one after
// another (the compiler would call them): the same arithmetic, without the call and
// the registers it spills on a path that runs a thousand times a cubic.
[[gnu::always_inline]] inline tagDBPOINT CubicAt(const CubicCoords& c, double t)
{
    const double u = 1.0 - t;
    const double b0 = u * u * u, b1 = 3.0 * u * u * t, b2 = 3.0 * u * t * t, b3 = t * t * t;
    return {b0 * c[0] + b1 * c[2] + b2 * c[4] + b3 * c[6], b0 * c[1] + b1 * c[3] + b2 * c[5] + b3 * c[7]};
}

struct QuadPiece {
    tagDBPOINT p0, p1, p2;
};

[[gnu::always_inline]] inline tagDBPOINT QuadAt(const QuadPiece& q, double s)
{
    const double u = 1.0 - s;
    return {u * u * q.p0.x + 2.0 * u * s * q.p1.x + s * s * q.p2.x,
            u * u * q.p0.y + 2.0 * u * s * q.p1.y + s * s * q.p2.y};
}

// Squared distance from q to a curve given by its samples (points at ascending
// parameters) and its evaluation: the nearest sample, refined by a golden-section
// search on the curve around the sample segment nearest to q, one sample step either
// side. Every value taken is the distance to a point of the curve, so the result never
// falls below the true distance and a fit is never accepted on an underestimate (the
// sample polygon, or lines through sample chords, pass inside a convex curve by their
// sagitta). Infinite with fewer than two samples. where, when given, receives the
// parameter of the point the result is the distance to.
template <class Evaluate>
double NearestSquaredDistance(const std::vector<tagDBPOINT>& points, const std::vector<double>& params,
                              const tagDBPOINT& q, Evaluate evaluate, double* where = nullptr)
{
    const size_t n = points.size();
    if (n < 2)
        return std::numeric_limits<double>::infinity();
    double result = std::numeric_limits<double>::infinity();
    double resultAt = params[0];
    for (size_t i = 0; i < n; ++i) {
        const double d = SquaredDistance(q, points[i]);
        if (d < result) {
            result = d;
            resultAt = params[i];
        }
    }
    size_t nearestSegment = 0;
    double nearestSegmentDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < n; ++i) {
        const double d = SquaredDistanceToSegment(points[i], points[i + 1], q);
        if (d < nearestSegmentDistance) {
            nearestSegmentDistance = d;
            nearestSegment = i;
        }
    }
    double lo = params[nearestSegment > 0 ? nearestSegment - 1 : 0];
    double hi = params[std::min(nearestSegment + 2, n - 1)];
    auto at = [&](double t) { return SquaredDistance(q, evaluate(t)); };
    double a = hi - kGoldenSection * (hi - lo), b = lo + kGoldenSection * (hi - lo);
    double fa = at(a), fb = at(b);
    for (int k = 0; k < kRefineSteps; ++k) {
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - kGoldenSection * (hi - lo);
            fa = at(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + kGoldenSection * (hi - lo);
            fb = at(b);
        }
    }
    if (where)
        *where = fa < result && fa <= fb ? a : fb < result ? b : resultAt;
    return std::min({result, fa, fb});
}

// The nearest point of a curve to q, followed from where the searches for the points
// before it ended: the points a check measures come one after another along the
// curves, so the search starts where the last one ended, moved on by as much as that
// one moved for each test interval between them (gap: a point that comes after one
// passed over is two intervals on), and a few Newton steps on (C(t) − q)·C′(t) = 0
// find it from there. Every
// value taken is the distance to a point of the curve within [lo, hi], so the result
// is never below the true distance. A step that would leave the range stops at its
// end. The search ends early once a point within enough (the squared distance that
// passes) is found.
struct CurveTrack {
    double t = 0.0;      // where the last search ended
    double step = 0.0;   // how far it moved from the one before, per test interval
};

template <class Point, class Derivatives>
double TrackedSquaredDistance(Point point, Derivatives derivatives, double lo, double hi, CurveTrack& track,
                              const tagDBPOINT& q, double enough, int gap = 1)
{
    constexpr int kNewtonSteps = 6;
    const double from = std::clamp(track.t, lo, hi);
    double t = std::clamp(from + track.step * gap, lo, hi);
    tagDBPOINT at = point(t);
    double best = SquaredDistance(q, at), bestT = t;
    // Most points are within enough where the last search ended: the derivatives are
    // only worked out for a Newton step.
    for (int i = 0; i < kNewtonSteps && !(best <= enough); ++i) {
        tagDBPOINT d1, d2;
        derivatives(t, d1, d2);
        const double ex = at.x - q.x, ey = at.y - q.y;
        const double g = ex * d1.x + ey * d1.y;
        const double slope = d1.x * d1.x + d1.y * d1.y + ex * d2.x + ey * d2.y;
        if (!(slope > 0.0))
            break;
        const double next = std::clamp(t - g / slope, lo, hi);
        if (std::fabs(next - t) <= 1e-12 * (hi - lo))
            break;
        t = next;
        at = point(t);
        const double d = SquaredDistance(q, at);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    track.step = (bestT - from) / gap;
    track.t = bestT;
    return best;
}

// B′ = 3[(1−t)²(P1−P0) + 2(1−t)t(P2−P1) + t²(P3−P2)], B″ = 6[(1−t)(P2−2P1+P0) + t(P3−2P2+P1)].
void CubicDerivativesAt(const CubicCoords& c, double t, tagDBPOINT& d1, tagDBPOINT& d2)
{
    const double u = 1.0 - t;
    for (int axis = 0; axis < 2; ++axis) {
        const double p0 = c[size_t(axis)], p1 = c[size_t(2 + axis)], p2 = c[size_t(4 + axis)],
                     p3 = c[size_t(6 + axis)];
        const double first = 3.0 * (u * u * (p1 - p0) + 2.0 * u * t * (p2 - p1) + t * t * (p3 - p2));
        const double second = 6.0 * (u * (p2 - 2.0 * p1 + p0) + t * (p3 - 2.0 * p2 + p1));
        (axis == 0 ? d1.x : d1.y) = first;
        (axis == 0 ? d2.x : d2.y) = second;
    }
}

void QuadDerivativesAt(const QuadPiece& q, double s, tagDBPOINT& d1, tagDBPOINT& d2)
{
    const double u = 1.0 - s;
    d1 = {2.0 * (u * (q.p1.x - q.p0.x) + s * (q.p2.x - q.p1.x)), 2.0 * (u * (q.p1.y - q.p0.y) + s * (q.p2.y - q.p1.y))};
    d2 = {2.0 * (q.p2.x - 2.0 * q.p1.x + q.p0.x), 2.0 * (q.p2.y - 2.0 * q.p1.y + q.p0.y)};
}

// Proofs that a fit must be refused, which spare the work of finding it out. Each
// holds only where every point the check measures, and every point of the curves it
// measures them against, is within kProofSlackFontUnits of the true point: the
// conversion's coordinates are 16-bit whole units, whose arithmetic rounds by about
// 1e-11 units. A cubic with a coordinate beyond kProvableCoordinateFontUnits (or not a
// number) proves nothing.
constexpr double kProofSlackFontUnits = 1e-4;
constexpr double kProvableCoordinateFontUnits = 1e5;

bool ProvableCubic(const CubicCoords& cubic)
{
    return std::all_of(cubic.begin(), cubic.end(),
                       [](double v) { return std::fabs(v) <= kProvableCoordinateFontUnits; });
}

// Where the part of the cubic can be: within Δt²·max|B″|/8 of the chord of each
// interval between two samples (Δt the interval's parameter span), the bound on how
// far a curve strays from the line that joins two of its points at equal speed in t.
// B″ is linear in t, so its largest length is at t = 0 or 1. The intervals are
// grouped under boxes that hold their chords and the bound around them, so that a
// point far from the curve is proved so by a dozen boxes. Built on first use.
class PartEnvelope {
public:
    PartEnvelope(const CubicCoords& cubic, const CubicPartSamples& samples) : m_cubic(cubic), m_samples(samples) {}

    // True when q is provably farther than tolerance + kProofSlackFontUnits from every
    // point of the part between its first and last sample: then every distance a check
    // takes from q to a point of the part is beyond the tolerance.
    bool Beyond(const tagDBPOINT& q, double tolerance)
    {
        if (!m_built)
            Build();
        const double reach = tolerance + kProofSlackFontUnits;
        for (size_t g = 0; g < m_boxes.size(); ++g) {
            const Box& box = m_boxes[g];
            const double dx = std::max({box.minX - q.x, q.x - box.maxX, 0.0});
            const double dy = std::max({box.minY - q.y, q.y - box.maxY, 0.0});
            if (dx * dx + dy * dy > reach * reach)
                continue;
            const size_t end = std::min((g + 1) * kGroup, m_bow.size());
            for (size_t i = g * kGroup; i < end; ++i) {
                const double near = reach + m_bow[i];
                if (!(SquaredDistanceToSegment(m_samples.points[i], m_samples.points[i + 1], q) > near * near))
                    return false;
            }
        }
        return !m_boxes.empty();
    }

private:
    static constexpr size_t kGroup = 8;   // intervals under one box
    struct Box {
        double minX, maxX, minY, maxY;
    };

    void Build()
    {
        m_built = true;
        const std::vector<tagDBPOINT>& points = m_samples.points;
        if (points.size() < 2 || !ProvableCubic(m_cubic))
            return;
        const CubicCoords& c = m_cubic;
        const double bend = 6.0 * std::max(std::hypot(c[4] - 2.0 * c[2] + c[0], c[5] - 2.0 * c[3] + c[1]),
                                           std::hypot(c[6] - 2.0 * c[4] + c[2], c[7] - 2.0 * c[5] + c[3]));
        m_bow.resize(points.size() - 1);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double span = m_samples.params[i + 1] - m_samples.params[i];
            m_bow[i] = span * span * bend / 8.0;
        }
        for (size_t first = 0; first < m_bow.size(); first += kGroup) {
            const size_t end = std::min(first + kGroup, m_bow.size());
            Box box{points[first].x, points[first].x, points[first].y, points[first].y};
            double bow = 0.0;
            for (size_t i = first; i < end; ++i) {
                const tagDBPOINT& p = points[i + 1];
                box = {std::min(box.minX, p.x), std::max(box.maxX, p.x), std::min(box.minY, p.y),
                       std::max(box.maxY, p.y)};
                bow = std::max(bow, m_bow[i]);
            }
            m_boxes.push_back({box.minX - bow, box.maxX + bow, box.minY - bow, box.maxY + bow});
        }
    }

    const CubicCoords& m_cubic;
    const CubicPartSamples& m_samples;
    bool m_built = false;
    std::vector<double> m_bow;   // per interval, how far the curve can stray from its chord
    std::vector<Box> m_boxes;
};

// One quadratic curve lies in the triangle of its points, so on one side of the chord
// between its ends (or on it). A fit of three control points runs from the part's
// first sample to its last: when samples lie beyond the tolerance on both sides of
// that chord, one of them is beyond it from the curve, whatever its middle point, and
// the fit is refused. The chord is at least a unit long, so that the side of a point
// is not lost in rounding.
bool SamplesOnBothSidesBeyond(const CubicCoords& cubic, const CubicPartSamples& samples, double tolerance)
{
    const std::vector<tagDBPOINT>& points = samples.points;
    if (points.size() < 3 || !ProvableCubic(cubic))
        return false;
    const tagDBPOINT a = points.front(), b = points.back();
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length >= 1.0))
        return false;
    const double reach = (tolerance + kProofSlackFontUnits) * length;
    bool left = false, right = false;
    for (const tagDBPOINT& p : points) {
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        left = left || cross > reach;
        right = right || cross < -reach;
    }
    return left && right;
}

// A part too short to fit (fewer samples than control points), or still unfitted at
// the depth cap, is kept as its samples, which lie on the cubic: the first and last
// become on-curve points and the ones between control points, whose curves stay within
// the samples' polygon.
void AppendKeptSamples(const CubicPartSamples& samples, std::vector<CDBGlyphPoint>& out)
{
    const size_t n = samples.points.size();
    for (size_t i = 0; i < n; ++i) {
        const bool end = i == 0 || i + 1 == n;
        out.emplace_back(samples.points[i].x, samples.points[i].y, end ? kPointOnCurve : uint16_t(0));
    }
}

bool ParseKey(const std::string& key, uint32_t& partCount, uint32_t& partIndex)
{
    if (key.empty() || key.size() > size_t(kMaxCubicSplitDepth) + 1)
        return false;
    uint32_t index = 0;
    for (const char c : key) {
        if (c != '0' && c != '1')
            return false;
        index = (index << 1) | uint32_t(c - '0');
    }
    partCount = uint32_t(1) << (key.size() - 1);
    partIndex = index;   // the leading digit of a whole-curve key is 0, so index < partCount
    return partIndex < partCount;
}

} // namespace

tagDBPOINT CubicPointAt(const CubicCoords& c, double t)
{
    return CubicAt(c, t);
}

CubicPartSamples SampleCubicPart(const CubicCoords& cubic, uint32_t partCount, uint32_t partIndex)
{
    CubicPartSamples s;
    s.points.reserve(kCubicPartSampleIntervals + 1);
    s.params.reserve(kCubicPartSampleIntervals + 1);
    const double denominator = double(partCount) * kCubicPartSampleIntervals;
    for (int i = 0; i <= kCubicPartSampleIntervals; ++i) {
        const double t = (double(partIndex) * kCubicPartSampleIntervals + i) / denominator;
        const tagDBPOINT p = CubicAt(cubic, t);
        // Samples within kNearPointFontUnits (bounds included) are one point: repeated
        // samples would give the fit zero-length chords.
        if (!s.points.empty() && std::fabs(p.x - s.points.back().x) <= kNearPointFontUnits
            && std::fabs(p.y - s.points.back().y) <= kNearPointFontUnits)
            continue;
        s.points.push_back(p);
        s.params.push_back(t);
    }
    return s;
}

bool CubicPartProvablyBeyond(const CubicCoords& cubic, const CubicPartSamples& samples, const tagDBPOINT& q,
                             double tolerance)
{
    return PartEnvelope(cubic, samples).Beyond(q, tolerance);
}

double CubicPointDistanceSq(const CubicCoords& cubic, const CubicPartSamples& samples, const tagDBPOINT& q)
{
    return NearestSquaredDistance(samples.points, samples.params, q,
                                  [&](double t) { return CubicAt(cubic, t); });
}

namespace {

int CheckDeviation(const CubicCoords& cubic, const CubicPartSamples& samples, PartEnvelope& envelope,
                   const std::vector<tagDBPOINT>& controlPoints, double maxErrorSquared)
{
    const size_t k = controlPoints.size();
    if (k < 3 || samples.points.size() < 2)
        return 0;
    // The control points read as a TrueType contour: k − 2 quadratic pieces joined at
    // the implied midpoints of consecutive control points.
    std::vector<QuadPiece> pieces;
    pieces.reserve(k - 2);
    tagDBPOINT start = controlPoints[0];
    for (size_t i = 0; i + 2 < k; ++i) {
        const tagDBPOINT& control = controlPoints[i + 1];
        const tagDBPOINT end = i + 3 == k ? controlPoints[i + 2]
                                          : tagDBPOINT{(control.x + controlPoints[i + 2].x) / 2.0,
                                                       (control.y + controlPoints[i + 2].y) / 2.0};
        pieces.push_back({start, control, end});
        start = end;
    }
    // Each distance is first taken from the point where the search for the one before
    // ended (a few steps); only a point found too far that way is measured against the
    // whole part or chain, the thorough and much slower way. Either measure is a
    // distance to a point of the curve, so a point passes only when it truly lies
    // within the tolerance. Written so that a distance that is not a number fails too.
    const double lo = samples.params.front(), hi = samples.params.back();
    const double tolerance = std::sqrt(maxErrorSquared);
    const auto cubicAt = [&](double v) { return CubicAt(cubic, v); };
    const auto cubicDerivatives = [&](double v, tagDBPOINT& d1, tagDBPOINT& d2) {
        CubicDerivativesAt(cubic, v, d1, d2);
    };
    // Every test point of the pieces lies near the cubic. Most fits tried are refused,
    // and a refused fit strays over a stretch of its pieces: every eighth test point is
    // looked at first, so that a refusal is found after a few, and the others after.
    constexpr int kFirstLook = 8;
    for (int round = 0; round < 2; ++round) {
        CurveTrack track{lo, 0.0};
        int last = 0;   // the test interval of the point measured before, counted along the chain
        for (size_t i = 0; i < pieces.size(); ++i)
            for (int j = 1; j < kPieceTestIntervals; ++j) {
                if ((j % kFirstLook == 0) != (round == 0))
                    continue;
                const int at = int(i) * kPieceTestIntervals + j;
                const int gap = at - last;
                last = at;
                const tagDBPOINT p = QuadAt(pieces[i], double(j) / kPieceTestIntervals);
                if (TrackedSquaredDistance(cubicAt, cubicDerivatives, lo, hi, track, p, maxErrorSquared, gap)
                    <= maxErrorSquared)
                    continue;
                // Most refused fits are found out here: a point that is provably far
                // from the part spares the whole search.
                if (envelope.Beyond(p, tolerance))
                    return 0;
                double where = 0.0;
                if (!(NearestSquaredDistance(samples.points, samples.params, p, cubicAt, &where)
                      <= maxErrorSquared))
                    return 0;
                // The search had lost the curve: the next one starts where this point was found.
                track = {where, 0.0};
            }
    }
    // And the cubic does not stray from the pieces: a cubic that loops or turns back
    // on itself can have every piece close to some part of it while a part of it is
    // left far from every piece.
    const auto chainAt = [&](double u) {
        const size_t i = u > 0.0 ? std::min(size_t(u), pieces.size() - 1) : 0;
        return QuadAt(pieces[i], u - double(i));
    };
    std::vector<tagDBPOINT> chain;
    std::vector<double> chainParams;
    // The chain is followed piece by piece: the search runs on the piece at hand and
    // moves on to a neighbour when it ends at the piece's end.
    size_t piece = 0;
    CurveTrack onPiece;
    const auto nearChain = [&](const tagDBPOINT& q) {
        double best = std::numeric_limits<double>::infinity();
        for (size_t moves = 0; moves <= pieces.size(); ++moves) {
            const QuadPiece& on = pieces[piece];
            const double d = TrackedSquaredDistance(
                [&](double v) { return QuadAt(on, v); },
                [&](double v, tagDBPOINT& d1, tagDBPOINT& d2) { QuadDerivativesAt(on, v, d1, d2); }, 0.0, 1.0,
                onPiece, q, maxErrorSquared);
            best = std::min(best, d);
            if (best <= maxErrorSquared)
                break;
            if (onPiece.t == 1.0 && piece + 1 < pieces.size()) {
                ++piece;
                onPiece = {0.0, 0.0};
            } else if (onPiece.t == 0.0 && piece > 0 && moves == 0) {
                --piece;
                onPiece = {1.0, 0.0};
            } else {
                break;
            }
        }
        if (best <= maxErrorSquared)
            return true;
        if (chain.empty()) {
            // The test points of the pieces as a polyline, for the thorough measure.
            chain.reserve(pieces.size() * kPieceTestIntervals + 1);
            chainParams.reserve(pieces.size() * kPieceTestIntervals + 1);
            for (size_t i = 0; i < pieces.size(); ++i)
                for (int j = i == 0 ? 0 : 1; j <= kPieceTestIntervals; ++j) {
                    const double v = double(j) / kPieceTestIntervals;
                    chain.push_back(QuadAt(pieces[i], v));
                    chainParams.push_back(double(i) + v);
                }
        }
        double where = 0.0;
        if (!(NearestSquaredDistance(chain, chainParams, q, chainAt, &where) <= maxErrorSquared))
            return false;
        // Found away from where the search stood: the next search starts there.
        piece = where > 0.0 ? std::min(size_t(where), pieces.size() - 1) : 0;
        onPiece = {where - double(piece), 0.0};
        return true;
    };
    // Tested at the samples and halfway between them.
    for (size_t i = 0; i < samples.points.size(); ++i) {
        if (!nearChain(samples.points[i]))
            return 0;
        if (i + 1 == samples.points.size())
            break;
        if (!nearChain(CubicAt(cubic, (samples.params[i] + samples.params[i + 1]) / 2.0)))
            return 0;
    }
    return 1;
}

} // namespace

int CheckQuadSplineDeviation(const CubicCoords& cubic, const CubicPartSamples& samples,
                             const std::vector<tagDBPOINT>& controlPoints, double maxErrorSquared)
{
    PartEnvelope envelope(cubic, samples);
    return CheckDeviation(cubic, samples, envelope, controlPoints, maxErrorSquared);
}

int FitQuadSplineToCubicPart(const CubicCoords& cubic, uint32_t partCount, uint32_t partIndex,
                             double maxErrorFontUnits, std::vector<CDBGlyphPoint>& out)
{
    const CubicPartSamples samples = SampleCubicPart(cubic, partCount, partIndex);
    const int sampleCount = int(samples.points.size());
    const double maxErrorSquared = maxErrorFontUnits * maxErrorFontUnits;
    std::vector<tagDBPOINT> control;
    // The samples' parameters for the fits are the same for every count tried.
    std::vector<double> parameters;
    ChordLengthParameters(samples.points, parameters);
    // Shared by the fits of the part: what is found out about where the part runs.
    PartEnvelope envelope(cubic, samples);
    int k = kQuadSplineMinControlPoints;
    for (; k <= kQuadSplineMaxControlPoints && k <= sampleCount; ++k) {
        if (k == 3 && SamplesOnBothSidesBeyond(cubic, samples, maxErrorFontUnits))
            continue;
        // A fit that is not finite (a knot interval without samples) is no answer.
        if (!FitBSplineAtParameters(samples.points, parameters, k, control))
            continue;
        control.front() = samples.points.front();
        control.back() = samples.points.back();
        if (CheckDeviation(cubic, samples, envelope, control, maxErrorSquared)) {
            for (int i = 0; i < k; ++i) {
                const bool end = i == 0 || i == k - 1;
                out.emplace_back(control[size_t(i)].x, control[size_t(i)].y, end ? kPointOnCurve : uint16_t(0));
            }
            return 1;
        }
    }
    if (k > kQuadSplineMaxControlPoints)
        return 0;
    // Fewer samples than the next fit needs: the part is a few millionths of a unit
    // long, and its samples are the answer.
    AppendKeptSamples(samples, out);
    return 1;
}

void PartitionCubicRecursive(const std::array<int16_t, 8>& cubic, double maxErrorFontUnits,
                             std::vector<CPartitionCurve>& parts, const std::string& key)
{
    uint32_t partCount = 0, partIndex = 0;
    if (!ParseKey(key, partCount, partIndex))
        return;
    CubicCoords c;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = cubic[i];
    std::vector<CDBGlyphPoint> points;
    if (FitQuadSplineToCubicPart(c, partCount, partIndex, maxErrorFontUnits, points)) {
        parts.push_back({std::move(points), key});
        return;
    }
    if (key.size() > size_t(kMaxCubicSplitDepth)) {
        // Halved as far as it goes: keep the part's points on the cubic.
        CPartitionCurve part{{}, key};
        AppendKeptSamples(SampleCubicPart(c, partCount, partIndex), part.points);
        parts.push_back(std::move(part));
        return;
    }
    PartitionCubicRecursive(cubic, maxErrorFontUnits, parts, key + '0');
    PartitionCubicRecursive(cubic, maxErrorFontUnits, parts, key + '1');
}

void ConvertCubicToQuadratic(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                             double y3, double maxErrorFontUnits, std::vector<CDBGlyphPoint>& out)
{
    const double tolerance = maxErrorFontUnits >= kMinCubicMaxErrorFontUnits ? maxErrorFontUnits
                                                                              : kMinCubicMaxErrorFontUnits;
    const double in[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    std::array<int16_t, 8> cubic;
    for (size_t i = 0; i < cubic.size(); ++i)
        cubic[i] = kvnum::TruncateToInt16(in[i] + kCubicFitOffset);

    std::vector<CPartitionCurve> parts;
    PartitionCubicRecursive(cubic, tolerance, parts, "0");
    // Keys compare as digit strings; no finished key begins another, so this is the
    // order along the curve.
    std::sort(parts.begin(), parts.end(),
              [](const CPartitionCurve& a, const CPartitionCurve& b) { return a.key < b.key; });

    // Each part ends where the next begins: its last point is left out, and the curve
    // ends at P3 itself.
    for (const CPartitionCurve& part : parts) {
        for (size_t i = 0; i + 1 < part.points.size(); ++i) {
            const CDBGlyphPoint& p = part.points[i];
            out.emplace_back(p.x - kCubicFitOffset, p.y - kCubicFitOffset, p.flags);
        }
    }
    out.emplace_back(x3, y3, kPointOnCurve);
}

void ConvertCubicToGlyphPoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t x3, int32_t y3, double maxErrorFontUnits, std::vector<CGlyphPoint>& out)
{
    std::vector<CDBGlyphPoint> points;
    ConvertCubicToQuadratic(x0, y0, x1, y1, x2, y2, x3, y3, maxErrorFontUnits, points);
    out.reserve(out.size() + points.size());
    for (const CDBGlyphPoint& p : points)
        out.emplace_back(kvnum::RoundToInt16(p.x), kvnum::RoundToInt16(p.y), p.flags);
}

double MaxCubicQuadDeviation(const CubicCoords& cubic, const std::array<double, 6>& quad)
{
    const tagDBPOINT q0{quad[0], quad[1]}, q1{quad[2], quad[3]}, q2{quad[4], quad[5]};
    double largest = 0.0;
    for (int i = 1; i < 100; ++i) {
        const double t = i / 100.0;
        largest = std::max(largest, SquaredDistance(CubicAt(cubic, t), QuadAt({q0, q1, q2}, t)));
    }
    return std::sqrt(largest);
}

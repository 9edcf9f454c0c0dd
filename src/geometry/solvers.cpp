#include "geometry/solvers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/quadsegment.h"

int SolveQuadratic(double a, double b, double c, double& r1, double& r2)
{
    if (ApproximatelyZero(a)) {
        // Linear. With b ≈ 0 as well there is no equation left to solve: reporting
        // -c/b would hand an infinite or NaN root to the callers.
        if (ApproximatelyZero(b))
            return 0;
        r1 = -c / b;
        return 1;
    }
    const double disc = b * b - 4.0 * a * c;
    if (ApproximatelyZero(disc)) {
        r1 = b / (-2.0 * a);
        return 1;
    }
    if (disc <= 0.0)
        return 0;
    // The root of larger magnitude first, the other from the product of the roots:
    // no subtraction of nearly equal numbers.
    const double t = (std::sqrt(disc) + std::fabs(b)) / (2.0 * a);
    r1 = b >= 0.0 ? -t : t;
    r2 = c / (r1 * a);
    return 2;
}

double CubeRoot(double x)
{
    if (x == 0.0)
        return 0.0;
    const double a = std::fabs(x);
    // Newton's iteration approaches the root from above and stops as soon as a step
    // no longer decreases the estimate (rounding reached, or a non-finite value).
    double c = std::max(a, 1.0);
    for (;;) {
        const double next = (2.0 * c + a / (c * c)) / 3.0;
        if (!(next < c))
            break;
        c = next;
    }
    return x < 0.0 ? -c : c;
}

int SolveCubic(double a, double b, double c, double d, double& r1, double& r2, double& r3)
{
    if (ApproximatelyZero(a))
        return SolveQuadratic(b, c, d, r1, r2);

    const double p = b / (3.0 * a);
    const double ca = c / a;
    const double q = p * p - ca / 3.0;
    const double r = ((ca - 2.0 * p * p) * p - d / a) / 2.0;
    const double disc = r * r - q * q * q;

    if (ApproximatelyZero(disc)) {
        const double g = CubeRoot(r);
        r1 = 2.0 * g - p;
        r2 = -g - p;
        return ApproximatelyEqual(r1, r2) ? 1 : 2;
    }
    if (disc > 0.0) {
        const double s = std::sqrt(disc);
        const double big = r > 0.0 ? CubeRoot(r + s) : CubeRoot(r - s);
        r1 = q / big + big - p;
        return 1;
    }
    // Three real roots (trigonometric form). The cosine argument lies in [-1, 1] in
    // exact arithmetic; rounding may push it out, which acos would turn into NaN.
    const double s = std::sqrt(q);
    const double theta = std::acos(std::clamp(r / (q * s), -1.0, 1.0));
    const double m = 2.0 * s;
    constexpr double pi = std::numbers::pi;
    const double x1 = m * std::cos(theta / 3.0) - p;
    const double x2 = m * std::cos((theta + 2.0 * pi) / 3.0) - p;
    const double x3 = m * std::cos((theta + 4.0 * pi) / 3.0) - p;
    const bool e12 = ApproximatelyEqual(x1, x2);
    const bool e13 = ApproximatelyEqual(x1, x3);
    const bool e23 = ApproximatelyEqual(x2, x3);
    r1 = x1;
    if (e12 && e13)
        return 1;
    if (e12) {
        r2 = x3;
        return 2;
    }
    if (e13 || e23) {
        r2 = x2;
        return 2;
    }
    r2 = x2;
    r3 = x3;
    return 3;
}

double AngleBetweenVectors(double ux, double uy, double vx, double vy)
{
    const double lu = std::sqrt(ux * ux + uy * uy);
    const double lv = std::sqrt(vx * vx + vy * vy);
    if (lu < kSamePointFontUnits || lv < kSamePointFontUnits)
        return 0.0;
    // Parallel vectors can give a quotient a rounding step beyond ±1.
    return std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
}

double AngleAtVertex(double ax, double ay, double bx, double by, double cx, double cy)
{
    return AngleBetweenVectors(ax - bx, ay - by, cx - bx, cy - by);
}

double SquaredDistanceToLine(double ax, double ay, double bx, double by, double px, double py)
{
    const double den = (bx - ax) * (bx - ax) + (ay - by) * (ay - by);
    if (den == 0.0)
        return (px - ax) * (px - ax) + (py - ay) * (py - ay);
    const double num = ax * by - ay * bx + (ay - by) * px + (bx - ax) * py;
    return num * num / den;
}

bool IntersectLines(const CDBPoint& p1, const CDBPoint& p2, const CDBPoint& p3, const CDBPoint& p4,
                    CDBPoint& out)
{
    const double d1x = p2.x - p1.x, d1y = p2.y - p1.y;
    const double d2x = p4.x - p3.x, d2y = p4.y - p3.y;
    const double det = d1x * d2y - d2x * d1y;
    if (std::fabs(det) < kParallelLinesCrossProduct)
        return false;
    const double s = ((p1.y - p3.y) * d2x + (p3.x - p1.x) * d2y) / det;
    out = CDBPoint(p1.x + s * d1x, p1.y + s * d1y);
    return true;
}

void PointsAtDistanceOnLine(const CDBPoint& p1, const CDBPoint& p2, double distance, CDBPoint& q1,
                            CDBPoint& q2)
{
    const double dx = p1.x - p2.x;
    const double dy = p1.y - p2.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0) {
        q1 = p1;
        q2 = p1;
        return;
    }
    const double ex = std::sqrt(distance * distance * dx * dx / len2);
    const double ey = std::sqrt(distance * distance * dy * dy / len2);
    // Per axis: q1 moves away from p2, q2 towards it.
    const double sx = p1.x >= p2.x ? 1.0 : -1.0;
    const double sy = p1.y >= p2.y ? 1.0 : -1.0;
    q1 = CDBPoint(p1.x + sx * ex, p1.y + sy * ey);
    q2 = CDBPoint(p1.x - sx * ex, p1.y - sy * ey);
}

namespace {

// Both angles strictly inside one of the two half-planes either side of theta.
bool SameSideOfAngle(double theta, double alpha, double beta)
{
    constexpr double pi = std::numbers::pi;
    const bool rightAlpha = theta - pi < alpha && alpha < theta;
    const bool rightBeta = theta - pi < beta && beta < theta;
    const bool leftAlpha = theta < alpha && alpha < theta + pi;
    const bool leftBeta = theta < beta && beta < theta + pi;
    return (rightAlpha && rightBeta) || (leftAlpha && leftBeta);
}

} // namespace

bool SameSideOfDirection(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                         double dy)
{
    return SameSideOfAngle(std::atan2(by - ay, bx - ax), std::atan2(cy - ay, cx - ax),
                           std::atan2(dy - ay, dx - ax));
}

bool SameSideOfCurveTangent(double x0, double y0, double x1, double y1, double x2, double y2, double t,
                            double px, double py, double qx, double qy)
{
    double cx = 0.0, cy = 0.0;
    QuadPointAt(x0, y0, x1, y1, x2, y2, t, cx, cy);
    return SameSideOfAngle(QuadTangentAngle(x0, y0, x1, y1, x2, y2, t), std::atan2(py - cy, px - cx),
                           std::atan2(qy - cy, qx - cx));
}

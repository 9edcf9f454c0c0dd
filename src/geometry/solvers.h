#pragma once
// Equation solvers and plane geometry in double precision: the real roots of
// quadratic and cubic equations (distances to curves and crossings of curves with
// lines rest on them), a cube root, angles between vectors, distances to lines, the
// crossing of two lines, points at a distance along a line and two side-of-line
// tests. Stateless; plain C++.

#include "geometry/dbpoint.h"
#include "geometry/tolerances.h"

// Real roots of a·x² + b·x + c = 0; returns how many (0, 1 or 2) were written to r1
// (and r2). Coefficients and the discriminant compare with kSolverZero: with a ≈ 0
// the equation is linear; with a ≈ 0 and b ≈ 0 it has no root.
// Two roots come out as the one of larger magnitude first (no cancellation).
int SolveQuadratic(double a, double b, double c, double& r1, double& r2);

// Real roots of a·x³ + b·x² + c·x + d = 0 by Cardano's method; returns how many were
// written to r1, r2, r3 (what SolveQuadratic gives when a ≈ 0). Roots closer than
// kSolverZero are merged; the order is fixed but not sorted.
int SolveCubic(double a, double b, double c, double d, double& r1, double& r2, double& r3);

// The real cube root of x (sign kept), by Newton's iteration from above.
double CubeRoot(double x);

// Angle between two vectors in radians, 0..π; 0 when either is shorter than
// kSamePointFontUnits.
double AngleBetweenVectors(double ux, double uy, double vx, double vy);

// The angle at b of the corner a-b-c, in radians.
double AngleAtVertex(double ax, double ay, double bx, double by, double cx, double cy);

// Squared distance of p from the infinite line through a and b; when a and b
// coincide there is no line and the result is the squared distance from a.
double SquaredDistanceToLine(double ax, double ay, double bx, double by, double px, double py);

// Crossing of the lines p1p2 and p3p4. False (out untouched) when they are parallel:
// the cross product of their directions is below kParallelLinesCrossProduct.
bool IntersectLines(const CDBPoint& p1, const CDBPoint& p2, const CDBPoint& p3, const CDBPoint& p4,
                    CDBPoint& out);

// The two points on the line p1p2 at the given distance from p1: q1 on the side away
// from p2, q2 towards it. When p1 and p2 coincide there is no direction and both are p1.
void PointsAtDistanceOnLine(const CDBPoint& p1, const CDBPoint& p2, double distance, CDBPoint& q1,
                            CDBPoint& q2);

// True when c and d lie strictly on the same side of the direction from a to b. The
// angles are compared without reduction modulo 2π, so a point whose angle wraps past
// ±π counts as outside both half-planes.
bool SameSideOfDirection(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                         double dy);

// True when p and q lie on the same side of the tangent at t of the quadratic segment
// (x0, y0), (x1, y1), (x2, y2), by the rule of SameSideOfDirection.
bool SameSideOfCurveTangent(double x0, double y0, double x1, double y1, double x2, double y2, double t,
                            double px, double py, double qx, double qy);

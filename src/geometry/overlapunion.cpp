#include "geometry/overlapunion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

struct Pt {
    double x;
    double y;
};

Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
bool operator==(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }
double Cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
double Dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
Pt Mid(Pt a, Pt b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }
double Coord(Pt p, int axis) { return axis == 0 ? p.x : p.y; }

// Crossing points closer than this are one point of the arrangement. Far below the
// whole units the result is rounded to, far above the error of a crossing computed
// from coordinates of at most 16 bits.
constexpr double kNodeTolerance = 1e-6;
// A point nearer a piece than this is taken to lie on it: the winding there is asked
// again at another point of the piece.
constexpr double kOnPiece = 1e-9;

// The point at (a, b) of the blossom of a quadratic: (t, t) is the curve's point at
// t, and (t0, t1) the control point of the curve's part from t0 to t1.
Pt Blossom(Pt p0, Pt p1, Pt p2, double a, double b)
{
    const double u = (1 - a) * (1 - b), v = (1 - a) * b + a * (1 - b), w = a * b;
    return {u * p0.x + v * p1.x + w * p2.x, u * p0.y + v * p1.y + w * p2.y};
}

Pt QuadAt(Pt p0, Pt p1, Pt p2, double t) { return Blossom(p0, p1, p2, t, t); }

// Twice the derivative's half: the direction of the curve at t.
Pt QuadDirection(Pt p0, Pt p1, Pt p2, double t)
{
    return {(1 - t) * (p1.x - p0.x) + t * (p2.x - p1.x), (1 - t) * (p1.y - p0.y) + t * (p2.y - p1.y)};
}

// An element of the outline: a straight segment p0 → p2 or a quadratic curve
// p0, p1, p2.
struct Element {
    Pt p0, p1, p2;
    bool curve = false;
    int order = 0;    // its place in the outline, contour by contour, along each contour
    int weight = 0;   // +1 for each copy drawn this way, −1 for each drawn the other way
    int firstNode = -1, lastNode = -1;
};

struct Box {
    double x0, y0, x1, y1;
};

Box BoxOf(Pt a, Pt b, Pt c, bool curve)
{
    Box r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (curve) {
        r.x0 = std::min(r.x0, c.x);
        r.y0 = std::min(r.y0, c.y);
        r.x1 = std::max(r.x1, c.x);
        r.y1 = std::max(r.y1, c.y);
    }
    return r;
}

bool BoxesMeet(const Box& a, const Box& b, double slack)
{
    return a.x0 <= b.x1 + slack && b.x0 <= a.x1 + slack && a.y0 <= b.y1 + slack && b.y0 <= a.y1 + slack;
}

// The elements of the contour outline[s..e], appended in order. Curves whose control
// point lies on the line through their ends are straight segments (the spike such a
// curve may draw beyond its end has no area); elements of no length are left out.
void AddContourElements(const std::vector<CGlyphPoint>& outline, int s, int e, int& order,
                        std::vector<Element>& out)
{
    const int n = e - s + 1;
    auto P = [&](int k) {
        const CGlyphPoint& p = outline[size_t(s + k % n)];
        return Pt{double(p.x), double(p.y)};
    };
    auto On = [&](int k) { return outline[size_t(s + k % n)].IsOnCurve(); };
    int first = -1;
    for (int k = 0; k < n; ++k) {
        if (On(k)) {
            first = k;
            break;
        }
    }
    struct Item {
        Pt p;
        bool on;
    };
    std::vector<Item> items;   // the points after the start, ending with the start
    Pt start{};
    if (first < 0) {
        start = Mid(P(n - 1), P(0));
        for (int k = 0; k < n; ++k)
            items.push_back({P(k), false});
    } else {
        start = P(first);
        for (int k = first + 1; k < first + n; ++k)
            items.push_back({P(k), On(k)});
    }
    items.push_back({start, true});

    auto addLine = [&](Pt a, Pt b) {
        if (a == b)
            return;
        Element el;
        el.p0 = a;
        el.p2 = b;
        el.p1 = Mid(a, b);
        el.order = order++;
        out.push_back(el);
    };
    Pt pen = start;
    for (size_t i = 0; i < items.size();) {
        if (items[i].on) {
            addLine(pen, items[i].p);
            pen = items[i].p;
            ++i;
            continue;
        }
        const Pt c = items[i].p;
        Pt end;
        if (items[i + 1].on) {
            end = items[i + 1].p;
            i += 2;
        } else {
            end = Mid(c, items[i + 1].p);
            i += 1;
        }
        // Half-unit coordinates at most: the cross product is exact.
        if (Cross(c - pen, end - pen) == 0.0) {
            addLine(pen, end);
        } else {
            Element el;
            el.p0 = pen;
            el.p1 = c;
            el.p2 = end;
            el.curve = true;
            el.order = order++;
            out.push_back(el);
        }
        pen = end;
    }
}

// The points of the arrangement. Points are added as they are found and then merged:
// those within kNodeTolerance of one another (in both coordinates, and by chains of
// such) become the first of them, so that the outline's own points win over
// crossings computed near them.
class NodeTable {
public:
    int Add(Pt p)
    {
        points.push_back(p);
        return int(points.size()) - 1;
    }

    void Reserve(size_t n) { points.reserve(n); }

    // Merges the points; afterwards Id gives each added point's merged number and
    // points holds the merged points by that number.
    void Merge()
    {
        const size_t n = points.size();
        std::vector<int> parent(n);
        for (size_t k = 0; k < n; ++k)
            parent[k] = int(k);
        auto find = [&](int k) {
            while (parent[size_t(k)] != k) {
                parent[size_t(k)] = parent[size_t(parent[size_t(k)])];
                k = parent[size_t(k)];
            }
            return k;
        };
        std::vector<int> byX(n);
        for (size_t k = 0; k < n; ++k)
            byX[k] = int(k);
        std::sort(byX.begin(), byX.end(), [&](int a, int b) { return points[size_t(a)].x < points[size_t(b)].x; });
        for (size_t i = 0; i < n; ++i) {
            const Pt p = points[size_t(byX[i])];
            for (size_t j = i + 1; j < n && points[size_t(byX[j])].x - p.x <= kNodeTolerance; ++j) {
                if (std::fabs(points[size_t(byX[j])].y - p.y) > kNodeTolerance)
                    continue;
                const int a = find(byX[i]), b = find(byX[j]);
                if (a != b)
                    parent[size_t(std::max(a, b))] = std::min(a, b);
            }
        }
        m_id.assign(n, -1);
        std::vector<Pt> merged;
        for (size_t k = 0; k < n; ++k) {
            const int root = find(int(k));
            if (m_id[size_t(root)] < 0) {
                m_id[size_t(root)] = int(merged.size());
                merged.push_back(points[size_t(root)]);
            }
            m_id[k] = m_id[size_t(root)];
        }
        points.swap(merged);
    }

    int Id(int added) const { return m_id[size_t(added)]; }

    std::vector<Pt> points;

private:
    std::vector<int> m_id;
};

struct Split {
    double t;
    int node;
};

// The search for crossings between the elements.
class CrossingFinder {
public:
    CrossingFinder(std::vector<Element>& elements, NodeTable& nodes, size_t maxCrossings)
        : m_elements(elements), m_nodes(nodes), m_max(maxCrossings)
    {
        splits.resize(elements.size());
    }

    // False when more than the allowed crossings were found.
    bool Run()
    {
        const size_t n = m_elements.size();
        std::vector<Box> boxes(n);
        std::vector<int> byLeft(n);
        for (size_t i = 0; i < n; ++i) {
            const Element& e = m_elements[i];
            boxes[i] = BoxOf(e.p0, e.p2, e.p1, e.curve);
            byLeft[i] = int(i);
        }
        std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) { return boxes[size_t(a)].x0 < boxes[size_t(b)].x0; });
        for (size_t a = 0; a < n; ++a) {
            const int i = byLeft[a];
            const Box& bi = boxes[size_t(i)];
            for (size_t b = a + 1; b < n; ++b) {
                const int j = byLeft[b];
                const Box& bj = boxes[size_t(j)];
                if (bj.x0 > bi.x1)
                    break;
                if (bj.y0 > bi.y1 || bi.y0 > bj.y1)
                    continue;
                Intersect(i, j);
                if (crossings > m_max)
                    return false;
            }
        }
        return true;
    }

    std::vector<std::vector<Split>> splits;
    size_t crossings = 0;
    bool cut = false;

private:
    void Record(int i, double ti, int j, double tj, Pt p)
    {
        const int node = m_nodes.Add(p);
        bool added = false;
        if (ti > 0.0 && ti < 1.0) {
            splits[size_t(i)].push_back({ti, node});
            added = true;
        }
        if (tj > 0.0 && tj < 1.0) {
            splits[size_t(j)].push_back({tj, node});
            added = true;
        }
        if (added) {
            ++crossings;
            cut = true;
        }
    }

    static double LineParam(const Element& e, Pt p)
    {
        const Pt d = e.p2 - e.p0;
        return Dot(p - e.p0, d) / Dot(d, d);
    }

    void Intersect(int i, int j)
    {
        const Element& a = m_elements[size_t(i)];
        const Element& b = m_elements[size_t(j)];
        if (!a.curve && !b.curve)
            LineLine(i, j);
        else if (!a.curve)
            LineCurve(i, j);
        else if (!b.curve)
            LineCurve(j, i);
        else
            CurveCurve(i, j);
    }

    // Straight segments have whole-unit ends: the side tests are exact.
    void LineLine(int i, int j)
    {
        const Element& a = m_elements[size_t(i)];
        const Element& b = m_elements[size_t(j)];
        const Pt d1 = a.p2 - a.p0, d2 = b.p2 - b.p0;
        const double o1 = Cross(d1, b.p0 - a.p0), o2 = Cross(d1, b.p2 - a.p0);
        const double o3 = Cross(d2, a.p0 - b.p0), o4 = Cross(d2, a.p2 - b.p0);
        if (o1 == 0.0 && o2 == 0.0) {
            // Along one line: each is cut where the other ends inside it.
            for (const Pt p : {b.p0, b.p2}) {
                const double t = LineParam(a, p);
                if (t > 0.0 && t < 1.0)
                    Record(i, t, j, p == b.p0 ? 0.0 : 1.0, p);
            }
            for (const Pt p : {a.p0, a.p2}) {
                const double t = LineParam(b, p);
                if (t > 0.0 && t < 1.0)
                    Record(i, p == a.p0 ? 0.0 : 1.0, j, t, p);
            }
            return;
        }
        if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0) || (o3 > 0 && o4 > 0) || (o3 < 0 && o4 < 0))
            return;
        if (o1 == 0.0)
            Record(i, LineParam(a, b.p0), j, 0.0, b.p0);
        else if (o2 == 0.0)
            Record(i, LineParam(a, b.p2), j, 1.0, b.p2);
        else if (o3 == 0.0)
            Record(i, 0.0, j, LineParam(b, a.p0), a.p0);
        else if (o4 == 0.0)
            Record(i, 1.0, j, LineParam(b, a.p2), a.p2);
        else {
            const double ta = o3 / (o3 - o4), tb = o1 / (o1 - o2);
            Record(i, ta, j, tb, a.p0 + ta * d1);
        }
    }

    // The curve's points on the segment's line are the roots of a quadratic whose
    // coefficients come from exact side values.
    void LineCurve(int li, int ci)
    {
        const Element& l = m_elements[size_t(li)];
        const Element& c = m_elements[size_t(ci)];
        const Pt d = l.p2 - l.p0;
        const double f0 = Cross(d, c.p0 - l.p0), f1 = Cross(d, c.p1 - l.p0), f2 = Cross(d, c.p2 - l.p0);
        if ((f0 > 0 && f1 > 0 && f2 > 0) || (f0 < 0 && f1 < 0 && f2 < 0))
            return;
        const double A = f0 - 2 * f1 + f2, B = 2 * (f1 - f0), C = f0;
        double roots[4];
        int count = 0;
        if (f0 == 0.0)
            roots[count++] = 0.0;
        if (f2 == 0.0)
            roots[count++] = 1.0;
        const double scale = std::max({std::fabs(A), std::fabs(B), std::fabs(C)});
        if (std::fabs(A) <= 1e-12 * scale) {
            if (B != 0.0)
                roots[count++] = -C / B;
        } else {
            double disc = B * B - 4 * A * C;
            if (disc < 0 && disc > -1e-12 * B * B)
                disc = 0;
            if (disc >= 0) {
                const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
                roots[count++] = q / A;
                if (q != 0.0)
                    roots[count++] = C / q;
            }
        }
        double taken[4];
        int takenCount = 0;
        for (int k = 0; k < count; ++k) {
            double t = roots[k];
            if (!(t >= -1e-9 && t <= 1 + 1e-9))
                continue;
            t = std::clamp(t, 0.0, 1.0);
            if ((f0 == 0.0 && k > 0 && t < 1e-9) || (f2 == 0.0 && roots[k] != 1.0 && t > 1 - 1e-9))
                continue;   // the exact end root again
            bool again = false;
            for (int m = 0; m < takenCount; ++m)
                again = again || std::fabs(taken[m] - t) < 1e-12;
            if (again)
                continue;
            taken[takenCount++] = t;
            const Pt p = t == 0.0 ? c.p0 : t == 1.0 ? c.p2 : QuadAt(c.p0, c.p1, c.p2, t);
            double s = LineParam(l, p);
            if (s < -1e-9 || s > 1 + 1e-9)
                continue;
            s = std::clamp(s, 0.0, 1.0);
            Record(li, s, ci, t, p);
        }
    }

    void CurveCurve(int i, int j)
    {
        const Element& a = m_elements[size_t(i)];
        const Element& b = m_elements[size_t(j)];
        struct Part {
            Pt p0, p1, p2;
            double t0, t1;
        };
        struct Job {
            Part a, b;
            int depth;
        };
        std::vector<Job> stack{{{a.p0, a.p1, a.p2, 0, 1}, {b.p0, b.p1, b.p2, 0, 1}, 0}};
        std::vector<std::pair<double, double>> hits;
        auto flatness = [](const Part& p) {
            const Pt chord = p.p2 - p.p0;
            const double len = std::sqrt(Dot(chord, chord));
            const Pt off = p.p1 - p.p0;
            return len > 0 ? std::fabs(Cross(chord, off)) / len : std::sqrt(Dot(off, off));
        };
        auto halves = [](const Part& p, Part& l, Part& r) {
            const Pt m01 = Mid(p.p0, p.p1), m12 = Mid(p.p1, p.p2), m = Mid(m01, m12);
            const double tm = (p.t0 + p.t1) / 2;
            l = {p.p0, m01, m, p.t0, tm};
            r = {m, m12, p.p2, tm, p.t1};
        };
        int budget = 20000;
        while (!stack.empty() && budget-- > 0) {
            const Job job = stack.back();
            stack.pop_back();
            if (!BoxesMeet(BoxOf(job.a.p0, job.a.p2, job.a.p1, true), BoxOf(job.b.p0, job.b.p2, job.b.p1, true), 1e-9))
                continue;
            const double fa = flatness(job.a), fb = flatness(job.b);
            if ((fa < 1e-4 && fb < 1e-4) || job.depth >= 50) {
                // Both nearly straight: their chords give the crossing, refined on the curves.
                const Pt d1 = job.a.p2 - job.a.p0, d2 = job.b.p2 - job.b.p0;
                const double den = Cross(d1, d2);
                double sa = 0.5, sb = 0.5;
                if (den != 0.0) {
                    sa = Cross(job.b.p0 - job.a.p0, d2) / den;
                    sb = Cross(job.b.p0 - job.a.p0, d1) / den;
                    if (sa < -0.25 || sa > 1.25 || sb < -0.25 || sb > 1.25)
                        continue;
                }
                double ta = job.a.t0 + std::clamp(sa, 0.0, 1.0) * (job.a.t1 - job.a.t0);
                double tb = job.b.t0 + std::clamp(sb, 0.0, 1.0) * (job.b.t1 - job.b.t0);
                if (Refine(a, b, ta, tb))
                    hits.emplace_back(ta, tb);
                continue;
            }
            Part l, r;
            if (fa >= fb) {
                halves(job.a, l, r);
                stack.push_back({l, job.b, job.depth + 1});
                stack.push_back({r, job.b, job.depth + 1});
            } else {
                halves(job.b, l, r);
                stack.push_back({job.a, l, job.depth + 1});
                stack.push_back({job.a, r, job.depth + 1});
            }
        }
        std::sort(hits.begin(), hits.end());
        std::vector<std::pair<double, double>> kept;
        for (const auto& h : hits) {
            bool again = false;
            for (const auto& k : kept)
                again = again || (std::fabs(k.first - h.first) < 1e-9 && std::fabs(k.second - h.second) < 1e-9);
            if (!again)
                kept.push_back(h);
        }
        for (auto [ta, tb] : kept) {
            Pt p = QuadAt(a.p0, a.p1, a.p2, ta);
            // Crossings at the ends take the ends' exact places.
            if (ta < 1e-9) {
                ta = 0;
                p = a.p0;
            } else if (ta > 1 - 1e-9) {
                ta = 1;
                p = a.p2;
            }
            if (tb < 1e-9) {
                tb = 0;
                p = b.p0;
            } else if (tb > 1 - 1e-9) {
                tb = 1;
                p = b.p2;
            }
            Record(i, ta, j, tb, p);
        }
    }

    // Newton's steps towards a(ta) = b(tb) within both curves; true when they meet.
    static bool Refine(const Element& a, const Element& b, double& ta, double& tb)
    {
        for (int it = 0; it < 40; ++it) {
            const Pt f = QuadAt(a.p0, a.p1, a.p2, ta) - QuadAt(b.p0, b.p1, b.p2, tb);
            if (std::fabs(f.x) < 1e-11 && std::fabs(f.y) < 1e-11)
                break;
            const Pt da = 2.0 * QuadDirection(a.p0, a.p1, a.p2, ta), db = 2.0 * QuadDirection(b.p0, b.p1, b.p2, tb);
            const double det = Cross(da, db);
            if (std::fabs(det) < 1e-14 * (Dot(da, da) + Dot(db, db)))
                break;
            // da·Δa − db·Δb = −f
            const double dta = Cross(db, f) / det, dtb = Cross(da, f) / det;
            ta = std::clamp(ta + dta, 0.0, 1.0);
            tb = std::clamp(tb + dtb, 0.0, 1.0);
        }
        const Pt f = QuadAt(a.p0, a.p1, a.p2, ta) - QuadAt(b.p0, b.p1, b.p2, tb);
        return std::fabs(f.x) < 1e-7 && std::fabs(f.y) < 1e-7;
    }

    std::vector<Element>& m_elements;
    NodeTable& m_nodes;
    size_t m_max;
};

// A piece of an element between two points of the arrangement, drawn from node a to
// node b (the element's own sense).
struct Piece {
    int a, b;
    Pt c;          // control point of a curved piece
    bool curve;
    int element;   // the element it was cut from, and where on it
    double t0, t1;
    int weight;
};

// Calls f(from, control, to, curve) for the parts of the piece along which the
// coordinate `axis` only grows or only falls, in the piece's sense.
template <class F>
void ForEachMonotonePart(const Piece& p, const std::vector<Pt>& nodes, int axis, F f)
{
    const Pt a = nodes[size_t(p.a)], b = nodes[size_t(p.b)];
    if (!p.curve) {
        f(a, a, b, false);
        return;
    }
    const double v0 = Coord(a, axis), v1 = Coord(p.c, axis), v2 = Coord(b, axis);
    const double den = v0 - 2 * v1 + v2;
    const double t = den != 0.0 ? (v0 - v1) / den : -1.0;
    if (!(t > 0.0 && t < 1.0)) {
        f(a, p.c, b, true);
        return;
    }
    const Pt m = QuadAt(a, p.c, b, t);
    f(a, Blossom(a, p.c, b, 0, t), m, true);
    f(m, Blossom(a, p.c, b, t, 1), b, true);
}

// Where a monotone part meets the line `axis` = v, half-open (the lower end counts,
// the upper does not): the other coordinate, or false.
bool MonotonePartCrossing(Pt a, Pt c, Pt b, bool curve, int axis, double v, double& other)
{
    const double va = Coord(a, axis), vb = Coord(b, axis);
    if (!(std::min(va, vb) <= v && v < std::max(va, vb)))
        return false;
    const int o = 1 - axis;
    if (!curve) {
        const double t = (v - va) / (vb - va);
        other = Coord(a, o) + t * (Coord(b, o) - Coord(a, o));
        return true;
    }
    const double vc = Coord(c, axis);
    const double A = va - 2 * vc + vb, B = 2 * (vc - va), C = va - v;
    double t = -1;
    if (A != 0.0) {
        const double disc = std::max(0.0, B * B - 4 * A * C);
        const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
        const double r1 = q / A, r2 = q != 0.0 ? C / q : -1.0;
        if (r1 >= -1e-9 && r1 <= 1 + 1e-9)
            t = r1;
        else if (r2 >= -1e-9 && r2 <= 1 + 1e-9)
            t = r2;
    } else if (B != 0.0) {
        t = -C / B;
    }
    if (!(t >= -1e-9 && t <= 1 + 1e-9)) {
        // Bisection on the monotone part, should the formula have lost its root.
        double lo = 0, hi = 1;
        const bool rising = vb > va;
        for (int k = 0; k < 60; ++k) {
            const double m = (lo + hi) / 2;
            const double vm = Coord(QuadAt(a, c, b, m), axis);
            if ((vm < v) == rising)
                lo = m;
            else
                hi = m;
        }
        t = (lo + hi) / 2;
    }
    t = std::clamp(t, 0.0, 1.0);
    other = Coord(QuadAt(a, c, b, t), o);
    return true;
}

// The winding numbers beside the pieces, from a grid: on each grid line every
// crossing of a piece is known, so the winding number at a point of a grid line is a
// sum over that line; a point elsewhere counts the pieces between it and the nearest
// line of its cell.
class WindingGrid {
public:
    WindingGrid(const std::vector<Piece>& pieces, const std::vector<Pt>& nodes) : m_pieces(pieces), m_nodes(nodes)
    {
        Box all{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        std::vector<Box> boxes(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            boxes[i] = BoxOf(nodes[size_t(p.a)], nodes[size_t(p.b)], p.c, p.curve);
            all.x0 = std::min(all.x0, boxes[i].x0);
            all.y0 = std::min(all.y0, boxes[i].y0);
            all.x1 = std::max(all.x1, boxes[i].x1);
            all.y1 = std::max(all.y1, boxes[i].y1);
        }
        m_n = std::clamp(int(2 * std::sqrt(double(pieces.size()))), 1, 4096);
        // Off the whole and half units where the outline's own points lie, so that grid
        // lines seldom pass through them.
        m_x0 = all.x0 - 1.0376;
        m_y0 = all.y0 - 1.0592;
        m_step = (std::max(all.x1 - all.x0, all.y1 - all.y0) + 2.2) / m_n * 1.0000314159;

        // Cells: the pieces whose box meets each.
        std::vector<int> count(size_t(m_n) * size_t(m_n) + 1, 0);
        auto cellRange = [&](const Box& b, int& i0, int& i1, int& j0, int& j1) {
            i0 = CellOf(b.x0 - kOnPiece, m_x0);
            i1 = CellOf(b.x1 + kOnPiece, m_x0);
            j0 = CellOf(b.y0 - kOnPiece, m_y0);
            j1 = CellOf(b.y1 + kOnPiece, m_y0);
        };
        for (const Box& b : boxes) {
            int i0, i1, j0, j1;
            cellRange(b, i0, i1, j0, j1);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    ++count[size_t(j * m_n + i)];
        }
        m_cellStart.assign(count.size(), 0);
        for (size_t k = 1; k < count.size(); ++k)
            m_cellStart[k] = m_cellStart[k - 1] + count[k - 1];
        m_cellPieces.resize(size_t(m_cellStart.back()));
        std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
        for (size_t p = 0; p < boxes.size(); ++p) {
            int i0, i1, j0, j1;
            cellRange(boxes[p], i0, i1, j0, j1);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    m_cellPieces[size_t(fill[size_t(j * m_n + i)]++)] = int(p);
        }

        // Lines: every crossing with its change of winding, sorted along the line.
        m_rows.assign(size_t(m_n) + 1, {});
        m_columns.assign(size_t(m_n) + 1, {});
        for (const Piece& p : pieces) {
            for (int axis = 0; axis < 2; ++axis) {
                // axis 1: rows (lines of constant y); axis 0: columns.
                auto& lines = axis == 1 ? m_rows : m_columns;
                const double origin = axis == 1 ? m_y0 : m_x0;
                ForEachMonotonePart(p, nodes, axis, [&](Pt a, Pt c, Pt b, bool curve) {
                    const double va = Coord(a, axis), vb = Coord(b, axis);
                    const double lo = std::min(va, vb), hi = std::max(va, vb);
                    int k = std::max(0, int(std::floor((lo - origin) / m_step)));
                    for (; k <= m_n; ++k) {
                        const double v = LineAt(k, origin);
                        if (v >= hi)
                            break;
                        double other;
                        if (!MonotonePartCrossing(a, c, b, curve, axis, v, other))
                            continue;
                        // Rows: a rising part adds its weight to the points left of
                        // it; columns: a part running left adds it to the points below.
                        const int rising = vb > va ? 1 : -1;
                        const int change = axis == 1 ? rising * p.weight : -rising * p.weight;
                        lines[size_t(k)].push_back({other, change});
                    }
                });
            }
        }
        for (auto* lines : {&m_rows, &m_columns}) {
            for (auto& line : *lines) {
                std::sort(line.begin(), line.end(), [](const LineCrossing& a, const LineCrossing& b) { return a.at < b.at; });
                // Sums from the far end: the winding number just before each crossing.
                int sum = 0;
                for (auto it = line.rbegin(); it != line.rend(); ++it) {
                    sum += it->change;
                    it->change = sum;
                }
            }
        }
    }

    // The winding numbers left and right of piece k.
    void Sides(int k, int& left, int& right) const
    {
        const Piece& p = m_pieces[size_t(k)];
        const Pt a = m_nodes[size_t(p.a)], b = m_nodes[size_t(p.b)];
        static constexpr double kSamples[] = {0.5, 0.3125, 0.6875, 0.1875, 0.8125, 0.4375, 0.5625, 0.0625, 0.9375};
        int w = 0;
        for (const double t : kSamples) {
            Pt m, d;
            if (p.curve) {
                m = QuadAt(a, p.c, b, t);
                d = QuadDirection(a, p.c, b, t);
            } else {
                m = a + t * (b - a);
                d = b - a;
            }
            bool degenerate = false;
            // Along a line across the piece: a vertical one beside flat pieces.
            const int axis = std::fabs(d.x) >= std::fabs(d.y) ? 0 : 1;   // the coordinate kept
            const int o = 1 - axis;
            const double origin = o == 1 ? m_y0 : m_x0;
            const int cell = CellOf(Coord(m, o), origin);
            const double lo = LineAt(cell, origin), hi = LineAt(cell + 1, origin);
            // The nearer line of the cell, unless the point lies on it.
            int line = Coord(m, o) - lo <= hi - Coord(m, o) ? cell : cell + 1;
            if (std::fabs(Coord(m, o) - LineAt(line, origin)) < 1e-7)
                line = line == cell ? cell + 1 : cell;
            const double from = LineAt(line, origin);
            w = WindingOnLine(o == 1 ? m_rows[size_t(line)] : m_columns[size_t(line)], Coord(m, axis), degenerate);
            const double to = Coord(m, o);
            const int travel = to > from ? 1 : -1;
            const int ci = CellOf(m.x, m_x0), cj = CellOf(m.y, m_y0);
            for (int c = m_cellStart[size_t(cj * m_n + ci)]; c < m_cellStart[size_t(cj * m_n + ci) + 1]; ++c) {
                const int q = m_cellPieces[size_t(c)];
                const Piece& other = m_pieces[size_t(q)];
                ForEachMonotonePart(other, m_nodes, axis, [&](Pt pa, Pt pc, Pt pb, bool curve) {
                    double at;
                    if (!MonotonePartCrossing(pa, pc, pb, curve, axis, Coord(m, axis), at))
                        return;
                    if (q == k && std::fabs(at - to) < 1e-7)
                        return;   // the piece itself at the point asked about
                    if (std::fabs(at - to) < kOnPiece || std::fabs(at - from) < kOnPiece) {
                        degenerate = true;
                        return;
                    }
                    if (!(std::min(from, to) < at && at < std::max(from, to)))
                        return;
                    // Crossing a piece from its right to its left adds its weight.
                    const int sense = Coord(pb, axis) > Coord(pa, axis) ? 1 : -1;
                    w += (axis == 0 ? sense * travel : -sense * travel) * other.weight;
                });
            }
            // The side the count came from.
            const double side = axis == 0 ? d.x * (from - to) : -d.y * (from - to);
            if (side > 0) {
                left = w;
                right = w - p.weight;
            } else {
                right = w;
                left = w + p.weight;
            }
            if (!degenerate)
                return;
        }
    }

private:
    struct LineCrossing {
        double at;
        int change;
    };

    int CellOf(double v, double origin) const
    {
        return std::clamp(int(std::floor((v - origin) / m_step)), 0, m_n - 1);
    }
    double LineAt(int k, double origin) const { return origin + k * m_step; }

    static int WindingOnLine(const std::vector<LineCrossing>& line, double at, bool& degenerate)
    {
        const auto it = std::upper_bound(line.begin(), line.end(), at,
                                         [](double v, const LineCrossing& c) { return v < c.at; });
        if (it != line.end() && it->at - at < kOnPiece)
            degenerate = true;
        if (it != line.begin() && at - (it - 1)->at < kOnPiece)
            degenerate = true;
        return it == line.end() ? 0 : it->change;
    }

    const std::vector<Piece>& m_pieces;
    const std::vector<Pt>& m_nodes;
    int m_n = 1;
    double m_x0 = 0, m_y0 = 0, m_step = 1;
    std::vector<int> m_cellStart;
    std::vector<int> m_cellPieces;
    std::vector<std::vector<LineCrossing>> m_rows, m_columns;
};

// A kept piece in the sense in which it is walked: filled area on its right.
struct Walked {
    int from, to;
    Pt c;
    bool curve;
    int element;
    double t0, t1;   // on the element, at `from` and at `to`
};

Pt StartDirection(const Walked& w, const std::vector<Pt>& nodes)
{
    const Pt a = nodes[size_t(w.from)], b = nodes[size_t(w.to)];
    if (w.curve && !(w.c == a))
        return w.c - a;
    return b - a;
}

Pt EndDirection(const Walked& w, const std::vector<Pt>& nodes)
{
    const Pt a = nodes[size_t(w.from)], b = nodes[size_t(w.to)];
    if (w.curve && !(w.c == b))
        return b - w.c;
    return b - a;
}

} // namespace

NonZeroUnion UniteNonZero(const std::vector<CGlyphPoint>& outline, size_t maxCrossings,
                          std::vector<CDBGlyphPoint>& destination)
{
    NonZeroUnion r;
    // Elements, contour by contour.
    std::vector<Element> drawn;
    int order = 0;
    for (int s = 0, i = 0; i < int(outline.size()); ++i) {
        if (!outline[size_t(i)].IsContourEnd())
            continue;
        if (i > s)
            AddContourElements(outline, s, i, order, drawn);
        s = i + 1;
    }

    // Equal elements are one with the sum of their windings.
    std::vector<Element> elements;
    {
        std::map<std::array<double, 7>, int> seen;
        for (const Element& e : drawn) {
            const bool along = std::make_pair(e.p0.x, e.p0.y) < std::make_pair(e.p2.x, e.p2.y);
            const Pt lo = along ? e.p0 : e.p2, hi = along ? e.p2 : e.p0;
            const std::array<double, 7> key{lo.x, lo.y, hi.x, hi.y, e.curve ? e.p1.x : 0.0, e.curve ? e.p1.y : 0.0,
                                            e.curve ? 1.0 : 0.0};
            const auto [it, fresh] = seen.try_emplace(key, int(elements.size()));
            if (fresh) {
                elements.push_back(e);
                elements.back().weight = 1;
            } else {
                Element& first = elements[size_t(it->second)];
                first.weight += (first.p0 == e.p0) ? 1 : -1;
                r.cut = true;
            }
        }
        elements.erase(std::remove_if(elements.begin(), elements.end(), [](const Element& e) { return e.weight == 0; }),
                       elements.end());
    }

    NodeTable nodes;
    nodes.Reserve(elements.size() * 4);
    for (Element& e : elements) {
        e.firstNode = nodes.Add(e.p0);
        e.lastNode = nodes.Add(e.p2);
    }
    CrossingFinder finder(elements, nodes, maxCrossings);
    if (!finder.Run()) {
        r.result = NonZeroUnionResult::TooManyCrossings;
        r.crossings = finder.crossings;
        return r;
    }
    r.crossings = finder.crossings;
    r.cut = r.cut || finder.cut;
    nodes.Merge();
    for (Element& e : elements) {
        e.firstNode = nodes.Id(e.firstNode);
        e.lastNode = nodes.Id(e.lastNode);
    }
    for (std::vector<Split>& cuts : finder.splits)
        for (Split& c : cuts)
            c.node = nodes.Id(c.node);

    // Pieces between the crossings; equal pieces (the same ends, both straight or
    // both curved with one control point) are one.
    std::vector<Piece> pieces;
    {
        std::vector<Piece> all;
        size_t total = elements.size();
        for (const std::vector<Split>& cuts : finder.splits)
            total += cuts.size();
        all.reserve(total);
        for (size_t ei = 0; ei < elements.size(); ++ei) {
            const Element& e = elements[ei];
            std::vector<Split>& cuts = finder.splits[ei];
            cuts.push_back({0.0, e.firstNode});
            cuts.push_back({1.0, e.lastNode});
            std::sort(cuts.begin(), cuts.end(), [](const Split& a, const Split& b) { return a.t < b.t; });
            size_t prev = 0;
            for (size_t k = 1; k < cuts.size(); ++k) {
                if (cuts[k].node == cuts[prev].node)
                    continue;
                Piece p;
                p.a = cuts[prev].node;
                p.b = cuts[k].node;
                p.curve = e.curve;
                p.c = e.curve ? Blossom(e.p0, e.p1, e.p2, cuts[prev].t, cuts[k].t) : Pt{0, 0};
                p.element = int(ei);
                p.t0 = cuts[prev].t;
                p.t1 = cuts[k].t;
                p.weight = e.weight;
                prev = k;
                all.push_back(p);
            }
        }
        // By their ends, lower node first, then in the order made.
        std::vector<std::pair<uint64_t, int>> byEnds(all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            const Piece& p = all[k];
            byEnds[k] = {(uint64_t(uint32_t(std::min(p.a, p.b))) << 32) | uint32_t(std::max(p.a, p.b)), int(k)};
        }
        std::sort(byEnds.begin(), byEnds.end());
        pieces.reserve(all.size());
        for (size_t g = 0; g < byEnds.size();) {
            size_t h = g + 1;
            while (h < byEnds.size() && byEnds[h].first == byEnds[g].first)
                ++h;
            const size_t firstOfGroup = pieces.size();
            for (size_t k = g; k < h; ++k) {
                const Piece& p = all[size_t(byEnds[k].second)];
                bool merged = false;
                for (size_t q = firstOfGroup; q < pieces.size() && !merged; ++q) {
                    Piece& other = pieces[q];
                    if (other.curve != p.curve)
                        continue;
                    if (p.curve && (std::fabs(other.c.x - p.c.x) > kNodeTolerance ||
                                    std::fabs(other.c.y - p.c.y) > kNodeTolerance))
                        continue;
                    other.weight += other.a == p.a ? p.weight : -p.weight;
                    merged = true;
                    r.cut = true;
                }
                if (!merged)
                    pieces.push_back(p);
            }
            g = h;
        }
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.weight == 0; }),
                     pieces.end());
    }
    if (pieces.empty())
        return r;

    // The pieces with filled area on one side only, turned to have it on the right.
    std::vector<Walked> kept;
    {
        const WindingGrid grid(pieces, nodes.points);
        for (size_t k = 0; k < pieces.size(); ++k) {
            int left = 0, right = 0;
            grid.Sides(int(k), left, right);
            if ((left != 0) == (right != 0))
                continue;
            const Piece& p = pieces[k];
            if (right != 0)
                kept.push_back({p.a, p.b, p.c, p.curve, p.element, p.t0, p.t1});
            else
                kept.push_back({p.b, p.a, p.c, p.curve, p.element, p.t1, p.t0});
        }
    }
    // Walks begin where the outline's own contours began, so that an outline without
    // crossings keeps its order.
    std::sort(kept.begin(), kept.end(), [&](const Walked& a, const Walked& b) {
        const int oa = elements[size_t(a.element)].order, ob = elements[size_t(b.element)].order;
        if (oa != ob)
            return oa < ob;
        return std::min(a.t0, a.t1) < std::min(b.t0, b.t1);
    });
    const std::vector<Pt>& at = nodes.points;
    std::vector<int> outStart(at.size() + 1, 0);
    for (const Walked& w : kept)
        ++outStart[size_t(w.from) + 1];
    for (size_t k = 1; k < outStart.size(); ++k)
        outStart[k] += outStart[k - 1];
    std::vector<int> outgoing(kept.size());
    {
        std::vector<int> fill(outStart.begin(), outStart.end() - 1);
        for (size_t k = 0; k < kept.size(); ++k)
            outgoing[size_t(fill[size_t(kept[k].from)]++)] = int(k);
    }
    std::vector<uint8_t> used(kept.size(), 0);
    std::vector<std::vector<Walked>> contours;
    for (size_t first = 0; first < kept.size(); ++first) {
        if (used[first])
            continue;
        std::vector<Walked> contour{kept[first]};
        used[first] = 1;
        int current = int(first);
        for (;;) {
            const int node = kept[size_t(current)].to;
            const Pt in = EndDirection(kept[size_t(current)], at);
            // The sharpest turn to the right keeps each walk tight around its filled
            // area where two areas touch at a point.
            int best = -1;
            double bestTurn = 10;
            auto consider = [&](int k) {
                const Pt out = StartDirection(kept[size_t(k)], at);
                const double turn = std::atan2(Cross(in, out), Dot(in, out));
                if (turn < bestTurn) {
                    bestTurn = turn;
                    best = k;
                }
            };
            for (int o = outStart[size_t(node)]; o < outStart[size_t(node) + 1]; ++o)
                if (!used[size_t(outgoing[size_t(o)])])
                    consider(outgoing[size_t(o)]);
            if (node == kept[first].from)
                consider(int(first));
            if (best < 0) {
                r.result = NonZeroUnionResult::Broken;
                return r;
            }
            if (best == int(first))
                break;
            used[size_t(best)] = 1;
            contour.push_back(kept[size_t(best)]);
            current = best;
        }
        contours.push_back(std::move(contour));
    }

    // Pieces of one element that follow each other become that element's part again.
    auto joinable = [](const Walked& a, const Walked& b) {
        return a.element == b.element && a.t1 == b.t0 && a.to == b.from;
    };
    auto join = [&](const Walked& a, const Walked& b) {
        Walked j = a;
        j.to = b.to;
        j.t1 = b.t1;
        if (j.curve) {
            const Element& e = elements[size_t(a.element)];
            j.c = Blossom(e.p0, e.p1, e.p2, std::min(j.t0, j.t1), std::max(j.t0, j.t1));
        }
        return j;
    };
    for (std::vector<Walked>& contour : contours) {
        std::vector<Walked> joined;
        for (const Walked& w : contour) {
            if (!joined.empty() && joinable(joined.back(), w))
                joined.back() = join(joined.back(), w);
            else
                joined.push_back(w);
        }
        while (joined.size() > 1 && joinable(joined.back(), joined.front())) {
            joined.front() = join(joined.back(), joined.front());
            joined.pop_back();
        }
        // Points: each piece's start, then its control point.
        std::vector<CDBGlyphPoint> points;
        for (const Walked& w : joined) {
            const Pt a = at[size_t(w.from)];
            points.emplace_back(a.x, a.y, kPointOnCurve);
            if (w.curve)
                points.emplace_back(w.c.x, w.c.y, uint16_t(0));
        }
        // An on-curve point halfway between two control points stays implied, as it
        // was drawn (never the first point: a contour begins on the curve).
        std::vector<CDBGlyphPoint> kept2;
        const size_t n = points.size();
        for (size_t k = 0; k < n; ++k) {
            const CDBGlyphPoint& p = points[k];
            if (k > 0 && p.IsOnCurve()) {
                const CDBGlyphPoint& prev = points[k - 1];
                const CDBGlyphPoint& next = points[(k + 1) % n];
                if (!prev.IsOnCurve() && !next.IsOnCurve() && std::fabs((prev.x + next.x) / 2 - p.x) < 1e-9 &&
                    std::fabs((prev.y + next.y) / 2 - p.y) < 1e-9)
                    continue;
            }
            kept2.push_back(p);
        }
        if (kept2.size() < 2)
            continue;
        kept2.front().flags |= kPointContourStart;
        kept2.back().flags |= kPointContourEnd;
        destination.insert(destination.end(), kept2.begin(), kept2.end());
    }
    return r;
}

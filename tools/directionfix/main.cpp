// directionfix: reads outlines from standard input and writes each after the direction
// repair (the edit command that turns outer contours clockwise and holes
// counter-clockwise), in the same form:
//
//     outline ...        before each outline (the rest of the line is written back)
//     contour            before each of its contours
//     X Y ON             one point: font units, ON 1 for an on-curve point
//
// A point outside the 16-bit range or a line it cannot read ends the run with exit 2
// and the line's number on standard error; a failed write ends it with exit 1.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/contourpath.h"

namespace {

void CloseContour(std::vector<CGlyphPoint>& points)
{
    if (!points.empty())
        points.back().flags |= kPointContourEnd;
}

bool WriteOutline(const std::string& header, std::vector<CGlyphPoint>& points)
{
    CloseContour(points);
    FixContourDirections(points);
    std::string out = header + '\n';
    for (const CGlyphPoint& p : points) {
        if (p.IsContourStart())
            out += "contour\n";
        out += std::to_string(p.x) + ' ' + std::to_string(p.y) + (p.IsOnCurve() ? " 1\n" : " 0\n");
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
}

} // namespace

int main()
{
    std::ios::sync_with_stdio(false);
    std::string line, header;
    std::vector<CGlyphPoint> points;
    bool inOutline = false, startNext = false;
    long lineNumber = 0;
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        if (line.empty())
            continue;
        if (line.rfind("outline", 0) == 0) {
            if (inOutline && !WriteOutline(header, points)) {
                std::perror("directionfix: standard output");
                return 1;
            }
            header = line;
            points.clear();
            inOutline = true;
            startNext = false;
            continue;
        }
        if (line == "contour" && inOutline) {
            CloseContour(points);
            startNext = true;
            continue;
        }
        std::istringstream words(line);
        long x = 0, y = 0;
        int on = 0;
        if (!inOutline || (points.empty() && !startNext) || !(words >> x >> y >> on) || x < -32768 || x > 32767
            || y < -32768 || y > 32767) {
            std::fprintf(stderr, "directionfix: line %ld is not a point of a contour\n", lineNumber);
            return 2;
        }
        uint16_t flags = on ? kPointOnCurve : 0;
        if (startNext)
            flags |= kPointContourStart;
        startNext = false;
        points.emplace_back(int16_t(x), int16_t(y), flags);
    }
    if (inOutline && !WriteOutline(header, points)) {
        std::perror("directionfix: standard output");
        return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("directionfix: standard output");
        return 1;
    }
    return 0;
}

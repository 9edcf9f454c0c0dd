#!/usr/bin/env python3
"""Writes the drawings of the metafile comparison test and their EMF and WMF exports.

Run by hand (needs Inkscape); the outputs are committed, so the tests never run
Inkscape. Each drawing is filled black with no stroke, in a 100 x 100 canvas, and
exercises one or more of: straight edges, cubic and quadratic curves, arcs of every
flag, holes (drawn in the opposite direction), transforms, circles, ellipses and
rounded rectangles.
"""
import math
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent / "metafiles"


def star(n, r1, r2, cx=50, cy=50):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.pi * i / n - math.pi / 2
        pts.append(f"{cx + r * math.cos(a):.3f},{cy + r * math.sin(a):.3f}")
    return " ".join(pts)


DRAWINGS = {
    "rect": '<rect x="10" y="20" width="80" height="60"/>',
    "rounded_rect": '<rect x="10" y="10" width="80" height="80" rx="20"/>',
    "circle": '<circle cx="50" cy="50" r="40"/>',
    "ellipse": '<ellipse cx="50" cy="50" rx="45" ry="25"/>',
    "star": f'<polygon points="{star(5, 45, 18)}"/>',
    "star12": f'<polygon points="{star(12, 45, 30)}"/>',
    "heart": '<path d="M 50 90 C 10 60 0 30 25 15 C 40 6 50 20 50 28 C 50 20 60 6 75 15 C 100 30 90 60 50 90 Z"/>',
    "ring": '<path d="M 50 5 A 45 45 0 1 1 49.99 5 Z M 50 25 A 25 25 0 1 0 50.01 25 Z"/>',
    "pie": '<path d="M 50 50 L 50 5 A 45 45 0 1 1 5 50 Z"/>',
    "arcs_flags": '<path d="M 10 50 A 20 20 0 0 1 50 50 A 20 20 0 1 0 90 50 L 90 90 L 10 90 Z"/>',
    "arc_rotated": '<path d="M 15 70 A 40 20 30 1 1 85 40 L 85 90 L 15 90 Z"/>',
    "quadratic": '<path d="M 10 90 Q 50 0 90 90 Z"/>',
    "smooth_quadratic": '<path d="M 5 60 Q 20 20 35 60 T 65 60 T 95 60 L 95 95 L 5 95 Z"/>',
    "smooth_cubic": '<path d="M 5 50 C 5 10 45 10 45 50 S 95 90 95 50 L 95 95 L 5 95 Z"/>',
    "frame": '<path d="M 5 5 H 95 V 95 H 5 Z M 25 25 V 75 H 75 V 25 Z"/>',
    "relative": '<path d="m 20 20 l 60 0 l 0 20 l -20 0 l 0 40 l -20 0 l 0 -40 l -20 0 z"/>',
    "rotated_rect": '<rect x="25" y="35" width="50" height="30" transform="rotate(30 50 50)"/>',
    "scaled_circle": '<circle cx="25" cy="25" r="20" transform="scale(2)"/>',
    "two_shapes": '<circle cx="30" cy="30" r="20"/><rect x="55" y="55" width="35" height="35"/>',
    "polyline_closed": '<polygon points="10,90 30,10 50,60 70,10 90,90"/>',
    "lens": '<path d="M 10 50 A 50 50 0 0 1 90 50 A 50 50 0 0 1 10 50 Z"/>',
    "gear": f'<polygon points="{star(16, 45, 38)}"/><circle cx="50" cy="50" r="10" fill="white"/>',
    "bubble": '<path d="M 15 10 H 85 C 93 10 95 15 95 20 V 60 C 95 68 90 70 85 70 H 40 L 20 92 L 25 70 H 15 C 8 70 5 65 5 60 V 20 C 5 13 10 10 15 10 Z"/>',
    "wave": '<path d="M 0 40 C 20 20 30 60 50 40 C 70 20 80 60 100 40 V 100 H 0 Z"/>',
}


def main():
    HERE.mkdir(parents=True, exist_ok=True)
    for name, body in DRAWINGS.items():
        svg = HERE / f"{name}.svg"
        svg.write_text(
            '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">'
            f'<g fill="#000000" stroke="none">{body}</g></svg>\n')
        for ext in ("emf", "wmf"):
            out = HERE / f"{name}.{ext}"
            subprocess.run(["inkscape", str(svg), f"--export-filename={out}"], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print(name, file=sys.stderr)


if __name__ == "__main__":
    main()

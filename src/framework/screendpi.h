#pragma once
// The screen's resolution, read once per process, and the conversions every window
// uses to lay out lengths designed at 96 dots per inch and font sizes in points.
//
// Qt already scales logical pixels for high-resolution screens, so the resolution
// the windows lay themselves out in is 96 logical dots per inch; the value can be set
// (tests, a 144-dpi layout) and is then kept. It is never 0.

#include <cstdint>

class CScreenDpi {
public:
    // MulDiv(value, horizontal resolution, 96).
    static int ScaleX(int value);
    // MulDiv(value, vertical resolution, 96).
    static int ScaleY(int value);
    // MulDiv(points, vertical resolution, 72); callers negate it for a font height.
    static int PointsToPixels(int points);
    static int GetDpiX();
    static int GetDpiY();
    // Replaces the cached resolution (values below 1 become 96).
    static void SetDpi(int dpiX, int dpiY);

private:
    static void EnsureInitialised();
    static inline bool s_initialised = false;
    static inline int s_dpiX = 96;
    static inline int s_dpiY = 96;
};

// value × numerator / denominator, the 64-bit product rounded to the nearest
// integer, halves away from zero; -1 when the denominator is 0.
int MulDiv(int value, int numerator, int denominator);

// Halves away from zero: 2.5 → 3, -2.5 → -3.
int RoundToInt(double value);

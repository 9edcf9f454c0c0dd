/*
 * Converts design lengths and point sizes to pixels through MulDiv with one shared resolution, 96
 * unless SetDpi changes it.
 */
#include "framework/screendpi.h"

#include <cmath>
#include <cstdlib>

int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    int64_t product = int64_t(value) * numerator;
    int64_t den = denominator;
    // Moves the sign to the product, so that the rounding below works with a positive divisor.
    if (den < 0) {
        product = -product;
        den = -den;
    }
    const int64_t half = den / 2;
    // Rounds the magnitude, then restores the sign: 5 × 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives
    // -3.
    const int64_t q = product >= 0 ? (product + half) / den : -((-product + half) / den);
    return int(q);
}

int RoundToInt(double value)
{
    return value >= 0 ? int(value + 0.5) : int(value - 0.5);
}

void CScreenDpi::EnsureInitialised()
{
    // Qt's logical pixels stand at 96 per inch on every screen.
    s_initialised = true;
}

int CScreenDpi::ScaleX(int value)
{
    EnsureInitialised();
    return MulDiv(value, s_dpiX, 96);
}

int CScreenDpi::ScaleY(int value)
{
    EnsureInitialised();
    return MulDiv(value, s_dpiY, 96);
}

int CScreenDpi::PointsToPixels(int points)
{
    EnsureInitialised();
    // At 96 dots per inch, 12 points give 16 pixels.
    return MulDiv(points, s_dpiY, 72);
}

int CScreenDpi::GetDpiX()
{
    EnsureInitialised();
    return s_dpiX;
}

int CScreenDpi::GetDpiY()
{
    EnsureInitialised();
    return s_dpiY;
}

void CScreenDpi::SetDpi(int dpiX, int dpiY)
{
    s_dpiX = dpiX > 0 ? dpiX : 96;
    s_dpiY = dpiY > 0 ? dpiY : 96;
    s_initialised = true;
}

#pragma once
// The screen's resolution, which the user interface reads from its screen.

#include <functional>

// The screen's vertical resolution in dots per inch: what the installed source
// answers, 96 without one.
[[nodiscard]] int ScreenDpiY();

// Where ScreenDpiY comes from. Returns the source it replaces; an empty source
// restores the fixed answer.
using ScreenDpiSource = std::function<int()>;
ScreenDpiSource SetScreenDpiSource(ScreenDpiSource source);

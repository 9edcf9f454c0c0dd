#pragma once

#include <functional>

// Runs work on fonts that belong to no window: no document frame is installed while it
// runs, so what the documents tell their window (titles, the character table) goes
// nowhere. A file error, exhausted memory or a refusal that ends the work is shown as
// the program's message; false then.
bool RunWithoutWindow(const std::function<void()>& work);

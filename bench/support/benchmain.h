#pragma once

#include <functional>

// Runs the benchmarks of this executable: the settings store and the user's data folder
// point at an empty temporary folder, so that the user's own settings play no part, and
// messages are answered silently, as a benchmark has no one to show them to. With
// widgets it runs under a QApplication (the offscreen platform unless another is set,
// the program's face substitutes installed); atEnd runs while the application exists.
int RunBenchmarks(int argc, char** argv, bool widgets, const std::function<void()>& atEnd = {});

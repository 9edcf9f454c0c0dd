#pragma once
// How much longer than on a quiet machine a test's wait for something that happens
// outside its own thread (another process, the display server, a window, a timer, a
// socket's other end) may take. A wait is written with what the step takes on a quiet
// machine with room to spare; it allows kLoadAllowance times as long, since a machine
// running other work beside the tests (the test command on two busy cores, load 15 to
// 20) runs the programs many times slower. A wait ends as soon as what it waits for
// holds, so the allowance costs nothing when all goes well, and it stays a bound: a
// program that hangs still fails its wait, within ctest's time for the suite. No test
// asserts how long a step took: that is the benchmarks' business (bench/).

namespace testenv {

inline constexpr int kLoadAllowance = 4;

inline constexpr int Allowing(int quietMs)
{
    return quietMs * kLoadAllowance;
}

} // namespace testenv

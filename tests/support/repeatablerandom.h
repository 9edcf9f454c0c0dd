#pragma once
// Random numbers whose sequence a script can repeat: a linear congruential generator
// modulo 2^32 with Numerical Recipes' constants, each value taken from its upper bits,
// as bench/overlap_reference.py computes it too. For outlines drawn at random in
// tests and benchmarks, the same on every machine. Plain C++.

#include <cstdint>

class RepeatableRandom {
public:
    explicit RepeatableRandom(uint32_t seed) : m_state(seed) {}

    // 0 .. n − 1.
    int Below(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % uint32_t(n));
    }

private:
    uint32_t m_state;
};

#pragma once
// What the filter libraries of this program share besides the interface: the
// output array they hand out and the message they all use. Header only, so a
// filter still links nothing of the program.

#include "plugins/filterplugin.h"

#include <cstddef>
#include <cstdlib>

namespace filtersupport {

// "メモリ不足です。" in code page 932: no memory for the output or a work array.
inline constexpr char kOutOfMemoryMessage[] =
    "\x83\x81\x83\x82\x83\x8a\x95\x73\x91\xab\x82\xc5\x82\xb7\x81\x42";

// The array a filter hands out from FLT_Convert. It lives until the next
// FLT_Convert, FLT_Shutdown or FLT_Initialize frees it, or until the library is
// unloaded (the destructor of the module-wide instance).
class OutputArray {
public:
    OutputArray() = default;
    OutputArray(const OutputArray&) = delete;
    OutputArray& operator=(const OutputArray&) = delete;
    ~OutputArray() { Free(); }

    void Free() noexcept
    {
        std::free(m_points);
        m_points = nullptr;
    }

    // Frees the current array and allocates room for count points (at least one, so
    // the result is a real pointer even for an empty result). False when there is
    // no memory; the old array is gone either way.
    [[nodiscard]] bool Allocate(size_t count) noexcept
    {
        Free();
        const size_t n = count == 0 ? 1 : count;
        if (n > size_t(-1) / sizeof(FLT_POINT))
            return false;
        m_points = static_cast<FLT_POINT*>(std::malloc(n * sizeof(FLT_POINT)));
        return m_points != nullptr;
    }

    FLT_POINT* Data() const noexcept { return m_points; }

private:
    FLT_POINT* m_points = nullptr;
};

} // namespace filtersupport

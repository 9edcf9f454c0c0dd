#include "document/uprightclass.h"

#include <algorithm>

uint8_t UprightCharClass(uint32_t codePoint)
{
    if (codePoint > 0xFFFF || uprightclass::kRunCount == 0)
        return 0;
    const uprightclass::UprightClassRun* begin = uprightclass::kRuns;
    const uprightclass::UprightClassRun* end = begin + uprightclass::kRunCount;
    // The last run starting at or before the code point; the first run starts at U+0000.
    const auto after = std::upper_bound(begin, end, codePoint,
                                        [](uint32_t cp, const uprightclass::UprightClassRun& r) { return cp < r.first; });
    return after == begin ? 0 : (after - 1)->value;
}
